/*
 * Drives a one-second timer that, on each tick, reads the clock once, updates the date and time
 * texts, emits ticked, and then runs up to four duty callbacks in enum order. Each duty's
 * exceptions are caught so that one failing duty does not stop the others. Failures are signalled
 * every time, but reported as error lines at most once a minute for each duty.
 */
#include "app/MainClock.h"

#include "base/Clock.h"
#include "base/TimeText.h"

#include <QLocale>
#include <exception>

namespace vantrel {

QString shortDate(const QDate &date)
{
    // Uses the system locale on every call, unlike MainClock, which keeps the locale it was given.
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString longTime(const QTime &time)
{
    return longTimeText(time);
}

MainClock::MainClock(Clock &clock, QObject *parent)
    : MainClock(clock, QLocale::system(), parent)
{
}

// The time format is read once here. Only the exact format "HH:mm:ss" lets the time text reuse the
// 24-hour string.
MainClock::MainClock(Clock &clock, const QLocale &locale, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(clock.createTimer(this))
    , m_locale(locale)
    , m_timeFormat(longTimeFormatWithoutZone(m_locale))
    , m_timeIs24Hour(m_timeFormat == QLatin1String("HH:mm:ss"))
{
    m_timer->setInterval(1000);
    connect(m_timer, &Timer::timeout, this, &MainClock::tick);
}

void MainClock::setDuty(Duty duty, std::function<void()> step)
{
    // Replaces any step already set for that duty. An empty function makes tick() skip the slot.
    m_duties[static_cast<size_t>(duty)] = std::move(step);
}

void MainClock::start()
{
    m_timer->start();
}

void MainClock::show(const QDateTime &now)
{
    // The date is made once a day; the time once a tick, in one text where the
    // system's format is the 24-hour one.
    const QDate day = now.date();
    // m_shownDay starts out invalid, so the first tick always sets the date.
    if (day != m_shownDay) {
        m_shownDay = day;
        date.setText(m_locale.toString(day, QLocale::ShortFormat));
    }
    const QString clockText = twentyFourHourText(now.time());
    time.setText(m_timeIs24Hour ? clockText : m_locale.toString(now.time(), m_timeFormat));
    tab8CurrentTime.setText(clockText);
}

void MainClock::showCurrentTime()
{
    tab8CurrentTime.setText(twentyFourHourText(m_clock.now().time()));
}

void MainClock::tick()
{
    // Read once: labels read at either side of midnight would disagree.
    const QDateTime now = m_clock.now();
    show(now);
    Q_EMIT ticked(now);

    // Runs the duties in enum order: duration, hold-off, WAV, then the clock check.
    for (size_t i = 0; i < m_duties.size(); ++i) {
        if (!m_duties[i])
            continue;
        // A failing duty is contained; the next ones still run, and it runs again next tick.
        try {
            m_duties[i]();
        } catch (const std::exception &e) {
            noteFailure(i, QString::fromLocal8Bit(e.what()));
        } catch (...) {
            noteFailure(i, QStringLiteral("unknown failure"));
        }
    }
}

QString MainClock::dutyName(int duty)
{
    switch (duty) {
    case DurationTick:
        return QStringLiteral("duration timer step");
    case HoldOffTick:
        return QStringLiteral("automatic delivery hold-off step");
    case WavTick:
        return QStringLiteral("WAV timer step");
    case AutoClockCheck:
        return QStringLiteral("daily sign clock update check");
    default:
        // A number outside the enum still gets a name, such as "duty 7".
        return QStringLiteral("duty ") + QString::number(duty);
    }
}

void MainClock::noteFailure(size_t duty, const QString &what)
{
    Q_EMIT dutyFailed(static_cast<int>(duty), what);
    const QDateTime now = m_clock.now();
    QDateTime &last = m_lastReported[duty];
    // A report is skipped when the last one is under 60000 ms old and not in the future. A clock
    // set back therefore reports at once. For example, a duty that fails every second after a
    // report at 0 s is counted at 1 to 59 s and reported at 60 s with "It failed 59 more time(s)".
    if (last.isValid() && last.msecsTo(now) < FailureReportGapMs && last <= now) {
        ++m_unreported[duty];
        return;
    }
    QString line = QStringLiteral("**ERROR-The main clock's ") + dutyName(static_cast<int>(duty))
        + QStringLiteral(" failed: ") + what + QLatin1Char('.');
    if (m_unreported[duty] > 0)
        line += QStringLiteral(" It failed ") + QString::number(m_unreported[duty])
            + QStringLiteral(" more time(s) since the last report.");
    last = now;
    m_unreported[duty] = 0;
    Q_EMIT dutyFailureReported(line);
}

} // namespace vantrel
