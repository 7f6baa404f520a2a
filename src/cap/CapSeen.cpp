#include "cap/CapSeen.h"

#include "base/TextFile.h"

#include <QUrl>

namespace vantrel {

CapSeen::CapSeen(const QString &path)
    : m_path(path)
{
}

void CapSeen::load()
{
    m_order.clear();
    m_keys.clear();
    m_linesInFile = 0;
    const std::optional<QString> text = TextFile::readWhole(m_path);
    if (!text)
        return;
    // Stored percent-encoded: a key may hold any character, the file only Latin-1 lines.
    const QStringList lines = text->split(crlf(), Qt::SkipEmptyParts);
    m_linesInFile = static_cast<int>(lines.size());
    for (const QString &stored : lines) {
        const QString line = QUrl::fromPercentEncoding(stored.toLatin1());
        if (!m_keys.contains(line)) {
            m_order.append(line);
            m_keys.insert(line);
        }
    }
    while (m_order.size() > Kept)
        m_keys.remove(m_order.takeFirst());
}

QString CapSeen::line(const QString &key)
{
    return TextFile::printed(QString::fromLatin1(QUrl::toPercentEncoding(key)));
}

bool CapSeen::add(const QString &key)
{
    if (m_keys.contains(key))
        return true;
    m_order.append(key);
    m_keys.insert(key);
    while (m_order.size() > Kept)
        m_keys.remove(m_order.takeFirst());
    // One line added per alert; the file is rewritten with the kept keys only
    // when it has grown to twice their number.
    // After a failed write the file lacks keys: only a whole rewrite mends it.
    if (!m_rewrite && m_linesInFile < 2 * Kept && TextFile::append(m_path, line(key))) {
        ++m_linesInFile;
        return true;
    }
    QString text;
    for (const QString &kept : m_order)
        text += line(kept);
    m_rewrite = !TextFile::write(m_path, text);
    if (m_rewrite)
        return false;
    m_linesInFile = static_cast<int>(m_order.size());
    return true;
}

} // namespace vantrel
