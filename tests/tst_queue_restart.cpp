// The queue outlives the program: an alert acknowledged to the receiver is
// delivered to every sign even when the program is killed in the middle of
// its delivery. Real `vantrel --headless`, a pty receiver, simulated signs.

#include "HeadlessProcess.h"
#include "PtyPair.h"
#include "SignSim.h"
#include "TestRoot.h"
#include "serial/QueueJournal.h"
#include "sign/SignProtocol.h"

#include <QtTest>
#include <csignal>

using namespace vantrel;
using vantrel::test::HeadlessProcess;
using vantrel::test::SignSim;

class TestQueueRestart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void journalRoundTrip_data();
    void journalRoundTrip();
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
    // One line per item, so a reader of the file sees one item per line.
    QCOMPARE(root.bytes(QStringLiteral("MV/MVQueue1.txt")).count("\r\n"), items.size());

    // A journal that cannot be written says so.
    root.write(QStringLiteral("MV/Blocked/x"), "a folder in the file's place");
    QueueJournal blocked(root.file(QStringLiteral("MV/Blocked")));
    QVERIFY(!blocked.write(items));
    QVERIFY(!blocked.errorString().isEmpty());
}

void TestQueueRestart::killedDeliveryIsFinishedAfterRestart()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    test::PtyPair pty;
    REQUIRE_PTY(pty);
    SignSim a(QStringLiteral("127.0.0.2")), b(QStringLiteral("127.0.0.3")), c(QStringLiteral("127.0.0.4"));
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
        first.start(root.path(), pty.portPath());
        QVERIFY2(!first.waitFor(QStringLiteral("Vantrel ready: ")).isEmpty(), qPrintable(first.console()));
        QVERIFY(pty.send(alert));
        QCOMPARE(pty.receive(9, 15000), SignProtocol::serialAcknowledgement());
        // On disk before the receiver was answered.
        QCOMPARE(QueueJournal(root.file(journalPath)).read(), QStringList { QString::fromLatin1(sent) });
        // Killed while the delivery is open: its judgement is 15 s away.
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
    second.start(root.path(), pty.portPath());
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
    QCOMPARE(root.bytes(journalPath), QByteArray());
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
    third.start(root.path(), pty.portPath());
    QVERIFY(!third.waitFor(QStringLiteral("Vantrel ready: ")).isEmpty());
    QVERIFY(!third.console().contains(QStringLiteral("restored")));
}

QTEST_GUILESS_MAIN(TestQueueRestart)
#include "tst_queue_restart.moc"
