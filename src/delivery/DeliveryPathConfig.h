#pragma once

#include "delivery/RetryCoordinator.h"

#include <QString>
#include <functional>

namespace vantrel {

class StatusLog;
class TextState;

// Everything that sets one delivery path apart from the other. Built from the
// three references, then set field by field.
struct DeliveryPathConfig {
    DeliveryPathConfig(StatusLog &status, StatusLog &replies, TextState &notice)
        : statusLog(status)
        , replyLog(replies)
        , retryNotice(notice)
    {
    }

    StatusLog &statusLog;
    StatusLog &replyLog;
    // In front of every error line of the path ("ManualSend-" on the manual one).
    QString errorPrefix;
    // A second indicator that shows what the first one shows (txtTab7Status2).
    TextState *indicatorCopy = nullptr;
    // The retry notice, cyan while the retry waits and green once it runs.
    TextState &retryNotice;
    // Besides the connection itself, what else ends a connect wait of a first walk.
    std::function<bool()> waitBreaker;
    // A missing acknowledgement is an error line on the first pass too, not
    // only during the retry.
    bool noAckLineOnFirstPass = false;
    // An acknowledged close ends the master time-out.
    bool acknowledgedCloseStopsMasterTimer = false;
    // The indicator is refreshed once a close timer has judged its session.
    bool showsStateAfterJudgement = false;
    // The reply piece stays readable after it was handled.
    bool keepsReplyText = true;
    RetryCoordinator::Policy retry;
    // The master time-out forgets the retry number, so whatever is delivered
    // next has its retry (automatic).
    bool timeOutForgetsRetry = false;
    // After the master time-out the error window comes up only when the retry
    // walk reopened a sign (manual); a judged end always brings it up.
    bool timeOutErrorWindowNeedsRetry = false;
};

} // namespace vantrel
