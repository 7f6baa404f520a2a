#include "app/MainClock.h"

#include "base/Clock.h"
#include "base/TimeText.h"

#include <QLocale>
#include <exception>

namespace vantrel {

QString shortDate(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString longTime(const QTime &time)
{
    return longTimeText(time);
}

MainClock::MainClock(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(clock.createTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &Timer::timeout, this, &MainClock::tick);
}

void MainClock::setDuty(Duty duty, std::function<void()> step)
{
    m_duties[static_cast<size_t>(duty)] = std::move(step);
}

void MainClock::start()
{
    m_timer->start();
}

void MainClock::tick()
{
    const QString hhmmss = QStringLiteral("HH:mm:ss");
    // Read once: labels read at either side of midnight would disagree.
    const QDateTime now = m_clock.now();
    const QString date = shortDate(now.date());
    const QString time = longTime(now.time());
    tab2Date.setText(date);
    tab2Time.setText(time);
    tab5Date.setText(date);
    tab5Time.setText(time);
    tab8Time.setText(now.toString(hhmmss));
    tab8CurrentTime.setText(now.time().toString(hhmmss));
    Q_EMIT ticked(now);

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
        return QStringLiteral("duty ") + QString::number(duty);
    }
}

void MainClock::noteFailure(size_t duty, const QString &what)
{
    Q_EMIT dutyFailed(static_cast<int>(duty), what);
    const QDateTime now = m_clock.now();
    QDateTime &last = m_lastReported[duty];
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
