#pragma once

#include <QObject>

namespace vantrel {

class Clock;
class Timer;

// The no-e-mail mark: after the signs' clocks are set, alerts dispatched within
// the next minute are not paged, so the clock commands never reach a pager.
class EmailSuppression final : public QObject {
    Q_OBJECT
public:
    static constexpr int DurationMs = 60000;

    explicit EmailSuppression(Clock &clock, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(EmailSuppression)

    // Sets the mark and (re)starts the one-minute timer (tmrNoEmail1).
    void suppressForOneMinute();
    // Clears the mark and stops the timer, as start-up does.
    void reset();
    bool isSuppressed() const { return m_suppressed; }
    // The flag as the program keeps it: "1" while suppressed, else "0".
    QString flagText() const;
    bool timerActive() const;

Q_SIGNALS:
    void changed(bool suppressed);

private:
    void handleTimeout();
    void setSuppressed(bool suppressed);

    Timer *m_timer;
    bool m_suppressed = false;
};

} // namespace vantrel
