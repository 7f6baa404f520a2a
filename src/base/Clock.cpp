/*
 * Real and virtual implementations of Clock and Timer. SystemClock scales one process-wide
 * monotonic counter by its rate, and each SystemTimer divides its interval by the same rate, so
 * program time and its timers stay in step. ManualClock counts elapsed milliseconds and keeps the
 * ManualTimers it made. advance() fires them one at a time, earliest deadline first and then
 * earliest start, setting the time to each deadline before its timeout.
 */
#include "base/Clock.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QTimerEvent>
#include <algorithm>
#include <limits>

namespace vantrel {

Clock::~Clock() = default;

namespace {

// Straight on the object's own timer: a QTimer inside would add a signal hop
// to every tick.
class SystemTimer final : public Timer {
public:
    SystemTimer(int rate, QObject *parent)
        : Timer(parent)
        , m_rate(rate)
    {
    }

    void start() override
    {
        // Program time to wall time, with a floor of 1 ms: 10000 at rate 4 waits 2500 ms, and 5 at
        // rate 100 waits 1 ms. A zero interval stays 0.
        const int wallMs = m_interval > 0 ? std::max(1, m_interval / m_rate) : 0;
        m_timer.start(wallMs, Qt::PreciseTimer, this);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    void setInterval(int intervalMs) override
    {
        m_interval = std::max(0, intervalMs);
        // Restarts a running timer so the new interval takes effect.
        if (m_timer.isActive())
            start();
    }
    int interval() const override { return m_interval; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }
    bool isSingleShot() const override { return m_singleShot; }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_timer.timerId()) {
            Timer::timerEvent(event);
            return;
        }
        // Stopped before the signal, so a slot can start it again.
        if (m_singleShot)
            m_timer.stop();
        Q_EMIT timeout();
    }

private:
    QBasicTimer m_timer;
    int m_rate;
    int m_interval = 0;
    bool m_singleShot = false;
};

// Started on the first call and shared by every SystemClock; the static's initialization runs
// once.
qint64 processMonotonicMs()
{
    static QElapsedTimer elapsed = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return elapsed.elapsed();
}

} // namespace

SystemClock::SystemClock(int rate)
    : m_startMs(processMonotonicMs())
    , m_rate(std::clamp(rate, 1, MaximumRate))
    , m_startWall(QDateTime::currentDateTime())
{
}

QDateTime SystemClock::now() const
{
    // At the real rate the wall clock is read each time, so a setting of the
    // workstation's clock shows at once.
    if (m_rate == 1)
        return QDateTime::currentDateTime();
    // Start time plus scaled elapsed time: at rate 10, two real seconds read as 20 seconds after
    // the clock was made.
    return m_startWall.addMSecs(monotonicMs());
}

qint64 SystemClock::monotonicMs() const
{
    return (processMonotonicMs() - m_startMs) * m_rate;
}

Timer *SystemClock::createTimer(QObject *parent)
{
    return new SystemTimer(m_rate, parent);
}

std::optional<int> SystemClock::rateFromText(const QString &text)
{
    bool ok = false;
    const int rate = text.toInt(&ok);
    // Digits only: no sign, no spaces, no other base.
    const bool digits = !text.isEmpty()
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ok || !digits || rate < 1 || rate > MaximumRate)
        return std::nullopt;
    return rate;
}

// Deadlines are in the ManualClock's elapsed milliseconds; m_order breaks ties between equal
// deadlines.
class ManualTimer final : public Timer {
public:
    ManualTimer(ManualClock *clock, QObject *parent)
        : Timer(parent)
        , m_clock(clock)
    {
    }
    void start() override
    {
        m_active = true;
        m_deadline = m_clock->m_elapsedMs + m_interval;
        m_clock->timerStarted(this);
    }
    // Stays in the clock's list; advance skips inactive timers.
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setInterval(int intervalMs) override
    {
        m_interval = intervalMs;
        if (m_active)
            start();
    }
    int interval() const override { return m_interval; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }
    bool isSingleShot() const override { return m_singleShot; }

    ManualClock *m_clock;
    bool m_active = false;
    bool m_singleShot = false;
    int m_interval = 0;
    qint64 m_deadline = 0;
    quint64 m_order = 0;
};

ManualClock::ManualClock(const QDateTime &start)
    : m_start(start)
{
}

ManualClock::~ManualClock() = default;

QDateTime ManualClock::now() const
{
    return m_start.addMSecs(m_elapsedMs);
}

Timer *ManualClock::createTimer(QObject *parent)
{
    auto *timer = new ManualTimer(this, parent);
    // Held as a QPointer, so a deleted timer becomes null and is pruned later.
    m_timers.append(timer);
    return timer;
}

void ManualClock::timerStarted(ManualTimer *timer)
{
    timer->m_order = ++m_sequence;
}

void ManualClock::stall(int ms)
{
    // A timer whose deadline passes during a stall fires once at the next advance, at the current
    // time, and repeats from there.
    if (ms > 0)
        m_elapsedMs += ms;
}

void ManualClock::setNow(const QDateTime &wallClock)
{
    // Moves the start rather than the elapsed count, so monotonicMs and the timer deadlines are
    // unchanged.
    m_start = wallClock.addMSecs(-m_elapsedMs);
}

int ManualClock::activeTimerCount() const
{
    int count = 0;
    for (const auto &timer : m_timers)
        count += (timer && timer->m_active) ? 1 : 0;
    return count;
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_elapsedMs + ms;
    for (;;) {
        // Pruned on each pass, because a timeout slot may have deleted timers.
        m_timers.removeIf([](const QPointer<ManualTimer> &t) { return t.isNull(); });
        ManualTimer *next = nullptr;
        for (const auto &timer : std::as_const(m_timers)) {
            if (!timer->m_active || timer->m_deadline > target)
                continue;
            if (!next || timer->m_deadline < next->m_deadline
                || (timer->m_deadline == next->m_deadline && timer->m_order < next->m_order))
                next = timer;
        }
        if (!next)
            break;
        // A deadline left behind by a stall must not move time backwards.
        m_elapsedMs = std::max(m_elapsedMs, next->m_deadline);
        if (next->m_singleShot) {
            next->m_active = false;
        } else {
            // A zero interval repeats every 1 ms: started at 0, advance(5) fires it at 0 through
            // 5, six times.
            next->m_deadline = m_elapsedMs + std::max(next->m_interval, 1);
            // A fresh order puts it behind timers already waiting for the same moment.
            next->m_order = ++m_sequence;
        }
        // Emitted after the state update, so a slot may stop or restart this timer.
        Q_EMIT next->timeout();
    }
    // Time reaches the target even when no timer fired.
    m_elapsedMs = std::max(m_elapsedMs, target);
}

} // namespace vantrel
