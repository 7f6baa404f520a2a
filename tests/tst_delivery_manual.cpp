// Manual delivery from the Send Ethernet page to the outgoing list.

#include "DeliveryFixture.h"
#include "SignSim.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::SignSim;

namespace {

const QString message = QStringLiteral("<ID01><PA> <FQ> Welcome <FG> \r\n<ID01><RPA>\r\n");
const QString noAckLine = QStringLiteral("**Possible ERROR-NO Ack from Sign.");

} // namespace

class TestDeliveryManual : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void twoSignsAcknowledge();
    void secondSignRefuses_data();
    void secondSignRefuses();
    void emptyOutgoingList();
    void entriesWithoutAddressEnd();
    void masterTimeOut();
    void masterCountStartsAtZeroForEachDelivery();
    void clearOutgoing();
    void reopenedSlotForgetsAcknowledgement();
    void sendDuringRetryDelayKeepsRetry();
};

void TestDeliveryManual::init()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
}

void TestDeliveryManual::twoSignsAcknowledge()
{
    DeliveryFixture f;
    SignSim &a = f.addSign(QStringLiteral("127.0.3.2")), &b = f.addSign(QStringLiteral("127.0.3.3"));
    QVERIFY(f.startSigns());
    auto &manual = f.core->manualDelivery;
    QCOMPARE(manual.path.indicator.text(), QStringLiteral("IP Connection Status"));
    f.sendTo({ f.recipient(QStringLiteral("A"), a.address()), f.recipient(QStringLiteral("B"), b.address()) },
             message);
    QVERIFY(a.waitForReceived(message.toLatin1()));
    QVERIFY(b.waitForReceived(message.toLatin1()));
    QVERIFY(a.waitForReplies(1) && b.waitForReplies(1));
    QTRY_VERIFY(manual.path.record(1).acknowledged && manual.path.record(2).acknowledged);
    QCOMPARE(manual.progressLabel.text(), QStringLiteral("NumInstances= 2  Index= 3"));
    const QString status = f.core->logs.manualStatus.text();
    QCOMPARE(f.countLines(status, QStringLiteral(" - <ID01><PA> <FQ> Welcome")), 2);
    QCOMPARE(f.countLines(f.core->logs.manualReplies.text(), QStringLiteral(" - OK - ")), 2);
    // The manual path keeps no reply text.
    QVERIFY(manual.path.replyText().isEmpty());
    // The automatic path's logs are untouched.
    QVERIFY(f.core->logs.autoStatus.text().isEmpty());

    // Both judged at their replies: the delivery ended and saved the logs, no 15 s wait.
    QTRY_COMPARE(f.countLines(QString::fromLatin1(f.root.bytes(QStringLiteral("MV/MVManLog1.txt"))),
                              QStringLiteral(" - <ID01><PA> <FQ> Welcome")),
                 2);
    QCOMPARE(f.errorWindow.size(), 0);
    QVERIFY(!manual.retryNotice.isVisible());
}

void TestDeliveryManual::secondSignRefuses_data()
{
    QTest::addColumn<bool>("listensOnRetry");
    QTest::newRow("retry succeeds") << true;
    QTest::newRow("retry fails") << false;
}

void TestDeliveryManual::secondSignRefuses()
{
    QFETCH(bool, listensOnRetry);
    DeliveryFixture f;
    SignSim &a = f.addSign(QStringLiteral("127.0.3.2")),
            &b = f.addSign(QStringLiteral("127.0.3.3"), { QStringLiteral("--refuse") });
    QVERIFY(f.startSigns());
    auto &manual = f.core->manualDelivery;
    f.sendTo({ f.recipient(QStringLiteral("A"), a.address()), f.recipient(QStringLiteral("B"), b.address()) },
             message);
    QVERIFY(a.waitForReplies(1));
    QTRY_VERIFY(manual.path.record(1).acknowledged);
    QVERIFY(f.advance(3000));
    QVERIFY(f.core->logs.manualStatus.text().contains(
        b.address() + QStringLiteral("\r\n **ERROR-**ERROR-UNable to make connection.")));
    const QString errors = f.core->logs.errorText.text();
    QVERIFY(errors.startsWith(QStringLiteral("ManualSend-")));
    QCOMPARE(f.countLines(errors, QStringLiteral("ManualSend-")), 1);

    QVERIFY(f.advance(15000)); // both close timers have fired
    QCOMPARE(manual.retryNotice.color(), StatusColor::Cyan);
    QVERIFY(manual.retryNotice.isVisible());
    QCOMPARE(manual.path.retries().retryNumber(), qint16(1));
    // Every failed attempt on this path is an error line.
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), QStringLiteral("ManualSend-")), 2);
    QVERIFY(f.core->logs.errorText.text().contains(QStringLiteral("ManualSend-")
                                                   + f.core->logs.timeStamp().left(4)));
    if (listensOnRetry)
        QVERIFY(b.command(QStringLiteral("listen")));

    QVERIFY(f.advance(4500));
    QCOMPARE(manual.retryNotice.color(), StatusColor::Cyan);
    QVERIFY(f.advance(500));
    QCOMPARE(manual.retryNotice.color(), StatusColor::Green);
    QCOMPARE(manual.path.retries().retriedCount(), qint16(1));
    if (listensOnRetry) {
        QVERIFY(b.waitForReceived(message.toLatin1()));
        QVERIFY(b.waitForReplies(1));
        QTRY_VERIFY(manual.path.record(2).acknowledged);
    }
    QVERIFY(f.advance(listensOnRetry ? 15000 : 18000));
    // Only the second sign was opened again.
    QCOMPARE(a.connectionCount(), 1);
    QCOMPARE(b.connectionCount(), listensOnRetry ? 1 : 0);
    QVERIFY(!manual.retryNotice.isVisible());
    // The window is shown whether or not the retry succeeded.
    QCOMPARE(f.errorWindow.size(), 1);
    QVERIFY(!manual.path.retries().errorPending());
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), noAckLine), listensOnRetry ? 1 : 2);
}

void TestDeliveryManual::emptyOutgoingList()
{
    DeliveryFixture f;
    auto &manual = f.core->manualDelivery;
    f.core->composer.outgoingText.setText(message);
    manual.sendAction.trigger();
    QCOMPARE(f.clock.activeTimerCount(), 0);
    QVERIFY(f.core->logs.manualStatus.text().isEmpty());
    QVERIFY(!QFileInfo::exists(f.root.file(QStringLiteral("MV/MVManLog1.txt"))));
}

void TestDeliveryManual::entriesWithoutAddressEnd()
{
    DeliveryFixture f;
    f.sendTo({ QStringLiteral("$North") }, message);
    // No session and no timer, yet the delivery is ended and its logs written.
    QCOMPARE(f.clock.activeTimerCount(), 0);
    QVERIFY(QFileInfo::exists(f.root.file(QStringLiteral("MV/MVManLog1.txt"))));
    QCOMPARE(f.countLines(f.core->logs.manualStatus.text(), QStringLiteral(" -  - Not Connected - ")), 1);
}

void TestDeliveryManual::masterTimeOut()
{
    // Seven refusing signs, and a retried session that is never judged (its
    // timers stopped from outside): the retry never counts out and the master
    // time-out ends it, 60 ticks after the retry was scheduled at 18 s.
    DeliveryFixture f;
    auto &manual = f.core->manualDelivery;
    QStringList lines;
    for (int n = 1; n <= 7; ++n)
        lines.append(f.recipient(QStringLiteral("S%1").arg(n), QStringLiteral("127.0.3.%1").arg(100 + n)));
    f.setList(f.core->outgoingList, lines);
    f.core->composer.outgoingText.setText(message);
    QStringList timeoutTexts;
    QObject::connect(&manual.timeoutLabel, &TextState::changed, this,
                     [&] { timeoutTexts.append(manual.timeoutLabel.text()); });
    manual.sendAction.trigger();
    // The console was locked meanwhile: the time-out gives the button back, but
    // the lock keeps it disabled until the unlock.
    manual.sendAction.setHeld(true);
    QVERIFY(f.advance(26500));
    QVERIFY(manual.retryNotice.isVisible());
    QVERIFY(manual.path.record(4).notConnected);
    manual.path.stopSlotTimers(4);
    QVERIFY(f.advance(50000));
    QVERIFY(manual.masterTimer()->isActive());
    QCOMPARE(f.errorWindow.size(), 0);
    QVERIFY(f.advance(3000));
    QVERIFY(!manual.masterTimer()->isActive());
    QCOMPARE(f.errorWindow.size(), 1);
    // Cut off by the time-out, the delivery still tells which signs missed the message.
    QStringList missed;
    for (int n = 1; n <= 7; ++n)
        missed.append(QStringLiteral("127.0.3.%1 (S%2)").arg(100 + n).arg(n));
    QCOMPARE(manual.path.result.text(),
             QStringLiteral("Failed: ") + missed.join(QStringLiteral(", "))
                 + QStringLiteral(" \u2014 0 of 7 signs have it"));
    QCOMPARE(manual.path.result.color(), StatusColor::Red);
    QVERIFY(!manual.sendAction.isEnabled());
    QVERIFY(manual.sendAction.isGivenEnabled());
    manual.sendAction.setHeld(false);
    QVERIFY(manual.sendAction.isEnabled());
    QVERIFY(!manual.retryNotice.isVisible());
    QVERIFY(manual.timeoutLabel.text().isEmpty());
    QCOMPARE(manual.timeoutLabel.color(), StatusColor::None);
    QVERIFY(timeoutTexts.contains(QStringLiteral("59")));
    QCOMPARE(manual.path.retries().masterCount(), qint16(0));
}

void TestDeliveryManual::masterCountStartsAtZeroForEachDelivery()
{
    // A silent sign: each delivery retries once and ends when the retry is judged,
    // 20 master ticks in, well inside its 60.
    SignSim a(QStringLiteral("127.0.3.9"), { QStringLiteral("--reply"), QStringLiteral("silent") });
    QVERIFY(a.start());
    DeliveryFixture f;
    auto &manual = f.core->manualDelivery;
    f.setList(f.core->outgoingList, { f.recipient(QStringLiteral("A"), a.address()) });
    f.core->composer.outgoingText.setText(message);
    QStringList counts;
    QObject::connect(&manual.timeoutLabel, &TextState::changed, this, [&] {
        if (!manual.timeoutLabel.text().isEmpty())
            counts.append(manual.timeoutLabel.text());
    });
    for (int delivery = 1; delivery <= 3; ++delivery) {
        counts.clear();
        QSignalSpy ended(&manual.path, &DeliveryPath::resultPublished);
        manual.sendAction.trigger();
        QVERIFY(a.waitForConnections(2 * delivery - 1));
        QVERIFY(f.advance(20000)); // judged, then the retry walk
        QVERIFY(a.waitForConnections(2 * delivery));
        QVERIFY(f.advance(16000));
        QCOMPARE(ended.size(), 1);
        QVERIFY2(
            !counts.isEmpty() && counts.constFirst() == QLatin1String("1"),
            qPrintable(QStringLiteral("delivery %1: %2").arg(delivery).arg(counts.join(QLatin1Char(' ')))));
        QVERIFY(counts.size() < RetryCoordinator::MasterTicks);
        // Over, the delivery leaves no count beside "Send Data".
        QVERIFY(manual.timeoutLabel.text().isEmpty());
        QCOMPARE(manual.timeoutLabel.color(), StatusColor::None);
    }
}

void TestDeliveryManual::clearOutgoing()
{
    DeliveryFixture f;
    auto &manual = f.core->manualDelivery;
    f.core->composer.outgoingText.setText(message);
    f.core->composer.requestedAction.set(QStringLiteral("Write and Run Page"), StatusColor::Green);
    manual.clearOutgoingAction.trigger();
    QVERIFY(f.core->composer.outgoingText.text().isEmpty());
    QVERIFY(f.core->composer.requestedAction.text().isEmpty());
}

void TestDeliveryManual::reopenedSlotForgetsAcknowledgement()
{
    DeliveryFixture f;
    SignSim &a = f.addSign(QStringLiteral("127.0.3.4"));
    QVERIFY(f.startSigns());
    auto &manual = f.core->manualDelivery;
    f.sendTo({ f.recipient(QStringLiteral("A"), a.address()) }, message);
    QVERIFY(a.waitForReplies(1));
    QTRY_VERIFY(manual.path.record(1).acknowledged);

    // A second message within the 15 seconds, to a sign that now stays silent.
    QVERIFY(a.command(QStringLiteral("reply silent")));
    QVERIFY(f.advance(5000));
    f.core->composer.outgoingText.setText(QStringLiteral("<ID01><RPB>\r\n"));
    manual.sendAction.trigger();
    QVERIFY(a.waitForReceived((message + QStringLiteral("<ID01><RPB>\r\n")).toLatin1()));
    QVERIFY(!manual.path.record(1).acknowledged);
    QVERIFY(f.advance(15000));
    // The silence is a failure, not an acknowledgement left over from the first message.
    QVERIFY(manual.path.record(1).notAcknowledged);
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), noAckLine), 1);
    QVERIFY(manual.retryNotice.isVisible());
}

void TestDeliveryManual::sendDuringRetryDelayKeepsRetry()
{
    DeliveryFixture f;
    SignSim &a = f.addSign(QStringLiteral("127.0.3.5")),
            &b
        = f.addSign(QStringLiteral("127.0.3.6"), { QStringLiteral("--reply"), QStringLiteral("silent") });
    QVERIFY(f.startSigns());
    auto &manual = f.core->manualDelivery;
    f.sendTo({ f.recipient(QStringLiteral("A"), a.address()), f.recipient(QStringLiteral("B"), b.address()) },
             message);
    QVERIFY(a.waitForReplies(1) && b.waitForReceived(message.toLatin1()));
    QTRY_VERIFY(manual.path.record(1).acknowledged);
    QVERIFY(f.advance(15000));
    QCOMPARE(manual.retryNotice.color(), StatusColor::Cyan);

    // Send pressed again inside the 5-second delay.
    QVERIFY(f.advance(2000));
    manual.sendAction.trigger();
    QVERIFY(b.waitForConnections(2));
    QVERIFY(f.advance(3000));
    // The retry still reopens the silent sign ...
    QCOMPARE(manual.retryNotice.color(), StatusColor::Green);
    QVERIFY(b.waitForConnections(3));
    QCOMPARE(manual.path.retries().retriedCount(), qint16(1));
    // The simulator reports its connections in its own time.
    QVERIFY(a.waitForConnections(2));
    QCOMPARE(a.connectionCount(), 2);
    // ... and its second silence ends the delivery with the error window.
    QVERIFY(f.advance(15000));
    QCOMPARE(f.errorWindow.size(), 1);
    QVERIFY(!manual.retryNotice.isVisible());
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), b.address() + QLatin1Char(' ') + noAckLine), 2);
}

QTEST_GUILESS_MAIN(TestDeliveryManual)
#include "tst_delivery_manual.moc"
