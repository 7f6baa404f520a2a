// Sessions and automatic delivery to a group, against simulated signs.

#include "DeliveryFixture.h"
#include "Localhost.h"
#include "SignSim.h"
#include "base/SocketState.h"
#include "delivery/SlotPool.h"
#include "recipients/RecipientFormat.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::SignSim;

namespace {

// A sample alert item of two CR LF-ended lines. The tests send it and then look for its first line
// in the logs.
const QString alertItem = QStringLiteral("<ID01><PZ><CB>FIRE Hall 3\r\n<ID01><RPZ>\r\n");
// These are the exact error texts. The status log shows unableLine after a further "**ERROR-", and
// the error log must not double that prefix.
const QString unableLine = QStringLiteral("**ERROR-UNable to make connection.");
const QString noAckLine = QStringLiteral("**Possible ERROR-NO Ack from Sign.");

// Simulated signs listen on 127.0.2.x, and each test chooses its own host byte.
QString simAddress(int host)
{
    return QStringLiteral("127.0.2.%1").arg(host);
}

// Nothing listens here: connections are refused at once.
QString refusedAddress(int n)
{
    // Adding 100 keeps refusing addresses (101 and up) apart from the hosts used by the simulated
    // signs.
    return QStringLiteral("127.0.2.%1").arg(100 + n);
}

// Seven refusing signs S1 to S7 get the item, with another queued behind it;
// `removedAt` becomes the virtual time at which the item leaves the queue.
void dispatchToSevenRefusing(DeliveryFixture &f, qint64 &removedAt)
{
    // Seven recipients S1 to S7, followed by the empty line a saved list ends with.
    QStringList lines;
    for (int n = 1; n <= 7; ++n)
        lines.append(f.recipient(QStringLiteral("S%1").arg(n), refusedAddress(n)));
    lines.append(QString());
    f.setList(f.core->automaticList, lines);
    // A second item is queued behind the first, so the first item leaving shows as the count
    // dropping from 2 to 1.
    f.core->incomingBuffer.append(alertItem);
    f.core->incomingBuffer.append(QStringLiteral("<ID01><RPA>\r\n"));
    // Records only the first time the count reaches 1. The lambda holds f and removedAt by
    // reference, so both must outlive the delivery, as locals of the calling test do.
    QObject::connect(&f.core->incomingBuffer, &IncomingBuffer::itemsChanged, [&f, &removedAt] {
        if (removedAt < 0 && f.core->incomingBuffer.count() == 1)
            removedAt = f.clock.monotonicMs();
    });
    f.core->automaticDelivery.dispatchBufferHead();
}

// The result line of a delivery that none of the seven took.
QString failedAtSevenRefusing()
{
    // Each missed sign is listed as "address (name)", separated by commas, followed by the count
    // of signs that took the item.
    QStringList missed;
    for (int n = 1; n <= 7; ++n)
        missed.append(QStringLiteral("%1 (S%2)").arg(refusedAddress(n)).arg(n));
    return QStringLiteral("Failed: ") + missed.join(QStringLiteral(", "))
        + QStringLiteral(" \u2014 0 of 7 signs have it");
}

} // namespace

class TestDelivery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void socketStateTable_data();
    void socketStateTable();
    void socketStateFromSocket_data();
    void socketStateFromSocket();
    void extractAddress_data();
    void extractAddress();

    void allSignsAcknowledge();
    void walkedLines_data();
    void walkedLines();
    void replyJudgement_data();
    void replyJudgement();
    void refusingSign();
    void hostNameRecipient();
    void silentSignIsRetried_data();
    void silentSignIsRetried();
    void refusingSignsEndByJudgement();
    void masterTimeOutEndsRetry();
    void deliveryWithoutSessionEnds_data();
    void deliveryWithoutSessionEnds();
    void newWalkTakesOver();
    void staleNoConnectLeavesNewerWait();
    void noSignToSendTo_data();
    void noSignToSendTo();
    void floodedReplyIsBounded();
    void errorLineNamesSignWithoutPeer();
    void fullManualLogNoticeWaitsForCompletion();

private:
    // Returns true when SignSim is unavailable. Tests that need live simulated signs skip on it;
    // tests that use only refused addresses or their own QTcpServer run anyway.
    static bool skipWithoutSimulator();
};

bool TestDelivery::skipWithoutSimulator()
{
    return !SignSim::isAvailable();
}

void TestDelivery::socketStateTable_data()
{
    // Maps each socket state value 0 to 9 to its indicator text and colour. Value 3 has no text
    // but still shows yellow.
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<StatusColor>("color");
    QTest::newRow("0") << 0 << QStringLiteral("Default Closed") << StatusColor::Red;
    QTest::newRow("1") << 1 << QStringLiteral("Open") << StatusColor::Green;
    QTest::newRow("2") << 2 << QStringLiteral("Listening") << StatusColor::Yellow;
    QTest::newRow("3") << 3 << QString() << StatusColor::Yellow;
    QTest::newRow("4") << 4 << QStringLiteral("Resolving Host") << StatusColor::Yellow;
    QTest::newRow("5") << 5 << QStringLiteral("Host Resolved") << StatusColor::Yellow;
    QTest::newRow("6") << 6 << QStringLiteral("Connecting") << StatusColor::Yellow;
    QTest::newRow("7") << 7 << QStringLiteral("Connected") << StatusColor::Green;
    QTest::newRow("8") << 8 << QStringLiteral("Peer is Closing the Connection") << StatusColor::Red;
    QTest::newRow("9") << 9 << QStringLiteral("Error") << StatusColor::Red;
}

void TestDelivery::socketStateTable()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(StatusColor, color);
    QCOMPARE(SocketState::indicatorText(value), text);
    QCOMPARE(SocketState::indicatorColor(value), color);
}

void TestDelivery::socketStateFromSocket_data()
{
    // Unconnected is split by the last error: refused gives 9, a peer close gives 8, and no error
    // gives 0. Host lookup gives 4, or 5 once the host is found. Closing gives 8, the same as a
    // peer close.
    QTest::addColumn<QAbstractSocket::SocketState>("state");
    QTest::addColumn<QAbstractSocket::SocketError>("error");
    QTest::addColumn<bool>("hostFound");
    QTest::addColumn<int>("value");
    const auto none = QAbstractSocket::UnknownSocketError;
    QTest::newRow("never used") << QAbstractSocket::UnconnectedState << none << false << 0;
    QTest::newRow("refused") << QAbstractSocket::UnconnectedState << QAbstractSocket::ConnectionRefusedError
                             << false << 9;
    QTest::newRow("peer closed") << QAbstractSocket::UnconnectedState
                                 << QAbstractSocket::RemoteHostClosedError << false << 8;
    QTest::newRow("looking up") << QAbstractSocket::HostLookupState << none << false << 4;
    QTest::newRow("host found") << QAbstractSocket::HostLookupState << none << true << 5;
    QTest::newRow("connecting") << QAbstractSocket::ConnectingState << none << false << 6;
    QTest::newRow("connected") << QAbstractSocket::ConnectedState << none << false << 7;
    QTest::newRow("bound") << QAbstractSocket::BoundState << none << false << 1;
    QTest::newRow("listening") << QAbstractSocket::ListeningState << none << false << 2;
    QTest::newRow("closing") << QAbstractSocket::ClosingState << none << false << 8;
}

void TestDelivery::socketStateFromSocket()
{
    QFETCH(QAbstractSocket::SocketState, state);
    QFETCH(QAbstractSocket::SocketError, error);
    QFETCH(bool, hostFound);
    QFETCH(int, value);
    QCOMPARE(static_cast<int>(SocketState::fromSocket(state, error, hostFound)), value);
}

void TestDelivery::extractAddress_data()
{
    QTest::addColumn<QString>("entry");
    // What the session lines show for the slot's address; empty: no sign, no session.
    QTest::addColumn<QString>("address");
    QTest::newRow("recipient") << QStringLiteral("#Lobby;127.0.0.9*") << QStringLiteral("127.0.0.9\r\n");
    QTest::newRow("group member") << QStringLiteral("$North@#Gate;10.1.2.3**")
                                  << QStringLiteral("10.1.2.3\r\n");
    // Without a semicolon the line has no sign, so no session is made for it.
    QTest::newRow("no semicolon") << QStringLiteral("#Lobby 127.0.0.9*") << QString();
    QTest::newRow("empty line") << QString() << QString();
    // With a semicolon but no usable asterisk there is still a sign, but its address line is only
    // a CR LF.
    QTest::newRow("no asterisk") << QStringLiteral("#Lobby;127.0.0.9") << QStringLiteral("\r\n");
    QTest::newRow("asterisk first") << QStringLiteral("*#Lobby;127.0.0.9") << QStringLiteral("\r\n");
    // The address runs to the first asterisk, and a further semicolon inside it is dropped:
    // "127.0.;0.9*x*" gives 127.0.0.9.
    QTest::newRow("second semicolon kept out")
        << QStringLiteral("#A;127.0.;0.9*x*") << QStringLiteral("127.0.0.9\r\n");
}

void TestDelivery::extractAddress()
{
    QFETCH(QString, entry);
    QFETCH(QString, address);
    SlotRecord record;
    record.setSign(RecipientLines::parse(entry));
    QCOMPARE(record.hasSign, !address.isEmpty());
    if (record.hasSign) {
        QCOMPARE(record.addressLine(), address);
        // The CR LF belongs only to addressLine. The stored address itself never holds one.
        QVERIFY(!record.address.contains(QLatin1Char('\r')));
    }
}

void TestDelivery::allSignsAcknowledge()
{
    if (skipWithoutSimulator())
        QSKIP(qPrintable(test::signSimMissingReason()));
    DeliveryFixture f;
    SignSim &a = f.addSign(simAddress(2)), &b = f.addSign(simAddress(3)), &c = f.addSign(simAddress(4));
    QVERIFY(f.startSigns());
    auto &delivery = f.core->automaticDelivery;
    f.dispatchTo({ a.address(), b.address(), c.address() }, alertItem);
    // While the delivery runs, the item stays counted in the buffer and is shown as in process.
    QCOMPARE(f.core->incomingBuffer.countLabel.text(), QStringLiteral("1"));
    QCOMPARE(f.core->incomingBuffer.itemInProcess.text(), alertItem);
    for (SignSim *sim : { &a, &b, &c }) {
        QVERIFY(sim->waitForReceived(alertItem.toLatin1()));
        QVERIFY(sim->waitForReplies(1));
    }
    // Replies arrive from other processes, so the check is polled until all three slots are
    // acknowledged.
    QTRY_VERIFY(delivery.path.record(1).acknowledged && delivery.path.record(2).acknowledged
                && delivery.path.record(3).acknowledged);
    QVERIFY(!delivery.path.isWalking());
    // With three walked slots the index ends at 4, one past the last slot.
    QCOMPARE(delivery.progressLabel.text(), QStringLiteral("NumInstances= 3  Index= 4"));

    const QString status = f.core->logs.autoStatus.text();
    QCOMPARE(f.countLines(status, QStringLiteral(" - Connected - ")), 3);
    QCOMPARE(f.countLines(status, QStringLiteral(" - <ID01><PZ><CB>FIRE Hall 3")), 3);
    QCOMPARE(f.countLines(f.core->logs.autoReplies.text(), QStringLiteral(" - OK - ")), 3);

    // Each sign was judged at its reply, so the last reply ended the delivery:
    // no 15 s wait for the close timers.
    QTRY_COMPARE(f.core->incomingBuffer.count(), 0);
    QCOMPARE(f.core->incomingBuffer.countLabel.text(), QStringLiteral("0"));
    QVERIFY(f.core->incomingBuffer.itemInProcess.text().isEmpty());
    // No timer is left active, which shows that the close timers were stopped at each reply.
    QCOMPARE(f.clock.activeTimerCount(), 0);
    QCOMPARE(f.errorWindow.size(), 0);
    QVERIFY(!delivery.isHoldingOff());
    QVERIFY(f.root.bytes(QStringLiteral("MV/MVAutoLog1.txt")).contains("Connected - "));
    QVERIFY(f.core->logs.errorText.text().isEmpty());
}

void TestDelivery::walkedLines_data()
{
    QTest::addColumn<bool>("trailingEmptyLine");
    QTest::addColumn<QString>("progress");
    // Both rows expect the same progress, so a trailing empty line is not walked as a slot.
    QTest::newRow("saved file with empty last line") << true << QStringLiteral("NumInstances= 2  Index= 3");
    QTest::newRow("hand-written file, last line a sign")
        << false << QStringLiteral("NumInstances= 2  Index= 3");
}

void TestDelivery::walkedLines()
{
    if (skipWithoutSimulator())
        QSKIP(qPrintable(test::signSimMissingReason()));
    QFETCH(bool, trailingEmptyLine);
    QFETCH(QString, progress);
    DeliveryFixture f;
    SignSim &a = f.addSign(simAddress(2)), &b = f.addSign(simAddress(3));
    QVERIFY(f.startSigns());
    QStringList lines { f.recipient(QStringLiteral("A"), a.address()),
                        f.recipient(QStringLiteral("B"), b.address()) };
    if (trailingEmptyLine)
        lines.append(QString());
    f.setList(f.core->automaticList, lines);
    f.core->incomingBuffer.append(alertItem);
    f.core->automaticDelivery.dispatchBufferHead();
    // The last sign of the list is alerted either way.
    QVERIFY(a.waitForReceived(alertItem.toLatin1()));
    QVERIFY(b.waitForReceived(alertItem.toLatin1()));
    QCOMPARE(f.core->automaticDelivery.progressLabel.text(), progress);
}

void TestDelivery::replyJudgement_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<bool>("acknowledged");
    // The mode is passed to the simulator, and pieces is how many writes its reply takes. Only a
    // plain OK acknowledges. A resend request, even with OK in the same piece, or an O and a K
    // split over two pieces, does not.
    QTest::newRow("OK") << QStringLiteral("ok") << 1 << true;
    QTest::newRow("Resend") << QStringLiteral("resend") << 1 << false;
    QTest::newRow("Resend and OK in one piece") << QStringLiteral("resend-ok") << 1 << false;
    QTest::newRow("O and K in two pieces") << QStringLiteral("split-ok") << 2 << false;
}

void TestDelivery::replyJudgement()
{
    if (skipWithoutSimulator())
        QSKIP(qPrintable(test::signSimMissingReason()));
    QFETCH(QString, mode);
    QFETCH(int, pieces);
    QFETCH(bool, acknowledged);
    DeliveryFixture f;
    SignSim &sim = f.addSign(simAddress(5), { QStringLiteral("--reply"), mode });
    QVERIFY(f.startSigns());
    auto &path = f.core->automaticDelivery.path;
    f.dispatchTo({ sim.address() }, alertItem);
    QVERIFY(sim.waitForReplies(pieces));
    // Each piece is a line of its own in the reply log.
    QTRY_COMPARE(f.countLines(f.core->logs.autoReplies.text(), sim.address() + QStringLiteral(" - ")),
                 pieces);
    QCOMPARE(path.record(1).acknowledged, acknowledged);
    QCOMPARE(path.record(1).resendAsked, mode.startsWith(QLatin1String("resend")));

    // Once the 15 s close timer has fired, an unacknowledged sign is marked notAcknowledged, a
    // retry is pending and the retry notice is shown.
    QVERIFY(f.advance(15000));
    QCOMPARE(path.record(1).notAcknowledged, !acknowledged);
    QCOMPARE(path.retries().errorPending(), !acknowledged);
    QCOMPARE(f.core->automaticDelivery.retryNotice.isVisible(), !acknowledged);
}

void TestDelivery::refusingSign()
{
    if (skipWithoutSimulator())
        QSKIP(qPrintable(test::signSimMissingReason()));
    DeliveryFixture f;
    SignSim &a = f.addSign(simAddress(2));
    QVERIFY(f.startSigns());
    auto &path = f.core->automaticDelivery.path;
    f.dispatchTo({ a.address(), refusedAddress(1) }, alertItem);
    QVERIFY(a.waitForReceived(alertItem.toLatin1()));
    // Lets the queued socket events run so that the refusal of slot 2 is seen.
    QVERIFY(f.settle());
    // Refused, and still waiting: only the no-connect timer ends the wait.
    QTRY_COMPARE(path.waitingSlot(), 2);
    QCOMPARE(path.indicator.text(), QStringLiteral("Error"));
    // Counts the status lines before the wait, to measure how many the wait adds.
    const int linesBefore = static_cast<int>(path.statusLog().text().count(QStringLiteral("\r\n")));

    // The no-connect timer is due at 3 s. The walk is still waiting at 2.5 s and has moved on
    // after a further 0.5 s.
    QVERIFY(f.advance(2500));
    QCOMPARE(path.waitingSlot(), 2);
    QVERIFY(f.advance(500));
    QCOMPARE(path.waitingSlot(), 0);
    QVERIFY(!path.isWalking());
    const QString status = path.statusLog().text();
    // The status log shows the refused address, then the error on an indented line.
    QVERIFY(status.contains(refusedAddress(1) + QStringLiteral("\r\n **ERROR-") + unableLine));
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), unableLine), 1);
    QVERIFY(!f.core->logs.errorText.text().contains(QStringLiteral("**ERROR-**ERROR-")));
    // A refused sign is notConnected at once. It becomes notAcknowledged only when its close timer
    // fires, 15 s later.
    QVERIFY(path.record(2).notConnected);
    QVERIFY(!path.record(2).notAcknowledged);
    // A three-second wait writes a handful of state lines, not one per spin.
    const int linesAfter = static_cast<int>(status.count(QStringLiteral("\r\n")));
    QVERIFY2(linesAfter - linesBefore < 20, qPrintable(QString::number(linesAfter - linesBefore)));
    // Only the sign that took the message is reported connected.
    QCOMPARE(f.countLines(status, QStringLiteral(" - Connected - ")), 1);
    // The empty field between the dashes is the peer address that a refused sign never had.
    QCOMPARE(f.countLines(status, QStringLiteral(" -  - Not Connected - ")), 1);

    QVERIFY(f.advance(15000));
    QVERIFY(path.record(2).notAcknowledged);
    QVERIFY(f.core->automaticDelivery.retryNotice.isVisible());
}

void TestDelivery::hostNameRecipient()
{
    if (skipWithoutSimulator())
        QSKIP(qPrintable(test::signSimMissingReason()));
    const QString noLocalhost = test::localhostProblem();
    QVERIFY2(noLocalhost.isEmpty(), qPrintable(noLocalhost));
    DeliveryFixture f;
    SignSim &a = f.addSign(QStringLiteral("127.0.0.1"));
    QVERIFY(f.startSigns());
    auto &path = f.core->automaticDelivery.path;
    f.dispatchTo({ QStringLiteral("localhost") }, alertItem);
    // The name is looked up while the walk waits.
    QCOMPARE(path.waitingSlot(), 1);
    QVERIFY(a.waitForReceived(alertItem.toLatin1()));
    QVERIFY(f.waitAcknowledged(path, { 1 }));

    // Newest first: the wait showed each step of the connection once.
    const QString status = path.statusLog().text();
    const qsizetype resolving = status.indexOf(QStringLiteral("  Resolving Host\r\n"));
    const qsizetype resolved = status.indexOf(QStringLiteral("  Host Resolved\r\n"));
    const qsizetype connecting = status.indexOf(QStringLiteral("  Connecting\r\n"));
    const qsizetype connected = status.indexOf(QStringLiteral(" 127.0.0.1 Connected\r\n"));
    // Because the newest line comes first, each later state sits earlier in the text: connected
    // before connecting, before resolved, before resolving.
    QVERIFY2(connected >= 0 && connected < connecting && connecting < resolved && resolved < resolving,
             qPrintable(status));
    QCOMPARE(f.countLines(status, QStringLiteral(" - 127.0.0.1 - Connected - ")), 1);
    QCOMPARE(f.countLines(f.core->logs.autoReplies.text(), QStringLiteral(" - 127.0.0.1 - OK - ")), 1);
}

void TestDelivery::silentSignIsRetried_data()
{
    QTest::addColumn<bool>("answersOnRetry");
    QTest::newRow("retry acknowledged") << true;
    QTest::newRow("silent again") << false;
}

void TestDelivery::silentSignIsRetried()
{
    if (skipWithoutSimulator())
        QSKIP(qPrintable(test::signSimMissingReason()));
    QFETCH(bool, answersOnRetry);
    DeliveryFixture f;
    SignSim &a = f.addSign(simAddress(2)),
            &b = f.addSign(simAddress(3), { QStringLiteral("--reply"), QStringLiteral("silent") }),
            &c = f.addSign(simAddress(4));
    QVERIFY(f.startSigns());
    auto &delivery = f.core->automaticDelivery;
    f.dispatchTo({ a.address(), b.address(), c.address() }, alertItem);
    QVERIFY(a.waitForReplies(1) && c.waitForReplies(1));
    QVERIFY(b.waitForReceived(alertItem.toLatin1()));
    QTRY_VERIFY(delivery.path.record(1).acknowledged && delivery.path.record(3).acknowledged);

    // After the 15 s close timers the notice is cyan, the silent sign is notAcknowledged, and the
    // item stays in the buffer.
    QVERIFY(f.advance(15000));
    QVERIFY(delivery.retryNotice.isVisible());
    QCOMPARE(delivery.retryNotice.text(), QStringLiteral("Making Another Attempt To Send Message"));
    QCOMPARE(delivery.retryNotice.color(), StatusColor::Cyan);
    QVERIFY(delivery.path.record(2).notAcknowledged);
    QCOMPARE(f.core->incomingBuffer.count(), 1);
    // First pass: no-acknowledgement is not an error line yet.
    QVERIFY(!f.core->logs.errorText.text().contains(noAckLine));
    // Tells the simulated sign to answer with OK from now on, so the retry can be acknowledged.
    if (answersOnRetry)
        QVERIFY(b.command(QStringLiteral("reply ok")));

    // Five seconds later the retry starts, and the notice turns green. The silent sign gets a
    // second connection, and its received bytes now hold two copies of the item.
    QVERIFY(f.advance(5000));
    QCOMPARE(delivery.retryNotice.color(), StatusColor::Green);
    QVERIFY(b.waitForConnections(2));
    QVERIFY(b.waitForReceived((alertItem + alertItem).toLatin1()));
    if (answersOnRetry)
        QTRY_VERIFY(delivery.path.record(2).acknowledged);
    QCOMPARE(delivery.path.retries().retriedCount(), qint16(1));
    if (answersOnRetry) {
        // Judged at its answer: the retry ends there, not 15 s later.
        QTRY_COMPARE(f.core->incomingBuffer.count(), 0);
    } else {
        // When the sign stays silent, the retry waits out its own 15 s close timer: the item is
        // still there at 14.5 s and gone at 15 s.
        QVERIFY(delivery.path.retries().retryActive());
        QVERIFY(f.advance(14500));
        QCOMPARE(f.core->incomingBuffer.count(), 1);
        QVERIFY(f.advance(500));
    }
    QCOMPARE(f.core->incomingBuffer.count(), 0);
    QVERIFY(!delivery.retryNotice.isVisible());
    // The error window and the no-acknowledgement line appear only when the retry fails too.
    QCOMPARE(f.errorWindow.size(), answersOnRetry ? 0 : 1);
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), noAckLine), answersOnRetry ? 0 : 1);
    // Only the silent sign was opened a second time.
    QCOMPARE(a.connectionCount(), 1);
    QCOMPARE(b.connectionCount(), 2);
    QCOMPARE(c.connectionCount(), 1);
    // Every sign took its connection: none reads as unconnected, and the signs
    // the retry left alone are named on their lines.
    const QString status = f.core->logs.autoStatus.text();
    QCOMPARE(f.countLines(status, QStringLiteral(" - Not Connected - ")), 0);
    QCOMPARE(f.countLines(status, a.address() + QStringLiteral(" - Connected - ")), 2);
    QCOMPARE(f.countLines(status, c.address() + QStringLiteral(" - Connected - ")), 2);
    QVERIFY(!f.root.bytes(QStringLiteral("MV/MVAutoLog1.txt")).contains("Not Connected"));
}

void TestDelivery::refusingSignsEndByJudgement()
{
    // Seven refusing signs: every connection is started at once, so the retry
    // walk is over long before the first retried close and every retried
    // session is counted; the delivery ends by judgement, not by the master time-out.
    DeliveryFixture f;
    auto &delivery = f.core->automaticDelivery;
    qint64 removedAt = -1;
    dispatchToSevenRefusing(f, removedAt);
    // Every no-connect timer fires at 3 s, every close timer at 18 s.
    QVERIFY(f.advance(3000));
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), unableLine), 7);
    // At 18 s the close timers have fired and the retry is scheduled, shown in cyan. At 23 s it
    // starts, shown in green, with all seven signs retried.
    QVERIFY(f.advance(15000));
    QCOMPARE(delivery.retryNotice.color(), StatusColor::Cyan);
    QVERIFY(f.advance(5000));
    QCOMPARE(delivery.retryNotice.color(), StatusColor::Green);
    QCOMPARE(delivery.path.retries().retriedCount(), qint16(7));
    QVERIFY(delivery.path.retries().retryActive());
    QVERIFY(f.advance(17500));
    QCOMPARE(removedAt, qint64(-1));
    QVERIFY(f.advance(500));
    // The retry started at 23 s, its no-connect timers fired at 26 s and its close timers at 41 s,
    // and that is when the item leaves: 41000 ms.
    QCOMPARE(removedAt, qint64(41000));
    QCOMPARE(f.errorWindow.size(), 1);
    QCOMPARE(delivery.path.result.text(), failedAtSevenRefusing());
    QVERIFY(!delivery.masterTimer()->isActive());
    // After a failed delivery the master timer is stopped and the next dispatch is held off.
    QVERIFY(delivery.isHoldingOff());
    // Each of the two passes writes one unable line per sign: 7 times 2 is 14.
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), unableLine), 14);
}

void TestDelivery::masterTimeOutEndsRetry()
{
    // A retried session that is never judged (its timers stopped from
    // outside): the retry never counts out and only the master time-out ends it.
    DeliveryFixture f;
    auto &delivery = f.core->automaticDelivery;
    qint64 removedAt = -1;
    dispatchToSevenRefusing(f, removedAt);
    // At 20 s the retry is scheduled, shown in cyan. At 23.5 s it is running, shown in green, as
    // retry number 1.
    QVERIFY(f.advance(20000));
    QCOMPARE(delivery.retryNotice.color(), StatusColor::Cyan);
    QVERIFY(f.advance(3500));
    QCOMPARE(delivery.retryNotice.color(), StatusColor::Green);
    QCOMPARE(delivery.path.retries().retryNumber(), qint16(1));
    // At 26.5 s the no-connect timer of slot 4 has fired. Stopping that slot's timers means its
    // close never comes, so it is never judged.
    QVERIFY(f.advance(3000));
    QVERIFY(delivery.path.record(4).notConnected);
    delivery.path.stopSlotTimers(4);
    // At 63.5 s the item is still queued, although the other retried slots closed long before.
    QVERIFY(f.advance(37000));
    QCOMPARE(removedAt, qint64(-1));
    QVERIFY(delivery.path.retries().retryActive());
    QVERIFY(delivery.path.retries().retriedFinished() < delivery.path.retries().retriedCount());

    QVERIFY(f.advance(20000));
    // 60 ticks from the retry's scheduling at 18 s.
    QVERIFY2(removedAt >= 77000 && removedAt <= 79000, qPrintable(QString::number(removedAt)));
    QCOMPARE(f.errorWindow.size(), 1);
    // Cut off by the time-out, the delivery still tells which signs missed the alert.
    QCOMPARE(delivery.path.result.text(), failedAtSevenRefusing());
    QCOMPARE(delivery.path.result.color(), StatusColor::Red);
    // The time-out also resets the retry number and the master count to zero.
    QCOMPARE(delivery.path.retries().retryNumber(), qint16(0));
    QCOMPARE(delivery.path.retries().masterCount(), qint16(0));
    QVERIFY(!delivery.retryNotice.isVisible());
    QVERIFY(!delivery.masterTimer()->isActive());
    QVERIFY(delivery.isHoldingOff());
}

void TestDelivery::deliveryWithoutSessionEnds_data()
{
    QTest::addColumn<bool>("withSign");
    QTest::addColumn<QStringList>("tail");
    QTest::addColumn<int>("endsAfterMs");
    // Ends at the one sign's acknowledgement.
    QTest::newRow("last walked line without address")
        << true << QStringList { QStringLiteral("#Lobby sign"), QString() } << 0;
    QTest::newRow("no line with an address")
        << false << QStringList { QStringLiteral("#Lobby sign"), QString() } << 0;
    // An empty group walks no slot at all, so nothing will ever finish the item.
    QTest::newRow("empty group: the item waits") << false << QStringList() << -1;
}

void TestDelivery::deliveryWithoutSessionEnds()
{
    if (skipWithoutSimulator())
        QSKIP(qPrintable(test::signSimMissingReason()));
    QFETCH(bool, withSign);
    QFETCH(QStringList, tail);
    QFETCH(int, endsAfterMs);
    DeliveryFixture f;
    SignSim &sim = f.addSign(simAddress(6));
    QVERIFY(f.startSigns());
    auto &delivery = f.core->automaticDelivery;
    QStringList lines;
    if (withSign)
        lines.append(f.recipient(QStringLiteral("A"), sim.address()));
    lines += tail;
    f.setList(f.core->automaticList, lines);
    f.core->incomingBuffer.append(alertItem);
    f.core->incomingBuffer.append(QStringLiteral("<ID01><RPA>\r\n"));
    delivery.dispatchBufferHead();
    if (withSign) {
        QVERIFY(sim.waitForReplies(1));
        QVERIFY(f.waitAcknowledged(delivery.path, { 1 }));
    }
    // Only a positive wait advances the clock here; the rows with 0 skip this step.
    if (endsAfterMs > 0) {
        QVERIFY(f.advance(endsAfterMs - 500));
        QCOMPARE(f.core->incomingBuffer.count(), 2);
        QVERIFY(f.advance(500));
    }
    // Two minutes later both items are still there, the first is still in process, and no timer is
    // active that could end it.
    if (endsAfterMs < 0) {
        QVERIFY(f.advance(120000));
        QCOMPARE(f.core->incomingBuffer.count(), 2);
        QCOMPARE(f.core->incomingBuffer.itemInProcess.text(), alertItem);
        QCOMPARE(f.clock.activeTimerCount(), 0);
        return;
    }
    // The delivered head is removed and the second item becomes the new head.
    QCOMPARE(f.core->incomingBuffer.count(), 1);
    QCOMPARE(f.core->incomingBuffer.head(), QStringLiteral("<ID01><RPA>\r\n"));
    QVERIFY(delivery.isHoldingOff());
    // An entry without address still writes its state and session lines.
    if (!tail.isEmpty())
        QVERIFY(f.core->logs.autoStatus.text().contains(QStringLiteral(" -  - Not Connected - ")));
}

void TestDelivery::newWalkTakesOver()
{
    if (skipWithoutSimulator())
        QSKIP(qPrintable(test::signSimMissingReason()));
    DeliveryFixture f;
    SignSim &sim = f.addSign(simAddress(2));
    QVERIFY(f.startSigns());
    auto &delivery = f.core->automaticDelivery;
    // Slot 1 refuses the connection and slot 2 is the simulated sign, so the first walk waits on
    // slot 1 until its 3 s no-connect timer.
    f.dispatchTo({ refusedAddress(1), sim.address() }, alertItem);
    QVERIFY(f.advance(1000));
    QCOMPARE(delivery.path.waitingSlot(), 1);
    // A new walk of the group starts while the first still waits.
    delivery.deliverToGroup();
    QVERIFY(f.settle());
    QCOMPARE(delivery.path.waitingSlot(), 1);

    // At 4 s both walks have passed their no-connect timers.
    QVERIFY(f.advance(3000));
    // Each walk sent to the second sign at once, without waiting for the first.
    QVERIFY(sim.waitForConnections(2));
    QTest::qWait(300);
    // The older walk went no further: no third connection, one no-connect.
    QCOMPARE(sim.connectionCount(), 2);
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), unableLine), 1);
}

void TestDelivery::staleNoConnectLeavesNewerWait()
{
    DeliveryFixture f;
    auto &delivery = f.core->automaticDelivery;
    // No simulator is needed: both addresses refuse at once, and only the timers decide the
    // outcome.
    f.dispatchTo({ refusedAddress(1), refusedAddress(2) }, alertItem);
    QVERIFY(f.advance(1000));
    QCOMPARE(delivery.path.waitingSlot(), 1);
    // A newer walk to a shorter group waits on slot 1 until 4 s; slot 2 is
    // left to its timer of the older walk, due at 3 s.
    f.setGroup({ refusedAddress(1) });
    delivery.deliverToGroup();
    QVERIFY(f.advance(2500));
    // The older slot's timer fired; the newer wait is not cut short by it.
    QVERIFY(delivery.path.record(2).notConnected);
    QVERIFY(!delivery.path.record(1).notConnected);
    QCOMPARE(delivery.path.waitingSlot(), 1);
    QVERIFY(f.advance(1000));
    QCOMPARE(delivery.path.waitingSlot(), 0);
    QVERIFY(delivery.path.record(1).notConnected);
}

void TestDelivery::noSignToSendTo_data()
{
    QTest::addColumn<bool>("manual");
    QTest::newRow("automatic group") << false;
    QTest::newRow("manual outgoing list") << true;
}

void TestDelivery::noSignToSendTo()
{
    QFETCH(bool, manual);
    DeliveryFixture f;
    // A group line, a name with no address and an empty line: no line gives a sign to send to.
    const QStringList lines { QStringLiteral("$North"), QStringLiteral("#Lobby sign"), QString() };
    if (manual) {
        f.setList(f.core->outgoingList, lines);
        f.core->composer.outgoingText.setText(alertItem);
        // The manual path goes through the composer text and the send action, not through the
        // buffer.
        f.core->manualDelivery.sendAction.trigger();
    } else {
        f.setList(f.core->automaticList, lines);
        f.core->incomingBuffer.append(alertItem);
        f.core->automaticDelivery.dispatchBufferHead();
        // In the automatic case the item leaves the buffer at once instead of waiting for a timer.
        QCOMPARE(f.core->incomingBuffer.count(), 0);
    }
    // Nothing was sent, and the operator is told so.
    const QString errors = f.core->logs.errorText.text();
    QCOMPARE(f.countLines(errors, QStringLiteral("**ERROR-no sign to send to")), 1);
    // Only errors from a manual send start with "ManualSend-".
    QCOMPARE(errors.startsWith(QLatin1String("ManualSend-")), manual);
    QCOMPARE(f.errorWindow.size(), 1);
    QVERIFY(f.root.bytes(QStringLiteral("MV/MVErrorLog1.txt")).contains("no sign to send to"));
}

void TestDelivery::floodedReplyIsBounded()
{
    // A sign that answers with far more than any reply.
    QTcpServer server;
    // A plain QTcpServer stands in for a sign on host 7, port 2000, so no SignSim is needed.
    QVERIFY(server.listen(QHostAddress(simAddress(7)), 2000));
    const QByteArray flood(1024 * 1024, 'x');
    // The acknowledgement comes last, so all of the flood is read first.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket *peer = server.nextPendingConnection();
        peer->write(flood);
        peer->write("OK");
    });
    DeliveryFixture f;
    auto &path = f.core->automaticDelivery.path;
    f.dispatchTo({ simAddress(7) }, alertItem);
    // All of the flood plus the two bytes of "OK" must be counted, which is 1048578 bytes. Reading
    // that much can be slow, so the poll waits up to 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(path.replyBytes(1), qint64(flood.size() + 2), 10000);
    // Judged on all it said, at its acknowledgement; shown only in part.
    QVERIFY(path.record(1).acknowledged);
    const QString dropped
        = QStringLiteral("(%1 more bytes of the reply not shown)").arg(flood.size() + 2 - 4096);
    QCOMPARE(f.countLines(f.core->logs.autoStatus.text(), dropped), 1);
    QCOMPARE(f.countLines(f.core->logs.autoReplies.text(), dropped), 1);
    // Even with 1 MiB received, the status log stays below 16 KiB.
    QVERIFY(f.core->logs.autoStatus.text().size() < 16 * 1024);
    QCOMPARE(f.core->incomingBuffer.count(), 0);
}

void TestDelivery::errorLineNamesSignWithoutPeer()
{
    // A sign that never connects: its no-acknowledgement line in the retry
    // has no peer address to give, so the list line names it.
    DeliveryFixture f;
    f.setList(f.core->automaticList,
              { f.recipient(QStringLiteral("Gate North"), refusedAddress(3)), QString() });
    f.core->incomingBuffer.append(alertItem);
    f.core->automaticDelivery.dispatchBufferHead();
    // The wait covers 3 s no-connect, 15 s close, 5 s before the retry, and the retry's own 3 s
    // and 15 s: 41 s in all.
    QVERIFY(f.advance(3000 + 15000 + 5000 + 3000 + 15000));
    QStringList noAck;
    for (const QString &line : f.core->logs.errorText.text().split(QStringLiteral("\r\n"))) {
        if (line.contains(noAckLine))
            noAck.append(line);
    }
    // The first pass writes no no-acknowledgement line, so exactly one comes from the retry.
    QCOMPARE(noAck.size(), 1);
    QVERIFY2(noAck.first().endsWith(refusedAddress(3) + QStringLiteral(" (Gate North) ") + noAckLine),
             qPrintable(noAck.first()));
}

void TestDelivery::fullManualLogNoticeWaitsForCompletion()
{
    if (skipWithoutSimulator())
        QSKIP(qPrintable(test::signSimMissingReason()));
    DeliveryFixture f;
    SignSim &a = f.addSign(simAddress(2));
    QVERIFY(f.startSigns());
    auto &delivery = f.core->automaticDelivery;
    f.setGroup({ a.address() });
    // The manual log is made 10 bytes over the size limit, so the next completion finds it too
    // large.
    f.root.write(QStringLiteral("MV/MVManLog1.txt"), QByteArray(Logs::FileSizeLimit + 10, 'm'));
    // What completion had done by the time the warning came up.
    bool holdOffAtNotice = false;
    QByteArray autoLogAtNotice;
    QByteArray errorLogAtNotice;
    // Captures the hold-off and both log files at the moment a dialog appears, to see what
    // completion had already done.
    f.dialogs.onShown = [&](const test::ScriptedDialogs::Shown &) {
        holdOffAtNotice = delivery.isHoldingOff();
        autoLogAtNotice = f.root.bytes(QStringLiteral("MV/MVAutoLog1.txt"));
        errorLogAtNotice = f.root.bytes(QStringLiteral("MV/MVErrorLog1.txt"));
    };
    // An earlier error line lets the test see whether the error log was written before the
    // warning.
    f.core->logs.addErrorLine(QStringLiteral("earlier error"));
    // Two items are queued, so a second delivery follows once the hold-off is over.
    f.core->incomingBuffer.append(alertItem);
    f.core->incomingBuffer.append(alertItem);

    delivery.dispatchBufferHead();
    QVERIFY(a.waitForReplies(1));
    QVERIFY(f.advance(15000));
    QCOMPARE(f.core->incomingBuffer.count(), 1);
    QTRY_COMPARE(f.dialogs.notices().size(), 1);
    QCOMPARE(f.dialogs.notices().constFirst().title, QStringLiteral("MVManLog1.txt is getting too large!"));
    // When the warning appeared, the hold-off had begun and both logs were on disk, so the warning
    // waits for completion.
    QVERIFY(holdOffAtNotice);
    QVERIFY(autoLogAtNotice.contains(" - Connected - "));
    QVERIFY(errorLogAtNotice.contains("earlier error"));

    // The second delivery, after the hold-off, finds the file still over the
    // limit: no new warning.
    for (int tick = 0; tick < AutomaticDelivery::HoldOffTicks; ++tick)
        delivery.holdOffTick();
    QVERIFY(a.waitForReplies(2));
    QVERIFY(f.advance(15000));
    QCOMPARE(f.core->incomingBuffer.count(), 0);
    // Runs the posted events so that a second warning, if one were queued, would show up before
    // the count is checked.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.dialogs.notices().size(), 1);
    QVERIFY(f.dialogs.messages().isEmpty());
}

QTEST_GUILESS_MAIN(TestDelivery)
#include "tst_delivery.moc"
