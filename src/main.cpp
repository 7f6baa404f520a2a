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

bool wantsHeadless(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0)
            return true;
    }
    return false;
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

int runHeadless(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vantrel::SystemClock clock;
    vantrel::HeadlessDialogs dialogs;
    vantrel::Core core(clock, dialogs, vantrel::InstallFolder::defaultRoot());
    int status = 0;
    QObject::connect(&core, &vantrel::Core::exitRequested, &app, [&status](int code) {
        status = code;
        QCoreApplication::exit(code);
    });
    routeTerminationSignals(core);
    if (!core.start())
        return 1;
    const int loop = app.exec();
    return status != 0 ? status : loop;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.018"));

    if (wantsHeadless(argc, argv))
        return runHeadless(argc, argv);

#ifdef VANTREL_WITH_GUI
    if (!hasDisplay()) {
        std::fputs("vantrel: no display found. Run 'vantrel --headless' to relay alerts without "
                   "windows, or start it under a desktop session.\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    vantrel::SystemClock clock;
    vantrel::WidgetDialogs dialogs;
    vantrel::Core core(clock, dialogs, vantrel::InstallFolder::defaultRoot());
    int status = 0;
    QObject::connect(&core, &vantrel::Core::exitRequested, &app, [&status](int code) {
        status = code;
        QCoreApplication::exit(code);
    });
    routeTerminationSignals(core);
    auto window = std::make_unique<vantrel::MainWindow>(core);
    dialogs.setParentWidget(window.get());
    vantrel::SplashWindow splash(core);
    if (!core.start())
        return 1;
    splash.show();
    const int loop = app.exec();
    return status != 0 ? status : loop;
#else
    return runHeadless(argc, argv);
#endif
}
