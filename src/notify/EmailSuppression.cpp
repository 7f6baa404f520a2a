/*
 * Holds a no-e-mail flag that a single-shot one-minute timer clears. suppressForOneMinute sets it
 * and restarts the timer; reset and the timeout clear it.
 */
#include "notify/EmailSuppression.h"

#include "base/Clock.h"

namespace vantrel {

EmailSuppression::EmailSuppression(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_timer(clock.createTimer(this))
{
    m_timer->setInterval(DurationMs);
    m_timer->setSingleShot(true);
    connect(m_timer, &Timer::timeout, this, &EmailSuppression::handleTimeout);
}

void EmailSuppression::suppressForOneMinute()
{
    setSuppressed(true);
    m_timer->start();
}

void EmailSuppression::reset()
{
    m_timer->stop();
    setSuppressed(false);
}

QString EmailSuppression::flagText() const
{
    return m_suppressed ? QStringLiteral("1") : QStringLiteral("0");
}

bool EmailSuppression::timerActive() const
{
    return m_timer->isActive();
}

void EmailSuppression::handleTimeout()
{
    m_timer->stop();
    setSuppressed(false);
}

void EmailSuppression::setSuppressed(bool suppressed)
{
    // A second suppressForOneMinute while the mark is already set only restarts the timer, with no
    // second changed signal.
    if (m_suppressed == suppressed)
        return;
    m_suppressed = suppressed;
    Q_EMIT changed(suppressed);
}

} // namespace vantrel
