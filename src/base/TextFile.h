#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vantrel {

// Text is single-byte: one byte is one character (Latin-1), lines end with CR LF.
inline const QString &crlf()
{
    static const QString s = QStringLiteral("\r\n");
    return s;
}

QByteArray toBytes(const QString &text);
QString fromBytes(const QByteArray &bytes);

namespace TextFile {

// The whole file as one text in which every line, the last included, is
// followed by CR LF. An empty file gives the empty text; nullopt if unreadable.
std::optional<QString> readWhole(const QString &path);
QString joinLines(const QByteArray &bytes);

// Raw contents, nullopt if unreadable or not a regular file (see readRegular()).
std::optional<QByteArray> readBytes(const QString &path);

// The system's words for an errno value ("No space left on device"), never a
// vaguer text of a wrapper that lost the value.
QString errnoText(int error);

// What readRegular() found.
struct ReadResult {
    std::optional<QByteArray> bytes; // nullopt when the file was not read
    int error = 0; // the errno of a failed operation; 0 when the file is not a regular one
    QString reason; // why it was not read, in words for the operator
    bool notRegular = false; // a FIFO, a device, a socket or a folder, or a link to one
};
// The file read whole, never more than the size it had when opened. Only a
// regular file is read: a FIFO would block the reader and a device would feed
// it without end, so they are refused before a byte is read.
ReadResult readRegular(const QString &path);
// "a FIFO", "a device", ...: what a file that is not a regular one is; empty
// for a regular file or one that is not there.
QString specialKind(const QString &path);

// Writes `bytes` and then `zeros` zero bytes aside, flushed to the disk, and
// renames the result into place: until then the old file stays as it was.
// 0, or the errno of the operation that failed.
int replaceWhole(const QString &path, const QByteArray &bytes, qint64 zeros = 0);
// Writes `bytes` at `offset` of an existing file, flushed to the disk; 0 or the errno.
int writeAt(const QString &path, qint64 offset, const QByteArray &bytes);
// The bytes an unprivileged writer may still put on the volume that holds
// `path` (a file or folder); -1 when not known.
qint64 freeBytes(const QString &path);

// The outcome of a write; on failure the reason in words for the operator.
struct WriteResult {
    bool ok = true;
    QString reason;
    explicit operator bool() const { return ok; }
};

// Create or overwrite with exactly this text. A failed write leaves the file
// as it was and says why.
WriteResult save(const QString &path, const QString &text);
inline bool write(const QString &path, const QString &text)
{
    return save(path, text).ok;
}
// Adds the text at the end, flushed. A write refused part way is taken back,
// so a later try does not leave the text in the file twice.
WriteResult append(const QString &path, const QString &text);
// As write(), for a file only its owner may read: it is private before the
// first byte goes in, whether it is new or was made readable by others before.
bool writeOwnerOnly(const QString &path, const QString &text);
// Makes an existing file readable and writable by its owner alone.
bool restrictToOwner(const QString &path);
// "Printing" a text to a file writes it followed by CR LF.
inline QString printed(const QString &text)
{
    return text + crlf();
}

} // namespace TextFile
} // namespace vantrel
