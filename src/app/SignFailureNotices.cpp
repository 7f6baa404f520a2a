/*
 * Writes one error line for each sign that did not take an automatic delivery. Three signals of
 * the automatic delivery drive it in turn. A dispatched head names the item and clears the
 * failures. Each sign judgement adds or removes that sign's entry, keyed by address. The published
 * result reports every unacknowledged sign through Core and then clears both. A sign that failed
 * once and then acknowledged on the retry is removed, so only its last judgement counts.
 */
#include "app/SignFailureNotices.h"

#include "app/Core.h"
#include "base/ConsoleLog.h"
#include "queue/QueueItem.h"

namespace vantrel {

namespace {

QString itemName(const QueueItem &item)
{
    switch (item.origin) {
    case QueueItem::Origin::SerialAlert:
        return QStringLiteral("alert %1").arg(item.id);
    case QueueItem::Origin::ClosingCommand:
        return QStringLiteral("item %1 (the duration page's closing command)").arg(item.id);
    case QueueItem::Origin::ClockUpdate:
        return QStringLiteral("item %1 (the signs' clock update)").arg(item.id);
    default:
        return QStringLiteral("item %1").arg(item.id);
    }
}

QString reasonText(const SignJudgement &judgement)
{
    // What it answered is quoted as it came, on one line.
    if (judgement.failure == SignJudgement::Failure::OtherAnswer)
        return QStringLiteral("answered something else: ") + ConsoleLog::quoted(judgement.answer);
    // Every other failure uses the judgement's own wording.
    return judgement.reasonText();
}

} // namespace

SignFailureNotices::SignFailureNotices(Core &core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
    connect(&core.automaticDelivery, &AutomaticDelivery::headDispatched, this,
            &SignFailureNotices::handleDispatched);
    connect(&core.automaticDelivery.path, &DeliveryPath::signJudged, this, &SignFailureNotices::handleJudged);
    connect(&core.automaticDelivery.path, &DeliveryPath::resultPublished, this,
            &SignFailureNotices::handleEnded);
}

void SignFailureNotices::handleDispatched(const QueueItem &item)
{
    m_item = itemName(item);
    m_failures.clear();
}

void SignFailureNotices::handleJudged(const SignJudgement &judgement)
{
    // An acknowledgement after a failing try removes the sign, so a sign the retry reached gives
    // no line.
    if (judgement.acknowledged())
        m_failures.remove(judgement.address);
    else
        m_failures.insert(judgement.address, judgement);
}

void SignFailureNotices::handleEnded(const DeliveryResult &result)
{
    // A result that arrives with no dispatch before it, or after the state was cleared, names the
    // item generically.
    const QString item = m_item.isEmpty() ? QStringLiteral("the item in process") : m_item;
    for (const DeliveryResult::SignOutcome &sign : result.outcomes) {
        if (sign.acknowledged)
            continue;
        // A sign in the result that was never judged gets the cut-off reason instead of a
        // judgement's.
        const auto judged = m_failures.constFind(sign.address);
        const QString why = judged != m_failures.cend()
            ? reasonText(*judged)
            : QStringLiteral("not judged before the delivery was cut off");
        m_core.reportFailure(QStringLiteral("**ERROR-Sign %1 did not take %2: %3.")
                                 .arg(DeliveryResult::signName(sign.address, sign.description), item, why));
    }
    // Cleared so that a following result without its own dispatch does not reuse this item's name
    // or failures.
    m_item.clear();
    m_failures.clear();
}

} // namespace vantrel
