#include "delivery/ManualDelivery.h"

#include "logs/Logs.h"
#include "recipients/RecipientList.h"

namespace vantrel {

DeliveryPathConfig ManualDelivery::pathConfig(Logs &logs)
{
    DeliveryPathConfig config(logs.manualStatus, logs.manualReplies, retryNotice);
    config.errorPrefix = QStringLiteral("ManualSend-");
    config.payload = [this] { return m_outgoing.text(); };
    // No hold-off here.
    config.noAckLineOnFirstPass = true;
    config.acknowledgedCloseStopsMasterTimer = false;
    config.showsStateAfterJudgement = true;
    config.keepsReplyText = false;
    // Failures stay pending: a delivery that needed a retry ends with the error window.
    config.retry.clearsErrorsAtRetry = false;
    config.retry.countsRetryAtScheduling = true;
    config.timeOutForgetsRetry = false;
    config.timeOutErrorWindowNeedsRetry = true;
    return config;
}

ManualDelivery::ManualDelivery(Clock &clock, Logs &logs, RecipientList &outgoingList,
                               const TextState &outgoing, QObject *parent)
    : QObject(parent)
    , path(pathConfig(logs), clock, logs)
    , m_outgoingList(outgoingList)
    , m_outgoing(outgoing)
{
    path.indicator.setText(QStringLiteral("IP Connection Status"));
    retryNotice.setVisible(false);
    connect(&path, &DeliveryPath::deliveryEnded, this, &ManualDelivery::endDelivery);
    connect(&path.retries(), &RetryCoordinator::masterTicked, this,
            [this](int count) { timeoutLabel.set(QString::number(count), StatusColor::Green); });
    connect(&sendAction, &ActionState::triggered, this, [this] {
        // Each delivery has its own 60 seconds: a count left by the last one
        // would cut this one's retry short.
        path.retries().resetMasterCount();
        timeoutLabel.clear();
        manualSend();
        path.retries().startFirstPass();
    });
}

void ManualDelivery::manualSend()
{
    path.prepareSlots();
    const QVector<RecipientEntry> &entries = m_outgoingList.recipients();
    path.loadRecipients(entries, static_cast<int>(entries.size()), progressLabel);
    path.startFirstWalk({});
}

void ManualDelivery::endDelivery(DeliveryPath::Ending ending)
{
    // While the controls are locked the lock's hold keeps the button disabled.
    if (ending == DeliveryPath::Ending::MasterTimeOut)
        sendAction.setEnabled(true);
    timeoutLabel.clear();
    path.finishDelivery(ending);
}

} // namespace vantrel
