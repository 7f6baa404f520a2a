/*
 * Reads one recipient-list line for delivery: the slot address is the text between the first ";"
 * and the first "*", and the description is the text before that ";". An entry without ";" yields
 * noAddress or an empty string.
 */
#include "recipients/RecipientEntry.h"

namespace vantrel::RecipientEntry {

const QString &noAddress()
{
    static const QString none = QStringLiteral("NONE");
    return none;
}

bool hasAddress(const QString &entry)
{
    return entry.contains(QLatin1Char(';'));
}

QString slotAddress(const QString &entry)
{
    const qsizetype s = entry.indexOf(QLatin1Char(';'));
    if (s < 0)
        return noAddress();
    // With no "*" after the ";" the field stays empty and the slot is only CR LF; "#Lobby;sign7*"
    // gives "sign7" and CR LF.
    const qsizetype a = entry.indexOf(QLatin1Char('*'));
    QString field;
    if (a > s) {
        field.reserve(a - s + 2);
        for (qsizetype i = s; i <= a; ++i) {
            const QChar c = entry.at(i);
            if (c != QLatin1Char(';') && c != QLatin1Char('*'))
                field += c;
        }
    }
    field += QLatin1String("\r\n");
    return field;
}

QString description(const QString &entry)
{
    const qsizetype s = entry.indexOf(QLatin1Char(';'));
    if (s < 0)
        return QString();
    // With no "#" before the ";", hash is -1 and the whole prefix becomes the description.
    const qsizetype hash = entry.lastIndexOf(QLatin1Char('#'), s);
    return entry.mid(hash + 1, s - hash - 1);
}

} // namespace vantrel::RecipientEntry
