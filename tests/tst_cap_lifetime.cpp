// How long a CAP alert stays on the signs: its countdown comes from its
// `expires`, a cancel of the alert on the signs sends the closing command at
// once, and a cancel of an alert still queued takes it out before it is sent.
// The core's own wiring, real HTTP, simulated signs, virtual time.

#include "CapSample.h"
#include "PushedCore.h"
#include "SignSim.h"
#include "sign/SignProtocol.h"

#include <QtTest>

using namespace vantrel;
using vantrel::test::CapSample;
using vantrel::test::PushedCore;
using vantrel::test::SignSim;

namespace {

QByteArray sentFor(const CapSample &sample)
{
    const CapSample::Info &info = sample.infos.at(0);
    return "<ID01><PZ><CC>" + info.headline.toLatin1() + ": " + info.instruction.toLatin1()
        + "\r\n<ID01><RPZ>\r\n";
}

CapSample named(const char *identifier, const char *headline)
{
    CapSample sample;
    sample.identifier = QLatin1String(identifier);
    sample.infos[0].headline = QLatin1String(headline);
    return sample;
}

CapSample cancelOf(const CapSample &alert)
{
    CapSample cancel;
    cancel.identifier = alert.identifier + QStringLiteral("-CANCEL");
    cancel.msgType = QStringLiteral("Cancel");
    cancel.references = alert.key();
    return cancel;
}

// The duration page on, with the blank page as its closing command.
void closeWithBlankPage(PushedCore &f)
{
    f.core.durationSettings.activateDuration.setChecked(true);
    f.core.durationSettings.durationOption.setIndex(DurationSettings::RunBlankPage);
}

} // namespace

class TestCapLifetime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void countdownRunsToExpires();
    void cancelOfTheAlertOnTheSignsClosesIt();
    void cancelOfAWaitingAlertTakesItOut();
};

void TestCapLifetime::initTestCase()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
}

void TestCapLifetime::countdownRunsToExpires()
{
    SignSim sign(QStringLiteral("127.0.43.1"));
    QVERIFY(sign.start());
    PushedCore f({ sign.address() });
    QVERIFY(f.start());
    closeWithBlankPage(f);

    // Its words would give one minute; its source says ten.
    CapSample alert = named("LK-10", "Tornado Warning Duration: 00Hrs 01Min");
    alert.infos[0].expires = f.clock.now().toUTC().addSecs(600).toString(Qt::ISODate);
    QCOMPARE(f.post(alert.xml()).status, 202);
    const QByteArray sent = sentFor(alert);
    QVERIFY(sign.waitForReceived(sent));
    QVERIFY(f.core.durationTimer.isRunning());
    QCOMPARE(f.core.durationTimer.totalSeconds(), 600);

    // Nothing closes it before its end...
    f.run(590 * 1000, 1000);
    QCOMPARE(sign.received(), sent);
    // ...and the closing command goes out when it comes.
    f.run(15 * 1000, 1000);
    QVERIFY(sign.waitForReceived(sent + SignProtocol::blankPageDuration().toLatin1()));
    QVERIFY(!f.core.durationTimer.isRunning());
}

void TestCapLifetime::cancelOfTheAlertOnTheSignsClosesIt()
{
    SignSim a(QStringLiteral("127.0.43.2")), b(QStringLiteral("127.0.43.3"));
    QVERIFY(a.start() && b.start());
    PushedCore f({ a.address(), b.address() });
    QVERIFY(f.start());
    closeWithBlankPage(f);

    const CapSample alert = named("LK-20", "Tornado Warning");
    QCOMPARE(f.post(alert.xml()).status, 202);
    const QByteArray sent = sentFor(alert);
    QVERIFY(a.waitForReceived(sent) && b.waitForReceived(sent));
    QVERIFY(f.runUntilQueueEmpty());
    QVERIFY(f.core.durationTimer.isRunning());

    // A cancel of something else closes nothing.
    QCOMPARE(f.post(cancelOf(named("LK-OTHER", "x")).xml()).status, 200);
    f.run(2000);
    QCOMPARE(a.received(), sent);

    const QByteArray closing = SignProtocol::blankPageDuration().toLatin1();
    const test::Reply cancelled = f.post(cancelOf(alert).xml());
    QCOMPARE(cancelled.status, 200);
    QCOMPARE(cancelled.json.value(QStringLiteral("cancelled")).toBool(), true);
    // At once: no virtual time passes.
    QVERIFY(a.waitForReceived(sent + closing) && b.waitForReceived(sent + closing));
    QVERIFY(f.statusLog().contains(
        QStringLiteral("CAP alert cancelled while on the signs: the closing command is queued.")));
    QVERIFY(f.runUntilQueueEmpty());
    // Its countdown, stopped, closes nothing more.
    f.run(120 * 1000, 1000);
    QCOMPARE(a.received(), sent + closing);
    QVERIFY(!f.core.durationTimer.isRunning());
}

void TestCapLifetime::cancelOfAWaitingAlertTakesItOut()
{
    // A silent sign: the first alert's delivery stays open until its judgement.
    SignSim sign(QStringLiteral("127.0.43.4"), { QStringLiteral("--reply"), QStringLiteral("silent") });
    QVERIFY(sign.start());
    PushedCore f({ sign.address() });
    QVERIFY(f.start());

    const CapSample first = named("LK-30", "Tornado Warning");
    const CapSample second = named("LK-31", "Flood Warning");
    QCOMPARE(f.post(first.xml()).status, 202);
    QVERIFY(sign.waitForReceived(sentFor(first)));
    // The second waits behind the first, whose delivery is not judged yet.
    QCOMPARE(f.post(second.xml()).status, 202);
    QCOMPARE(f.core.incomingBuffer.count(), 2);
    QCOMPARE(f.core.incomingBuffer.queuedItems().last().source,
             QStringLiteral("CAP: warnings@lake.example LK-31"));

    QCOMPARE(f.post(cancelOf(second).xml()).status, 200);
    QCOMPARE(f.core.incomingBuffer.count(), 1);
    QVERIFY(f.statusLog().contains(QStringLiteral("CAP alert cancelled before it was sent (CAP: "
                                                  "warnings@lake.example LK-31): removed from the queue.")));
    QVERIFY(f.runUntilQueueEmpty());
    f.run(30 * 1000, 500);
    QVERIFY(!sign.received().contains(sentFor(second)));
    QVERIFY(sign.received().contains(sentFor(first)));
}

QTEST_GUILESS_MAIN(TestCapLifetime)
#include "tst_cap_lifetime.moc"
