/*
 * Drives the main window against a pseudo-terminal pair held by SerialRig, which also gives the
 * core, a root folder, rawAlerts and run(), which moves the program on by the given milliseconds.
 * Each test builds a rig, stops at REQUIRE_PTY where no pseudo-terminal can be had, then builds a
 * MainWindow on the rig's core. The operator's part is played through widgets: a port is chosen
 * from a combo box by keyboard, text is typed and buttons clicked. Bytes are read or written at
 * the far end of the pty, and the status labels on several pages are checked.
 */
#include "PtyPair.h"
#include "SerialRig.h"
#include "ui/MainWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using vantrel::test::SerialRig;

namespace {

// Searches the whole window by object name; null when absent, so callers check before use or the
// test crashes.
template<typename W> W *find(QWidget &window, const char *name)
{
    return window.findChild<W *>(QLatin1String(name));
}

// Picks the first entry from the keyboard, as an operator may.
void chooseFirst(QComboBox *combo)
{
    // Focus then the Down key: the list starts with nothing chosen, and Down picks the first entry
    // through the same signals a keyboard choice raises.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
}

} // namespace

class TestGuiSerial : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Skips the whole test case where pseudo-terminals are not available; each test guards again
    // with REQUIRE_PTY.
    void initTestCase() { SKIP_ALL_WITHOUT_PTY(); }
    void operatorSendsFromTheSerialPage();
    void operatorReceivesOnTheAutomaticPage();
    void portOpenedAtLaunchIsTheOneListed();
    void lostPortIsSaidOnEveryPage();
};

void TestGuiSerial::operatorSendsFromTheSerialPage()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::MainWindow window(*rig.core);
    window.show();

    auto *send = find<QPushButton>(window, "cmdSendMsgSerial1");
    // Send stays disabled until a port is chosen and open.
    QVERIFY(send && !send->isEnabled());
    chooseFirst(find<QComboBox>(window, "cboPortChoose2"));
    QCOMPARE(find<QLabel>(window, "lblPortChosen3")->text(), QStringLiteral("Port 1 -- 9600 Baud, 8,N,1"));
    QVERIFY(
        find<QLabel>(window, "lblCommPortStatus2")->text().startsWith(QStringLiteral("Comm Port is Open")));
    QVERIFY(send->isEnabled());

    auto *box = find<QPlainTextEdit>(window, "txtTab3MsgData1");
    QTest::keyClicks(box, QStringLiteral("HELLO"));
    QTest::mouseClick(send, Qt::LeftButton);
    // Exactly the five typed bytes reach the far end of the pty.
    QCOMPARE(rig.pty.receive(5), QByteArray("HELLO"));
    // The pause after the text holds only the send.
    QVERIFY(!send->isEnabled());
    // After the pause the port is closed, as both the serial page and the Main page labels show,
    // and send stays disabled.
    rig.run(vantrel::SerialLink::PauseAfterSendMs);
    QCOMPARE(find<QLabel>(window, "lblCommPortStatus2")->text(), QStringLiteral("Comm Port is Closed"));
    QCOMPARE(find<QLabel>(window, "lblTab7CommPortStatus1")->text(), QStringLiteral("Comm Port is Closed"));
    QVERIFY(!send->isEnabled());

    QTest::mouseClick(find<QPushButton>(window, "cmdTab3Clear1"), Qt::LeftButton);
    QVERIFY(box->toPlainText().isEmpty());
}

void TestGuiSerial::operatorReceivesOnTheAutomaticPage()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    vantrel::MainWindow window(*rig.core);
    window.show();

    auto *open = find<QPushButton>(window, "cmdOpen1");
    QVERIFY(open && !open->isEnabled());
    // Choosing the port on the automatic page opens it at once and enables cmdOpen1.
    chooseFirst(find<QComboBox>(window, "cboPortChoose1"));
    QVERIFY(open->isEnabled());
    QCOMPARE(find<QLabel>(window, "lblCommPortStatus1")->text(),
             QStringLiteral("Comm Port is Open and is ready to receive data."));

    // "twelve bytes" is 12 characters, hence the "12 bytes" count once one alert has come in.
    QVERIFY(rig.sendAndSettle("twelve bytes"));
    QVERIFY(rig.runUntilAlerts(1));
    QCOMPARE(find<QLabel>(window, "lblTab5Count1")->text(), QStringLiteral("12 bytes"));

    // End closes the port again.
    QTest::mouseClick(find<QPushButton>(window, "cmdTab5End1"), Qt::LeftButton);
    QCOMPARE(find<QLabel>(window, "lblCommPortStatus1")->text(), QStringLiteral("Comm Port is Closed"));
}

void TestGuiSerial::portOpenedAtLaunchIsTheOneListed()
{
    // The rig is built with 4 and the settings name Port 4, which AutoOpenCommPort1 opens at
    // launch.
    SerialRig rig(4);
    REQUIRE_PTY(rig.pty);
    rig.root.write("MV/MVSettings1.txt", "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 4*\r\n");
    vantrel::MainWindow window(*rig.core);
    QVERIFY(rig.core->start());
    auto *ports = find<QComboBox>(window, "cboPortChoose1");
    // Nothing is chosen before the splash second; afterwards the list shows Port 4, the port that
    // was opened.
    QCOMPARE(ports->currentIndex(), -1);
    // The splash second ends and the port is opened from the settings.
    rig.run(1000);
    QCOMPARE(find<QLabel>(window, "lblCommPortStatus1")->text(),
             QStringLiteral("Comm Port is Open and is ready to receive data."));
    QCOMPARE(ports->currentText(), QStringLiteral("Port 4"));

    // What the list shows is the port that receives.
    QVERIFY(rig.sendAndSettle("on port 4"));
    QVERIFY(rig.runUntilAlerts(1));
    // The sent text comes back as the first raw alert, so the listed port is the one receiving.
    QCOMPARE(rig.rawAlerts.at(0), QStringLiteral("on port 4"));
}

void TestGuiSerial::lostPortIsSaidOnEveryPage()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    rig.root.write("MV/MVSettings1.txt", "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
    vantrel::MainWindow window(*rig.core);
    QVERIFY(rig.core->start());
    rig.run(1000);
    QVERIFY(window.isVisible());
    auto *banner = find<QLabel>(window, "lblPortAlarm1");
    QVERIFY(banner);
    QVERIFY(!banner->isVisible());

    // The receiver's line goes: the banner comes at once and counts on the program's clock.
    rig.pty.unplug();
    // Polls in 10 ms steps of program time, up to 3000 ms, until the banner comes up.
    for (int waited = 0; waited < 3000 && !banner->isVisible(); waited += 10)
        rig.run(10);
    QVERIFY(banner->isVisible());
    const QString gone
        = "NO ALERTS CAN BE RECEIVED: receive port Port 1 (" + rig.pty.portPath() + ") has been gone for ";
    QCOMPARE(banner->text(), gone + "0 s.");
    // 125000 ms is 125 s, shown as 2 min 05 s with the seconds padded to two digits.
    rig.run(125000);
    QCOMPARE(banner->text(), gone + "2 min 05 s.");
    // Above the pages, so whichever page is up shows it.
    QTabWidget *tabs = window.tabs();
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QVERIFY(banner->isVisible());
        // The banner's bottom edge, in window coordinates, lies at or above the top of the tabs,
        // so it sits above every page.
        QVERIFY(banner->mapTo(&window, QPoint(0, banner->height())).y()
                <= tabs->mapTo(&window, QPoint()).y());
    }
    // The error line and the status labels stay as they were.
    QVERIFY(rig.core->logs.errorText.text().contains("**ERROR-Comm Port lost: "));

    // Back: the banner goes with the next try to reopen.
    QVERIFY(rig.pty.replug());
    // Up to 5000 ms in 10 ms steps for the reopen tries to bring the port back.
    for (int waited = 0; waited < 5000 && banner->isVisible(); waited += 10)
        rig.run(10);
    QVERIFY(!banner->isVisible());
    QCOMPARE(rig.core->relayStatus().portState(), vantrel::SerialLink::PortState::Open);

    // Closed by the operator, the port cannot receive either.
    rig.core->serialLink.closeFromMonitor();
    // A close from the monitor raises the banner at once, worded "closed" and counting from 0 s.
    QVERIFY(banner->isVisible());
    QVERIFY(banner->text().contains(") has been closed for 0 s."));
}

QTEST_MAIN(TestGuiSerial)
#include "tst_gui_serial.moc"
