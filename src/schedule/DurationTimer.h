#pragma once

#include "base/ControlState.h"
#include "queue/QueueItem.h"

#include <QObject>
#include <QString>

namespace vantrel {

class Clock;
class DurationSettings;
class IncomingBuffer;

// The duration page: each dispatched message starts a countdown read from its
// own text, and when it runs out the closing command the operator chose is
// queued for the automatic group, unless a message that runs a page waits.
class DurationTimer final : public QObject {
    Q_OBJECT
public:
    // The buffer is where the closing command goes, and what is waiting there
    // when a countdown ends.
    DurationTimer(Clock &clock, DurationSettings &settings, IncomingBuffer &buffer,
                  QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(DurationTimer)

    static QString hintText();
    static QString testMessage(); // what "Load Test Msg" puts in the incoming box
    static QString defaultActivateCaption();

    // DurationCheck: the dispatched item starts the countdown.
    void check(const vantrel::QueueItem &item);
    // The countdown of this message text, whatever the switch.
    void start(const QString &message);
    // DurationTick: one second of the main clock.
    void tick();
    // DurationExpiry: queues the closing command and asks for its delivery.
    void expire();
    // The closing command of the chosen option; empty with none chosen.
    QString closingCommand() const;

    // Operator actions (function buttons 7, 4 and 5 of the Scheduler page).
    void loadTestMessage();
    void runTestMessage();
    void stopTimer();
    // The operator ticked or cleared chkActivateDuration1.
    void showActivation(bool ticked);
    // The operator clicked a letter of lstTab8PageDuration1.
    void choosePageLetter(int index);

    bool isRunning() const { return m_running; }
    qint64 totalSeconds() const { return m_totalSeconds; }
    bool isClosingSuppressed() const { return m_suppressClosing; }
    QString durationText() const { return m_durationText; }

    TextState incomingText;
    TextState durationLabel;
    TextState startTimeLabel;
    TextState remainingLabel;
    TextState stateLabel;
    TextState activateCaption; // the caption of the switch
    ChoiceState pageLetterList;

Q_SIGNALS:
    // The closing command is at the end of the IncomingBuffer: deliver the head.
    void closingCommandQueued();
    // A countdown ended without its closing command; the line says why.
    void closingCommandSkipped(const QString &line);
    // "Stop Timer" found no countdown to stop.
    void stopIgnored(const QString &line);

private:
    void stop();
    // The countdown of m_totalSeconds begins now.
    void run();

    Clock &m_clock;
    DurationSettings &m_settings;
    IncomingBuffer &m_buffer;
    bool m_running = false;
    bool m_suppressClosing = false;
    qint64 m_totalSeconds = 0;
    qint64 m_elapsedSeconds = 0;
    QString m_durationText;
};

} // namespace vantrel
