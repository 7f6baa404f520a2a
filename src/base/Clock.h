#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace vantrel {

// A timer made by a Clock. Same shape as QTimer, so code reads the same whether
// time is real or driven by a test.
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    void start(int intervalMs)
    {
        setInterval(intervalMs);
        start();
    }
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setInterval(int intervalMs) = 0;
    virtual int interval() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual bool isSingleShot() const = 0;

Q_SIGNALS:
    void timeout();
};

// The one source of time: every reading of the date and time and every timer
// goes through it.
class Clock {
public:
    virtual ~Clock();

    virtual QDateTime now() const = 0;
    virtual qint64 monotonicMs() const = 0;
    // Every wait is one of these: nothing holds the whole program.
    virtual Timer *createTimer(QObject *parent) = 0;
};

class SystemClock final : public Clock {
public:
    // At a rate above 1 the program's time runs that many times faster than the
    // wall clock from the moment the clock is made, its timers included:
    // a demonstration or a test of the whole program need not sit out its long waits.
    explicit SystemClock(int rate = 1);
    QDateTime now() const override;
    qint64 monotonicMs() const override;
    Timer *createTimer(QObject *parent) override;

    int rate() const { return m_rate; }
    static constexpr int MaximumRate = 100;
    // The rate a text names (a whole number 1 to MaximumRate); none for anything else.
    static std::optional<int> rateFromText(const QString &text);

private:
    qint64 m_startMs;
    int m_rate;
    QDateTime m_startWall;
};

class ManualTimer;

// Virtual time for tests and benchmarks: nothing moves until advance() or stall().
class ManualClock final : public Clock {
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0)));
    ~ManualClock() override;
    Q_DISABLE_COPY_MOVE(ManualClock)

    QDateTime now() const override;
    qint64 monotonicMs() const override { return m_elapsedMs; }
    Timer *createTimer(QObject *parent) override;
    // Moves time on without firing timers, as when the machine itself is held up
    // (suspended, starved of CPU); ticks missed meanwhile are not made up.
    void stall(int ms);

    // Moves time on by ms, firing each due timer at its own moment, in order.
    void advance(qint64 ms);
    void setNow(const QDateTime &wallClock);
    int activeTimerCount() const;

private:
    friend class ManualTimer;
    void timerStarted(ManualTimer *timer);

    QDateTime m_start;
    qint64 m_elapsedMs = 0;
    QList<QPointer<ManualTimer>> m_timers;
    quint64 m_sequence = 0;
};

} // namespace vantrel
