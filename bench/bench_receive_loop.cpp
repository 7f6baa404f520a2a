// Cost of the receive loop waiting with the port open and nothing arriving. It
// waits on the port's own notice of arriving bytes, with no timer of its own, so
// this is an idle event loop holding the port; the main clock is not started
// here (bench_delivery measures the whole program idle, clock included).
// Usage: bench_receive_loop [seconds]   (default 30)
#include "app/Core.h"
#include "base/Clock.h"
#include "base/UserDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;

    // A pseudo-terminal stands in for the alert receiver's line: open, silent.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "no pseudo-terminal available\n");
        return 1;
    }
    qputenv("VANTREL_COMM1", ptsname(master));

    QTemporaryDir root;
    vantrel::SystemClock clock;
    vantrel::HeadlessDialogs dialogs;
    vantrel::Core core(clock, dialogs, root.path());
    core.serialLink.openFromMonitor();
    if (core.commPort.status(0, -3) < 0) {
        std::fprintf(stderr, "port did not open\n");
        return 1;
    }

    if (!core.receiveLoop.isRunning()) {
        std::fprintf(stderr, "receive loop did not start\n");
        return 1;
    }

    QElapsedTimer wall;
    const double cpuStart = cpuSeconds();
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = cpuSeconds() - cpuStart;
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;

    std::printf("receive loop waiting on an open, silent port: %.1f s wall, %.3f s CPU, %.3f%% of one core "
                "(target < 1%%)\n",
                elapsed, cpu, 100.0 * cpu / elapsed);
    ::close(master);
    return 0;
}
