#pragma once

#include "base/ControlState.h"
#include "serial/AlertClassifier.h"

#include <QObject>
#include <QString>
#include <functional>

namespace vantrel {

class Clock;
class CommPort;
struct WavRecordFlags;

// Cuts the serial stream into alerts by timing. Waits until at least four bytes
// are waiting, holds the program for the settle time so the rest of the alert
// can arrive, reads it, answers the alert receiver, and hands the alert on.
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
        const FlagState &wavOption; // chkTab9Wav1
        WavRecordFlags &wavFlags;
    };

    explicit ReceiveLoop(const Config &config, QObject *parent = nullptr);
    ~ReceiveLoop() override;
    Q_DISABLE_COPY_MOVE(ReceiveLoop)

    void start();
    bool isRunning() const;
    // While held the port is not read: what arrives waits in its queue, as it
    // does while the group delivery a dispatch started is still sending. It is
    // taken as soon as the hold ends.
    void setHeld(bool held);
    bool isHeld() const { return m_held; }

    // The alert being collected; an open may put bytes already waiting here.
    QString receivedText() const { return m_receivedText; }
    void setReceivedText(const QString &text) { m_receivedText = text; }
    // The last alert as received, for e-mail paging.
    const QString &rawAlertText() const { return m_classifier.rawAlertText(); }

    TextState countLabel; // lblTab5Count1

Q_SIGNALS:
    // Each start, so the delivery socket's state can be reported.
    void started();
    // An alert, classified, before the receiver is answered: it is queued (and
    // kept on disk) now, so nothing acknowledged can be lost.
    void alertRead(const QString &bufferItem);
    // The same alert once the receiver has been answered: time to dispatch it.
    void alertReceived(const QString &bufferItem);
    // A start marker with recording on: the flags are set, a recording should begin.
    void wavRecordRequested();

private:
    void handleBytesArrived(int port);
    // Looks at the port once the events now pending have run; one look at a time.
    void scheduleCheck();
    void checkPort();
    // True when the line ran dry, so the alert is to be acknowledged.
    bool collectAlert(int port);
    void handleAlert(int port, bool complete);
    void acknowledge(int port);

    Config m_config;
    AlertClassifier m_classifier;
    QString m_receivedText;
    bool m_running = false;
    bool m_checkScheduled = false;
    bool m_handling = false;
    bool m_held = false;
};

} // namespace vantrel
