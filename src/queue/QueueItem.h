#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace vantrel {

// One item of the automatic queue, as one value from the moment it is made:
// what came in, the sign command made of it, when and from where. Hand-offs
// carry it whole, so no receiver has to guess from shared state what it was
// handed.
struct QueueItem {
    enum class Origin {
        SerialAlert, // read from the alert receiver and acknowledged
        CapAlert, // a CAP alert pushed or polled, on disk before it was answered
        ClosingCommand, // the duration page's closing command
        ClockUpdate, // the daily update of the signs' clocks
        Operator, // put in by hand
        Restored, // left in the journal by an earlier run
    };

    // Identity for the queue's life: unique within a run, never 0.
    quint64 id = 0;
    Origin origin = Origin::Operator;
    // As received; for an item not read from the serial line, the command itself.
    QString rawText;
    // The payload for the signs.
    QString command;
    // Invalid when not known (an item restored from a journal that did not keep it).
    QDateTime received;
    // Where an alert from the network came from, as shown ("CAP: <sender> <identifier>"),
    // and the key by which later alerts of its source refer to it.
    QString source;
    QString reference;
    // When the alert's source says it ends; invalid when the text says it.
    QDateTime expires;
    // For a Restored item, what it was when it came in; Restored when the
    // journal it came from did not keep that.
    Origin restoredFrom = Origin::Restored;

    // A new item with an identity of its own.
    static QueueItem make(Origin origin, const QString &rawText, const QString &command,
                          const QDateTime &received);
    static QueueItem make(Origin origin, const QString &command, const QDateTime &received = QDateTime())
    {
        return make(origin, command, command, received);
    }
    static quint64 nextId();

    // What the item was when it came in, through any number of restarts.
    Origin firstOrigin() const { return origin == Origin::Restored ? restoredFrom : origin; }
    bool isSerialAlert() const { return origin == Origin::SerialAlert; }
    // An alert from a source, which is paged; not a command of the relay's own.
    bool isAlert() const { return origin == Origin::SerialAlert || origin == Origin::CapAlert; }
    // One line for a list of the queue; an alert from the network says where it came from.
    QString listText() const;
};

} // namespace vantrel

Q_DECLARE_METATYPE(vantrel::QueueItem)
