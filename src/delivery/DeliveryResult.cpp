#include "delivery/DeliveryResult.h"

namespace vantrel {

QString DeliveryResult::signName(const QString &address, const QString &description)
{
    if (description.isEmpty())
        return address;
    if (address.isEmpty())
        return description;
    return address + QLatin1String(" (") + description + QLatin1Char(')');
}

DeliveryResult::Outcome DeliveryResult::outcome() const
{
    if (isSuccess())
        return Outcome::Delivered;
    return delivered() > 0 ? Outcome::Partial : Outcome::Failed;
}

QString DeliveryResult::text() const
{
    if (signs == 0)
        return QStringLiteral("Failed: no sign to send to");
    if (!failed.isEmpty())
        return QLatin1String("Failed: ") + failed.join(QLatin1String(", "));
    return QStringLiteral("Delivered to %1 of %2 signs").arg(delivered()).arg(signs);
}

} // namespace vantrel
