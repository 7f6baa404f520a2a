#pragma once

#include <QList>
#include <QString>

namespace vantrel {

class InstallFolder;

// The program's data files, in the order start-up handles them.
struct DataFile {
    int number;
    const char *relativePath; // below the installation folder
    bool critical; // absence ends the program
    const char *initialContent; // written when missing; nullptr = never created
};

namespace DataFiles {

enum FileNumber {
    Recipients = 1,
    Groups,
    Automatic,
    Settings,
    ManLog,
    AutoLog,
    ErrorLog,
    AdminPassword,
    Mv2,
    Mv3,
    DurationSettings,
    EmailSettings,
    Instructions
};

const QList<DataFile> &table();
const DataFile &file(int number);
QString path(const InstallFolder &folder, int number);

struct CheckResult {
    enum Level { Ok, Important, Critical };
    Level level = Ok;
    QString title; // the box title
    QString message; // the box text
    QStringList missing; // full paths still missing after creation
    // Set when the installation folder is read-only: said as an error line
    // when every file is there, the box text in place of a list when not.
    QString folderProblem;
};

// Creates the folders and any missing file 1 to 12, never rewriting one that
// exists, then reports what is still missing.
CheckResult check(const InstallFolder &folder);

// Where an installed copy of an operator's document is looked for when the
// installation folder has none: the package's data folder, then beside the
// program (a build run, or a package moved as a whole).
QStringList installedFolders();
// The first of `folders` that holds file `number` by its own name; empty when none does.
QString findInstalled(const QStringList &folders, int number);

inline const char *criticalTitle()
{
    return "Critical File Missing!";
}
inline const char *importantTitle()
{
    return "Important File Missing!";
}
inline const char *folderTitle()
{
    return "Installation Folder Not Available!";
}

} // namespace DataFiles
} // namespace vantrel
