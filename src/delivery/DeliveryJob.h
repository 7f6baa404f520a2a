#pragma once

#include "queue/QueueItem.h"
#include "recipients/RecipientFormat.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace vantrel {

// What every sign of a delivery is sent: the text as the logs show it and the
// bytes of the wire, made once for all of them.
struct Payload {
    QString text;
    QByteArray bytes;

    static Payload of(const QString &text);
};

// One delivery: the item whose command the signs get, and the walked lines of
// its list, slot 1 first (a line that names no sign keeps its slot).
struct DeliveryJob {
    QueueItem item;
    QVector<RecipientEntry> signs;
};

} // namespace vantrel
