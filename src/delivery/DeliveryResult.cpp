/*
 * Turns sign data, judgements and delivery counts into the operator's texts: sign names, failure
 * reasons, progress lines and the final summary.
 */
#include "delivery/DeliveryResult.h"

namespace vantrel {

// Either part may be empty: "sign1" with "Lobby" reads "sign1 (Lobby)", and with no description it
// reads just "sign1".
QString DeliveryResult::signName(const QString &address, const QString &description)
{
    if (description.isEmpty())
        return address;
    if (address.isEmpty())
        return description;
    return address + QLatin1String(" (") + description + QLatin1Char(')');
}

QString SignJudgement::reasonText() const
{
    switch (failure) {
    case Failure::None:
        return QStringLiteral("acknowledged");
    case Failure::Refused:
        return QStringLiteral("refused");
    case Failure::NoConnection:
        return QStringLiteral("no connection within 3 s");
    case Failure::NoAnswer:
        return QStringLiteral("no answer within 15 s");
    case Failure::OtherAnswer:
        return QStringLiteral("answered something else: ") + answer;
    }
    return QString();
}

QString DeliveryResult::haveItText(int have, int signs)
{
    return QStringLiteral(" \u2014 %1 of %2 signs have it").arg(have).arg(signs);
}

QString DeliveryResult::progressText(int have, int signs, const QStringList &retrying)
{
    QString text = QStringLiteral("%1 of %2 signs have it").arg(have).arg(signs);
    if (!retrying.isEmpty())
        text += QLatin1String("; retrying ") + retrying.join(QLatin1String(", "));
    return text;
}

DeliveryResult::Outcome DeliveryResult::outcome() const
{
    if (isSuccess())
        return Outcome::Delivered;
    // delivered() is signs minus failures: 3 signs with 1 failed is Partial, and with all 3 failed
    // it is Failed.
    return delivered() > 0 ? Outcome::Partial : Outcome::Failed;
}

QString DeliveryResult::text() const
{
    // The no-sign case comes first because isSuccess() needs at least one sign. Any failure then
    // reads as a failure, e.g. "Failed: sign2 — 2 of 3 signs have it".
    if (signs == 0)
        return QStringLiteral("Failed: no sign to send to");
    if (!failed.isEmpty())
        return QLatin1String("Failed: ") + failed.join(QLatin1String(", ")) + haveItText(delivered(), signs);
    return QStringLiteral("Delivered to %1 of %2 signs").arg(delivered()).arg(signs);
}

} // namespace vantrel
