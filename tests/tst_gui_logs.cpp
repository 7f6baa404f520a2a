/*
 * Tests how the started main window shows its logs, and the error log window and notices that go
 * with them. Fixture adds to StartedWindow a lookup of plain-text views by object name, and
 * asShown turns a log's CR LF pairs into the newlines a view shows. The expected texts show each
 * view putting newer lines above older ones, and the second automatic status view on page7
 * catching up only at session lines. The error-log tests cover a window made on the first show and
 * later only hidden, focus left on the main window, placement worked out by placeBeside as a pure
 * function of rectangles, a position the operator chose kept, and repeated show requests giving a
 * single Show. The last test checks that WidgetDialogs::notice returns without waiting for the
 * operator.
 */
#include "StartedWindow.h"
#include "ui/ErrorLogWindow.h"
#include "ui/WidgetDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace vantrel;

namespace {

struct Fixture : test::StartedWindow {
    QPlainTextEdit *view(const char *name) const { return find<QPlainTextEdit>(name); }
};

// The view shows paragraphs where the log has CR LF.
QString asShown(const LogText &log)
{
    return log.text().replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

class TestGuiLogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void viewsFollowTheirLogs_data();
    void viewsFollowTheirLogs();
    void secondViewOnMainPageLagsUntilSessionLine();
    void clearButtonsOnThePages_data();
    void clearButtonsOnThePages();
    void errorWindowMadeOnFirstShowAndOnlyHidden();
    void errorWindowButtons();
    void errorWindowLeavesTheOperatorWhereTheyWere();
    void errorWindowBesideThePage_data();
    void errorWindowBesideThePage();
    void errorWindowComesBackWhereTheOperatorPutIt();
    void burstOfFailuresBringsTheWindowUpOnce();
    void noticeDoesNotWaitForTheOperator();
};

void TestGuiLogs::viewsFollowTheirLogs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("which");
    QTest::newRow("txtStatus2") << QStringLiteral("txtStatus2") << 0;
    QTest::newRow("txtIncoming2") << QStringLiteral("txtIncoming2") << 1;
    QTest::newRow("txtStatusLog1") << QStringLiteral("txtStatusLog1") << 2;
    QTest::newRow("txtIncoming1") << QStringLiteral("txtIncoming1") << 3;
}

void TestGuiLogs::viewsFollowTheirLogs()
{
    QFETCH(QString, name);
    QFETCH(int, which);
    Fixture f;
    // The array order must match the which column in the data rows: 0 is automatic status, 1
    // automatic replies, 2 manual status, 3 manual replies.
    StatusLog *logs[] = { &f.core.logs.autoStatus, &f.core.logs.autoReplies, &f.core.logs.manualStatus,
                          &f.core.logs.manualReplies };
    StatusLog &log = *logs[which];
    QPlainTextEdit *view = f.view(name.toLatin1().constData());
    QVERIFY(view);
    QVERIFY(view->isReadOnly());
    QVERIFY(!view->accessibleName().isEmpty());
    // Start-up wrote the automatic socket's state; begin from an empty log.
    log.clear();
    log.addSessionLine(QStringLiteral("first"));
    // A session line shows as its text followed by an empty line.
    QCOMPARE(view->toPlainText(), QStringLiteral("first\n\n"));
    log.addStateLine(QStringLiteral("second"));
    log.addSessionLine(QStringLiteral("third"));
    QCOMPARE(view->toPlainText(), asShown(log));
    // Newer lines sit above older ones; the two session lines add blank lines that end up after
    // first, not after third.
    QCOMPARE(view->toPlainText(), QStringLiteral("third\nsecond\nfirst\n\n\n"));
    // setText replaces the whole log, and the state line added next goes above it.
    log.setText(QStringLiteral("set\r\n"));
    log.addStateLine(QStringLiteral("after"));
    QCOMPARE(view->toPlainText(), QStringLiteral("after\nset\n"));
    log.clear();
    QCOMPARE(view->toPlainText(), QString());
}

void TestGuiLogs::secondViewOnMainPageLagsUntilSessionLine()
{
    Fixture f;
    QPlainTextEdit *second = f.view("txtStatus21");
    QVERIFY(second);
    QVERIFY(f.window->findChild<QWidget *>(QStringLiteral("page7"))->isAncestorOf(second));
    StatusLog &log = f.core.logs.autoStatus;
    // A state line alone leaves the second view empty; only a session line copies the whole log
    // into it.
    log.addStateLine(QStringLiteral("10.0.0.1 sckConnecting"));
    QCOMPARE(second->toPlainText(), QString());
    log.addSessionLine(QStringLiteral("- 10.0.0.1 - Connected - "));
    QCOMPARE(second->toPlainText(), asShown(log));
    const QString kept = second->toPlainText();
    // Clearing the log empties the first view but leaves the second one as it was until the next
    // session line.
    log.clear();
    QCOMPARE(f.view("txtStatus2")->toPlainText(), QString());
    QCOMPARE(second->toPlainText(), kept);
    log.addSessionLine(QStringLiteral("again"));
    QCOMPARE(second->toPlainText(), QStringLiteral("again\n\n"));
}

void TestGuiLogs::clearButtonsOnThePages_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("view");
    QTest::newRow("Clear Status") << QStringLiteral("cmdTab5ClearStatus1") << QStringLiteral("Clear Status")
                                  << QStringLiteral("txtStatus2");
    QTest::newRow("Clear Incoming") << QStringLiteral("cmdClearIncoming1") << QStringLiteral("Clear Incoming")
                                    << QStringLiteral("txtIncoming2");
    QTest::newRow("Clear Status Log")
        << QStringLiteral("cmdTab2ClearStatus1") << QStringLiteral("C&lear Status Log")
        << QStringLiteral("txtStatusLog1");
    QTest::newRow("Clear Incoming manual")
        << QStringLiteral("cmdTab2ClearIncoming1") << QStringLiteral("Cl&ear Incoming")
        << QStringLiteral("txtIncoming1");
}

void TestGuiLogs::clearButtonsOnThePages()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, view);
    Fixture f;
    // Each of the four logs gets a line, so an empty view can only come from the button that was
    // clicked.
    for (StatusLog *log : { &f.core.logs.autoStatus, &f.core.logs.autoReplies, &f.core.logs.manualStatus,
                            &f.core.logs.manualReplies })
        log->addStateLine(QStringLiteral("x"));
    auto *b = f.find<QPushButton>(button.toLatin1().constData());
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QTest::mouseClick(b, Qt::LeftButton);
    for (const char *name : { "txtStatus2", "txtIncoming2", "txtStatusLog1", "txtIncoming1" })
        QCOMPARE(f.view(name)->toPlainText().isEmpty(), view == QLatin1String(name));
    QVERIFY(f.find<QPushButton>("cmdTab5SaveStatus1"));
}

void TestGuiLogs::errorWindowMadeOnFirstShowAndOnlyHidden()
{
    Fixture f;
    f.core.logs.addErrorLine(QStringLiteral("before the window"));
    // Adding an error line alone does not create the window; the first show request does.
    QVERIFY(!ErrorLogWindow::existing(f.window.get()));
    f.core.logs.showErrorLog();
    ErrorLogWindow *window = ErrorLogWindow::existing(f.window.get());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowTitle(), QStringLiteral("Error Log"));
    // The window is a top-level window but not modal, so the main window can still be used while
    // it is up.
    QVERIFY(!window->isModal());
    bool labelled = false;
    for (const QLabel *label : window->findChildren<QLabel *>())
        labelled = labelled || label->text() == QLatin1String("Strobix Error Log");
    QVERIFY(labelled);
    auto *text = Fixture::find<QPlainTextEdit>(window, QLatin1String("txtError1"));
    QVERIFY(text);
    // A line added before the window existed is shown once the window is made.
    QCOMPARE(text->toPlainText(), QStringLiteral("before the window\n"));

    QTest::mouseClick(Fixture::find<QPushButton>(window, QLatin1String("cmdHideErrorLog1")), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    // Hiding by the button also unchecks the visible state, so the two stay in step.
    QVERIFY(!f.core.logs.errorLogVisible.isChecked());
    f.core.logs.addErrorLine(QStringLiteral("while hidden"));
    // Adding a line does not bring it up; showing it again uses the same window.
    QVERIFY(!window->isVisible());
    f.core.logs.showErrorLog();
    QCOMPARE(ErrorLogWindow::existing(f.window.get()), window);
    QVERIFY(window->isVisible());
    // The line added while hidden goes above the older one.
    QCOMPARE(text->toPlainText(), QStringLiteral("while hidden\nbefore the window\n"));

    // Closing by the frame hides it too.
    QVERIFY(window->close() == false);
    QVERIFY(!window->isVisible());
    QCOMPARE(ErrorLogWindow::existing(f.window.get()), window);
}

void TestGuiLogs::errorWindowButtons()
{
    Fixture f;
    f.root.write(QStringLiteral("MV/MVErrorLog1.txt"), "kept\r\n");
    f.core.logs.addErrorLine(QStringLiteral("E1"));
    f.core.logs.showErrorLog();
    ErrorLogWindow *window = ErrorLogWindow::existing(f.window.get());
    const QStringList captions { QStringLiteral("Save Error Log"), QStringLiteral("Clear Error Log"),
                                 QStringLiteral("Hide Error Log") };
    const char *names[] = { "cmdSaveErrorLog1", "cmdClearErrorLog1", "cmdHideErrorLog1" };
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Fixture::find<QPushButton>(window, QLatin1String(names[i]))->text(), captions.at(i));

    // Cancel: the file is left as it was.
    QTest::mouseClick(Fixture::find<QPushButton>(window, QLatin1String("cmdSaveErrorLog1")), Qt::LeftButton);
    QCOMPARE(f.root.bytes(QStringLiteral("MV/MVErrorLog1.txt")), QByteArray("kept\r\n"));
    QCOMPARE(f.dialogs.shown.size(), 1);

    f.dialogs.confirmAnswers.enqueue(true);
    QTest::mouseClick(Fixture::find<QPushButton>(window, QLatin1String("cmdSaveErrorLog1")), Qt::LeftButton);
    // Once confirmed, the save replaces the file's contents instead of adding to them.
    QCOMPARE(f.root.bytes(QStringLiteral("MV/MVErrorLog1.txt")), QByteArray("E1\r\n\r\n"));

    QTest::mouseClick(Fixture::find<QPushButton>(window, QLatin1String("cmdClearErrorLog1")), Qt::LeftButton);
    // Clearing empties the view only; the saved file keeps the earlier contents after a new line
    // is added.
    QCOMPARE(Fixture::find<QPlainTextEdit>(window, QLatin1String("txtError1"))->toPlainText(), QString());
    f.core.logs.addErrorLine(QStringLiteral("next"));
    QCOMPARE(Fixture::find<QPlainTextEdit>(window, QLatin1String("txtError1"))->toPlainText(),
             QStringLiteral("next\n"));
    QCOMPARE(f.root.bytes(QStringLiteral("MV/MVErrorLog1.txt")), QByteArray("E1\r\n\r\n"));
}

void TestGuiLogs::errorWindowLeavesTheOperatorWhereTheyWere()
{
    Fixture f;
    f.clock.advance(1000);
    MainWindow *main = f.window.get();
    // The main window must be active first, or the focus checks below would mean nothing.
    QVERIFY(QTest::qWaitForWindowActive(main));
    main->tabs()->setCurrentIndex(2);
    auto *outgoing = f.find<QPlainTextEdit>("txtTab2Outgoing1");
    QVERIFY(outgoing);
    outgoing->setFocus();
    QCOMPARE(QApplication::focusWidget(), outgoing);

    // A delivery failed: the window comes up in front of the page.
    f.core.logs.addErrorLine(
        QStringLiteral("12/13/2026 17:00:00 127.0.0.3 **ERROR-UNable to make connection. ")
        + QString(300, QLatin1Char('x')));
    f.core.logs.showErrorLog();
    ErrorLogWindow *errors = ErrorLogWindow::existing(main);
    QVERIFY(errors && errors->isVisible());
    // The window system may hand the keyboard on at first: it comes back.
    QTRY_COMPARE(QApplication::activeWindow(), main);
    QCOMPARE(QApplication::focusWidget(), outgoing);
    // A stray key goes on to the page, not to a button of the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // No dialog was recorded, so the space did not fire a button on the error window, such as the
    // save button.
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(outgoing->toPlainText(), QStringLiteral(" "));

    // The tabs stay in sight.
    QTabBar *bar = main->tabs()->tabBar();
    const QRect tabs(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    // The tab bar is mapped to global coordinates because frameGeometry is in screen coordinates.
    QVERIFY2(!errors->frameGeometry().intersects(tabs),
             qPrintable(QStringLiteral("window at y %1, tabs end at y %2")
                            .arg(errors->frameGeometry().top())
                            .arg(tabs.bottom())));

    // A long line is read whole, without scrolling sideways.
    auto *text = Fixture::find<QPlainTextEdit>(errors, QLatin1String("txtError1"));
    QVERIFY(QTest::qWaitForWindowExposed(errors));
    // A horizontal scroll maximum of 0 means the 300-character line is wrapped instead of
    // scrolled.
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);

    // Put where it covers the tabs and shown again, it moves below them.
    f.core.logs.hideErrorLog();
    // Placed over the top-left of the main window, it covers the tabs until the next show moves
    // it.
    errors->move(main->frameGeometry().topLeft());
    f.core.logs.showErrorLog();
    QVERIFY(!errors->frameGeometry().intersects(tabs));
}

void TestGuiLogs::errorWindowBesideThePage_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("main"); // the main window's frame; its tabs end at y 60
    QTest::addColumn<QList<QRect>>("kept"); // what its page keeps in sight
    // Three options show how the rows work: beside the main window on the right, below it, or on
    // its left; if none has room, it goes below the lowest kept part, no shorter than 150.
    QTest::addColumn<QRect>("placed"); // the error window's frame, 640x420 asked for, at least 150 high
    const QRect laptop(0, 0, 1366, 768);
    const QRect usual(0, 0, 1280, 680); // the main window's own size
    QTest::newRow("room on the right")
        << QRect(0, 0, 1920, 1080) << QRect(0, 0, 1200, 700) << QList<QRect>() << QRect(1200, 0, 640, 420);
    // The main window fills the screen's width, so the window goes below it at y 300,
    // right-aligned at 1366 - 640 = 726; 420 fits in the 468 left.
    QTest::newRow("room below only") << laptop << QRect(0, 0, 1366, 300) << QList<QRect>()
                                     << QRect(726, 300, 640, 420);
    // Left of x 700 there is room for 640, so x is 700 - 640 = 60.
    QTest::newRow("room on the left only")
        << QRect(0, 0, 1920, 1080) << QRect(700, 0, 1220, 1080) << QList<QRect>() << QRect(60, 0, 640, 420);
    // The kept result ends at 476 + 22 = 498, leaving 768 - 498 = 270 in height; x is the main
    // window's right edge 1280 minus 640.
    QTest::newRow("no room: below the kept result, as tall as fits")
        << laptop << usual << QList<QRect> { QRect(11, 476, 1258, 22) } << QRect(640, 498, 640, 270);
    // The kept parts end at 498, 600 and 130; the lowest, 600, leaves 168 in height.
    QTest::newRow("no room: the lowest kept part counts")
        << laptop << usual
        << QList<QRect> { QRect(11, 476, 1258, 22), QRect(768, 60, 502, 540), QRect(11, 90, 500, 40) }
        << QRect(640, 600, 640, 168);
    // Kept parts reaching 660 leave 108, less than 150, so the height is 150 and the top is 768 -
    // 150 = 618.
    QTest::newRow("no room, kept down to the foot: no shorter than its least")
        << laptop << usual << QList<QRect> { QRect(0, 60, 1280, 600) } << QRect(640, 618, 640, 150);
    // With nothing kept, the full 420 height sits on the screen's foot at 768 - 420 = 348.
    QTest::newRow("no room, nothing kept: at the screen's foot")
        << laptop << usual << QList<QRect>() << QRect(640, 348, 640, 420);
    // The tabs end at 60, so the window starts at 61 and gets 400 - 61 = 339 in height, at x 1024
    // - 640 = 384.
    QTest::newRow("a short screen: shorter, below the tabs")
        << QRect(0, 0, 1024, 400) << QRect(0, 0, 1024, 400) << QList<QRect>() << QRect(384, 61, 640, 339);
    // With an empty screen rect, the window goes to the right of the main window, at 100 + 800 =
    // 900, with its full size.
    QTest::newRow("screen not known")
        << QRect() << QRect(100, 100, 800, 600) << QList<QRect>() << QRect(900, 100, 640, 420);
}

void TestGuiLogs::errorWindowBesideThePage()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, main);
    QFETCH(QList<QRect>, kept);
    const ErrorLogWindow::Placement beside { main, main.top() + 60, screen, kept };
    // The tabs' bottom is given as 60 below the main window's top, matching the data rows; QTEST
    // compares the result with the placed column.
    QTEST(ErrorLogWindow::placeBeside(beside, QSize(640, 420), 150), "placed");
}

void TestGuiLogs::errorWindowComesBackWhereTheOperatorPutIt()
{
    Fixture f;
    f.clock.advance(1000);
    MainWindow *window = f.window.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    f.core.logs.showErrorLog();
    ErrorLogWindow *errors = ErrorLogWindow::existing(window);
    QVERIFY(errors && errors->isVisible());
    // On the screen, frame and all.
    const QRect screen = window->screen()->availableGeometry();
    // The frame, not only the client area, must lie within the screen's available area.
    QVERIFY(screen.contains(errors->frameGeometry()));

    f.core.logs.hideErrorLog();
    const QPoint put = errors->frameGeometry().topLeft() + QPoint(3, 5);
    errors->move(put);
    f.core.logs.showErrorLog();
    // After a hide and a show, the frame keeps the position the operator chose, offset here by 3
    // and 5.
    QCOMPARE(errors->frameGeometry().topLeft(), put);
}

void TestGuiLogs::burstOfFailuresBringsTheWindowUpOnce()
{
    Fixture f;
    f.clock.advance(1000);
    // Made once and hidden by the operator.
    f.core.logs.showErrorLog();
    f.core.logs.hideErrorLog();
    ErrorLogWindow *errors = ErrorLogWindow::existing(f.window.get());
    QVERIFY(errors && !errors->isVisible());
    struct Counter : QObject {
        int shows = 0;
        // The filter only counts Show events; returning false lets every event through unchanged.
        bool eventFilter(QObject *, QEvent *event) override
        {
            shows += event->type() == QEvent::Show;
            return false;
        }
    } counter;
    errors->installEventFilter(&counter);
    // Ten signs fail one after the other, each ending asking for the window.
    QPoint where;
    for (int i = 0; i < 10; ++i) {
        f.core.logs.addErrorLine(QStringLiteral("127.0.0.%1 **ERROR-UNable to make connection.").arg(i + 2));
        f.core.logs.showErrorLog();
        if (i == 0) {
            // The operator moves it aside while the burst goes on.
            where = errors->pos() + QPoint(7, 9);
            errors->move(where);
        }
    }
    QVERIFY(errors->isVisible());
    // Ten show requests in a row produce one Show event, and the move made after the first one is
    // not undone.
    QCOMPARE(counter.shows, 1);
    QCOMPARE(errors->pos(), where);
    // Every request reuses the single window, and all ten lines are in its text.
    QCOMPARE(f.window->findChildren<ErrorLogWindow *>().size(), 1);
    auto *text = Fixture::find<QPlainTextEdit>(errors, QLatin1String("txtError1"));
    QCOMPARE(text->toPlainText().count(QLatin1String("**ERROR-UNable")), 10);
}

void TestGuiLogs::noticeDoesNotWaitForTheOperator()
{
    QWidget window;
    window.show();
    WidgetDialogs dialogs;
    dialogs.setParentWidget(&window);
    // A box that waited would run this inside its own event loop; closing it
    // lets the test go on either way.
    bool waited = false;
    // A zero-delay timer runs only when an event loop turns; a notice that waited would turn its
    // own loop, so this would see and close the modal box.
    QTimer::singleShot(0, &window, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            waited = true;
            modal->close();
        }
    });
    dialogs.notice(MessageIcon::Information, QStringLiteral("Too large"), QStringLiteral("Save the file."));
    // The timer has not run yet, so waited is still false only because notice returned without
    // running a loop.
    QVERIFY(!waited);
    const auto boxes = window.findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), 1);
    QMessageBox *box = boxes.constFirst();
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QCOMPARE(box->windowTitle(), QStringLiteral("Too large"));
    QCOMPARE(box->text(), QStringLiteral("Save the file."));
    QCOMPARE(box->icon(), QMessageBox::Information);
    // Events are now processed, so the timer fires, finds no modal widget and leaves waited false.
    QTest::qWait(0);
    QVERIFY(!waited);
    // Closed by the operator, it goes away.
    box->close();
    // The closed box may leave the window's children only after event processing, so the check
    // polls.
    QTRY_VERIFY(window.findChildren<QMessageBox *>().isEmpty());
}

// QTEST_MAIN creates the QApplication and runs the slots; the .moc include is needed because a
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestGuiLogs)
#include "tst_gui_logs.moc"
