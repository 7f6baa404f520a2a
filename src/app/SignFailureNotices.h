#pragma once

#include "delivery/DeliveryResult.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace vantrel {

class Core;
struct QueueItem;

// One error line for each sign an automatic delivery missed, once the retry
// has had its say: which sign, which item and why (refused, no connection
// within 3 s, no answer within 15 s, or what it answered instead).
class SignFailureNotices final : public QObject {
    Q_OBJECT
public:
    explicit SignFailureNotices(Core &core, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SignFailureNotices)

private:
    void handleDispatched(const QueueItem &item);
    void handleJudged(const SignJudgement &judgement);
    void handleEnded(const DeliveryResult &result);

    Core &m_core;
    // "alert 12": what the delivery under way carries.
    QString m_item;
    // The last failing judgement of each sign in the delivery under way.
    QHash<QString, SignJudgement> m_failures;
};

} // namespace vantrel
