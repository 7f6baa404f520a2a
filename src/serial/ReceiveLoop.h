#pragma once

#include "base/ControlState.h"
#include "queue/QueueItem.h"
#include "serial/AlertClassifier.h"

#include <QObject>
#include <QString>
#include <functional>

namespace vantrel {

class Clock;
class CommPort;
class Timer;

// Cuts the serial stream into alerts by timing. Waits until at least four bytes
// are waiting, lets the settle time pass so the rest of the alert can arrive,
// reads it, answers the alert receiver, and hands the alert on. The settle holds
// this loop only: signs, timers, the status endpoint and the windows go on.
// There is one loop per program: starting it again takes over in the waiting
// state. It never stops; a closed port just never shows four bytes.
// The wait is the port's own news of arriving bytes, not a poll: a relay left
// idle for months costs no wake-ups, and the settle still begins as soon as the
// fourth byte is there.
class ReceiveLoop final : public QObject {
    Q_OBJECT
public:
    static constexpr int SettleMs = 4000;
    static constexpr int MinimumBytes = 4;
    static constexpr int MaximumLength = 750;

    struct Config {
        Clock &clock;
        CommPort &port;
        std::function<int()> portIndex; // the port in use, read whenever bytes arrive
    };

    explicit ReceiveLoop(const Config &config, QObject *parent = nullptr);
    ~ReceiveLoop() override;
    Q_DISABLE_COPY_MOVE(ReceiveLoop)

    void start();
    bool isRunning() const;
    // Between the fourth byte and the read of the alert they began.
    bool isSettling() const;
    // While held the port is not read: what arrives waits in its queue, as it
    // does while the group delivery a dispatch started is still sending. It is
    // taken as soon as the hold ends.
    void setHeld(bool held);
    bool isHeld() const { return m_held; }

    // The alert being collected; an open may put bytes already waiting here.
    QString receivedText() const { return m_receivedText; }
    void setReceivedText(const QString &text) { m_receivedText = text; }
    // The delivery of the item in process ended: the byte count goes with it.
    void clearCount() { countLabel.setText(QString()); }

    TextState countLabel;

Q_SIGNALS:
    // Each start, so the delivery socket's state can be reported.
    void started();
    // An alert, classified, before the receiver is answered: it is queued (and
    // kept on disk) now, so nothing acknowledged can be lost.
    void alertRead(const vantrel::QueueItem &alert);
    // The same alert once the receiver has been answered: time to dispatch it.
    void alertReceived(const vantrel::QueueItem &alert);
    // Recording markers; whether they record is the recorder's business.
    void wavRecordRequested();
    void wavStopRequested();

private:
    void handleBytesArrived(int port);
    void handleSettleTimeout();
    // Looks at the port once the events now pending have run; one look at a time.
    void scheduleCheck();
    void checkPort();
    // Reads the alert the settle waited for, once nothing holds the loop.
    void readSettled();
    // True when the line ran dry, so the alert is to be acknowledged.
    bool collectAlert(int port);
    void handleAlert(int port, bool complete);
    void handleRecordingMarkers(const QString &text);
    void acknowledge(int port);

    Config m_config;
    Timer *m_settleTimer;
    AlertClassifier m_classifier;
    QString m_receivedText;
    bool m_running = false;
    bool m_checkScheduled = false;
    bool m_handling = false;
    bool m_held = false;
    // The settle is over but a walk held the loop: the read waits for its end.
    bool m_settled = false;
    int m_settlePort = 0;
};

} // namespace vantrel
