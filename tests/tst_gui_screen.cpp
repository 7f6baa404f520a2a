// The main window on a real X server of a common laptop screen (1366x768 with
// a taskbar): it fits and every page caption shows. Run under Xvfb by CTest.

#include "StartedWindow.h"
#include "ui/ErrorLogWindow.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace vantrel;

namespace {

struct AccessibleEvent {
    QObject *object;
    QAccessible::Event type;
};
QList<AccessibleEvent> g_seen;

void recordEvent(QAccessibleEvent *event)
{
    g_seen.append({ event->object(), event->type() });
}

// Shown whole: nothing of it clipped by the page's scroller or the window.
void verifyWhollyShown(const QWidget *widget, const QWidget *window)
{
    QVERIFY2(widget, "missing");
    const QString name = widget->objectName();
    QVERIFY2(widget->isVisible() && widget->width() > 0 && widget->height() > 0, qPrintable(name));
    QVERIFY2(widget->visibleRegion().boundingRect() == widget->rect(), qPrintable(name));
    QVERIFY2(window->rect().contains(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())),
             qPrintable(name));
}

const QStringList &statusBarParts()
{
    static const QStringList parts { "lblStatusPort1", "lblStatusLastAlert1", "lblStatusQueue1",
                                     "lblStatusGroup1", "lblStatusResult1" };
    return parts;
}

} // namespace

class TestGuiScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void windowFitsTheScreen();
    void sendAutomaticFitsMaximised();
    void statusChangesAreAnnounced();
    void errorWindowLeavesThePageResultInSight_data();
    void errorWindowLeavesThePageResultInSight();
};

void TestGuiScreen::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        // The screen-reader case is in here, so a run that requires it requires the X server too.
        if (qEnvironmentVariable("VANTREL_REQUIRE_ACCESSIBILITY") == QLatin1String("1"))
            QFAIL("no X server, though this run requires one (xvfb-run, scripts/install-deps.sh --test)");
        QSKIP("needs an X server: CTest runs this under xvfb-run (scripts/install-deps.sh --test)");
    }
}

void TestGuiScreen::windowFitsTheScreen()
{
    QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
    test::StartedWindow f;
    f.clock.advance(1000);
    MainWindow *window = f.window.get();
    QVERIFY(window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The taskbar takes the bottom 48 pixels.
    const QRect frame = window->frameGeometry();
    QVERIFY2(frame.width() <= 1366 && frame.height() <= 720,
             qPrintable(QStringLiteral("frame %1x%2").arg(frame.width()).arg(frame.height())));

    QTabBar *bar = window->tabs()->tabBar();
    QVERIFY2(
        bar->sizeHint().width() <= bar->width(),
        qPrintable(QStringLiteral("tabs want %1, have %2").arg(bar->sizeHint().width()).arg(bar->width())));
    for (int i = 0; i < bar->count(); ++i)
        QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(bar->tabText(i)));

    // Every page fits the same frame, with the status bar below it.
    for (int i = 0; i < window->tabs()->count(); ++i) {
        window->tabs()->setCurrentIndex(i);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY2(window->minimumSizeHint().width() <= 1366 && window->minimumSizeHint().height() <= 720,
                 qPrintable(window->tabs()->tabText(i)));
        verifyWhollyShown(window->statusBar(), window);
        for (const QString &part : statusBarParts())
            verifyWhollyShown(test::StartedWindow::find<QLabel>(window, part), window);
    }
}

void TestGuiScreen::sendAutomaticFitsMaximised()
{
    test::StartedWindow f;
    f.clock.advance(1000);
    MainWindow *window = f.window.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Maximised above the taskbar: 720 pixels, of which the title bar takes 30.
    window->setGeometry(0, 30, 1366, 690);
    window->tabs()->setCurrentIndex(5);
    // The longest notice the page can show.
    f.core.automaticDelivery.noGroupNotice.set(AutomaticDelivery::noGroupText(), StatusColor::Red);
    f.core.automaticDelivery.noGroupNotice.setVisible(true);
    QTRY_COMPARE(window->geometry(), QRect(0, 30, 1366, 690));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    auto *scroller = qobject_cast<QScrollArea *>(window->tabs()->currentWidget());
    QVERIFY(scroller);
    QVERIFY2(!scroller->verticalScrollBar()->isVisible(), "the page scrolls");
    QVERIFY(!scroller->horizontalScrollBar()->isVisible());
    for (const char *name : { "lblCommPortStatus1", "txtTab5Status2", "lblTab5Result1", "lblTab5NoGroup1",
                              "lblTab5FtpStatus1", "lblTab5EmailStatus1", "lblTab5WavTimer1",
                              "lstTab5SignBoard1", "lstTab5IncomingBuffer1", "txtTab5recover1" })
        verifyWhollyShown(f.find<QWidget>(name), window);
    verifyWhollyShown(scroller->widget()->findChild<QPushButton *>(QStringLiteral("cmdExitArray1")), window);
    for (const QString &part : statusBarParts())
        verifyWhollyShown(test::StartedWindow::find<QLabel>(window, part), window);
}

void TestGuiScreen::statusChangesAreAnnounced()
{
    test::StartedWindow f;
    // The bridge turns on once the accessibility bus has answered.
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000)) {
        if (qEnvironmentVariable("VANTREL_REQUIRE_ACCESSIBILITY") == QLatin1String("1"))
            QFAIL("the accessibility bridge did not go live on the accessibility bus");
        QSKIP("no accessibility bus here");
    }
    f.clock.advance(1000); // past the splash second, which writes the port labels
    const auto previous = QAccessible::installUpdateHandler(recordEvent);
    g_seen.clear();
    auto *label = f.find<QLabel>("lblCommPortStatus1");
    QVERIFY(label);
    f.core.serialLink.monitorStatus.setText(QStringLiteral("Comm Port is Closed"));
    f.core.serialLink.monitorStatus.setText(
        QStringLiteral("Comm Port is Open and is ready to receive data."));
    // The status bar: each change once; the seconds that pass are not news.
    auto *queue = f.find<QLabel>("lblStatusQueue1");
    auto *lastAlert = f.find<QLabel>("lblStatusLastAlert1");
    QVERIFY(queue && lastAlert);
    f.core.incomingBuffer.append(QStringLiteral("<ID01><RPA>\r\n"));
    f.core.incomingBuffer.append(QStringLiteral("<ID01><RPB>\r\n"));
    f.clock.advance(3000);
    QAccessible::installUpdateHandler(previous);
    const auto told = [](const QObject *object) {
        return std::count_if(g_seen.cbegin(), g_seen.cend(), [object](const AccessibleEvent &e) {
            return e.object == object && e.type == QAccessible::DescriptionChanged;
        });
    };
    QCOMPARE(told(label), 2);
    QCOMPARE(told(queue), 2);
    QCOMPARE(queue->accessibleDescription(), QStringLiteral("Queue: 2"));
    QCOMPARE(told(lastAlert), 0);
}

void TestGuiScreen::errorWindowLeavesThePageResultInSight_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("inSight"); // the page's message and result
    QTest::newRow("Send Ethernet") << 2 << QStringList { "txtTab2Status1", "lblTab2Result1" };
    QTest::newRow("Send Automatic") << 5
                                    << QStringList { "lblCommPortStatus1", "txtTab5Status2", "lblTab5Result1",
                                                     "lstTab5SignBoard1" };
    QTest::newRow("Main") << 7 << QStringList { "txtTab7Status2", "lblTab7Result1" };
}

void TestGuiScreen::errorWindowLeavesThePageResultInSight()
{
    QFETCH(int, page);
    QFETCH(QStringList, inSight);
    test::StartedWindow f;
    f.clock.advance(1000);
    MainWindow *window = f.window.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->tabs()->setCurrentIndex(page);
    // A delivery to the laptop's relay failed: the window comes up over its main window.
    f.core.logs.showErrorLog();
    ErrorLogWindow *errors = ErrorLogWindow::existing(window);
    QVERIFY(errors && QTest::qWaitForWindowExposed(errors));
    const QRect placed = errors->frameGeometry();
    QVERIFY(window->screen()->availableGeometry().contains(placed));
    QTabBar *bar = window->tabs()->tabBar();
    QVERIFY(!placed.intersects(QRect(bar->mapToGlobal(QPoint()), bar->size())));
    for (const QString &name : inSight) {
        auto *part = test::StartedWindow::find<QWidget>(window, name);
        QVERIFY2(part && part->isVisible(), qPrintable(name));
        QVERIFY2(!placed.intersects(QRect(part->mapToGlobal(QPoint()), part->size())), qPrintable(name));
    }
    // Still a window to read: a few lines and its buttons.
    QVERIFY(errors->height() >= errors->minimumSizeHint().height());
}

QTEST_MAIN(TestGuiScreen)
#include "tst_gui_screen.moc"
