/*
 * Tests the main clock's one-second tick on a ManualClock, whose advance moves time and fires each
 * timer that falls due, while stall moves time without firing any. Each test builds a clock and a
 * MainClock on it, calls start, then advances and checks the three displays (date, time and
 * tab8CurrentTime), the order of the duties given with setDuty, and the dutyFailed signal. The
 * checks cover one moment shown on every display per tick, a date that is announced only when it
 * changes, late ticks that are not made up, and failures that are contained and reported once a
 * minute. The last two tests check the Timer behaviour of ManualClock and SystemClock themselves.
 */
#include "SerialRig.h"
#include "app/MainClock.h"
#include "base/Clock.h"
#include "base/TimeText.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace vantrel;

class TestMainClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void idleTickChangesOnlyTheDisplays();
    void oneTickShowsOneMoment();
    void dateFollowsTheDay_data();
    void dateFollowsTheDay();
    void timeInTheLocalesFormat_data();
    void timeInTheLocalesFormat();
    void schedulerFieldsUseTwentyFourHours_data();
    void schedulerFieldsUseTwentyFourHours();
    void dutiesRunInOrderAndFailuresAreContained();
    void ticksDueDuringAPauseAreNotMadeUp();
    void failingDutyIsLoggedOnceAMinute();
    void manualClockFiresTimersInDeadlineOrder();
    void systemTimersKeepTheirShape();
};

void TestMainClock::idleTickChangesOnlyTheDisplays()
{
    // Time starts at 09:05:07 and the first tick is due 1000 ms after start, so at 999 ms nothing
    // is shown and the last millisecond brings 09:05:08.
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    MainClock mainClock(clock);
    mainClock.start();
    clock.advance(999);
    QVERIFY(mainClock.tab8CurrentTime.text().isEmpty());
    clock.advance(1);
    QCOMPARE(mainClock.tab8CurrentTime.text(), QStringLiteral("09:05:08"));
    QCOMPARE(mainClock.date.text(), shortDate(QDate(2026, 3, 4)));
    QCOMPARE(mainClock.time.text(), longTime(QTime(9, 5, 8)));
    // The main clock keeps a single timer running between ticks.
    QCOMPARE(clock.activeTimerCount(), 1);
}

// A clock whose every reading is later than the one before, as the real one
// is when a tick lands on the change of a second.
class CreepingClock final : public Clock {
public:
    explicit CreepingClock(ManualClock &base)
        : m_base(base)
    {
    }
    // The first reading adds 0 ms, the second 300 and the third 600; m_reads is mutable because
    // now() is const.
    QDateTime now() const override { return m_base.now().addMSecs(300 * m_reads++); }
    // Monotonic time and timers come unchanged from the base, so ticks still fire on the base's
    // schedule.
    qint64 monotonicMs() const override { return m_base.monotonicMs(); }
    Timer *createTimer(QObject *parent) override { return m_base.createTimer(parent); }

private:
    ManualClock &m_base;
    mutable int m_reads = 0;
};

void TestMainClock::oneTickShowsOneMoment()
{
    // The tick comes just before midnight; later readings would be past it.
    const QDate day(2026, 12, 31);
    // The tick after 1000 ms reads 23:59:59.700, and a reading 300 ms later is already 2027-01-01
    // 00:00:00, so the checks below hold only if every display takes the same reading.
    ManualClock base(QDateTime(day, QTime(23, 59, 58, 700)));
    CreepingClock clock(base);
    MainClock mainClock(clock);
    mainClock.start();
    base.advance(1000);
    QCOMPARE(mainClock.date.text(), shortDate(day));
    QCOMPARE(mainClock.time.text(), longTime(QTime(23, 59, 59)));
    QCOMPARE(mainClock.tab8CurrentTime.text(), QStringLiteral("23:59:59"));
}

void TestMainClock::dateFollowsTheDay_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("setTo"); // between the two ticks; invalid: left alone
    QTest::addColumn<int>("settleMs"); // the second tick comes late by a settle
    QTest::addColumn<QDate>("firstDay");
    QTest::addColumn<QDate>("secondDay");
    QTest::addColumn<QString>("secondTime");
    const QDate eve(2026, 12, 31);
    const QDate newYear(2027, 1, 1);
    // In the stall row, the first tick shows 23:59:58, the 4000 ms stall brings 00:00:02 of the
    // new year, and one late tick shows that time.
    QTest::newRow("midnight") << QDateTime(eve, QTime(23, 59, 58)) << QDateTime() << 0 << eve << newYear
                              << "00:00:00";
    QTest::newRow("a second before midnight")
        << QDateTime(eve, QTime(23, 59, 57)) << QDateTime() << 0 << eve << eve << "23:59:59";
    QTest::newRow("midnight inside a stall")
        << QDateTime(eve, QTime(23, 59, 57)) << QDateTime() << 4000 << eve << newYear << "00:00:02";
    // Here the first tick shows 00:00:06 on New Year's Day; after setNow to 00:00:05 on the eve,
    // the next tick shows 00:00:06 on the eve, so the date is announced again.
    QTest::newRow("clock set back a day")
        << QDateTime(newYear, QTime(0, 0, 5)) << QDateTime(eve, QTime(0, 0, 5)) << 0 << newYear << eve
        << "00:00:06";
    QTest::newRow("clock set to the same day")
        << QDateTime(eve, QTime(8, 0, 0)) << QDateTime(eve, QTime(17, 30, 0)) << 0 << eve << eve
        << "17:30:01";
}

void TestMainClock::dateFollowsTheDay()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, setTo);
    QFETCH(int, settleMs);
    QFETCH(QDate, firstDay);
    QFETCH(QDate, secondDay);
    ManualClock clock(start);
    MainClock mainClock(clock);
    // The first tick sets the date from nothing, which counts as one change.
    QSignalSpy dateChanges(&mainClock.date, &TextState::changed);
    mainClock.start();
    clock.advance(1000);
    QCOMPARE(mainClock.date.text(), shortDate(firstDay));
    QCOMPARE(dateChanges.size(), 1);

    if (setTo.isValid())
        clock.setNow(setTo);
    if (settleMs > 0) {
        // Stall moves time past the due tick without firing it, and advance(0) lets that overdue
        // tick fire once at the new time.
        clock.stall(settleMs);
        clock.advance(0);
    } else {
        clock.advance(1000);
    }
    QCOMPARE(mainClock.date.text(), shortDate(secondDay));
    QTEST(mainClock.tab8CurrentTime.text(), "secondTime");
    // QTime::fromString without a format reads the "HH:mm:ss" text, so the long time must show the
    // same moment as the Scheduler field.
    QCOMPARE(mainClock.time.text(), longTime(QTime::fromString(mainClock.tab8CurrentTime.text())));
    // A date that stays is not announced again.
    QCOMPARE(dateChanges.size(), firstDay == secondDay ? 1 : 2);
}

void TestMainClock::timeInTheLocalesFormat_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("twentyFourHour"); // its time format is "HH:mm:ss"
    QTest::newRow("C") << "C" << true;
    QTest::newRow("British") << "en_GB" << true;
    QTest::newRow("German") << "de_DE" << true;
    // These two locales format time differently from "HH:mm:ss", so their long time never equals
    // the Scheduler text.
    QTest::newRow("American: 12-hour") << "en_US" << false;
    QTest::newRow("Finnish: dots") << "fi_FI" << false;
}

void TestMainClock::timeInTheLocalesFormat()
{
    QFETCH(QString, locale);
    QFETCH(bool, twentyFourHour);
    const QLocale language(locale);
    const QDate day(2026, 3, 4);
    ManualClock clock(QDateTime(day, QTime(21, 30, 58)));
    MainClock mainClock(clock, language);
    mainClock.start();
    // Two ticks, the second of them crossing into a new minute.
    for (const QTime shown : { QTime(21, 30, 59), QTime(21, 31, 0) }) {
        clock.advance(1000);
        QCOMPARE(mainClock.date.text(), language.toString(day, QLocale::ShortFormat));
        QCOMPARE(mainClock.time.text(), longTimeText(shown, language));
        // The Scheduler's time stays 24-hour whatever the language.
        QCOMPARE(mainClock.tab8CurrentTime.text(), shown.toString(QStringLiteral("HH:mm:ss")));
        QCOMPARE(mainClock.time.text() == mainClock.tab8CurrentTime.text(), twentyFourHour);
    }
}

void TestMainClock::schedulerFieldsUseTwentyFourHours_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("shown");
    QTest::newRow("morning, leading zeros") << QTime(9, 5, 6) << "09:05:07";
    QTest::newRow("evening is 24-hour") << QTime(21, 30, 58) << "21:30:59";
    // A second after 11:59:59 shows 12:00:00, not a 12-hour 00.
    QTest::newRow("noon") << QTime(11, 59, 59) << "12:00:00";
    QTest::newRow("last second of the day") << QTime(23, 59, 58) << "23:59:59";
    // The tick after 23:59:59 wraps to 00:00:00.
    QTest::newRow("midnight") << QTime(23, 59, 59) << "00:00:00";
}

void TestMainClock::schedulerFieldsUseTwentyFourHours()
{
    QFETCH(QTime, time);
    ManualClock clock(QDateTime(QDate(2026, 3, 4), time));
    MainClock mainClock(clock);
    mainClock.start();
    clock.advance(1000);
    QTEST(mainClock.tab8CurrentTime.text(), "shown");
}

void TestMainClock::dutiesRunInOrderAndFailuresAreContained()
{
    ManualClock clock;
    MainClock mainClock(clock);
    QStringList order;
    int failures = 0;
    mainClock.setDuty(MainClock::DurationTick, [&] { order << "duration"; });
    mainClock.setDuty(MainClock::HoldOffTick, [&] {
        order << "holdoff";
        // The hold-off duty throws only on its first run.
        if (++failures == 1)
            throw std::runtime_error("broken once");
    });
    mainClock.setDuty(MainClock::WavTick, [&] { order << "wav"; });
    mainClock.setDuty(MainClock::AutoClockCheck, [&] { order << "clock"; });
    QSignalSpy failed(&mainClock, &MainClock::dutyFailed);
    mainClock.start();

    clock.advance(1000);
    // The throw does not stop the duties after it in the same tick.
    QCOMPARE(order, QStringList({ "duration", "holdoff", "wav", "clock" }));
    QCOMPARE(failed.size(), 1);
    // The signal's first argument is the failing duty's enum value.
    QCOMPARE(failed.at(0).at(0).toInt(), int(MainClock::HoldOffTick));

    order.clear();
    clock.advance(1000);
    QCOMPARE(order, QStringList({ "duration", "holdoff", "wav", "clock" }));
    // The duty no longer throws, so no new failure is signalled.
    QCOMPARE(failed.size(), 1);
}

void TestMainClock::failingDutyIsLoggedOnceAMinute()
{
    test::BareCore bare;
    Core &core = bare.core;
    ManualClock &clock = bare.clock;
    QVERIFY(core.start());
    int runs = 0;
    core.mainClock.setDuty(MainClock::WavTick, [&] {
        ++runs;
        throw std::runtime_error("device gone");
    });
    // Counts the report headers for the WAV duty in the error log text.
    const auto lines = [&] {
        return static_cast<int>(core.logs.errorText.text().count(
            QLatin1String("**ERROR-The main clock's WAV timer step failed")));
    };
    // The first failure is reported at once, with the exception's message.
    clock.advance(1000);
    QCOMPARE(lines(), 1);
    QVERIFY(core.logs.errorText.text().contains(
        QLatin1String("**ERROR-The main clock's WAV timer step failed: device gone.")));
    // In its file at once.
    QVERIFY(bare.root.bytes(QStringLiteral("MV/MVErrorLog1.txt")).contains("WAV timer step failed"));
    // Runs 2 to 60 fail inside the minute after the first report, and none of them is logged.
    clock.advance(59000);
    QCOMPARE(lines(), 1);
    clock.advance(1000);
    // Run 61 comes 60 s after the first report, so it is logged with the 59 failures in between.
    QCOMPARE(runs, 61);
    QCOMPARE(lines(), 2);
    QVERIFY(core.logs.errorText.text().contains(
        QLatin1String("It failed 59 more time(s) since the last report.")));
    // The other duties are reported on their own.
    core.mainClock.setDuty(MainClock::DurationTick, [] { throw std::runtime_error("bad page"); });
    clock.advance(1000);
    QVERIFY(core.logs.errorText.text().contains(
        QLatin1String("**ERROR-The main clock's duration timer step failed: bad page.")));
    QCOMPARE(lines(), 2);
}

void TestMainClock::ticksDueDuringAPauseAreNotMadeUp()
{
    ManualClock clock;
    MainClock mainClock(clock);
    int ticks = 0;
    mainClock.setDuty(MainClock::WavTick, [&] { ++ticks; });
    mainClock.start();
    clock.advance(1000);
    QCOMPARE(ticks, 1);
    // Monotonic time moves from 1000 to 5000 with no tick fired.
    clock.stall(4000); // the machine itself was held up
    QCOMPARE(ticks, 1);
    clock.advance(0);
    QCOMPARE(ticks, 2); // one late tick, not four
    // The next tick is due 1000 ms after the late one, so 1000 + 4000 + 999 + 1 = 6000 ms brings
    // it.
    clock.advance(999);
    QCOMPARE(ticks, 2);
    clock.advance(1);
    QCOMPARE(ticks, 3);
    QCOMPARE(clock.monotonicMs(), 6000);
}

// Fast fires at 1000, 2000, 3000 and 4000 and once fires at 2500; slow would fall due at 3000 but
// is stopped by once before then.
void TestMainClock::manualClockFiresTimersInDeadlineOrder()
{
    ManualClock clock;
    QObject owner;
    QStringList fired;
    Timer *slow = clock.createTimer(&owner);
    Timer *fast = clock.createTimer(&owner);
    Timer *once = clock.createTimer(&owner);
    slow->setInterval(3000);
    fast->setInterval(1000);
    once->setSingleShot(true);
    QObject::connect(slow, &Timer::timeout, &owner,
                     [&] { fired << QStringLiteral("slow@%1").arg(clock.monotonicMs()); });
    QObject::connect(fast, &Timer::timeout, &owner,
                     [&] { fired << QStringLiteral("fast@%1").arg(clock.monotonicMs()); });
    QObject::connect(once, &Timer::timeout, &owner, [&] {
        fired << QStringLiteral("once@%1").arg(clock.monotonicMs());
        slow->stop(); // a handler stopping another timer takes effect at once
    });
    slow->start();
    fast->start();
    // The interval given to start takes the place of the timer's default.
    once->start(2500);
    clock.advance(4000);
    QCOMPARE(fired, QStringList({ "fast@1000", "fast@2000", "once@2500", "fast@3000", "fast@4000" }));
    QVERIFY(!once->isActive());
    QVERIFY(!slow->isActive());
    delete fast; // a destroyed timer is forgotten
    clock.advance(2000);
    QCOMPARE(fired.size(), 5);
}

// The real clock's timers, in the few milliseconds they need.
void TestMainClock::systemTimersKeepTheirShape()
{
    SystemClock clock;
    QObject owner;
    int onceFired = 0, repeatFired = 0, stoppedFired = 0, movedFired = 0;
    Timer *once = clock.createTimer(&owner);
    Timer *repeat = clock.createTimer(&owner);
    Timer *stopped = clock.createTimer(&owner);
    Timer *moved = clock.createTimer(&owner);
    QObject::connect(once, &Timer::timeout, &owner, [&] { ++onceFired; });
    QObject::connect(repeat, &Timer::timeout, &owner, [&] { ++repeatFired; });
    QObject::connect(stopped, &Timer::timeout, &owner, [&] { ++stoppedFired; });
    QObject::connect(moved, &Timer::timeout, &owner, [&] { ++movedFired; });
    once->setSingleShot(true);
    once->start(5);
    repeat->start(5);
    stopped->start(5);
    stopped->stop();
    // An interval changed while running starts the wait afresh at the new length.
    moved->start(3600 * 1000);
    moved->setSingleShot(true);
    moved->setInterval(5);
    QCOMPARE(moved->interval(), 5);
    QVERIFY(once->isActive() && repeat->isActive() && moved->isActive() && !stopped->isActive());

    // Polls with the event loop running until the repeating timer has fired three times or the
    // default timeout passes.
    QTRY_VERIFY(repeatFired >= 3);
    QCOMPARE(onceFired, 1);
    QCOMPARE(movedFired, 1);
    QCOMPARE(stoppedFired, 0);
    QVERIFY(!once->isActive());
    QVERIFY(!moved->isActive());
    repeat->stop();
    const int repeats = repeatFired;
    // Six of its 5 ms intervals pass after stop, and the count must not move.
    QTest::qWait(30);
    QCOMPARE(repeatFired, repeats);
}

QTEST_GUILESS_MAIN(TestMainClock)
#include "tst_mainclock.moc"
