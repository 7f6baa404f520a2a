/*
 * Mounts a tmpfs of a given size on a folder with the mount command, and lazily unmounts it when
 * the object ends. The error text, or the mounted flag, tells the REQUIRE_TMPFS macro whether the
 * test can go on. Sizes come from statvfs on the folder, and remount switches the filesystem
 * between read-only and writable in place.
 */
#include "Tmpfs.h"

#include <QFile>
#include <QProcess>
#include <sys/statvfs.h>

namespace vantrel::test {

namespace {

bool volume(const QString &folder, struct statvfs *info)
{
    return ::statvfs(QFile::encodeName(folder).constData(), info) == 0;
}

} // namespace

bool tmpfsRequired()
{
    // Only the exact value "1" makes the tmpfs required.
    return qEnvironmentVariable("VANTREL_REQUIRE_TMPFS") == QLatin1String("1");
}

SmallTmpfs::SmallTmpfs(const QString &folder, const QString &size)
    : m_folder(folder)
{
    // Without root, no mount is tried and the reason is recorded.
    if (::geteuid() != 0) {
        m_error = QStringLiteral("mounting a tmpfs needs root");
        return;
    }
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                  QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder });
    // A timeout, a crash or a non-zero exit counts as failure. The error joins mount's own message
    // with the QProcess error string.
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        m_error = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed() + mount.errorString();
    else
        m_mounted = true;
}

SmallTmpfs::~SmallTmpfs()
{
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_folder });
}

qint64 SmallTmpfs::freeBytes() const
{
    struct statvfs info { };
    if (!volume(m_folder, &info))
        return -1;
    // f_bavail leaves out blocks reserved for root. For example, 256 free blocks of 4096 bytes
    // give 1048576.
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

qint64 SmallTmpfs::sizeBytes() const
{
    struct statvfs info { };
    if (!volume(m_folder, &info))
        return -1;
    return static_cast<qint64>(info.f_blocks) * static_cast<qint64>(info.f_frsize);
}

bool SmallTmpfs::remount(bool readOnly) const
{
    // The mount is changed in place, and only exit code 0 counts as success.
    return QProcess::execute(QStringLiteral("mount"),
                             { QStringLiteral("-o"),
                               readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                               m_folder })
        == 0;
}

} // namespace vantrel::test
