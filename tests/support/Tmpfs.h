#pragma once

#include <QString>
#include <QtTest>
#include <unistd.h>

namespace vantrel::test {

// With VANTREL_REQUIRE_TMPFS=1 (as on CI, which runs as root) a test that
// needs its own tmpfs may not skip.
bool tmpfsRequired();

// A tmpfs mounted on a folder for as long as the object lives. Mounting needs root.
class SmallTmpfs final {
public:
    SmallTmpfs(const QString &folder, const QString &size);
    ~SmallTmpfs();
    Q_DISABLE_COPY_MOVE(SmallTmpfs)

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }
    // What an unprivileged writer may still put there, and the whole size; -1 if not known.
    qint64 freeBytes() const;
    qint64 sizeBytes() const;
    // Read-only (or writable again) under whoever has files open there.
    bool remount(bool readOnly) const;

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};

} // namespace vantrel::test

// Skips, or fails where the tmpfs is required.
#define TMPFS_UNAVAILABLE(why)                                                                               \
    do {                                                                                                     \
        if (vantrel::test::tmpfsRequired())                                                                  \
            QFAIL(qPrintable(QStringLiteral("VANTREL_REQUIRE_TMPFS=1 but ") + (why)));                       \
        QSKIP(qPrintable(why));                                                                              \
    } while (false)

// The tmpfs is there, or the test skips (fails where it is required).
#define REQUIRE_TMPFS(disk)                                                                                  \
    do {                                                                                                     \
        if (::geteuid() != 0)                                                                                \
            TMPFS_UNAVAILABLE(QStringLiteral("mounting a tmpfs needs root"));                                \
        if (!(disk).isMounted())                                                                             \
            TMPFS_UNAVAILABLE(QStringLiteral("the tmpfs could not be mounted: ") + (disk).error());          \
    } while (false)
