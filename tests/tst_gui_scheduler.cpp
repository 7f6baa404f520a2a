// The Scheduler page worked as the operator does: the letter list, the
// duration switch, the set and test buttons of the clock update.

#include "StartedWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace vantrel;

namespace {

// Page index the shell is switched to in show(); the page widget itself is found by the object
// name "page8", so the two must stay in step.
constexpr int SchedulerPageIndex = 8;

// Every lookup goes through page(), so widgets with the same object name on other pages are never
// matched.
struct Fixture : test::StartedWindow {
    QWidget *page() const { return window->findChild<QWidget *>(QStringLiteral("page8")); }
    template<typename W> W *onPage(const char *name) const { return find<W>(page(), QLatin1String(name)); }

    // cmdCmdArray1 instance `number` on this page.
    QPushButton *functionButton(int number) const
    {
        // Several function buttons share the object name cmdCmdArray1 and are told apart only by
        // their "index" property, so number is that property, not a position in the list.
        for (auto *button : page()->findChildren<QPushButton *>(QStringLiteral("cmdCmdArray1"))) {
            if (button->property("index").toInt() == number)
                return button;
        }
        // No button with that index gives null, which press() turns into a failed check.
        return nullptr;
    }
    void press(int number) const
    {
        QPushButton *button = functionButton(number);
        // On failure QVERIFY returns from press() only: the click is skipped and the failure
        // recorded, but the calling test goes on.
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Order matters: the clock passes the splash second first, then the window shows, then the
    // page is switched. Returns whether the window got exposed, so callers wrap it in QVERIFY.
    bool show()
    {
        // The splash second ends on the Main page; the Scheduler page comes after it.
        clock.advance(1000);
        window->show();
        core.shell.currentPage.setIndex(SchedulerPageIndex);
        return QTest::qWaitForWindowExposed(window.get());
    }
};

} // namespace

class TestGuiScheduler final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void letterClickChoosesRunPage();
    void durationSwitchCaption();
    void timerFieldsFollowTheCountdown();
    void setAndTestButtons();
};

void TestGuiScheduler::letterClickChoosesRunPage()
{
    Fixture f;
    QVERIFY(f.show());
    auto *letters = f.onPage<QListWidget>("lstTab8PageDuration1");
    QVERIFY(letters);
    QCOMPARE(letters->count(), 26);
    // Row 2 is the third letter, C; scrolling to it first puts its rectangle inside the viewport
    // so the click lands on it.
    QListWidgetItem *c = letters->item(2);
    letters->scrollToItem(c);
    // A real click at the item's centre on the viewport, rather than setting the row, so the
    // list's click handling is what runs.
    QTest::mouseClick(letters->viewport(), Qt::LeftButton, {}, letters->visualItemRect(c).center());
    QCOMPARE(f.onPage<QLabel>("lblTab8Page1")->text(), QStringLiteral("C"));
    const auto options = f.page()->findChildren<QRadioButton *>(QStringLiteral("optDuration1"));
    QCOMPARE(options.size(), 3);
    // After choosing C the third of the three same-named options is checked, and the closing
    // command names the page letter, as in <RPC>.
    QVERIFY(options.at(2)->isChecked());
    QCOMPARE(f.core.durationTimer.closingCommand(), QStringLiteral("<ID01><RPC>\r\n"));
}

void TestGuiScheduler::durationSwitchCaption()
{
    Fixture f;
    QVERIFY(f.show());
    auto *activate = f.onPage<QCheckBox>("chkActivateDuration1");
    QVERIFY(activate);
    // Starts checked with its long caption; each click flips the core setting and the caption,
    // first to NOT Ready in red, then to Ready in green.
    QCOMPARE(activate->text(), QStringLiteral("Activate the Automatic Duration Timer On Program Launch"));
    QVERIFY(activate->isChecked());
    // The core's setting is read back to prove the checkbox drives it, not just its own state.
    activate->click();
    QVERIFY(!f.core.durationSettings.activateDuration.isChecked());
    QCOMPARE(activate->text(), QStringLiteral("Duration Timer NOT Ready."));
    QCOMPARE(activate->property("statusColor").toInt(), static_cast<int>(StatusColor::Red));
    activate->click();
    QCOMPARE(activate->text(), QStringLiteral("Duration Timer Ready."));
    QCOMPARE(activate->property("statusColor").toInt(), static_cast<int>(StatusColor::Green));
}

void TestGuiScheduler::timerFieldsFollowTheCountdown()
{
    Fixture f;
    QVERIFY(f.show());
    // Button 7 loads a one-minute test message, shown in the incoming text box.
    f.press(7); // "Load Test Msg"
    QCOMPARE(f.functionButton(7)->text(), QStringLiteral("Load Test Msg"));
    QCOMPARE(f.onPage<QPlainTextEdit>("txtTab8Incoming1")->toPlainText(),
             QStringLiteral("<P>Duration: 00Hrs 01Min"));
    f.press(4); // "Run Test Msg"
    // The "00Hrs 01Min" of the loaded message shows as 00:01.
    QCOMPARE(f.onPage<QLabel>("lblTab8Duration2")->text(), QStringLiteral("00:01"));
    auto *state = f.onPage<QLabel>("lblTab8Color1");
    QCOMPARE(state->text(), QStringLiteral("Timer Running"));
    QCOMPARE(state->property("statusColor").toInt(), static_cast<int>(StatusColor::Green));
    // One second into the 60-second run the elapsed label shows the 59 s left, and the
    // current-time label follows the fake clock.
    f.clock.advance(1000);
    QCOMPARE(f.onPage<QLabel>("lbltab8Elapse2")->text(), QStringLiteral("00:00:59"));
    QCOMPARE(f.onPage<QLabel>("lblTab8CurrentTime2")->text(),
             f.clock.now().toString(QStringLiteral("HH:mm:ss")));
    // 1000 + 59000 ms makes the full minute, so the timer stops and the elapsed label is cleared.
    f.clock.advance(59000);
    QCOMPARE(state->text(), QStringLiteral("Timer Stopped"));
    QCOMPARE(state->property("statusColor").toInt(), static_cast<int>(StatusColor::Red));
    QVERIFY(f.onPage<QLabel>("lbltab8Elapse2")->text().isEmpty());
    // With nobody in the automatic group, the closing command stays queued.
    QCOMPARE(f.core.incomingBuffer.items(), QStringList { QStringLiteral("<ID01><PX> \r\n<ID01><RPX>\r\n") });

    // "Stop Timer" ends the next run without a closing command.
    f.press(7);
    // A second run, loaded and started, then stopped at once.
    f.press(4);
    f.press(5); // "Stop Timer"
    QVERIFY(f.onPage<QPlainTextEdit>("txtTab8Incoming1")->toPlainText().isEmpty());
    f.clock.advance(1000);
    QCOMPARE(state->text(), QStringLiteral("Timer Stopped"));
    // Still the one item from the first run: stopping queued nothing.
    QCOMPARE(f.core.incomingBuffer.count(), 1);

    // "Test" shows the time at once, without waiting for a tick.
    f.clock.setNow(QDateTime(QDate(2026, 5, 6), QTime(9, 5, 7)));
    // The clock is set before the press, so the label can only match if the button writes the time
    // itself.
    f.press(3);
    QCOMPARE(f.onPage<QLabel>("lblTab8CurrentTime2")->text(), QStringLiteral("09:05:07"));
}

void TestGuiScheduler::setAndTestButtons()
{
    Fixture f;
    QVERIFY(f.show());
    auto *reset = f.onPage<QLabel>("lblResetTime2");
    // Starts at the 03 : 00 reset time in green; unticking ChkAutoTimeUpdate1 turns it red.
    QCOMPARE(reset->text(), QStringLiteral("03 : 00"));
    QCOMPARE(reset->property("statusColor").toInt(), static_cast<int>(StatusColor::Green));
    f.onPage<QCheckBox>("ChkAutoTimeUpdate1")->click();
    QCOMPARE(reset->property("statusColor").toInt(), static_cast<int>(StatusColor::Red));

    // The lists as the operator left them.
    for (const auto &[name, entry] : { std::pair { "cboHourSet1", "07" }, std::pair { "cboMinSet1", "30" },
                                       std::pair { "cboPageToRun1", "K" } }) {
        // Each list is set by text and then activated is emitted, since setCurrentIndex alone does
        // not raise the signal a user's pick does.
        auto *combo = f.onPage<QComboBox>(name);
        QVERIFY(combo);
        const int row = combo->findText(QLatin1String(entry));
        // An entry not in the list fails here instead of selecting row -1.
        QVERIFY(row >= 0);
        combo->setCurrentIndex(row);
        Q_EMIT combo->activated(row);
    }
    auto *set = f.onPage<QPushButton>("cmdSetAutoTime1");
    QVERIFY(set);
    // Set copies the picks into the labels, 07 : 30 and K, and raises exactly one message box,
    // while the hour in force stays 3.
    QTest::mouseClick(set, Qt::LeftButton);
    QCOMPARE(reset->text(), QStringLiteral("07 : 30"));
    QCOMPARE(f.onPage<QLabel>("lblPageAfterReset1")->text(), QStringLiteral("K"));
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages().at(0).title, QStringLiteral("Save and start the new settings."));
    // The time in force is still the one read at start.
    QCOMPARE(f.core.signClockUpdate.hour(), 3);

    auto *test = f.onPage<QPushButton>("cmdTestAutoTimeUpdate");
    QVERIFY(test);
    // Test queues the run command for the chosen letter K as the second buffer item, moves to the
    // monitoring page and suppresses email.
    QTest::mouseClick(test, Qt::LeftButton);
    QCOMPARE(f.core.incomingBuffer.count(), 2);
    QCOMPARE(f.core.incomingBuffer.items().at(1), QStringLiteral("<ID01><RPK>\r\n"));
    QCOMPARE(f.core.shell.currentPage.index(), SignClockUpdate::MonitoringPage);
    QVERIFY(f.core.emailSuppression.isSuppressed());
}

QTEST_MAIN(TestGuiScheduler)
#include "tst_gui_scheduler.moc"
