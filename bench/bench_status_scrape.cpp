// Does a watcher slow the relay down? Walks of the automatic group to N signs
// on loopback, timed from dispatch to the last sign holding the payload, with
// and without a scraper asking the status endpoint for /metrics every 100 ms
// from a thread of its own (as Prometheus would from another process). The
// endpoint answers on the relay's own event thread, between its events.
//
// Signs are 127.0.0.x port 2000 (x from 2), served by a thread of their own.
//
// Usage: bench_status_scrape [walks per size (20)] [sizes (50,250)]

#include "app/Core.h"
#include "app/StatusServer.h"
#include "base/Clock.h"
#include "base/UserDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vantrel;

namespace {

using Steady = std::chrono::steady_clock;

const QByteArray payload = "<ID01><PZ><CB>FIRE ALARM Hall 3 - leave by the north stairs\r\n<ID01><RPZ>\r\n";

// N signs answering "OK" on a thread and event loop of their own; the time the
// last of them held the payload is kept.
class SignThread final : public QThread {
public:
    explicit SignThread(int count)
        : m_count(count)
    {
    }
    void reset() { m_arrived = 0; }
    int arrived() const { return m_arrived.load(); }
    Steady::time_point last() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }
    bool isOk() const { return m_ok.load(); }

protected:
    void run() override
    {
        std::vector<std::unique_ptr<QTcpServer>> servers;
        for (int i = 0; i < m_count; ++i) {
            auto server = std::make_unique<QTcpServer>();
            if (!server->listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 2)), 2000)) {
                std::fprintf(stderr, "cannot listen on 127.0.0.%d: %s\n", i + 2,
                             qPrintable(server->errorString()));
                m_ok = false;
            }
            QTcpServer *s = server.get();
            QObject::connect(s, &QTcpServer::newConnection, s, [this, s] {
                while (QTcpSocket *socket = s->nextPendingConnection()) {
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                        const QByteArray got = socket->property("got").toByteArray() + socket->readAll();
                        socket->setProperty("got", got);
                        if (!got.endsWith("<ID01><RPZ>\r\n"))
                            return;
                        socket->setProperty("got", QByteArray());
                        socket->write("OK");
                        {
                            std::lock_guard<std::mutex> lock(m_mutex);
                            m_last = Steady::now();
                        }
                        ++m_arrived;
                    });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
            servers.push_back(std::move(server));
        }
        m_ready = true;
        exec();
    }

public:
    std::atomic<bool> m_ready { false };

private:
    int m_count;
    std::atomic<int> m_arrived { 0 };
    std::atomic<bool> m_ok { true };
    mutable std::mutex m_mutex;
    Steady::time_point m_last;
};

// Asks for /metrics every 100 ms with a plain blocking client; keeps each answer's time.
class Scraper final {
public:
    explicit Scraper(quint16 port)
        : m_thread([this, port] { run(port); })
    {
    }
    // Its last request may still wait for the event loop: the loop runs until it is done.
    ~Scraper()
    {
        m_stop = true;
        while (!m_done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_thread.join();
    }
    Scraper(const Scraper &) = delete;
    Scraper &operator=(const Scraper &) = delete;
    std::vector<double> times() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_times;
    }
    int failures() const { return m_failures.load(); }

private:
    void run(quint16 port)
    {
        const std::string request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        auto next = Steady::now();
        while (!m_stop) {
            const auto start = Steady::now();
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
                && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL)
                    == static_cast<ssize_t>(request.size());
            const std::string answer = ok ? readAnswer(fd) : std::string();
            ::close(fd);
            ok = ok && answer.rfind("HTTP/1.1 200", 0) == 0
                && answer.find("vantrel_sign_up") != std::string::npos;
            if (ok) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_times.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
            } else {
                ++m_failures;
            }
            next += std::chrono::milliseconds(100);
            std::this_thread::sleep_until(next);
        }
        m_done = true;
    }

    // The head and as much body as it announces: the server may keep the connection.
    static std::string readAnswer(int fd)
    {
        std::string answer;
        char buffer[8192];
        size_t wanted = std::string::npos;
        while (answer.size() < wanted) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<size_t>(n));
            const size_t headEnd = answer.find("\r\n\r\n");
            if (wanted == std::string::npos && headEnd != std::string::npos) {
                std::string head = answer.substr(0, headEnd);
                std::transform(head.begin(), head.end(), head.begin(), ::tolower);
                const size_t length = head.find("content-length:");
                if (length == std::string::npos)
                    break;
                wanted = headEnd + 4 + std::stoul(head.substr(length + 15));
            }
        }
        return answer;
    }

    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_done { false };
    std::atomic<int> m_failures { 0 };
    mutable std::mutex m_mutex;
    std::vector<double> m_times;
    std::thread m_thread;
};

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

// One walk of the queued item: from its delivery until the last sign holds
// it, in ms. Each walk starts afresh, closing a slot's socket before reopening it.
double walk(Core &core, SignThread &signs, int count)
{
    signs.reset();
    const auto start = Steady::now();
    core.automaticDelivery.deliverBufferHead();
    QElapsedTimer waited;
    waited.start();
    while (signs.arrived() < count && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    if (signs.arrived() < count)
        return -1;
    return std::chrono::duration<double, std::milli>(signs.last() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int walks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<int> sizes { 50, 250 };
    if (argc > 2) {
        sizes.clear();
        for (const QString &size : QString::fromLocal8Bit(argv[2]).split(QLatin1Char(',')))
            sizes.push_back(std::clamp(size.toInt(), 1, 250));
    }
    // The loopback signs of port 2000 are shared with the tests of this machine.
    const int lock = ::open("/tmp/vantrel-loopback-signs.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ::flock(lock, LOCK_EX);

    QTemporaryDir root;
    ManualClock clock; // nothing times out meanwhile
    HeadlessDialogs dialogs;
    Core core(clock, dialogs, root.path());
    core.automaticDelivery.path.prepareSlots();
    core.incomingBuffer.append(QString::fromLatin1(payload));
    StatusServer server(core.relayStatus(), clock);
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "status endpoint: %s\n", qPrintable(server.error()));
        return 1;
    }
    const int most = *std::max_element(sizes.begin(), sizes.end());
    SignThread signs(most);
    signs.start();
    while (!signs.m_ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!signs.isOk())
        return 1;

    std::printf("walks to N signs, %d per size and case, alternating (ms from dispatch to the last sign)\n",
                walks);
    std::printf("%6s %12s %12s %12s %12s %8s %14s %14s\n", "signs", "alone p50", "alone p90", "scraped p50",
                "scraped p90", "ratio", "scrape p50 ms", "scrape max ms");
    for (const int count : sizes) {
        core.automaticList.clear();
        for (int i = 0; i < count; ++i)
            core.automaticList.append(QStringLiteral("#Sign %1;127.0.0.%2*").arg(i).arg(i + 2));
        core.automaticList.append(QString());
        std::vector<double> alone, scraped, scrapes;
        int failures = 0;
        const auto runFor = [](int ms) {
            const auto until = Steady::now() + std::chrono::milliseconds(ms);
            while (Steady::now() < until)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        };
        for (int w = 0; w < walks; ++w) {
            alone.push_back(walk(core, signs, count));
            runFor(50);
            auto scraper = std::make_unique<Scraper>(server.port());
            // Polling when the walk starts, and through it: several walks each.
            for (int k = 0; k < 3; ++k) {
                runFor(35);
                scraped.push_back(walk(core, signs, count));
            }
            const std::vector<double> t = scraper->times();
            failures += scraper->failures();
            scraper.reset();
            scrapes.insert(scrapes.end(), t.begin(), t.end());
            runFor(50);
        }
        const double a = quantile(alone, 0.5);
        const double s = quantile(scraped, 0.5);
        std::printf("%6d %12.3f %12.3f %12.3f %12.3f %8.2f %14.3f %14.3f  (%zu scrapes, %d failed)\n", count,
                    a, quantile(alone, 0.9), s, quantile(scraped, 0.9), a > 0 ? s / a : 0.0,
                    quantile(scrapes, 0.5), quantile(scrapes, 1.0), scrapes.size(), failures);
        std::fflush(stdout);
    }
    std::printf("target: a scraped walk's median within the spread of walks alone (at most their p90)\n");
    signs.quit();
    signs.wait();
    ::close(lock);
    return 0;
}
