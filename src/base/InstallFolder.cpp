/*
 * Maps relative names to paths under an installation root and tells whether a folder takes new
 * files. path() turns backslashes into slashes and passes the joined path to
 * resolveCaseInsensitive(), which walks it one component at a time and matches existing entries
 * regardless of case. writeProblem() tests a folder by really creating and deleting a probe file.
 * isReadOnlyReason() compares that result with the texts for three errno values.
 */
#include "base/InstallFolder.h"

#include "base/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel {

InstallFolder::InstallFolder(const QString &root)
    : m_root(QDir::cleanPath(root))
{
}

QString InstallFolder::defaultRoot()
{
    const QString fromEnv = qEnvironmentVariable("VANTREL_ROOT");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);
#ifdef Q_OS_WIN
    return QStringLiteral("c:/Program Files/Morvane/Vantrel");
#else
    return QDir::homePath() + QStringLiteral("/.local/share/Morvane/Vantrel");
#endif
}

QString InstallFolder::path(const QString &relative) const
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return resolveCaseInsensitive(m_root + QLatin1Char('/') + rel);
}

QString InstallFolder::display(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString InstallFolder::writeProblem(const QString &folder)
{
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.vantrel-write-test"));
    // O_NOFOLLOW makes the probe fail rather than write through a symbolic link at that name;
    // O_CLOEXEC keeps the descriptor from started programs.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return TextFile::errnoText(errno);
    ::close(fd);
    ::unlink(probe.constData());
    return {};
}

bool InstallFolder::isReadOnlyReason(const QString &reason)
{
    // Works because writeProblem() builds its reason with the same errnoText(), so the strings
    // match exactly.
    return reason == TextFile::errnoText(EROFS) || reason == TextFile::errnoText(EACCES)
        || reason == TextFile::errnoText(EPERM);
}

QString resolveCaseInsensitive(const QString &absolutePath)
{
    const QString clean = QDir::cleanPath(absolutePath);
    // A path that exists as spelled needs no directory listings.
    if (QFileInfo::exists(clean))
        return clean;
    const QStringList parts = clean.split(QLatin1Char('/'));
    // Splitting "/x" gives {"", "x"}, so the walk rebuilds "/x" from an empty first part.
    QString current = parts.value(0); // "" for "/x", "c:" on Windows
    bool resolving = true;
    for (int i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part.isEmpty())
            continue;
        QString next = current + QLatin1Char('/') + part;
        // Once one component is missing, every later one is appended as given: there is no folder
        // left to list.
        if (resolving && !QFileInfo::exists(next)) {
            const QDir dir(current.isEmpty() ? QStringLiteral("/") : current);
            const QStringList entries
                = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            bool found = false;
            for (const QString &entry : entries) {
                // The first entry that matches regardless of case wins when a folder holds several
                // such spellings.
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = current + QLatin1Char('/') + entry;
                    found = true;
                    break;
                }
            }
            resolving = found;
        }
        current = next;
    }
    // Only "/" itself leaves current empty, since its parts are all empty.
    return current.isEmpty() ? QStringLiteral("/") : current;
}

} // namespace vantrel
