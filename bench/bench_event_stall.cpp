// The longest stall of the event loop while the relay works: how late a 10 ms
// timer fires during an alert's settle, the walk to a group of 250 signs on
// loopback (one of them refusing), that sign's retry, and an operator's serial
// send with its pauses. Goal: no stall above 50 ms in any of them. Everything
// runs in this process on the real clock, on one thread, as in the program.
// On a busy machine a timer is late without the program's doing, so beside each
// stall stand the most CPU the event thread spent between two firings (the
// program's own share) and the worst lateness of the same timer on an idle
// thread of this process (the machine's share). The CPU figure moves in steps of
// the kernel's accounting tick where it counts by ticks (often 4 or 10 ms).
// Usage: bench_event_stall
#include "SignFarm.h"
#include "app/Core.h"
#include "base/Clock.h"
#include "base/UserDialogs.h"
#include "delivery/AutomaticDelivery.h"
#include "delivery/DeliveryPath.h"
#include "serial/ReceiveLoop.h"
#include "serial/SerialLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

constexpr int ProbeMs = 10;
constexpr int GoalMs = 50;
constexpr int Signs = 250;

enum Phase { Idle, Settle, Walk, Retry, Send, PhaseCount };
const std::array<const char *, PhaseCount> phaseNames { "idle", "alert settle", "250-sign walk", "retry",
                                                        "operator serial send" };

qint64 threadCpuNs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The same timer on a thread with nothing else to do: how late the machine
// alone makes it, phase by phase.
class NoiseProbe final : public QThread {
public:
    void setPhase(Phase phase) { m_phase.store(phase); }
    double worstMs(Phase phase) const { return static_cast<double>(m_worst[phase].load()) / 1e6; }

protected:
    void run() override
    {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 late = now - last - qint64(ProbeMs) * 1000000;
            std::atomic<qint64> &worst = m_worst[m_phase.load()];
            if (late > worst.load())
                worst.store(late);
            last = now;
        });
        timer.start(ProbeMs);
        exec();
    }

private:
    std::atomic<int> m_phase { Idle };
    std::array<std::atomic<qint64>, PhaseCount> m_worst {};
};

// A 10 ms timer on the event thread; each firing's lateness is charged to the
// phase it falls in. A phase that ends is charged the wait so far, so a stall
// that spans its end counts where it began.
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        m_timer.start(ProbeMs);
        m_noise.start();
    }
    ~StallProbe()
    {
        m_noise.quit();
        m_noise.wait();
    }

    void enter(Phase phase)
    {
        charge(m_clock.nsecsElapsed(), threadCpuNs());
        m_phase = phase;
        m_noise.setPhase(phase);
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        m_phaseStart[phase] = m_last;
    }
    double worstMs(Phase phase) const { return static_cast<double>(m_worst[phase]) / 1e6; }
    double busiestMs(Phase phase) const { return static_cast<double>(m_busiest[phase]) / 1e6; }
    double noiseMs(Phase phase) const { return m_noise.worstMs(phase); }
    double lastedS(Phase phase) const { return static_cast<double>(m_lasted[phase]) / 1e9; }
    // When the worst stall of the phase ended, from the phase's start.
    double worstAtS(Phase phase) const { return static_cast<double>(m_worstAt[phase]) / 1e9; }
    qint64 ticks() const { return m_ticks; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        charge(now, cpu);
        m_last = now;
        m_lastCpu = cpu;
        ++m_ticks;
    }
    void charge(qint64 now, qint64 cpu)
    {
        m_busiest[m_phase] = std::max(m_busiest[m_phase], cpu - m_lastCpu);
        const qint64 late = now - m_last - qint64(ProbeMs) * 1000000;
        if (late > m_worst[m_phase]) {
            m_worst[m_phase] = late;
            m_worstAt[m_phase] = now - m_phaseStart[m_phase];
        }
        m_lasted[m_phase] = now - m_phaseStart[m_phase];
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    NoiseProbe m_noise;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_ticks = 0;
    Phase m_phase = Idle;
    std::array<qint64, PhaseCount> m_worst {};
    std::array<qint64, PhaseCount> m_worstAt {};
    std::array<qint64, PhaseCount> m_busiest {};
    std::array<qint64, PhaseCount> m_lasted {};
    std::array<qint64, PhaseCount> m_phaseStart {};
};

// Lets events run until `done`, then until the probe has fired once more, so a
// stall inside the step that made it done is seen.
bool runUntil(const StallProbe &probe, const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 ticks = probe.ticks();
    while (probe.ticks() == ticks && waited.elapsed() < timeoutMs + 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

uint32_t signAddress(int index)
{
    return (127u << 24) | (61u << 8) | static_cast<uint32_t>(index + 2); // 127.0.61.2 on
}

QString dotted(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    // A pseudo-terminal stands in for the alert receiver's line.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "no pseudo-terminal available\n");
        return 1;
    }
    qputenv("VANTREL_COMM1", ptsname(master));

    // All but the last sign answer OK at once; nothing listens for the last, so
    // it fails and is retried.
    std::vector<uint32_t> answering;
    QByteArray group;
    for (int i = 0; i < Signs; ++i) {
        if (i < Signs - 1)
            answering.push_back(signAddress(i));
        group += "#Sign " + QByteArray::number(i) + ';' + dotted(signAddress(i)).toLatin1() + "*\r\n";
    }
    vantrel::test::SignFarm farm(answering);
    if (!farm.isOk()) {
        std::fprintf(stderr, "cannot listen on 127.0.61.x port 2000 (another run or test holds it?)\n");
        return 1;
    }
    QTemporaryDir root;
    if (!writeFile(root.filePath(QStringLiteral("MVAutomatic1.txt")), group)
        || !writeFile(root.filePath(QStringLiteral("VantrelInstructions.rtf")), "{\\rtf1 x}")
        || !writeFile(root.filePath(QStringLiteral("MV/MVDurationSettings1.txt")),
                      "AutoTimeUpdate1;FALSE*\r\n")) {
        std::fprintf(stderr, "cannot write the installation folder\n");
        return 1;
    }

    vantrel::SystemClock clock;
    vantrel::HeadlessDialogs dialogs;
    vantrel::Core core(clock, dialogs, root.path());
    if (!core.start()) {
        std::fprintf(stderr, "the core did not start\n");
        return 1;
    }
    core.serialLink.chooseReceivePort(0);
    if (core.commPort.status(0, -3) < 0) {
        std::fprintf(stderr, "port did not open\n");
        return 1;
    }

    StallProbe probe;
    int walks = 0;
    bool read = false;
    bool delivered = false;
    bool sendClosed = false;
    QObject::connect(&core.receiveLoop, &vantrel::ReceiveLoop::alertRead, [&] {
        read = true;
        probe.enter(Walk);
    });
    QObject::connect(&core.automaticDelivery, &vantrel::AutomaticDelivery::groupWalkChanged,
                     [&](bool walking) {
                         if (walking && ++walks == 2)
                             probe.enter(Retry);
                     });
    QObject::connect(&core.automaticDelivery.path, &vantrel::DeliveryPath::resultPublished, [&] {
        delivered = true;
        probe.enter(Idle);
    });
    QObject::connect(&core.serialLink, &vantrel::SerialLink::portStateChanged,
                     [&](int, vantrel::SerialLink::PortState state) {
                         if (state == vantrel::SerialLink::PortState::Closed)
                             sendClosed = true;
                     });

    // A second of the program idling first: the start is not measured.
    runUntil(
        probe, [] { return false; }, 1000);

    const QByteArray alert = "<ID01><PZ>Tornado WARNING for the county\r\n";
    probe.enter(Settle);
    if (::write(master, alert.constData(), static_cast<size_t>(alert.size())) != alert.size()) {
        std::fprintf(stderr, "cannot write to the pseudo-terminal\n");
        return 1;
    }
    if (!runUntil(
            probe, [&] { return read; }, 10000)) {
        std::fprintf(stderr, "the alert was not read\n");
        return 1;
    }
    if (!runUntil(
            probe, [&] { return delivered; }, 180000)) {
        std::fprintf(stderr, "the delivery did not end\n");
        return 1;
    }
    long long reached = 0;
    for (size_t i = 0; i < answering.size(); ++i)
        reached += farm.received(i) > 0 ? 1 : 0;

    // The operator's send: a pause before each of its two returns, one after it.
    core.serialLink.sendPortList.choose(0);
    core.composer.serialMessage.setText(QStringLiteral("<ID01><PA>HELLO\r\n<ID01><RPA>\r\n"));
    probe.enter(Send);
    core.serialLink.sendMessage.trigger();
    if (!runUntil(
            probe, [&] { return sendClosed; }, 20000)) {
        std::fprintf(stderr, "the serial send did not end\n");
        return 1;
    }
    probe.enter(Idle);

    std::printf("longest stall of the event loop (lateness of a %d ms timer), goal: none above %d ms\n",
                ProbeMs, GoalMs);
    std::printf("  %-22s %9s       %-18s %12s %12s\n", "phase", "stall", "when (s into it)", "busiest CPU",
                "idle thread");
    for (const Phase phase : { Settle, Walk, Retry, Send })
        std::printf("  %-22s %6.1f ms  %s  %5.2f of %5.1f      %6.1f ms    %6.1f ms\n", phaseNames[phase],
                    probe.worstMs(phase), probe.worstMs(phase) > GoalMs ? "OVER" : "ok  ",
                    probe.worstAtS(phase), probe.lastedS(phase), probe.busiestMs(phase),
                    probe.noiseMs(phase));
    std::printf("  answering signs that got the alert: %lld of %zu\n", reached, answering.size());
    ::close(master);
    return 0;
}
