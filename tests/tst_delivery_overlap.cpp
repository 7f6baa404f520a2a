// A second alert may arrive at any moment of the first one's delivery, its
// retry included: both are delivered, and the queue empties.

#include "DeliveryFixture.h"
#include "SignSim.h"

#include <QTest>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::SignSim;

class TestDeliveryOverlap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void secondAlertDuringTheFirst_data();
    void secondAlertDuringTheFirst();
};

void TestDeliveryOverlap::initTestCase()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
}

void TestDeliveryOverlap::secondAlertDuringTheFirst_data()
{
    QTest::addColumn<int>("afterMs");
    // The first send, its judgement at 15 s, the retry delay to 20 s, the
    // retry's sessions judged at 35 s, the hold-off after.
    for (const int ms : { 2000, 14900, 15100, 17000, 20000, 20100, 25000, 34900, 35100, 40000 })
        QTest::newRow(qPrintable(QString::number(ms) + QStringLiteral(" ms"))) << ms;
}

void TestDeliveryOverlap::secondAlertDuringTheFirst()
{
    QFETCH(int, afterMs);
    DeliveryFixture f;
    SignSim &a = f.addSign(QStringLiteral("127.0.15.1")), &b = f.addSign(QStringLiteral("127.0.15.2"));
    SignSim &silent = f.addSign(QStringLiteral("127.0.15.3"), { "--reply", "silent" });
    QVERIFY(f.startSigns());
    f.setGroup({ a.address(), b.address(), silent.address() });
    f.core->mainClock.start();

    const QString first = f.alertArrives(DeliveryFixture::alertText(QStringLiteral("FIRE Hall 3"))).command;
    QVERIFY(a.waitForReplies(1) && b.waitForReplies(1));
    QVERIFY(f.advance(afterMs, 100));
    const QString second
        = f.alertArrives(DeliveryFixture::alertText(QStringLiteral("FLOOD Basement"))).command;
    for (int n = 0; n < 300 && !f.core->incomingBuffer.isEmpty(); ++n)
        QVERIFY(f.advance(1000, 100));
    QVERIFY2(f.core->incomingBuffer.isEmpty(),
             qPrintable(QString::number(f.core->incomingBuffer.count()) + QStringLiteral(" left: ")
                        + f.core->incomingBuffer.items().join(QStringLiteral(" | "))));
    QVERIFY(QTest::qWaitFor([&] { return a.received().contains(second.toLatin1()); }));
    QVERIFY(b.received().contains(second.toLatin1()));
    QVERIFY(a.received().startsWith(first.toLatin1()));
}

QTEST_GUILESS_MAIN(TestDeliveryOverlap)
#include "tst_delivery_overlap.moc"
