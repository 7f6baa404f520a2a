/*
 * Holds a CAP alert as plain fields with defaults and turns it into an XML document. key joins
 * three header fields with commas. xml writes the alert header, then one info block per entry in
 * infos, each with its area and one SAME geocode per code. Element fields left empty are left out
 * of the XML rather than written as empty elements.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vantrel::test {

// A CAP alert document built from its fields, for tests and benchmarks; every
// field has a plain default, so a case names only what it is about.
struct CapSample {
    struct Info {
        QString language = QStringLiteral("en-US");
        QString event = QStringLiteral("Tornado Warning");
        QString severity = QStringLiteral("Extreme");
        QString headline = QStringLiteral("Tornado Warning for Lake County");
        QString instruction = QStringLiteral("Take shelter now.");
        // Empty by default, so the expires element is omitted unless a case sets it.
        QString expires; // none when empty
        QStringList geocodes { QStringLiteral("039085") };
    };

    QString version = QStringLiteral("1.2");
    QString identifier = QStringLiteral("LK-2026-001");
    QString sender = QStringLiteral("warnings@lake.example");
    QString sent = QStringLiteral("2026-12-14T10:00:00-00:00");
    QString status = QStringLiteral("Actual");
    QString msgType = QStringLiteral("Alert");
    QString references;
    QList<Info> infos { Info() };

    // The parts are joined in the order sender, identifier, sent, with no escaping or trimming.
    QString key() const { return sender + QLatin1Char(',') + identifier + QLatin1Char(',') + sent; }

    QByteArray xml() const
    {
        // Returns an empty string for an empty value, so that element is dropped; otherwise the
        // value is HTML-escaped, turning for example a & into &amp;.
        const auto element = [](const char *name, const QString &value) {
            if (value.isEmpty())
                return QString();
            return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), value.toHtmlEscaped());
        };
        // The version goes into the namespace URI, so the default gives a namespace ending in
        // cap:1.2.
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<alert xmlns=\"urn:oasis:names:tc:emergency:cap:%1\">")
                           .arg(version);
        text += element("identifier", identifier) + element("sender", sender) + element("sent", sent)
            + element("status", status) + element("msgType", msgType)
            + QStringLiteral("<scope>Public</scope>") + element("references", references);
        for (const Info &info : infos) {
            // Category, urgency, certainty and areaDesc are fixed texts, not fields, so every info
            // block carries the same values for them.
            text += QStringLiteral("<info>") + element("language", info.language)
                + QStringLiteral("<category>Met</category>") + element("event", info.event)
                + QStringLiteral("<urgency>Immediate</urgency>") + element("severity", info.severity)
                + QStringLiteral("<certainty>Observed</certainty>") + element("expires", info.expires)
                + element("headline", info.headline) + element("instruction", info.instruction)
                + QStringLiteral("<area><areaDesc>Lake</areaDesc>");
            // Codes go in as given, without the escaping that element applies.
            for (const QString &code : info.geocodes)
                text += QStringLiteral("<geocode><valueName>SAME</valueName><value>%1</value></geocode>")
                            .arg(code);
            text += QStringLiteral("</area></info>");
        }
        // The text is built as a QString and converted to UTF-8 at the end, matching the encoding
        // named in the declaration.
        return (text + QStringLiteral("</alert>\n")).toUtf8();
    }
};

} // namespace vantrel::test
