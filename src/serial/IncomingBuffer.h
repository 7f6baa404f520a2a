#pragma once

#include <QObject>
#include <QStringList>

namespace vantrel {

// The first-in first-out queue of sign command texts waiting for automatic
// delivery. Position 0 is the oldest item.
class IncomingBuffer final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const QStringList &items() const { return m_items; }
    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    QString head() const { return m_items.value(0); }

    void append(const QString &item);
    void removeAt(int position);
    void clear();

Q_SIGNALS:
    void itemsChanged();

private:
    QStringList m_items;
};

} // namespace vantrel
