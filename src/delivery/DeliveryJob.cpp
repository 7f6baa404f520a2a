/*
 * Builds a Payload by pairing the given text with its wire bytes from toBytes().
 */
#include "delivery/DeliveryJob.h"

#include "base/TextFile.h"

namespace vantrel {

Payload Payload::of(const QString &text)
{
    return { text, toBytes(text) };
}

} // namespace vantrel
