// The relay run as systemd runs a Type=notify service with a watchdog: the
// test is the service manager, listening on the notification socket.

#include "HeadlessProcess.h"
#include "TestRoot.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using vantrel::test::HeadlessProcess;

namespace {

// A datagram socket like systemd's notify socket; every message it gets is kept.
class NotifySocket final {
public:
    explicit NotifySocket(const QString &path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un where {};
        where.sun_family = AF_UNIX;
        const QByteArray bytes = path.toLocal8Bit();
        if (bytes.size() >= static_cast<qsizetype>(sizeof where.sun_path))
            return;
        std::copy(bytes.cbegin(), bytes.cend(), where.sun_path);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr *>(&where), sizeof where) == 0;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            char buffer[4096];
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got > 0)
                messages.append(QByteArray(buffer, static_cast<qsizetype>(got)));
        });
    }
    ~NotifySocket() { ::close(m_fd); }
    Q_DISABLE_COPY_MOVE(NotifySocket)
    bool isBound() const { return m_bound; }

    int count(const QByteArray &line) const
    {
        int n = 0;
        for (const QByteArray &message : messages)
            n += message.split('\n').contains(line) ? 1 : 0;
        return n;
    }
    // Lets events run until `line` came `times` times.
    bool waitFor(const QByteArray &line, int times = 1, int timeoutMs = 15000) const
    {
        QElapsedTimer waited;
        waited.start();
        while (count(line) < times && waited.elapsed() < timeoutMs)
            QTest::qWait(20);
        return count(line) >= times;
    }

    QList<QByteArray> messages;

private:
    int m_fd = -1;
    bool m_bound = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

class TestServiceNotify : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readyThenKeepAlive();
};

void TestServiceNotify::readyThenKeepAlive()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notify"));
    NotifySocket systemd(path);
    QVERIFY(systemd.isBound());
    vantrel::test::TestRoot root;
    QProcessEnvironment env;
    env.insert(QStringLiteral("NOTIFY_SOCKET"), path);
    // 300 ms allowed: a keep-alive every 150 ms.
    env.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("300000"));
    HeadlessProcess relay;
    relay.start(root.path(), QString(), {}, env);

    QVERIFY(systemd.waitFor("READY=1"));
    QVERIFY(!relay.waitFor(QStringLiteral("Vantrel ready")).isEmpty());
    // First of all, the ready message, with the ready line as the unit's status.
    const QByteArray ready = systemd.messages.at(0);
    QVERIFY2(ready.startsWith("READY=1\nSTATUS=Vantrel ready: "), ready.constData());
    QVERIFY(systemd.waitFor("WATCHDOG=1", 4));

    // A stopped process sends nothing; it goes on once it runs again.
    const auto pid = static_cast<pid_t>(relay.process.processId());
    ::kill(pid, SIGSTOP);
    QTest::qWait(200);
    const int before = systemd.count("WATCHDOG=1");
    QTest::qWait(600);
    QCOMPARE(systemd.count("WATCHDOG=1"), before);
    ::kill(pid, SIGCONT);
    QVERIFY(systemd.waitFor("WATCHDOG=1", before + 2));

    ::kill(pid, SIGTERM);
    QVERIFY(systemd.waitFor("STOPPING=1"));
}

QTEST_GUILESS_MAIN(TestServiceNotify)
#include "tst_service_notify.moc"
