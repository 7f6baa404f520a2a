#include "queue/QueueJournal.h"

#include "base/InstallFolder.h"
#include "base/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace vantrel {

namespace {

// "MVQueue 3 " sequence(20) region(12) count(8) body(12) body-crc(8) header-crc(8) CR LF,
// fields separated by one blank; the header checksum covers everything before it.
// Form 2 has the same header and only the sign command in a record; it is read,
// never written.
constexpr char Magic[] = "MVQueue 3 ";
constexpr char CommandsOnlyMagic[] = "MVQueue 2 ";
constexpr qsizetype MagicSize = sizeof(Magic) - 1;
static_assert(sizeof(CommandsOnlyMagic) == sizeof(Magic));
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

// An item's record holds its fields in this order, each as its length in
// decimal, a colon and its Latin-1 bytes: origin, received, expires (both in
// milliseconds since the epoch, empty when not known), source, reference, raw
// text and command. The raw text is "=" alone when it is the command itself.
const std::array<std::pair<QueueItem::Origin, QByteArray>, 6> OriginNames { {
    { QueueItem::Origin::SerialAlert, QByteArrayLiteral("serial") },
    { QueueItem::Origin::CapAlert, QByteArrayLiteral("cap") },
    { QueueItem::Origin::ClosingCommand, QByteArrayLiteral("closing") },
    { QueueItem::Origin::ClockUpdate, QByteArrayLiteral("clock") },
    { QueueItem::Origin::Operator, QByteArrayLiteral("operator") },
    { QueueItem::Origin::Restored, QByteArrayLiteral("restored") },
} };

void putField(QByteArray &out, const QByteArray &bytes)
{
    out += QByteArray::number(bytes.size()) + ':' + bytes;
}

QByteArray timeField(const QDateTime &at)
{
    return at.isValid() ? QByteArray::number(at.toMSecsSinceEpoch()) : QByteArray();
}

QByteArray recordOf(const QueueItem &item)
{
    const QueueItem::Origin origin = item.firstOrigin();
    QByteArray out;
    for (const auto &[known, name] : OriginNames) {
        if (known == origin)
            putField(out, name);
    }
    putField(out, timeField(item.received));
    putField(out, timeField(item.expires));
    putField(out, item.source.toLatin1());
    putField(out, item.reference.toLatin1());
    if (item.rawText == item.command)
        out += '=';
    else
        putField(out, item.rawText.toLatin1());
    putField(out, item.command.toLatin1());
    return out;
}

// Walks the fields of a record; any field out of form fails it.
class FieldReader {
public:
    FieldReader(const char *data, qsizetype size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool next(QByteArray *bytes)
    {
        qsizetype digits = 0;
        quint64 length = 0;
        while (digits < 10 && m_at + digits < m_size && m_data[m_at + digits] >= '0'
               && m_data[m_at + digits] <= '9') {
            length = length * 10 + static_cast<quint64>(m_data[m_at + digits] - '0');
            ++digits;
        }
        if (digits == 0 || m_at + digits >= m_size || m_data[m_at + digits] != ':')
            return false;
        m_at += digits + 1;
        if (length > quint64(m_size - m_at))
            return false;
        *bytes = QByteArray(m_data + m_at, static_cast<qsizetype>(length));
        m_at += static_cast<qsizetype>(length);
        return true;
    }
    bool sameAsNext()
    {
        if (m_at < m_size && m_data[m_at] == '=') {
            ++m_at;
            return true;
        }
        return false;
    }
    bool atEnd() const { return m_at == m_size; }

private:
    const char *m_data;
    qsizetype m_size;
    qsizetype m_at = 0;
};

bool timeOf(const QByteArray &field, QDateTime *at)
{
    if (field.isEmpty())
        return true;
    bool ok = false;
    const qint64 ms = field.toLongLong(&ok);
    // Only what recordOf() writes: digits, perhaps after a minus sign.
    if (!ok || field != QByteArray::number(ms))
        return false;
    *at = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return at->isValid();
}

std::optional<QueueItem> itemOf(const char *data, qsizetype size)
{
    FieldReader fields(data, size);
    QByteArray origin, received, expires, source, reference, raw, command;
    if (!fields.next(&origin) || !fields.next(&received) || !fields.next(&expires) || !fields.next(&source)
        || !fields.next(&reference))
        return std::nullopt;
    const bool rawIsCommand = fields.sameAsNext();
    if ((!rawIsCommand && !fields.next(&raw)) || !fields.next(&command) || !fields.atEnd())
        return std::nullopt;
    QueueItem item;
    const auto named = std::find_if(OriginNames.cbegin(), OriginNames.cend(),
                                    [&origin](const auto &known) { return known.second == origin; });
    if (named == OriginNames.cend() || !timeOf(received, &item.received) || !timeOf(expires, &item.expires))
        return std::nullopt;
    item.origin = named->first;
    item.source = QString::fromLatin1(source);
    item.reference = QString::fromLatin1(reference);
    item.command = QString::fromLatin1(command);
    item.rawText = rawIsCommand ? item.command : QString::fromLatin1(raw);
    return item;
}

QueueItem commandOnly(const QString &command)
{
    QueueItem item;
    item.origin = QueueItem::Origin::Restored;
    item.rawText = command;
    item.command = command;
    return item;
}

QStringList commandsOf(const QList<QueueItem> &items)
{
    QStringList commands;
    commands.reserve(items.size());
    for (const QueueItem &item : items)
        commands.append(item.command);
    return commands;
}

struct Copy {
    quint64 sequence = 0;
    qint64 regionSize = 0;
    QList<QueueItem> items;
};

// Which form a header is of: 3, 2, or 0 for neither.
int formOf(const char *header)
{
    if (std::memcmp(header, Magic, MagicSize) == 0)
        return 3;
    if (std::memcmp(header, CommandsOnlyMagic, MagicSize) == 0)
        return 2;
    return 0;
}

// What a region still tells when its copy does not check out. Its header's
// fields count only when the header's own checksum agrees; its records count
// one by one, each by its own checksum.
struct Torn {
    bool headerWhole = false;
    quint64 sequence = 0;
    int count = -1;
    QList<QueueItem> readable;
};

// The records of a body, each that checks out; a record whose framing is
// broken ends the walk, since nothing after it can be placed.
QList<QueueItem> records(const char *b, qsizetype end, int form, bool *whole)
{
    QList<QueueItem> items;
    bool allGood = true;
    qsizetype at = 0;
    while (at < end) {
        quint64 length, crc;
        if (end - at < RecordFraming || !field(b + at, 8, 10, &length) || b[at + 8] != ' '
            || !field(b + at + 9, 8, 16, &crc) || b[at + 17] != ' ') {
            allGood = false;
            break;
        }
        const qsizetype itemAt = at + 18;
        if (length > quint64(end - itemAt - 2)) {
            allGood = false;
            break;
        }
        const qsizetype itemEnd = itemAt + static_cast<qsizetype>(length);
        if (b[itemEnd] != '\r' || b[itemEnd + 1] != '\n') {
            allGood = false;
            break;
        }
        std::optional<QueueItem> item;
        if (crc32(b + itemAt, itemEnd - itemAt) != crc)
            item = std::nullopt;
        else if (form == 2)
            item = commandOnly(QString::fromLatin1(b + itemAt, itemEnd - itemAt));
        else
            item = itemOf(b + itemAt, itemEnd - itemAt);
        if (item)
            items.append(*item);
        else
            allGood = false;
        at = itemEnd + 2;
    }
    if (whole)
        *whole = allGood;
    return items;
}

Torn readTorn(const QByteArray &bytes, qsizetype offset)
{
    Torn torn;
    const qsizetype size = bytes.size();
    if (offset < 0 || size - offset < HeaderSize)
        return torn;
    const char *h = bytes.constData() + offset;
    quint64 sequence, region, count, body, bodyCrc, headerCrc;
    qsizetype end = size - offset - HeaderSize;
    // Records under a header too damaged to tell its form are read as the newer form's.
    const int form = formOf(h) == 2 ? 2 : 3;
    if (formOf(h) != 0 && field(h + SequenceAt, 20, 10, &sequence) && field(h + RegionAt, 12, 10, &region)
        && field(h + CountAt, 8, 10, &count) && field(h + BodyAt, 12, 10, &body)
        && field(h + BodyCrcAt, 8, 16, &bodyCrc) && field(h + HeaderCrcAt, 8, 16, &headerCrc)
        && crc32(h, HeaderCrcAt) == headerCrc) {
        torn.headerWhole = true;
        torn.sequence = sequence;
        torn.count = static_cast<int>(std::min<quint64>(count, INT_MAX));
        if (body < quint64(end))
            end = static_cast<qsizetype>(body);
    }
    torn.readable = records(h + HeaderSize, end, form, nullptr);
    return torn;
}

// The copy whose header starts at `offset`, if it and every record check out.
bool readCopy(const QByteArray &bytes, qsizetype offset, Copy *copy)
{
    const qsizetype size = bytes.size();
    if (offset < 0 || size - offset < HeaderSize)
        return false;
    const char *h = bytes.constData() + offset;
    const int form = formOf(h);
    if (form == 0 || h[HeaderSize - 2] != '\r' || h[HeaderSize - 1] != '\n')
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
    bool whole = false;
    const QList<QueueItem> items = records(b, static_cast<qsizetype>(body), form, &whole);
    if (!whole || quint64(items.size()) != count)
        return false;
    if (copy) {
        copy->sequence = sequence;
        copy->regionSize = static_cast<qint64>(region);
        copy->items = items;
    }
    return true;
}

QList<QueueItem> readEarlierForm(const QByteArray &bytes)
{
    QList<QueueItem> items;
    const QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            items.append(commandOnly(QueueJournal::decode(QString::fromLatin1(line))));
    }
    return items;
}

// How many of a damaged newer copy's items are not among those restored from
// the older one. The queue only loses items and gains them at its end between
// two copies, so what the newer held beyond the older is its count less the
// older's, or, where a record can be read, each that the older lacks. Items
// are told apart by their commands, the one field every form keeps.
int notRestored(const Torn &newer, const QList<QueueItem> &restored)
{
    QStringList left = commandsOf(restored);
    int missing = 0;
    for (const QueueItem &item : newer.readable) {
        if (!left.removeOne(item.command))
            ++missing;
    }
    if (newer.count < 0)
        return missing > 0 ? missing : -1;
    return std::max<int>(missing, newer.count - static_cast<int>(restored.size()));
}

QString itemCount(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

qint64 alignDown(qint64 bytes)
{
    return bytes / QueueJournal::RegionAlignment * QueueJournal::RegionAlignment;
}

qint64 alignUp(qint64 bytes)
{
    return alignDown(bytes + QueueJournal::RegionAlignment - 1);
}

} // namespace

QueueJournal::QueueJournal(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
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
    // Only this form begins with its name or holds zero bytes (its unused room);
    // a file cut short within its name, to nothing at last, is one of it too.
    const QByteArray name = QByteArray(Magic, MagicSize).left(7);
    found.newForm
        = found.offset >= 0 || bytes.startsWith(name) || name.startsWith(bytes) || bytes.contains('\0');
    found.damaged = found.newForm && found.offset < 0;
    if (!found.newForm) {
        found.items = readEarlierForm(bytes);
        return found;
    }
    if (found.damaged) {
        // No copy checks out: the newest header that can still be read says what was lost.
        Torn newest;
        for (qsizetype offset = 0; offset + HeaderSize <= bytes.size(); offset += RegionAlignment) {
            const Torn torn = readTorn(bytes, offset);
            if (torn.headerWhole && (!newest.headerWhole || torn.sequence > newest.sequence))
                newest = torn;
        }
        found.loss.held = newest.count;
        found.loss.notRestored = newest.count;
        return found;
    }
    // The other region holds the copy written before the one found, or the
    // one written after it and damaged: its own whole header tells which.
    const qsizetype region = found.regionSize;
    const qsizetype other = found.offset == 0 ? region : 0;
    if (readCopy(bytes, other, nullptr))
        return found;
    // A file made anew holds its copy in the first region and zeros in the second.
    if (found.offset == 0 && bytes.size() >= 2 * region
        && std::all_of(bytes.constData() + region, bytes.constData() + 2 * region,
                       [](char c) { return c == 0; }))
        return found;
    const Torn torn = readTorn(bytes, other);
    if (torn.headerWhole && torn.sequence < found.sequence)
        return found;
    found.loss.otherDamaged = true;
    found.loss.newer = torn.headerWhole;
    found.loss.held = torn.count;
    found.loss.notRestored = notRestored(torn, found.items);
    return found;
}

QList<QueueItem> QueueJournal::parseItems(const QByteArray &bytes, bool *damaged, Loss *loss)
{
    const Found found = scan(bytes);
    if (damaged)
        *damaged = found.damaged;
    if (loss)
        *loss = found.loss;
    return found.items;
}

QStringList QueueJournal::parse(const QByteArray &bytes, bool *damaged, Loss *loss)
{
    return commandsOf(parseItems(bytes, damaged, loss));
}

QString QueueJournal::shown() const
{
    return InstallFolder::display(m_path);
}

void QueueJournal::takeLayout(const Found &found, qsizetype fileSize)
{
    m_regionSize = 0;
    if (found.offset >= 0 && fileSize >= 2 * found.regionSize) {
        m_regionSize = found.regionSize;
        m_sequence = found.sequence;
        m_nextRegion = found.offset == 0 ? 1 : 0;
    }
}

void QueueJournal::inspect()
{
    const TextFile::ReadResult file = TextFile::readRegular(m_path);
    if (file.bytes)
        takeLayout(scan(*file.bytes), file.bytes->size());
}

QString QueueJournal::setAside()
{
    const QString aside = m_path + QStringLiteral(".damaged");
    if (QFileInfo(aside).isDir() && !QFileInfo(aside).isSymLink())
        QDir(aside).removeRecursively();
    else
        QFile::remove(aside);
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) != 0)
        return QStringLiteral("; it could not be moved aside: ") + TextFile::errnoText(errno);
    return QStringLiteral("; it was renamed ") + QFileInfo(aside).fileName()
        + QStringLiteral(" and a new queue file takes its place");
}

QStringList QueueJournal::read()
{
    return commandsOf(readItems());
}

QList<QueueItem> QueueJournal::readItems()
{
    m_error.clear();
    m_regionSize = 0;
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return {};
    const TextFile::ReadResult file = TextFile::readRegular(m_path);
    if (file.notRegular) {
        m_error = file.reason + setAside();
        return {};
    }
    if (!file.bytes) {
        m_error = file.reason;
        return {};
    }
    const QByteArray &bytes = *file.bytes;
    // Every form but the earliest keeps at least a header, and the earliest
    // left an empty queue as an empty file: zero bytes here is a file cut short.
    if (bytes.isEmpty()) {
        m_error = QStringLiteral("it is empty (0 bytes), so any items it held are lost");
        return {};
    }
    const Found found = scan(bytes);
    if (found.damaged) {
        // Kept for a closer look before the next write replaces it.
        const QString aside = m_path + QStringLiteral(".damaged");
        QFile::remove(aside);
        m_error = QStringLiteral("it holds no whole copy of the queue");
        if (found.loss.held >= 0)
            m_error += QStringLiteral(" (the newest held ") + itemCount(found.loss.held) + QLatin1Char(')');
        if (QFile::copy(m_path, aside))
            m_error += QStringLiteral("; it was kept as ") + QFileInfo(aside).fileName();
        return {};
    }
    takeLayout(found, bytes.size());
    if (found.loss.otherDamaged) {
        const int lost = found.loss.notRestored;
        const QString count = lost >= 0 ? itemCount(lost) : QStringLiteral("an unknown number of items");
        const QString verb = lost == 1 ? QStringLiteral(" is") : QStringLiteral(" are");
        if (found.loss.newer)
            Q_EMIT troubleFound(QStringLiteral("The newest copy of the queue in ") + shown()
                                + QStringLiteral(" is damaged; the older copy was restored, and ") + count
                                + QStringLiteral(" of the newer copy") + verb
                                + QStringLiteral(" not restored."));
        else
            Q_EMIT troubleFound(QStringLiteral("A copy of the queue in ") + shown()
                                + QStringLiteral(" is damaged and its age cannot be told; the other copy was "
                                                 "restored, and ")
                                + count + QStringLiteral(" of the damaged copy") + verb
                                + QStringLiteral(" not restored if it was the newer."));
    }
    return found.items;
}

QByteArray QueueJournal::copyBytes(const QList<QueueItem> &items, quint64 sequence, qint64 regionSize)
{
    QByteArray body;
    for (const QueueItem &item : items) {
        const QByteArray bytes = recordOf(item);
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
    qint64 room = FullRoom;
    while (room < copyBytes)
        room *= 2;
    return alignUp(room);
}

bool QueueJournal::write(const QStringList &commands)
{
    QList<QueueItem> items;
    items.reserve(commands.size());
    for (const QString &command : commands)
        items.append(QueueItem::make(QueueItem::Origin::Operator, command));
    return writeItems(items);
}

bool QueueJournal::writeItems(const QList<QueueItem> &items)
{
    // Not read yet in this run: take the layout of what is there.
    if (m_regionSize == 0)
        inspect();
    const qint64 fileSize = QFileInfo(m_path).size();
    if (m_regionSize > 0 && fileSize >= 2 * m_regionSize) {
        const QByteArray copy = copyBytes(items, m_sequence + 1, m_regionSize);
        if (copy.size() <= m_regionSize) {
            const qint64 grown = roomToGrowTo();
            if (grown > m_regionSize && rebuild(items, grown, grown))
                return true;
            if (const int error = TextFile::writeAt(m_path, m_nextRegion * m_regionSize, copy)) {
                m_error = TextFile::errnoText(error);
                return false;
            }
            ++m_sequence;
            m_nextRegion ^= 1;
            m_error.clear();
            return true;
        }
    }
    // No file of this form yet, the queue outgrew its room, or the file lost it.
    const qint64 needed = copyBytes(items, m_sequence + 1, MaxRegion).size();
    return rebuild(items, std::max(roomFor(needed), m_regionSize), alignUp(needed));
}

qint64 QueueJournal::roomToGrowTo() const
{
    if (m_regionSize >= FullRoom)
        return 0;
    const qint64 free = TextFile::freeBytes(QFileInfo(m_path).absolutePath());
    // The file is written anew beside the old one: both regions must fit the free room.
    const qint64 fits = std::min(FullRoom, alignDown((free - RegionAlignment) / 2));
    // Grown by doubling at least, so a volume that hovers near full is not rewritten at every alert.
    return fits >= FullRoom || fits >= 2 * m_regionSize ? fits : 0;
}

bool QueueJournal::rebuild(const QList<QueueItem> &items, qint64 wanted, qint64 least)
{
    qint64 region = wanted;
    const qint64 free = TextFile::freeBytes(QFileInfo(m_path).absolutePath());
    if (free >= 0 && alignDown((free - RegionAlignment) / 2) < region)
        region = std::max(least, alignDown((free - RegionAlignment) / 2));
    int error = 0;
    for (;;) {
        if (rebuildAt(items, region, &error)) {
            noteRoom(region, wanted);
            return true;
        }
        if ((error != ENOSPC && error != EDQUOT) || region <= least)
            break;
        region = std::max(least, alignDown(region / 2));
    }
    m_error = TextFile::errnoText(error);
    return false;
}

bool QueueJournal::rebuildAt(const QList<QueueItem> &items, qint64 regionSize, int *error)
{
    const quint64 sequence = m_sequence + 1;
    const QByteArray copy = copyBytes(items, sequence, regionSize);
    // Written aside and renamed: until the new file is whole the old one stays.
    *error = TextFile::replaceWhole(m_path, copy, 2 * regionSize - copy.size());
    if (*error != 0)
        return false;
    m_regionSize = regionSize;
    m_sequence = sequence;
    m_nextRegion = 1;
    m_error.clear();
    return true;
}

void QueueJournal::noteRoom(qint64 regionSize, qint64 wanted)
{
    if (regionSize >= wanted) {
        m_shortRoomSaid = 0;
        return;
    }
    if (regionSize == m_shortRoomSaid)
        return;
    m_shortRoomSaid = regionSize;
    const qint64 alerts = (regionSize - HeaderSize) / RoomItemBytes;
    Q_EMIT troubleFound(QStringLiteral("The queue file ") + shown() + QStringLiteral(" keeps room for ")
                        + QString::number(alerts) + QStringLiteral(" alerts of the longest form, not ")
                        + QString::number(wanted / RoomItemBytes) + QStringLiteral(": ")
                        + TextFile::errnoText(ENOSPC)
                        + QStringLiteral("; it takes more room when the disk has it."));
}

} // namespace vantrel
