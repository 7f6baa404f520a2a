#pragma once

#include "base/ControlState.h"
#include "delivery/DeliveryPath.h"
#include "queue/QueueItem.h"

#include <QObject>

namespace vantrel {

class Clock;
class IncomingBuffer;
class Logs;
class RecipientList;
class Timer;

// Delivers the item in process of the IncomingBuffer to every sign of the
// automatic group, retries the failed signs once, and moves the queue on.
// It also says when queued items have no sign to go to.
class AutomaticDelivery final : public QObject {
    Q_OBJECT
public:
    static constexpr int HoldOffTicks = 15;

    AutomaticDelivery(Clock &clock, Logs &logs, IncomingBuffer &buffer, RecipientList &group,
                      QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(AutomaticDelivery)

    // The dispatch an alert's arrival brings: the alert (already queued) is
    // handed to e-mail paging, once, then the head is dispatched.
    void dispatchAlert(const vantrel::QueueItem &alert);
    // The head goes into process and to the group, after the duration check;
    // while a delivery or its hold-off is under way the head stays queued
    // until they end.
    void dispatchBufferHead();
    // The same without the duration check.
    void deliverBufferHead();
    // A delivery is under way (first pass or retry) or the hold-off runs.
    bool isBusy() const;
    // Sends the item in process again to every walked recipient of the group.
    void deliverToGroup();
    // Sends the item to every walked recipient of the group.
    void deliverToGroup(const vantrel::QueueItem &item);
    // One main clock tick.
    void holdOffTick();

    bool isHoldingOff() const { return m_holdingOff; }
    // The next queued item waits for its hold-off (or, false, no longer).
    void setHoldingOff(bool holding);
    Timer *retryTimer() const { return path.retries().retryTimer(); }
    Timer *masterTimer() const { return path.retries().masterTimer(); }

    static QString noGroupText();

    TextState progressLabel;
    TextState retryNotice;
    TextState holdOffCounter;
    TextState indicatorCopy; // txtTab7Status2: what the path's indicator shows
    // Red on Send Automatic and Main while queued items wait for an automatic
    // group that holds no sign (lblTab5NoGroup1, lblTab7NoGroup1).
    TextState noGroupNotice;

    DeliveryPath path;

public Q_SLOTS:
    // The queue or the group changed: queued items and no sign to send them
    // to are said; a group again sends them.
    void checkGroup();
    // The operator emptied the automatic group: the notice shows until a group is back.
    void handleGroupEmptied();

Q_SIGNALS:
    // An alert (serial or CAP) came and was handed to delivery (it waits its turn in
    // the queue); once per alert.
    void alertDispatched(const vantrel::QueueItem &alert);
    // The head went into process and to the group by a dispatch (not a
    // closing command's or a clock update's delivery).
    void headDispatched(const vantrel::QueueItem &item);
    // A walk to the group, first or retry, is under way (true) or has started
    // every connection and sent to every sign that took it at once, stopped,
    // or given way (false). The port is not read meanwhile.
    void groupWalkChanged(bool walking);
    // Delivery ended: the e-mail paging status may have changed.
    void emailStatusRefreshRequested();
    // The delivered item left the queue (completion or master time-out); the
    // incoming byte counter is emptied with it.
    void itemFinished();
    // An error line for the error log.
    void errorReported(const QString &line);

private:
    DeliveryPathConfig pathConfig(Logs &logs);
    QueueItem takeHead();
    void startHead(bool durationCheck);
    void endDelivery(DeliveryPath::Ending ending);
    void stopGroupSessions();
    bool groupHasSign() const;

    IncomingBuffer &m_buffer;
    RecipientList &m_group;
    bool m_holdingOff = false;
    // From the walk of an item until its delivery ends.
    bool m_delivering = false;
    int m_holdOffCount = 0;
    bool m_waitingForGroup = false;
    bool m_groupEmptied = false;
};

} // namespace vantrel
