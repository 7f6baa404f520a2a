// Delivery of one alert to N signs on loopback, measured three ways in one run:
//
//  1. The program as a black box: `vantrel --headless` reads an alert from a
//     pseudo-terminal; from the last byte written there to the last sign
//     holding the payload, less the settle time. Also the acknowledgement on
//     the line to the first sign holding the payload, and the walk from the
//     first sign to the last.
//  2. Beside it a plain blocking client in a process of its own that connects
//     and sends to the same signs one after another: its first-to-last walk.
//  3. In process: dispatch of a queued item until the last sign holds it,
//     beside a non-blocking client on the same thread.
// Plus the processor time and wake-ups of the program idling with its port
// open (beside bare loops that wake every 10 ms and once a second, and a bare
// Qt event loop with a one-second timer), and the
// processor time of a connect wait while a sign never answers.
//
// Signs are 127.0.0.x port 2000 (x from 2), served by a thread of their own
// that stamps each arrival with the kernel's receive time and answers "OK".
//
// Usage: bench_delivery [alerts per size (5)] [idle seconds (10)] [sizes (1,10,50,250)]
// VANTREL_BENCH_PROGRAM names another `vantrel` to run as the black box.

#include "DeafSign.h"
#include "HeadlessProgram.h"
#include "app/Core.h"
#include "base/Clock.h"
#include "base/UserDialogs.h"
#include "logs/Logs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace vantrel;

namespace {

const QByteArray payload = "<ID01><PZ><CB>FIRE ALARM Hall 3 - leave by the north stairs\r\n<ID01><RPZ>\r\n";
// How every payload ends, the program's own and the reference's.
const std::string payloadEnd = "<ID01><RPZ>\r\n";
const QByteArray serialAlert = "<ID01><PZ>FIRE ALARM Hall 3 - leave by the north stairs TEST";
constexpr int SettleMs = 4000;
constexpr int AckLength = 9;

QString signAddress(int index)
{
    return QStringLiteral("127.0.0.%1").arg(index + 2);
}

using Nanos = long long;

// Runs the bench as a bare Qt timer loop instead.
constexpr const char *qtTimerLoopArgument = "--qt-timer-loop";

Nanos realNow()
{
    timespec t {};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<Nanos>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double ms(Nanos d)
{
    return static_cast<double>(d) / 1e6;
}

// The signs: one epoll thread, every arrival stamped by the kernel (SO_TIMESTAMPNS).
class StampingSigns final {
public:
    explicit StampingSigns(int count)
        : m_arrivals(static_cast<size_t>(count), 0)
        , m_poll(::epoll_create1(EPOLL_CLOEXEC))
        , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        addWatch(m_wake, -1);
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_port = htons(2000);
            a.sin_addr.s_addr = htonl((127u << 24) | static_cast<unsigned>(i + 2));
            if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
                std::fprintf(stderr, "cannot listen on %s: %s\n", qPrintable(signAddress(i)),
                             strerror(errno));
                m_ok = false;
            }
            m_listeners.push_back(fd);
            if (static_cast<size_t>(fd) >= m_listening.size())
                m_listening.resize(static_cast<size_t>(fd) + 1, false);
            m_listening[static_cast<size_t>(fd)] = true;
            addWatch(fd, i);
        }
        m_thread = std::thread([this] { run(); });
    }
    ~StampingSigns()
    {
        const uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
        m_thread.join();
        for (size_t fd = 0; fd < m_signOf.size(); ++fd)
            if (m_signOf[fd] >= 0 && !isListener(static_cast<int>(fd)))
                ::close(static_cast<int>(fd));
        for (const int fd : m_listeners)
            ::close(fd);
        ::close(m_wake);
        ::close(m_poll);
    }
    StampingSigns(const StampingSigns &) = delete;
    StampingSigns &operator=(const StampingSigns &) = delete;

    bool isOk() const { return m_ok; }
    void reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::fill(m_arrivals.begin(), m_arrivals.end(), 0);
        m_arrived = 0;
    }
    int arrived() const { return m_arrived.load(); }
    // Blocks until `count` signs hold a payload since the reset.
    bool wait(int count, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_arrived.load() >= count; });
    }
    // The earliest and latest arrival among the first `count` signs.
    std::pair<Nanos, Nanos> span(int count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto end = m_arrivals.begin() + count;
        return { *std::min_element(m_arrivals.begin(), end), *std::max_element(m_arrivals.begin(), end) };
    }

private:
    bool isListener(int fd) const
    {
        return static_cast<size_t>(fd) < m_listening.size() && m_listening[static_cast<size_t>(fd)];
    }
    void addWatch(int fd, int sign)
    {
        if (static_cast<size_t>(fd) >= m_signOf.size()) {
            m_signOf.resize(static_cast<size_t>(fd) + 1, -1);
            m_received.resize(static_cast<size_t>(fd) + 1);
        }
        m_signOf[static_cast<size_t>(fd)] = sign;
        m_received[static_cast<size_t>(fd)].clear();
        epoll_event e {};
        e.events = EPOLLIN;
        e.data.fd = fd;
        ::epoll_ctl(m_poll, EPOLL_CTL_ADD, fd, &e);
    }
    void run()
    {
        epoll_event events[64];
        for (;;) {
            const int n = ::epoll_wait(m_poll, events, 64, -1);
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == m_wake)
                    return;
                if (isListener(fd))
                    acceptAll(fd);
                else
                    receive(fd);
            }
        }
    }
    void acceptAll(int listener)
    {
        const int sign = m_signOf[static_cast<size_t>(listener)];
        for (;;) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            addWatch(fd, sign);
        }
    }
    void receive(int fd)
    {
        char data[4096];
        char control[256];
        iovec io { data, sizeof data };
        msghdr message {};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &message, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            ::epoll_ctl(m_poll, EPOLL_CTL_DEL, fd, nullptr);
            m_signOf[static_cast<size_t>(fd)] = -1;
            ::close(fd);
            return;
        }
        if (n < 0)
            return;
        Nanos stamp = 0;
        for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec t {};
                std::memcpy(&t, CMSG_DATA(c), sizeof t);
                stamp = static_cast<Nanos>(t.tv_sec) * 1000000000LL + t.tv_nsec;
            }
        }
        if (stamp == 0)
            stamp = realNow();
        std::string &received = m_received[static_cast<size_t>(fd)];
        received.append(data, static_cast<size_t>(n));
        if (received.size() < payloadEnd.size()
            || received.compare(received.size() - payloadEnd.size(), payloadEnd.size(), payloadEnd) != 0)
            return;
        received.clear();
        (void)::send(fd, "OK", 2, MSG_NOSIGNAL);
        const int sign = m_signOf[static_cast<size_t>(fd)];
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Nanos &arrival = m_arrivals[static_cast<size_t>(sign)];
            if (arrival == 0) {
                arrival = stamp;
                ++m_arrived;
            }
        }
        m_changed.notify_all();
    }

    std::vector<Nanos> m_arrivals;
    std::atomic<int> m_arrived { 0 };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_poll;
    int m_wake;
    bool m_ok = true;
    std::vector<int> m_listeners;
    std::vector<bool> m_listening; // by descriptor
    std::vector<int> m_signOf; // by descriptor, -1 when none
    std::vector<std::string> m_received; // by descriptor
    std::thread m_thread;
};

double median(std::vector<double> values)
{
    values.erase(std::remove(values.begin(), values.end(), -1.0), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Walk {
    double firstToLast = -1; // ms
    double startToLast = -1; // ms from the walk's own start
};

// The plain blocking client, in its own process.
Walk referenceRun(StampingSigns &signs, int count)
{
    signs.reset();
    const std::string command = std::string(VANTREL_REFERENCE_CLIENT) + ' ' + std::to_string(count) + " '"
        + payload.toStdString() + '\'';
    FILE *client = ::popen(command.c_str(), "r");
    if (!client)
        return {};
    long long start = 0;
    const bool read = std::fscanf(client, "%lld", &start) == 1;
    const bool ok = signs.wait(count, 20000);
    ::pclose(client);
    if (!read || !ok)
        return {};
    const auto [first, last] = signs.span(count);
    return { ms(last - first), ms(last - start) };
}

// Plain non-blocking connect and send on this thread, one sign after another.
Walk inThreadReferenceRun(StampingSigns &signs, int count)
{
    signs.reset();
    std::vector<int> fds;
    const Nanos start = realNow();
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(2000);
        address.sin_addr.s_addr = htonl((127u << 24) | static_cast<unsigned>(i + 2));
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            && errno == EINPROGRESS) {
            pollfd p { fd, POLLOUT, 0 };
            ::poll(&p, 1, 3000);
        }
        (void)::send(fd, payload.constData(), static_cast<size_t>(payload.size()), MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    const bool ok = signs.wait(count, 20000);
    for (const int fd : fds)
        ::close(fd);
    if (!ok)
        return {};
    const auto [first, last] = signs.span(count);
    return { ms(last - first), ms(last - start) };
}

// The dispatch of the head, as a fresh walk whatever the previous run left
// under way: a dispatch during a delivery would only queue the item behind it.
void dispatchAfresh(Core &core)
{
    core.incomingBuffer.takeHead();
    core.automaticDelivery.deliverToGroup();
}

Walk inProcessRun(Core &core, StampingSigns &signs, int count)
{
    // The sessions of the previous run end as their close timers would end them.
    for (int n = 1; n <= DeliveryPath::SlotCount; ++n)
        core.automaticDelivery.path.closeSocket(n);
    QCoreApplication::processEvents();
    signs.reset();
    core.incomingBuffer.clear();
    core.incomingBuffer.append(QString::fromLatin1(payload));
    const Nanos start = realNow();
    dispatchAfresh(core);
    QElapsedTimer waited;
    waited.start();
    // The signs' answers wake the event loop: no arrival goes unseen for long.
    while (signs.arrived() < count && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (signs.arrived() < count)
        return {};
    const auto [first, last] = signs.span(count);
    return { ms(last - first), ms(last - start) };
}

// Dispatch until the last live sign holds the payload, with `dead` signs
// whose connection hangs (127.0.1.x) spread evenly among `total` recipients,
// the first of them at the top of the list. On the system clock: a walk that
// waited for each dead sign would go on only as their no-connect timers fire.
double deadSignsRun(Core &core, StampingSigns &signs, int total, int dead)
{
    const int live = total - dead;
    // Nothing of the previous run may end a delivery in the middle of this one.
    for (int n = 1; n <= DeliveryPath::SlotCount; ++n)
        core.automaticDelivery.path.stopSlotTimers(n);
    core.automaticDelivery.retryTimer()->stop();
    core.automaticDelivery.masterTimer()->stop();
    core.automaticList.clear();
    int nextLive = 0;
    int nextDead = 0;
    for (int position = 0; position < total; ++position) {
        if (nextDead < dead && position == nextDead * total / dead) {
            core.automaticList.append(QStringLiteral("#Dead %1;127.0.1.%2*").arg(nextDead).arg(nextDead + 1));
            ++nextDead;
        } else {
            core.automaticList.append(
                QStringLiteral("#Sign %1;%2*").arg(nextLive).arg(signAddress(nextLive)));
            ++nextLive;
        }
    }
    core.automaticList.append(QString());
    return inProcessRun(core, signs, live).startToLast;
}

double threadCpuMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void connectWaitCost(const QString &root)
{
    SystemClock clock;
    HeadlessDialogs dialogs;
    Core core(clock, dialogs, root);
    core.automaticDelivery.path.prepareSlots();
    test::DeafSign deaf("127.0.1.250");
    core.automaticList.clear();
    core.automaticList.append(QStringLiteral("#Deaf;127.0.1.250*"));
    core.automaticList.append(QString());
    core.incomingBuffer.append(QString::fromLatin1(payload));
    const int linesBefore = static_cast<int>(core.logs.autoStatus.text().count(QStringLiteral("\r\n")));

    const double cpuStart = threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    dispatchAfresh(core);
    while (core.automaticDelivery.path.isWaiting() && wall.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double cpu = threadCpuMs() - cpuStart;
    const int lines
        = static_cast<int>(core.logs.autoStatus.text().count(QStringLiteral("\r\n"))) - linesBefore;
    std::printf("connect wait to a sign that never answers: %lld ms wall, %.1f ms processor time, "
                "%d status log lines\n",
                static_cast<long long>(wall.elapsed()), cpu, lines);
}

// --- the program as a black box ---------------------------------------------

// The processor time the process has used, all threads, in ns, and how often it ran.
std::pair<Nanos, long long> processRunTime(qint64 pid)
{
    Nanos total = 0;
    long long slices = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
        if (fields.size() >= 3) {
            total += fields.at(0).toLongLong();
            slices += fields.at(2).toLongLong();
        }
    }
    return { total, slices };
}

using Receiver = test::PtyReceiver;

// The program measured: this build's, or another build named by VANTREL_BENCH_PROGRAM.
QString programPath()
{
    return qEnvironmentVariableIsSet("VANTREL_BENCH_PROGRAM") ? qEnvironmentVariable("VANTREL_BENCH_PROGRAM")
                                                              : QStringLiteral(VANTREL_BINARY_PATH);
}

bool prepareRoot(const QString &root, int count)
{
    QByteArray group;
    for (int i = 0; i < count; ++i)
        group += "#Sign " + QByteArray::number(i) + ';' + signAddress(i).toLatin1() + "*\r\n";
    return test::prepareHeadlessRoot(root, group);
}

struct AlertFigures {
    double lastByteToLast = -1; // less the settle
    double ackToFirst = -1;
    double firstToLast = -1;
};

// One alert through a freshly started program; nothing of an earlier alert is
// still under way in it.
AlertFigures blackBoxAlert(const QString &root, const Receiver &receiver, StampingSigns &signs, int count)
{
    // An item left in the queue file would be delivered at the start.
    QFile::remove(root + QStringLiteral("/MV/MVQueue1.txt"));
    test::HeadlessProgram program(programPath(), root, receiver.portPath);
    if (!program.waitReady())
        return {};
    receiver.drain();
    signs.reset();
    if (!receiver.write(serialAlert))
        return {};
    const Nanos written = realNow();
    const Nanos ack = receiver.readBytes(AckLength, SettleMs + 5000) ? realNow() : 0;
    if (ack == 0 || !signs.wait(count, 20000)) {
        std::fprintf(stderr, "alert to %d signs: %s\n", count,
                     ack == 0 ? "no acknowledgement" : "not delivered");
        return {};
    }
    const auto [first, last] = signs.span(count);
    return { ms(last - written) - SettleMs, ms(first - ack), ms(last - first) };
}

struct Load {
    double percent = -1; // of one core
    double runsPerSecond = 0;
};

// Each process's share of one core over one and the same window of
// `seconds`, after a second to settle in: a change in the machine's load
// touches every figure alike.
std::vector<Load> processLoads(const std::vector<qint64> &pids, int seconds)
{
    QThread::msleep(1000);
    std::vector<std::pair<Nanos, long long>> before;
    for (const qint64 pid : pids)
        before.push_back(processRunTime(pid));
    QElapsedTimer wall;
    wall.start();
    QThread::msleep(static_cast<unsigned long>(seconds) * 1000);
    const double elapsedNs = static_cast<double>(wall.nsecsElapsed());
    std::vector<Load> loads;
    for (size_t i = 0; i < pids.size(); ++i) {
        const auto after = processRunTime(pids[i]);
        loads.push_back({ 100.0 * static_cast<double>(after.first - before[i].first) / elapsedNs,
                          static_cast<double>(after.second - before[i].second) / (elapsedNs / 1e9) });
    }
    return loads;
}

// Every thread of the process on one processor.
void pinTo(qint64 pid, int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        (void)::sched_setaffinity(task.toInt(), sizeof set, &set);
}

// A process that wakes every `periodMs` and does nothing else.
pid_t bareLoop(int periodMs)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (;;)
            ::poll(nullptr, 0, periodMs);
    }
    return pid;
}

// This program again, as nothing but a Qt event loop with a one-second timer:
// the floor of any Qt program that keeps a clock.
pid_t qtTimerLoop()
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/proc/self/exe", "bench_delivery", qtTimerLoopArgument, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    return pid;
}

int runQtTimerLoop(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(1000);
    return app.exec();
}

struct IdleLoads {
    Load program;
    Load poll100Hz; // the floor of a loop that polls every 10 ms
    Load wake1Hz; // the floor of a loop that only keeps a one-second clock
    Load qtTimer1Hz; // the same in a Qt event loop
};

// The program idling with its port open, and beside it, on the same processor
// and in the same window, the least a process can cost that wakes every 10 ms,
// and the least one can cost that wakes once a second: the floors under the
// figure here, with a poll and without one.
IdleLoads idleLoads(const QString &root, const Receiver &receiver, int seconds)
{
    QFile::remove(root + QStringLiteral("/MV/MVQueue1.txt"));
    test::HeadlessProgram program(programPath(), root, receiver.portPath);
    if (!program.waitReady())
        return {};
    const pid_t poll = bareLoop(10);
    const pid_t clock = bareLoop(1000);
    const pid_t qtClock = qtTimerLoop();
    IdleLoads loads;
    if (poll > 0 && clock > 0 && qtClock > 0) {
        QThread::msleep(500); // the Qt loop's start-up is not idling
        const int cpu = std::max(0, ::sched_getcpu());
        for (const qint64 pid : { program.pid(), qint64(poll), qint64(clock), qint64(qtClock) })
            pinTo(pid, cpu);
        const std::vector<Load> measured = processLoads({ program.pid(), poll, clock, qtClock }, seconds);
        loads = { measured[0], measured[1], measured[2], measured[3] };
    }
    for (const pid_t pid : { poll, clock, qtClock }) {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    return loads;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], qtTimerLoopArgument) == 0)
        return runQtTimerLoop(argc, argv);
    QCoreApplication app(argc, argv);
    const int alerts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const int maxSigns = 250;
    const int repeats = 11;
    std::vector<int> sizes { 1, 10, 50, 250 };
    if (argc > 3) {
        sizes.clear();
        for (const QByteArray &size : QByteArray(argv[3]).split(','))
            sizes.push_back(std::clamp(size.toInt(), 1, 250));
    }

    // The signs' addresses are shared with the tests of every checkout here.
    const int lock = ::open("/tmp/vantrel-loopback-signs.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        std::fprintf(stderr, "cannot take the loopback signs lock\n");
        return 1;
    }
    StampingSigns signs(maxSigns);
    if (!signs.isOk())
        return 1;
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("MV"));

    // 1 and 2: the program beside the plain client, alert by alert.
    Receiver receiver;
    if (!receiver.open()) {
        std::fprintf(stderr, "no pseudo-terminal available\n");
        return 1;
    }
    std::printf("vantrel --headless, %d alerts per size (medians, ms); reference: plain blocking client\n",
                alerts);
    std::printf("%6s %16s %12s %14s %14s %8s %8s %12s\n", "signs", "last byte->last", "ack->first",
                "walk 1st->last", "ref 1st->last", "ratio", "paired", "ref start->1st");
    for (const int count : sizes) {
        QTemporaryDir programRoot;
        if (!prepareRoot(programRoot.path(), count))
            return 1;
        std::vector<double> total, ackFirst, walk, reference, referenceFirst, paired;
        for (int r = 0; r < alerts; ++r) {
            const AlertFigures f = blackBoxAlert(programRoot.path(), receiver, signs, count);
            total.push_back(f.lastByteToLast);
            ackFirst.push_back(f.ackToFirst);
            walk.push_back(f.firstToLast);
            const Walk ref = referenceRun(signs, count);
            reference.push_back(ref.firstToLast);
            referenceFirst.push_back(ref.startToLast < 0 ? -1 : ref.startToLast - ref.firstToLast);
            // Each alert beside the reference run right after it: a change in the
            // machine's load between alerts touches both sides of the ratio.
            paired.push_back(f.firstToLast > 0 && ref.firstToLast > 0 ? f.firstToLast / ref.firstToLast : -1);
        }
        const double w = median(walk);
        const double ref = median(reference);
        std::printf("%6d %16.3f %12.3f %14.3f %14.3f %8.2f %8.2f %12.3f\n", count, median(total),
                    median(ackFirst), w, ref, ref > 0 ? w / ref : 0.0, median(paired),
                    median(referenceFirst));
        std::fflush(stdout);
    }
    std::printf(
        "targets: walk at 250 signs at most 1.3x the reference (ratio: of the medians; paired: median\n"
        "of each alert's ratio to the reference run beside it); ack->first at most 0.5 ms\n"
        "(the pseudo-terminal hands the acknowledgement to its reader through a kernel worker that\n"
        " may run only after the walk, so ack->first can read negative; the in-process table's\n"
        " 1-sign row times the same road from the dispatch)\n");
    {
        QTemporaryDir programRoot;
        const IdleLoads idle = prepareRoot(programRoot.path(), 1)
            ? idleLoads(programRoot.path(), receiver, idleSeconds)
            : IdleLoads {};
        const auto ratio
            = [](const Load &a, const Load &b) { return b.percent > 0 ? a.percent / b.percent : 0.0; };
        std::printf(
            "idle with the port open, over %d s, beside bare loops on the same processor and window:\n"
            "  %-34s %8.3f %% of one core, %6.1f wake-ups/s\n"
            "  %-34s %8.3f %%, %6.1f wake-ups/s; program %.2fx\n"
            "  %-34s %8.3f %%, %6.1f wake-ups/s; program %.2fx\n"
            "  %-34s %8.3f %%, %6.1f wake-ups/s; program %.2fx, itself %.2fx the bare loop\n"
            "targets: at most 1.2x the once-a-second loop, at most 2 wake-ups/s\n",
            idleSeconds, "vantrel --headless", idle.program.percent, idle.program.runsPerSecond,
            "bare loop, 10 ms polls", idle.poll100Hz.percent, idle.poll100Hz.runsPerSecond,
            ratio(idle.program, idle.poll100Hz), "bare loop, one wake-up a second", idle.wake1Hz.percent,
            idle.wake1Hz.runsPerSecond, ratio(idle.program, idle.wake1Hz), "Qt event loop, one-second timer",
            idle.qtTimer1Hz.percent, idle.qtTimer1Hz.runsPerSecond, ratio(idle.program, idle.qtTimer1Hz),
            ratio(idle.qtTimer1Hz, idle.wake1Hz));
        std::fflush(stdout);
    }

    // 3: in process, warm, walk after walk.
    ManualClock clock; // nothing times out meanwhile
    HeadlessDialogs dialogs;
    Core core(clock, dialogs, root.path());
    core.automaticDelivery.path.prepareSlots();
    std::printf("in process, %d walks per size (medians, ms from dispatch)\n", repeats);
    std::printf("%6s %14s %14s %14s %8s %14s\n", "signs", "delivery", "same thread", "own process", "ratio",
                "to first sign");
    for (const int count : sizes) {
        core.automaticList.clear();
        for (int i = 0; i < count; ++i)
            core.automaticList.append(QStringLiteral("#Sign %1;%2*").arg(i).arg(signAddress(i)));
        core.automaticList.append(QString());
        std::vector<double> delivery, reference, process, toFirst;
        for (int r = 0; r < repeats; ++r) {
            reference.push_back(inThreadReferenceRun(signs, count).startToLast);
            process.push_back(referenceRun(signs, count).startToLast);
            const Walk walk = inProcessRun(core, signs, count);
            delivery.push_back(walk.startToLast);
            toFirst.push_back(walk.startToLast < 0 ? -1 : walk.startToLast - walk.firstToLast);
        }
        const double d = median(delivery);
        const double ref = median(reference);
        std::printf("%6d %14.3f %14.3f %14.3f %8.2f %14.3f\n", count, d, ref, median(process),
                    ref > 0 ? d / ref : 0.0, median(toFirst));
        std::fflush(stdout);
    }
    std::printf("targets: at most 1.5x the same-thread client; 250 signs under 1000 ms; to the first sign\n"
                "at most 0.5 ms, whatever the size of the group\n");

    // Signs whose connection hangs among the 250: nothing of the walk waits for them.
    {
        std::vector<std::unique_ptr<test::DeafSign>> deafSigns;
        for (int k = 1; k <= 50; ++k) {
            deafSigns.push_back(
                std::make_unique<test::DeafSign>(qPrintable(QStringLiteral("127.0.1.%1").arg(k))));
            if (!deafSigns.back()->isOk()) {
                std::fprintf(stderr, "cannot set up a dead sign on 127.0.1.%d\n", k);
                return 1;
            }
        }
        SystemClock systemClock;
        Core deadCore(systemClock, dialogs, root.path());
        deadCore.automaticDelivery.path.prepareSlots();
        constexpr int deadRepeats = 5;
        std::printf("in process on the system clock, 250 recipients, some dead (connection hangs), %d walks\n"
                    "each (medians, ms from dispatch to the last live sign; -1: not within 20 s)\n",
                    deadRepeats);
        std::printf("%6s %6s %14s %14s\n", "dead", "live", "to last live", "beyond 0 dead");
        double none = -1;
        for (const int dead : { 0, 3, 50 }) {
            std::vector<double> toLast;
            for (int r = 0; r < deadRepeats; ++r)
                toLast.push_back(deadSignsRun(deadCore, signs, maxSigns, dead));
            const double d = median(toLast);
            if (dead == 0)
                none = d;
            std::printf("%6d %6d %14.3f %14.3f\n", dead, maxSigns - dead, d,
                        d >= 0 && none >= 0 ? d - none : -1);
            std::fflush(stdout);
        }
        // The hanging sessions end here, before their signs go.
        for (int n = 1; n <= DeliveryPath::SlotCount; ++n) {
            deadCore.automaticDelivery.path.stopSlotTimers(n);
            deadCore.automaticDelivery.path.closeSocket(n);
        }
        std::printf("target: 50 dead signs at most 1 ms beyond 0 dead\n");
    }

    connectWaitCost(root.path());
    ::close(lock);
    return 0;
}
