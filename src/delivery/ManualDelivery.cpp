#include "delivery/ManualDelivery.h"

#include "logs/Logs.h"
#include "recipients/RecipientList.h"

namespace vantrel {

DeliveryPathConfig ManualDelivery::pathConfig(Logs &logs)
{
    return {
        logs.manualStatus,
        logs.manualReplies,
        QStringLiteral("ManualSend-"),
        nullptr,
        retryNotice,
        [this] { return m_outgoing.text(); },
        nullptr, // no hold-off here
        true, // no-acknowledgement lines on every attempt
        false,
        true,
        false, // no reply text kept
        // Failures stay pending: a delivery that needed a retry ends with the error window.
        { false, true },
    };
}

ManualDelivery::ManualDelivery(Clock &clock, Logs &logs, RecipientList &outgoingList, TextState &outgoing,
                               TextState &requestedAction, QObject *parent)
    : QObject(parent)
    , path(pathConfig(logs), clock, logs)
    , m_logs(logs)
    , m_outgoingList(outgoingList)
    , m_outgoing(outgoing)
    , m_requestedAction(requestedAction)
{
    path.indicator.setText(QStringLiteral("IP Connection Status"));
    retryNotice.setVisible(false);
    connect(&path, &DeliveryPath::deliveryJudgedComplete, this, &ManualDelivery::completeManualDelivery);
    connect(&path.retries(), &RetryCoordinator::masterTicked, this,
            [this](int count) { timeoutLabel.set(QString::number(count), StatusColor::Green); });
    connect(&path.retries(), &RetryCoordinator::masterTimedOut, this, &ManualDelivery::handleMasterTimeOut);
    connect(&sendAction, &ActionState::triggered, this, [this] {
        // Each delivery has its own 60 seconds: a count left by the last one
        // would cut this one's retry short.
        path.retries().resetMasterCount();
        timeoutLabel.clear();
        manualSend();
        path.retries().startFirstPass();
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
    SlotWalk::Steps steps;
    // An outgoing list of entries without an address is judged at once, as a failure.
    steps.finished = [this] {
        if (path.lastSessionSlot() == 0 && path.numInstances() > 0) {
            path.reportNoSign();
            completeManualDelivery();
        }
    };
    path.startFirstWalk(std::move(steps));
}

void ManualDelivery::completeManualDelivery()
{
    path.showSocketState();
    m_logs.saveAll();
    retryNotice.setVisible(false);
    path.retries().end();
    timeoutLabel.clear();
    path.publishResult();
    path.reportPendingErrors();
}

void ManualDelivery::handleMasterTimeOut()
{
    path.showSocketState();
    m_logs.saveAll();
    // While the controls are locked the lock's hold keeps the button disabled.
    sendAction.setEnabled(true);
    retryNotice.setVisible(false);
    path.retries().end();
    path.publishResult();
    timeoutLabel.clear();
    // The window comes up only when the retry walk reopened a sign.
    if (path.retries().retriedCount() >= 1)
        path.reportPendingErrors();
}

} // namespace vantrel
