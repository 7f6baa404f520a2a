// The main window on a real X server of a common laptop screen (1366x768 with
// a taskbar): it fits and every page caption shows. Run under Xvfb by CTest.

#include "StartedWindow.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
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

} // namespace

class TestGuiScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void windowFitsTheScreen();
    void statusChangesAreAnnounced();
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

    // Every page fits the same frame.
    for (int i = 0; i < window->tabs()->count(); ++i) {
        window->tabs()->setCurrentIndex(i);
        QVERIFY2(window->minimumSizeHint().width() <= 1366 && window->minimumSizeHint().height() <= 720,
                 qPrintable(window->tabs()->tabText(i)));
    }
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
    const auto previous = QAccessible::installUpdateHandler(recordEvent);
    g_seen.clear();
    auto *label = f.find<QLabel>("lblCommPortStatus1");
    QVERIFY(label);
    f.core.serialLink.monitorStatus.setText(QStringLiteral("Comm Port is Closed"));
    f.core.serialLink.monitorStatus.setText(
        QStringLiteral("Comm Port is Open and is ready to receive data."));
    QAccessible::installUpdateHandler(previous);
    const auto told = std::count_if(g_seen.cbegin(), g_seen.cend(), [label](const AccessibleEvent &e) {
        return e.object == label && e.type == QAccessible::DescriptionChanged;
    });
    QCOMPARE(told, 2);
}

QTEST_MAIN(TestGuiScreen)
#include "tst_gui_screen.moc"
