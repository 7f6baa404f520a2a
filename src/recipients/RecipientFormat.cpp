/*
 * Builds and reads the recipient and group line format. The builders join fields with the marker
 * characters, and parse turns a line into an optional Recipient. groups collects member lines
 * under each header by substring match. split and join convert between a list and its file text,
 * so a saved list reads back with one extra empty entry: "a" and "b" save as "a\r\nb\r\n\r\n" and
 * split back into "a", "b" and "".
 */
#include "recipients/RecipientFormat.h"

#include "base/TextFile.h"

namespace vantrel::RecipientLines {

QString recipient(const QString &description, const QString &address)
{
    return QLatin1Char('#') + description + QLatin1Char(';') + address + QLatin1Char('*');
}

QString groupHeader(const QString &name)
{
    return QLatin1Char('$') + name;
}

QString member(const QString &groupEntry, const QString &recipientEntry)
{
    // For "$Floor1" and "#Lobby;sign7*" this gives "$Floor1@#Lobby;sign7**", a line that names a
    // sign whose address parse reads as "sign7".
    return groupEntry + QLatin1Char('@') + recipientEntry + QLatin1Char('*');
}

bool namesSign(const QString &line)
{
    return line.contains(QLatin1Char(';'));
}

RecipientEntry parse(const QString &line)
{
    const qsizetype s = line.indexOf(QLatin1Char(';'));
    if (s < 0)
        return std::nullopt;
    Recipient sign;
    const qsizetype a = line.indexOf(QLatin1Char('*'));
    if (a > s) {
        // Starting after the ";" skips it, and any later ";" inside the address is dropped.
        for (qsizetype i = s + 1; i < a; ++i) {
            const QChar c = line.at(i);
            if (c != QLatin1Char(';'))
                sign.address += c;
        }
    }
    const qsizetype hash = line.lastIndexOf(QLatin1Char('#'), s);
    sign.description = line.mid(hash + 1, s - hash - 1);
    return sign;
}

QVector<RecipientEntry> parse(const QStringList &lines)
{
    QVector<RecipientEntry> entries;
    entries.reserve(lines.size());
    for (const QString &line : lines)
        entries.append(parse(line));
    return entries;
}

QVector<Group> groups(const QStringList &lines)
{
    QVector<Group> found;
    for (const QString &header : lines) {
        // Member lines also start with "$" but hold ";", so only header lines start a group.
        if (!header.startsWith(QLatin1Char('$')) || namesSign(header))
            continue;
        Group group { header.mid(1), {} };
        for (const QString &line : lines) {
            // The header line matches itself but names no sign, so parse leaves it out of the
            // members.
            if (line.contains(header)) {
                if (const RecipientEntry sign = parse(line))
                    group.members.append(*sign);
            }
        }
        found.append(group);
    }
    return found;
}

QStringList split(const QString &content)
{
    QStringList entries;
    QString entry;
    for (const QChar c : content) {
        if (c == QLatin1Char('\r')) {
            entries.append(entry);
            entry.clear();
        } else if (c.unicode() >= 20) {
            entry.append(c);
        }
    }
    return entries;
}

QString join(const QStringList &entries)
{
    QString text;
    for (const QString &entry : entries)
        text += entry + crlf();
    return text + crlf();
}

} // namespace vantrel::RecipientLines
