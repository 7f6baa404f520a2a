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
            Q_EMIT dutyFailed(static_cast<int>(i), QString::fromLocal8Bit(e.what()));
        } catch (...) {
            Q_EMIT dutyFailed(static_cast<int>(i), QStringLiteral("unknown failure"));
        }
    }
}

} // namespace vantrel
