// A full disk cannot lose an acknowledged alert. The installation folder is a
// small tmpfs of its own; it is filled while an item waits for its retry, two
// more alerts are acknowledged, the real `vantrel --headless` is killed, the
// space freed and the program started again: every alert reaches every sign.
// Mounting needs root (as on CI); with VANTREL_REQUIRE_TMPFS=1 the test may not skip.
// The program's clock runs faster, so its judgements, retry and hold-offs pass
// in seconds; they keep their order, and every look here has room to spare.

#include "HeadlessProcess.h"
#include "PtyPair.h"
#include "SignSim.h"
#include "TestRoot.h"
#include "queue/QueueJournal.h"
#include "sign/SignProtocol.h"

#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace vantrel;
using vantrel::test::HeadlessProcess;
using vantrel::test::SignSim;

namespace {

constexpr int ClockRate = 10;

bool tmpfsRequired()
{
    return qEnvironmentVariable("VANTREL_REQUIRE_TMPFS") == QLatin1String("1");
}

// A tmpfs mounted on a folder for as long as the object lives.
class SmallTmpfs {
public:
    SmallTmpfs(const QString &folder, const QString &size)
        : m_folder(folder)
    {
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                      QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder });
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit
            || mount.exitCode() != 0)
            m_error = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed() + mount.errorString();
        else
            m_mounted = true;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_folder });
    }
    Q_DISABLE_COPY_MOVE(SmallTmpfs)

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }

    qint64 freeBytes() const
    {
        struct statvfs info { };
        if (::statvfs(QFile::encodeName(m_folder).constData(), &info) != 0)
            return -1;
        return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
    }

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};

// Writes until the disk refuses; the bytes written.
qint64 fill(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return -1;
    const QByteArray chunk(4096, 'x');
    qint64 written = 0;
    for (;;) {
        const qint64 n = file.write(chunk);
        if (n <= 0)
            break;
        written += n;
    }
    return written;
}

// Reads the journal again and again, and remembers whether it was ever seen
// empty while items were known to wait.
class JournalWatch {
public:
    explicit JournalWatch(const QString &path)
        : m_path(path)
    {
        // Every 50 ms of the program's time.
        m_timer.setInterval(50 / ClockRate);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    void look()
    {
        const QStringList items = QueueJournal(m_path).read();
        ++m_reads;
        if (m_waiting > 0 && items.isEmpty())
            ++m_emptyWhileWaiting;
        m_last = items;
    }
    void setWaiting(int count) { m_waiting = count; }
    int emptyWhileWaiting() const { return m_emptyWhileWaiting; }
    int reads() const { return m_reads; }
    QStringList last() const { return m_last; }

private:
    QString m_path;
    QTimer m_timer;
    int m_waiting = 0;
    int m_emptyWhileWaiting = 0;
    int m_reads = 0;
    QStringList m_last;
};

} // namespace

class TestQueueFullDisk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void acknowledgedAlertsSurviveAFullDiskAndAKill();
};

void TestQueueFullDisk::acknowledgedAlertsSurviveAFullDiskAndAKill()
{
    const auto unavailable = [](const QString &why) {
        if (tmpfsRequired())
            QFAIL(qPrintable(QStringLiteral("VANTREL_REQUIRE_TMPFS=1 but ") + why));
        QSKIP(qPrintable(why));
    };
    if (::geteuid() != 0)
        return unavailable(QStringLiteral("mounting a tmpfs needs root"));
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    test::PtyPair pty;
    REQUIRE_PTY(pty);
    test::TestRoot root;
    // Room for the program's files and the journal's reserve, little more.
    SmallTmpfs disk(root.path(), QStringLiteral("6m"));
    if (!disk.isMounted())
        return unavailable(QStringLiteral("the tmpfs could not be mounted: ") + disk.error());

    SignSim a(QStringLiteral("127.0.0.2")), b(QStringLiteral("127.0.0.3"));
    // The third sign takes the alert but never acknowledges it: the item waits for its retry.
    SignSim c(QStringLiteral("127.0.0.4"), { QStringLiteral("--reply"), QStringLiteral("silent") });
    QVERIFY(a.start() && b.start() && c.start());
    const QList<SignSim *> signs { &a, &b, &c };
    root.write(QStringLiteral("MV/MVSettings1.txt"),
               "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
    root.write(QStringLiteral("VantrelInstructions.rtf"), "{\\rtf1 x}");
    root.write(QStringLiteral("MVAutomatic1.txt"),
               "#Lobby;127.0.0.2*\r\n#Gate;127.0.0.3*\r\n#Yard;127.0.0.4*\r\n\r\n");
    const QString journalPath = root.file(QStringLiteral("MV/MVQueue1.txt"));
    JournalWatch watch(journalPath);
    QStringList sent;

    HeadlessProcess first;
    first.start(root.path(), pty.portPath(), {}, HeadlessProcess::fasterClock(ClockRate));
    QVERIFY2(!first.waitFor(QStringLiteral("Vantrel ready: ")).isEmpty(), qPrintable(first.console()));
    // The journal keeps its room from the start.
    QVERIFY(QFileInfo(journalPath).size() >= 2 * QueueJournal::RoomItems * QueueJournal::RoomItemBytes);

    const auto acknowledge = [&](const QByteArray &alert) {
        if (!pty.send(alert) || pty.receive(9, 15000) != SignProtocol::serialAcknowledgement())
            return false;
        watch.setWaiting(static_cast<int>(sent.size()) + 1);
        // On disk before the receiver was answered.
        const QStringList items = QueueJournal(journalPath).read();
        if (items.size() != sent.size() + 1)
            return false;
        sent.append(items.constLast());
        return true;
    };
    QVERIFY(acknowledge("<ID01><PZ>FULL DISK ONE"));
    QVERIFY(QTest::qWaitFor([&] { return c.received().contains(sent.at(0).toLatin1()); }, 10000));

    const QString filler = root.file(QStringLiteral("filler.bin"));
    QVERIFY(fill(filler) > 0);
    QVERIFY2(disk.freeBytes() < 4096, qPrintable(QString::number(disk.freeBytes())));

    // Enough items that some still wait when the logs first meet the full disk:
    // each delivery is judged by its own signs, none is sent again for the next.
    for (const char *alert : { "<ID01><PZ>FULL DISK TWO", "<ID01><PZ>FULL DISK THREE",
                               "<ID01><PZ>FULL DISK FOUR", "<ID01><PZ>FULL DISK FIVE" })
        QVERIFY2(acknowledge(alert), qPrintable(first.console()));
    QCOMPARE(QueueJournal(journalPath).read().mid(0, 5), sent);

    // The first item's retry ends its delivery; its log saves meet the full disk.
    // (Waiting with the events running, so the watch looks meanwhile.)
    QVERIFY2(QTest::qWaitFor(
                 [&] { return first.console().contains(QStringLiteral("**ERROR-The log file ")); }, 90000),
             qPrintable(first.console()));
    QTest::qWait(1000);
    const QString console = first.console();
    QVERIFY2(console.contains(QStringLiteral("No space left on device")), qPrintable(console));
    // Each log took its text or said it could not (a short text may still fit
    // the last page of its file; a later, longer one then fails).
    const QList<QPair<QString, QByteArray>> logs { { QStringLiteral("MVAutoLog1.txt"), "FULL DISK ONE" },
                                                   { QStringLiteral("MVErrorLog1.txt"),
                                                     "NO Ack from Sign" } };
    for (const auto &[file, marker] : logs) {
        const bool saved = root.bytes(QStringLiteral("MV/") + file).contains(marker);
        const bool said
            = console.contains(file + QStringLiteral(" could not be written: No space left on device"));
        QVERIFY2(saved || said, qPrintable(file + QStringLiteral("\n") + console));
    }
    ::kill(static_cast<pid_t>(first.process.processId()), SIGKILL);
    QVERIFY(first.process.waitForFinished(5000));
    QCOMPARE(first.process.exitStatus(), QProcess::CrashExit);

    // Whatever was delivered has left the journal; what was not is all there.
    watch.look();
    const QStringList left = QueueJournal(journalPath).read();
    QVERIFY(!left.isEmpty());
    QCOMPARE(left, sent.mid(sent.size() - left.size()));
    watch.setWaiting(static_cast<int>(left.size()));

    QVERIFY(QFile::remove(filler));
    QVERIFY(c.command(QStringLiteral("reply ok")));
    HeadlessProcess second;
    second.start(root.path(), pty.portPath(), {}, HeadlessProcess::fasterClock(ClockRate));
    const QString restored = second.waitFor(QStringLiteral(" restored from the last run"));
    QVERIFY2(restored.startsWith(QString::number(left.size()) + QStringLiteral(" queued item(s) restored")),
             qPrintable(second.console()));
    for (const QString &item : sent) {
        // The last item leaves the journal as soon as its signs answer: from
        // then on the journal may be empty.
        if (item == sent.constLast())
            watch.setWaiting(0);
        for (SignSim *sign : signs)
            QVERIFY2(QTest::qWaitFor([&] { return sign->received().contains(item.toLatin1()); }, 90000),
                     qPrintable(sign->address() + QLatin1Char(' ') + item + QStringLiteral("\nsecond run:\n")
                                + second.console()));
    }
    // The last delivery ends with its judgement and its item leaves the journal.
    QVERIFY(QTest::qWaitFor([&] { return QueueJournal(journalPath).read().isEmpty(); }, 60000));
    QCOMPARE(watch.emptyWhileWaiting(), 0);
    QVERIFY2(watch.reads() > 100, qPrintable(QString::number(watch.reads())));
    second.process.terminate();
    QVERIFY(second.process.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestQueueFullDisk)
#include "tst_queue_fulldisk.moc"
