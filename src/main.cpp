#include "app/Core.h"
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/UserDialogs.h"

#ifdef VANTREL_WITH_GUI
#include "ui/MainWindow.h"
#include "ui/SplashWindow.h"
#include "ui/WidgetDialogs.h"

#include <QApplication>
#endif

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifndef Q_OS_WIN
int g_signalPipe[2] = { -1, -1 };

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM take the normal way out, so the comm port is closed.
void routeTerminationSignals(vantrel::Core &core)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &core);
    QObject::connect(notifier, &QSocketNotifier::activated, &core, [&core, notifier] {
        char byte;
        [[maybe_unused]] const auto got = ::read(g_signalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        core.exitProcedure();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
#else
void routeTerminationSignals(vantrel::Core &)
{
}
#endif

const char *const helpText
    = "Usage: vantrel [--headless] [--help] [--version]\n"
      "\n"
      "Relays alert text from an alert receiver on a serial port to LED signboards over\n"
      "TCP port 2000, and lets operators compose and send sign messages by hand.\n"
      "\n"
      "Options:\n"
      "  --headless   run without any window (as a service); every duty still runs\n"
      "  --help       show this text and exit\n"
      "  --version    show the version and exit\n"
      "\n"
      "Environment:\n"
      "  VANTREL_ROOT     installation folder holding every data, settings and log file\n"
      "                   (default ~/.local/share/Morvane/Vantrel)\n"
      "  VANTREL_COMM<N>  device that \"Port N\" (1 to 16) opens, e.g.\n"
      "                   VANTREL_COMM1=/dev/ttyUSB0 (default /dev/ttyS<N-1>)\n";

enum class Mode { Windows, Headless, Help, Version };

// Options are read before any Qt application exists, so --help needs no display.
Mode modeFromArguments(int argc, char **argv)
{
    Mode mode = Mode::Windows;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Mode::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            return Mode::Version;
        if (std::strcmp(argv[i], "--headless") == 0)
            mode = Mode::Headless;
    }
    return mode;
}

// What the Qt application did not take as its own option is ours, and must be known.
bool argumentsAreKnown()
{
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) != QLatin1String("--headless")) {
            std::fprintf(stderr, "vantrel: unknown option '%s'\n\n%s", qPrintable(arguments.at(i)), helpText);
            return false;
        }
    }
    return true;
}

#ifdef VANTREL_WITH_GUI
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
    explicit CoreRun(vantrel::UserDialogs &dialogs)
        : core(clock, dialogs, vantrel::InstallFolder::defaultRoot())
    {
        QObject::connect(&core, &vantrel::Core::exitRequested, &core, [this](int code) {
            m_status = code;
            QCoreApplication::exit(code);
        });
        routeTerminationSignals(core);
    }
    Q_DISABLE_COPY_MOVE(CoreRun)

    // Starts the core, then `started` (the windows show), then the event loop.
    int exec(const std::function<void()> &started = {})
    {
        if (!core.start())
            return 1;
        if (started)
            started();
        const int loop = QCoreApplication::exec();
        return m_status != 0 ? m_status : loop;
    }

    vantrel::SystemClock clock;
    vantrel::Core core;

private:
    int m_status = 0;
};

int runHeadless(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!argumentsAreKnown())
        return 2;
    vantrel::HeadlessDialogs dialogs;
    CoreRun run(dialogs);
    // Status and failures of an unattended run, one line each, for the journal.
    QObject::connect(&run.core, &vantrel::Core::noticeReported, &app, [](const QString &line) {
        const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    });
    return run.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));

    switch (modeFromArguments(argc, argv)) {
    case Mode::Help:
        std::fputs(helpText, stdout);
        return 0;
    case Mode::Version:
        std::printf("vantrel %s\n", VANTREL_VERSION);
        return 0;
    case Mode::Headless:
        return runHeadless(argc, argv);
    case Mode::Windows:
        break;
    }

#ifdef VANTREL_WITH_GUI
    if (!hasDisplay()) {
        std::fputs("vantrel: no display found. Run 'vantrel --headless' to relay alerts without "
                   "windows, or start it under a desktop session.\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    if (!argumentsAreKnown())
        return 2;
    vantrel::WidgetDialogs dialogs;
    CoreRun run(dialogs);
    auto window = std::make_unique<vantrel::MainWindow>(run.core);
    dialogs.setParentWidget(window.get());
    vantrel::SplashWindow splash(run.core.splashVisible, run.core.splashExitButton);
    return run.exec([&splash] { splash.show(); });
#else
    return runHeadless(argc, argv);
#endif
}
