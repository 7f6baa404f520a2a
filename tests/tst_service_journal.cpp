// The console of `vantrel --headless` as the journal reads it: a real pty
// receiver, simulated signs, and standard error read line by line. Under
// systemd (JOURNAL_STREAM set) every line carries its priority, errors at
// error priority; elsewhere every line starts with its time.

#include "HeadlessProcess.h"
#include "PtyPair.h"
#include "SignSim.h"
#include "TestRoot.h"
#include "sign/SignProtocol.h"

#include <QRegularExpression>
#include <QTest>

using namespace vantrel;
using vantrel::test::HeadlessProcess;
using vantrel::test::SignSim;

class TestServiceJournal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void alertIsFollowedLineByLine_data();
    void alertIsFollowedLineByLine();
    void boxNobodySeesIsAnError();
};

void TestServiceJournal::alertIsFollowedLineByLine_data()
{
    QTest::addColumn<bool>("journal");
    // What starts each line: its priority, or its date and time.
    QTest::addColumn<QString>("prefix");
    QTest::newRow("journal") << true << "^<[367]>";
    QTest::newRow("plain") << false << "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ";
}

void TestServiceJournal::alertIsFollowedLineByLine()
{
    QFETCH(bool, journal);
    QFETCH(QString, prefix);
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    test::PtyPair pty;
    REQUIRE_PTY(pty);
    SignSim ok(QStringLiteral("127.0.16.2"));
    SignSim refusing(QStringLiteral("127.0.16.3"), { QStringLiteral("--refuse") });
    SignSim silent(QStringLiteral("127.0.16.4"), { QStringLiteral("--reply"), QStringLiteral("silent") });
    QVERIFY(ok.start());
    QVERIFY(refusing.start());
    QVERIFY(silent.start());
    test::TestRoot root;
    root.write(QStringLiteral("MV/MVSettings1.txt"),
               "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
    root.write(QStringLiteral("VantrelInstructions.rtf"), "{\\rtf1 x}");
    root.write(QStringLiteral("MVAutomatic1.txt"),
               "#Lobby;127.0.16.2*\r\n#Dock;127.0.16.3*\r\n#Yard;127.0.16.4*\r\n\r\n");

    QProcessEnvironment environment = HeadlessProcess::fasterClock(10);
    if (journal)
        environment.insert(QStringLiteral("JOURNAL_STREAM"), QStringLiteral("8:4711"));
    HeadlessProcess relay;
    relay.start(root.path(), pty.portPath(), {}, environment);
    QString raw;
    QVERIFY2(!relay.waitFor(QStringLiteral("Vantrel ready: "), 15000, &raw).isEmpty(),
             qPrintable(relay.console()));
    if (journal)
        QVERIFY2(raw.startsWith(QLatin1String("<6>Vantrel ready: ")), qPrintable(raw));

    // Longer than the 60 characters the line shows.
    const QByteArray alert = "<ID01><PZ>FIRE IN BUILDING 4, LEAVE BY THE NORTH STAIRS, DO NOT USE THE LIFTS";
    QVERIFY(pty.send(alert));
    QCOMPARE(pty.receive(9, 15000), SignProtocol::serialAcknowledgement());

    const QString read = relay.waitFor(QStringLiteral(" read on Port 1 and queued: "), 15000, &raw);
    const QRegularExpressionMatch arrival
        = QRegularExpression(QStringLiteral("^Alert (\\d+) read on Port 1 and queued: \"(.*)\"\\.\\.\\.$"))
              .match(read);
    QVERIFY2(arrival.hasMatch(), qPrintable(relay.console()));
    QCOMPARE(arrival.captured(2), QString::fromLatin1(alert.left(60)));
    if (journal)
        QVERIFY(raw.startsWith(QLatin1String("<6>")));
    const QString id = arrival.captured(1);
    const QString acknowledged = relay.waitFor(QStringLiteral("Alert %1 acknowledged").arg(id), 15000, &raw);
    QCOMPARE(acknowledged, QStringLiteral("Alert %1 acknowledged on Port 1.").arg(id));
    if (journal)
        QVERIFY(raw.startsWith(QLatin1String("<6>")));

    // The delivery ends as an error; then each sign that missed it, once, after its retry:
    // which sign, which alert, why.
    const QString failed = relay.waitFor(QStringLiteral("Failed: 127.0.16.3"), 60000, &raw);
    QVERIFY2(!failed.isEmpty(), qPrintable(relay.console()));
    if (journal)
        QVERIFY2(raw.startsWith(QLatin1String("<3>")), qPrintable(raw));
    const QString refused = relay.waitFor(QStringLiteral("Sign 127.0.16.3"), 60000, &raw);
    QCOMPARE(refused,
             QStringLiteral("**ERROR-Sign 127.0.16.3 (Dock) did not take alert %1: refused.").arg(id));
    if (journal)
        QVERIFY2(raw.startsWith(QLatin1String("<3>")), qPrintable(raw));
    const QString unanswered = relay.waitFor(QStringLiteral("Sign 127.0.16.4"), 60000, &raw);
    QCOMPARE(unanswered,
             QStringLiteral("**ERROR-Sign 127.0.16.4 (Yard) did not take alert %1: no answer within 15 s.")
                 .arg(id));
    if (journal)
        QVERIFY2(raw.startsWith(QLatin1String("<3>")), qPrintable(raw));
    QVERIFY(ok.waitForReceived(alert + "\r\n<ID01><RPZ>\r\n"));
    QCOMPARE(relay.console().count(QStringLiteral("did not take alert")), 2);

    // Every line, not only those looked for, carries the prefix.
    const QRegularExpression start(prefix);
    const QStringList lines = relay.console().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 4);
    for (const QString &line : lines)
        QVERIFY2(start.match(line).hasMatch(), qPrintable(line));
}

void TestServiceJournal::boxNobodySeesIsAnError()
{
    // A box the windows would show is a console line of its own, at error
    // priority when it warns.
    test::TestRoot root;
    root.write(QStringLiteral("MV"), "a file where the folder should be");
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("JOURNAL_STREAM"), QStringLiteral("8:4711"));
    HeadlessProcess relay;
    relay.start(root.path(), QString(), {}, environment);
    QString raw;
    QVERIFY2(!relay.waitFor(QStringLiteral("Critical File Missing!: "), 15000, &raw).isEmpty(),
             qPrintable(relay.console()));
    QVERIFY2(raw.startsWith(QLatin1String("<3>Critical File Missing!: ")), qPrintable(raw));
}

QTEST_GUILESS_MAIN(TestServiceJournal)
#include "tst_service_journal.moc"
