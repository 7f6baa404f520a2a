#pragma once

#include "base/ControlState.h"
#include "delivery/SocketPoller.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace vantrel {

class Clock;
class Logs;
class SignSocket;
class StatusLog;
class Timer;

// What a slot knows about its recipient and how its last session went.
struct SlotRecord {
    QString address; // the address followed by CR LF, or "NONE"
    qint16 acknowledged = 0; // -1 after an acknowledging reply
    qint16 notConnected = 0; // 1 after the no-connect timer fired
    qint16 notAcknowledged = 0; // 1 after the close timer found no acknowledgement
    qint16 resendAsked = 0; // 1 when the latest reply piece asked to resend
};

// One TCP session per sign and message: the slots of one delivery path, each
// with its socket, its no-connect and close timers and its record, and the
// session steps that connect, send, collect replies and judge them.
class DeliveryPath final : public QObject {
    Q_OBJECT
public:
    enum class Kind { Automatic, Manual };
    static constexpr int SlotCount = 250;
    static constexpr int NoConnectMs = 3000;
    static constexpr int CloseMs = 15000;
    static constexpr int SignPort = 2000;

    DeliveryPath(Kind kind, Clock &clock, Logs &logs, QObject *parent = nullptr);
    ~DeliveryPath() override;
    Q_DISABLE_COPY_MOVE(DeliveryPath)

    Kind kind() const { return m_kind; }
    bool isAutomatic() const { return m_kind == Kind::Automatic; }

    // Start-up: the 250 slots with their sockets and stopped timers, records cleared.
    void prepareSlots();
    bool isPrepared() const { return m_slots.size() > 1; }
    static bool isSlot(int slot) { return slot >= 1 && slot <= SlotCount; }

    SlotRecord &record(int slot);
    const SlotRecord &record(int slot) const;
    SignSocket *socket(int slot) const;
    Timer *noConnectTimer(int slot) const;
    Timer *closeTimer(int slot) const;
    // The peer's address as the socket reported it while connected.
    QString remoteIp(int slot) const;

    // What the payload is at the moment of sending.
    void setPayloadSource(std::function<QString()> source) { m_payload = std::move(source); }
    // Besides the connection itself, what else ends a connect wait of a first walk.
    void setWaitBreaker(std::function<bool()> breaker) { m_waitBreaker = std::move(breaker); }

    // Opens the session of currentSlot and sends the payload. Returns true when
    // it waits for the connection: `sent` then runs once the wait has ended and
    // the payload went out. False when everything is done already.
    // A new session on the path drops the wait of an earlier one.
    bool connectAndSend(std::function<void()> sent);
    // The retry form: only slots marked not connected or not acknowledged are
    // reopened (counted in retriedCount), and the wait has no breaker.
    bool retrySlot(std::function<void()> sent);
    bool isWaiting() const { return m_waitSlot != 0; }
    int waitingSlot() const { return m_waitSlot; }
    // Something outside the path changed: look again whether the wait should end.
    void recheckWait();

    // A walk opens the sessions of slots 1 to numInstances in order, one
    // connect wait at a time. A new walk on the path takes over: the older
    // one goes no further.
    enum class WalkKind { First, Retry };
    struct WalkSteps {
        std::function<void()> beforeEach;
        // After each slot: false stops the walk there.
        std::function<bool()> goOn;
        // The walk went through every slot.
        std::function<void()> finished;
    };
    void startWalk(WalkKind kind, WalkSteps steps);
    bool isWalking() const { return m_walking; }
    // The retry walk; once through, the retried sessions are counted as they close.
    void startRetryWalk();

    // The address of a recipient entry: the text from its first ";" to its
    // first "*" without those characters, followed by CR LF; "NONE" without ";".
    static QString extractAddress(const QString &entry);
    static bool hasAddress(const QString &entry) { return entry.contains(QLatin1Char(';')); }
    // Fills slots 1 to `count` from the entries; numInstances becomes the count.
    // Failures recorded by earlier deliveries are forgotten.
    void loadRecipients(const QStringList &entries, int count, TextState &progress);
    // The highest walked slot that opens a session; 0 when none does.
    int lastSessionSlot() const;

    // What the close timer of `slot` means for the delivery, judged by the
    // last slot that opened a session. Counts the slot when a retry is active.
    struct Judgement {
        bool retryDue = false;
        bool complete = false;
    };
    Judgement judge(int slot, int lastSessionSlot);
    // At the end of a delivery: failures bring up the error log window.
    void reportPendingErrors();

    void showSocketState();
    void stopSlotTimers(int slot);
    void closeSocket(int slot);

    // Session state, one set per path.
    int currentSlot = 1;
    QString currentAddress;
    int lastSocketState = 0;
    qint16 connectAbandoned = 0;
    qint16 errorPending = 0;
    QString replyText;

    // Delivery state of the walk that uses this path.
    qint16 numInstances = 0;
    qint16 retryNumber = 0;
    qint16 retryActive = 0;
    qint16 retriedCount = 0;
    qint16 retriedFinished = 0;
    qint16 masterCount = 0;

    TextState indicator; // txtTab5Status2 or txtTab2Status1
    TextState indicatorCopy; // txtTab7Status2 (automatic path)

    StatusLog &statusLog() const;
    StatusLog &replyLog() const;

Q_SIGNALS:
    // The close timer of a slot judged its session; the delivery decides what follows.
    void sessionJudged(int slot);
    // A close timer found the slot acknowledged.
    void acknowledgedClosed(int slot);

private:
    struct Slot;

    Slot *slotAt(int slot) const;
    void continueWalk(quint64 walk);
    bool walkStepDone();
    bool openSession(bool retry, std::function<void()> sent);
    void waitPass();
    void finishSession(bool tried);
    void sendPayload();
    void handleStateChange(int slot);
    void handleReadyRead(int slot);
    void handleNoConnectTimeout(int slot);
    void handleCloseTimeout(int slot);
    void addSessionLine(const QString &line);
    QString errorPrefix() const;
    QString stamp();

    Kind m_kind;
    Clock &m_clock;
    SocketPoller m_poller;
    Logs &m_logs;
    std::vector<Slot *> m_slots; // index 0 is never used
    std::function<QString()> m_payload;
    std::function<bool()> m_waitBreaker;
    std::function<void()> m_sent;
    int m_waitSlot = 0;
    bool m_waitUsesBreaker = false;
    quint64 m_walkId = 0;
    WalkKind m_walkKind = WalkKind::First;
    WalkSteps m_walk;
    int m_walkStep = 0;
    bool m_walking = false;
    QString m_stamp;
    qint64 m_stampTakenAt = 0;
    qint64 m_stampValidUntil = 0;
};

} // namespace vantrel
