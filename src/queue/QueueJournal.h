#pragma once

#include "queue/QueueItem.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

// The IncomingBuffer kept on disk, so an alert that was acknowledged to the
// receiver survives a power cut or a killed process until it is delivered.
//
// The file keeps its room from the start: two copies of the queue, each in a
// region big enough for RoomItems items of the longest form (or what the volume
// can give, down to room for a few; it grows when room comes back), written in
// turn and in place. A full disk therefore cannot stop a write, and a write torn by
// a crash spoils only the copy it was writing: the reader takes the newest
// copy whose header and records all check out. Each copy is a header line
// ("MVQueue 3", sequence, region size, item count, body length, checksums)
// and one record per item: its length, its checksum, its bytes and CR LF. A
// record keeps what the item is after a restart: where it came from and when,
// its source, reference and end, its raw text and its command.
// The file grows (rewritten aside, then renamed) when the queue outgrows a
// region. Files of the earlier forms ("MVQueue 2", with only the command in a
// record, and before it one command per line with "%" escapes) are read, their
// items as Restored ones, and replaced by this form at the first write.
class QueueJournal final : public QObject {
    Q_OBJECT
public:
    static constexpr int RoomItems = 1000;
    // An alert is at most 750 characters, kept both as received and as its page
    // command; with its origin, times, source and reference and a record's
    // framing it stays below this.
    static constexpr qint64 RoomItemBytes = 2048;
    static constexpr qint64 RegionAlignment = 4096;

    // The room of one region when the volume gives it all.
    static constexpr qint64 FullRoom = RoomItems * RoomItemBytes;

    explicit QueueJournal(const QString &path, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(QueueJournal)

    QString path() const { return m_path; }
    // The items found in the file, oldest first, with the origin they came in
    // with (Restored for a file that did not keep it) and no identity; none when
    // there is no file. A file that holds no whole copy, is empty or cannot be
    // read gives none and says why in errorString(). A file that is not a
    // regular one (a FIFO, a device, a folder) is not read: it is renamed aside
    // as ".damaged" so a new journal can take its place.
    QList<QueueItem> readItems();
    // The commands of readItems().
    QStringList read();
    // Makes the file hold these items, flushed to the disk; false (see
    // errorString()) when it could not, and then the file keeps what it held.
    // A Restored item is kept as what it was when it came in.
    bool writeItems(const QList<QueueItem> &items);
    // Commands put in by hand.
    bool write(const QStringList &commands);
    QString errorString() const { return m_error; }
    // The bytes of one region; 0 until the file has been read or written.
    qint64 regionSize() const { return m_regionSize; }

    // What the copy beside the one read tells when it does not check out: whether
    // its header says it is the newer, how many items it held (-1: not known)
    // and how many of those are not among the items read (-1: not known).
    struct Loss {
        bool otherDamaged = false;
        bool newer = false;
        int held = -1;
        int notRestored = -1;
    };
    // The items of the newest whole copy in these bytes (either form);
    // `damaged` is set when the bytes are of this form but no copy checks out.
    static QList<QueueItem> parseItems(const QByteArray &bytes, bool *damaged = nullptr,
                                       Loss *loss = nullptr);
    // The commands of parseItems().
    static QStringList parse(const QByteArray &bytes, bool *damaged = nullptr, Loss *loss = nullptr);

    // The earlier form's line escapes.
    static QString encode(const QString &item);
    static QString decode(const QString &line);

Q_SIGNALS:
    // Something the operator must know although the journal goes on: a newer
    // copy that could not be restored, room cut short by a full disk. One line.
    void troubleFound(const QString &line);

private:
    struct Found {
        QList<QueueItem> items;
        quint64 sequence = 0;
        qint64 regionSize = 0;
        qint64 offset = -1;
        bool newForm = false;
        bool damaged = false;
        Loss loss;
    };
    static Found scan(const QByteArray &bytes);
    static QByteArray copyBytes(const QList<QueueItem> &items, quint64 sequence, qint64 regionSize);
    static qint64 roomFor(qint64 copyBytes);
    // Takes the layout of the file as it is, without a word and without moving it.
    void inspect();
    void takeLayout(const Found &found, qsizetype fileSize);
    // Renames a file that is not a regular one out of the journal's way.
    QString setAside();
    // Writes the whole file aside with both regions and renames it into place:
    // as near `wanted` as the volume gives room, never below `least`.
    bool rebuild(const QList<QueueItem> &items, qint64 wanted, qint64 least);
    bool rebuildAt(const QList<QueueItem> &items, qint64 regionSize, int *error);
    // A room cut short by a full disk is grown when the volume has room again.
    qint64 roomToGrowTo() const;
    void noteRoom(qint64 regionSize, qint64 wanted);
    QString shown() const;

    QString m_path;
    QString m_error;
    qint64 m_regionSize = 0; // 0: the file is not (yet) known to be of this form
    quint64 m_sequence = 0; // of the newest whole copy
    int m_nextRegion = 0; // the region that does not hold the newest copy
    qint64 m_shortRoomSaid = 0; // the cut-short region size last said, 0 if none
};

} // namespace vantrel
