#pragma once

#include "base/ControlState.h"

#include <QDateTime>
#include <QLocale>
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
    // The date and time texts in the formats of `locale` rather than the system's.
    MainClock(Clock &clock, const QLocale &locale, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(MainClock)

    static constexpr qint64 FailureReportGapMs = 60000;
    // The duty's name in an error line.
    static QString dutyName(int duty);

    void setDuty(Duty duty, std::function<void()> step);
    void start();
    void tick();
    // The Scheduler page's "Test": the time now, between two ticks.
    void showCurrentTime();

    // One state per text, shown by every page that shows it.
    TextState date; // the system's short date, on Send Ethernet and Send Automatic
    TextState time; // the system's time format, on the same pages
    TextState tab8CurrentTime; // 24-hour "HH:mm:ss", on the Scheduler page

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
    void show(const QDateTime &now);

    Clock &m_clock;
    Timer *m_timer;
    std::array<std::function<void()>, DutyCount> m_duties;
    std::array<QDateTime, DutyCount> m_lastReported;
    std::array<int, DutyCount> m_unreported {};
    // Looked up once: the tick runs every second for years.
    QLocale m_locale;
    QString m_timeFormat;
    bool m_timeIs24Hour = false;
    QDate m_shownDay;
};

QString shortDate(const QDate &date);
QString longTime(const QTime &time);

} // namespace vantrel
