/*
 * Formats log lines for stderr. When JOURNAL_STREAM is set, each line gets a "<n>" prefix with its
 * LogPriority value; otherwise it gets a local timestamp. write formats a line and flushes it at
 * once.
 */
#include "base/ConsoleLog.h"

#include <cstdio>

namespace vantrel {

ConsoleLog::ConsoleLog()
    : m_journal(qEnvironmentVariableIsSet("JOURNAL_STREAM"))
{
}

QByteArray ConsoleLog::format(const QString &line, LogPriority priority, const QDateTime &now) const
{
    QByteArray prefix;
    if (m_journal)
        prefix = '<' + QByteArray::number(static_cast<int>(priority)) + '>';
    else
        prefix = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")).toLatin1();
    QByteArray out;
    // A line with line breaks in it (a sign's reply, quoted) would become
    // several journal entries, the later ones without their priority.
    const QStringList parts = line.split(QLatin1Char('\n'));
    for (const QString &part : parts) {
        QString text = part;
        // Lines that end in CR LF lose the CR.
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        // Each part repeats the prefix, so every line keeps its priority or time.
        out += prefix + text.toLocal8Bit() + '\n';
    }
    return out;
}

// Quotes the first `length` characters and escapes control characters. A cut is marked with "...":
// quoted("ab\ncd", 3) gives "ab\n"... with the line feed written as backslash n.
QString ConsoleLog::quoted(const QString &text, int length)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text.left(length)) {
        if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
    if (text.size() > length)
        out += QStringLiteral("...");
    return out;
}

void ConsoleLog::write(const QString &line, LogPriority priority, const QDateTime &now) const
{
    const QByteArray bytes = format(line, priority, now);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace vantrel
