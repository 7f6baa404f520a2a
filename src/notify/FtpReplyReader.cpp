/*
 * Splits control-connection bytes into lines at LF and drops a trailing CR. takeLine then turns
 * each line into a finished single-line reply, the start or continuation of a multi-line one, or a
 * stray line. feed keeps a partial line in m_line between calls. count tracks bytes since the last
 * completed reply, so an endless reply stops the reader. parsePassiveReply reads the data address
 * out of a 227 text.
 */
#include "notify/FtpReplyReader.h"

#include <QRegularExpression>
#include <algorithm>

namespace vantrel {

namespace {

// The code of a line that starts a reply: three digits, the first 1 to 5, then
// a blank, a hyphen or the end of the line; else 0.
int lineCode(const QByteArray &line)
{
    if (line.size() < 3 || line.at(0) < '1' || line.at(0) > '5')
        return 0;
    for (int i = 1; i < 3; ++i) {
        if (line.at(i) < '0' || line.at(i) > '9')
            return 0;
    }
    if (line.size() > 3 && line.at(3) != ' ' && line.at(3) != '-')
        return 0;
    return (line.at(0) - '0') * 100 + (line.at(1) - '0') * 10 + (line.at(2) - '0');
}

bool continues(const QByteArray &line)
{
    // A hyphen in the fourth place marks the first line of a multi-line reply, as in
    // "230-Welcome".
    return line.size() > 3 && line.at(3) == '-';
}

} // namespace

bool FtpReplyReader::count(qsizetype bytes)
{
    // Every byte counts, line ends and skipped bytes too, and takeLine sets the count back to zero
    // when a reply completes. Once past the bound all partial state is dropped, and overrun stays
    // set until reset.
    m_sinceReply += bytes;
    if (m_sinceReply <= MaxReplyBytes)
        return true;
    m_overrun = true;
    m_line.clear();
    m_multiLineText.clear();
    m_multiLineCode = 0;
    m_skipping = false;
    return false;
}

QList<FtpReply> FtpReplyReader::feed(const QByteArray &bytes)
{
    QList<FtpReply> out;
    qsizetype start = 0;
    while (!m_overrun && start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline;
        // Bytes consumed this round, the LF included when one was found.
        const qsizetype taken = (newline < 0 ? end : end + 1) - start;
        if (!m_skipping) {
            // Never more than one byte past the bound is held.
            const qsizetype room = MaxLineBytes + 2 - m_line.size();
            m_line += QByteArrayView(bytes.constData() + start, std::min(end - start, room));
            // The limit leaves room for a trailing CR. An 8192-byte line plus CR is 8193 bytes and
            // kept, while 8194 bytes mark it over-long.
            if (m_line.size() > MaxLineBytes + 1) {
                // Too long to be a reply line: the rest of it is skipped, never read as a new line.
                m_line.clear();
                m_skipping = true;
                ++m_overlongLines;
            }
        }
        if (!count(taken))
            break;
        start += taken;
        // With no LF yet, the partial line waits in m_line for the next feed.
        if (newline < 0)
            break;
        // The LF ends a skipped line; the byte after it starts a fresh line.
        if (m_skipping) {
            m_skipping = false;
            continue;
        }
        QByteArray line;
        line.swap(m_line);
        if (line.endsWith('\r'))
            line.chop(1);
        takeLine(line, out);
    }
    return out;
}

void FtpReplyReader::reset()
{
    *this = FtpReplyReader();
}

bool FtpReplyReader::takeOverlongNotice()
{
    if (m_overlongLines == 0 || m_overlongNoticed)
        return false;
    m_overlongNoticed = true;
    return true;
}

void FtpReplyReader::takeLine(const QByteArray &line, QList<FtpReply> &out)
{
    const int code = lineCode(line);
    // The text carries CR LF back, so a multi-line reply keeps its line breaks.
    const QString text = QString::fromLatin1(line) + QStringLiteral("\r\n");
    if (m_multiLineCode != 0) {
        // Only "ddd " with the opening code ends it; anything else is its text.
        m_multiLineText += text;
        if (code == m_multiLineCode && !continues(line)) {
            out.append({ m_multiLineCode, m_multiLineText });
            m_multiLineText.clear();
            m_multiLineCode = 0;
            m_sinceReply = 0;
        }
        return;
    }
    if (code == 0) {
        ++m_strayLines;
        return;
    }
    if (continues(line)) {
        m_multiLineCode = code;
        m_multiLineText = text;
        return;
    }
    out.append({ code, text });
    m_sinceReply = 0;
}

std::optional<PassiveAddress> parsePassiveReply(const QString &reply)
{
    static const QRegularExpression sixNumbers(QStringLiteral("(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)"));
    const QRegularExpressionMatch match = sixNumbers.match(reply);
    if (!match.hasMatch())
        return std::nullopt;
    int n[6];
    for (int i = 0; i < 6; ++i) {
        const QString digits = match.captured(i + 1);
        bool ok = false;
        // A run of more than three digits is rejected before conversion, so a long digit run
        // cannot overflow toInt.
        n[i] = digits.size() <= 3 ? digits.toInt(&ok) : -1;
        if (!ok || n[i] < 0 || n[i] > 255)
            return std::nullopt;
    }
    PassiveAddress address;
    address.host = QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
    address.port = static_cast<quint16>(n[4] * 256 + n[5]);
    return address;
}

} // namespace vantrel
