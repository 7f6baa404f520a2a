/*
 * Reads what the relay needs before it takes alerts: the installation folder, the numbered data
 * files and the queue left by an earlier run. Config holds references to each part that receives a
 * text, so the loader keeps no data of its own beyond the instructions' search folders.
 * makeInstallFolder and dataFileCheckAndLoad return false after showing a box, and restoreQueue
 * returns how many items came back. Each data file is read as one whole text and handed to its
 * owner to parse. Problems that do not stop start-up go through the Reporter as error or status
 * lines.
 */
#include "app/StartupLoader.h"

#include "admin/AdminLock.h"
#include "app/DataFiles.h"
#include "app/Reporter.h"
#include "base/ControlState.h"
#include "base/InstallFolder.h"
#include "base/RtfReader.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"
#include "notify/EmailSettings.h"
#include "queue/IncomingBuffer.h"
#include "queue/QueueJournal.h"
#include "recipients/RecipientList.h"
#include "recipients/Recipients.h"
#include "schedule/DurationSettings.h"
#include "schedule/SignClockUpdate.h"
#include "serial/CommSettings.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace vantrel {

// installedDocumentFolders is public and starts from DataFiles; it is read when the data files are
// checked and when the instructions are looked up.
StartupLoader::StartupLoader(const Config &config, QObject *parent)
    : QObject(parent)
    , installedDocumentFolders(DataFiles::installedFolders())
    , m_config(config)
{
}

bool StartupLoader::makeInstallFolder()
{
    const QString root = m_config.folder.root();
    std::error_code error;
    // The error-code overload reports failure in error instead of throwing, and the name is
    // encoded with Qt's file-name encoding so the path matches the one QFileInfo checks.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(root).toStdString()), error);
    // Success is judged by the folder existing afterwards, not by error, so a folder that already
    // exists passes; error only words the box.
    if (QFileInfo(root).isDir())
        return true;
    const QString reason
        = error ? QString::fromLocal8Bit(error.message().c_str()) : QStringLiteral("unknown reason");
    m_config.dialogs.message(MessageIcon::Exclamation, QStringLiteral("Installation Folder Not Available!"),
                             QStringLiteral("The installation folder ") + InstallFolder::display(root)
                                 + QStringLiteral(" cannot be created: ") + reason
                                 + QStringLiteral(". Set VANTREL_ROOT to a folder this program may write."));
    return false;
}

bool StartupLoader::dataFileCheckAndLoad()
{
    const InstallFolder &folder = m_config.folder;
    Reporter &reporter = m_config.reporter;
    // Both pick lists start empty on every load.
    m_config.recipientPickList.clear();
    m_config.groupPickList.clear();

    const DataFiles::CheckResult check = DataFiles::check(folder);
    // A critical result stops before any file is read; lesser results only notify and loading goes
    // on.
    if (check.level == DataFiles::CheckResult::Critical) {
        m_config.dialogs.message(MessageIcon::Exclamation, check.title, check.message);
        return false;
    }
    // A folder problem is logged as an error but does not stop loading.
    if (!check.folderProblem.isEmpty())
        reporter.reportError(QStringLiteral("**ERROR-") + check.folderProblem);
    // Only the instructions are important: an installed copy stands in for them.
    if (check.level == DataFiles::CheckResult::Important
        && DataFiles::findInstalled(installedDocumentFolders, DataFiles::Instructions).isEmpty())
        reporter.reportStartupNotice(check.title, check.message);

    // A missing or unreadable file gives an empty text, so each owner receives empty input instead
    // of a failure.
    const auto read = [&folder](int number) {
        return TextFile::readWhole(DataFiles::path(folder, number)).value_or(QString());
    };

    // Recipient, group and automatic-group texts go to their loaders.
    m_config.recipients.fillRecipientLists(read(DataFiles::Recipients));
    m_config.recipients.fillGroupLists(read(DataFiles::Groups));
    m_config.recipients.fillAutomaticList(read(DataFiles::Automatic));

    CommSettings &comm = m_config.commSettings;
    const QString settingsText = read(DataFiles::Settings);
    comm.fileText.setText(settingsText);
    // fileText keeps the text as read, while read parses it; a port problem is reported and
    // loading still goes on.
    comm.read(settingsText);
    if (const QString problem = comm.portProblem(); !problem.isEmpty())
        reporter.reportError(problem);

    AdminLock &adminLock = m_config.adminLock;
    // The stored password is passed together with its file's path.
    adminLock.setStoredPassword(read(DataFiles::AdminPassword),
                                DataFiles::path(folder, DataFiles::AdminPassword));
    adminLock.loadAdminIds(folder.path(AdminLock::idsFile()));
    adminLock.restoreLockState(folder.path(AdminLock::stateFile()));

    const QString durationText = read(DataFiles::DurationSettings);
    m_config.durationSettings.fileText.setText(durationText);
    m_config.durationSettings.read(durationText);
    m_config.signClockUpdate.takeStartSettings();

    // A file made before it was kept private is made private now.
    EmailSettings::restrictToOwner(DataFiles::path(folder, DataFiles::EmailSettings));
    m_config.emailSettings.read(read(DataFiles::EmailSettings));

    loadInstructions();
    return true;
}

void StartupLoader::loadInstructions()
{
    QString path = DataFiles::path(m_config.folder, DataFiles::Instructions);
    // The folder's own copy wins; otherwise the installed folders are searched, and an empty path
    // from both leaves the page as it was.
    if (!QFileInfo::exists(path))
        path = DataFiles::findInstalled(installedDocumentFolders, DataFiles::Instructions);
    if (path.isEmpty())
        return;
    // An unreadable file leaves the page as it was; the bytes that are read go to the RTF reader
    // unchanged.
    if (const auto rtf = TextFile::readBytes(path))
        m_config.instructions.setText(RtfReader::toHtml(*rtf));
}

int StartupLoader::restoreQueue()
{
    const QueueJournal &journal = m_config.queueJournal;
    // The journal is attached before restore, which reads the earlier run's items through it.
    m_config.incomingBuffer.setJournal(&m_config.queueJournal);
    QString readError;
    const int restored = m_config.incomingBuffer.restore(&readError);
    // A read error comes back through readError, not through the return value.
    if (!readError.isEmpty())
        m_config.reporter.reportError(QStringLiteral("**ERROR-The queue file ")
                                      + InstallFolder::display(journal.path())
                                      + QStringLiteral(" could not be read: ") + readError
                                      + QStringLiteral("; no item was restored from it."));
    // Nothing restored gives no status line.
    if (restored > 0)
        m_config.reporter.reportStatus(
            QString::number(restored)
            + QStringLiteral(" queued item(s) restored from the last run; they are delivered first."));
    return restored;
}

} // namespace vantrel
