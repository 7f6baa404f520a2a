#pragma once

#include "delivery/DeliveryJob.h"
#include "delivery/DeliveryResult.h"
#include "delivery/SignSocket.h"
#include "recipients/RecipientFormat.h"

#include <QObject>
#include <QString>
#include <vector>

namespace vantrel {

class Clock;
class Timer;

// What a slot knows about its recipient and how its last session went.
struct SlotRecord {
    // The sign of the slot's list line; a line that names none opens no session.
    bool hasSign = false;
    QString address;
    QString description;
    bool acknowledged = false; // an acknowledging reply came; cleared when the slot is opened again
    bool notConnected = false; // the no-connect timer fired
    bool notAcknowledged = false; // the close timer found no acknowledgement
    bool resendAsked = false; // the latest reply piece asked to resend

    void setSign(const RecipientEntry &entry);
    // The address as the session lines show it: followed by CR LF, so they
    // break after it.
    QString addressLine() const;
};

// The 250 numbered slots of one delivery path, each with its socket, its
// no-connect and close timers and its record. The pool only holds them and
// reports their events by slot number; what the events mean is the session's.
class SlotPool final : public QObject {
    Q_OBJECT
public:
    static constexpr int SlotCount = 250;
    static constexpr int NoConnectMs = 3000;
    static constexpr int CloseMs = 15000;
    static constexpr int ReplyShownLimit = 4096;
    // What a judgement keeps of an answer that was not an acknowledgement.
    static constexpr int AnswerKeptLimit = 200;

    struct Slot {
        SignSocket *socket = nullptr;
        Timer *noConnect = nullptr;
        Timer *close = nullptr;
        SlotRecord record;
        QString remoteHost;
        QString remoteIp; // kept after the session ended
        bool retried = false; // the retry walk opened the session under way
        // The session waits for its connection; a first walk's wait also
        // gives way to the hold-off.
        bool waiting = false;
        bool waitBreakable = false;
        // What the session under way sends, and whether it went out with the
        // connection itself.
        Payload payload;
        bool payloadWritten = false;
        // Why the connection of the session under way was not made, once its
        // no-connect timer gave up; the first part of what the sign answered.
        SignJudgement::Failure connectFailure = SignJudgement::Failure::NoConnection;
        QString answerSeen;
        // How the session was judged, the moment it was.
        SignJudgement judgement;
        // Opened by the first pass of the delivery and not judged yet.
        bool passPending = false;
        // The reply of the session under way: all of it is judged, only the
        // first ReplyShownLimit characters reach the logs.
        qint64 replyBytes = 0;
        qint64 replyShown = 0;
        qint64 replyDropped = 0;
    };

    explicit SlotPool(Clock &clock, QObject *parent = nullptr);
    ~SlotPool() override;
    Q_DISABLE_COPY_MOVE(SlotPool)

    // Start-up: the slots with their sockets and stopped timers, records cleared.
    void prepare();
    bool isPrepared() const { return m_slots.size() > 1; }

    // Null for a number that is not a prepared slot.
    Slot *at(int slot) const;

    // What was sent goes out before the connection ends.
    void closeSocket(int slot);
    void stopTimers(int slot);

Q_SIGNALS:
    // The state of a socket whose session waits for its connection changed.
    // The other sockets change state many times over, and nobody would look.
    void socketStateChanged(int slot);
    void replyArrived(int slot);
    void noConnectTimedOut(int slot);
    void closeTimedOut(int slot);

private:
    void reportState(int slot);

    Clock &m_clock;
    SignSocketMaker m_sockets;
    std::vector<Slot *> m_slots; // index 0 is never used
};

} // namespace vantrel
