/*
 * Drives SerialLink and CommPort through their page buttons and direct calls. It covers sends
 * paced byte by byte with pauses on a manual clock, port choices on the send, monitor and settings
 * pages, start-up auto-open from MV/MVSettings1.txt, and button locking. It also covers raw
 * CommPort calls on closed ports and on bytes that reach the line while no events run. SerialRig
 * binds a core to a pty whose far end takes what is written and feeds alerts in, while BareCore
 * runs the same core without a pty. Time moves only when a test advances the clock or runs the
 * rig, so pauses are checked to the millisecond.
 */
#include "PtyPair.h"
#include "SerialRig.h"
#include "serial/CommPort.h"
#include "serial/SerialLink.h"
#include "sign/SignProtocol.h"

#include <QtTest>

using vantrel::StatusColor;
using vantrel::test::SerialRig;

namespace {

// One write the port reported: the milliseconds since the send began on the manual clock, and the
// bytes it carried.
struct Write {
    qint64 atMs;
    QByteArray bytes;
};

// "time:hex" per write, so a mismatch shows where the pauses went wrong.
QByteArray rendered(const QList<Write> &writes)
{
    QByteArray text;
    for (const Write &w : writes)
        text += QByteArray::number(w.atMs) + ':' + w.bytes.toHex() + ' ';
    return text;
}

} // namespace

// Lets QList<Write> serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<Write>)

class TestSerialLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deviceNames();
    void sendWritesWithPauses_data();
    void sendWritesWithPauses();
    void sendWritesTheTextItIsHanded();
    void sendKeepsTheTextOfThePress();
    void sendOnAClosedPortStillEndsClosed();
    void secondSendWhileOnePausesIsRefused();
    void alertIsReadDuringASendsPause();
    void sendChoiceOpensWithoutReceiving();
    void sendChoiceReportsAFaultyDevice();
    void sendPageCloseDisablesSend();
    void port16IsIndex15();
    void autoOpenPort_data();
    void autoOpenPort();
    void startUpOpensFromSettings_data();
    void startUpOpensFromSettings();
    void exitClosesThePort();
    void settingsChoiceOnlyChangesTheSavedPort();
    void portOutsideTheRangeIsSaidAtStart();
    void clearEmptiesTheMessage();
    void callsOnAClosedPortAnswerNegative();
    void bytesThatCameDuringAPauseAreReadInOrder_data();
    void bytesThatCameDuringAPauseAreReadInOrder();
    void lockedButtonsDoNothing();
};

void TestSerialLink::deviceNames()
{
    // Cleared first so a value from the environment cannot hide the default name of index 3, which
    // is Port 4.
    qunsetenv("VANTREL_COMM4");
#ifdef Q_OS_WIN
    QCOMPARE(vantrel::CommPort::deviceName(3), QStringLiteral("COM4"));
#else
    QCOMPARE(vantrel::CommPort::deviceName(3), QStringLiteral("/dev/ttyS3"));
#endif
    // The variable named after the port number, one above the index, overrides the device path.
    qputenv("VANTREL_COMM4", "/tmp/somewhere");
    QCOMPARE(vantrel::CommPort::deviceName(3), QStringLiteral("/tmp/somewhere"));
    qunsetenv("VANTREL_COMM4");
}

void TestSerialLink::sendWritesWithPauses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Write>>("writes");
    QTest::addColumn<int>("closedAtMs");

    // Each CR waits 1000 ms before it, and the bytes after it follow at once; in every row the
    // port closes 2000 ms after the last write or pause, so here A goes at 0, CR and B at 1000,
    // and the close comes at 3000.
    QTest::newRow("A CR B") << QStringLiteral("A\rB")
                            << QList<Write> { { 0, "A" }, { 1000, "\r" }, { 1000, "B" } } << 3000;
    // Even with nothing to write the closing pause runs, ending at 2000.
    QTest::newRow("empty") << QString() << QList<Write> {} << 2000;
    // The first CR comes at 1000 with its LF at once, then the second CR after another pause at
    // 2000, so the close comes at 4000.
    QTest::newRow("two lines") << QStringLiteral("<ID01>\r\n\r")
                               << QList<Write> { { 0, "<" },     { 0, "I" },     { 0, "D" },
                                                 { 0, "0" },     { 0, "1" },     { 0, ">" },
                                                 { 1000, "\r" }, { 1000, "\n" }, { 2000, "\r" } }
                               << 4000;
    // U+00E9 leaves as the single byte 0xe9.
    QTest::newRow("high character as one byte")
        << QString(QChar(0xe9)) << QList<Write> { { 0, "\xe9" } } << 2000;
}

void TestSerialLink::sendWritesWithPauses()
{
    QFETCH(QString, text);
    QFETCH(QList<Write>, writes);
    QFETCH(int, closedAtMs);

    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::Core &core = *rig.core;
    // Choosing a send port opens it at once; status 0 here means open, and a negative value means
    // closed.
    core.serialLink.sendPortList.choose(0);
    QCOMPARE(core.commPort.status(0, -3), 0);
    QVERIFY(core.serialLink.sendMessage.isEnabled());

    QList<Write> seen;
    const qint64 start = rig.clock.monotonicMs();
    // Each write is stamped with its offset from the trigger on the manual clock; the port index
    // must be 0 throughout.
    connect(&core.commPort, &vantrel::CommPort::bytesWritten, this, [&](int port, const QByteArray &bytes) {
        QCOMPARE(port, 0);
        seen.append({ rig.clock.monotonicMs() - start, bytes });
    });
    core.composer.serialMessage.setText(text);
    core.serialLink.sendMessage.trigger();
    // The pauses hold the send only: the trigger returns at once, the port open.
    QVERIFY(core.serialLink.isSending());
    QVERIFY(!core.serialLink.sendMessage.isEnabled());
    // One millisecond before the close the send still runs, and the next millisecond ends it,
    // which pins the close to closedAtMs exactly.
    rig.clock.advance(closedAtMs - 1);
    QCOMPARE(core.commPort.status(0, -3), 0);
    QVERIFY(core.serialLink.isSending());
    rig.clock.advance(1);
    QVERIFY(!core.serialLink.isSending());

    QCOMPARE(rendered(seen), rendered(writes));
    QByteArray expected;
    for (const Write &w : writes)
        expected += w.bytes;
    // The far end of the pty must hold the same bytes, not just the signals.
    QCOMPARE(rig.pty.receive(static_cast<int>(expected.size())), expected);

    // The send ends with the port closed; it must be opened again before the next.
    QVERIFY(core.commPort.status(0, -3) < 0);
    // All three pages show the closed port in red.
    for (const vantrel::TextState *label :
         { &core.serialLink.monitorStatus, &core.serialLink.sendStatus, &core.serialLink.settingsStatus }) {
        QCOMPARE(label->text(), QStringLiteral("Comm Port is Closed"));
        QCOMPARE(label->color(), StatusColor::Red);
    }
    // The button stays off after the send ends.
    QVERIFY(!core.serialLink.sendMessage.isEnabled());
}

// The link writes what it is handed: it needs no page, no composer and no core.
void TestSerialLink::sendWritesTheTextItIsHanded()
{
    vantrel::test::PtyPair pty;
    REQUIRE_PTY(pty);
    // Port index 0 reads its device from VANTREL_COMM1, pointed here at the pty.
    qputenv("VANTREL_COMM1", QFile::encodeName(pty.portPath()));
    // The guard unsets the variable on every return, including the early return of a failed check.
    const auto unset = qScopeGuard([] { qunsetenv("VANTREL_COMM1"); });
    vantrel::ManualClock clock;
    vantrel::test::ScriptedDialogs dialogs;
    vantrel::CommPort port;
    // The link is built from the clock, the port and the dialogs alone.
    vantrel::SerialLink link({ clock, port, dialogs });
    link.sendPortList.choose(0);
    QCOMPARE(port.status(0, -3), 0);

    // Seven ASCII characters and U+00E9 make eight bytes, with one CR and so one pause.
    link.sendSerialMessage(QStringLiteral("<ID01>\r") + QChar(0xe9));
    QVERIFY(link.isSending());
    // One return's pause plus the closing pause ends the send.
    clock.advance(vantrel::SerialLink::PauseBeforeReturnMs + vantrel::SerialLink::PauseAfterSendMs);
    QVERIFY(!link.isSending());
    QCOMPARE(pty.receive(8), QByteArray("<ID01>\r\xe9"));
    QVERIFY(port.status(0, -3) < 0);
}

// Send writes the page's text as it was when pressed: an edit during the pauses
// goes out with the next send, not into this one.
void TestSerialLink::sendKeepsTheTextOfThePress()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::Core &core = *rig.core;
    core.serialLink.sendPortList.choose(0);
    core.composer.serialMessage.setText(QStringLiteral("A\rB"));
    core.serialLink.sendMessage.trigger();
    // At 500 ms the send is still in the pause before its CR when the text changes.
    rig.clock.advance(500);
    core.composer.serialMessage.setText(QStringLiteral("XY\rZ"));
    rig.clock.advance(vantrel::SerialLink::PauseBeforeReturnMs + vantrel::SerialLink::PauseAfterSendMs);
    QVERIFY(!core.serialLink.isSending());
    // Only the three bytes of the pressed text arrive.
    QCOMPARE(rig.pty.receive(3), QByteArray("A\rB"));
}

void TestSerialLink::sendOnAClosedPortStillEndsClosed()
{
    // No pty here: the send port is never opened.
    vantrel::test::BareCore bare;
    vantrel::SerialLink &link = bare.core.serialLink;
    QSignalSpy written(&bare.core.commPort, &vantrel::CommPort::bytesWritten);
    bare.core.composer.serialMessage.setText(QStringLiteral("A\rB"));
    // Enabled by hand, since without an open port nothing enables it.
    link.sendMessage.setEnabled(true);
    link.sendMessage.trigger();

    // Nothing can go out, and nobody is told; the pauses and the end state hold.
    bare.clock.advance(2999);
    QVERIFY(link.sendStatus.text().isEmpty());
    bare.clock.advance(1);
    QVERIFY(written.isEmpty());
    QCOMPARE(link.sendStatus.text(), QStringLiteral("Comm Port is Closed"));
    QVERIFY(!link.sendMessage.isEnabled());
    QVERIFY(bare.dialogs.shown.isEmpty());
}

void TestSerialLink::secondSendWhileOnePausesIsRefused()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::Core &core = *rig.core;
    vantrel::SerialLink &link = core.serialLink;
    link.sendPortList.choose(0);
    core.composer.serialMessage.setText(QStringLiteral("A\rB"));
    link.sendMessage.trigger();
    rig.clock.advance(500);

    // The button is off while the first pauses; a send asked for all the same
    // is refused and said so, and the first goes on untouched.
    link.sendMessage.trigger();
    // Called directly, past the disabled button.
    link.sendSerialMessage(QStringLiteral("XYZ"));
    QCOMPARE(link.sendStatus.text(), vantrel::SerialLink::sendBusyText());
    QCOMPARE(link.sendStatus.color(), StatusColor::Red);
    // Choosing the port again mid-send brings the button back, not a second send.
    link.sendPortList.choose(0);
    QVERIFY(link.sendMessage.isEnabled());
    // A second trigger, with the button back, is refused the same way.
    link.sendMessage.trigger();
    QCOMPARE(link.sendStatus.text(), vantrel::SerialLink::sendBusyText());

    // 500 + 2500 = 3000 ms, the end of the A CR B send.
    rig.clock.advance(2500);
    QVERIFY(!link.isSending());
    QCOMPARE(rig.pty.receive(3), QByteArray("A\rB"));
    // Nothing else arrives within 300 ms: neither XYZ nor a second copy went out.
    QVERIFY(rig.pty.receive(1, 300).isEmpty());
    QCOMPARE(link.sendStatus.text(), QStringLiteral("Comm Port is Closed"));
    QVERIFY(!link.sendMessage.isEnabled());
}

void TestSerialLink::alertIsReadDuringASendsPause()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::Core &core = *rig.core;
    vantrel::SerialLink &link = core.serialLink;
    link.chooseReceivePort(0);
    link.sendMessage.setEnabled(true);
    // A long send: a pause before each of its returns.
    core.composer.serialMessage.setText(QStringLiteral("1\r2\r3\r4\r5\r6\r7\r"));
    QVERIFY(rig.sendAndSettle("<ID01><PZ>FIRE"));
    // QTRY runs events until the loop has taken the bytes in and begun settling; only then is the
    // send started.
    QTRY_VERIFY(core.receiveLoop.isSettling());
    link.sendMessage.trigger();

    // The alert settles, is read and answered while the send pauses.
    QVERIFY(rig.runUntilAlerts(1, vantrel::ReceiveLoop::SettleMs + 10));
    QVERIFY(link.isSending());
    QCOMPARE(rig.rawAlerts, QStringList { QStringLiteral("<ID01><PZ>FIRE") });
    rig.run(5000);
    QVERIFY(!link.isSending());
    // Its answer went out whole between two of the send's bytes.
    const QByteArray ack = vantrel::SignProtocol::serialAcknowledgement();
    // 14 bytes of send text plus one acknowledgement.
    const QByteArray far = rig.pty.receive(static_cast<int>(14 + ack.size()));
    QCOMPARE(QByteArray(far).replace(ack, QByteArray()), QByteArray("1\r2\r3\r4\r5\r6\r7\r"));
    // A count of exactly one rules out a second acknowledgement hidden by the replace above.
    QCOMPARE(far.count(ack), 1);
}

void TestSerialLink::sendChoiceOpensWithoutReceiving()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::SerialLink &link = rig.core->serialLink;
    // The send button is off until a send port is chosen.
    QVERIFY(!link.sendMessage.isEnabled());
    link.sendPortList.choose(0);

    QCOMPARE(link.sendPortChosen.text(), QStringLiteral("Port 1 -- 9600 Baud, 8,N,1"));
    QVERIFY(link.openSendPage.isEnabled());
    QVERIFY(link.sendMessage.isEnabled());
    QCOMPARE(link.monitorStatus.text(), QStringLiteral("Comm Port is Open and is ready to receive data."));
    QCOMPARE(link.sendStatus.text(),
             QStringLiteral("Comm Port is Open and is ready to send data to LED Signboards. Make sure the "
                            "signboard is connected to the comm port."));
    QCOMPARE(
        link.settingsStatus.text(),
        QStringLiteral("Comm Port is Open and is ready to send data to LED Signboards. Make sure the SX400 "
                       "Linkbox is connected to the comm port of this computer."));
    for (const vantrel::TextState *label : { &link.monitorStatus, &link.sendStatus, &link.settingsStatus })
        QCOMPARE(label->color(), StatusColor::Green);
    // Choosing the send port opens it but leaves the receive loop stopped.
    QVERIFY(!rig.core->receiveLoop.isRunning());

    QVERIFY(rig.sendAndSettle("not an alert"));
    rig.run(10000);
    // Bytes reach the open port, yet no alert is made from them in 10 s.
    QVERIFY(rig.items.isEmpty());

    // Opening from the same page starts receiving; the bytes already waiting
    // begin the first alert.
    link.openSendPage.trigger();
    QCOMPARE(rig.core->receiveLoop.receivedText(), QStringLiteral("not an alert"));
    QVERIFY(rig.sendAndSettle("!!!!"));
    QVERIFY(rig.runUntilAlerts(1));
    // The waiting bytes and the new ones make one alert.
    QCOMPARE(rig.rawAlerts.at(0), QStringLiteral("not an alert!!!!"));
}

void TestSerialLink::sendChoiceReportsAFaultyDevice()
{
    // A device that exists but is no serial port: the layer itself fails.
    qputenv("VANTREL_COMM3", "/dev/null");
    vantrel::test::BareCore bare;
    vantrel::Core &core = bare.core;
    // Index 2 is Port 3, so VANTREL_COMM3 names its device.
    core.serialLink.sendPortList.choose(2);
    // Unset once the choice has run, so no later open lands on /dev/null.
    qunsetenv("VANTREL_COMM3");

    // The send page reports the fault in one untitled message box.
    QCOMPARE(bare.dialogs.shown.size(), 1);
    const auto box = bare.dialogs.shown.at(0);
    QCOMPARE(box.kind, QStringLiteral("message"));
    QCOMPARE(box.title, QString());
    QVERIFY2(box.text.startsWith(QStringLiteral("Error: ")), qPrintable(box.text));
    QVERIFY2(box.text.endsWith(QStringLiteral("\r\nCOM Port Is NOT available.Choose another CommPort!")),
             qPrintable(box.text));
    // Takes the text between the seven characters of "Error: " and the first CR, which must be a
    // positive number.
    const QString number = box.text.mid(7, box.text.indexOf(QLatin1Char('\r')) - 7);
    QVERIFY2(number.toInt() > 0, qPrintable(number));
    QCOMPARE(core.serialLink.sendStatus.text(), QStringLiteral("ERROR-Comm Port NOT Open"));

    // The receive side swallows the same fault: labels only.
    bare.dialogs.clear();
    qputenv("VANTREL_COMM3", "/dev/null");
    core.serialLink.receivePortList.choose(2);
    qunsetenv("VANTREL_COMM3");
    QVERIFY(bare.dialogs.shown.isEmpty());
    QCOMPARE(core.serialLink.monitorStatus.text(), QStringLiteral("ERROR-Comm Port NOT Open"));
}

void TestSerialLink::sendPageCloseDisablesSend()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::SerialLink &link = rig.core->serialLink;
    link.sendPortList.choose(0);
    QVERIFY(link.sendMessage.isEnabled());
    link.closeSendPage.trigger();
    QVERIFY(!link.sendMessage.isEnabled());
    // Closing the send page also closes the port.
    QVERIFY(rig.core->commPort.status(0, -3) < 0);
    for (const vantrel::TextState *label : { &link.monitorStatus, &link.sendStatus, &link.settingsStatus }) {
        QCOMPARE(label->text(), QStringLiteral("Comm Port is Closed"));
        QCOMPARE(label->color(), StatusColor::Red);
    }
    // Only the monitoring page's close marks the configured port in red.
    QCOMPARE(rig.core->commSettings.portChosenLabel.color(), StatusColor::None);
}

void TestSerialLink::port16IsIndex15()
{
    // The rig puts its pty on Port 16, which is read only once index 15 is chosen.
    SerialRig rig(16);
    REQUIRE_PTY(rig.pty);
    vantrel::SerialLink &link = rig.core->serialLink;
    // The list names all sixteen ports, from Port 1 at index 0 to Port 16 at index 15.
    QCOMPARE(link.receivePortList.entries().size(), 16);
    QCOMPARE(link.receivePortList.entries().at(15), QStringLiteral("Port 16"));
    // The monitor's button is off until a receive port is chosen.
    QVERIFY(!link.openMonitor.isEnabled());
    link.receivePortList.choose(15);
    QCOMPARE(link.portIndex(), 15);
    QVERIFY(link.openMonitor.isEnabled());
    QCOMPARE(link.monitorStatus.color(), StatusColor::Green);

    QVERIFY(rig.sendAndSettle("on port 16"));
    QVERIFY(rig.runUntilAlerts(1));
    QCOMPARE(rig.rawAlerts.at(0), QStringLiteral("on port 16"));
}

void TestSerialLink::autoOpenPort_data()
{
    QTest::addColumn<int>("defaultPort");
    QTest::addColumn<int>("index");
    // Ports 1 to 16 open at index port - 1; 0, 17 and negatives fall back to index 0.
    QTest::newRow("port 3") << 3 << 2;
    QTest::newRow("port 16") << 16 << 15;
    QTest::newRow("port 1") << 1 << 0;
    QTest::newRow("0 opens the first") << 0 << 0;
    QTest::newRow("17 opens the first") << 17 << 0;
    QTest::newRow("negative opens the first") << -4 << 0;
}

void TestSerialLink::autoOpenPort()
{
    QFETCH(int, defaultPort);
    QFETCH(int, index);

    vantrel::test::BareCore bare;
    vantrel::Core &core = bare.core;
    QSignalSpy starts(&core.receiveLoop, &vantrel::ReceiveLoop::started);
    // Set to 9 first, so an index of 0 afterwards can only come from autoOpen.
    core.serialLink.setPortIndex(9);
    core.serialLink.autoOpen(defaultPort);
    QCOMPARE(core.serialLink.portIndex(), index);
    QVERIFY(core.serialLink.openMonitor.isEnabled());
    // The receive loop starts once, even when the port falls back.
    QCOMPARE(starts.count(), 1);
}

void TestSerialLink::startUpOpensFromSettings_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("opens");

    // Settings lines take the form name;value*, each ending in CR LF.
    QTest::newRow("auto-open on port 2")
        << QByteArray("AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 2*\r\n") << true;
    QTest::newRow("auto-open off") << QByteArray("AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 2*\r\n")
                                   << false;
}

void TestSerialLink::startUpOpensFromSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, opens);

    SerialRig rig(2);
    REQUIRE_PTY(rig.pty);
    rig.root.write(QStringLiteral("MV/MVSettings1.txt"), settings);
    vantrel::Core &core = *rig.core;
    QVERIFY(core.start());
    vantrel::SerialLink &link = core.serialLink;
    // Right after start the open has not happened yet: the monitor asks for a port in red and the
    // send label is blank.
    QCOMPARE(link.monitorStatus.text(), QStringLiteral("MUST Open Comm Port to receive automatic alerts!"));
    QCOMPARE(link.monitorStatus.color(), StatusColor::Red);
    QVERIFY(link.sendStatus.text().isEmpty());
    QVERIFY(!link.openMonitor.isEnabled());

    QSignalSpy queued(&core.incomingBuffer, &vantrel::IncomingBuffer::itemsChanged);
    QStringList firstQueue;
    // Keeps the first list only, so the check sees the queue as the alert first entered it.
    connect(&core.incomingBuffer, &vantrel::IncomingBuffer::itemsChanged, this, [&] {
        if (firstQueue.isEmpty())
            firstQueue = core.incomingBuffer.items();
    });
    // The auto-open comes within this second of clock time.
    rig.clock.advance(1000);
    QCOMPARE(core.receiveLoop.isRunning(), opens);
    QCOMPARE(link.openMonitor.isEnabled(), opens);
    if (opens) {
        QCOMPARE(link.portIndex(), 1);
        QCOMPARE(link.monitorStatus.color(), StatusColor::Green);
        QVERIFY(rig.sendAndSettle("<ID01><PZ>Civil alert"));
        QVERIFY(rig.runUntilAlerts(1));
        // The alert is queued classified, with <CC> after its page tag and the run command at its
        // end.
        QCOMPARE(firstQueue, QStringList { QStringLiteral("<ID01><PZ><CC>Civil alert\r\n<ID01><RPZ>\r\n") });
    } else {
        for (const vantrel::TextState *label :
             { &link.monitorStatus, &link.sendStatus, &link.settingsStatus }) {
            QCOMPARE(label->text(), QStringLiteral("Comm Port NOT Open"));
            QCOMPARE(label->color(), StatusColor::Red);
        }
        QVERIFY(rig.sendAndSettle("<ID01><PZ>Civil alert"));
        rig.run(10000);
        // With auto-open off the alert is never queued.
        QVERIFY(queued.isEmpty());
    }
}

void TestSerialLink::exitClosesThePort()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::Core &core = *rig.core;
    core.serialLink.receivePortList.choose(0);
    QCOMPARE(core.commPort.status(0, -3), 0);
    // The exit procedure closes the open port.
    core.shell.exitProcedure();
    QVERIFY(core.commPort.status(0, -3) < 0);
}

void TestSerialLink::settingsChoiceOnlyChangesTheSavedPort()
{
    SerialRig rig(2);
    REQUIRE_PTY(rig.pty);
    rig.root.write(QStringLiteral("MV/MVSettings1.txt"),
                   "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 2*\r\n");
    vantrel::Core &core = *rig.core;
    QVERIFY(core.start());
    rig.clock.advance(1000);
    vantrel::SerialLink &link = core.serialLink;
    QCOMPARE(link.portIndex(), 1);

    // The Settings page's choice is the port of the next launch, nothing more.
    core.commSettings.portList.choose(4);
    QCOMPARE(link.portIndex(), 1);
    QCOMPARE(core.commSettings.defaultPortLabel.text(), QStringLiteral("Comm Port on Launch= Port 5"));
    QCOMPARE(core.commPort.status(4, -3), vantrel::CommPort::NotOpen);
    for (const vantrel::TextState *label : { &link.monitorStatus, &link.sendStatus, &link.settingsStatus })
        QCOMPARE(label->color(), StatusColor::Green);
    // Alerts on the open port are still read and acknowledged.
    QVERIFY(rig.sendAndSettle("<ID01><PZ>Civil alert"));
    QVERIFY(rig.runUntilAlerts(1));
    // Saving writes the chosen launch port into the settings file.
    core.settingsSaveButton.trigger();
    QVERIFY(rig.root.bytes(QStringLiteral("MV/MVSettings1.txt")).contains("DefaultCommPort; Port 5*"));

    // Should the polled port ever move to one that is not open, no label stays green.
    link.setPortIndex(9);
    for (const vantrel::TextState *label : { &link.monitorStatus, &link.sendStatus, &link.settingsStatus }) {
        QCOMPARE(label->text(), QStringLiteral("ERROR-Comm Port NOT Open"));
        QCOMPARE(label->color(), StatusColor::Red);
    }
}

void TestSerialLink::portOutsideTheRangeIsSaidAtStart()
{
    vantrel::test::BareCore bare;
    vantrel::Core &core = bare.core;
    // Port 17 lies past the sixteen ports.
    bare.root.write(QStringLiteral("MV/MVSettings1.txt"),
                    "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 17*\r\n");
    QStringList notices;
    connect(&core, &vantrel::Core::noticeReported, this, [&](const QString &line) { notices << line; });
    QVERIFY(core.start());
    bare.clock.advance(1000);
    // Port 1 is used instead, and the same error line reaches both the error log and
    // noticeReported.
    QCOMPARE(core.serialLink.portIndex(), 0);
    QCOMPARE(core.commSettings.portChosenLabel.text(), QStringLiteral("Port 1 - 9600 Baud, 8,N,1"));
    const QString line = QStringLiteral("**ERROR-The settings name Port 17 as the default comm port; only "
                                        "Port 1 to Port 16 exist, so Port 1 is used.");
    QVERIFY(core.logs.errorText.text().contains(line));
    QVERIFY(notices.contains(line));
}

void TestSerialLink::clearEmptiesTheMessage()
{
    vantrel::test::BareCore bare;
    vantrel::Core &core = bare.core;
    core.composer.serialMessage.setText(QStringLiteral("<ID01><PA>hello\r\n"));
    core.serialLink.clear.trigger();
    QVERIFY(core.composer.serialMessage.text().isEmpty());
}

void TestSerialLink::callsOnAClosedPortAnswerNegative()
{
    // A fresh port with nothing opened.
    vantrel::CommPort port;
    QByteArray buffer;
    QVERIFY(port.status(0, -3) < 0);
    QVERIFY(port.rxQue(0) < 0);
    QVERIFY(port.getc(0) < 0);
    QVERIFY(port.gets(0, buffer, 128) < 0);
    QVERIFY(port.puts(0, "x") < 0);
    QVERIFY(port.done(0) < 0);
    // Calls on a closed port fail but raise no error.
    QCOMPARE(port.takeRaisedError(), 0);
    // An index outside the sixteen ports is a fault of the caller.
    QVERIFY(port.status(16, -3) < 0);
    QVERIFY(port.takeRaisedError() != 0);
    // Taking the raised error clears it, so a second take gives 0.
    QCOMPARE(port.takeRaisedError(), 0);
}

void TestSerialLink::lockedButtonsDoNothing()
{
    vantrel::test::BareCore bare;
    vantrel::SerialLink &link = bare.core.serialLink;
    const QList<vantrel::ActionState *> expected
        = { &link.clear,       &link.openSendPage, &link.closeSendPage,
            &link.sendMessage, &link.openMonitor,  &link.closeMonitor };
    // Exactly these six buttons, in this order.
    QCOMPARE(link.lockableButtons(), expected);

    bare.core.composer.serialMessage.setText(QStringLiteral("kept"));
    QSignalSpy starts(&bare.core.receiveLoop, &vantrel::ReceiveLoop::started);
    for (vantrel::ActionState *button : link.lockableButtons()) {
        // Once held, each button ignores its trigger: clear keeps the text, openMonitor starts
        // nothing, the status stays and no send begins.
        button->setHeld(true);
        button->trigger();
    }
    QCOMPARE(bare.core.composer.serialMessage.text(), QStringLiteral("kept"));
    QCOMPARE(starts.count(), 0);
    QCOMPARE(link.monitorStatus.text(), QStringLiteral("MUST Open Comm Port to receive automatic alerts!"));
    QVERIFY(!link.isSending());
}

void TestSerialLink::bytesThatCameDuringAPauseAreReadInOrder_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("queued"); // taken in by the event loop before the pause
    QTest::addColumn<QByteArray>("duringPause"); // still on the line when the call comes
    // 1500 bytes cycling through a to z, so a dropped or reordered byte breaks the match.
    QByteArray longer(1500, 'x');
    for (int i = 0; i < longer.size(); ++i)
        longer[i] = static_cast<char>('a' + i % 26);
    QTest::newRow("getc: queued, then the pause's")
        << "getc" << QByteArray("<ID") << QByteArray("01><PZ>FIRE");
    QTest::newRow("getc: only the pause's") << "getc" << QByteArray() << QByteArray("<ID01><PZ>FIRE");
    QTest::newRow("getc: more than the queue holds") << "getc" << QByteArray("<ID") << longer;
    QTest::newRow("gets: queued, then the pause's")
        << "gets" << QByteArray("<ID") << QByteArray("01><PZ>FIRE");
    QTest::newRow("gets: only the pause's") << "gets" << QByteArray() << QByteArray("<ID01><PZ>FIRE");
    QTest::newRow("discard counts both") << "discard" << QByteArray("<ID") << QByteArray("01><PZ>FIRE");
}

void TestSerialLink::bytesThatCameDuringAPauseAreReadInOrder()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, queued);
    QFETCH(QByteArray, duringPause);
    vantrel::test::PtyPair pair;
    REQUIRE_PTY(pair);
    qputenv("VANTREL_COMM1", pair.portPath().toLocal8Bit());
    vantrel::CommPort port;
    // reset on index 0 must answer Ok before any read.
    QCOMPARE(port.reset(0, 1024, 256), vantrel::CommPort::Ok);
    if (!queued.isEmpty()) {
        QVERIFY(pair.send(queued));
        // QTRY runs events until the port has taken the queued bytes in.
        QTRY_COMPARE(port.rxQue(0), int(queued.size()));
    }
    // No event runs from here on: the bytes stay on the line, as in the settle.
    QVERIFY(pair.send(duringPause));
    // Waits, with no events run, until the line holds every byte sent for the pause.
    QVERIFY(pair.waitLineHolds(int(duringPause.size())));
    // Bytes still on the line are not yet counted in the queue.
    QCOMPARE(port.rxQue(0), int(queued.size()));

    QByteArray taken;
    if (call == QLatin1String("getc")) {
        int byte = 0;
        // getc gives one byte at a time, first from the queue and then from the line, until it
        // reports NoData.
        while ((byte = port.getc(0)) >= 0)
            taken.append(static_cast<char>(byte));
        QCOMPARE(byte, vantrel::CommPort::NoData);
        QCOMPARE(taken, queued + duringPause);
    } else if (call == QLatin1String("gets")) {
        QByteArray chunk;
        // Reads chunks of up to 100 bytes until gets returns zero or less.
        while (port.gets(0, chunk, 100) > 0)
            taken += chunk;
        QCOMPARE(taken, queued + duringPause);
    } else {
        // discard drops the queue and line bytes together and counts them all.
        QCOMPARE(port.discard(0), int(queued.size() + duringPause.size()));
    }
    // Afterwards both the queue and the line are empty.
    QCOMPARE(port.rxQue(0), 0);
    QCOMPARE(pair.lineHolds(), 0);

    // The port's own notice still brings what comes next, and finds no fault in
    // the bytes taken without it.
    QVERIFY(pair.send("Z"));
    QTRY_COMPARE(port.rxQue(0), 1);
    QCOMPARE(port.getc(0), int('Z'));
    QCOMPARE(port.status(0, -3), vantrel::CommPort::Ok);
    QVERIFY(port.fault(0).isEmpty());
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_serial_link.moc"
