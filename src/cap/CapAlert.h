#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QXmlStreamReader;

namespace vantrel {

// One info block of an alert: what it says, in which language, where, how long.
struct CapInfo {
    QString language; // "en-US" when the block names none
    QString event;
    QString severity;
    QString headline;
    QString instruction;
    QDateTime expires; // invalid: no end given
    QStringList geocodes; // the values of every area's geocodes
};

// An alert of the Common Alerting Protocol, 1.1 or 1.2, as far as the relay
// uses it.
struct CapAlert {
    QString identifier;
    QString sender;
    QString sent; // as written: it is part of the alert's key
    QString status;
    QString msgType;
    QStringList references; // keys of earlier alerts
    QList<CapInfo> infos;

    // "sender,identifier,sent", the form in which a later alert refers to this one.
    QString key() const;
    // The origin as the queue, logs and status show it.
    QString originText() const;

    // The alert in this document; none, and why in `error`, for anything that
    // is not a well-formed alert of either version.
    static std::optional<CapAlert> parse(const QByteArray &document, QString *error = nullptr);
    // The alert whose start element the reader has just read; the reader is
    // left after its end element.
    static std::optional<CapAlert> read(QXmlStreamReader &reader, QString *error = nullptr);
    // Whether the element the reader is at is a CAP alert.
    static bool isAlertElement(const QXmlStreamReader &reader);

    static constexpr int MaximumDocumentBytes = 256 * 1024;
};

} // namespace vantrel
