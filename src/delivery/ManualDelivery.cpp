#include "delivery/ManualDelivery.h"

#include "logs/Logs.h"
#include "recipients/RecipientList.h"

namespace vantrel {

DeliveryPathConfig ManualDelivery::pathConfig(Logs &logs)
{
    DeliveryPathConfig config(logs.manualStatus, logs.manualReplies, retryNotice);
    config.errorPrefix = QStringLiteral("ManualSend-");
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

ManualDelivery::ManualDelivery(Clock &clock, Logs &logs, RecipientList &outgoingList, QObject *parent)
    : QObject(parent)
    , path(pathConfig(logs), clock, logs)
    , m_outgoingList(outgoingList)
{
    path.indicator.setText(QStringLiteral("IP Connection Status"));
    retryNotice.setVisible(false);
    connect(&path, &DeliveryPath::deliveryEnded, this, &ManualDelivery::endDelivery);
    connect(&path.retries(), &RetryCoordinator::masterTicked, this,
            [this](int count) { timeoutLabel.set(QString::number(count), StatusColor::Green); });
}

void ManualDelivery::send(const QString &message)
{
    // Each delivery has its own 60 seconds: a count left by the last one
    // would cut this one's retry short.
    path.retries().resetMasterCount();
    timeoutLabel.clear();
    manualSend(message);
    path.retries().startFirstPass();
}

void ManualDelivery::manualSend(const QString &message)
{
    path.prepareSlots();
    path.deliver({ QueueItem::make(QueueItem::Origin::Operator, message), m_outgoingList.recipients() },
                 progressLabel);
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
