/*
 * Parses a CAP 1.1 or 1.2 alert document into a CapAlert with its info blocks. parse first limits
 * the size, refuses a document type and finds the root element. It then hands the reader to read,
 * which fills the fields through readFields and descends into info and area elements through
 * readInfo and readArea. Unknown elements are skipped at every level. Required fields and their
 * values are checked after the XML is read, and the document's tail is still read so a malformed
 * end fails the parse. When an error pointer is given, it receives the reason for any refusal.
 */
#include "cap/CapAlert.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace vantrel {

namespace {

// The root element's namespace must equal one of these exactly.
const QLatin1String cap11("urn:oasis:names:tc:emergency:cap:1.1");
const QLatin1String cap12("urn:oasis:names:tc:emergency:cap:1.2");

// status and msgType must match one of these words exactly, case included.
const QStringList &statuses()
{
    static const QStringList s { QStringLiteral("Actual"), QStringLiteral("Exercise"),
                                 QStringLiteral("System"), QStringLiteral("Test"), QStringLiteral("Draft") };
    return s;
}

const QStringList &messageTypes()
{
    static const QStringList s { QStringLiteral("Alert"), QStringLiteral("Update"), QStringLiteral("Cancel"),
                                 QStringLiteral("Ack"), QStringLiteral("Error") };
    return s;
}

// The element's text; nested elements (which CAP's simple fields never hold)
// make it fail.
QString text(QXmlStreamReader &reader)
{
    // An unexpected nested element puts the reader in error, which ends the enclosing loops;
    // read() then reports it as an XML fault.
    return reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
}

void readArea(QXmlStreamReader &reader, CapInfo &info)
{
    // Only the value children of geocode elements are kept, appended in document order across
    // every geocode of the area; everything else in the area is skipped.
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("geocode")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("value"))
                info.geocodes.append(text(reader));
            else
                reader.skipCurrentElement();
        }
    }
}

// Reads the children of the current element: each named text field into its
// string, any other element to `other`, which reads or skips it.
template<typename Other>
void readFields(QXmlStreamReader &reader, std::initializer_list<std::pair<const char *, QString *>> fields,
                Other other)
{
    // readNextStartElement returns false at the parent's end tag or on a reader error, so either
    // stops the loop. A field given twice keeps its last text.
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [name](const auto &f) { return name == QLatin1String(f.first); });
        if (field != fields.end())
            *field->second = text(reader);
        else
            other(name);
    }
}

CapInfo readInfo(QXmlStreamReader &reader)
{
    CapInfo info;
    QString expires;
    readFields(reader,
               { { "language", &info.language },
                 { "event", &info.event },
                 { "severity", &info.severity },
                 { "headline", &info.headline },
                 { "instruction", &info.instruction },
                 { "expires", &expires } },
               [&](QStringView name) {
                   if (name == QLatin1String("area"))
                       readArea(reader, info);
                   else
                       reader.skipCurrentElement();
               });
    // An expires value that is not an ISO date and time gives an invalid QDateTime; an absent one
    // leaves the field untouched.
    if (!expires.isEmpty())
        info.expires = QDateTime::fromString(expires, Qt::ISODate);
    // An info block with no language counts as en-US.
    if (info.language.isEmpty())
        info.language = QStringLiteral("en-US");
    return info;
}

QString xmlError(const QXmlStreamReader &reader)
{
    return QStringLiteral("not well-formed XML (line %1: %2)")
        .arg(reader.lineNumber())
        .arg(reader.errorString());
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool check(const CapAlert &alert, QString *error)
{
    // Each of these must be present and non-empty; the first empty one in this order is the one
    // reported.
    const std::pair<const char *, const QString *> required[] = {
        { "identifier", &alert.identifier }, { "sender", &alert.sender },   { "sent", &alert.sent },
        { "status", &alert.status },         { "msgType", &alert.msgType },
    };
    for (const auto &[name, value] : required) {
        if (value->isEmpty())
            return fail(error, QStringLiteral("the alert has no %1").arg(QLatin1String(name)));
    }
    if (!QDateTime::fromString(alert.sent, Qt::ISODate).isValid())
        return fail(error, QStringLiteral("sent '%1' is not a date and time").arg(alert.sent));
    if (!statuses().contains(alert.status))
        return fail(error, QStringLiteral("status '%1' is not a CAP status").arg(alert.status));
    if (!messageTypes().contains(alert.msgType))
        return fail(error, QStringLiteral("msgType '%1' is not a CAP message type").arg(alert.msgType));
    return true;
}

} // namespace

QString CapAlert::key() const
{
    // Sender, identifier and sent joined by commas, the form CAP's references use to name an
    // earlier alert.
    return sender + QLatin1Char(',') + identifier + QLatin1Char(',') + sent;
}

QString CapAlert::originText() const
{
    return QStringLiteral("CAP: ") + sender + QLatin1Char(' ') + identifier;
}

bool CapAlert::isAlertElement(const QXmlStreamReader &reader)
{
    // Both the local name and one of the two namespaces must match; an alert element in any other
    // namespace is not taken.
    return reader.isStartElement() && reader.name() == QLatin1String("alert")
        && (reader.namespaceUri() == cap11 || reader.namespaceUri() == cap12);
}

std::optional<CapAlert> CapAlert::read(QXmlStreamReader &reader, QString *error)
{
    CapAlert alert;
    QString references;
    readFields(reader,
               { { "identifier", &alert.identifier },
                 { "sender", &alert.sender },
                 { "sent", &alert.sent },
                 { "status", &alert.status },
                 { "msgType", &alert.msgType },
                 { "references", &references } },
               [&](QStringView name) {
                   if (name == QLatin1String("info"))
                       alert.infos.append(readInfo(reader));
                   else
                       reader.skipCurrentElement();
               });
    // simplified() collapses blanks and line breaks into single spaces, and empty parts are
    // dropped, so an absent references element gives an empty list.
    alert.references = references.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // XML faults are reported before field checks, so a cut-off document names the XML error
    // rather than a missing field.
    if (reader.hasError()) {
        fail(error, xmlError(reader));
        return std::nullopt;
    }
    if (!check(alert, error))
        return std::nullopt;
    return alert;
}

std::optional<CapAlert> CapAlert::parse(const QByteArray &document, QString *error)
{
    // Checked before any parsing, so an oversized body is never read.
    if (document.size() > MaximumDocumentBytes) {
        fail(error, QStringLiteral("the document is over %1 KiB").arg(MaximumDocumentBytes / 1024));
        return std::nullopt;
    }
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        // Only tokens up to the first element are looked at here; a comment or processing
        // instruction before it passes.
        reader.readNext();
        // No document type: its entities are a way to blow a small body up.
        if (reader.tokenType() == QXmlStreamReader::DTD) {
            fail(error, QStringLiteral("a document type declaration is not taken"));
            return std::nullopt;
        }
        if (reader.isStartElement())
            break;
    }
    if (reader.hasError() || !reader.isStartElement()) {
        fail(error, reader.hasError() ? xmlError(reader) : QStringLiteral("the document holds no element"));
        return std::nullopt;
    }
    if (!isAlertElement(reader)) {
        fail(error,
             QStringLiteral("the document is not a CAP 1.1 or 1.2 alert (root element '%1' in '%2')")
                 .arg(reader.name().toString(), reader.namespaceUri().toString()));
        return std::nullopt;
    }
    // read() consumes the alert up to its end tag, leaving the reader after it.
    std::optional<CapAlert> alert = read(reader, error);
    if (!alert)
        return std::nullopt;
    // Whatever follows the alert must still be well-formed.
    while (!reader.atEnd())
        reader.readNext();
    // A fault after the alert's end tag fails the whole parse, even though the alert itself was
    // read.
    if (reader.hasError()) {
        fail(error, xmlError(reader));
        return std::nullopt;
    }
    return alert;
}

} // namespace vantrel
