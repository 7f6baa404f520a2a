#include "base/InstanceLock.h"

#include "base/InstallFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace vantrel {

InstanceLock::InstanceLock(const QString &root)
    : m_root(root)
{
}

InstanceLock::~InstanceLock()
{
#if defined(Q_OS_UNIX)
    // The lock goes with the descriptor; the file stays for the next holder.
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

QString InstanceLock::refusalText(const QString &root, qint64 pid)
{
    return QStringLiteral("Vantrel is already running on ") + InstallFolder::display(root)
        + QStringLiteral(" (process ") + QString::number(pid) + QStringLiteral(").");
}

#if defined(Q_OS_UNIX)

InstanceLock::Result InstanceLock::take()
{
    const InstallFolder folder(m_root);
    if (!QDir().mkpath(QFileInfo(folder.path(fileName())).absolutePath())) {
        m_error = QStringLiteral("the folder cannot be made");
        return Result::Unavailable;
    }
    m_path = folder.path(fileName());
    const QByteArray name = QFile::encodeName(m_path);
    // Held open for reading only: a descriptor open for writing would keep the
    // volume from being remounted read-only while the program runs. Not handed
    // to programs this one starts: they must not keep the folder held.
    m_fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return Result::Unavailable;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK) {
            m_error = QString::fromLocal8Bit(std::strerror(error));
            ::close(m_fd);
            m_fd = -1;
            return Result::Unavailable;
        }
        m_holderPid = findHolder();
        ::close(m_fd);
        m_fd = -1;
        return Result::HeldElsewhere;
    }
    // The pid in the file is for a person looking; the kernel's lock is what counts.
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    const int out = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out >= 0) {
        [[maybe_unused]] const auto written = ::write(out, pid.constData(), static_cast<size_t>(pid.size()));
        ::close(out);
    }
    return Result::Taken;
}

qint64 InstanceLock::findHolder() const
{
    char text[32] = {};
    const auto got = ::pread(m_fd, text, sizeof text - 1, 0);
    return got > 0 ? QByteArray(text, static_cast<int>(got)).trimmed().toLongLong() : 0;
}

#else

InstanceLock::Result InstanceLock::take()
{
    m_error = QStringLiteral("no instance lock on this platform");
    return Result::Unavailable;
}

qint64 InstanceLock::findHolder() const
{
    return 0;
}

#endif

} // namespace vantrel
