#include "PtyPair.h"
#include "SerialRig.h"
#include "sign/SignProtocol.h"

#include <QtTest>
#include <chrono>
#include <thread>

using vantrel::StatusColor;
using vantrel::test::SerialRig;

namespace {

QByteArray letters(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>('a' + i % 26));
    return bytes;
}

// Nothing more reaches the far end within a short real-time wait.
QByteArray straggling(SerialRig &rig)
{
    return rig.pty.receive(1, 300);
}

// All that reaches the far end: one acknowledgement is nine bytes, then silence.
QByteArray farEndGets(SerialRig &rig)
{
    const QByteArray first = rig.pty.receive(9);
    return first + straggling(rig);
}

// Virtual time until the loop has handed on `count` alerts in all; -1 if it never does.
qint64 msUntilAlerts(SerialRig &rig, int count, int maxMs = 60000)
{
    const qint64 from = rig.clock.monotonicMs();
    return rig.runUntilAlerts(count, maxMs) ? rig.clock.monotonicMs() - from : -1;
}

// The loop hears of the bytes within the first step or two of the rig.
bool isOneSettle(qint64 ms)
{
    return ms >= vantrel::ReceiveLoop::SettleMs && ms <= vantrel::ReceiveLoop::SettleMs + 20;
}

// A cable that lags: what the far end sends now reaches the port's line only
// after a pause in real time, whatever the program's clock does meanwhile.
class LaggingCable {
public:
    explicit LaggingCable(vantrel::test::PtyPair &pty)
        : m_pty(pty)
    {
        m_pty.holdTransit(true);
    }
    ~LaggingCable()
    {
        if (m_release.joinable())
            m_release.join();
        m_pty.holdTransit(false);
    }
    Q_DISABLE_COPY_MOVE(LaggingCable)

    bool send(const QByteArray &bytes)
    {
        if (!m_pty.send(bytes))
            return false;
        m_release = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_pty.holdTransit(false);
        });
        return true;
    }

private:
    vantrel::test::PtyPair &m_pty;
    std::thread m_release;
};

} // namespace

class TestSerialLoop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SKIP_ALL_WITHOUT_PTY(); }
    void threeBytesNeverStartAnAlert();
    void fourthByteStartsTheSettleAtOnce();
    void bytesHeldBackAreTakenWhenTheHoldEnds();
    void burstBecomesOneAcknowledgedAlert();
    void longBurstIsSplitAt750();
    void secondBurstIsSecondAlert();
    void burstLongerThanTheQueueIsNotLost();
    void bytesArrivingDuringSettleJoinTheAlert();
    void alertStillOnItsWayIsSeenInTime_data();
    void alertStillOnItsWayIsSeenInTime();
    void settleHoldsOnlyTheLoop();
    void settleInterrupted_data();
    void settleInterrupted();
    void alertBytesPassUnfiltered();
    void recordingMarkers_data();
    void recordingMarkers();
    void markerAndAlertInOneSettle();
    void closedPortCollectsNothing();
    void bytesWaitingAtOpenStartTheAlert();
    void reopeningKeepsOneLoop();
    void missingPortShowsErrorOnAllLabels_data();
    void missingPortShowsErrorOnAllLabels();
    void switchingPortsClosesTheOneLeft();
    void vanishedDeviceIsReopened_data();
    void vanishedDeviceIsReopened();
};

void TestSerialLoop::threeBytesNeverStartAnAlert()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    rig.core->serialLink.openMonitor.setEnabled(true);
    rig.core->serialLink.openMonitor.trigger();

    QVERIFY(rig.sendAndSettle("abc"));
    rig.run(60000);
    QVERIFY(rig.items.isEmpty());
    QVERIFY(!rig.core->receiveLoop.isSettling());
    QVERIFY(rig.pty.takeReceived().isEmpty());

    // The fourth byte starts the settle time.
    QVERIFY(rig.sendAndSettle("d"));
    const qint64 took = msUntilAlerts(rig, 1, 5000);
    QVERIFY2(isOneSettle(took), qPrintable(QString::number(took)));
    QCOMPARE(rig.rawAlerts.value(0), QStringLiteral("abcd"));
}

void TestSerialLoop::fourthByteStartsTheSettleAtOnce()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    rig.core->serialLink.chooseReceivePort(0);

    // Only events run from here on; virtual time stands still but for the settle.
    QVERIFY(rig.sendAndSettle("abc"));
    QTRY_COMPARE(rig.core->commPort.rxQue(0), 3);
    QTest::qWait(200);
    QVERIFY(rig.items.isEmpty());
    // Waiting is watching the port: nothing is timed meanwhile.
    QCOMPARE(rig.clock.activeTimerCount(), 0);

    QVERIFY(rig.sendAndSettle("d"));
    QTRY_VERIFY(rig.core->receiveLoop.isSettling());
    QCOMPARE(rig.clock.activeTimerCount(), 1);
    // Nothing is read or answered before the settle time is over.
    rig.clock.advance(vantrel::ReceiveLoop::SettleMs - 1);
    QCoreApplication::processEvents();
    QVERIFY(rig.items.isEmpty());
    QVERIFY(rig.core->receiveLoop.countLabel.text().isEmpty());
    QVERIFY(straggling(rig).isEmpty());
    rig.clock.advance(1);
    QCOMPARE(rig.items.size(), 1);
    QCOMPARE(rig.rawAlerts.at(0), QStringLiteral("abcd"));
    QCOMPARE(rig.clock.monotonicMs(), 4000);
    QCOMPARE(rig.pty.receive(9), vantrel::SignProtocol::serialAcknowledgement());
}

void TestSerialLoop::bytesHeldBackAreTakenWhenTheHoldEnds()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::ReceiveLoop &loop = rig.core->receiveLoop;
    rig.core->serialLink.chooseReceivePort(0);

    // A walk under way: the alert waits in the port, however long.
    loop.setHeld(true);
    QVERIFY(rig.sendAndSettle("<ID01><PZ>held back"));
    QTRY_COMPARE(rig.core->commPort.rxQue(0), 19);
    rig.run(10000);
    QVERIFY(rig.items.isEmpty());
    QVERIFY(!loop.isSettling());

    // No news comes from the port when the walk ends: the bytes are there already.
    loop.setHeld(false);
    QCoreApplication::processEvents();
    QVERIFY(loop.isSettling());
    QCOMPARE(msUntilAlerts(rig, 1), 4000);
    QCOMPARE(rig.rawAlerts.at(0), QStringLiteral("<ID01><PZ>held back"));
    QCOMPARE(rig.pty.receive(9), vantrel::SignProtocol::serialAcknowledgement());
}

void TestSerialLoop::burstBecomesOneAcknowledgedAlert()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    rig.core->serialLink.chooseReceivePort(0);
    QCOMPARE(rig.core->serialLink.monitorStatus.text(),
             QStringLiteral("Comm Port is Open and is ready to receive data."));

    const QByteArray burst = "<ID01><PZ>TEST ALERT";
    QCOMPARE(burst.size(), 20);
    QVERIFY(rig.sendAndSettle(burst));
    const qint64 took = msUntilAlerts(rig, 1);
    QVERIFY2(isOneSettle(took), qPrintable(QString::number(took)));
    rig.run(1000);

    QCOMPARE(rig.items.size(), 1);
    QCOMPARE(rig.rawAlerts.at(0), QString::fromLatin1(burst));
    QCOMPARE(rig.items.at(0), QStringLiteral("<ID01><PZ><CL>TEST ALERT\r\n<ID01><RPZ>\r\n"));
    QCOMPARE(rig.core->receiveLoop.countLabel.text(), QStringLiteral("20 bytes"));

    const QByteArray ack = vantrel::SignProtocol::serialAcknowledgement();
    QCOMPARE(ack.size(), 9);
    QCOMPARE(farEndGets(rig), ack);
}

void TestSerialLoop::longBurstIsSplitAt750()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    rig.core->serialLink.chooseReceivePort(0);

    const QByteArray burst = letters(1000);
    QVERIFY(rig.sendAndSettle(burst));
    const qint64 first = msUntilAlerts(rig, 1);
    QVERIFY2(isOneSettle(first), qPrintable(QString::number(first)));
    QCOMPARE(rig.rawAlerts.at(0), QString::fromLatin1(burst.left(750)));
    QCOMPARE(rig.core->receiveLoop.countLabel.text(), QStringLiteral("750 bytes"));
    // Cut by length: no acknowledgement yet.
    QVERIFY(straggling(rig).isEmpty());

    // The rest settles on its own.
    const qint64 second = msUntilAlerts(rig, 2);
    QVERIFY2(isOneSettle(second), qPrintable(QString::number(second)));
    QCOMPARE(rig.rawAlerts.at(1), QString::fromLatin1(burst.mid(750)));
    QCOMPARE(rig.core->receiveLoop.countLabel.text(), QStringLiteral("250 bytes"));
    QCOMPARE(farEndGets(rig), vantrel::SignProtocol::serialAcknowledgement());
}

void TestSerialLoop::secondBurstIsSecondAlert()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    rig.core->serialLink.chooseReceivePort(0);
    const QByteArray ack = vantrel::SignProtocol::serialAcknowledgement();

    QVERIFY(rig.sendAndSettle("first alert"));
    QVERIFY(rig.runUntilAlerts(1));
    QCOMPARE(rig.pty.receive(9), ack);

    rig.run(2000);
    QVERIFY(rig.sendAndSettle("second"));
    QVERIFY(rig.runUntilAlerts(2));
    QCOMPARE(rig.rawAlerts, (QStringList { QStringLiteral("first alert"), QStringLiteral("second") }));
    QCOMPARE(rig.core->receiveLoop.countLabel.text(), QStringLiteral("6 bytes"));
    QCOMPARE(farEndGets(rig), ack);
}

void TestSerialLoop::burstLongerThanTheQueueIsNotLost()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    rig.core->serialLink.chooseReceivePort(0);

    // More than the 1024-byte receive queue: the line holds the rest meanwhile.
    const QByteArray burst = letters(2000);
    QVERIFY(rig.sendAndSettle(burst));
    QVERIFY(rig.runUntilAlerts(3));
    rig.run(10000);
    QCOMPARE(rig.rawAlerts,
             (QStringList { QString::fromLatin1(burst.left(750)), QString::fromLatin1(burst.mid(750, 750)),
                            QString::fromLatin1(burst.mid(1500)) }));
    QCOMPARE(farEndGets(rig), vantrel::SignProtocol::serialAcknowledgement());

    // A full queue once does not stop the port from receiving later alerts.
    QVERIFY(rig.sendAndSettle("later"));
    QVERIFY(rig.runUntilAlerts(4));
    QCOMPARE(rig.rawAlerts.at(3), QStringLiteral("later"));
}

void TestSerialLoop::bytesArrivingDuringSettleJoinTheAlert()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    rig.core->serialLink.chooseReceivePort(0);

    vantrel::ReceiveLoop &loop = rig.core->receiveLoop;

    QVERIFY(rig.sendAndSettle("abcd"));
    QTRY_VERIFY(loop.isSettling());
    const qint64 settleFrom = rig.clock.monotonicMs();
    rig.run(2000);
    // The rest is taken in by the event loop during the settle: it starts no
    // settle of its own, and the loop is not entered again.
    QVERIFY(rig.sendAndSettle("efgh"));
    QTRY_COMPARE(rig.core->commPort.rxQue(0), 8);
    QVERIFY(rig.runUntilAlerts(1));
    QCOMPARE(rig.clock.monotonicMs() - settleFrom, vantrel::ReceiveLoop::SettleMs);
    rig.run(10000);

    QCOMPARE(rig.rawAlerts, QStringList { QStringLiteral("abcdefgh") });
    QCOMPARE(rig.core->receiveLoop.countLabel.text(), QStringLiteral("8 bytes"));
    QCOMPARE(farEndGets(rig), vantrel::SignProtocol::serialAcknowledgement());
}

void TestSerialLoop::alertStillOnItsWayIsSeenInTime_data()
{
    QTest::addColumn<QString>("situation");
    // Virtual time from the send to the alert, give or take a step or two of the rig.
    QTest::addColumn<int>("alertAfterMs");
    QTest::addColumn<QString>("alert");
    QTest::newRow("waiting") << "waiting" << 4000 << "in transit";
    QTest::newRow("held by a group walk for 100 ms") << "held" << 4100 << "in transit";
    QTest::newRow("right after a read") << "afterRead" << 4000 << "in transit";
    QTest::newRow("port opened again") << "reopened" << 4000 << "in transit";
    QTest::newRow("2 s into a settle") << "settling" << 2000 << "first in transit";
}

// However long the bytes take to cross the cable, the loop is not to hear of
// them only at the next alert: it starts its settle as soon as they are there.
void TestSerialLoop::alertStillOnItsWayIsSeenInTime()
{
    QFETCH(QString, situation);
    QFETCH(int, alertAfterMs);
    QFETCH(QString, alert);
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::ReceiveLoop &loop = rig.core->receiveLoop;
    rig.core->serialLink.chooseReceivePort(0);
    int earlier = 0;
    if (situation == QLatin1String("afterRead")) {
        QVERIFY(rig.sendAndSettle("first alert"));
        QVERIFY(rig.runUntilAlerts(1, 5000));
        earlier = 1;
    } else if (situation == QLatin1String("reopened")) {
        rig.core->serialLink.openMonitor.trigger();
    } else if (situation == QLatin1String("settling")) {
        QVERIFY(rig.sendAndSettle("first "));
        QTRY_VERIFY(loop.isSettling());
        rig.run(2000);
    } else if (situation == QLatin1String("held")) {
        loop.setHeld(true);
    }

    LaggingCable cable(rig.pty);
    QVERIFY(cable.send("in transit"));
    const qint64 from = rig.clock.monotonicMs();
    if (situation == QLatin1String("held")) {
        rig.run(100);
        loop.setHeld(false);
    }
    QVERIFY(rig.runUntilAlerts(earlier + 1, 20000));
    const qint64 took = rig.clock.monotonicMs() - from;
    QVERIFY2(took >= alertAfterMs && took <= alertAfterMs + 20, qPrintable(QString::number(took)));
    QCOMPARE(rig.rawAlerts.last(), alert);
    rig.run(10000);
    QCOMPARE(rig.items.size(), earlier + 1);
}

void TestSerialLoop::settleHoldsOnlyTheLoop()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::ReceiveLoop &loop = rig.core->receiveLoop;
    rig.core->serialLink.chooseReceivePort(0);
    // Anything else timed: it goes on at its own pace while the alert settles.
    QObject owner;
    vantrel::Timer *other = rig.clock.createTimer(&owner);
    other->setInterval(10);
    int ticks = 0;
    connect(other, &vantrel::Timer::timeout, &owner, [&ticks] { ++ticks; });

    QVERIFY(rig.sendAndSettle("<ID01><PZ>FIRE"));
    QTRY_VERIFY(loop.isSettling());
    other->start();
    // And so do the port's own news: what the far end sends now joins the alert.
    for (int step = 0; step < 3; ++step) {
        rig.run(1000);
        QVERIFY(rig.items.isEmpty());
        QVERIFY(rig.sendAndSettle("!"));
        QTRY_COMPARE(rig.core->commPort.rxQue(0), 15 + step);
    }
    QVERIFY(rig.runUntilAlerts(1));
    QCOMPARE(ticks, vantrel::ReceiveLoop::SettleMs / 10);
    QCOMPARE(rig.rawAlerts, QStringList { QStringLiteral("<ID01><PZ>FIRE!!!") });
    QVERIFY(!loop.isSettling());
    QCOMPARE(farEndGets(rig), vantrel::SignProtocol::serialAcknowledgement());
}

void TestSerialLoop::settleInterrupted_data()
{
    QTest::addColumn<QString>("during"); // what happens 2 s into the settle
    QTest::addColumn<int>("releasedAtMs"); // a walk's hold ends then; 0: no hold
    QTest::addColumn<int>("alertAtMs"); // from the settle's start; -1: no alert
    QTest::addColumn<bool>("dropLine"); // unread bytes are said to be dropped

    // The operator's open takes the waiting bytes as the alert's start; the
    // settle already under way still ends the alert.
    QTest::newRow("opened again") << "open" << 0 << 4000 << false;
    QTest::newRow("closed") << "close" << 0 << -1 << true;
    QTest::newRow("port left for another") << "switch" << 0 << -1 << true;
    // A walk holding the loop at the settle's end: read as soon as it ends,
    // with no second settle.
    QTest::newRow("held past the settle") << "hold" << 6000 << 6000 << false;
    QTest::newRow("held, released within the settle") << "hold" << 3000 << 4000 << false;
}

void TestSerialLoop::settleInterrupted()
{
    QFETCH(QString, during);
    QFETCH(int, releasedAtMs);
    QFETCH(int, alertAtMs);
    QFETCH(bool, dropLine);

    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    // The port switched to is not there.
    qputenv("VANTREL_COMM6", QFile::encodeName(rig.root.file(QStringLiteral("no-such-port"))));
    const auto unset = qScopeGuard([] { qunsetenv("VANTREL_COMM6"); });
    vantrel::Core &core = *rig.core;
    vantrel::ReceiveLoop &loop = core.receiveLoop;
    vantrel::SerialLink &link = core.serialLink;
    link.chooseReceivePort(0);

    const QByteArray alert = "<ID01><PZ>Civil alert";
    QVERIFY(rig.sendAndSettle(alert));
    QTRY_VERIFY(loop.isSettling());
    const qint64 from = rig.clock.monotonicMs();
    rig.run(2000);
    if (during == QLatin1String("open"))
        link.openMonitor.trigger();
    else if (during == QLatin1String("close"))
        link.closeMonitor.trigger();
    else if (during == QLatin1String("switch"))
        link.receivePortList.choose(5);
    else
        loop.setHeld(true);
    if (releasedAtMs > 0) {
        rig.run(releasedAtMs - 2000);
        loop.setHeld(false);
    }
    const qint64 took = msUntilAlerts(rig, 1, 10000);
    if (alertAtMs < 0) {
        QCOMPARE(took, -1);
        QVERIFY(!loop.isSettling());
        QVERIFY(straggling(rig).isEmpty());
    } else {
        QVERIFY2(rig.clock.monotonicMs() - from == alertAtMs
                     || rig.clock.monotonicMs() - from == alertAtMs + 10,
                 qPrintable(QString::number(rig.clock.monotonicMs() - from)));
        QCOMPARE(rig.rawAlerts, QStringList { QString::fromLatin1(alert) });
        QCOMPARE(farEndGets(rig), vantrel::SignProtocol::serialAcknowledgement());
    }
    // Bytes never acknowledged are not gone without a word.
    const QString line = QStringLiteral("Port 1 (") + rig.pty.portPath() + QStringLiteral(") closed; ")
        + QString::number(alert.size())
        + QStringLiteral(" bytes not yet read (not acknowledged) were dropped.");
    QVERIFY2(core.logs.errorText.text().contains(line) == dropLine, qPrintable(core.logs.errorText.text()));

    // The loop is back to waiting whatever happened.
    link.receivePortList.choose(0);
    QVERIFY(rig.sendAndSettle("next"));
    QVERIFY(rig.runUntilAlerts(alertAtMs < 0 ? 1 : 2));
    QCOMPARE(rig.rawAlerts.last(), QStringLiteral("next"));
}

void TestSerialLoop::alertBytesPassUnfiltered()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    rig.core->serialLink.chooseReceivePort(0);

    // Zero bytes, line ends and high bytes reach the classifier as they came.
    const QByteArray burst("ab\0\r\n\xe9\xff"
                           "cd",
                           9);
    QVERIFY(rig.sendAndSettle(burst));
    QVERIFY(rig.runUntilAlerts(1));
    QCOMPARE(rig.rawAlerts.at(0), QString::fromLatin1(burst));
    QCOMPARE(rig.items.at(0), QStringLiteral("ab \r\n  cd\r\n<ID01><RPZ>\r\n"));
}

void TestSerialLoop::recordingMarkers_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("wavTicked");
    QTest::addColumn<bool>("recordingStarts");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("isAlert");
    QTest::addColumn<QString>("alertText"); // the alert as handed on; the whole message when empty

    QTest::newRow("start, ticked") << QByteArray("WavRecord}StartWavRecord") << true << true << 0 << false
                                   << QString();
    QTest::newRow("start, not ticked")
        << QByteArray("WavRecord}StartWavRecord") << false << false << 0 << false << QString();
    QTest::newRow("stop, ticked") << QByteArray("WavRecord}StopWavRecord") << true << false << 150 << false
                                  << QString();
    QTest::newRow("stop, not ticked")
        << QByteArray("WavRecord}StopWavRecord") << false << false << 0 << false << QString();
    QTest::newRow("marker alone") << QByteArray("{WavRecord}") << true << false << 0 << false << QString();
    QTest::newRow("marker in other case")
        << QByteArray("wavrecord}StartWavRecord") << true << false << 0 << true << QString();
    QTest::newRow("start word without marker")
        << QByteArray("StartWavRecord") << true << false << 0 << true << QString();
    // Markers and an alert in one read: both act.
    QTest::newRow("alert, then start")
        << QByteArray("<ID01><PZ>Tornado WARNING\r\n{StartWavRecord}") << true << true << 0 << true
        << QStringLiteral("<ID01><PZ>Tornado WARNING\r\n");
    QTest::newRow("start, then alert")
        << QByteArray("{StartWavRecord}\r\n<ID01><PZ>Tornado WARNING") << true << true << 0 << true
        << QStringLiteral("\r\n<ID01><PZ>Tornado WARNING");
    QTest::newRow("alert and start, not ticked")
        << QByteArray("<ID01><PZ>Tornado WARNING {StartWavRecord}") << false << false << 0 << true
        << QStringLiteral("<ID01><PZ>Tornado WARNING ");
    QTest::newRow("stop between two lines")
        << QByteArray("<ID01><PZ>all clear\r\n{StopWavRecord}\r\nCivil") << true << false << 150 << true
        << QStringLiteral("<ID01><PZ>all clear\r\n\r\nCivil");
    QTest::newRow("marker beside other text")
        << QByteArray("xxWavRecord}") << true << false << 0 << true << QStringLiteral("xx");
    // What is left shows nothing on a sign: a control message still.
    QTest::newRow("markers, blanks and line ends")
        << QByteArray("\r\n {StartWavRecord} \r\n{StopWavRecord}\r\n") << true << true << 150 << false
        << QString();
    QTest::newRow("markers and bytes blanked on a sign")
        << QByteArray("{StartWavRecord}\t\x01\xff\r\n", 21) << true << true << 0 << false << QString();
}

void TestSerialLoop::recordingMarkers()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, wavTicked);
    QFETCH(bool, recordingStarts);
    QFETCH(int, seconds);
    QFETCH(bool, isAlert);
    QFETCH(QString, alertText);

    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::Core &core = *rig.core;
    core.emailSettings.wav.setChecked(wavTicked);
    QSignalSpy queued(&core.incomingBuffer, &vantrel::IncomingBuffer::itemsChanged);
    core.serialLink.chooseReceivePort(0);

    QVERIFY(rig.sendAndSettle(message));
    rig.runUntilAlerts(1, vantrel::ReceiveLoop::SettleMs + 1000);
    // The message was taken and answered either way.
    QCOMPARE(rig.pty.receive(9), vantrel::SignProtocol::serialAcknowledgement());

    QCOMPARE(core.wavRecorder.isAlertTimerRunning(), recordingStarts);
    QCOMPARE(core.wavRecorder.alertTicks(), seconds);
    QCOMPARE(rig.items.size(), isAlert ? 1 : 0);
    QCOMPARE(queued.isEmpty(), !isAlert);
    if (isAlert) {
        QCOMPARE(rig.rawAlerts.at(0), alertText.isEmpty() ? QString::fromLatin1(message) : alertText);
        QCOMPARE(core.incomingBuffer.items().value(0), rig.items.at(0));
    }
    // The next message is read normally: the loop went back to waiting.
    rig.run(100);
    QVERIFY(rig.sendAndSettle("next"));
    QVERIFY(rig.runUntilAlerts(isAlert ? 2 : 1, vantrel::ReceiveLoop::SettleMs + 1000));
    QCOMPARE(rig.rawAlerts.last(), QStringLiteral("next"));
}

void TestSerialLoop::markerAndAlertInOneSettle()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::Core &core = *rig.core;
    core.emailSettings.wav.setChecked(true);
    QSignalSpy recordings(&core.receiveLoop, &vantrel::ReceiveLoop::wavRecordRequested);
    core.serialLink.chooseReceivePort(0);

    // The receiver sends the alert, and a second later the start of its recording.
    QVERIFY(rig.sendWithinSettle({ "<ID01><PZ>Tornado WARNING\r\n", "{StartWavRecord}" }, 1000));
    QVERIFY(rig.runUntilAlerts(1));
    rig.run(5000);

    QCOMPARE(rig.items,
             QStringList { QStringLiteral("<ID01><PZ><CC>Tornado WARNING\r\n\r\n<ID01><RPZ>\r\n") });
    QCOMPARE(core.incomingBuffer.items(), rig.items);
    QCOMPARE(recordings.size(), 1);
    QVERIFY(core.wavRecorder.isAlertTimerRunning());
    // One read, one answer.
    QCOMPARE(farEndGets(rig), vantrel::SignProtocol::serialAcknowledgement());
}

void TestSerialLoop::closedPortCollectsNothing()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::SerialLink &link = rig.core->serialLink;
    link.chooseReceivePort(0);
    link.closeMonitor.trigger();
    QCOMPARE(link.monitorStatus.text(), QStringLiteral("Comm Port is Closed"));
    QCOMPARE(link.settingsStatus.color(), StatusColor::Red);
    QCOMPARE(rig.core->commSettings.portChosenLabel.color(), StatusColor::Red);

    QVERIFY(rig.sendAndSettle("while closed"));
    rig.run(30000);
    QVERIFY(rig.items.isEmpty());
    QVERIFY(!rig.core->receiveLoop.isSettling());
    QVERIFY(rig.pty.takeReceived().isEmpty());

    // The loop kept polling; a new open collects again.
    link.openMonitor.trigger();
    QVERIFY(rig.sendAndSettle("after reopen"));
    QVERIFY(rig.runUntilAlerts(1));
    // What waited on the line while closed is taken by the open as the alert's start.
    QCOMPARE(rig.rawAlerts.at(0), QStringLiteral("while closedafter reopen"));
    QCOMPARE(rig.pty.receive(9), vantrel::SignProtocol::serialAcknowledgement());
}

void TestSerialLoop::bytesWaitingAtOpenStartTheAlert()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    // Two bytes wait before the port is opened: too few to start an alert alone,
    // but the open takes them as the alert's beginning.
    QVERIFY(rig.sendAndSettle("AB"));
    rig.core->serialLink.chooseReceivePort(0);
    QCOMPARE(rig.core->receiveLoop.receivedText(), QStringLiteral("AB"));
    rig.run(10000);
    QVERIFY(rig.items.isEmpty());

    QVERIFY(rig.sendAndSettle("CDEF"));
    QVERIFY(rig.runUntilAlerts(1));
    QCOMPARE(rig.rawAlerts.at(0), QStringLiteral("ABCDEF"));
    QCOMPARE(rig.core->receiveLoop.countLabel.text(), QStringLiteral("4 bytes"));
}

void TestSerialLoop::reopeningKeepsOneLoop()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::SerialLink &link = rig.core->serialLink;
    QSignalSpy starts(&rig.core->receiveLoop, &vantrel::ReceiveLoop::started);
    link.chooseReceivePort(0);
    link.openMonitor.trigger();
    link.openSendPage.trigger();
    link.chooseReceivePort(0);
    QCOMPARE(starts.count(), 4);
    // Nothing is timed while waiting, whatever the number of opens.
    QCOMPARE(rig.clock.activeTimerCount(), 0);

    QVERIFY(rig.sendAndSettle("one alert"));
    const qint64 took = msUntilAlerts(rig, 1, 5000);
    QVERIFY2(isOneSettle(took), qPrintable(QString::number(took)));
    rig.run(5000);
    QCOMPARE(rig.rawAlerts, QStringList { QStringLiteral("one alert") });
    QCOMPARE(farEndGets(rig), vantrel::SignProtocol::serialAcknowledgement());
}

void TestSerialLoop::missingPortShowsErrorOnAllLabels_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("startsLoop");

    QTest::newRow("choose receive port") << QStringLiteral("receive") << true;
    QTest::newRow("open on monitoring page") << QStringLiteral("monitor") << true;
    QTest::newRow("open on send page") << QStringLiteral("sendOpen") << true;
    QTest::newRow("choose send port") << QStringLiteral("sendChoice") << false;
    QTest::newRow("auto-open at start") << QStringLiteral("auto") << true;
}

void TestSerialLoop::missingPortShowsErrorOnAllLabels()
{
    QFETCH(QString, path);
    QFETCH(bool, startsLoop);

    vantrel::test::BareCore bare;
    vantrel::Core &core = bare.core;
    qputenv("VANTREL_COMM7", QFile::encodeName(bare.root.file(QStringLiteral("no-such-port"))));
    vantrel::SerialLink &link = core.serialLink;
    QSignalSpy starts(&core.receiveLoop, &vantrel::ReceiveLoop::started);

    link.setPortIndex(6);
    if (path == QLatin1String("receive"))
        link.receivePortList.choose(6);
    else if (path == QLatin1String("monitor"))
        link.openFromMonitor();
    else if (path == QLatin1String("sendOpen"))
        link.openFromSendPage();
    else if (path == QLatin1String("sendChoice"))
        link.sendPortList.choose(6);
    else
        link.autoOpen(7);
    qunsetenv("VANTREL_COMM7");

    QCOMPARE(link.portIndex(), 6);
    for (const vantrel::TextState *label : { &link.monitorStatus, &link.sendStatus, &link.settingsStatus }) {
        QCOMPARE(label->text(), QStringLiteral("ERROR-Comm Port NOT Open"));
        QCOMPARE(label->color(), StatusColor::Red);
    }
    QVERIFY(bare.dialogs.shown.isEmpty());
    QCOMPARE(starts.count(), startsLoop ? 1 : 0);
    QCOMPARE(core.receiveLoop.isRunning(), startsLoop);
    QVERIFY(core.commPort.status(6, -3) < 0);
}

void TestSerialLoop::switchingPortsClosesTheOneLeft()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::test::PtyPair second;
    REQUIRE_PTY(second);
    qputenv("VANTREL_COMM2", QFile::encodeName(second.portPath()));
    const auto unset = qScopeGuard([] { qunsetenv("VANTREL_COMM2"); });
    vantrel::Core &core = *rig.core;
    vantrel::SerialLink &link = core.serialLink;
    const QByteArray ack = vantrel::SignProtocol::serialAcknowledgement();

    link.receivePortList.choose(0);
    QVERIFY(rig.sendAndSettle("<ID01><PZ>first alert"));
    QVERIFY(rig.runUntilAlerts(1));
    QCOMPARE(rig.pty.receive(9), ack);
    // Too few bytes for an alert: taken in by the port, never acknowledged.
    QVERIFY(rig.sendAndSettle("abc"));
    rig.run(100);

    link.receivePortList.choose(1);
    QVERIFY(core.commPort.status(0, -3) < 0);
    QVERIFY(core.commPort.status(1, -3) >= 0);
    QVERIFY2(core.logs.errorText.text().contains(
                 QStringLiteral("3 bytes not yet read (not acknowledged) were dropped")),
             qPrintable(core.logs.errorText.text()));
    QVERIFY(second.send("<ID01><PZ>on port two") && second.waitLineHolds(21));
    QVERIFY(rig.runUntilAlerts(2));
    QCOMPARE(second.receive(9), ack);

    link.receivePortList.choose(0);
    QVERIFY(core.commPort.status(1, -3) < 0);
    QVERIFY(rig.sendAndSettle("<ID01><PZ>back on one"));
    QVERIFY(rig.runUntilAlerts(3));
    rig.run(5000);
    // Nothing of the port left behind comes back, and nothing acknowledged is lost.
    QCOMPARE(rig.rawAlerts,
             (QStringList { QStringLiteral("<ID01><PZ>first alert"), QStringLiteral("<ID01><PZ>on port two"),
                            QStringLiteral("<ID01><PZ>back on one") }));
    QCOMPARE(farEndGets(rig), ack);
    QVERIFY(second.receive(1, 300).isEmpty());
    QCOMPARE(core.incomingBuffer.count(), 3);
}

void TestSerialLoop::vanishedDeviceIsReopened_data()
{
    QTest::addColumn<bool>("missingAtOpen");
    QTest::addColumn<bool>("operatorCloses");

    QTest::newRow("unplugged while open") << false << false;
    QTest::newRow("not there at start") << true << false;
    QTest::newRow("closed by the operator meanwhile") << false << true;
}

void TestSerialLoop::vanishedDeviceIsReopened()
{
    QFETCH(bool, missingAtOpen);
    QFETCH(bool, operatorCloses);

    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::Core &core = *rig.core;
    vantrel::SerialLink &link = core.serialLink;
    const QList<const vantrel::TextState *> labels { &link.monitorStatus, &link.sendStatus,
                                                     &link.settingsStatus };
    // The port's own lines; an alert meeting no automatic group has its own.
    const auto errorLines = [&core] {
        return core.logs.errorText.text()
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
            .filter(QStringLiteral("**ERROR-Comm Port"));
    };
    const auto allLabels = [&labels](const QString &text, StatusColor color) {
        for (const vantrel::TextState *label : labels) {
            if (label->text() != text || label->color() != color)
                return false;
        }
        return true;
    };

    rig.root.write(QStringLiteral("MV/MVErrorLog1.txt"), "\r\n");
    if (missingAtOpen) {
        rig.pty.unplug();
        link.autoOpen(1);
    } else {
        link.chooseReceivePort(0);
        for (const vantrel::TextState *label : labels)
            QCOMPARE(label->color(), StatusColor::Green);
        QVERIFY(errorLines().isEmpty());
        rig.pty.unplug();
        // The hang-up reaches the program through its event loop.
        for (int i = 0; i < 200 && labels.at(0)->color() == StatusColor::Green; ++i) {
            QTest::qWait(5);
            rig.run(10);
        }
    }
    QVERIFY(allLabels(QStringLiteral("ERROR-Comm Port NOT Open"), StatusColor::Red));
    QCOMPARE(errorLines().size(), 1);
    const QString error = errorLines().at(0);
    QVERIFY2(error.contains(QStringLiteral("Port 1 (") + rig.pty.portPath() + QLatin1Char(')')),
             qPrintable(error));
    QVERIFY2(error.contains(missingAtOpen ? QStringLiteral("cannot be opened") : QStringLiteral("lost")),
             qPrintable(error));
    // Written to its file at once, not only at the next delivery's end.
    QVERIFY(rig.root.bytes(QStringLiteral("MV/MVErrorLog1.txt")).contains(error.toLatin1()));
    QVERIFY(link.isReopening());
    // Trying again is the only thing timed while the port is missing.
    QCOMPARE(rig.clock.activeTimerCount(), 1);

    // Absent for a while: still red, still one line, tried every few seconds.
    rig.run(10000);
    QVERIFY(allLabels(QStringLiteral("ERROR-Comm Port NOT Open"), StatusColor::Red));
    QCOMPARE(errorLines().size(), 1);
    QCOMPARE(link.reopenTimer()->interval(), vantrel::SerialLink::ReopenCheckMs);

    if (operatorCloses) {
        link.closeMonitor.trigger();
        QVERIFY(!link.isReopening());
        QCOMPARE(rig.clock.activeTimerCount(), 0);
    }
    QVERIFY(rig.pty.replug());
    rig.run(vantrel::SerialLink::ReopenCheckMs + 10);
    if (operatorCloses) {
        // Closed means closed: the port is not taken back behind the operator's back.
        QVERIFY(allLabels(QStringLiteral("Comm Port is Closed"), StatusColor::Red));
        QVERIFY(core.commPort.status(0, -3) < 0);
        return;
    }
    QCOMPARE(labels.at(0)->text(), QStringLiteral("Comm Port is Open and is ready to receive data."));
    for (const vantrel::TextState *label : labels)
        QCOMPARE(label->color(), StatusColor::Green);
    QVERIFY(!link.isReopening());
    QCOMPARE(rig.clock.activeTimerCount(), 0);
    QVERIFY(core.logs.autoStatus.text().contains(QStringLiteral("Port 1 (") + rig.pty.portPath()
                                                 + QStringLiteral(") Comm Port is open again.")));

    // The next alert is read and acknowledged as if nothing had happened.
    QVERIFY(rig.sendAndSettle("<ID01><PZ>after the device came back"));
    QVERIFY(rig.runUntilAlerts(1));
    QCOMPARE(rig.rawAlerts.at(0), QStringLiteral("<ID01><PZ>after the device came back"));
    QCOMPARE(farEndGets(rig), vantrel::SignProtocol::serialAcknowledgement());
    QCOMPARE(errorLines().size(), 1);
}

QTEST_GUILESS_MAIN(TestSerialLoop)
#include "tst_serial_loop.moc"
