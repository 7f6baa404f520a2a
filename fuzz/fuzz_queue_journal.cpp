// The queue journal's reader. Any bytes as a file: never a crash. And states
// written by the journal, then the file damaged anywhere (bytes changed or the
// file cut short, as a torn write leaves it): what is read is one of the states
// written, whole and with every field of every item, or nothing when no copy
// survived; a whole file claims no loss, and a file read back to an older state
// always says it lost a copy.

#include "FuzzSupport.h"
#include "queue/QueueJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vantrel;
using fuzz::expect;

namespace {

using State = QList<QueueItem>;

bool sameItem(const QueueItem &read, const QueueItem &written)
{
    return read.firstOrigin() == written.firstOrigin() && read.rawText == written.rawText
        && read.command == written.command && read.received == written.received
        && read.source == written.source && read.reference == written.reference
        && read.expires == written.expires;
}

bool sameState(const State &read, const State &written)
{
    return read.size() == written.size()
        && std::equal(read.cbegin(), read.cend(), written.cbegin(), sameItem);
}

bool isOneOf(const State &read, const QList<State> &states)
{
    return std::any_of(states.cbegin(), states.cend(),
                       [&read](const State &written) { return sameState(read, written); });
}

QString shown(const State &items)
{
    QStringList commands;
    for (const QueueItem &item : items)
        commands.append(item.command);
    return commands.join(QLatin1String(" | ")).left(300);
}

// A time from up to six bytes, none when there are none.
QDateTime timeFrom(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QDateTime();
    qint64 ms = 0;
    for (const char c : bytes.left(6))
        ms = ms << 8 | static_cast<quint8>(c);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// An item's fields, "\xfd" between them: command, raw text, source, reference,
// then one byte for the origin, six for the time it came and six for its end.
QueueItem itemFrom(const QByteArray &bytes)
{
    const QList<QByteArray> fields = bytes.split('\xfd');
    const auto part = [&fields](int n) { return n < fields.size() ? fields.at(n) : QByteArray(); };
    QueueItem item;
    item.command = QString::fromLatin1(part(0));
    item.rawText = fields.size() > 1 ? QString::fromLatin1(part(1)) : item.command;
    item.source = QString::fromLatin1(part(2));
    item.reference = QString::fromLatin1(part(3));
    const QByteArray meta = part(4);
    if (!meta.isEmpty())
        item.origin = static_cast<QueueItem::Origin>(static_cast<quint8>(meta.at(0)) % 6);
    item.received = timeFrom(meta.mid(1, 6));
    item.expires = timeFrom(meta.mid(7, 6));
    return item;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    bool damaged = false;
    QueueJournal::parseItems(input, &damaged);

    if (size < 8)
        return 0;
    // Six bytes say where the damage goes and how; the rest are the states, "\xff"
    // between states and "\xfe" between items.
    const quint32 at = quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16;
    const int length = int(data[3]) | int(data[4] & 0x0f) << 8;
    const bool cut = data[5] & 1;
    QList<State> states;
    for (const QByteArray &state : input.mid(6).split('\xff').mid(0, 4)) {
        State items;
        if (!state.isEmpty()) {
            for (const QByteArray &item : state.split('\xfe'))
                items.append(itemFrom(item));
        }
        states.append(items);
    }

    // In memory where there is a tmpfs: each run writes the journal's whole room.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/vantrel-fuzz-journal-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/vantrel-fuzz-journal-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("MVQueue1.txt"));
    QFile::remove(path);
    QueueJournal journal(path);
    for (const State &state : states)
        expect(journal.writeItems(state), "the journal is written", journal.errorString());
    expect(sameState(QueueJournal(path).readItems(), states.constLast()), "the last state is read back",
           shown(states.constLast()));

    QFile file(path);
    expect(file.open(QIODevice::ReadOnly), "the file is there");
    QByteArray bytes = file.readAll();
    QueueJournal::Loss loss;
    QueueJournal::parseItems(bytes, &damaged, &loss);
    expect(!damaged && !loss.otherDamaged, "a whole file claims no loss", shown(states.constLast()));
    const qsizetype offset = static_cast<qsizetype>(at % quint32(bytes.size()));
    if (cut) {
        bytes.truncate(offset);
    } else {
        for (qsizetype i = offset; i < std::min(bytes.size(), offset + length + 1); ++i)
            bytes[i] = static_cast<char>(bytes.at(i) ^ (data[5] | 1) ^ static_cast<char>(i));
    }
    const State found = QueueJournal::parseItems(bytes, &damaged, &loss);
    expect(isOneOf(found, states) || (found.isEmpty() && damaged), "only a state written whole is read",
           shown(found));
    expect(sameState(found, states.constLast()) || damaged || loss.otherDamaged,
           "an older state read says a copy was lost", shown(found));
    return 0;
}
