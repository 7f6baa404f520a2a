/*
 * Drives the windowed program through its widgets, by object name. The Fixture builds a Core on a
 * manual clock and scripted dialogs over a temporary root folder, then binds a MainWindow and a
 * SplashWindow to that core. Most tests call core.start(), advance virtual time past the splash,
 * then press buttons or switch tabs and check both the widget text and the Core's state objects.
 * Dialog answers are queued on the scripted dialogs before the click that asks for them. The last
 * test instead runs the real binary as a child process and ends it with SIGTERM.
 */
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "app/Core.h"
#include "app/MainClock.h"
#include "base/Clock.h"
#include "ui/MainWindow.h"
#include "ui/SplashWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <csignal>

using namespace vantrel;

namespace {

// Every page carries an Exit button with the same object name, so the search is scoped to that
// page's widget; findChild gives null when the page has none.
QPushButton *exitButtonOf(QTabWidget *tabs, int page)
{
    return tabs->widget(page)->findChild<QPushButton *>("cmdExitArray1");
}

// Members are initialised in declaration order, not initializer-list order, so root, clock and
// dialogs must stay declared before core, and core before window and splash, since each is passed
// to the next.
struct Fixture {
    Fixture()
        : core(clock, dialogs, root.path())
        , window(core)
        , splash(core.shell.splashVisible, core.shell.splashExitButton)
    {
        // Files are written after construction and before any core.start();
        // settingsPageSavesThroughItsControls adds its settings file at the same point.
        root.write("VantrelInstructions.rtf", "{\\rtf1 {\\b Instructions} here\\par}");
    }
    test::TestRoot root;
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    Core core;
    MainWindow window;
    SplashWindow splash;
};

} // namespace

class TestGuiMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splashSecondThenMainPage();
    void everyPageShowsTheOneClock_data();
    void everyPageShowsTheOneClock();
    void exitButtonsLeadToMain_data();
    void exitButtonsLeadToMain();
    void settingsPageSavesThroughItsControls();
    void stoppingAsksFirst_data();
    void stoppingAsksFirst();
    void terminationSignalStopsWithoutAsking();
};

void TestGuiMainWindow::splashSecondThenMainPage()
{
    Fixture f;
    QVERIFY(f.core.start());
    QVERIFY(f.splash.isVisible());
    QVERIFY(!f.window.isVisible());

    // At 999 ms of virtual time the splash is still up; the next 1 ms swaps the windows, pinning
    // the switch to exactly 1000 ms.
    f.clock.advance(999);
    QVERIFY(f.splash.isVisible());
    QVERIFY(!f.window.isVisible());

    f.clock.advance(1);
    QVERIFY(!f.splash.isVisible());
    QVERIFY(f.window.isVisible());
    QTabWidget *tabs = f.window.tabs();
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("&Main"));

    // Captions are compared with their '&' mnemonics exactly as set, and in tab order; index 6 is
    // Settings and index 7 is Main.
    const QStringList expected { "&Create Msg",      "C&ontrol Msg",     "&Send Ethernet", "S&endSerial",
                                 "Cre&ateRecipient", "&Se&nd Automatic", "Settings",       "&Main",
                                 "Scheduler",        "&email-paging",    "ftp transfer",   "Instructions" };
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    QCOMPARE(captions, expected);

    // The clock runs from the start: the Scheduler time is on show.
    auto *time = f.window.findChild<QLabel *>("lblTab8CurrentTime2");
    QVERIFY(time);
    // No extra time has passed since the splash, so the label must already show the time the clock
    // reached.
    QCOMPARE(time->text(), f.clock.now().toString("HH:mm:ss"));
    auto *instructions = f.window.findChild<QWidget *>("rtxtInstructions1");
    QVERIFY(instructions);
}

void TestGuiMainWindow::everyPageShowsTheOneClock_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("before"); // at 23:59:59 on the last day of the year
    QTest::addColumn<QString>("after"); // a second later
    // Date and time rows take their expected text from the same shortDate and longTime helpers, so
    // the test follows whatever format they give; the Scheduler rows use fixed HH:mm:ss text.
    const QString eve = shortDate(QDate(2026, 12, 31));
    const QString newYear = shortDate(QDate(2027, 1, 1));
    const QString late = longTime(QTime(23, 59, 59));
    const QString midnight = longTime(QTime(0, 0));
    QTest::newRow("Send Ethernet date") << "lblTab2Date1" << eve << newYear;
    QTest::newRow("Send Ethernet time") << "lblTab2Time1" << late << midnight;
    QTest::newRow("Send Automatic date") << "lblTab5Date1" << eve << newYear;
    QTest::newRow("Send Automatic time") << "lblTab5Time1" << late << midnight;
    QTest::newRow("Scheduler time") << "lblTab8Time1"
                                    << "23:59:59"
                                    << "00:00:00";
    QTest::newRow("Scheduler current time") << "lblTab8CurrentTime2"
                                            << "23:59:59"
                                            << "00:00:00";
}

void TestGuiMainWindow::everyPageShowsTheOneClock()
{
    QFETCH(QString, label);
    Fixture f;
    // Starting at 23:59:58, the first 1000 ms step lands on 23:59:59 ("before") and the second on
    // 00:00:00 on 1 Jan 2027 ("after"), so every label must roll over both day and year.
    f.clock.setNow(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
    QVERIFY(f.core.start());
    const auto found = f.window.findChildren<QLabel *>(label);
    // Exactly one label per name, so no page can hold a second copy that stops updating.
    QCOMPARE(found.size(), 1);
    f.clock.advance(1000);
    QTEST(found.first()->text(), "before");
    f.clock.advance(1000);
    QTEST(found.first()->text(), "after");
}

void TestGuiMainWindow::exitButtonsLeadToMain_data()
{
    QTest::addColumn<int>("page");
    // One row per page except Main, whose Exit ends the program and is checked at the end of each
    // row instead.
    for (int page = 0; page < Core::PageCount; ++page) {
        if (page != Core::MainPage)
            QTest::addRow("page %d", page) << page;
    }
}

void TestGuiMainWindow::exitButtonsLeadToMain()
{
    QFETCH(int, page);
    Fixture f;
    QVERIFY(f.core.start());
    f.clock.advance(1000);
    QTabWidget *tabs = f.window.tabs();
    QSignalSpy exitSpy(&f.core, &Core::exitRequested);

    tabs->setCurrentIndex(page);
    // Selecting a tab sets core.shell.currentPage, and tab index and page index are the same
    // number.
    QCOMPARE(f.core.shell.currentPage.index(), page);
    QPushButton *exit = exitButtonOf(tabs, page);
    QVERIFY(exit);
    QTest::mouseClick(exit, Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), int(Core::MainPage));
    QCOMPARE(exitSpy.size(), 0);

    // Only the Main page's Exit ends the program, once the operator says Stop.
    f.dialogs.confirmAnswers.enqueue(true);
    QTest::mouseClick(exitButtonOf(tabs, Core::MainPage), Qt::LeftButton);
    QCOMPARE(exitSpy.size(), 1);
    // exitRequested carries the exit code as its first argument; a confirmed Stop asks for 0.
    QCOMPARE(exitSpy.at(0).at(0).toInt(), 0);
}

void TestGuiMainWindow::settingsPageSavesThroughItsControls()
{
    Fixture f;
    // Each setting is a "name;value*" line ended by CRLF; auto-open starts FALSE and the port is
    // Port 9.
    f.root.write("MV/MVSettings1.txt", "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 9*\r\n");
    QVERIFY(f.core.start());
    f.clock.advance(1000);
    f.window.tabs()->setCurrentIndex(6);

    auto *autoOpen = f.window.findChild<QCheckBox *>("ckSettings1");
    auto *ports = f.window.findChild<QComboBox *>("cboSettingsCommPort1");
    auto *save = f.window.findChild<QPushButton *>("cmdSettingsSave1");
    auto *text = f.window.findChild<QPlainTextEdit *>("txtSettings1");
    auto *chosen = f.window.findChild<QLabel *>("LblTab7PortChosen1");
    QVERIFY(autoOpen && ports && save && text && chosen);
    // The chosen-port label adds the fixed line parameters to the port named in the file.
    QCOMPARE(chosen->text(), QStringLiteral("Port 9 - 9600 Baud, 8,N,1"));

    autoOpen->click();
    QVERIFY(f.core.commSettings.autoOpen.isChecked());
    QTest::mouseClick(save, Qt::LeftButton);
    // After the save, the file gains a "Master= False*" line and a blank line at the end; the text
    // box shows the same three lines with LF endings, and fileText keeps CRLF without the blank
    // line.
    QCOMPARE(f.root.bytes("MV/MVSettings1.txt"),
             QByteArray("AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 9*\r\nMaster= False*\r\n\r\n"));
    QCOMPARE(text->toPlainText(),
             QStringLiteral("AutoOpenCommPort1;TRUE*\nDefaultCommPort; Port 9*\nMaster= False*\n"));
    QCOMPARE(f.core.commSettings.fileText.text(),
             QStringLiteral("AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 9*\r\nMaster= False*\r\n"));
    const auto boxes = f.dialogs.messages();
    QCOMPARE(boxes.last().title, QStringLiteral("Settings Have Been Saved."));
    QCOMPARE(boxes.last().text,
             QStringLiteral(
                 "Your settings have been saved. They will be active on the next launch of this program"));

    // Choosing a port shows it at once and is what the next save writes.
    ports->setCurrentIndex(13);
    // setCurrentIndex does not emit activated, which QComboBox sends only on a user's choice, so
    // the test emits it itself; index 13 is shown as Port 14.
    Q_EMIT ports->activated(13);
    auto *portLabel = f.window.findChild<QLabel *>("lblSettingsDefaultCommPort1");
    QCOMPARE(portLabel->text(), QStringLiteral("Comm Port on Launch= Port 14"));
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(f.root.bytes("MV/MVSettings1.txt").contains("DefaultCommPort; Port 14*"));
}

// Crosses the two ways to stop (the window's close box, or Main's Exit) with the two answers
// (Cancel or Stop).
void TestGuiMainWindow::stoppingAsksFirst_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<bool>("stop");
    QTest::newRow("close box, Cancel") << true << false;
    QTest::newRow("close box, Stop") << true << true;
    QTest::newRow("Exit, Cancel") << false << false;
    QTest::newRow("Exit, Stop") << false << true;
}

void TestGuiMainWindow::stoppingAsksFirst()
{
    QFETCH(bool, closeBox);
    QFETCH(bool, stop);
    Fixture f;
    QVERIFY(f.core.start());
    f.clock.advance(1000);
    QVERIFY(f.window.isVisible());
    // Clears what the dialogs recorded during start-up, so shown holds only the stop question.
    f.dialogs.clear();
    QSignalSpy exitSpy(&f.core, &Core::exitRequested);
    // What the program had done when the question came up: nothing yet.
    int exitsWhenAsked = -1;
    // onShown runs as the box appears, so exitsWhenAsked records the exit count before the answer;
    // it stays -1 if no box appears.
    f.dialogs.onShown = [&](const test::ScriptedDialogs::Shown &) { exitsWhenAsked = int(exitSpy.size()); };

    f.dialogs.confirmAnswers.enqueue(stop);
    // close() returns whether the close was accepted, which must match the Stop answer.
    if (closeBox)
        QCOMPARE(f.window.close(), stop);
    else
        QTest::mouseClick(exitButtonOf(f.window.tabs(), Core::MainPage), Qt::LeftButton);

    QCOMPARE(f.dialogs.shown.size(), 1);
    const auto &box = f.dialogs.shown.at(0);
    QCOMPARE(box.kind, QStringLiteral("confirm"));
    QCOMPARE(box.text, QStringLiteral("Stop Vantrel? Alerts will no longer be relayed to the signs."));
    QCOMPARE(box.actionCaption, QStringLiteral("Stop"));
    QCOMPARE(exitsWhenAsked, 0);
    if (stop) {
        QCOMPARE(exitSpy.size(), 1);
        QCOMPARE(exitSpy.at(0).at(0).toInt(), 0);
        QVERIFY(!f.window.isVisible());
        // Stopping also clears the shell's mainWindowVisible state, not just the widget.
        QVERIFY(!f.core.shell.mainWindowVisible.isChecked());
    } else {
        QCOMPARE(exitSpy.size(), 0);
        QVERIFY(f.window.isVisible());
        // Still relaying: the clock keeps its duties.
        auto *time = f.window.findChild<QLabel *>("lblTab8CurrentTime2");
        // Five more seconds of virtual time must still update the Scheduler's current-time label
        // after a Cancel.
        f.clock.advance(5000);
        QCOMPARE(time->text(), f.clock.now().toString("HH:mm:ss"));
    }
}

// VANTREL_ROOT points the child at a fresh root; the 2000 ms real wait gets it past its splash
// second. SIGTERM must end it normally with code 0 within 10 s, and on a timeout its standard
// error is printed.
void TestGuiMainWindow::terminationSignalStopsWithoutAsking()
{
    // The windowed program on this test's platform; a question would hold it open.
    test::TestRoot root;
    root.write("VantrelInstructions.rtf", "{\\rtf1 Vantrel}");
    QProcess vantrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_ROOT"), root.path());
    vantrel.setProcessEnvironment(env);
    vantrel.start(QStringLiteral(VANTREL_BINARY_PATH), {});
    QVERIFY(vantrel.waitForStarted(5000));
    // Past the splash second: the main window is up.
    QTest::qWait(2000);
    QCOMPARE(vantrel.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(vantrel.processId()), SIGTERM);
    QVERIFY2(vantrel.waitForFinished(10000), vantrel.readAllStandardError().constData());
    QCOMPARE(vantrel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vantrel.exitCode(), 0);
}

QTEST_MAIN(TestGuiMainWindow)
#include "tst_gui_mainwindow.moc"
