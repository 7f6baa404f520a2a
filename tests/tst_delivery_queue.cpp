// The IncomingBuffer and its dispatch: hold-off, alerts during a delivery and
// the operator's queue actions.

#include "DeliveryFixture.h"
#include "SignSim.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::SignSim;

namespace {

const QString first = QStringLiteral("<ID01><PZ>FIRE Hall 3\r\n<ID01><RPZ>\r\n");
const QString second = QStringLiteral("<ID01><PZ>FLOOD Basement\r\n<ID01><RPZ>\r\n");
const QString third = QStringLiteral("<ID01><RPA>\r\n");

// Two items queued, the first delivered to one acknowledging sign and waiting
// for its close timer.
bool deliverFirstOfTwo(DeliveryFixture &f, SignSim &sim)
{
    f.setGroup({ sim.address() });
    f.core->incomingBuffer.append(first);
    f.core->incomingBuffer.append(second);
    f.core->automaticDelivery.dispatchBufferHead();
    return sim.waitForReplies(1) && f.waitAcknowledged(f.core->automaticDelivery.path, { 1 });
}

} // namespace

class TestDeliveryQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void holdOffThenNextItem();
    void alertsDuringDelivery();
    void redispatchRightAfterTheSend();
    void deleteDuringDeliveryKeepsNextAlert();
    void deleteSelected_data();
    void deleteSelected();
    void clearItemInProcess();
    void dispatchFromEmptyQueue();
    void dispatchDuringHoldOffWaitsForIt();
};

void TestDeliveryQueue::init()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
}

void TestDeliveryQueue::holdOffThenNextItem()
{
    DeliveryFixture f;
    SignSim &sim = f.addSign(QStringLiteral("127.0.4.2"));
    QVERIFY(f.startSigns());
    auto &delivery = f.core->automaticDelivery;
    auto &buffer = f.core->incomingBuffer;
    QVERIFY(deliverFirstOfTwo(f, sim));
    QVERIFY(f.advance(15000));
    QCOMPARE(buffer.items(), QStringList { second });
    QCOMPARE(buffer.countLabel.text(), QStringLiteral("1"));
    QVERIFY(delivery.isHoldingOff());

    QStringList counter;
    QObject::connect(&delivery.holdOffCounter, &TextState::changed, this, [&] {
        counter.append(delivery.holdOffCounter.text()
                       + (delivery.holdOffCounter.color() == StatusColor::Green ? QStringLiteral("g")
                                                                                : QStringLiteral("r")));
    });
    for (int tick = 1; tick <= 14; ++tick)
        f.core->mainClock.tick();
    QVERIFY(buffer.itemInProcess.text().isEmpty());
    QCOMPARE(sim.connectionCount(), 1);
    f.core->mainClock.tick();
    QStringList expected;
    for (int n = 1; n <= 15; ++n)
        expected.append(QString::number(n) + QStringLiteral("g"));
    expected.append(QStringLiteral("0r"));
    QCOMPARE(counter, expected);
    QVERIFY(!delivery.isHoldingOff());
    QCOMPARE(buffer.itemInProcess.text(), second);
    QVERIFY(sim.waitForReceived((first + second).toLatin1()));
    // Further ticks without a hold-off do nothing.
    f.core->mainClock.tick();
    QCOMPARE(counter.size(), expected.size());
}

void TestDeliveryQueue::alertsDuringDelivery()
{
    DeliveryFixture f;
    SignSim &sim = f.addSign(QStringLiteral("127.0.4.3"));
    QVERIFY(f.startSigns());
    auto &delivery = f.core->automaticDelivery;
    auto &buffer = f.core->incomingBuffer;
    f.setGroup({ sim.address() });
    QStringList counts;
    QObject::connect(&buffer.countLabel, &TextState::changed, this,
                     [&] { counts.append(buffer.countLabel.text()); });
    // The sign takes its time to answer: the head is still being delivered
    // when the others come.
    QVERIFY(sim.command(QStringLiteral("delay 1000")));
    for (const QString &item : { first, second, third }) {
        buffer.append(item);
        delivery.dispatchBufferHead();
        // The head goes out once; the others wait their turn.
        QVERIFY(sim.waitForReceived(first.toLatin1()));
    }
    QCOMPARE(counts, (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }));
    QCOMPARE(buffer.items(), (QStringList { first, second, third }));
    QCOMPARE(buffer.itemInProcess.text(), first);
    QCOMPARE(sim.received(), first.toLatin1());
    QCOMPARE(sim.connectionCount(), 1);
}

void TestDeliveryQueue::redispatchRightAfterTheSend()
{
    DeliveryFixture f;
    SignSim &sim = f.addSign(QStringLiteral("127.0.4.9"), { "--delay", "500" });
    QVERIFY(f.startSigns());
    auto &delivery = f.core->automaticDelivery;
    f.dispatchTo({ sim.address() }, first);
    // The walk ends once every connection is started; the payload is out once
    // no session waits for its connection any more.
    QVERIFY(QTest::qWaitFor([&] { return !delivery.path.isWalking() && !delivery.path.isWaiting(); }, 5000));
    // A dispatch now leaves the session alone: the head is not sent again.
    f.core->incomingBuffer.append(second);
    delivery.dispatchBufferHead();
    QVERIFY(sim.waitForReceived(first.toLatin1()));
    QVERIFY(sim.waitForReplies(1));
    // Judged at the reply; the next item waits for its hold-off.
    QTRY_COMPARE(f.core->incomingBuffer.items(), QStringList { second });
    QVERIFY(delivery.isHoldingOff());
    QCOMPARE(sim.received(), first.toLatin1());
    QCOMPARE(sim.connectionCount(), 1);
}

void TestDeliveryQueue::deleteDuringDeliveryKeepsNextAlert()
{
    DeliveryFixture f;
    // The answer comes late enough for the operator to act before it.
    SignSim &sim = f.addSign(QStringLiteral("127.0.4.4"), { "--delay", "1000" });
    QVERIFY(f.startSigns());
    auto &delivery = f.core->automaticDelivery;
    auto &buffer = f.core->incomingBuffer;
    f.setGroup({ sim.address() });
    buffer.append(first);
    buffer.append(second);
    delivery.dispatchBufferHead();
    QVERIFY(sim.waitForReceived(first.toLatin1()));
    QCOMPARE(sim.replyCount(), 0);

    // The operator deletes the head while it is being delivered.
    buffer.setSelectedRows({ 0 });
    buffer.deleteAction.trigger();
    QCOMPARE(buffer.items(), QStringList { second });
    QCOMPARE(buffer.itemInProcess.text(), first);
    QCOMPARE(buffer.countLabel.text(), QStringLiteral("2"));

    // Judged at the sign's answer.
    QVERIFY(sim.waitForReplies(1));
    QTRY_COMPARE(buffer.countLabel.text(), QStringLiteral("1"));
    // The undelivered alert is still queued and goes next.
    QCOMPARE(buffer.items(), QStringList { second });
    QCOMPARE(buffer.countLabel.text(), QStringLiteral("1"));
    QVERIFY(delivery.isHoldingOff());
    for (int tick = 0; tick < 15; ++tick)
        f.core->mainClock.tick();
    QVERIFY(sim.waitForReceived((first + second).toLatin1()));
}

void TestDeliveryQueue::deleteSelected_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("nothing selected") << QList<int> {} << QStringList { first, second, third };
    QTest::newRow("positions 0 and 2") << QList<int> { 0, 2 } << QStringList { second, third };
    QTest::newRow("position 1") << QList<int> { 1 } << QStringList { first, third };
    QTest::newRow("out of range ignored") << QList<int> { 7 } << QStringList { first, second, third };
}

void TestDeliveryQueue::deleteSelected()
{
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, left);
    IncomingBuffer buffer;
    for (const QString &item : { first, second, third })
        buffer.append(item);
    buffer.countLabel.setText(QStringLiteral("3"));
    buffer.itemInProcess.setText(first);
    buffer.setSelectedRows(selected);
    buffer.deleteAction.trigger();
    QCOMPARE(buffer.items(), left);
    // Neither the count nor the item in process follow a delete.
    QCOMPARE(buffer.countLabel.text(), QStringLiteral("3"));
    QCOMPARE(buffer.itemInProcess.text(), first);
}

void TestDeliveryQueue::clearItemInProcess()
{
    DeliveryFixture f;
    SignSim &sim = f.addSign(QStringLiteral("127.0.4.5"));
    QVERIFY(f.startSigns());
    auto &buffer = f.core->incomingBuffer;
    f.setGroup({ sim.address() });
    buffer.append(first);
    buffer.clearProcessAction.trigger();
    QCOMPARE(buffer.count(), 1);
    buffer.itemInProcess.setText(first);
    buffer.clearProcessAction.trigger();
    QVERIFY(buffer.itemInProcess.text().isEmpty());
    // A delivery under way then sends the empty text.
    f.core->automaticDelivery.deliverToGroup();
    QVERIFY(sim.waitForConnections(1));
    QVERIFY(f.settle());
    QTest::qWait(200);
    QVERIFY(sim.received().isEmpty());
    QCOMPARE(buffer.items(), QStringList { first });
}

void TestDeliveryQueue::dispatchFromEmptyQueue()
{
    DeliveryFixture f;
    SignSim &sim = f.addSign(QStringLiteral("127.0.4.6"));
    QVERIFY(f.startSigns());
    auto &buffer = f.core->incomingBuffer;
    f.setGroup({ sim.address() });
    QSignalSpy paged(&f.core->automaticDelivery, &AutomaticDelivery::alertDispatched);
    f.core->automaticDelivery.dispatchBufferHead();
    QCOMPARE(buffer.countLabel.text(), QStringLiteral("0"));
    // No alert came with this dispatch: nobody is paged.
    QCOMPARE(paged.size(), 0);
    // Group delivery still starts.
    QVERIFY(sim.waitForConnections(1));
}

void TestDeliveryQueue::dispatchDuringHoldOffWaitsForIt()
{
    DeliveryFixture f;
    SignSim &a = f.addSign(QStringLiteral("127.0.4.7")), &b = f.addSign(QStringLiteral("127.0.4.8"));
    QVERIFY(f.startSigns());
    auto &delivery = f.core->automaticDelivery;
    auto &buffer = f.core->incomingBuffer;
    f.setGroup({ a.address(), b.address() });
    QSignalSpy paged(&delivery, &AutomaticDelivery::alertDispatched);
    QSignalSpy duration(&delivery, &AutomaticDelivery::headDispatched);
    delivery.setHoldingOff(true);
    buffer.append(first);
    delivery.dispatchBufferHead();
    // Nothing goes out before the hold-off is over, not even to the first sign.
    QVERIFY(f.settle());
    QTest::qWait(200);
    QCOMPARE(a.connectionCount() + b.connectionCount(), 0);
    QVERIFY(!delivery.path.isWalking());
    QCOMPARE(buffer.countLabel.text(), QStringLiteral("1"));
    QCOMPARE(duration.size(), 0);
    for (int tick = 0; tick < AutomaticDelivery::HoldOffTicks; ++tick)
        f.core->mainClock.tick();
    QVERIFY(a.waitForReceived(first.toLatin1()) && b.waitForReceived(first.toLatin1()));
    // A dispatch pages nothing of itself; the duration check runs once, with
    // the dispatch that sent the head.
    QCOMPARE(paged.size(), 0);
    QCOMPARE(duration.size(), 1);
    QTRY_VERIFY(buffer.isEmpty());
    // A delivery of the head without the duration check.
    buffer.append(second);
    delivery.deliverBufferHead();
    QVERIFY(b.waitForReceived((first + second).toLatin1()));
    QCOMPARE(paged.size(), 0);
    QCOMPARE(duration.size(), 1);
}

QTEST_GUILESS_MAIN(TestDeliveryQueue)
#include "tst_delivery_queue.moc"
