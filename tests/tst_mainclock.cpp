#include "app/MainClock.h"
#include "base/Clock.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace vantrel;

class TestMainClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void idleTickChangesOnlyTheDisplays();
    void schedulerFieldsUseTwentyFourHours_data();
    void schedulerFieldsUseTwentyFourHours();
    void dutiesRunInOrderAndFailuresAreContained();
    void ticksDueDuringAPauseAreNotMadeUp();
    void manualClockFiresTimersInDeadlineOrder();
};

void TestMainClock::idleTickChangesOnlyTheDisplays()
{
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    MainClock mainClock(clock);
    mainClock.start();
    clock.advance(999);
    QVERIFY(mainClock.tab8Time.text().isEmpty());
    clock.advance(1);
    QCOMPARE(mainClock.tab8Time.text(), QStringLiteral("09:05:08"));
    QCOMPARE(mainClock.tab8CurrentTime.text(), QStringLiteral("09:05:08"));
    QVERIFY(!mainClock.tab2Date.text().isEmpty());
    QCOMPARE(mainClock.tab2Date.text(), mainClock.tab5Date.text());
    QCOMPARE(mainClock.tab2Time.text(), mainClock.tab5Time.text());
    QCOMPARE(clock.activeTimerCount(), 1);
}

void TestMainClock::schedulerFieldsUseTwentyFourHours_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("shown");
    QTest::newRow("morning, leading zeros") << QTime(9, 5, 6) << "09:05:07";
    QTest::newRow("evening is 24-hour") << QTime(21, 30, 58) << "21:30:59";
    QTest::newRow("midnight") << QTime(23, 59, 59) << "00:00:00";
}

void TestMainClock::schedulerFieldsUseTwentyFourHours()
{
    QFETCH(QTime, time);
    ManualClock clock(QDateTime(QDate(2026, 3, 4), time));
    MainClock mainClock(clock);
    mainClock.start();
    clock.advance(1000);
    QTEST(mainClock.tab8Time.text(), "shown");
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
        if (++failures == 1)
            throw std::runtime_error("broken once");
    });
    mainClock.setDuty(MainClock::WavTick, [&] { order << "wav"; });
    mainClock.setDuty(MainClock::AutoClockCheck, [&] { order << "clock"; });
    QSignalSpy failed(&mainClock, &MainClock::dutyFailed);
    mainClock.start();

    clock.advance(1000);
    QCOMPARE(order, QStringList({ "duration", "holdoff", "wav", "clock" }));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), int(MainClock::HoldOffTick));

    order.clear();
    clock.advance(1000);
    QCOMPARE(order, QStringList({ "duration", "holdoff", "wav", "clock" }));
    QCOMPARE(failed.size(), 1);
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
    clock.sleep(4000); // the settle pause holds everything
    QCOMPARE(ticks, 1);
    clock.advance(0);
    QCOMPARE(ticks, 2); // one late tick, not four
    clock.advance(999);
    QCOMPARE(ticks, 2);
    clock.advance(1);
    QCOMPARE(ticks, 3);
    QCOMPARE(clock.sleeps(), QList<int> { 4000 });
}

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
    once->start(2500);
    clock.advance(4000);
    QCOMPARE(fired, QStringList({ "fast@1000", "fast@2000", "once@2500", "fast@3000", "fast@4000" }));
    QVERIFY(!once->isActive());
    QVERIFY(!slow->isActive());
    delete fast; // a destroyed timer is forgotten
    clock.advance(2000);
    QCOMPARE(fired.size(), 5);
}

QTEST_GUILESS_MAIN(TestMainClock)
#include "tst_mainclock.moc"
