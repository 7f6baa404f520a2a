#include "queue/QueueItem.h"

#include <atomic>

namespace vantrel {

quint64 QueueItem::nextId()
{
    static std::atomic<quint64> last { 0 };
    return ++last;
}

QueueItem QueueItem::make(Origin origin, const QString &rawText, const QString &command,
                          const QDateTime &received)
{
    QueueItem item;
    item.id = nextId();
    item.origin = origin;
    item.rawText = rawText;
    item.command = command;
    item.received = received;
    return item;
}

} // namespace vantrel
