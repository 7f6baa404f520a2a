// The duration page: what a message says about its own lifetime, the
// countdown on the main clock's ticks, and the closing command at its end.

#include "base/Clock.h"
#include "queue/IncomingBuffer.h"
#include "schedule/DurationReading.h"
#include "schedule/DurationSettings.h"
#include "schedule/DurationTimer.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantrel;

namespace {

// A US English locale, so "PM" and "12/13/2026" in the rows parse the same on any workstation.
const QLocale us(QLocale::English, QLocale::UnitedStates);
// All Rigs start at noon on this day, and reading_data's expiry times are measured from it.
const QDateTime noon(QDate(2026, 12, 13), QTime(12, 0, 0));

QString alert(const QString &body)
{
    // Wraps a body as a page Z message followed by a run page Z command, the form most rows use.
    return QStringLiteral("<ID01><PZ>") + body + QStringLiteral("\r\n<ID01><RPZ>\r\n");
}

// A duration page on its own: settings as a fresh installation has them.
struct Rig {
    ManualClock clock { noon };
    DurationSettings settings;
    IncomingBuffer buffer;
    DurationTimer timer { clock, settings, buffer };
    // The spies count closing commands queued and skipped over the Rig's life, so counts build up
    // across dispatches within one test.
    QSignalSpy queued { &timer, &DurationTimer::closingCommandQueued };
    QSignalSpy skipped { &timer, &DurationTimer::closingCommandSkipped };

    // The item is dispatched: it is the head while the check runs.
    void dispatch(const QString &item)
    {
        // The buffer is cleared on both sides of check(), so `item` is the only head check() sees
        // and nothing is left behind except what the timer queues later.
        buffer.clear();
        buffer.append(item);
        timer.check(buffer.headItem());
        buffer.clear();
    }
    // Ticks until the timer stops; how many it took (-1 beyond `limit`).
    int ticksToStop(int limit = 200000)
    {
        // Counting starts at 1, so the result equals the number of ticks run including the one
        // that stopped the timer: a 45-minute page returns 2700.
        for (int n = 1; n <= limit; ++n) {
            timer.tick();
            if (!timer.isRunning())
                return n;
        }
        return -1;
    }
};

} // namespace

class TestScheduleDuration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void validUntil_data();
    void validUntil();
    void reading_data();
    void reading();
    void eachPageRunsItsOwnLength();
    void countdownShowsRemainingTime();
    void closingCommands_data();
    void closingCommands();
    void waitingPageRunningItemSkipsTheClosingCommand();
    void stopTimer();
    void switchClearedLeavesDispatchAlone();
    void pageLetterChoosesRunPage();
    void activationCaption();
};

void TestScheduleDuration::validUntil_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("shown");
    const QDate today(2026, 12, 13);
    // 20:00 to 22:45 is 2 h 45 min, 9900 s.
    QTest::newRow("PM today") << QDateTime(today, QTime(20, 0)) << "10:45 PM 12/13/2026" << qint64(9900)
                              << "02:45";
    // 06:00:30 to 09:15 is 3 h 14 min 30 s, yet 11640 s (3 h 14 min) is expected: only whole
    // minutes count.
    QTest::newRow("AM today") << QDateTime(today, QTime(6, 0, 30)) << "09:15 AM 12/13/2026" << qint64(11640)
                              << "03:14";
    QTest::newRow("noon is 12 PM") << QDateTime(today, QTime(11, 0)) << "12:30 PM 12/13/2026" << qint64(5400)
                                   << "01:30";
    // 23:00 to 01:30 the next day is 2 h 30 min, 9000 s; the date in the field moves the time past
    // midnight.
    QTest::newRow("AM tomorrow") << QDateTime(today, QTime(23, 0)) << "01:30 AM 12/14/2026" << qint64(9000)
                                 << "02:30";
    QTest::newRow("midnight is 12 AM")
        << QDateTime(today, QTime(23, 50)) << "12:10 AM 12/14/2026" << qint64(1200) << "00:20";
    // An expiry already behind `now` gives 0 seconds and "00:00", never a negative length.
    QTest::newRow("already past") << QDateTime(today, QTime(12, 0)) << "10:45 AM 12/13/2026" << qint64(0)
                                  << "00:00";
    // 12:00 to 12:30 two days on is 48 h 30 min, 174600 s; the hours are shown past 24, not
    // wrapped.
    QTest::newRow("two days ahead") << QDateTime(today, QTime(12, 0)) << "12:30 PM 12/15/2026"
                                    << qint64(174600) << "48:30";
    // 22:00 on 31 December to 02:00 on 1 January is 4 h, 14400 s, across the year change.
    QTest::newRow("new year") << QDateTime(QDate(2026, 12, 31), QTime(22, 0)) << "02:00 AM 01/01/2027"
                              << qint64(14400) << "04:00";
}

void TestScheduleDuration::validUntil()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, field);
    const QString message = alert(QStringLiteral("WINTER STORM WARNING valid until ") + field
                                  + QStringLiteral(" for the county"));
    const DurationReading reading = DurationText::read(message, now, us);
    QTEST(reading.totalSeconds, "seconds");
    QVERIFY(reading.shownText.has_value());
    QTEST(*reading.shownText, "shown");
}

void TestScheduleDuration::reading_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("shown"); // "-" when the shown duration is left as it was

    // Without a duration field the default is 2700 s, 45 minutes, shown as "00:45".
    QTest::newRow("no duration") << alert(QStringLiteral("FIRE Hall 3")) << qint64(2700) << "00:45";
    QTest::newRow("hours and minutes")
        << alert(QStringLiteral("Duration: 01Hrs 30Min")) << qint64(5400) << "01:30";
    QTest::newRow("ten minutes") << alert(QStringLiteral("Duration: 00Hrs 10Min")) << qint64(600) << "00:10";
    // A letter O where a digit belongs makes the field unreadable: the default length applies and
    // shownText is left empty.
    QTest::newRow("letter O for a zero")
        << alert(QStringLiteral("Duration: O1Hrs 30Min")) << qint64(2700) << "-";
    QTest::newRow("minutes missing") << alert(QStringLiteral("Duration: 01Hrs")) << qint64(2700) << "-";
    // "Hrs" at position 0 has no digits before it to read, so this row also falls back to the
    // default.
    QTest::newRow("Hrs at the very start") << QStringLiteral("Hrs<P>Duration: 05Min") << qint64(2700) << "-";
    // Without a page tag the reading gives 0 seconds, not the default 2700.
    QTest::newRow("no page tag") << QStringLiteral("Duration: 01Hrs 30Min") << qint64(0) << "-";
    QTest::newRow("unreadable date falls back")
        << alert(QStringLiteral("valid until 10:45 PM someday soon")) << qint64(2700) << "00:45";
    QTest::newRow("unreadable marker falls back")
        << alert(QStringLiteral("valid until 10:45 XY 12/13/2026")) << qint64(2700) << "00:45";
    // From noon, an expiry at 14:00 gives 7200 s, while Duration: 00Hrs 10Min only sets the shown
    // text.
    QTest::newRow("expiry sets the length, Duration: the text")
        << alert(QStringLiteral("valid until 02:00 PM 12/13/2026 Duration: 00Hrs 10Min")) << qint64(7200)
        << "00:10";
    QTest::newRow("expiry past beats Duration:")
        << alert(QStringLiteral("valid until 11:00 AM 12/13/2026 Duration: 00Hrs 10Min")) << qint64(0)
        << "00:10";
    // 12:00 to 13:15 is 4500 s, read as a 24-hour time because no AM or PM follows it.
    QTest::newRow("24-hour expiry without marker")
        << alert(QStringLiteral("valid until 13:15    12/13/2026")) << qint64(4500) << "01:15";
}

void TestScheduleDuration::reading()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    const DurationReading reading = DurationText::read(message, noon, us);
    QTEST(reading.totalSeconds, "seconds");
    // "-" marks rows where shownText must be empty, since the timer then keeps whatever duration
    // it showed before.
    if (shown == QLatin1String("-"))
        QVERIFY(!reading.shownText.has_value());
    else
        QCOMPARE(reading.shownText.value_or(QStringLiteral("(none)")), shown);
}

void TestScheduleDuration::eachPageRunsItsOwnLength()
{
    Rig rig;
    rig.dispatch(alert(QStringLiteral("FIRE Hall 3")));
    QCOMPARE(rig.timer.durationText(), QStringLiteral("00:45"));
    // One tick per second: 45 minutes run 2700 ticks.
    QCOMPARE(rig.ticksToStop(), 2700);

    rig.dispatch(alert(QStringLiteral("Duration: 01Hrs 30Min")));
    QCOMPARE(rig.timer.durationText(), QStringLiteral("01:30"));
    QCOMPARE(rig.ticksToStop(), 5400);

    // The length of the first page does not stick to the ones after it.
    rig.dispatch(alert(QStringLiteral("Duration: 00Hrs 10Min")));
    QCOMPARE(rig.ticksToStop(), 600);

    // The letter O for a zero: 45 minutes, and the shown duration stays.
    rig.dispatch(alert(QStringLiteral("Duration: O1Hrs 30Min")));
    // The unreadable field leaves the shown duration at the previous page's "00:10", while the
    // length falls back to 2700 ticks.
    QCOMPARE(rig.timer.durationText(), QStringLiteral("00:10"));
    QCOMPARE(rig.timer.durationLabel.text(), QStringLiteral("00:10"));
    QCOMPARE(rig.ticksToStop(), 2700);
    // One closing command for each of the four pages that ran to the end.
    QCOMPARE(rig.queued.count(), 4);

    // A new dispatch while running starts the count again.
    rig.dispatch(alert(QStringLiteral("Duration: 00Hrs 10Min")));
    // 300 of the 600 ticks pass; the second dispatch then restarts the count, so a full 600 ticks
    // are needed again, not the remaining 300.
    for (int n = 0; n < 300; ++n)
        rig.timer.tick();
    rig.dispatch(alert(QStringLiteral("Duration: 00Hrs 10Min")));
    QCOMPARE(rig.ticksToStop(), 600);
}

void TestScheduleDuration::countdownShowsRemainingTime()
{
    Rig rig;
    rig.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 30)));
    rig.dispatch(alert(QStringLiteral("Duration: 01Hrs 30Min")));
    QCOMPARE(rig.timer.stateLabel.text(), QStringLiteral("Timer Running"));
    QCOMPARE(rig.timer.stateLabel.color(), StatusColor::Green);
    QCOMPARE(rig.timer.startTimeLabel.text(), QStringLiteral("09:05"));
    QCOMPARE(rig.timer.incomingText.text(), alert(QStringLiteral("Duration: 01Hrs 30Min")));
    // After one tick the remaining time is 5399 s, shown as 01:29:59.
    rig.timer.tick();
    QCOMPARE(rig.timer.remainingLabel.text(), QStringLiteral("01:29:59"));
    // With the first tick, 5399 ticks in all have run, leaving one second; tick 5400 stops the
    // timer.
    for (int n = 1; n < 5399; ++n)
        rig.timer.tick();
    QCOMPARE(rig.timer.remainingLabel.text(), QStringLiteral("00:00:01"));
    QVERIFY(rig.timer.isRunning());
    rig.timer.tick();
    QVERIFY(!rig.timer.isRunning());
    QCOMPARE(rig.timer.stateLabel.text(), QStringLiteral("Timer Stopped"));
    QCOMPARE(rig.timer.stateLabel.color(), StatusColor::Red);
    // Stopping empties every label that describes the running page, leaving only the state label.
    for (const TextState *emptied : { &rig.timer.durationLabel, &rig.timer.remainingLabel,
                                      &rig.timer.startTimeLabel, &rig.timer.incomingText })
        QVERIFY(emptied->text().isEmpty());
    // Idle ticks do nothing more.
    rig.timer.tick();
    QCOMPARE(rig.queued.count(), 1);
}

void TestScheduleDuration::closingCommands_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("item");
    // The blank page and date-and-time options queue page text plus a run page command; RunPage
    // queues only the run page for the chosen letter.
    QTest::newRow("blank page") << int(DurationSettings::RunBlankPage) << "A"
                                << "<ID01><PX> \r\n<ID01><RPX>\r\n";
    QTest::newRow("date and time") << int(DurationSettings::RunDateTime) << "A"
                                   << "<ID01><PT><FT><FP><FD><FP>\r\n<ID01><RPT>\r\n";
    QTest::newRow("run page C") << int(DurationSettings::RunPage) << "C"
                                << "<ID01><RPC>\r\n";
    // Index -1 selects no option, so the timer skips the closing command and signals that instead
    // of queuing.
    QTest::newRow("none selected") << -1 << "A"
                                   << "";
}

void TestScheduleDuration::closingCommands()
{
    QFETCH(int, option);
    QFETCH(QString, letter);
    QFETCH(QString, item);
    Rig rig;
    rig.settings.durationOption.setIndex(option);
    rig.settings.setDurationPage(letter);
    rig.dispatch(alert(QStringLiteral("Duration: 00Hrs 01Min")));
    // A one-minute page stops after 60 ticks whatever the option.
    QCOMPARE(rig.ticksToStop(), 60);
    if (item.isEmpty()) {
        QVERIFY(rig.buffer.isEmpty());
        QCOMPARE(rig.queued.count(), 0);
        QCOMPARE(rig.skipped.count(), 1);
    } else {
        QCOMPARE(rig.buffer.items(), QStringList { item });
        QCOMPARE(rig.queued.count(), 1);
    }
}

void TestScheduleDuration::waitingPageRunningItemSkipsTheClosingCommand()
{
    Rig rig;
    rig.dispatch(alert(QStringLiteral("Duration: 00Hrs 01Min")));
    const QString waiting = alert(QStringLiteral("FLOOD Basement"));
    // The item waits in the buffer while the page runs; at the end it is still there and the
    // closing command is held back, as it would replace the page that item is about to run.
    rig.buffer.append(waiting);
    QCOMPARE(rig.ticksToStop(), 60);
    QCOMPARE(rig.buffer.items(), QStringList { waiting });
    QCOMPARE(rig.queued.count(), 0);
    QCOMPARE(rig.skipped.count(), 1);
    QVERIFY(rig.skipped.at(0).at(0).toString().contains(QLatin1String("closing command not sent")));

    // A waiting item that runs no page does not hold the closing command back.
    rig.buffer.clear();
    // A clock command runs no page, so a waiting one does not hold the closing command back.
    rig.buffer.append(QStringLiteral("<T202612130123456781>\r\n"));
    rig.dispatch(alert(QStringLiteral("Duration: 00Hrs 01Min")));
    rig.buffer.append(QStringLiteral("<T202612130123456781>\r\n"));
    QCOMPARE(rig.ticksToStop(), 60);
    QCOMPARE(rig.queued.count(), 1);
}

void TestScheduleDuration::stopTimer()
{
    Rig rig;
    QSignalSpy ignored(&rig.timer, &DurationTimer::stopIgnored);
    // Pressed while idle: it says so and does nothing, so the next alert's page
    // is still closed when its countdown ends.
    rig.timer.stopTimer();
    // Stop pressed while idle must not leave closing suppressed for the next alert.
    QVERIFY(!rig.timer.isClosingSuppressed());
    QCOMPARE(ignored.count(), 1);
    QCOMPARE(ignored.at(0).at(0).toString(),
             QStringLiteral("Stop Timer: no duration timer is running; nothing was stopped."));
    rig.dispatch(alert(QStringLiteral("Duration: 00Hrs 01Min")));
    QCOMPARE(rig.ticksToStop(), 60);
    QCOMPARE(rig.queued.count(), 1);
    QCOMPARE(rig.skipped.count(), 0);
    rig.queued.clear();

    // Pressed while running: stops at the next tick without a closing command.
    rig.dispatch(alert(QStringLiteral("Duration: 01Hrs 00Min")));
    rig.timer.tick();
    // Stop while running clears the incoming text at once; the timer itself stops on the next
    // tick, so ticksToStop returns 1.
    rig.timer.stopTimer();
    QVERIFY(rig.timer.incomingText.text().isEmpty());
    QCOMPARE(rig.ticksToStop(), 1);
    QCOMPARE(rig.queued.count(), 0);
    // The ignored count is still the one from the idle press; pressing while running is not an
    // ignored stop.
    QCOMPARE(ignored.count(), 1);

    // After that the closing command is back.
    rig.dispatch(alert(QStringLiteral("Duration: 00Hrs 01Min")));
    QCOMPARE(rig.ticksToStop(), 60);
    QCOMPARE(rig.queued.count(), 1);
}

void TestScheduleDuration::switchClearedLeavesDispatchAlone()
{
    Rig rig;
    // With the switch cleared, check() starts no timer and shows no incoming text on dispatch.
    rig.settings.activateDuration.setChecked(false);
    rig.dispatch(alert(QStringLiteral("Duration: 00Hrs 01Min")));
    QVERIFY(!rig.timer.isRunning());
    QVERIFY(rig.timer.incomingText.text().isEmpty());

    // The test run still reads the text shown, not the queue.
    rig.buffer.append(alert(QStringLiteral("Duration: 02Hrs 00Min")));
    // The text loaded is not taken from the buffer's head, which holds a two-hour page; the run
    // below reads the loaded one-minute text.
    rig.timer.loadTestMessage();
    QCOMPARE(rig.timer.incomingText.text(), QStringLiteral("<P>Duration: 00Hrs 01Min"));
    rig.timer.runTestMessage();
    QVERIFY(rig.timer.isRunning());
    QCOMPARE(rig.timer.durationText(), QStringLiteral("00:01"));
    QCOMPARE(rig.timer.totalSeconds(), qint64(60));
    // Test mode ends with the run: dispatch is left alone again.
    rig.timer.stopTimer();
    // After the test run is stopped, the tick ends it and check() on the buffer's head again
    // starts nothing while the switch is off.
    rig.timer.tick();
    rig.timer.check(rig.buffer.headItem());
    QVERIFY(!rig.timer.isRunning());
}

void TestScheduleDuration::pageLetterChoosesRunPage()
{
    Rig rig;
    QCOMPARE(rig.timer.pageLetterList.entries().size(), 26);
    QCOMPARE(rig.settings.durationOption.index(), int(DurationSettings::RunBlankPage));
    // Index 2 is letter C, counting A as 0; choosing a letter also switches the closing option to
    // RunPage.
    rig.timer.pageLetterList.choose(2);
    QCOMPARE(rig.settings.durationPage(), QStringLiteral("C"));
    QCOMPARE(rig.settings.durationPageLabel.text(), QStringLiteral("C"));
    QCOMPARE(rig.settings.durationOption.index(), int(DurationSettings::RunPage));
    QCOMPARE(rig.timer.closingCommand(), QStringLiteral("<ID01><RPC>\r\n"));
}

void TestScheduleDuration::activationCaption()
{
    Rig rig;
    // Before showActivation is called the caption holds the default text; each call then sets both
    // text and colour.
    QCOMPARE(rig.timer.activateCaption.text(), DurationTimer::defaultActivateCaption());
    rig.timer.showActivation(false);
    QCOMPARE(rig.timer.activateCaption.text(), QStringLiteral("Duration Timer NOT Ready."));
    QCOMPARE(rig.timer.activateCaption.color(), StatusColor::Red);
    rig.timer.showActivation(true);
    QCOMPARE(rig.timer.activateCaption.text(), QStringLiteral("Duration Timer Ready."));
    QCOMPARE(rig.timer.activateCaption.color(), StatusColor::Green);
}

QTEST_GUILESS_MAIN(TestScheduleDuration)
#include "tst_schedule_duration.moc"
