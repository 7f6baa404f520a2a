// The daily update of the signs' clocks: when it fires over a simulated day,
// a second 00 lost to a late tick, and the set button.

#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "queue/IncomingBuffer.h"
#include "schedule/DurationSettings.h"
#include "schedule/SignClockUpdate.h"
#include "sign/Composer.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using vantrel::test::ScriptedDialogs;
using vantrel::test::TestRoot;

namespace {

// The fixed day on which every Rig starts; times are checked only for the time of day unless a
// test checks the date.
const QDate day(2026, 12, 13);

QString settingsText(const QString &hour, const QString &minute, bool on = true)
{
    // One duration settings record: %1 turns the daily update on or off, %2 is the hour and %3 the
    // minute as text, and the update's page letter is D.
    return QStringLiteral("AutoActivateDurationTimer1;TRUE*RunBlankPage1;TRUE*RunTimeDate1;FALSE*"
                          "RunPage1;FALSE*DurationPage1=A*AutoTimeUpdate1;%1*AutoTimeUpdateHr1;%2*"
                          "AutoTimeUpdateMin1;%3*AutoTimeUpdatePage1;D*\r\n")
        .arg(on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), hour, minute);
}

struct Rig {
    // The clock starts at `start` on `day`, before any member that takes it is built, because it
    // is declared ahead of them.
    explicit Rig(const QString &fileText, const QTime &start = QTime(0, 0, 0))
        : clock(QDateTime(day, start))
    {
        // The settings are read before takeStartSettings, so the start settings are taken from the
        // file text; later edits to the settings do not move them, as
        // setButtonMovesTheTimeOnlyAfterARestart relies on.
        settings.read(fileText);
        update.takeStartSettings();
        // Each start of an update records the clock's time of day, so tests compare the list of
        // firing times.
        QObject::connect(&update, &SignClockUpdate::updateStarted, &update,
                         [this] { firedAt.append(clock.now().time()); });
    }

    // One main clock tick a second, `seconds` times.
    void run(int seconds)
    {
        for (int n = 0; n < seconds; ++n) {
            // The clock moves a full second before each check, so the first check sees start + 1
            // s; from 00:00:00, 86400 ticks end at 00:00:00 the next day.
            clock.advance(1000);
            update.check();
        }
    }

    TestRoot root;
    InstallFolder folder { root.path() };
    ScriptedDialogs dialogs;
    ManualClock clock;
    DurationSettings settings;
    IncomingBuffer buffer;
    Composer composer { clock, dialogs, folder };
    // The inner braces build the dependency bundle SignClockUpdate is constructed from.
    SignClockUpdate update { { clock, dialogs, settings, composer, buffer } };
    QList<QTime> firedAt;
};

} // namespace

class TestScheduleClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oncePerDay_data();
    void oncePerDay();
    void secondLostToASettleRunsOnceAtTheFirstTick();
    void startedInsideTheMinuteWaitsForTomorrow();
    void switchedOnNearTheMinute_data();
    void switchedOnNearTheMinute();
    void updateQueuesClockSetThenRunPage();
    void weekdayDigitWhateverTheLanguage_data();
    void weekdayDigitWhateverTheLanguage();
    void setButtonMovesTheTimeOnlyAfterARestart();
    void switchColoursTheTime();
};

void TestScheduleClock::oncePerDay_data()
{
    // The hour and minute as the settings file holds them.
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QList<QTime>>("fired");
    // Each row runs a whole day from midnight and lists every firing; the one-digit and empty rows
    // guard against the hour and minute being matched as text.
    QTest::newRow("07:30") << "07"
                           << "30" << true << QList<QTime> { QTime(7, 30) };
    QTest::newRow("switch off") << "07"
                                << "30" << false << QList<QTime> {};
    // Matched as text, "3" was also found in 13 and 23.
    QTest::newRow("hour 3 in one digit: 03:00 only") << "3"
                                                     << "00" << true << QList<QTime> { QTime(3, 0) };
    QTest::newRow("hour 03: not 13 or 23") << "03"
                                           << "00" << true << QList<QTime> { QTime(3, 0) };
    QTest::newRow("hour 13: not 03") << "13"
                                     << "00" << true << QList<QTime> { QTime(13, 0) };
    QTest::newRow("hour 23: not 03") << "23"
                                     << "00" << true << QList<QTime> { QTime(23, 0) };
    QTest::newRow("hour 2: not 12 or 20 to 23") << "2"
                                                << "00" << true << QList<QTime> { QTime(2, 0) };
    QTest::newRow("hour 0: not 10 or 20") << "0"
                                          << "30" << true << QList<QTime> { QTime(0, 30) };
    QTest::newRow("minute 5 in one digit: not 15 to 55") << "03"
                                                         << "5" << true << QList<QTime> { QTime(3, 5) };
    QTest::newRow("empty hour is the default 03") << ""
                                                  << "30" << true << QList<QTime> { QTime(3, 30) };
    QTest::newRow("empty minute is the default 00") << "07"
                                                    << "" << true << QList<QTime> { QTime(7, 0) };
}

void TestScheduleClock::oncePerDay()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(bool, on);
    Rig rig(settingsText(hour, minute, on));
    // 24 * 3600 one-second ticks cover every second of the day once.
    rig.run(24 * 3600);
    QTEST(rig.firedAt, "fired");
}

void TestScheduleClock::secondLostToASettleRunsOnceAtTheFirstTick()
{
    Rig rig(settingsText(QStringLiteral("07"), QStringLiteral("30")), QTime(7, 29, 50));
    // Seven ticks from 07:29:50 bring the clock to 07:29:57.
    rig.run(7);
    // The program is held up over 07:30:00.
    rig.clock.stall(4000);
    // The 4000 ms stall moves the clock to 07:30:01 with no check, so second 00 is never seen;
    // this tick at 07:30:02 is the first one inside the minute.
    rig.run(1);
    QCOMPARE(rig.firedAt, QList<QTime> { QTime(7, 30, 2) });
    // The rest of the day brings no second run.
    rig.run(24 * 3600);
    // The second entry is the next day's 07:30:00: 86400 more ticks from 07:30:02 end at 07:30:02
    // on day + 1, as the date check confirms.
    QCOMPARE(rig.firedAt, (QList<QTime> { QTime(7, 30, 2), QTime(7, 30, 0) }));
    QCOMPARE(rig.clock.now().date(), day.addDays(1));
}

void TestScheduleClock::startedInsideTheMinuteWaitsForTomorrow()
{
    // The first tick of the program falls in the set minute but after second 00.
    Rig rig(settingsText(QStringLiteral("07"), QStringLiteral("30")), QTime(7, 30, 20));
    rig.run(3600);
    QVERIFY(rig.firedAt.isEmpty());
}

void TestScheduleClock::switchedOnNearTheMinute_data()
{
    QTest::addColumn<int>("ticksOff");
    QTest::addColumn<int>("settleMs");
    QTest::addColumn<QList<QTime>>("fired");
    // From 07:29:50, eight ticks reach 07:29:58 with the switch off; it is turned on there, and
    // the next sixty ticks end at 07:30:58.
    QTest::newRow("on before the minute") << 8 << 0 << QList<QTime> { QTime(7, 30) };
    QTest::newRow("on before the minute, second 00 lost to a late tick")
        << 8 << 4000 << QList<QTime> { QTime(7, 30, 3) };
    // Eleven ticks reach 07:30:01, after second 00, so the minute counts as missed for today.
    QTest::newRow("on after second 00") << 11 << 0 << QList<QTime> {};
    QTest::newRow("on after second 00, then a settle") << 11 << 4000 << QList<QTime> {};
}

void TestScheduleClock::switchedOnNearTheMinute()
{
    QFETCH(int, ticksOff);
    QFETCH(int, settleMs);
    Rig rig(settingsText(QStringLiteral("07"), QStringLiteral("30"), false), QTime(7, 29, 50));
    rig.run(ticksOff);
    rig.settings.autoTimeUpdate.setChecked(true);
    rig.clock.stall(settleMs);
    rig.run(60);
    QTEST(rig.firedAt, "fired");
}

void TestScheduleClock::updateQueuesClockSetThenRunPage()
{
    // The switch is off and the time far from 03:00, so only the test button can start this
    // update.
    Rig rig(settingsText(QStringLiteral("03"), QStringLiteral("00"), false), QTime(14, 5, 9));
    // The operator is half-way through a manual message.
    rig.composer.outgoingText.setText(QStringLiteral("<ID01><PA>FIRE DRILL AT 3\r\n"));
    rig.composer.requestedAction.setText(QStringLiteral("Send above message to Page A"));
    rig.composer.serialMessage.setText(QStringLiteral("<ID01><PA>SERIAL\r\n"));
    QSignalSpy queued(&rig.update, &SignClockUpdate::itemQueued);
    QSignalSpy updatePages(&rig.update, &SignClockUpdate::pageRequested);
    QSignalSpy composerPages(&rig.composer, &Composer::pageRequested);
    QList<QStringList> seenAtEachQueue;
    QObject::connect(&rig.update, &SignClockUpdate::itemQueued, &rig.update,
                     [&] { seenAtEachQueue.append(rig.buffer.items()); });
    // The test button runs whatever the switch and the time.
    rig.update.testButton.trigger();
    // The clock command is "<T20", the date as yyMMdd, the weekday digit, hhmmss and the closing
    // "1>\r\n"; here 261213, digit 0 and 140509 for 14:05:09.
    const QString clockSet = QStringLiteral("<T202612130140509") + QStringLiteral("1>\r\n");
    const QString runPage = QStringLiteral("<ID01><RPD>\r\n");
    QCOMPARE(rig.firedAt.size(), 1);
    // The buffer snapshot at each itemQueued shows the order: the clock set goes in first, and the
    // run page for letter D follows it.
    QCOMPARE(seenAtEachQueue, (QList<QStringList> { { clockSet }, { clockSet, runPage } }));
    // One page switch, to the monitoring page.
    QCOMPARE(composerPages.count(), 0);
    QCOMPARE(updatePages.count(), 1);
    QCOMPARE(updatePages.at(0).at(0).toInt(), SignClockUpdate::MonitoringPage);
    // The update uses its own text: the operator's message is not replaced.
    QCOMPARE(rig.composer.outgoingText.text(), QStringLiteral("<ID01><PA>FIRE DRILL AT 3\r\n"));
    QCOMPARE(rig.composer.requestedAction.text(), QStringLiteral("Send above message to Page A"));
    QCOMPARE(rig.composer.serialMessage.text(), QStringLiteral("<ID01><PA>SERIAL\r\n"));
}

void TestScheduleClock::weekdayDigitWhateverTheLanguage_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("digit");
    // This test runs on a German workstation (main below).
    const char *const names[]
        = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
    // The row for day + n expects digit n, so the row named Sunday expects "0" on `day` itself.
    for (int n = 0; n < 7; ++n)
        QTest::newRow(names[n]) << day.addDays(n) << QString::number(n);
}

void TestScheduleClock::weekdayDigitWhateverTheLanguage()
{
    QFETCH(QDate, date);
    QFETCH(QString, digit);
    // Guards that the German locale set in main took effect, otherwise the test would not show
    // that the digit ignores the language.
    QVERIFY(!QLocale::system().dayName(1, QLocale::ShortFormat).startsWith(QLatin1String("Mon")));
    Rig rig(settingsText(QStringLiteral("03"), QStringLiteral("00"), false), QTime(9, 8, 7));
    // setNow moves the clock to the row's date at 09:08:07, the time expected in the command
    // below.
    rig.clock.setNow(QDateTime(date, QTime(9, 8, 7)));
    rig.update.testButton.trigger();
    QCOMPARE(rig.buffer.items().value(0),
             QStringLiteral("<T20") + date.toString(QStringLiteral("yyMMdd")) + digit
                 + QStringLiteral("0908071>\r\n"));
}

void TestScheduleClock::setButtonMovesTheTimeOnlyAfterARestart()
{
    Rig rig(settingsText(QStringLiteral("07"), QStringLiteral("30")), QTime(7, 0, 0));
    rig.settings.hourList.setText(QStringLiteral("08"));
    rig.settings.minuteList.setText(QStringLiteral("15"));
    rig.settings.pageList.setText(QStringLiteral("K"));
    rig.update.setButton.trigger();
    // The labels show the new values at once, and updateHour() already returns 8 although the
    // running update keeps 07:30.
    QCOMPARE(rig.settings.resetTimeLabel.text(), QStringLiteral("08 : 15"));
    QCOMPARE(rig.settings.pageAfterResetLabel.text(), QStringLiteral("K"));
    QCOMPARE(rig.settings.updateHour(), 8);
    const auto shown = rig.dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, MessageIcon::Exclamation);
    QCOMPARE(shown.at(0).title, QStringLiteral("Save and start the new settings."));
    QCOMPARE(shown.at(0).text,
             QStringLiteral("Click Save Settings. Exit and Reopen Vantrel to start the AutoTimeUpdate."));

    // Today's update stays at 07:30, and the new page letter counts at once.
    rig.run(2 * 3600);
    QCOMPARE(rig.firedAt, QList<QTime> { QTime(7, 30) });
    // The run page letter comes from the current settings, so K is used at once, unlike the time.
    QCOMPARE(rig.buffer.items().last(), QStringLiteral("<ID01><RPK>\r\n"));

    // Saved and started again: the new time holds.
    rig.settings.write(rig.root.file(QStringLiteral("MVDurationSettings1.txt")));
    const QString saved = rig.settings.fileText.text();
    // A fresh Rig takes its start settings from the saved text, so 08:15 now fires within the hour
    // from 08:00.
    Rig restarted(saved, QTime(8, 0, 0));
    restarted.run(3600);
    QCOMPARE(restarted.firedAt, QList<QTime> { QTime(8, 15) });
}

void TestScheduleClock::switchColoursTheTime()
{
    // The label colour follows the switch: green when on, red when off, with the time text kept
    // either way.
    Rig rig(settingsText(QStringLiteral("03"), QStringLiteral("00")));
    QCOMPARE(rig.settings.resetTimeLabel.color(), StatusColor::Green);
    rig.settings.autoTimeUpdate.setChecked(false);
    QCOMPARE(rig.settings.resetTimeLabel.color(), StatusColor::Red);
    QCOMPARE(rig.settings.resetTimeLabel.text(), QStringLiteral("03 : 00"));
    rig.settings.autoTimeUpdate.setChecked(true);
    QCOMPARE(rig.settings.resetTimeLabel.color(), StatusColor::Green);
}

// The workstation speaks German, so its day names are not the English ones
// the clock command is built from.
int main(int argc, char *argv[])
{
    // LC_ALL is set before QCoreApplication is built so the system locale it reads is German.
    qputenv("LC_ALL", "de_DE.UTF-8");
    QCoreApplication app(argc, argv);
    TestScheduleClock test;
    // QTEST_SET_MAIN_SOURCE_PATH has to come before qExec because a custom main replaces
    // QTEST_MAIN.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_schedule_clock.moc"
