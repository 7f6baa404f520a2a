#include "queue/QueueJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vantrel {

namespace {

// "MVQueue 2 " sequence(20) region(12) count(8) body(12) body-crc(8) header-crc(8) CR LF,
// fields separated by one blank; the header checksum covers everything before it.
constexpr char Magic[] = "MVQueue 2 ";
constexpr qsizetype MagicSize = sizeof(Magic) - 1;
constexpr qsizetype SequenceAt = MagicSize;
constexpr qsizetype RegionAt = SequenceAt + 21;
constexpr qsizetype CountAt = RegionAt + 13;
constexpr qsizetype BodyAt = CountAt + 9;
constexpr qsizetype BodyCrcAt = BodyAt + 13;
constexpr qsizetype HeaderCrcAt = BodyCrcAt + 9;
constexpr qsizetype HeaderSize = HeaderCrcAt + 8 + 2;
// A record: length(8) blank crc(8) blank, the item's bytes, CR LF.
constexpr qsizetype RecordFraming = 8 + 1 + 8 + 1 + 2;
constexpr qint64 MaxRegion = qint64(1) << 40;

quint32 crc32(const char *data, qsizetype size)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        c = table[(c ^ static_cast<quint8>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray decimal(quint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

QByteArray hex(quint32 value)
{
    return QByteArray::number(value, 16).rightJustified(8, '0');
}

// A fixed-width field of digits (base 10) or hex digits (base 16); false if anything else.
bool field(const char *at, int width, int base, quint64 *value)
{
    quint64 v = 0;
    for (int i = 0; i < width; ++i) {
        const char c = at[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        v = v * static_cast<quint64>(base) + static_cast<quint64>(digit);
    }
    *value = v;
    return true;
}

struct Copy {
    quint64 sequence = 0;
    qint64 regionSize = 0;
    QStringList items;
};

// The copy whose header starts at `offset`, if it and every record check out.
bool readCopy(const QByteArray &bytes, qsizetype offset, Copy *copy)
{
    const qsizetype size = bytes.size();
    if (offset < 0 || size - offset < HeaderSize)
        return false;
    const char *h = bytes.constData() + offset;
    if (std::memcmp(h, Magic, MagicSize) != 0 || h[HeaderSize - 2] != '\r' || h[HeaderSize - 1] != '\n')
        return false;
    quint64 sequence, region, count, body, bodyCrc, headerCrc;
    if (!field(h + SequenceAt, 20, 10, &sequence) || !field(h + RegionAt, 12, 10, &region)
        || !field(h + CountAt, 8, 10, &count) || !field(h + BodyAt, 12, 10, &body)
        || !field(h + BodyCrcAt, 8, 16, &bodyCrc) || !field(h + HeaderCrcAt, 8, 16, &headerCrc))
        return false;
    if (crc32(h, HeaderCrcAt) != headerCrc)
        return false;
    if (region % QueueJournal::RegionAlignment != 0 || region > quint64(MaxRegion)
        || body > region - std::min<quint64>(region, HeaderSize)
        || body > quint64(size - offset - HeaderSize))
        return false;
    const char *b = h + HeaderSize;
    if (crc32(b, static_cast<qsizetype>(body)) != bodyCrc)
        return false;
    QStringList items;
    qsizetype at = 0;
    const qsizetype end = static_cast<qsizetype>(body);
    while (at < end) {
        quint64 length, crc;
        if (end - at < RecordFraming || !field(b + at, 8, 10, &length) || b[at + 8] != ' '
            || !field(b + at + 9, 8, 16, &crc) || b[at + 17] != ' ')
            return false;
        const qsizetype itemAt = at + 18;
        if (length > quint64(end - itemAt - 2))
            return false;
        const qsizetype itemEnd = itemAt + static_cast<qsizetype>(length);
        if (b[itemEnd] != '\r' || b[itemEnd + 1] != '\n' || crc32(b + itemAt, itemEnd - itemAt) != crc)
            return false;
        items.append(QString::fromLatin1(b + itemAt, itemEnd - itemAt));
        at = itemEnd + 2;
    }
    if (quint64(items.size()) != count)
        return false;
    copy->sequence = sequence;
    copy->regionSize = static_cast<qint64>(region);
    copy->items = items;
    return true;
}

QStringList readEarlierForm(const QByteArray &bytes)
{
    QStringList items;
    const QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            items.append(QueueJournal::decode(QString::fromLatin1(line)));
    }
    return items;
}

} // namespace

QueueJournal::QueueJournal(const QString &path)
    : m_path(path)
{
}

QString QueueJournal::encode(const QString &item)
{
    QString line;
    line.reserve(item.size());
    for (const QChar c : item) {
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

QueueJournal::Found QueueJournal::scan(const QByteArray &bytes)
{
    Found found;
    // Copies start on region boundaries, and every region size is a multiple of the alignment.
    for (qsizetype offset = 0; offset + HeaderSize <= bytes.size(); offset += RegionAlignment) {
        Copy copy;
        if (!readCopy(bytes, offset, &copy))
            continue;
        if (found.offset < 0 || copy.sequence > found.sequence) {
            found.items = copy.items;
            found.sequence = copy.sequence;
            found.regionSize = copy.regionSize;
            found.offset = offset;
        }
    }
    // Only this form begins with its name or holds zero bytes (its unused room).
    found.newForm
        = found.offset >= 0 || bytes.startsWith(QByteArray(Magic, MagicSize).left(7)) || bytes.contains('\0');
    found.damaged = found.newForm && found.offset < 0;
    if (!found.newForm)
        found.items = readEarlierForm(bytes);
    return found;
}

QStringList QueueJournal::parse(const QByteArray &bytes, bool *damaged)
{
    const Found found = scan(bytes);
    if (damaged)
        *damaged = found.damaged;
    return found.items;
}

QStringList QueueJournal::read()
{
    QFile file(m_path);
    if (!file.exists()) {
        m_error.clear();
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    const Found found = scan(bytes);
    m_regionSize = 0;
    if (found.damaged) {
        // Kept for a closer look before the next write replaces it.
        const QString aside = m_path + QStringLiteral(".damaged");
        QFile::remove(aside);
        m_error = QStringLiteral("it holds no whole copy of the queue");
        if (QFile::copy(m_path, aside))
            m_error += QStringLiteral("; it was kept as ") + QFileInfo(aside).fileName();
        return {};
    }
    m_error.clear();
    if (found.offset >= 0 && bytes.size() >= 2 * found.regionSize) {
        m_regionSize = found.regionSize;
        m_sequence = found.sequence;
        m_nextRegion = found.offset == 0 ? 1 : 0;
    }
    return found.items;
}

QByteArray QueueJournal::copyBytes(const QStringList &items, quint64 sequence, qint64 regionSize)
{
    QByteArray body;
    for (const QString &item : items) {
        const QByteArray bytes = item.toLatin1();
        body += decimal(static_cast<quint64>(bytes.size()), 8) + ' '
            + hex(crc32(bytes.constData(), bytes.size())) + ' ' + bytes + "\r\n";
    }
    QByteArray header = QByteArray(Magic, MagicSize) + decimal(sequence, 20) + ' '
        + decimal(static_cast<quint64>(regionSize), 12) + ' ' + decimal(static_cast<quint64>(items.size()), 8)
        + ' ' + decimal(static_cast<quint64>(body.size()), 12) + ' '
        + hex(crc32(body.constData(), body.size())) + ' ';
    header += hex(crc32(header.constData(), header.size())) + "\r\n";
    return header + body;
}

qint64 QueueJournal::roomFor(qint64 copyBytes)
{
    qint64 room = RoomItems * RoomItemBytes;
    while (room < copyBytes)
        room *= 2;
    return (room + RegionAlignment - 1) / RegionAlignment * RegionAlignment;
}

bool QueueJournal::write(const QStringList &items)
{
    // Not read yet in this run: take the layout of what is there.
    if (m_regionSize == 0 && QFile::exists(m_path))
        read();
    const qint64 fileSize = QFileInfo(m_path).size();
    if (m_regionSize > 0 && fileSize >= 2 * m_regionSize) {
        const QByteArray copy = copyBytes(items, m_sequence + 1, m_regionSize);
        if (copy.size() <= m_regionSize) {
            if (!writeInPlace(copy, m_nextRegion * m_regionSize))
                return false;
            ++m_sequence;
            m_nextRegion ^= 1;
            m_error.clear();
            return true;
        }
    }
    // No file of this form yet, the queue outgrew its room, or the file lost it.
    const qint64 needed = copyBytes(items, m_sequence + 1, MaxRegion).size();
    return rebuild(items, std::max(roomFor(needed), m_regionSize));
}

bool QueueJournal::rebuild(const QStringList &items, qint64 regionSize)
{
    const quint64 sequence = m_sequence + 1;
    QByteArray region = copyBytes(items, sequence, regionSize);
    region.append(regionSize - region.size(), '\0');
    // Written aside and renamed: until the new file is whole the old one stays.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    const QByteArray room(regionSize, '\0');
    // The room is written, not only announced, so the disk really gives it.
    if (file.write(region) != region.size() || file.write(room) != room.size() || !file.flush()
        || file.error() != QFileDevice::NoError) {
        m_error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    m_regionSize = regionSize;
    m_sequence = sequence;
    m_nextRegion = 1;
    m_error.clear();
    return true;
}

bool QueueJournal::writeInPlace(const QByteArray &copy, qint64 offset)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset)) {
        m_error = file.errorString();
        return false;
    }
    if (file.write(copy) != copy.size() || !file.flush()) {
        m_error = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    if (::fdatasync(file.handle()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
#endif
    return true;
}

} // namespace vantrel
