// Delivery of one item to N signs on loopback: time from dispatch until the
// last sign holds the whole payload, beside a minimal reference client that
// connects and sends to the same signs one after another. Also the processor
// time a connect wait uses while a sign never answers.
//
// Signs: 127.0.0.x port 2000 (x from 2), served by a thread of their own,
// each acknowledging with "OK".

#include "DeafSign.h"
#include "app/Core.h"
#include "base/Clock.h"
#include "base/UserDialogs.h"
#include "logs/Logs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace vantrel;

namespace {

using SteadyClock = std::chrono::steady_clock;

const QByteArray payload = "<ID01><PZ><CB>FIRE ALARM Hall 3 - leave by the north stairs\r\n<ID01><RPZ>\r\n";

QString signAddress(int index)
{
    return QStringLiteral("127.0.0.%1").arg(index + 2);
}

// The signs, served on their own thread so they answer while the workstation works.
class Signs final : public QObject {
public:
    explicit Signs(int count)
        : m_arrivals(static_cast<size_t>(count))
    {
        for (int i = 0; i < count; ++i) {
            auto *server = new QTcpServer(this);
            if (!server->listen(QHostAddress(signAddress(i)), 2000))
                std::fprintf(stderr, "cannot listen on %s\n", qPrintable(signAddress(i)));
            connect(server, &QTcpServer::newConnection, this, [this, server, i] {
                while (QTcpSocket *socket = server->nextPendingConnection()) {
                    auto received = std::make_shared<QByteArray>();
                    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received, i] {
                        received->append(socket->readAll());
                        if (received->size() >= payload.size() && received->endsWith(payload)) {
                            m_arrivals[static_cast<size_t>(i)] = SteadyClock::now();
                            ++m_arrived;
                            received->clear();
                            socket->write("OK");
                        }
                    });
                    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
        }
    }
    void reset() { m_arrived = 0; }
    int arrived() const { return m_arrived; }
    SteadyClock::time_point lastArrival() const
    {
        return *std::max_element(m_arrivals.begin(), m_arrivals.end());
    }

private:
    std::vector<SteadyClock::time_point> m_arrivals;
    std::atomic<int> m_arrived { 0 };
};

bool waitArrived(const Signs &signs, int count, int timeoutMs = 20000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (signs.arrived() < count) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        // Blocks until something happens: every arrival is followed by the
        // sign's "OK" reaching this thread, so no arrival goes unseen.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double ms(SteadyClock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Plain non-blocking connect and send, one sign after another.
double referenceRun(Signs &signs, int count)
{
    signs.reset();
    std::vector<int> fds;
    const auto start = SteadyClock::now();
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(2000);
        ::inet_pton(AF_INET, qPrintable(signAddress(i)), &address.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            && errno == EINPROGRESS) {
            pollfd p { fd, POLLOUT, 0 };
            ::poll(&p, 1, 3000);
        }
        (void)::send(fd, payload.constData(), static_cast<size_t>(payload.size()), MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    // The reference reads nothing, so its waits poll with a time-out.
    QElapsedTimer elapsed;
    elapsed.start();
    while (signs.arrived() < count && elapsed.elapsed() < 20000)
        QThread::usleep(200);
    const bool ok = signs.arrived() >= count;
    const double result = ok ? ms(signs.lastArrival() - start) : -1;
    for (const int fd : fds)
        ::close(fd);
    return result;
}

double deliveryRun(Core &core, Signs &signs, int count)
{
    // The sessions of the previous run end as their close timers would end them.
    for (int n = 1; n <= DeliveryPath::SlotCount; ++n)
        core.automaticDelivery.path.closeSocket(n);
    QCoreApplication::processEvents();
    signs.reset();
    core.incomingBuffer.clear();
    core.incomingBuffer.append(QString::fromLatin1(payload));
    const auto start = SteadyClock::now();
    core.automaticDelivery.dispatchBufferHead();
    const bool ok = waitArrived(signs, count);
    return ok ? ms(signs.lastArrival() - start) : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    core.automaticDelivery.dispatchBufferHead();
    while (core.automaticDelivery.path.isWaiting() && wall.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double cpu = threadCpuMs() - cpuStart;
    const int lines
        = static_cast<int>(core.logs.autoStatus.text().count(QStringLiteral("\r\n"))) - linesBefore;
    std::printf("connect wait to a sign that never answers: %lld ms wall, %.1f ms processor time, "
                "%d status log lines\n",
                static_cast<long long>(wall.elapsed()), cpu, lines);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("MV"));
    const int maxSigns = 250;
    const int repeats = 11;

    QThread signThread;
    auto *signs = new Signs(maxSigns);
    signs->moveToThread(&signThread);
    QObject::connect(&signThread, &QThread::finished, signs, &QObject::deleteLater);
    signThread.start();

    ManualClock clock; // nothing times out meanwhile
    HeadlessDialogs dialogs;
    Core core(clock, dialogs, root.path());
    core.automaticDelivery.path.prepareSlots();

    std::printf("%6s %14s %14s %8s\n", "signs", "delivery ms", "reference ms", "ratio");
    for (const int count : { 1, 10, 50, 250 }) {
        core.automaticList.clear();
        for (int i = 0; i < count; ++i)
            core.automaticList.append(QStringLiteral("#Sign %1;%2*").arg(i).arg(signAddress(i)));
        core.automaticList.append(QString());
        std::vector<double> delivery, reference;
        for (int r = 0; r < repeats; ++r) {
            reference.push_back(referenceRun(*signs, count));
            delivery.push_back(deliveryRun(core, *signs, count));
        }
        const double d = median(delivery);
        const double ref = median(reference);
        std::printf("%6d %14.2f %14.2f %8.2f\n", count, d, ref, ref > 0 ? d / ref : 0.0);
    }
    std::printf("targets: at most 1.5x the reference; 250 signs under 1000 ms\n");

    connectWaitCost(root.path());

    signThread.quit();
    signThread.wait();
    return 0;
}
