#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantrel {

// The IncomingBuffer kept on disk, so an alert that was acknowledged to the
// receiver survives a power cut or a killed process until it is delivered.
//
// The file keeps its room from the start: two copies of the queue, each in a
// region big enough for RoomItems items of the longest form, written in turn
// and in place. A full disk therefore cannot stop a write, and a write torn by
// a crash spoils only the copy it was writing: the reader takes the newest
// copy whose header and records all check out. Each copy is a header line
// ("MVQueue 2", sequence, region size, item count, body length, checksums)
// and one record per item: its length, its checksum, its bytes and CR LF.
// The file grows (rewritten aside, then renamed) when the queue outgrows a
// region. A file of the earlier form (one item per line, "%" escapes) is read
// and replaced by this form at the first write.
class QueueJournal final {
public:
    static constexpr int RoomItems = 1000;
    // An alert is at most 750 characters; with its page command and a record's
    // framing it stays below this.
    static constexpr qint64 RoomItemBytes = 1024;
    static constexpr qint64 RegionAlignment = 4096;

    explicit QueueJournal(const QString &path);

    QString path() const { return m_path; }
    // The items found in the file, oldest first; none when there is no file.
    // A file that holds no whole copy gives none and says so in errorString().
    QStringList read();
    // Makes the file hold these items, flushed to the disk; false (see
    // errorString()) when it could not, and then the file keeps what it held.
    bool write(const QStringList &items);
    QString errorString() const { return m_error; }
    // The bytes of one region; 0 until the file has been read or written.
    qint64 regionSize() const { return m_regionSize; }

    // The items of the newest whole copy in these bytes (either form);
    // `damaged` is set when the bytes are of this form but no copy checks out.
    static QStringList parse(const QByteArray &bytes, bool *damaged = nullptr);

    // The earlier form's line escapes.
    static QString encode(const QString &item);
    static QString decode(const QString &line);

private:
    struct Found {
        QStringList items;
        quint64 sequence = 0;
        qint64 regionSize = 0;
        qint64 offset = -1;
        bool newForm = false;
        bool damaged = false;
    };
    static Found scan(const QByteArray &bytes);
    static QByteArray copyBytes(const QStringList &items, quint64 sequence, qint64 regionSize);
    static qint64 roomFor(qint64 copyBytes);
    // Writes the whole file aside with both regions and renames it into place.
    bool rebuild(const QStringList &items, qint64 regionSize);
    bool writeInPlace(const QByteArray &copy, qint64 offset);

    QString m_path;
    QString m_error;
    qint64 m_regionSize = 0; // 0: the file is not (yet) known to be of this form
    quint64 m_sequence = 0; // of the newest whole copy
    int m_nextRegion = 0; // the region that does not hold the newest copy
};

} // namespace vantrel
