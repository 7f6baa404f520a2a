#include "base/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

// Closes on every way out, keeping the errno of what failed before.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0) {
            const int saved = errno;
            ::close(m_fd);
            errno = saved;
        }
    }
    Q_DISABLE_COPY_MOVE(Descriptor)
    int get() const { return m_fd; }
    // 0 or the errno of the close (a delayed write error may show only here).
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// 0 when every byte went out; else the errno (a short write says nothing, the next one says why).
int writeAll(int fd, const char *data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(size), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
        offset += n;
    }
    return 0;
}

} // namespace

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString specialKind(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return kindOf(info.st_mode);
}

ReadResult readRegular(const QString &path)
{
    ReadResult result;
    const auto failed = [&result](int error) {
        result.error = error;
        result.reason = errnoText(error);
        return result;
    };
    const auto refused = [&result](const QString &kind) {
        result.notRegular = true;
        result.reason = QStringLiteral("it is ") + kind + QStringLiteral(", not a regular file");
        return result;
    };
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a FIFO or a terminal is itself an action.
    struct stat info { };
    if (::stat(name.constData(), &info) != 0)
        return failed(errno);
    if (const QString kind = kindOf(info.st_mode); !kind.isEmpty())
        return refused(kind);
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return failed(errno);
    // What was opened may not be what was looked at.
    if (::fstat(fd.get(), &info) != 0)
        return failed(errno);
    if (const QString kind = kindOf(info.st_mode); !kind.isEmpty())
        return refused(kind);
    QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(errno);
        }
        if (n == 0)
            break; // cut short meanwhile
        got += n;
    }
    bytes.truncate(got);
    result.bytes = bytes;
    return result;
}

std::optional<QByteArray> readBytes(const QString &path)
{
    return readRegular(path).bytes;
}

int replaceWhole(const QString &path, const QByteArray &bytes, qint64 zeros)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray aside = name + ".new";
    Descriptor fd(::open(aside.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd.get() < 0)
        return errno;
    const auto fail = [&](int error) {
        fd.close();
        ::unlink(aside.constData());
        return error;
    };
    // The new file keeps the permissions of the one it replaces (a private file stays private).
    struct stat before { };
    if (::lstat(name.constData(), &before) == 0 && S_ISREG(before.st_mode)
        && ::fchmod(fd.get(), before.st_mode & 07777) != 0)
        return fail(errno);
    if (const int error = writeAll(fd.get(), bytes.constData(), bytes.size(), 0))
        return fail(error);
    // The zeros are written, not only announced, so the disk really gives the room.
    const QByteArray chunk(static_cast<qsizetype>(std::min<qint64>(zeros, 1 << 20)), '\0');
    for (qint64 at = 0; at < zeros; at += chunk.size()) {
        const qint64 n = std::min<qint64>(chunk.size(), zeros - at);
        if (const int error = writeAll(fd.get(), chunk.constData(), n, bytes.size() + at))
            return fail(error);
    }
    if (::fsync(fd.get()) != 0)
        return fail(errno);
    if (const int error = fd.close()) {
        ::unlink(aside.constData());
        return error;
    }
    if (::rename(aside.constData(), name.constData()) != 0) {
        const int error = errno;
        ::unlink(aside.constData());
        return error;
    }
    // The new name is on the disk too, not only the bytes.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return 0;
}

int writeAt(const QString &path, qint64 offset, const QByteArray &bytes)
{
    Descriptor fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return errno;
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    if (const int error = writeAll(fd.get(), bytes.constData(), bytes.size(), offset))
        return error;
    if (::fdatasync(fd.get()) != 0)
        return errno;
    return fd.close();
}

qint64 freeBytes(const QString &path)
{
    struct statvfs info { };
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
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
    const QFileInfo info(path);
    if (info.isDir())
        return failed(QStringLiteral("A folder has the name of the file."));
    // A link stays a link: its file takes the text.
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    // Written aside and renamed, so a failed write never leaves half a file.
    if (const int error = replaceWhole(target, toBytes(text)))
        return failed(errnoText(error));
    return {};
}

WriteResult append(const QString &path, const QString &text)
{
    Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        return { false, errnoText(errno) };
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        return { false, errnoText(errno) };
    const QByteArray bytes = toBytes(text);
    const char *at = bytes.constData();
    qint64 left = bytes.size();
    int error = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd.get(), at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A short write says nothing; the write after it gives the reason (a full disk).
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        at += n;
        left -= n;
    }
    if (error == 0)
        error = fd.close();
    if (error == 0)
        return {};
    // Taken back, so a later try does not leave the text in the file twice;
    // the reason that counts is the write's, whatever the taking back does.
    [[maybe_unused]] const int takenBack = ::truncate(QFile::encodeName(path).constData(), info.st_size);
    return { false, errnoText(error) };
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
