#include "base/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantrel {

QByteArray toBytes(const QString &text)
{
    return text.toLatin1();
}

QString fromBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

namespace TextFile {

QString joinLines(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size() + 2);
    qsizetype lineStart = 0;
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            text += QString::fromLatin1(bytes.constData() + lineStart, i - lineStart);
            text += crlf();
            if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
                ++i;
            ++i;
            lineStart = i;
        } else {
            ++i;
        }
    }
    if (lineStart < n) {
        text += QString::fromLatin1(bytes.constData() + lineStart, n - lineStart);
        text += crlf();
    }
    return text;
}

std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> readWhole(const QString &path)
{
    const auto bytes = readBytes(path);
    if (!bytes)
        return std::nullopt;
    return joinLines(*bytes);
}

WriteResult save(const QString &path, const QString &text)
{
    const auto failed = [](const QString &reason) { return WriteResult { false, reason }; };
    if (QFileInfo(path).isDir())
        return failed(QStringLiteral("A folder has the name of the file."));
    // Written aside and renamed, so a failed write never leaves half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    const QByteArray bytes = toBytes(text);
    // The bytes are flushed here: a write refused part way through would
    // otherwise surface only at commit, which then keeps a cut file.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(reason);
    }
    if (!file.commit())
        return failed(file.errorString());
    return {};
}

WriteResult append(const QString &path, const QString &text)
{
    QFile file(path);
    // Unbuffered: nothing refused now may go out later when the file is closed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return { false, file.errorString() };
    const qint64 before = file.size();
    const QByteArray bytes = toBytes(text);
    // A short write says nothing; the write after it gives the reason (a full disk).
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written == bytes.size() && file.flush())
        return {};
    const QString reason = file.errorString();
    file.resize(before);
    return { false, reason };
}

bool restrictToOwner(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool writeOwnerOnly(const QString &path, const QString &text)
{
    if (QFile::exists(path)) {
        if (!restrictToOwner(path))
            return false;
    } else {
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
    }
    // The save keeps the permissions of the file it replaces.
    return write(path, text);
}

} // namespace TextFile
} // namespace vantrel
