// The queue journal's reader. Any bytes as a file: never a crash. And states
// written by the journal, then the file damaged anywhere (bytes changed or the
// file cut short, as a torn write leaves it): what is read is one of the states
// written, whole, or nothing when no copy survived; a whole file claims no
// loss, and a file read back to an older state always says it lost a copy.

#include "FuzzSupport.h"
#include "queue/QueueJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vantrel;
using fuzz::expect;

namespace {

QString shown(const QStringList &items)
{
    return items.join(QLatin1String(" | ")).left(300);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    bool damaged = false;
    QueueJournal::parse(input, &damaged);

    if (size < 8)
        return 0;
    // Six bytes say where the damage goes and how; the rest are the states, "\xff"
    // between states and "\xfe" between items.
    const quint32 at = quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16;
    const int length = int(data[3]) | int(data[4] & 0x0f) << 8;
    const bool cut = data[5] & 1;
    QList<QStringList> states;
    for (const QByteArray &state : input.mid(6).split('\xff').mid(0, 4)) {
        QStringList items;
        if (!state.isEmpty()) {
            for (const QByteArray &item : state.split('\xfe'))
                items.append(QString::fromLatin1(item));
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
    for (const QStringList &state : states)
        expect(journal.write(state), "the journal is written", journal.errorString());
    expect(QueueJournal(path).read() == states.constLast(), "the last state is read back",
           shown(states.constLast()));

    QFile file(path);
    expect(file.open(QIODevice::ReadOnly), "the file is there");
    QByteArray bytes = file.readAll();
    QueueJournal::Loss loss;
    QueueJournal::parse(bytes, &damaged, &loss);
    expect(!damaged && !loss.otherDamaged, "a whole file claims no loss", shown(states.constLast()));
    const qsizetype offset = static_cast<qsizetype>(at % quint32(bytes.size()));
    if (cut) {
        bytes.truncate(offset);
    } else {
        for (qsizetype i = offset; i < std::min(bytes.size(), offset + length + 1); ++i)
            bytes[i] = static_cast<char>(bytes.at(i) ^ (data[5] | 1) ^ static_cast<char>(i));
    }
    const QStringList found = QueueJournal::parse(bytes, &damaged, &loss);
    expect(states.contains(found) || (found.isEmpty() && damaged), "only a state written whole is read",
           shown(found));
    expect(found == states.constLast() || damaged || loss.otherDamaged,
           "an older state read says a copy was lost", shown(found));
    return 0;
}
