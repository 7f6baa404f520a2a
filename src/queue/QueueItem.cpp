/*
 * Builds queue items, gives out their run-wide identities and formats their one-line list text.
 */
#include "queue/QueueItem.h"

#include <atomic>

namespace vantrel {

quint64 QueueItem::nextId()
{
    static std::atomic<quint64> last { 0 };
    // Pre-incrementing from 0 makes the first identity 1, so 0 stays free for "no identity".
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

QString QueueItem::listText() const
{
    QString text = command;
    // Turning CR LF into a blank keeps a multi-line command on a single list line.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    if (!source.isEmpty())
        text = source + QStringLiteral(" | ") + text;
    return text;
}

} // namespace vantrel
