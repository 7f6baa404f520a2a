#pragma once

#include <QObject>

namespace vantrel {

class Clock;
class Timer;

// The one retry of a delivery path: the 5-second delay before the retry walk,
// the 60-second master time-out, and the counters they drive. Everything else
// reads the counters; only the steps below change them.
class RetryCoordinator final : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryDelayMs = 5000;
    static constexpr int MasterTickMs = 1000;
    static constexpr int MasterTicks = 60;

    struct Policy {
        // The failures of the first pass are forgotten when the retry starts
        // (automatic); otherwise a delivery that needed a retry always ends
        // with the error window (manual).
        bool clearsErrorsAtRetry = false;
        // The retry is counted when it is scheduled, not only when it starts.
        bool countsRetryAtScheduling = false;
    };

    RetryCoordinator(Clock &clock, const Policy &policy, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(RetryCoordinator)

    bool errorPending() const { return m_errorPending; }
    qint16 retryNumber() const { return m_retryNumber; }
    // The retry walk went through; its sessions are being counted.
    bool retryActive() const { return m_retryActive; }
    qint16 retriedCount() const { return m_retriedCount; }
    qint16 retriedFinished() const { return m_retriedFinished; }
    qint16 masterCount() const { return m_masterCount; }
    Timer *retryTimer() const { return m_retryTimer; }
    Timer *masterTimer() const { return m_masterTimer; }
    // A retry is scheduled, walking or counting its sessions.
    bool isRetryUnderWay() const;

    // A dispatch of the queue head: nothing failed yet, no retry counts.
    void clearForDispatch();
    // A first walk takes the path over; a retry walk it cut short goes no further.
    void firstWalkStarting() { m_retryWalking = false; }
    // A first-pass session starts: the retry of this delivery is still to come.
    void startFirstPass();
    void resetMasterCount() { m_masterCount = 0; }
    void noteFailure() { m_errorPending = true; }
    // The retry walk reopened a session.
    void noteRetried() { ++m_retriedCount; }
    // The retry walk went through every slot; its sessions are counted from now on.
    void retryWalkFinished();

    // What the close timer of a slot means for the delivery. `last` says it is
    // the last slot that opened a session, `retried` that the retry walk opened
    // it. Counts the slot when the retry is active.
    //
    // While the retry is under way only the sessions it reopened decide the
    // delivery: a new walk of the same item (a dispatch during the retry
    // delay) neither ends it early nor is counted as retried.
    struct Judgement {
        bool retryDue = false;
        bool complete = false;
    };
    Judgement judge(bool last, bool retried);
    void scheduleRetry();

    // The delivery ended: the retry is over, the master time-out stops.
    void end();
    void stopMasterTimer();
    // True when failures are pending; they are then reported and forgotten.
    bool takePendingErrors();

Q_SIGNALS:
    // The retry was scheduled (the delay runs) or has started (its walk is due).
    void retryScheduled();
    void retryStarted();
    void masterTicked(int count);
    void masterTimedOut();

private:
    void handleRetryTimeout();
    void handleMasterTick();

    Policy m_policy;
    Timer *m_retryTimer; // tmrError1 / tmrError2
    Timer *m_masterTimer; // tmrMasterTimeOut1 / tmrMasterTimeOut2
    bool m_errorPending = false;
    qint16 m_retryNumber = 0;
    bool m_retryActive = false;
    qint16 m_retriedCount = 0;
    qint16 m_retriedFinished = 0;
    qint16 m_masterCount = 0;
    bool m_retryWalking = false;
};

} // namespace vantrel
