/*
 * Starts the relay in one of five modes chosen from the command line and environment, read before
 * any Qt application exists: help, version, a commissioning check, a headless service or the
 * windowed program. Headless and windowed runs first check the arguments Qt left, then take a lock
 * on the installation folder, then build a CoreRun that wires the core to systemd notices, signal
 * handling, the CAP intake and an optional HTTP status endpoint before entering the event loop.
 * POSIX signals reach the loop through a socket pair, one byte per signal.
 */
#include "app/CapIntakeWiring.h"
#include "app/CommissionCheck.h"
#include "app/Core.h"
#include "app/FileReload.h"
#include "app/SignFailureNotices.h"
#include "app/StatusServer.h"
#include "app/SystemdNotifier.h"
#include "base/Clock.h"
#include "base/ConsoleLog.h"
#include "base/InstallFolder.h"
#include "base/InstanceLock.h"
#include "base/UserDialogs.h"

#ifdef VANTREL_WITH_GUI
#include "ui/MainWindow.h"
#include "ui/SplashWindow.h"
#include "ui/WidgetDialogs.h"

#include <QApplication>
#include <QMessageBox>
#endif

#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifndef Q_OS_WIN
// Handlers write to end 1 and the loop's notifier reads end 0; the handlers are installed only
// after the pair exists.
int g_signalPipe[2] = { -1, -1 };

// What a signal asks of the event loop, one byte each.
constexpr char EndByte = 'E';
constexpr char ReloadByte = 'H';

// Only the async-signal-safe write() runs in the handler; the real work happens when the loop
// reads the byte.
void onTerminationSignal(int)
{
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &EndByte, 1);
}

void onHangupSignal(int)
{
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &ReloadByte, 1);
}

// SIGINT and SIGTERM take the normal way out, so the comm port is closed;
// SIGHUP reads the lists and settings again.
void routeSignals(vantrel::Core &core, vantrel::FileReload &reload)
{
    // When the pair cannot be made, no handlers are installed here, so nothing writes to the -1
    // ends.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &core);
    // One byte is read per activation; the reload byte keeps the notifier, any other byte ends the
    // program.
    QObject::connect(notifier, &QSocketNotifier::activated, &core, [&core, &reload, notifier] {
        char byte;
        if (::read(g_signalPipe[0], &byte, 1) != 1)
            return;
        if (byte == ReloadByte) {
            reload.request();
            return;
        }
        // Disabled first, so further termination signals cannot start the exit procedure a second
        // time.
        notifier->setEnabled(false);
        core.shell.exitProcedure();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls a signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = onHangupSignal;
    sigaction(SIGHUP, &action, nullptr);
}
#else
// On Windows no signal is routed; the program ends only through its own exit.
void routeSignals(vantrel::Core &, vantrel::FileReload &)
{
}
#endif

// Printed for --help and after every option error or unknown option.
const char *const helpText
    = "Usage: vantrel [--headless] [--status-port N [--status-address A]]\n"
      "               [--cap-port N [--cap-address A]]\n"
      "       vantrel --check | --help | --version\n"
      "\n"
      "Relays alert text from an alert receiver on a serial port to LED signboards over\n"
      "TCP port 2000, and lets operators compose and send sign messages by hand.\n"
      "\n"
      "Options:\n"
      "  --headless            run without any window (as a service); every duty still runs\n"
      "  --check               check the installation folder, the receive port and every\n"
      "                        sign of the automatic group, print a report and exit:\n"
      "                        0 all well, 1 a sign, the port or a file has a problem,\n"
      "                        2 the folder cannot be read. Nothing is written or sent.\n"
      "  --status-port N       serve /health, /metrics and a status page over HTTP on\n"
      "                        port N of 127.0.0.1 (read-only, off unless asked); the\n"
      "                        start fails (status 1) when port N cannot be listened on\n"
      "  --status-address A    listen on address A instead of 127.0.0.1\n"
      "  --cap-port N          take CAP alerts by POST /cap over HTTP on port N of\n"
      "                        127.0.0.1, with the token of MV/MVCapToken1.txt\n"
      "  --cap-address A       listen for CAP alerts on address A instead of 127.0.0.1\n"
      "  --help                show this text and exit\n"
      "  --version             show the version and exit\n"
      "\n"
      "Signals: SIGTERM and SIGINT end it as Exit does; SIGHUP reads the automatic group,\n"
      "the recipient lists and the settings files again once no delivery is under way.\n"
      "\n"
      "Environment:\n"
      "  VANTREL_ROOT     installation folder holding every data, settings and log file\n"
      "                   (default ~/.local/share/Morvane/Vantrel)\n"
      "  VANTREL_COMM<N>  device that \"Port N\" (1 to 16) opens, e.g.\n"
      "                   VANTREL_COMM1=/dev/ttyUSB0 (default /dev/ttyS<N-1>)\n"
      "  VANTREL_STATUS_PORT  the status port when --status-port is not given; one that\n"
      "                   cannot be listened on is an error line, the relay runs on\n"
      "  VANTREL_CAP_PORT     the CAP push port when --cap-port is not given\n"
      "  VANTREL_CLOCK_RATE   N (1 to 100, default 1): the program's time, timers and\n"
      "                   pauses included, runs N times faster than the wall clock;\n"
      "                   for demonstrations and tests of the long waits\n";

enum class Mode { Windows, Headless, Check, Help, Version };

// Where the status endpoint listens; no port, no endpoint.
struct StatusEndpoint {
    // Port 0 means the listener is not started.
    quint16 port = 0;
    QString address = QStringLiteral("127.0.0.1");
    // Asked for on the command line: a start without it is no start. From the
    // environment alone, the relay runs on without it.
    bool required = false;
};

struct Options {
    Mode mode = Mode::Windows;
    StatusEndpoint status;
    StatusEndpoint cap; // the CAP push intake
    int clockRate = 1;
    // Why the command line cannot be followed; empty when it can.
    QString error;
};

// The two HTTP listeners' options: the status endpoint and the CAP push intake.
struct EndpointOptions {
    const char *portOption;
    const char *addressOption;
    const char *portVariable;
};
constexpr EndpointOptions statusOptions { "--status-port", "--status-address", "VANTREL_STATUS_PORT" };
constexpr EndpointOptions capOptions { "--cap-port", "--cap-address", "VANTREL_CAP_PORT" };

// True for the four options that take the next argument as their value, so both parsing and
// argumentsAreKnown skip that value.
bool isValueOption(const char *argument)
{
    for (const EndpointOptions &endpoint : { statusOptions, capOptions }) {
        if (std::strcmp(argument, endpoint.portOption) == 0
            || std::strcmp(argument, endpoint.addressOption) == 0)
            return true;
    }
    return false;
}

// Example: "8080" gives 8080; "0", "70000" or "80a" give no port.
std::optional<quint16> portNumber(const QString &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return static_cast<quint16>(port);
}

// One listener's options as given, then checked into `endpoint`.
struct EndpointText {
    // The port starts out as the environment variable's value and its source as the variable's
    // name, so an error names where a bad value came from; a command-line port replaces both.
    explicit EndpointText(const EndpointOptions &names)
        : options(names)
        , port(qEnvironmentVariable(names.portVariable))
        , portSource(QLatin1String(names.portVariable))
    {
    }
    // True when the argument was one of this listener's.
    bool take(const char *argument, const QString &value)
    {
        // When an option is given twice, the last value wins.
        if (std::strcmp(argument, options.portOption) == 0) {
            port = value;
            portSource = QLatin1String(options.portOption);
            return true;
        }
        if (std::strcmp(argument, options.addressOption) != 0)
            return false;
        address = value;
        return true;
    }
    // Why they cannot be followed; empty when they can.
    QString check(StatusEndpoint &endpoint) const
    {
        // An empty port leaves endpoint.port at 0; required is set only when the port came from
        // the option, so VANTREL_STATUS_PORT=9100 alone gives a listener the start may do without.
        if (!port.isEmpty()) {
            const std::optional<quint16> number = portNumber(port);
            if (!number)
                return QStringLiteral("%1 '%2' is not a port number 1..65535").arg(portSource, port);
            endpoint.port = *number;
            endpoint.required = portSource == QLatin1String(options.portOption);
        }
        // A null address was never given; an empty one given on the command line goes on to be
        // checked and is refused as an IP address.
        if (address.isNull())
            return QString();
        endpoint.address = address;
        // An address without any port is an error rather than silently ignored.
        if (endpoint.port == 0)
            return QStringLiteral("%1 needs %2 (or %3)")
                .arg(QLatin1String(options.addressOption), QLatin1String(options.portOption),
                     QLatin1String(options.portVariable));
        if (QHostAddress parsed; !parsed.setAddress(address))
            return QStringLiteral("%1 '%2' is not an IP address")
                .arg(QLatin1String(options.addressOption), address);
        return QString();
    }

    const EndpointOptions &options;
    QString port;
    QString portSource;
    QString address;
};

// Options are read before any Qt application exists, so --help needs no display.
Options optionsFromArguments(int argc, char **argv)
{
    Options options;
    EndpointText status(statusOptions);
    EndpointText cap(capOptions);
    // A bad clock rate ends parsing before any argument is looked at, so even --help then exits
    // with status 2.
    if (const QString rate = qEnvironmentVariable("VANTREL_CLOCK_RATE"); !rate.isEmpty()) {
        const std::optional<int> number = vantrel::SystemClock::rateFromText(rate);
        if (!number) {
            options.error = QStringLiteral("VANTREL_CLOCK_RATE '%1' is not a whole number 1..%2")
                                .arg(rate)
                                .arg(vantrel::SystemClock::MaximumRate);
            return options;
        }
        options.clockRate = *number;
    }
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        // --help and --version act at once wherever they appear; arguments after them are not
        // checked.
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            options.mode = Mode::Help;
            return options;
        }
        if (std::strcmp(argument, "--version") == 0) {
            options.mode = Mode::Version;
            return options;
        }
        // --check wins over --headless in either order: "--headless --check" and "--check
        // --headless" both give Check.
        if (std::strcmp(argument, "--headless") == 0 && options.mode != Mode::Check)
            options.mode = Mode::Headless;
        if (std::strcmp(argument, "--check") == 0)
            options.mode = Mode::Check;
        // Other arguments are passed over here; argumentsAreKnown refuses the unknown ones once Qt
        // has taken its own.
        if (!isValueOption(argument))
            continue;
        // A value option as the last argument has nothing to take.
        if (i + 1 >= argc) {
            options.error = QStringLiteral("option '%1' needs a value").arg(QLatin1String(argument));
            return options;
        }
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (!status.take(argument, value))
            cap.take(argument, value);
    }
    // Status is checked before CAP, and CAP only when status is fine, so at most one error is
    // reported.
    options.error = status.check(options.status);
    if (options.error.isEmpty())
        options.error = cap.check(options.cap);
    return options;
}

// What the Qt application did not take as its own option is ours, and must be known.
bool argumentsAreKnown()
{
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // --help, -h and --version need no entry: main has already returned for them.
        if (argument == QLatin1String("--headless") || argument == QLatin1String("--check"))
            continue;
        if (isValueOption(argument.toLocal8Bit().constData())) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "vantrel: unknown option '%s'\n\n%s", qPrintable(argument), helpText);
        return false;
    }
    return true;
}

#ifdef VANTREL_WITH_GUI
// How long the box of a refused second start stays up when nobody closes it.
constexpr int RefusalBoxMs = 20000;

// On Linux a display counts as present when any of these variables is set; QT_QPA_PLATFORM covers
// platforms such as offscreen that need no window system.
bool hasDisplay()
{
#if defined(Q_OS_LINUX)
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
#else
    return true;
#endif
}
#endif

// One run of the core on the system clock: exits with the code the core asks for.
class CoreRun final {
public:
    // Members are built in declaration order, so the clock exists before the core that uses it and
    // the core before the helpers that take it.
    CoreRun(vantrel::UserDialogs &dialogs, const Options &options)
        : clock(options.clockRate)
        , core(clock, dialogs, vantrel::InstallFolder::defaultRoot())
        , notifier(clock)
        , reload(core)
        , signFailures(core)
        , cap(core)
        , m_endpoint(options.status)
        , m_capEndpoint(options.cap)
        , m_startedAt(clock.now())
    {
        QObject::connect(&core, &vantrel::Core::relayReady, &notifier, &vantrel::SystemdNotifier::ready);
        // Connected before the exit handler, so the systemd stopping notice is sent before the
        // loop is asked to end.
        QObject::connect(&core, &vantrel::Core::exitRequested, &notifier,
                         &vantrel::SystemdNotifier::stopping);
        QObject::connect(&core, &vantrel::Core::exitRequested, &core, [this](int code) {
            // Kept so that exec returns the core's code even if the loop reports something else.
            m_status = code;
            QCoreApplication::exit(code);
        });
        routeSignals(core, reload);
    }
    Q_DISABLE_COPY_MOVE(CoreRun)

    // Starts the core, then `started` (the windows show), then the event loop.
    int exec(const std::function<void()> &started = {})
    {
        // A core that cannot start ends the run with 1 before the CAP intake, the status endpoint
        // or any window starts.
        if (!core.start())
            return 1;
        cap.start(QHostAddress(m_capEndpoint.address),
                  m_capEndpoint.port != 0 ? std::optional<quint16>(m_capEndpoint.port) : std::nullopt);
        if (!startStatusServer())
            return 1;
        if (started)
            started();
        const int loop = QCoreApplication::exec();
        // Example: the core asks for exit 3, so 3 is returned; a core code of 0 leaves the loop's
        // own code.
        return m_status != 0 ? m_status : loop;
    }

    vantrel::SystemClock clock;
    vantrel::Core core;
    vantrel::SystemdNotifier notifier;
    vantrel::FileReload reload;
    vantrel::SignFailureNotices signFailures;
    vantrel::CapIntakeWiring cap;

private:
    // A status port that cannot be had is an error line; false when it was
    // asked for on the command line, so the start ends (systemd then shows the
    // service failed, as the scraper sees it).
    bool startStatusServer()
    {
        // Without a port there is no server at all, which counts as success.
        if (m_endpoint.port == 0)
            return true;
        m_server = std::make_unique<vantrel::StatusServer>(core.relayStatus(), clock);
        // The start time is taken from the program's clock, which runs fast when
        // VANTREL_CLOCK_RATE is above 1.
        m_server->setProcessFacts({ QStringLiteral(VANTREL_VERSION), m_startedAt });
        m_server->addMetrics([this] { return cap.metrics(); });
        const QHostAddress address(m_endpoint.address);
        if (m_server->listen(address, m_endpoint.port)) {
            core.reportStatusLine(QStringLiteral("Status endpoint on http://%1/ (/health, /metrics)")
                                      .arg(QStringLiteral("%1:%2").arg(
                                          address.protocol() == QAbstractSocket::IPv6Protocol
                                              ? QLatin1Char('[') + m_endpoint.address + QLatin1Char(']')
                                              : m_endpoint.address,
                                          QString::number(m_server->port()))));
            return true;
        }
        // The sentence about stopping is added only when the port was asked for on the command
        // line.
        core.reportFailure(QStringLiteral("**ERROR-The status endpoint cannot listen on %1 port %2: %3.%4")
                               .arg(m_endpoint.address)
                               .arg(m_endpoint.port)
                               .arg(m_server->error(),
                                    m_endpoint.required
                                        ? QStringLiteral(" Vantrel stops: --status-port asked for it.")
                                        : QString()));
        // The failed server is dropped, and the start goes on only when the port came from the
        // environment.
        m_server.reset();
        return !m_endpoint.required;
    }

    StatusEndpoint m_endpoint;
    StatusEndpoint m_capEndpoint;
    QDateTime m_startedAt;
    std::unique_ptr<vantrel::StatusServer> m_server;
    int m_status = 0;
};

// One program per installation folder. A second start refuses before it touches
// anything of the first; null then, and the process ends with status 2.
std::unique_ptr<vantrel::InstanceLock> lockInstallFolder(const std::function<void(const QString &)> &tell)
{
    const QString root = vantrel::InstallFolder::defaultRoot();
    auto lock = std::make_unique<vantrel::InstanceLock>(root);
    // Any result other than a lock held elsewhere returns the lock, including failures that folder
    // start-up reports itself.
    if (lock->take() != vantrel::InstanceLock::Result::HeldElsewhere)
        return lock; // taken, or a folder start-up itself reports on
    const QString text = vantrel::InstanceLock::refusalText(root, lock->holderPid());
    // Written and flushed to stderr before `tell` runs, so the refusal is recorded even if a box
    // never appears or is never closed.
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    if (tell)
        tell(text);
    return nullptr;
}

// The argument check and the folder lock come before CoreRun, so a refused or mistyped start
// builds no core and touches nothing of a running one.
int runHeadless(int argc, char **argv, const Options &options)
{
    QCoreApplication app(argc, argv);
    if (!argumentsAreKnown())
        return 2;
    const auto lock = lockInstallFolder({});
    if (!lock)
        return 2;
    vantrel::HeadlessDialogs dialogs;
    CoreRun run(dialogs, options);
    // Status and failures of an unattended run, and the boxes nobody sits at,
    // one line each, for the journal.
    const vantrel::ConsoleLog console;
    // Each line is stamped with the program's clock, so under a clock rate above 1 journal times
    // run ahead of the wall clock.
    const auto write = [&console, &run](const QString &line, vantrel::LogPriority priority) {
        console.write(line, priority, run.clock.now());
    };
    dialogs.setLineSink(write);
    QObject::connect(&run.core, &vantrel::Core::noticeReported, &app, write);
    return run.exec();
}

// The commissioning report goes to standard output, whole, once every sign answered.
int runCheck(int argc, char **argv, int clockRate)
{
    // No folder lock is taken, so a check can run beside a running relay.
    QCoreApplication app(argc, argv);
    if (!argumentsAreKnown())
        return 2;
    vantrel::SystemClock clock(clockRate);
    vantrel::CommissionCheck check(clock, vantrel::InstallFolder::defaultRoot());
    QObject::connect(&check, &vantrel::CommissionCheck::finished, &app, [&check](int status) {
        // The report lines are joined with newlines and end with one, written in the local 8-bit
        // encoding, before the loop ends with the check's status.
        const QByteArray bytes = (check.report().join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fflush(stdout);
        QCoreApplication::exit(status);
    });
    // From the loop, so even a check that ends at once is heard by it.
    QMetaObject::invokeMethod(&check, &vantrel::CommissionCheck::start, Qt::QueuedConnection);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));

    // Parsed before any application object exists, so option errors, help and version need no
    // display.
    const Options options = optionsFromArguments(argc, argv);
    if (!options.error.isEmpty()) {
        // Every option error exits with 2 after the help text, as an unknown option does.
        std::fprintf(stderr, "vantrel: %s\n\n%s", qPrintable(options.error), helpText);
        return 2;
    }
    switch (options.mode) {
    case Mode::Help:
        std::fputs(helpText, stdout);
        return 0;
    case Mode::Version:
        std::printf("vantrel %s\n", VANTREL_VERSION);
        return 0;
    case Mode::Headless:
        return runHeadless(argc, argv, options);
    case Mode::Check:
        return runCheck(argc, argv, options.clockRate);
    case Mode::Windows:
        break;
    }

#ifdef VANTREL_WITH_GUI
    // Refusing here gives a hint and status 2 where the widget application would otherwise fail to
    // start without a display.
    if (!hasDisplay()) {
        std::fputs("vantrel: no display found. Run 'vantrel --headless' to relay alerts without "
                   "windows, or start it under a desktop session.\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    if (!argumentsAreKnown())
        return 2;
    // The box's timer uses a clock at the run's rate, so the 20-second wait shrinks with it: rate
    // 4 closes the box after 5 seconds.
    const auto lock = lockInstallFolder([&options](const QString &text) {
        // Said on stderr already; the box goes by itself, so a start nobody watches still ends.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Vantrel"), text, QMessageBox::Ok);
        vantrel::SystemClock clock(options.clockRate);
        vantrel::Timer *timeout = clock.createTimer(&box);
        timeout->setSingleShot(true);
        timeout->setInterval(RefusalBoxMs);
        QObject::connect(timeout, &vantrel::Timer::timeout, &box, &QMessageBox::accept);
        timeout->start();
        box.exec();
    });
    if (!lock)
        return 2;
    vantrel::WidgetDialogs dialogs;
    // The window and splash are declared after the run, so they are destroyed before the core they
    // show.
    CoreRun run(dialogs, options);
    auto window = std::make_unique<vantrel::MainWindow>(run.core);
    // Dialogs raised by the core are parented to the main window.
    dialogs.setParentWidget(window.get());
    vantrel::SplashWindow splash(run.core.shell.splashVisible, run.core.shell.splashExitButton);
    // The splash shows only after the core, CAP intake and status endpoint have started, just
    // before the event loop.
    return run.exec([&splash] { splash.show(); });
#else
    // A build without widgets runs the windowed mode headless.
    return runHeadless(argc, argv, options);
#endif
}
