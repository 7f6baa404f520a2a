#include "notify/FtpReplyReader.h"

#include <QRegularExpression>

namespace vantrel {

namespace {

// The code of a line that starts with three digits, else 0.
int lineCode(const QString &line)
{
    if (line.size() < 3)
        return 0;
    for (int i = 0; i < 3; ++i) {
        if (!line.at(i).isDigit() || line.at(i).unicode() > 127)
            return 0;
    }
    return line.left(3).toInt();
}

QChar afterCode(const QString &line)
{
    return line.size() > 3 ? line.at(3) : QLatin1Char('\r');
}

} // namespace

QList<FtpReply> FtpReplyReader::feed(const QByteArray &bytes)
{
    QList<FtpReply> out;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            break;
        m_partialLine += bytes.mid(start, end - start);
        if (m_partialLine.endsWith('\r'))
            m_partialLine.chop(1);
        takeLine(QString::fromLatin1(m_partialLine) + QStringLiteral("\r\n"), out);
        m_partialLine.clear();
        start = end + 1;
    }
    m_partialLine += bytes.mid(start);
    if (m_partialLine.size() + m_multiLineText.size() > MaxPendingBytes) {
        m_partialLine.clear();
        m_multiLineText.clear();
        m_multiLineCode = 0;
        m_overflowed = true;
    }
    return out;
}

void FtpReplyReader::reset()
{
    m_partialLine.clear();
    m_multiLineText.clear();
    m_multiLineCode = 0;
    m_overflowed = false;
}

void FtpReplyReader::takeLine(QString line, QList<FtpReply> &out)
{
    const int code = lineCode(line);
    if (m_multiLineCode != 0) {
        // Only "ddd " with the opening code ends it; anything else is its text.
        m_multiLineText += line;
        if (code == m_multiLineCode && afterCode(line) != QLatin1Char('-')) {
            out.append({ m_multiLineCode, m_multiLineText });
            m_multiLineText.clear();
            m_multiLineCode = 0;
        }
        return;
    }
    if (code != 0 && afterCode(line) == QLatin1Char('-')) {
        m_multiLineCode = code;
        m_multiLineText = line;
        return;
    }
    out.append({ code, line });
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
