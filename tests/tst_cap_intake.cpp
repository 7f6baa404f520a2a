// CAP alerts from document to queue item: what is a CAP alert, which ones are
// shown, the exact sign command, the nearest Latin-1 letters, the area codes,
// and the alerts taken remembered across a restart.

#include "CapSample.h"
#include "TestRoot.h"
#include "base/Clock.h"
#include "cap/CapAlert.h"
#include "cap/CapIntake.h"
#include "cap/CapText.h"
#include "queue/IncomingBuffer.h"
#include "queue/QueueJournal.h"
#include "serial/AlertClassifier.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vantrel;
using vantrel::test::CapSample;

namespace {

using Result = CapIntake::Outcome::Result;

// The closing line that ends every queued command.
const QString tail = QStringLiteral("\r\n<ID01><RPZ>\r\n");

// Example: "<CL>text" gives "<ID01><PZ><CL>text" followed by tail.
QString command(const QString &colorAndText)
{
    return QStringLiteral("<ID01><PZ>") + colorAndText + tail;
}

// An intake on a queue without journal, at 10:30 UTC on the day of the samples.
struct Intake {
    Intake()
    {
        // The expiry rows are judged against this fixed time.
        clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(10, 30), Qt::UTC));
        // MV must exist for the intake's list of taken alerts.
        QDir(root.path()).mkpath(QStringLiteral("MV"));
    }
    ManualClock clock;
    IncomingBuffer buffer;
    test::TestRoot root;
    CapIntake intake { clock, buffer, root.file(QStringLiteral("MV/MVCapSeen1.txt")) };
};

} // namespace

class TestCapIntake : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notAnAlertIsRefused_data();
    void notAnAlertIsRefused();
    void samplesBecomeSignText_data();
    void samplesBecomeSignText();
    void nearestLatin1Letter_data();
    void nearestLatin1Letter();
    void areaCodes_data();
    void areaCodes();
    void sameAlertTwiceIsQueuedOnce();
    void takenAlertsOutliveARestartAndStayBounded();
    void cancelRemovesTheWaitingAlertOnly();
    void journalThatCannotBeWrittenQueuesNothing();
    void takenListThatCannotBeWrittenIsSaidOnce();
    void classifierStillColoursSerialAlerts();
};

void TestCapIntake::notAnAlertIsRefused_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("reason");
    // One sample serves several rows; it is reset with CapSample() before each change so earlier
    // changes do not carry over.
    CapSample sample;
    const QByteArray good = sample.xml();
    QTest::newRow("empty") << QByteArray() << "not well-formed";
    // Half a document lacks its closing tags.
    QTest::newRow("cut short") << good.left(good.size() / 2) << "not well-formed";
    // Anything after the root element makes the document not well-formed.
    QTest::newRow("junk after the alert") << good + "<more>"
                                          << "not well-formed";
    QTest::newRow("not XML") << QByteArray("{\"alert\": 1}") << "not well-formed";
    QTest::newRow("another document")
        << QByteArray("<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>x</title></feed>") << "not a CAP";
    // Without the CAP 1.2 namespace the root is not a CAP alert.
    QTest::newRow("alert without namespace")
        << QByteArray(good).replace("xmlns=\"urn:oasis:names:tc:emergency:cap:1.2\"", "") << "not a CAP";
    // 1.0 is refused, while 1.1 is accepted, as the last row of samplesBecomeSignText shows.
    QTest::newRow("CAP 1.0") << QByteArray(good).replace("cap:1.2", "cap:1.0") << "not a CAP";
    // Replaces the sample's first line with a declaration and a DOCTYPE that declares an entity;
    // any document type is refused.
    QTest::newRow("document type") << QByteArray(
                                          "<?xml version=\"1.0\"?><!DOCTYPE alert [<!ENTITY a \"aaaa\">]>")
            + good.mid(good.indexOf('\n'))
                                   << "document type";
    sample.identifier.clear();
    QTest::newRow("no identifier") << sample.xml() << "no identifier";
    sample = CapSample();
    sample.sent = QStringLiteral("yesterday");
    QTest::newRow("sent not a date") << sample.xml() << "not a date";
    sample = CapSample();
    sample.status = QStringLiteral("Serious");
    QTest::newRow("unknown status") << sample.xml() << "not a CAP status";
    sample = CapSample();
    sample.msgType = QStringLiteral("Shout");
    QTest::newRow("unknown msgType") << sample.xml() << "not a CAP message type";
    // An element inside a text field counts as not well-formed.
    QTest::newRow("element inside a field")
        << QByteArray(good).replace("<sender>", "<sender><b>x</b>") << "not well-formed";
    // The padding alone is MaximumDocumentBytes long, so the whole document is over the bound.
    QTest::newRow("over 256 KiB") << QByteArray(good).replace(
        "<scope>", QByteArray(CapAlert::MaximumDocumentBytes, ' ') + "<scope>")
                                  << "over 256 KiB";
}

void TestCapIntake::notAnAlertIsRefused()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, reason);
    Intake f;
    // take() reports why an alert is refused in outcome.reason and queues nothing.
    const CapIntake::Outcome outcome = f.intake.take(document);
    QCOMPARE(outcome.result, Result::Invalid);
    QVERIFY2(outcome.reason.contains(reason), qPrintable(outcome.reason));
    QCOMPARE(f.buffer.count(), 0);
}

void TestCapIntake::samplesBecomeSignText_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("settings");
    // The queued command; empty when the alert is not queued.
    QTest::addColumn<QString>("expected");
    // Why it is not queued.
    QTest::addColumn<QString>("skip");

    const QString text = QStringLiteral("Tornado Warning for Lake County: Take shelter now.");
    // A null headline keeps the sample's own. An empty but non-null one would replace it.
    const auto withSeverity = [](const char *severity, const QString &headline = QString()) {
        CapSample sample;
        sample.infos[0].severity = QLatin1String(severity);
        if (!headline.isNull())
            sample.infos[0].headline = headline;
        return sample.xml();
    };
    // Extreme and Severe share one prefix; Moderate and Minor each get their own.
    QTest::newRow("Extreme") << withSeverity("Extreme") << "" << command("<CC>" + text) << "";
    QTest::newRow("Severe") << withSeverity("Severe") << "" << command("<CC>" + text) << "";
    QTest::newRow("Moderate") << withSeverity("Moderate") << "" << command("<CH>" + text) << "";
    QTest::newRow("Minor") << withSeverity("Minor") << "" << command("<CL>" + text) << "";
    // Unknown severity falls back to the headline's words. WATCH gives the same prefix as
    // Moderate, as in the serial classifier's test below.
    QTest::newRow("Unknown, a watch by its words")
        << withSeverity("Unknown", QStringLiteral("Flood WATCH")) << ""
        << command(QStringLiteral("<CH>Flood WATCH: Take shelter now.")) << "";
    // With no keyword the text has no prefix at all.
    QTest::newRow("Unknown, no keyword") << withSeverity("Unknown", QStringLiteral("Power cut")) << ""
                                         << command(QStringLiteral("Power cut: Take shelter now.")) << "";

    CapSample sample;
    sample.status = QStringLiteral("Exercise");
    // Exercise and Test each need their own setting. Exercise=yes does not let a Test through, and
    // Draft is never relayed, even with both set.
    QTest::newRow("Exercise, not asked for") << sample.xml() << ""
                                             << ""
                                             << "status Exercise is not relayed";
    // Worked: the same sample, which gives <CC> as an Actual alert, gets <CL> when relayed as an
    // exercise.
    QTest::newRow("Exercise, asked for") << sample.xml() << "Exercise=yes\r\n"
                                         << command("<CL>" + text) << "";
    sample.status = QStringLiteral("Test");
    QTest::newRow("Test, not asked for") << sample.xml() << "Exercise=yes\r\n"
                                         << ""
                                         << "status Test is not relayed";
    QTest::newRow("Test, asked for") << sample.xml() << "Test=yes\r\n" << command("<CL>" + text) << "";
    sample.status = QStringLiteral("Draft");
    QTest::newRow("Draft") << sample.xml() << "Exercise=yes\r\nTest=yes\r\n"
                           << ""
                           << "status Draft is not relayed";

    sample = CapSample();
    sample.msgType = QStringLiteral("Update");
    // An Update that refers to the default sample's key is queued like a new alert.
    sample.references = CapSample().key();
    QTest::newRow("Update") << sample.xml() << "" << command("<CC>" + text) << "";
    sample.msgType = QStringLiteral("Cancel");
    // A Cancel has neither command nor reason: it ends Cancelled, since its reference has nothing
    // queued to remove.
    QTest::newRow("Cancel") << sample.xml() << ""
                            << ""
                            << "";
    sample.msgType = QStringLiteral("Ack");
    QTest::newRow("Ack") << sample.xml() << ""
                         << ""
                         << "msgType Ack is not relayed";

    sample = CapSample();
    // Spanish is prepended, so English becomes the second info block.
    CapSample::Info spanish;
    spanish.language = QStringLiteral("es-US");
    spanish.headline = QStringLiteral("Aviso de tornado");
    spanish.instruction = QStringLiteral("Refugiese ahora.");
    sample.infos.prepend(spanish);
    // Without a Language setting the English info is chosen although it is second. Language=es
    // picks the Spanish one, and a language neither block has falls back to the first block.
    QTest::newRow("two languages, English second") << sample.xml() << "" << command("<CC>" + text) << "";
    QTest::newRow("two languages, Spanish asked for")
        << sample.xml() << "Language=es\r\n"
        << command(QStringLiteral("<CC>Aviso de tornado: Refugiese ahora.")) << "";
    QTest::newRow("two languages, neither asked for")
        << sample.xml() << "Language=fr\r\n"
        << command(QStringLiteral("<CC>Aviso de tornado: Refugiese ahora.")) << "";

    sample = CapSample();
    sample.infos[0].headline.clear();
    // With no headline the event is shown instead, followed by the instruction.
    QTest::newRow("no headline: the event")
        << sample.xml() << "" << command(QStringLiteral("<CC>Tornado Warning: Take shelter now.")) << "";
    // With no instruction there is no colon either.
    sample.infos[0].instruction.clear();
    QTest::newRow("no headline, no instruction")
        << sample.xml() << "" << command(QStringLiteral("<CC>Tornado Warning")) << "";
    sample = CapSample();
    sample.infos.clear();
    QTest::newRow("no info") << sample.xml() << ""
                             << ""
                             << "it holds no info block";

    sample = CapSample();
    // Worked: the clock is at 10:30 UTC and the alert expires at 10:29 UTC, so it expired a minute
    // ago. The reason gives the time in UTC with Z.
    sample.infos[0].expires = QStringLiteral("2026-12-14T10:29:00+00:00");
    QTest::newRow("expired") << sample.xml() << ""
                             << ""
                             << "it expired at 2026-12-14T10:29:00Z";
    // 05:31 at -05:00 is 10:31 UTC, a minute ahead of the clock, so the alert is still queued.
    sample.infos[0].expires = QStringLiteral("2026-12-14T05:31:00-05:00");
    QTest::newRow("expires in a minute, other zone") << sample.xml() << "" << command("<CC>" + text) << "";

    sample = CapSample();
    sample.infos[0].headline = QStringLiteral("Ostrzeżenie: burza nad Łodzią");
    sample.infos[0].instruction = QStringLiteral("Zostań w domu ☂ – café");
    // The sign shows only ASCII, as for a serial alert: é is a Latin-1 letter, blanked there.
    QTest::newRow("non-Latin-1") << sample.xml() << ""
                                 << command(QStringLiteral(
                                        "<CC>Ostrzezenie: burza nad Lodzia: Zostan w domu   - caf "))
                                 << "";

    sample = CapSample();
    // Worked: "<ID01><PZ><CC>" is 14 characters, so the text before the closing line is KeptLength
    // long in all, and the 600 x's are cut.
    sample.infos[0].headline = QString(600, QLatin1Char('x'));
    QTest::newRow("long text bounded")
        << sample.xml() << ""
        << command(QStringLiteral("<CC>") + QString(AlertClassifier::KeptLength - 14, QLatin1Char('x')))
        << "";
    sample = CapSample();
    // CAP 1.1 is taken like 1.2.
    sample.version = QStringLiteral("1.1");
    QTest::newRow("CAP 1.1") << sample.xml() << "" << command("<CC>" + text) << "";
}

void TestCapIntake::samplesBecomeSignText()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, settings);
    QFETCH(QString, expected);
    QFETCH(QString, skip);
    Intake f;
    // Settings are read from the same "Key=yes" lines a settings file holds.
    f.intake.setSettings(CapSettings::read(settings));
    QSignalSpy queued(&f.intake, &CapIntake::alertQueued);
    QSignalSpy status(&f.intake, &CapIntake::statusLine);
    QSignalSpy errors(&f.intake, &CapIntake::errorLine);

    const CapIntake::Outcome outcome = f.intake.take(document);
    // No row, refused or queued, writes an error line.
    QCOMPARE(errors.size(), 0);
    IncomingBuffer &buffer = f.buffer;
    if (!expected.isEmpty()) {
        QCOMPARE(outcome.result, Result::Queued);
        QCOMPARE(buffer.items(), QStringList { expected });
        QCOMPARE(queued.size(), 1);
        // The queued item travels in the signal as a QVariant.
        const auto item = queued.at(0).at(0).value<QueueItem>();
        QCOMPARE(item.id, outcome.item);
        QCOMPARE(item.command, expected);
        QCOMPARE(item.origin, QueueItem::Origin::CapAlert);
        QVERIFY(item.isAlert());
        QCOMPARE(item.source, QStringLiteral("CAP: warnings@lake.example LK-2026-001"));
        // The item's reference is the alert's key, which a later Cancel names.
        QCOMPARE(item.reference, CapSample().key());
        QVERIFY(item.rawText.startsWith(QStringLiteral("<ID01><PZ>")));
        return;
    }
    QCOMPARE(buffer.count(), 0);
    QCOMPARE(queued.size(), 0);
    // An empty skip with no command marks the Cancel row.
    if (skip.isEmpty()) {
        QCOMPARE(outcome.result, Result::Cancelled);
        return;
    }
    QCOMPARE(outcome.result, Result::Skipped);
    QCOMPARE(outcome.reason, skip);
    // Said in the status log, with the alert's origin.
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(),
             QStringLiteral("CAP alert not queued (CAP: warnings@lake.example LK-2026-001): ") + skip + '.');
}

void TestCapIntake::nearestLatin1Letter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("latin1");
    // Characters already in Latin-1, accented ones included, stay as they are.
    QTest::newRow("Latin-1 stays") << QStringLiteral("café ÅØß ¿") << QStringLiteral("café ÅØß ¿");
    // Decomposed letters keep their base letter and lose the marks; ó is Latin-1 already and
    // stays.
    QTest::newRow("accents decomposed") << QStringLiteral("ŻółćĞşř") << QStringLiteral("ZólcGsr");
    // Letters with no decomposition come from a table; œ and Œ become two letters each, so the
    // result may be longer than the input.
    QTest::newRow("table letters") << QStringLiteral("Łódź łĐđıœŒ") << QStringLiteral("Lódz lDdioeOE");
    QTest::newRow("typographic signs")
        << QStringLiteral("‘a’ “b” c–d—e…") << QStringLiteral("'a' \"b\" c-d-e...");
    QTest::newRow("no letter near") << QStringLiteral("a漢b☂c") << QStringLiteral("a b c");
    // A character beyond the basic plane is two UTF-16 units, yet it gives one blank.
    QTest::newRow("outside the basic plane: one blank")
        << QStringLiteral("a\U0001F32Ab") << QStringLiteral("a b");
    QTest::newRow("Greek and Cyrillic have none") << QStringLiteral("Ωж") << QStringLiteral("  ");
}

void TestCapIntake::nearestLatin1Letter()
{
    QFETCH(QString, text);
    QFETCH(QString, latin1);
    // Checks each character of the result fits in one byte.
    const QString folded = CapText::toLatin1(text);
    QCOMPARE(folded, latin1);
    for (const QChar c : folded)
        QVERIFY(c.unicode() <= 0xFF);
}

void TestCapIntake::areaCodes_data()
{
    QTest::addColumn<QStringList>("geocodes");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("inArea");
    // No codes means any area that has a geocode.
    QTest::newRow("no codes: every area")
        << QStringList { QStringLiteral("039085") } << QStringList() << true;
    QTest::newRow("SAME equal") << QStringList { QStringLiteral("039085") }
                                << QStringList { QStringLiteral("039085") } << true;
    QTest::newRow("SAME alert, FIPS code")
        << QStringList { QStringLiteral("039085") } << QStringList { QStringLiteral("39085") } << true;
    // Worked: the alert's 39085 matches the code 139085, just as 039085 matched 39085 in the row
    // above.
    QTest::newRow("FIPS alert, SAME code")
        << QStringList { QStringLiteral("39085") } << QStringList { QStringLiteral("139085") } << true;
    QTest::newRow("other county") << QStringList { QStringLiteral("039085") }
                                  << QStringList { QStringLiteral("039035"), QStringLiteral("039007") }
                                  << false;
    QTest::newRow("one of several") << QStringList { QStringLiteral("039035"), QStringLiteral("039085") }
                                    << QStringList { QStringLiteral("039085") } << true;
    // An alert with no geocodes is outside any list of codes.
    QTest::newRow("alert without area") << QStringList() << QStringList { QStringLiteral("039085") } << false;
    // 9085 is a suffix of 039085 but two digits shorter, and it does not match.
    QTest::newRow("suffix of another length is no match")
        << QStringList { QStringLiteral("9085") } << QStringList { QStringLiteral("039085") } << false;
}

void TestCapIntake::areaCodes()
{
    QFETCH(QStringList, geocodes);
    QFETCH(QStringList, codes);
    QFETCH(bool, inArea);
    CapSample sample;
    sample.infos[0].geocodes = geocodes;
    // A parse round trip keeps the geocodes exactly as written.
    const std::optional<CapAlert> alert = CapAlert::parse(sample.xml());
    QVERIFY(alert);
    QCOMPARE(alert->infos.at(0).geocodes, geocodes);
    // inArea is static and needs only the parsed alert and the codes.
    QCOMPARE(CapIntake::inArea(*alert, codes), inArea);
}

void TestCapIntake::sameAlertTwiceIsQueuedOnce()
{
    Intake f;
    CapIntake &intake = f.intake;
    CapSample sample;
    QCOMPARE(intake.take(sample.xml()).result, Result::Queued);
    // The second take of the same document is recognised and not queued.
    QCOMPARE(intake.take(sample.xml()).result, Result::Duplicate);
    // A skipped alert is taken too: sent again, it is not judged again.
    CapSample test;
    test.identifier = QStringLiteral("LK-TEST");
    test.status = QStringLiteral("Test");
    // A skipped alert is remembered like a queued one.
    QCOMPARE(intake.take(test.xml()).result, Result::Skipped);
    QCOMPARE(intake.take(test.xml()).result, Result::Duplicate);
    // Another sent time is another alert.
    sample.sent = QStringLiteral("2026-12-14T10:05:00-00:00");
    // The changed sent time gives a new key, so the buffer holds two.
    QCOMPARE(intake.take(sample.xml()).result, Result::Queued);
    QCOMPARE(f.buffer.count(), 2);
}

void TestCapIntake::takenAlertsOutliveARestartAndStayBounded()
{
    test::TestRoot root;
    const QString path = root.file(QStringLiteral("MVCapSeen1.txt"));
    // A key may hold what a line cannot.
    const QString odd = QStringLiteral("a@b,id\r\nwith ł,2026-12-14T10:00:00Z");
    {
        // Scoped so the first list is gone before the file is read again.
        CapSeen seen(path);
        seen.load();
        QVERIFY(seen.add(odd));
        QVERIFY(seen.add(QStringLiteral("s,1,t")));
    }
    CapSeen again(path);
    again.load();
    QVERIFY(again.contains(odd));
    QVERIFY(again.contains(QStringLiteral("s,1,t")));
    QVERIFY(!again.contains(QStringLiteral("s,2,t")));
    // Two keys and two line ends, so the odd key's own CRLF does not end a line in the file.
    QVERIFY(QString::fromLatin1(root.bytes(QStringLiteral("MVCapSeen1.txt"))).count(QStringLiteral("\r\n"))
            == 2);

    // Worked: adds s,2,t through s,(Kept+11),t, which is Kept+10 new keys after the two already
    // there.
    for (int i = 0; i < CapSeen::Kept + 10; ++i)
        again.add(QStringLiteral("s,%1,t").arg(i + 2));
    // The list in memory is capped at Kept.
    QCOMPARE(again.count(), CapSeen::Kept);
    // The file is bounded too.
    QVERIFY(QString::fromLatin1(root.bytes(QStringLiteral("MVCapSeen1.txt"))).count(QStringLiteral("\r\n"))
            <= 2 * CapSeen::Kept);
    CapSeen third(path);
    third.load();
    QCOMPARE(third.count(), CapSeen::Kept);
    // The oldest went first.
    QVERIFY(!third.contains(odd));
    // The newest key, s,(Kept+11),t, survives the trimming.
    QVERIFY(third.contains(QStringLiteral("s,%1,t").arg(CapSeen::Kept + 11)));
}

void TestCapIntake::cancelRemovesTheWaitingAlertOnly()
{
    Intake f;
    CapIntake &intake = f.intake;
    IncomingBuffer &buffer = f.buffer;
    QSignalSpy cancels(&intake, &CapIntake::cancelReceived);
    QSignalSpy status(&intake, &CapIntake::statusLine);

    CapSample onSigns;
    onSigns.identifier = QStringLiteral("ON-SIGNS");
    CapSample waiting;
    waiting.identifier = QStringLiteral("WAITING");
    CapSample other;
    other.identifier = QStringLiteral("OTHER");
    // The three alerts are queued in this order.
    for (const CapSample &sample : { onSigns, waiting, other })
        QCOMPARE(intake.take(sample.xml()).result, Result::Queued);
    buffer.append(QStringLiteral("operator item"));
    buffer.takeHead(); // ON-SIGNS is in process

    CapSample cancel;
    cancel.identifier = QStringLiteral("CANCEL-1");
    cancel.msgType = QStringLiteral("Cancel");
    // The Cancel's references are the two keys, separated by a space.
    cancel.references = onSigns.key() + QLatin1Char(' ') + waiting.key();
    // Cleared so that only the lines the Cancel brings are counted.
    status.clear();
    QCOMPARE(intake.take(cancel.xml()).result, Result::Cancelled);

    QStringList left;
    for (const QueueItem &item : buffer.queuedItems())
        left.append(item.source.isEmpty() ? item.command : item.source);
    // ON-SIGNS stays because it is being shown; WAITING goes. The operator item has no source, so
    // its command stands in.
    QCOMPARE(left,
             (QStringList { QStringLiteral("CAP: warnings@lake.example ON-SIGNS"),
                            QStringLiteral("CAP: warnings@lake.example OTHER"),
                            QStringLiteral("operator item") }));
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(),
             QStringLiteral("CAP alert cancelled before it was sent (CAP: warnings@lake.example WAITING): "
                            "removed from the queue."));
    // What is on the signs is the wiring's to close.
    QCOMPARE(cancels.size(), 1);
    // The signal carries every key the Cancel names, the removed one included.
    QCOMPARE(cancels.at(0).at(0).toStringList(), (QStringList { onSigns.key(), waiting.key() }));
}

void TestCapIntake::journalThatCannotBeWrittenQueuesNothing()
{
    ManualClock clock;
    test::TestRoot root;
    QDir(root.path()).mkpath(QStringLiteral("MV"));
    // A folder where the journal file should be: no write can succeed.
    QVERIFY(QDir().mkpath(root.file(QStringLiteral("MV/MVQueue1.txt"))));
    QueueJournal journal(root.file(QStringLiteral("MV/MVQueue1.txt")));
    IncomingBuffer buffer;
    buffer.setJournal(&journal);
    CapIntake intake(clock, buffer, root.file(QStringLiteral("MV/MVCapSeen1.txt")));
    QSignalSpy queued(&intake, &CapIntake::alertQueued);

    CapSample sample;
    const CapIntake::Outcome outcome = intake.take(sample.xml());
    // A failed journal write keeps the alert out of the buffer and gives NotKept.
    QCOMPARE(outcome.result, Result::NotKept);
    QCOMPARE(outcome.reason, QStringLiteral("the queue cannot be kept on disk"));
    QCOMPARE(buffer.count(), 0);
    QCOMPARE(queued.size(), 0);
    // Not taken, so not remembered: sent again once the disk is back, it is queued.
    QVERIFY(QDir(root.file(QStringLiteral("MV/MVQueue1.txt"))).removeRecursively());
    QCOMPARE(intake.take(sample.xml()).result, Result::Queued);
    // A fresh journal reads back the one command written once the disk was back.
    QCOMPARE(QueueJournal(journal.path()).read().size(), 1);
}

void TestCapIntake::takenListThatCannotBeWrittenIsSaidOnce()
{
    Intake f;
    // A folder in the list's place.
    QVERIFY(QDir().mkpath(f.root.file(QStringLiteral("MV/MVCapSeen1.txt"))));
    QSignalSpy errors(&f.intake, &CapIntake::errorLine);
    CapSample sample;
    // Three alerts and three failed writes, yet only one error line.
    for (const char *identifier : { "A", "B", "C" }) {
        sample.identifier = QLatin1String(identifier);
        // Queued all the same: the alert itself is on disk.
        QCOMPARE(f.intake.take(sample.xml()).result, Result::Queued);
    }
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.at(0).at(0).toString().startsWith(
        QStringLiteral("**ERROR-The list of CAP alerts taken cannot be written to ")));
    // Known for this run still.
    QCOMPARE(f.intake.take(sample.xml()).result, Result::Duplicate);
    // Writable again, and failing again later: said again.
    QVERIFY(QDir(f.root.file(QStringLiteral("MV/MVCapSeen1.txt"))).removeRecursively());
    // This take's write succeeds, so the failure ends here.
    sample.identifier = QStringLiteral("D");
    QCOMPARE(f.intake.take(sample.xml()).result, Result::Queued);
    // The keys the failed writes missed are in the file again.
    CapSeen reread(f.root.file(QStringLiteral("MV/MVCapSeen1.txt")));
    reread.load();
    // Four keys: A, B and C, which the failed writes missed, and D.
    QCOMPARE(reread.count(), 4);
    QVERIFY(QFile::remove(f.root.file(QStringLiteral("MV/MVCapSeen1.txt"))));
    // The file is replaced by a folder again, so the next write fails.
    QVERIFY(QDir().mkpath(f.root.file(QStringLiteral("MV/MVCapSeen1.txt"))));
    sample.identifier = QStringLiteral("E");
    QCOMPARE(f.intake.take(sample.xml()).result, Result::Queued);
    // A failure after a successful write is said again.
    QCOMPARE(errors.size(), 2);
}

void TestCapIntake::classifierStillColoursSerialAlerts()
{
    // The rules the CAP text borrows are the serial alert's own, unchanged.
    AlertClassifier classifier;
    // é is blanked, and WATCH gives the <CH> prefix and alert class 2.
    QCOMPARE(classifier.classifyAlert(QStringLiteral("<ID01><PZ>Flood WATCH é")),
             QStringLiteral("<ID01><PZ><CH>Flood WATCH  \r\n<ID01><RPZ>\r\n"));
    QCOMPARE(classifier.alertClass(), 2);
    // An input that already ends in the closing line still gets one more: the result is the input
    // followed by CRLF, "<ID01><RPZ>" and CRLF.
    QCOMPARE(classifier.classifyAlert(QStringLiteral("<ID01><PZ>x\r\n<ID01><RPZ>\r\n")),
             QStringLiteral("<ID01><PZ>x\r\n<ID01><RPZ>\r\n\r\n<ID01><RPZ>\r\n"));
}

QTEST_GUILESS_MAIN(TestCapIntake)
#include "tst_cap_intake.moc"
