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
    tab2Date.setText(shortDate(m_clock.now().date()));
    tab2Time.setText(longTime(m_clock.now().time()));
    tab5Date.setText(shortDate(m_clock.now().date()));
    tab5Time.setText(longTime(m_clock.now().time()));
    tab8Time.setText(m_clock.now().toString(hhmmss));
    tab8CurrentTime.setText(m_clock.now().time().toString(hhmmss));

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
