#pragma once

#include "base/ControlState.h"
#include "delivery/DeliveryPath.h"

#include <QObject>

namespace vantrel {

class Clock;
class IncomingBuffer;
class Logs;
class RecipientList;
class Timer;

// Delivers the item in process of the IncomingBuffer to every sign of the
// automatic group, retries the failed signs once, and moves the queue on.
class AutomaticDelivery final : public QObject {
    Q_OBJECT
public:
    static constexpr int HoldOffTicks = 15;

    AutomaticDelivery(Clock &clock, Logs &logs, IncomingBuffer &buffer, RecipientList &group,
                      QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(AutomaticDelivery)

    // The head goes into process and to the group, with e-mail paging and the
    // duration check first.
    void dispatchBufferHead();
    // The same without e-mail paging and duration check.
    void deliverBufferHead();
    // Sends the item in process to every walked recipient of the group.
    void deliverToGroup();
    // One main clock tick.
    void holdOffTick();

    bool isHoldingOff() const { return holdOffFlag.toInt() == 1; }
    Timer *retryTimer() const { return path.retries().retryTimer(); }
    Timer *masterTimer() const { return path.retries().masterTimer(); }

    TextState progressLabel; // lblTab5NumInstances1
    TextState retryNotice; // lbltab5Error1 and lblTab7Error1
    TextState holdOffCounter; // lblTab5ASCounter1
    TextState indicatorCopy; // txtTab7Status2: what the path's indicator shows

    // "1" while the next queued item waits for its hold-off, otherwise "0".
    QString holdOffFlag = QStringLiteral("0");
    qint16 holdOffCount = 0;

    DeliveryPath path;

Q_SIGNALS:
    // Hand-over of the dispatched item to e-mail paging.
    void pagingRequested(const QString &item);
    // The dispatched item may start the duration timer.
    void durationCheckRequested(const QString &item);
    // A walk to the group, first or retry, is under way (true) or has started
    // every connection and sent to every sign that took it at once, stopped,
    // or given way (false). The port is not read meanwhile.
    void groupWalkChanged(bool walking);
    // Delivery ended: the e-mail paging status may have changed.
    void emailStatusRefreshRequested();
    // The delivered item left the queue (completion or master time-out); the
    // incoming byte counter is emptied with it.
    void itemFinished();

private:
    DeliveryPathConfig pathConfig(Logs &logs);
    void takeHead();
    void completeDelivery();
    void stopGroupSessions();
    void handleMasterTimeOut();
    void removeDeliveredItem();
    void setHoldOff();

    Logs &m_logs;
    IncomingBuffer &m_buffer;
    RecipientList &m_group;
    // The item in process, so its completion removes it and no other.
    quint64 m_deliveringId = 0;
};

} // namespace vantrel
