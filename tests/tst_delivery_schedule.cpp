// Scheduled items on real simulated signs: the closing command at the end of
// a duration, and the clock update, both through the IncomingBuffer and the
// automatic group, without e-mail paging.

#include "DeliveryFixture.h"
#include "SignSim.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::SignSim;

namespace {

QString alert(const QString &body)
{
    return QStringLiteral("<ID01><PZ>") + body + QStringLiteral("\r\n<ID01><RPZ>\r\n");
}

// An alert arrives as the receive loop hands it on: queued, then dispatched.
void receive(DeliveryFixture &f, const QString &item)
{
    const QueueItem alert = QueueItem::make(QueueItem::Origin::SerialAlert, item, item, f.clock.now());
    f.core->incomingBuffer.append(alert);
    f.core->automaticDelivery.dispatchAlert(alert);
}

QString pagedText(const QSignalSpy &paged, int n)
{
    return paged.at(n).at(0).value<QueueItem>().rawText;
}

} // namespace

class TestDeliverySchedule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void alertWithoutDurationIsClosedAfter45Minutes();
    void runPageClosingCommandIsNotPaged();
    void waitingAlertAtExpiryLeavesAStatusLine();
    void clockUpdateTestButton();
};

void TestDeliverySchedule::init()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
}

void TestDeliverySchedule::alertWithoutDurationIsClosedAfter45Minutes()
{
    DeliveryFixture f;
    SignSim &a = f.addSign(QStringLiteral("127.0.7.1")), &b = f.addSign(QStringLiteral("127.0.7.2"));
    QVERIFY(f.startSigns());
    f.setGroup({ a.address(), b.address() });
    QSignalSpy paged(&f.core->automaticDelivery, &AutomaticDelivery::alertDispatched);
    QSignalSpy closed(&f.core->durationTimer, &DurationTimer::closingCommandQueued);
    f.core->mainClock.start();

    const QString fire = alert(QStringLiteral("FIRE Hall 3"));
    receive(f, fire);
    QVERIFY(a.waitForReceived(fire.toLatin1()) && b.waitForReceived(fire.toLatin1()));
    QVERIFY(f.waitAcknowledged(f.core->automaticDelivery.path, { 1, 2 }));
    QCOMPARE(f.core->durationTimer.durationLabel.text(), QStringLiteral("00:45"));
    QVERIFY(f.advance(20000));
    QVERIFY(f.core->incomingBuffer.isEmpty());

    // Nothing happens on the signs until the 2700th second.
    f.clock.advance(2699000 - 20000);
    QVERIFY(f.core->durationTimer.isRunning());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(f.core->durationTimer.remainingLabel.text(), QStringLiteral("00:00:01"));
    QVERIFY(f.advance(1000));
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.core->durationTimer.isRunning());
    const QByteArray closing = "<ID01><PX> \r\n<ID01><RPX>\r\n";
    QVERIFY(a.waitForReceived(fire.toLatin1() + closing));
    QVERIFY(b.waitForReceived(fire.toLatin1() + closing));
    QVERIFY(f.waitAcknowledged(f.core->automaticDelivery.path, { 1, 2 }));
    // The closing command leaves the queue like any item, and is not timed again.
    QVERIFY(f.advance(20000));
    QVERIFY(f.core->incomingBuffer.isEmpty());
    QVERIFY(!f.core->durationTimer.isRunning());
    QCOMPARE(paged.count(), 1);
}

void TestDeliverySchedule::runPageClosingCommandIsNotPaged()
{
    DeliveryFixture f;
    SignSim &sim = f.addSign(QStringLiteral("127.0.7.3"));
    QVERIFY(f.startSigns());
    f.setGroup({ sim.address() });
    f.core->durationTimer.pageLetterList.choose(2);
    QSignalSpy paged(&f.core->automaticDelivery, &AutomaticDelivery::alertDispatched);
    f.core->mainClock.start();

    const QString storm = alert(QStringLiteral("STORM Duration: 00Hrs 01Min"));
    receive(f, storm);
    QVERIFY(sim.waitForReceived(storm.toLatin1()));
    QVERIFY(f.waitAcknowledged(f.core->automaticDelivery.path, { 1 }));
    QVERIFY(f.advance(59000));
    QVERIFY(f.core->durationTimer.isRunning());
    QVERIFY(f.advance(1000));
    QVERIFY(sim.waitForReceived(storm.toLatin1() + "<ID01><RPC>\r\n"));
    // The closing command is judged at the sign's reply and leaves the queue.
    QTRY_VERIFY(f.core->incomingBuffer.isEmpty());
    QCOMPARE(paged.count(), 1);
    QCOMPARE(pagedText(paged, 0), storm);
}

void TestDeliverySchedule::waitingAlertAtExpiryLeavesAStatusLine()
{
    DeliveryFixture f;
    SignSim &sim = f.addSign(QStringLiteral("127.0.7.4"));
    QVERIFY(f.startSigns());
    f.setGroup({ sim.address() });
    f.core->mainClock.start();
    const QString storm = alert(QStringLiteral("STORM Duration: 00Hrs 01Min"));
    receive(f, storm);
    QVERIFY(sim.waitForReceived(storm.toLatin1()));
    QVERIFY(f.waitAcknowledged(f.core->automaticDelivery.path, { 1 }));
    QVERIFY(f.advance(30000));
    QVERIFY(f.core->incomingBuffer.isEmpty());

    // The next alert is queued but not yet taken when the minute ends.
    const QString flood = alert(QStringLiteral("FLOOD Basement"));
    f.core->incomingBuffer.append(flood);
    QVERIFY(f.advance(30000));
    QVERIFY(!f.core->durationTimer.isRunning());
    QCOMPARE(f.core->incomingBuffer.items(), QStringList { flood });
    QTest::qWait(200);
    QCOMPARE(sim.received(), storm.toLatin1());
    const QString log = f.core->logs.autoStatus.text();
    QCOMPARE(DeliveryFixture::countLines(log, QStringLiteral("closing command not sent")), 1);
}

void TestDeliverySchedule::clockUpdateTestButton()
{
    DeliveryFixture f;
    SignSim &sim = f.addSign(QStringLiteral("127.0.7.5"));
    QVERIFY(f.startSigns());
    f.setGroup({ sim.address() });
    f.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
    f.core->durationSettings.setPageAfterUpdate(QStringLiteral("D"));
    QSignalSpy paged(&f.core->automaticDelivery, &AutomaticDelivery::alertDispatched);
    f.core->mainClock.start();

    f.core->signClockUpdate.testButton.trigger();
    const QString clockSet = QStringLiteral("<T202612130140509") + QStringLiteral("1>\r\n");
    const QString runPage = QStringLiteral("<ID01><RPD>\r\n");
    QCOMPARE(f.core->incomingBuffer.items(), (QStringList { clockSet, runPage }));
    QCOMPARE(f.core->shell.currentPage.index(), SignClockUpdate::MonitoringPage);
    QVERIFY(f.core->emailSuppression.isSuppressed());
    // The head is dispatched once per queued item, so the clock-set command may
    // reach the sign twice; the run-page command waits for its completion.
    QVERIFY(QTest::qWaitFor([&] { return sim.received().startsWith(clockSet.toLatin1()); }));
    QVERIFY(f.waitAcknowledged(f.core->automaticDelivery.path, { 1 }));

    // Whatever is dispatched within the minute finds the no-e-mail mark set.
    QList<bool> suppressedAtDispatch;
    connect(&f.core->automaticDelivery, &AutomaticDelivery::alertDispatched, this,
            [&] { suppressedAtDispatch.append(f.core->emailSuppression.isSuppressed()); });
    // The clock-set command completes at the sign's reply, the run-page command
    // follows after the hold-off. The sign has it before its session's close timer runs.
    QVERIFY(f.advance(16000));
    QVERIFY(
        QTest::qWaitFor([&] { return sim.received().endsWith(clockSet.toLatin1() + runPage.toLatin1()); }));
    QVERIFY(f.advance(24000));
    QCOMPARE(sim.received().count(runPage.toLatin1()), 1);
    // Neither command of the update is handed to e-mail paging, the run-page
    // command's dispatch after the hold-off included.
    QCOMPARE(paged.count(), 0);
    const QString fire = alert(QStringLiteral("FIRE Hall 3"));
    receive(f, fire);
    QCOMPARE(pagedText(paged, 0), fire);
    QCOMPARE(suppressedAtDispatch, (QList<bool> { true }));

    // The mark ends a minute after the update.
    QVERIFY(f.advance(19000));
    QVERIFY(f.core->emailSuppression.isSuppressed());
    QVERIFY(f.advance(1000));
    QVERIFY(!f.core->emailSuppression.isSuppressed());
}

QTEST_GUILESS_MAIN(TestDeliverySchedule)
#include "tst_delivery_schedule.moc"
