// A full disk cannot lose an acknowledged alert. The installation folder is a
// small tmpfs of its own; it is filled while an item waits for its retry, two
// more alerts are acknowledged, the real `vantrel --headless` is killed, the
// space freed and the program started again: every alert reaches every sign.
// A volume too small for the journal's whole room gets what it can hold, and a
// volume made read-only under the running program is said at once.
// Mounting needs root (as on CI); with VANTREL_REQUIRE_TMPFS=1 the test may not skip.
// The program's clock runs faster, so its judgements, retry and hold-offs pass
// in seconds; they keep their order, and every look here has room to spare.

#include "HeadlessProcess.h"
#include "PtyPair.h"
#include "SignSim.h"
#include "TestRoot.h"
#include "Tmpfs.h"
#include "base/InstallFolder.h"
#include "base/TextFile.h"
#include "queue/QueueJournal.h"
#include "sign/SignProtocol.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <limits>
#include <unistd.h>

using namespace vantrel;
using vantrel::test::HeadlessProcess;
using vantrel::test::SignSim;
using vantrel::test::SmallTmpfs;

namespace {

constexpr int ClockRate = 10;

// Writes until the disk refuses, or `limit` bytes; the bytes written.
qint64 fill(const QString &path, qint64 limit = std::numeric_limits<qint64>::max())
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return -1;
    const QByteArray chunk(4096, 'x');
    qint64 written = 0;
    while (written < limit) {
        const qint64 n = file.write(chunk.constData(), std::min<qint64>(chunk.size(), limit - written));
        if (n <= 0)
            break;
        written += n;
    }
    return written;
}

// Settings for a run on port 1 of the pty pair, and the automatic group.
void prepare(const test::TestRoot &root, const QByteArray &group)
{
    root.write(QStringLiteral("MV/MVSettings1.txt"),
               "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
    root.write(QStringLiteral("VantrelInstructions.rtf"), "{\\rtf1 x}");
    root.write(QStringLiteral("MVAutomatic1.txt"), group);
}

// The alert goes in on the pty and its acknowledgement comes back.
bool acknowledged(test::PtyPair &pty, const QByteArray &alert)
{
    return pty.send(alert) && pty.receive(9, 15000) == SignProtocol::serialAcknowledgement();
}

// The health answer over real HTTP.
QJsonObject health(quint16 port)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               { QStringLiteral("-s"), QStringLiteral("http://127.0.0.1:%1/health").arg(port) });
    if (!curl.waitForFinished(10000))
        return {};
    return QJsonDocument::fromJson(curl.readAllStandardOutput()).object();
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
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

// An installation folder on a tmpfs of its own, and the pty pair of the receiver.
struct SmallDisk {
    explicit SmallDisk(const QString &size)
        : disk(root.path(), size)
    {
    }
    test::TestRoot root;
    SmallTmpfs disk;
    test::PtyPair pty;
};

#define REQUIRE_SMALL_DISK(rig)                                                                              \
    do {                                                                                                     \
        REQUIRE_TMPFS((rig).disk);                                                                           \
        REQUIRE_PTY((rig).pty);                                                                              \
    } while (false)

class TestQueueFullDisk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void acknowledgedAlertsSurviveAFullDiskAndAKill();
    void journalRoomFollowsTheFreeSpace();
    void earlierFormTakesTheNewOneInPlace();
    void failedWritesNameTheSystemsReason_data();
    void failedWritesNameTheSystemsReason();
    void smallDiskKeepsWhatFits();
    void readOnlyRemountIsSaid();
};

void TestQueueFullDisk::acknowledgedAlertsSurviveAFullDiskAndAKill()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    // Room for the program's files and the journal's reserve, little more.
    SmallDisk rig(QStringLiteral("6m"));
    REQUIRE_SMALL_DISK(rig);
    const test::TestRoot &root = rig.root;
    SmallTmpfs &disk = rig.disk;
    test::PtyPair &pty = rig.pty;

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

void TestQueueFullDisk::journalRoomFollowsTheFreeSpace()
{
    test::TestRoot root;
    // Room for the whole reserve and a little more.
    SmallTmpfs disk(root.path(), QStringLiteral("5m"));
    REQUIRE_TMPFS(disk);
    const QString filler = root.file(QStringLiteral("filler.bin"));
    QVERIFY(fill(filler) > 0);
    QueueJournal journal(root.file(QStringLiteral("MVQueue1.txt")));
    QSignalSpy trouble(&journal, &QueueJournal::troubleFound);
    const QStringList one { QStringLiteral("<ID01><PZ><CC>ONE\r\n<ID01><RPZ>\r\n") };
    const QStringList two = one + QStringList { QStringLiteral("<ID01><PZ><CC>TWO\r\n<ID01><RPZ>\r\n") };

    // Not even one item fits: the journal is off, with the system's reason.
    QVERIFY(!journal.write(one));
    QCOMPARE(journal.errorString(), QStringLiteral("No space left on device"));
    QVERIFY(!QFile::exists(journal.path()));
    QVERIFY(!QFile::exists(journal.path() + QStringLiteral(".new")));

    // Room for a few: kept in what there is, and the cut is said once.
    QVERIFY(QFile::resize(filler, QFileInfo(filler).size() - 64 * 1024));
    QVERIFY2(journal.write(one), qPrintable(journal.errorString()));
    QCOMPARE(QueueJournal(journal.path()).read(), one);
    const qint64 small = journal.regionSize();
    QVERIFY2(small >= QueueJournal::RegionAlignment && small < QueueJournal::FullRoom,
             qPrintable(QString::number(small)));
    QCOMPARE(QFileInfo(journal.path()).size(), 2 * small);
    QCOMPARE(trouble.count(), 1);
    const QString line = trouble.at(0).at(0).toString();
    QVERIFY2(line.startsWith(QStringLiteral("The queue file ") + InstallFolder::display(journal.path())
                             + QStringLiteral(" keeps room for ")),
             qPrintable(line));
    QVERIFY2(line.endsWith(QStringLiteral(
                 "not 1000: No space left on device; it takes more room when the disk has it.")),
             qPrintable(line));
    QVERIFY(journal.write(two));
    QCOMPARE(QueueJournal(journal.path()).read(), two);
    QCOMPARE(journal.regionSize(), small);
    QCOMPARE(trouble.count(), 1);

    // The room came back: the next write takes the whole reserve.
    QVERIFY(QFile::remove(filler));
    QVERIFY(journal.write(one));
    QCOMPARE(journal.regionSize(), QueueJournal::FullRoom);
    QCOMPARE(QFileInfo(journal.path()).size(), 2 * QueueJournal::FullRoom);
    QCOMPARE(QueueJournal(journal.path()).read(), one);
    QCOMPARE(trouble.count(), 1);
}

// A file of the form that kept only commands, on a disk with no room to grow
// it: the next copy of the new form goes in place beside its last copy, and
// the older form's copy is still what a damaged newer copy falls back to.
void TestQueueFullDisk::earlierFormTakesTheNewOneInPlace()
{
    test::TestRoot root;
    SmallTmpfs disk(root.path(), QStringLiteral("1m"));
    REQUIRE_TMPFS(disk);
    QFile fixture(QStringLiteral(VANTREL_TEST_DATA "/queue/commands-only-form.bin"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray earlier = fixture.readAll();
    root.write(QStringLiteral("MVQueue1.txt"), earlier);
    QVERIFY(fill(root.file(QStringLiteral("filler.bin"))) > 0);
    const QString path = root.file(QStringLiteral("MVQueue1.txt"));
    QueueJournal journal(path);
    const QList<QueueItem> restored = journal.readItems();
    QCOMPARE(restored.size(), 2);
    QueueItem alert = QueueItem::make(
        QueueItem::Origin::SerialAlert, QString::fromLatin1("FLOOD caf\xe9\r\n"),
        QStringLiteral("<ID01><PZ><CH>FLOOD caf\r\n<ID01><RPZ>\r\n"), QDateTime::currentDateTime());
    QVERIFY2(journal.writeItems(restored + QList<QueueItem> { alert }), qPrintable(journal.errorString()));
    QCOMPARE(journal.regionSize(), QueueJournal::RegionAlignment);
    const QByteArray both = root.bytes(QStringLiteral("MVQueue1.txt"));
    QCOMPARE(both.size(), earlier.size());
    QVERIFY(both.startsWith("MVQueue 3 "));
    QCOMPARE(both.mid(4096), earlier.mid(4096));
    const QList<QueueItem> read = QueueJournal(path).readItems();
    QCOMPARE(read.size(), 3);
    QCOMPARE(read.at(2).origin, QueueItem::Origin::SerialAlert);
    QCOMPARE(read.at(2).rawText, alert.rawText);

    // The new copy torn in its last record: the commands of the older form come back.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(both.indexOf("FLOOD caf")));
    QVERIFY(file.write("X") == 1);
    file.close();
    QueueJournal reopened(path);
    QSignalSpy trouble(&reopened, &QueueJournal::troubleFound);
    QCOMPARE(reopened.read(), QueueJournal::parse(earlier));
    QCOMPARE(trouble.count(), 1);
    QVERIFY2(trouble.at(0).at(0).toString().endsWith(QStringLiteral(
                 "the older copy was restored, and 1 item of the newer copy is not restored.")),
             qPrintable(trouble.at(0).at(0).toString()));
}

void TestQueueFullDisk::failedWritesNameTheSystemsReason_data()
{
    QTest::addColumn<bool>("readOnly"); // else full
    QTest::addColumn<bool>("append"); // else saved whole
    QTest::addColumn<QString>("reason");
    QTest::newRow("save, full disk") << false << false << "No space left on device";
    QTest::newRow("append, full disk") << false << true << "No space left on device";
    QTest::newRow("save, read-only") << true << false << "Read-only file system";
    QTest::newRow("append, read-only") << true << true << "Read-only file system";
}

// What the logs and the settings are written with: the reason is the system's,
// and the file keeps what it held.
void TestQueueFullDisk::failedWritesNameTheSystemsReason()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, append);
    QFETCH(QString, reason);
    test::TestRoot root;
    SmallTmpfs disk(root.path(), QStringLiteral("1m"));
    REQUIRE_TMPFS(disk);
    root.write(QStringLiteral("log.txt"), "kept\r\n");
    if (readOnly)
        QVERIFY(disk.remount(true));
    else
        QVERIFY(fill(root.file(QStringLiteral("filler.bin"))) > 0);
    // More than any last page of the file can take.
    const QString text = QString(64 * 1024, QLatin1Char('x'));
    const QString path = root.file(QStringLiteral("log.txt"));
    const TextFile::WriteResult result = append ? TextFile::append(path, text) : TextFile::save(path, text);
    QVERIFY(!result.ok);
    QCOMPARE(result.reason, reason);
    QCOMPARE(root.bytes(QStringLiteral("log.txt")), QByteArray("kept\r\n"));
    if (readOnly)
        QVERIFY(disk.remount(false));
}

void TestQueueFullDisk::smallDiskKeepsWhatFits()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    SmallDisk rig(QStringLiteral("2m"));
    REQUIRE_SMALL_DISK(rig);
    // No sign in the group yet: the alerts wait in the queue.
    prepare(rig.root, "\r\n");
    const QString filler = rig.root.file(QStringLiteral("filler.bin"));
    const qint64 used = rig.disk.sizeBytes() - rig.disk.freeBytes();
    QVERIFY(fill(filler, rig.disk.sizeBytes() * 9 / 10 - used) > 0);
    QVERIFY2(rig.disk.freeBytes() <= rig.disk.sizeBytes() / 10,
             qPrintable(QString::number(rig.disk.freeBytes())));
    const QString journalPath = rig.root.file(QStringLiteral("MV/MVQueue1.txt"));

    HeadlessProcess first;
    first.start(rig.root.path(), rig.pty.portPath(), {}, HeadlessProcess::fasterClock(ClockRate));
    QVERIFY2(!first.waitFor(QStringLiteral("Vantrel ready: ")).isEmpty(), qPrintable(first.console()));
    // Less room than the whole, but room: said, with the system's reason.
    const QString cut = first.console();
    QVERIFY2(cut.contains(QStringLiteral("**ERROR-The queue file ") + InstallFolder::display(journalPath)
                          + QStringLiteral(" keeps room for ")),
             qPrintable(cut));
    QVERIFY2(cut.contains(QStringLiteral("No space left on device")), qPrintable(cut));
    QVERIFY(rig.root.bytes(QStringLiteral("MV/MVErrorLog1.txt")).contains("keeps room for "));
    const qint64 smallRoom = QFileInfo(journalPath).size();
    QVERIFY2(smallRoom > 0 && smallRoom < 2 * QueueJournal::FullRoom, qPrintable(QString::number(smallRoom)));

    QStringList sent;
    for (const QByteArray &alert :
         { QByteArray("<ID01><PZ>SMALL DISK ONE"), QByteArray("<ID01><PZ>SMALL DISK TWO"),
           QByteArray("<ID01><PZ>SMALL DISK THREE") }) {
        QVERIFY2(acknowledged(rig.pty, alert), qPrintable(first.console()));
        // On disk before the receiver was answered.
        const QStringList items = QueueJournal(journalPath).read();
        QCOMPARE(items.size(), sent.size() + 1);
        QVERIFY(items.constLast().contains(QString::fromLatin1(alert.mid(10))));
        sent.append(items.constLast());
    }
    QVERIFY2(!first.console().contains(QStringLiteral("cannot be kept on disk")),
             qPrintable(first.console()));
    ::kill(static_cast<pid_t>(first.process.processId()), SIGKILL);
    QVERIFY(first.process.waitForFinished(5000));

    QVERIFY(QFile::remove(filler));
    SignSim a(QStringLiteral("127.0.0.2")), b(QStringLiteral("127.0.0.3"));
    QVERIFY(a.start() && b.start());
    prepare(rig.root, "#Lobby;127.0.0.2*\r\n#Gate;127.0.0.3*\r\n\r\n");
    HeadlessProcess second;
    second.start(rig.root.path(), rig.pty.portPath(), {}, HeadlessProcess::fasterClock(ClockRate));
    QVERIFY2(second.waitFor(QStringLiteral(" restored from the last run"))
                 .startsWith(QStringLiteral("3 queued item(s) restored")),
             qPrintable(second.console()));
    // The room came back, and the journal took it.
    QVERIFY(QFileInfo(journalPath).size() > 2 * smallRoom);
    for (const QString &item : sent) {
        for (SignSim *sign : { &a, &b })
            QVERIFY2(
                QTest::qWaitFor([&] { return sign->received().contains(item.toLatin1()); }, 90000),
                qPrintable(sign->address() + QLatin1Char(' ') + item + QLatin1Char('\n') + second.console()));
    }
    second.process.terminate();
    QVERIFY(second.process.waitForFinished(10000));
}

void TestQueueFullDisk::readOnlyRemountIsSaid()
{
    SmallDisk rig(QStringLiteral("8m"));
    REQUIRE_SMALL_DISK(rig);
    // No sign in the group: what is acknowledged stays queued.
    prepare(rig.root, "\r\n");
    const QString journalPath = rig.root.file(QStringLiteral("MV/MVQueue1.txt"));
    const quint16 port = freePort();
    HeadlessProcess program;
    program.start(rig.root.path(), rig.pty.portPath(),
                  { QStringLiteral("--status-port"), QString::number(port) });
    QVERIFY2(!program.waitFor(QStringLiteral("Vantrel ready: ")).isEmpty(), qPrintable(program.console()));
    QVERIFY(acknowledged(rig.pty, "<ID01><PZ>BEFORE"));
    QCOMPARE(health(port).value(QStringLiteral("queueJournal")).toString(), QStringLiteral("kept"));

    QVERIFY(rig.disk.remount(true));
    QVERIFY(acknowledged(rig.pty, "<ID01><PZ>WHILE READ ONLY"));
    const QString failed = program.waitFor(QStringLiteral("The queue cannot be kept on disk"));
    QVERIFY2(failed.contains(InstallFolder::display(journalPath) + QStringLiteral(": Read-only file system")),
             qPrintable(program.console()));
    // The alert that met it has a line of its own.
    QVERIFY2(!program.waitFor(QStringLiteral("An alert was acknowledged while the queue is not kept on disk"))
                  .isEmpty(),
             qPrintable(program.console()));
    QVERIFY(program.console().contains(QStringLiteral("WHILE READ ONLY")));
    const QJsonObject degraded = health(port);
    QCOMPARE(degraded.value(QStringLiteral("status")).toString(), QStringLiteral("degraded"));
    QVERIFY2(degraded.value(QStringLiteral("queueJournal"))
                 .toString()
                 .endsWith(QStringLiteral("Read-only file system")),
             qPrintable(QJsonDocument(degraded).toJson()));

    // Writable again: the next change keeps everything on disk once more.
    QVERIFY(rig.disk.remount(false));
    QVERIFY(acknowledged(rig.pty, "<ID01><PZ>AFTER"));
    QVERIFY(!program.waitFor(QStringLiteral("The queue is kept on disk again")).isEmpty());
    QCOMPARE(QueueJournal(journalPath).read().size(), 3);
    QCOMPARE(health(port).value(QStringLiteral("queueJournal")).toString(), QStringLiteral("kept"));
    program.process.terminate();
    QVERIFY(program.process.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestQueueFullDisk)
#include "tst_queue_fulldisk.moc"
