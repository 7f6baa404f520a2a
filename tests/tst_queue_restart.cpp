// The queue outlives the program: an alert acknowledged to the receiver is
// delivered to every sign even when the program is killed in the middle of
// its delivery. Real `vantrel --headless`, a pty receiver, simulated signs.
// The program's clock runs faster, so the settle and the judgements pass in
// seconds; each look here still has seconds to spare before what it looks for
// changes.

#include "HeadlessProcess.h"
#include "PtyPair.h"
#include "SignSim.h"
#include "TestRoot.h"
#include "base/InstallFolder.h"
#include "queue/IncomingBuffer.h"
#include "queue/QueueJournal.h"
#include "sign/SignProtocol.h"

#include <QtTest>
#include <csignal>

using namespace vantrel;
using vantrel::test::HeadlessProcess;
using vantrel::test::SignSim;

namespace {
constexpr int ClockRate = 5;
} // namespace

class TestQueueRestart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void journalRoundTrip_data();
    void journalRoundTrip();
    void earlierFormIsReadAndReplaced();
    void itemsKeepWhatTheyWere_data();
    void itemsKeepWhatTheyWere();
    void commandsOnlyFormIsRestored();
    void damageToAnyFieldIsCaught();
    void tornCopyLeavesTheLastWholeState_data();
    void tornCopyLeavesTheLastWholeState();
    void journalGrowsWithTheQueue();
    void failedJournalIsSaidAndTriedAgain();
    void killedDeliveryIsFinishedAfterRestart();
};

void TestQueueRestart::journalRoundTrip_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::newRow("none") << QStringList();
    QTest::newRow("alert") << QStringList { QStringLiteral("<ID01><PZ><CC>WARNING\r\n<ID01><RPZ>\r\n") };
    QTest::newRow("escape look-alikes and high bytes")
        << QStringList { QStringLiteral("100%0D done %25 %\r"), QStringLiteral("\n\n"),
                         QString::fromLatin1("caf\xe9 \x7f") };
}

void TestQueueRestart::journalRoundTrip()
{
    QFETCH(QStringList, items);
    test::TestRoot root;
    QueueJournal journal(root.file(QStringLiteral("MV/MVQueue1.txt")));
    QVERIFY(journal.read().isEmpty());
    root.write(QStringLiteral("MV/MV2.txt"), "\r\n");
    QVERIFY(journal.write(items));
    QCOMPARE(journal.read(), items);
    QCOMPARE(QueueJournal(journal.path()).read(), items);
    // Its room is there from the first write: two copies, each for the longest items.
    QCOMPARE(QFileInfo(journal.path()).size(), 2 * journal.regionSize());
    QVERIFY(journal.regionSize() >= QueueJournal::RoomItems * QueueJournal::RoomItemBytes);
    // Later writes go in place, one copy after the other.
    QVERIFY(journal.write(items + items));
    QVERIFY(journal.write(items));
    QCOMPARE(QueueJournal(journal.path()).read(), items);
    QCOMPARE(QFileInfo(journal.path()).size(), 2 * journal.regionSize());

    // A journal that cannot be written says so.
    root.write(QStringLiteral("MV/Blocked/x"), "a folder in the file's place");
    QueueJournal blocked(root.file(QStringLiteral("MV/Blocked")));
    QVERIFY(!blocked.write(items));
    QVERIFY(!blocked.errorString().isEmpty());
}

void TestQueueRestart::earlierFormIsReadAndReplaced()
{
    test::TestRoot root;
    // One item per line, "%" escapes: the file as the previous version left it.
    root.write(QStringLiteral("MV/MVQueue1.txt"),
               "<ID01><PZ><CC>OLD ONE%0D%0A<ID01><RPZ>%0D%0A\r\n<ID01><RPX>%0D%0A 100%25\r\n");
    const QStringList items { QStringLiteral("<ID01><PZ><CC>OLD ONE\r\n<ID01><RPZ>\r\n"),
                              QStringLiteral("<ID01><RPX>\r\n 100%") };
    IncomingBuffer buffer;
    QueueJournal journal(root.file(QStringLiteral("MV/MVQueue1.txt")));
    buffer.setJournal(&journal);
    QString readError;
    QCOMPARE(buffer.restore(&readError), 2);
    QVERIFY(readError.isEmpty());
    QCOMPARE(buffer.items(), items);
    for (const QueueItem &item : buffer.queuedItems()) {
        QCOMPARE(item.origin, QueueItem::Origin::Restored);
        QCOMPARE(item.restoredFrom, QueueItem::Origin::Restored);
    }
    // Taken into the new form at once, room and all.
    QVERIFY(root.bytes(QStringLiteral("MV/MVQueue1.txt")).startsWith("MVQueue 3 "));
    QCOMPARE(QueueJournal(journal.path()).read(), items);
}

namespace {

QueueItem queued(QueueItem::Origin origin, const QString &raw, const QString &command,
                 const QDateTime &received)
{
    return QueueItem::make(origin, raw, command, received);
}

// What a restart keeps of an item: everything but its identity for the run.
void compareKept(const QueueItem &restored, const QueueItem &original)
{
    QCOMPARE(restored.origin, QueueItem::Origin::Restored);
    QCOMPARE(restored.restoredFrom, original.firstOrigin());
    QCOMPARE(restored.rawText, original.rawText);
    QCOMPARE(restored.command, original.command);
    QCOMPARE(restored.received, original.received);
    QCOMPARE(restored.source, original.source);
    QCOMPARE(restored.reference, original.reference);
    QCOMPARE(restored.expires, original.expires);
}

} // namespace

void TestQueueRestart::itemsKeepWhatTheyWere_data()
{
    QTest::addColumn<QueueItem>("item");
    const QDateTime received(QDate(2026, 12, 14), QTime(11, 44, 14, 250));
    QTest::newRow("serial alert, high bytes")
        << queued(QueueItem::Origin::SerialAlert,
                  QString::fromLatin1("Caf\xe9 TORNADO WARNING \xff\x7f 100%0D\r\n\r\n"),
                  QString::fromLatin1("<ID01><PZ><CC>Caf\xe9 TORNADO WARNING \xff 100%0D\r\n<ID01><RPZ>\r\n"),
                  received);
    QueueItem cap
        = queued(QueueItem::Origin::CapAlert, QStringLiteral("<ID01><PZ>Tornado Warning\r\n<ID01><RPZ>\r\n"),
                 QStringLiteral("<ID01><PZ><CC>Tornado Warning\r\n<ID01><RPZ>\r\n"), received);
    cap.source = QStringLiteral("CAP: warnings@lake.example LK-2026-001");
    cap.reference = QStringLiteral("warnings@lake.example,LK-2026-001,2026-12-14T10:00:00-00:00");
    cap.expires = QDateTime(QDate(2026, 12, 14), QTime(13, 0), Qt::UTC);
    QTest::newRow("CAP alert") << cap;
    QTest::newRow("operator item, no time")
        << QueueItem::make(QueueItem::Origin::Operator, QStringLiteral("<ID01><PA>hand made\r\n"));
    QTest::newRow("closing command") << QueueItem::make(QueueItem::Origin::ClosingCommand,
                                                        QStringLiteral("<ID01><RPX>\r\n"), received);
    QTest::newRow("clock update, empty command")
        << QueueItem::make(QueueItem::Origin::ClockUpdate, QString(), received);
    // A field that looks like the record's own framing is still only bytes.
    QueueItem lookAlike = queued(QueueItem::Origin::CapAlert, QStringLiteral("="), QStringLiteral("3:abc="),
                                 QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    lookAlike.source = QStringLiteral("12:");
    lookAlike.reference = QStringLiteral(":");
    QTest::newRow("framing look-alikes") << lookAlike;
}

void TestQueueRestart::itemsKeepWhatTheyWere()
{
    QFETCH(QueueItem, item);
    test::TestRoot root;
    QVERIFY(QDir().mkpath(root.file(QStringLiteral("MV"))));
    const QString path = root.file(QStringLiteral("MV/MVQueue1.txt"));
    {
        IncomingBuffer buffer;
        QueueJournal journal(path);
        buffer.setJournal(&journal);
        QCOMPARE(buffer.restore(), 0);
        buffer.append(QueueItem::make(QueueItem::Origin::Operator, QStringLiteral("first")));
        buffer.append(item);
        QVERIFY(buffer.isJournalKept());
    }
    // Two restarts: an item restored once is kept again as what it first was.
    for (int restart = 1; restart <= 2; ++restart) {
        IncomingBuffer buffer;
        QueueJournal journal(path);
        buffer.setJournal(&journal);
        QCOMPARE(buffer.restore(), 2);
        QCOMPARE(buffer.queuedItems().at(0).restoredFrom, QueueItem::Origin::Operator);
        const QueueItem &restored = buffer.queuedItems().at(1);
        compareKept(restored, item);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after restart %1").arg(restart)));
        QVERIFY(restored.id != 0 && restored.id != buffer.queuedItems().at(0).id);
    }
}

void TestQueueRestart::commandsOnlyFormIsRestored()
{
    // Two copies of the form before items kept their fields: the newer holds two commands.
    QFile fixture(QStringLiteral(VANTREL_TEST_DATA "/queue/commands-only-form.bin"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    test::TestRoot root;
    root.write(QStringLiteral("MV/MVQueue1.txt"), fixture.readAll());
    const QStringList commands {
        QStringLiteral("<ID01><PZ><CC>TORNADO WARNING FOR LAKE COUNTY\r\n<ID01><RPZ>\r\n"),
        QString::fromLatin1("<ID01><PZ><CH>Caf\xe9 closed \xff 100%\r\n<ID01><RPZ>\r\n")
    };
    IncomingBuffer buffer;
    QueueJournal journal(root.file(QStringLiteral("MV/MVQueue1.txt")));
    QSignalSpy trouble(&journal, &QueueJournal::troubleFound);
    buffer.setJournal(&journal);
    QString readError;
    QCOMPARE(buffer.restore(&readError), 2);
    QVERIFY2(readError.isEmpty(), qPrintable(readError));
    QCOMPARE(trouble.count(), 0);
    QCOMPARE(buffer.items(), commands);
    for (const QueueItem &item : buffer.queuedItems()) {
        QCOMPARE(item.origin, QueueItem::Origin::Restored);
        QCOMPARE(item.restoredFrom, QueueItem::Origin::Restored);
        QCOMPARE(item.rawText, item.command);
        QVERIFY(!item.received.isValid() && !item.expires.isValid());
        QVERIFY(item.source.isEmpty() && item.reference.isEmpty());
    }
    QVERIFY(root.bytes(QStringLiteral("MV/MVQueue1.txt")).startsWith("MVQueue 3 "));
    QCOMPARE(QueueJournal(journal.path()).read(), commands);
}

void TestQueueRestart::damageToAnyFieldIsCaught()
{
    test::TestRoot root;
    QVERIFY(QDir().mkpath(root.file(QStringLiteral("MV"))));
    const QString path = root.file(QStringLiteral("MV/MVQueue1.txt"));
    QueueItem first = QueueItem::make(QueueItem::Origin::CapAlert, QStringLiteral("<ID01><PZ><CC>ONE\r\n"),
                                      QDateTime::currentDateTimeUtc());
    first.reference = QStringLiteral("sender,ONE,sent");
    QueueItem second = first;
    second.command = QStringLiteral("<ID01><PZ><CC>TWO\r\n");
    second.reference = QStringLiteral("sender,TWO,sent");
    QueueJournal journal(path);
    QVERIFY(journal.writeItems({ first }));
    QVERIFY(journal.writeItems({ first, second }));

    // The newest copy is in the second region: its second item's reference loses a letter.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray region = file.read(2 * journal.regionSize()).mid(journal.regionSize());
    const qsizetype at = region.indexOf("sender,TWO");
    QVERIFY(at > 0);
    QVERIFY(file.seek(journal.regionSize() + at + 7));
    QVERIFY(file.write("X") == 1);
    file.close();

    QueueJournal reopened(path);
    QSignalSpy trouble(&reopened, &QueueJournal::troubleFound);
    const QList<QueueItem> items = reopened.readItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.at(0).reference, first.reference);
    QCOMPARE(trouble.count(), 1);
    QVERIFY2(trouble.at(0).at(0).toString().endsWith(QStringLiteral(
                 "the older copy was restored, and 1 item of the newer copy is not restored.")),
             qPrintable(trouble.at(0).at(0).toString()));
}

void TestQueueRestart::tornCopyLeavesTheLastWholeState_data()
{
    QTest::addColumn<int>("at"); // where in the newest copy the damage starts; -1 for none
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<bool>("newestSurvives");
    // How the line ends that says what of the newest copy is not restored; empty: no line.
    QTest::addColumn<QString>("lost");
    const QString one
        = QStringLiteral("is damaged; the older copy was restored, and 1 item of the newer copy is "
                         "not restored.");
    QTest::newRow("whole") << -1 << QByteArray() << true << QString();
    // A header that does not check out cannot say which copy is the newer.
    QTest::newRow("header changed") << 12 << QByteArray("9") << false
                                    << QStringLiteral(
                                           "is damaged and its age cannot be told; the other copy was "
                                           "restored, and 1 item of the damaged copy is not restored "
                                           "if it was the newer.");
    QTest::newRow("header cut") << 40 << QByteArray(60, '\0') << false
                                << QStringLiteral(
                                       "is damaged and its age cannot be told; the other copy was "
                                       "restored, and an unknown number of items of the damaged copy "
                                       "are not restored if it was the newer.");
    QTest::newRow("record changed") << 120 << QByteArray("X") << false << one;
    QTest::newRow("body cut short") << 100 << QByteArray(400, '\0') << false << one;
    QTest::newRow("record length changed") << 85 << QByteArray("00000003") << false << one;
}

void TestQueueRestart::tornCopyLeavesTheLastWholeState()
{
    QFETCH(int, at);
    QFETCH(QByteArray, damage);
    QFETCH(bool, newestSurvives);
    QFETCH(QString, lost);
    test::TestRoot root;
    QVERIFY(QDir().mkpath(root.file(QStringLiteral("MV"))));
    const QString path = root.file(QStringLiteral("MV/MVQueue1.txt"));
    QueueJournal journal(path);
    const QString item = QStringLiteral("<ID01><PZ><CC>TORN %1\r\n<ID01><RPZ>\r\n");
    const QStringList older { item.arg(1), item.arg(2) };
    const QStringList newest { item.arg(1), item.arg(2), item.arg(3) };
    QVERIFY(journal.write({ item.arg(1) }));
    QVERIFY(journal.write(older));
    QVERIFY(journal.write(newest));
    // Three writes: the first copy again holds the newest state.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    if (at >= 0) {
        QVERIFY(file.seek(at));
        QCOMPARE(file.write(damage), damage.size());
    }
    file.close();
    QCOMPARE(QueueJournal(path).read(), newestSurvives ? newest : older);
    // The next write goes where the damage is, never over the last whole state.
    QueueJournal reopened(path);
    QSignalSpy trouble(&reopened, &QueueJournal::troubleFound);
    const QStringList now = reopened.read();
    QVERIFY(reopened.errorString().isEmpty());
    if (lost.isEmpty()) {
        QCOMPARE(trouble.count(), 0);
    } else {
        QCOMPARE(trouble.count(), 1);
        const QString line = trouble.at(0).at(0).toString();
        QVERIFY2(line.contains(QStringLiteral(" of the queue in ") + InstallFolder::display(path)
                               + QLatin1Char(' ') + lost),
                 qPrintable(line));
    }
    QVERIFY(reopened.write(now + QStringList { item.arg(4) }));
    QCOMPARE(QueueJournal(path).read(), now + QStringList { item.arg(4) });
}

void TestQueueRestart::journalGrowsWithTheQueue()
{
    test::TestRoot root;
    QVERIFY(QDir().mkpath(root.file(QStringLiteral("MV"))));
    QueueJournal journal(root.file(QStringLiteral("MV/MVQueue1.txt")));
    QVERIFY(journal.write({}));
    const qint64 room = journal.regionSize();
    QStringList items;
    for (int i = 0; items.size() * 800 < room + room / 4; ++i)
        items.append(QString(790, QLatin1Char('A' + i % 26)) + QStringLiteral("\r\n"));
    QVERIFY(journal.write(items));
    QVERIFY(journal.regionSize() > room);
    QCOMPARE(QueueJournal(journal.path()).read(), items);
    QVERIFY(journal.write(items.mid(1)));
    QCOMPARE(QueueJournal(journal.path()).read(), items.mid(1));
}

void TestQueueRestart::failedJournalIsSaidAndTriedAgain()
{
    test::TestRoot root;
    // A plain file in its folder's place: the journal cannot be made (root may write anywhere else).
    root.write(QStringLiteral("MV"), "in the way");
    QueueJournal journal(root.file(QStringLiteral("MV/MVQueue1.txt")));
    IncomingBuffer buffer;
    buffer.setJournal(&journal);
    QSignalSpy failed(&buffer, &IncomingBuffer::journalFailed);
    QSignalSpy keptAgain(&buffer, &IncomingBuffer::journalKeptAgain);
    buffer.restore();
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("MVQueue1.txt")));
    // The system's reason, not a wrapper's "Unknown error".
    QVERIFY2(failed.at(0).at(0).toString().endsWith(QStringLiteral(": Not a directory")),
             qPrintable(failed.at(0).at(0).toString()));
    QVERIFY(buffer.journalNotice.isVisible());
    QCOMPARE(buffer.journalNotice.color(), StatusColor::Red);
    QVERIFY(buffer.journalNotice.text().startsWith(QStringLiteral("The queue cannot be kept on disk: ")));
    QVERIFY(buffer.journalNotice.text().endsWith(
        QStringLiteral(". Queued alerts are lost if the program ends now.")));
    // Still queued and answered for; one line for the whole failing spell.
    buffer.append(QStringLiteral("ONE\r\n"));
    buffer.append(QStringLiteral("TWO\r\n"));
    QCOMPARE(buffer.count(), 2);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(keptAgain.count(), 0);
    // Tried again at the next change, which now works and holds everything.
    QVERIFY(QFile::remove(root.file(QStringLiteral("MV"))));
    QVERIFY(QDir().mkpath(root.file(QStringLiteral("MV"))));
    buffer.append(QStringLiteral("THREE\r\n"));
    QCOMPARE(keptAgain.count(), 1);
    QVERIFY(!buffer.journalNotice.isVisible());
    QCOMPARE(QueueJournal(journal.path()).read(), buffer.items());
}

void TestQueueRestart::killedDeliveryIsFinishedAfterRestart()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    test::PtyPair pty;
    REQUIRE_PTY(pty);
    // The last sign answers a second late: each delivery stays open that long.
    SignSim a(QStringLiteral("127.0.0.2")), b(QStringLiteral("127.0.0.3")),
        c(QStringLiteral("127.0.0.4"), { "--delay", "1000" });
    QVERIFY(a.start() && b.start() && c.start());
    const QList<SignSim *> signs { &a, &b, &c };
    test::TestRoot root;
    root.write(QStringLiteral("MV/MVSettings1.txt"),
               "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
    root.write(QStringLiteral("VantrelInstructions.rtf"), "{\\rtf1 x}");
    root.write(QStringLiteral("MVAutomatic1.txt"),
               "#Lobby;127.0.0.2*\r\n#Gate;127.0.0.3*\r\n#Yard;127.0.0.4*\r\n\r\n");
    const QString journalPath = QStringLiteral("MV/MVQueue1.txt");

    const QByteArray alert = "<ID01><PZ>RESTART WARNING";
    const QByteArray sent = "<ID01><PZ><CC>RESTART WARNING\r\n<ID01><RPZ>\r\n";
    {
        HeadlessProcess first;
        first.start(root.path(), pty.portPath(), {}, HeadlessProcess::fasterClock(ClockRate));
        QVERIFY2(!first.waitFor(QStringLiteral("Vantrel ready: ")).isEmpty(), qPrintable(first.console()));
        QVERIFY(pty.send(alert));
        QCOMPARE(pty.receive(9, 15000), SignProtocol::serialAcknowledgement());
        // On disk before the receiver was answered.
        QCOMPARE(QueueJournal(root.file(journalPath)).read(), QStringList { QString::fromLatin1(sent) });
        // Killed while the delivery is open: the last sign has not answered yet.
        QVERIFY(a.waitForReceived(sent, 10000));
        ::kill(static_cast<pid_t>(first.process.processId()), SIGKILL);
        QVERIFY(first.process.waitForFinished(5000));
        QCOMPARE(first.process.exitStatus(), QProcess::CrashExit);
    }
    QCOMPARE(QueueJournal(root.file(journalPath)).read(), QStringList { QString::fromLatin1(sent) });
    QList<int> before;
    for (SignSim *sign : signs)
        before.append(static_cast<int>(sign->received().count(sent)));

    HeadlessProcess second;
    second.start(root.path(), pty.portPath(), {}, HeadlessProcess::fasterClock(ClockRate));
    const QString restored = second.waitFor(QStringLiteral(" restored from the last run"));
    QVERIFY2(restored.startsWith(QStringLiteral("1 queued item(s) restored")), qPrintable(second.console()));
    // Every sign gets it after the restart; one that had it already may get it twice.
    for (int i = 0; i < signs.size(); ++i) {
        QVERIFY2(QTest::qWaitFor([&] { return signs.at(i)->received().count(sent) > before.at(i); }, 15000),
                 qPrintable(signs.at(i)->address()));
    }
    // The delivery ends with its judgement, and only then leaves the journal.
    QVERIFY(!QueueJournal(root.file(journalPath)).read().isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return QueueJournal(root.file(journalPath)).read().isEmpty(); }, 30000));
    // Emptied, not removed: the room stays for the next alerts.
    QVERIFY(QFileInfo(root.file(journalPath)).size()
            >= QueueJournal::RoomItems * QueueJournal::RoomItemBytes);
    // The logs are saved right after the item leaves the queue.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return root.bytes(QStringLiteral("MV/MVAutoLog1.txt"))
                .contains("1 queued item(s) restored from the last run");
        },
        5000));
    const QByteArray autoLog = root.bytes(QStringLiteral("MV/MVAutoLog1.txt"));
    for (const char *address : { "127.0.0.2", "127.0.0.3", "127.0.0.4" })
        QVERIFY2(autoLog.contains(QByteArray(address) + "\r\n - OK"), address);

    // Delivered once is delivered: a third start finds nothing to restore.
    second.process.terminate();
    QVERIFY(second.process.waitForFinished(10000));
    HeadlessProcess third;
    third.start(root.path(), pty.portPath(), {}, HeadlessProcess::fasterClock(ClockRate));
    QVERIFY(!third.waitFor(QStringLiteral("Vantrel ready: ")).isEmpty());
    QVERIFY(!third.console().contains(QStringLiteral("restored")));
}

QTEST_GUILESS_MAIN(TestQueueRestart)
#include "tst_queue_restart.moc"
