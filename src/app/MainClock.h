#pragma once

#include "base/ControlState.h"

#include <QDateTime>
#include <QObject>
#include <array>
#include <functional>

namespace vantrel {

class Clock;
class Timer;

// The one-second clock: refreshes the date and time fields, then runs the
// periodic duties in a fixed order. Each duty decides by itself whether it has
// anything to do.
class MainClock final : public QObject {
    Q_OBJECT
public:
    enum Duty { DurationTick, HoldOffTick, WavTick, AutoClockCheck, DutyCount };

    explicit MainClock(Clock &clock, QObject *parent = nullptr);

    static constexpr qint64 FailureReportGapMs = 60000;
    // The duty's name in an error line.
    static QString dutyName(int duty);

    void setDuty(Duty duty, std::function<void()> step);
    void start();
    void tick();

    TextState tab2Date; // lblTab2Date1
    TextState tab2Time; // lblTab2Time1
    TextState tab5Date; // lblTab5Date1
    TextState tab5Time; // lblTab5Time1
    TextState tab8Time; // lblTab8Time1
    TextState tab8CurrentTime; // lblTab8CurrentTime2

Q_SIGNALS:
    // The displays were refreshed to `now`; the duties follow.
    void ticked(const QDateTime &now);
    // A duty threw; the ones after it still ran.
    void dutyFailed(int duty, const QString &what);
    // The error line of a failing duty: at most one a minute for each duty, so a
    // duty that fails every second does not flood the error log.
    void dutyFailureReported(const QString &line);

private:
    void noteFailure(size_t duty, const QString &what);

    Clock &m_clock;
    Timer *m_timer;
    std::array<std::function<void()>, DutyCount> m_duties;
    std::array<QDateTime, DutyCount> m_lastReported;
    std::array<int, DutyCount> m_unreported {};
};

QString shortDate(const QDate &date);
QString longTime(const QTime &time);

} // namespace vantrel
