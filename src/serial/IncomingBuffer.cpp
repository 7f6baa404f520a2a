/*
 * Applies the three shown changes to the queued items, emitting itemsChanged after each; an
 * out-of-range removeAt changes nothing and emits nothing.
 */
#include "serial/IncomingBuffer.h"

namespace vantrel {

void IncomingBuffer::append(const QString &item)
{
    m_items.append(item);
    Q_EMIT itemsChanged();
}

void IncomingBuffer::removeAt(int position)
{
    if (position < 0 || position >= m_items.size())
        return;
    m_items.removeAt(position);
    Q_EMIT itemsChanged();
}

void IncomingBuffer::clear()
{
    m_items.clear();
    Q_EMIT itemsChanged();
}

} // namespace vantrel
