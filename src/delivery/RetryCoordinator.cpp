/*
 * Runs the one retry of a delivery path on two timers: the retry timer delays the retry walk by 5
 * seconds, and the master timer ticks once a second and times the delivery out after 60 ticks. A
 * first pass clears its state with clearForDispatch and startFirstPass. Each close timer then asks
 * judge, which may call for scheduleRetry. The retry timeout starts the walk, retryWalkFinished
 * opens the counting of its sessions, and judge reports completion once every reopened session is
 * judged; end stops it all.
 */
#include "delivery/RetryCoordinator.h"

#include "base/Clock.h"

namespace vantrel {

RetryCoordinator::RetryCoordinator(Clock &clock, const Policy &policy, QObject *parent)
    : QObject(parent)
    , m_policy(policy)
    , m_retryTimer(clock.createTimer(this))
    , m_masterTimer(clock.createTimer(this))
{
    m_retryTimer->setInterval(RetryDelayMs);
    m_masterTimer->setInterval(MasterTickMs);
    connect(m_retryTimer, &Timer::timeout, this, &RetryCoordinator::handleRetryTimeout);
    connect(m_masterTimer, &Timer::timeout, this, &RetryCoordinator::handleMasterTick);
}

bool RetryCoordinator::isRetryUnderWay() const
{
    // Any one of the three phases counts: the delay running, the retry walk reopening slots, or
    // its sessions being counted.
    return m_retryTimer->isActive() || m_retryWalking || m_retryActive;
}

void RetryCoordinator::clearForDispatch()
{
    m_errorPending = false;
    m_retryActive = false;
}

void RetryCoordinator::startFirstPass()
{
    m_retryNumber = 0;
}

void RetryCoordinator::retryWalkFinished()
{
    m_retryWalking = false;
    m_retryActive = true;
    m_retriedFinished = 0;
}

RetryCoordinator::Judgement RetryCoordinator::judge(bool last, bool retried)
{
    Judgement judgement;
    const bool retryUnderWay = isRetryUnderWay();
    // A nonzero retry number blocks this, so each delivery schedules at most one retry.
    judgement.retryDue = last && m_errorPending && m_retryNumber == 0 && !retryUnderWay;
    if (m_retryActive && retried)
        ++m_retriedFinished;
    // Example: the retry walk reopened 3 slots (retriedCount 3); the third judged retried session
    // brings retriedFinished to 3 and completes the delivery.
    judgement.complete = (last && !m_errorPending && !retryUnderWay)
        || (m_retriedFinished == m_retriedCount && m_retryActive && retried);
    return judgement;
}

void RetryCoordinator::scheduleRetry()
{
    if (m_policy.countsRetryAtScheduling)
        m_retryNumber = 1;
    m_retryTimer->start();
    Q_EMIT retryScheduled();
    m_masterTimer->start();
}

void RetryCoordinator::handleRetryTimeout()
{
    m_retryActive = false;
    m_retryTimer->stop();
    if (m_policy.clearsErrorsAtRetry)
        m_errorPending = false;
    m_retriedCount = 0;
    // With countsRetryAtScheduling the number goes from 1 to 2 here; either way it is nonzero, so
    // judge schedules no second retry.
    ++m_retryNumber;
    m_retryWalking = true;
    // The master count is not reset here, so ticks already counted still count toward the 60.
    m_masterTimer->start();
    Q_EMIT retryStarted();
}

void RetryCoordinator::end()
{
    m_retryActive = false;
    m_retryWalking = false;
    m_masterTimer->stop();
}

void RetryCoordinator::stopMasterTimer()
{
    m_masterTimer->stop();
}

bool RetryCoordinator::takePendingErrors()
{
    if (!m_errorPending)
        return false;
    m_errorPending = false;
    // Both retry counters go back to 0 with the errors, so the next retry counts from scratch.
    m_retriedCount = 0;
    m_retriedFinished = 0;
    return true;
}

void RetryCoordinator::handleMasterTick()
{
    ++m_masterCount;
    Q_EMIT masterTicked(m_masterCount);
    if (m_masterCount < MasterTicks)
        return;
    // The count goes back to 0 and the timer stops before the signal, so a handler may restart it
    // cleanly.
    m_masterCount = 0;
    m_masterTimer->stop();
    Q_EMIT masterTimedOut();
}

} // namespace vantrel
