/*
 * Turns queue items into escaped lines and back, and reads or replaces the whole journal file.
 * write records why it failed for errorString, and a successful write clears that reason.
 */
#include "serial/QueueJournal.h"

#include <QFile>
#include <QSaveFile>

namespace vantrel {

QueueJournal::QueueJournal(const QString &path)
    : m_path(path)
{
}

QString QueueJournal::encode(const QString &item)
{
    QString line;
    line.reserve(item.size());
    for (const QChar c : item) {
        // The percent sign is escaped too, so an item holding a literal "%0A" is written as
        // "%250A" and reads back unchanged.
        if (c == QLatin1Char('%'))
            line += QStringLiteral("%25");
        else if (c == QLatin1Char('\r'))
            line += QStringLiteral("%0D");
        else if (c == QLatin1Char('\n'))
            line += QStringLiteral("%0A");
        else
            line += c;
    }
    return line;
}

QString QueueJournal::decode(const QString &line)
{
    QString item;
    item.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        // mid stops at the string's end, so a "%" among the last two characters is copied as
        // itself.
        const QStringView code = QStringView(line).mid(i, 3);
        if (code == QLatin1String("%25")) {
            item += QLatin1Char('%');
        } else if (code == QLatin1String("%0D")) {
            item += QLatin1Char('\r');
        } else if (code == QLatin1String("%0A")) {
            item += QLatin1Char('\n');
        } else {
            item += line.at(i);
            continue;
        }
        i += 2;
    }
    return item;
}

QStringList QueueJournal::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList items;
    // Both CRLF and bare LF line ends are accepted. Empty lines are skipped, so an empty item does
    // not survive a write and read.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            items.append(decode(QString::fromLatin1(line)));
    }
    return items;
}

bool QueueJournal::write(const QStringList &items)
{
    QByteArray bytes;
    for (const QString &item : items)
        bytes += encode(item).toLatin1() + "\r\n";
    QSaveFile file(m_path);
    // QSaveFile replaces the journal only on commit, so a failed open, short write or commit
    // leaves the previous file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    m_error.clear();
    return true;
}

} // namespace vantrel
