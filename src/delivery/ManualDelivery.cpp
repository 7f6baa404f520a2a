#include "delivery/ManualDelivery.h"

#include "base/Clock.h"
#include "logs/Logs.h"
#include "recipients/RecipientList.h"

namespace vantrel {

ManualDelivery::ManualDelivery(Clock &clock, Logs &logs, RecipientList &outgoingList, TextState &outgoing,
                               TextState &requestedAction, QObject *parent)
    : QObject(parent)
    , path(DeliveryPath::Kind::Manual, clock, logs)
    , m_logs(logs)
    , m_outgoingList(outgoingList)
    , m_outgoing(outgoing)
    , m_requestedAction(requestedAction)
    , m_retryTimer(clock.createTimer(this))
    , m_masterTimer(clock.createTimer(this))
{
    m_retryTimer->setInterval(RetryDelayMs);
    m_masterTimer->setInterval(MasterTickMs);
    path.indicator.setText(QStringLiteral("IP Connection Status"));
    retryNotice.setVisible(false);
    path.setPayloadSource([this] { return m_outgoing.text(); });
    connect(&path, &DeliveryPath::sessionJudged, this, &ManualDelivery::handleSessionJudged);
    connect(m_retryTimer, &Timer::timeout, this, &ManualDelivery::handleRetryTimeout);
    connect(m_masterTimer, &Timer::timeout, this, &ManualDelivery::handleMasterTick);
    connect(&sendAction, &ActionState::triggered, this, [this] {
        manualSend();
        path.retryNumber = 0;
    });
    connect(&clearOutgoingAction, &ActionState::triggered, this, &ManualDelivery::clearOutgoing);
}

void ManualDelivery::clearOutgoing()
{
    m_outgoing.setText(QString());
    m_requestedAction.setText(QString());
}

void ManualDelivery::manualSend()
{
    path.prepareSlots();
    const QStringList entries = m_outgoingList.lines();
    path.loadRecipients(entries, static_cast<int>(entries.size()), progressLabel);
    m_lastSessionSlot = path.lastSessionSlot();
    DeliveryPath::WalkSteps steps;
    // An outgoing list of entries without an address is judged at once.
    steps.finished = [this] {
        if (m_lastSessionSlot == 0 && path.numInstances > 0)
            completeManualDelivery();
    };
    path.startWalk(DeliveryPath::WalkKind::First, std::move(steps));
}

void ManualDelivery::showRetryNotice(StatusColor color)
{
    retryNotice.set(QStringLiteral("Making Another Attempt To Send Message"), color);
    retryNotice.setVisible(true);
}

void ManualDelivery::handleSessionJudged(int slot)
{
    // The last slot that opened a session judges the delivery.
    const DeliveryPath::Judgement judgement = path.judge(slot, m_lastSessionSlot);
    if (judgement.retryDue) {
        path.retryNumber = 1;
        m_retryTimer->start();
        showRetryNotice(StatusColor::Cyan);
        m_masterTimer->start();
    }
    if (judgement.complete)
        completeManualDelivery();
}

void ManualDelivery::completeManualDelivery()
{
    path.showSocketState();
    m_logs.saveAll();
    retryNotice.setVisible(false);
    path.retryActive = 0;
    m_masterTimer->stop();
    path.reportPendingErrors();
}

void ManualDelivery::handleRetryTimeout()
{
    path.retryActive = 0;
    m_retryTimer->stop();
    // Failures stay pending: a delivery that needed a retry ends with the error window.
    path.retriedCount = 0;
    ++path.retryNumber;
    showRetryNotice(StatusColor::Green);
    m_masterTimer->start();
    path.startRetryWalk();
}

void ManualDelivery::handleMasterTick()
{
    ++path.masterCount;
    timeoutLabel.set(QString::number(path.masterCount), StatusColor::Green);
    if (path.masterCount < MasterTicks)
        return;
    path.masterCount = 0;
    m_masterTimer->stop();
    path.showSocketState();
    m_logs.saveAll();
    sendAction.setEnabled(true);
    retryNotice.setVisible(false);
    path.retryActive = 0;
    timeoutLabel.clear();
    // The window comes up only when the retry walk reopened a sign.
    if (path.retriedCount >= 1)
        path.reportPendingErrors();
}

} // namespace vantrel
