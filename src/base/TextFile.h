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

// Raw contents, nullopt if unreadable.
std::optional<QByteArray> readBytes(const QString &path);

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
