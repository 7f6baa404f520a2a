#pragma once

#include "base/ControlState.h"
#include "delivery/DeliveryJob.h"
#include "delivery/DeliveryPathConfig.h"
#include "delivery/DeliveryResult.h"
#include "delivery/DeliverySession.h"
#include "delivery/RetryCoordinator.h"
#include "delivery/SlotPool.h"
#include "delivery/SlotWalk.h"
#include "recipients/RecipientFormat.h"

#include <QObject>
#include <QStringList>

namespace vantrel {

class Clock;
class Logs;
class SignSocket;

// One delivery path: its slots, its session steps, its walks, its one retry
// and the end of a delivery, put together as its configuration says. The
// automatic and the manual delivery each drive one and add what is theirs
// around the end.
class DeliveryPath final : public QObject {
    Q_OBJECT
public:
    static constexpr int SlotCount = SlotPool::SlotCount;

    // How a delivery ended: every session judged (or none to open), or cut off.
    enum class Ending { Judged, MasterTimeOut };

    DeliveryPath(const DeliveryPathConfig &config, Clock &clock, Logs &logs, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(DeliveryPath)

    void prepareSlots() { m_pool.prepare(); }
    bool isPrepared() const { return m_pool.isPrepared(); }

    const SlotRecord &record(int slot) const;
    SignSocket *socket(int slot) const;
    // The peer's address as the socket reported it while connected.
    QString remoteIp(int slot) const;
    void closeSocket(int slot) { m_pool.closeSocket(slot); }
    void stopSlotTimers(int slot) { m_pool.stopTimers(slot); }

    // Fills a slot for each of the job's lines (numInstances becomes their
    // number, `progress` says so) and walks them: every sign gets the job's
    // command. A delivery under way gives way to it.
    void deliver(const DeliveryJob &job, TextState &progress, SlotWalk::Steps steps = {});
    // "Clear Msg Being Processed": what is still to be sent is this text instead.
    void replacePayload(const QString &text);
    const DeliveryJob &job() const { return m_job; }
    int numInstances() const { return m_numInstances; }

    bool isWalking() const { return m_walk.isWalking(); }
    bool isWaiting() const { return m_session.isWaiting(); }
    int waitingSlot() const { return m_session.waitingSlot(); }
    void recheckWait() { m_session.recheckWait(); }
    void showSocketState() { m_session.showSocketState(); }
    QString replyText() const { return m_session.replyText(); }
    StatusLog &statusLog() const { return m_config.statusLog; }

    // Bytes of reply the session under way on the slot has received.
    qint64 replyBytes(int slot) const;
    // The end of a delivery: socket state, saved logs, the retry over, the
    // result published, failures brought up in the error window.
    void finishDelivery(Ending ending);

    const RetryCoordinator &retries() const { return m_retries; }
    RetryCoordinator &retries() { return m_retries; }

    TextState indicator;
    // The last delivery's result; empty while a delivery is under way, so a
    // new alert never shows the green of the one before.
    TextState result;

Q_SIGNALS:
    // The delivery is over: the owner ends it with finishDelivery().
    void deliveryEnded(vantrel::DeliveryPath::Ending ending);
    // A delivery ended and `result` tells how; `ended` says it sign by sign.
    void resultPublished(const vantrel::DeliveryResult &ended);
    // A walk, first or retry, is starting its connections (true) or has
    // started them all, stopped, or given way (false).
    void walkChanged(bool walking);
    // A delivery started: its signs have nothing of it yet.
    void deliveryStarted();
    // One sign's session was judged.
    void signJudged(const vantrel::SignJudgement &judgement);
    // How far the delivery under way is ("2 of 3 signs have it; retrying ..."),
    // as `result` shows it until the end.
    void progressChanged(const QString &text);

private:
    // Fills slots 1 to `count` from the entries. Failures recorded by earlier
    // deliveries are forgotten, unless a retry waits to reopen them.
    void loadRecipients(const QVector<RecipientEntry> &entries, TextState &progress);
    void startFirstWalk(SlotWalk::Steps steps);
    // A list in which no line names a sign: an error line, and the delivery
    // ends at once as a failure.
    void reportNoSign();
    void reportPendingErrors();
    // Which of the walked signs took the message.
    void publishResult();
    void showProgress();
    void handleSessionJudged(int slot);
    void handleRetryStarted();
    void showRetryNotice(StatusColor color);

    DeliveryPathConfig m_config;
    DeliveryJob m_job;
    // From deliver() until finishDelivery(): judgements meanwhile tell how far it is.
    bool m_underWay = false;
    Payload m_payload;
    Logs &m_logs;
    SlotPool m_pool;
    RetryCoordinator m_retries;
    DeliverySession m_session;
    SlotWalk m_walk;
    int m_numInstances = 0;
    // The highest walked slot that opens a session; 0 when none does.
    int m_lastSessionSlot = 0;
    // The first walk went through its list, and how many of the sessions it
    // opened are still to be judged.
    bool m_passWalked = false;
    int m_passPending = 0;
};

} // namespace vantrel
