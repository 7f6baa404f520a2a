/*
 * Defines the program's thirteen data files as one table, numbered from 1, and turns a file number
 * into its path under an installation folder. check() runs at start-up in two passes: it creates
 * the folders and any missing file that has initial content, then walks the table again and builds
 * the box title and text from what is still missing. A read-only root or MV folder can take over
 * the box when a critical file is missing. installedFolders() and findInstalled() look for a
 * shipped copy of a file outside the installation folder.
 */
#include "app/DataFiles.h"

#include "base/InstallFolder.h"
#include "base/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantrel::DataFiles {

const QList<DataFile> &table()
{
    // Built once on first call. Each row's number is one more than its index, which file() relies
    // on; the numbers match the FileNumber enum.
    static const QList<DataFile> files {
        { 1, "MVRecipients1.txt", true, "\r\n" },
        { 2, "MVGroups1.txt", true, "\r\n" },
        { 3, "MVAutomatic1.txt", true, "\r\n" },
        { 4, "MV/MVSettings1.txt", true, "\r\n" },
        { 5, "MV/MVManLog1.txt", true, "\r\n" },
        { 6, "MV/MVAutoLog1.txt", true, "\r\n" },
        { 7, "MV/MVErrorLog1.txt", true, "\r\n" },
        { 8, "MV/MV1.txt", true, "***\r\n" },
        { 9, "MV/MV2.txt", true, "\r\n" },
        { 10, "MV/MV3.txt", true, "\r\n" },
        { 11, "MV/MVDurationSettings1.txt", true, "\r\n" },
        { 12, "MV/MVEmailSettings1.txt", true, "\r\n" },
        { 13, "VantrelInstructions.rtf", false, nullptr },
    };
    return files;
}

const DataFile &file(int number)
{
    // Numbers are 1-based: number 1 is the row at index 0, and 13 is the last row.
    return table().at(number - 1);
}

QString path(const InstallFolder &folder, int number)
{
    return folder.path(QLatin1String(file(number).relativePath));
}

CheckResult check(const InstallFolder &folder)
{
    CheckResult result;
    QString message = QStringLiteral("Critical file(s) are missing!") + crlf()
        + QStringLiteral("Use Notepad to create the below file(s) and then reopen this program:") + crlf();

    // The folders come first because files such as "MV/MVSettings1.txt" cannot be created in a
    // folder that does not exist yet.
    QDir().mkpath(folder.root());
    QDir().mkpath(folder.path(QStringLiteral("MV")));
    QDir().mkpath(folder.path(QStringLiteral("Mvemail1")));

    for (const DataFile &f : table()) {
        // Rows with no initial content, here only the instructions file, are never created and can
        // only be reported missing.
        if (!f.initialContent)
            continue;
        const QString p = path(folder, f.number);
        if (QFileInfo::exists(p))
            continue;
        // New files only: an existing file is never rewritten by start-up.
        QFile out(p);
        // NewOnly fails when the file already exists, so a file that appears between the exists()
        // test and here is left alone. A failed open leaves the file missing for the second pass
        // to report.
        if (out.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
            // The two settings files opened this way are set to read/write for their owner only,
            // before their first bytes are written.
            if (f.number == EmailSettings || f.number == AdminPassword)
                out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            out.write(f.initialContent);
        }
    }

    QString importantPath;
    // A second pass, so the report lists only what the first pass could not create. Critical
    // outranks Important and is never lowered by a later row.
    for (const DataFile &f : table()) {
        const QString p = path(folder, f.number);
        if (QFileInfo::exists(p))
            continue;
        result.missing << p;
        if (f.critical) {
            result.level = CheckResult::Critical;
            message += InstallFolder::display(p) + crlf();
        } else {
            if (result.level != CheckResult::Critical)
                result.level = CheckResult::Important;
            importantPath = InstallFolder::display(p);
            message += importantPath + crlf();
        }
    }
    // Important keeps only the last non-critical path, which is the instructions file in this
    // table. Any other level uses the header plus the list. The title is the critical one unless
    // the level is Important.
    result.message = result.level == CheckResult::Important ? importantPath : message;
    result.title = QLatin1String(result.level == CheckResult::Important ? importantTitle() : criticalTitle());

    // A folder nothing can be made in is named as such: the files it lacks are
    // only what follows from that.
    for (const QString &folderPath : { folder.root(), folder.path(QStringLiteral("MV")) }) {
        if (!QFileInfo(folderPath).isDir())
            continue;
        const QString reason = InstallFolder::writeProblem(folderPath);
        // Only a reason that InstallFolder classes as read-only counts. The root is checked before
        // MV, and the first match ends the loop.
        if (reason.isEmpty() || !InstallFolder::isReadOnlyReason(reason))
            continue;
        result.folderProblem
            = QStringLiteral("The installation folder ") + InstallFolder::display(folderPath)
            + QStringLiteral(" is read-only: ") + reason
            + QStringLiteral(
                  ". Nothing can be saved there; set VANTREL_ROOT to a folder this program may write.");
        break;
    }
    // A read-only folder replaces the file list only when a critical file is missing. Otherwise it
    // stays in folderProblem alone.
    if (!result.folderProblem.isEmpty() && result.level == CheckResult::Critical) {
        result.title = QLatin1String(folderTitle());
        result.message = result.folderProblem;
    }
    return result;
}

QStringList installedFolders()
{
    QStringList folders;
#ifdef VANTREL_DATA_DIR
    folders << QStringLiteral(VANTREL_DATA_DIR);
#endif
    // applicationDirPath() needs the application object, so without one only the build-time data
    // folder, if defined, is listed.
    if (QCoreApplication::instance()) {
        const QString program = QCoreApplication::applicationDirPath();
        folders << QDir::cleanPath(program + QStringLiteral("/../share/vantrel")) << program;
    }
    // Keeps the first occurrence, so the search order of the remaining folders stays the same.
    folders.removeDuplicates();
    return folders;
}

QString findInstalled(const QStringList &folders, int number)
{
    // Only the last path part is matched: "MV/MVSettings1.txt" is looked for as "MVSettings1.txt"
    // directly in each folder.
    const QString name = QFileInfo(QLatin1String(file(number).relativePath)).fileName();
    for (const QString &folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(name));
        if (candidate.isFile() && candidate.isReadable())
            return candidate.absoluteFilePath();
    }
    return {};
}

} // namespace vantrel::DataFiles
