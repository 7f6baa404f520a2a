#include "logs/Logs.h"

#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"

#include <QFile>
#include <QFileInfo>

namespace vantrel {

namespace {

const QLatin1String noConnectMark("**ERROR-UNable to make connection.");

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

} // namespace

Logs::Logs(Clock &clock, const InstallFolder &folder, UserDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_folder(folder)
    , m_dialogs(dialogs)
{
    // The window's text follows every line added to the error text.
    connect(&errorText, &LogText::changed, this, [this] { errorWindowText.copy(errorText); });
    // The second view takes its copy after session lines and the no-connect line only.
    connect(&autoStatus, &StatusLog::sessionLineAdded, this, &Logs::copyAutoStatusToSecondView);
    connect(&autoStatus, &StatusLog::stateLineAdded, this, [this](const QString &line) {
        if (line.contains(noConnectMark))
            copyAutoStatusToSecondView();
    });

    connect(&saveAutoStatusButton, &ActionState::triggered, this, &Logs::saveAutoStatusAs);
    connect(&clearAutoStatusButton, &ActionState::triggered, &autoStatus, &StatusLog::clear);
    connect(&clearAutoRepliesButton, &ActionState::triggered, &autoReplies, &StatusLog::clear);
    connect(&clearManualStatusButton, &ActionState::triggered, &manualStatus, &StatusLog::clear);
    connect(&clearManualRepliesButton, &ActionState::triggered, &manualReplies, &StatusLog::clear);
    connect(&saveErrorLogButton, &ActionState::triggered, this, &Logs::saveErrorLogFromWindow);
    connect(&clearErrorLogButton, &ActionState::triggered, this, &Logs::clearErrorLog);
    connect(&hideErrorLogButton, &ActionState::triggered, this, &Logs::hideErrorLog);
}

QList<ActionState *> Logs::lockableButtons()
{
    return { &saveAutoStatusButton, &clearAutoStatusButton, &clearAutoRepliesButton, &clearManualStatusButton,
             &clearManualRepliesButton };
}

QString Logs::timeStamp() const
{
    return logTimeStamp(m_clock.now());
}

void Logs::addErrorLine(const QString &line)
{
    errorText.addStateLine(line);
}

void Logs::showErrorLog()
{
    errorLogVisible.setChecked(true);
    Q_EMIT errorLogShowRequested();
}

void Logs::hideErrorLog()
{
    errorLogVisible.setChecked(false);
}

void Logs::copyAutoStatusToSecondView()
{
    autoStatusSecondView.copy(autoStatus);
}

QString Logs::manualLogPath() const
{
    return m_folder.path(QStringLiteral("MV/MVManLog1.txt"));
}

QString Logs::autoLogPath() const
{
    return m_folder.path(QStringLiteral("MV/MVAutoLog1.txt"));
}

QString Logs::errorLogPath() const
{
    return m_folder.path(QStringLiteral("MV/MVErrorLog1.txt"));
}

QString Logs::datedPath(const QString &baseName) const
{
    return m_folder.path(QStringLiteral("MV/") + baseName
                         + m_clock.now().date().toString(QStringLiteral("MMddyyyy"))
                         + QStringLiteral(".txt"));
}

bool Logs::reportWrite(const QString &path, const TextFile::WriteResult &result)
{
    if (result) {
        if (m_failing.remove(path))
            Q_EMIT savedAgain(QStringLiteral("The log file ") + InstallFolder::display(path)
                              + QStringLiteral(" is written again."));
        return true;
    }
    // One line while the file keeps failing: the error log may be the file that fails.
    if (m_failing.contains(path))
        return false;
    m_failing.insert(path);
    const QString line = QStringLiteral("**ERROR-The log file ") + InstallFolder::display(path)
        + QStringLiteral(" could not be written: ") + result.reason
        + QStringLiteral(". Its text is kept and written at the next save.");
    addErrorLine(timeStamp() + QLatin1Char(' ') + line);
    Q_EMIT saveFailed(line);
    return false;
}

bool Logs::appendUnsaved(StatusLog &log, const QString &path)
{
    if (!log.hasUnsaved())
        return true;
    const TextFile::WriteResult result = TextFile::append(path, TextFile::printed(log.unsavedText()));
    if (result)
        log.markSaved();
    // After the mark: a line this adds is new text for the next save.
    return reportWrite(path, result);
}

bool Logs::rotate(const QString &path, const QString &baseName)
{
    // Nothing is dropped: the whole file goes onto the end of today's copy, and
    // the file starts again only once the copy holds it.
    const auto held = TextFile::readBytes(path);
    if (!held)
        return false;
    const QString dated = datedPath(baseName);
    if (!reportWrite(dated, TextFile::append(dated, fromBytes(*held))))
        return false;
    return reportWrite(path, TextFile::save(path, TextFile::printed(QString())));
}

void Logs::saveManualLog()
{
    const QString path = manualLogPath();
    appendUnsaved(manualStatus, path);
    boundReplies(manualStatus, manualReplies);
    const bool oversize = fileSize(path) >= FileSizeLimit;
    const bool crossed = oversize && !m_manualLogOversize;
    m_manualLogOversize = oversize;
    if (!crossed)
        return;
    // Saves run at the end of every delivery: the warning comes once each time
    // the file grows over the limit, and only after the delivery has finished
    // its work, never as a box it waits on.
    const QString text = QStringLiteral("The file size of '") + InstallFolder::display(path)
        + QStringLiteral("' ")
        + QStringLiteral("Exceeds 4 Meg (4000 KB). Save or delete the contents of this file "
                         "to avoid progam performance")
        + QStringLiteral(" problems!");
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            m_dialogs.notice(MessageIcon::Information, QStringLiteral("MVManLog1.txt is getting too large!"),
                             text);
        },
        Qt::QueuedConnection);
}

bool Logs::saveAndCut(StatusLog &log, const QString &path, const QString &baseName)
{
    appendUnsaved(log, path);
    if (fileSize(path) < FileSizeLimit)
        return false;
    // The screen may be emptied only when all it shows is safely in a file.
    return rotate(path, baseName) && !log.hasUnsaved();
}

void Logs::boundReplies(const StatusLog &statusLog, StatusLog &replies)
{
    if (statusLog.hasUnsaved())
        return;
    replies.markSaved();
    replies.keepNewestSaved(ScreenTextLimit);
}

void Logs::saveAutoLog()
{
    const bool cut = saveAndCut(autoStatus, autoLogPath(), QStringLiteral("MVAutoLog1"));
    boundReplies(autoStatus, autoReplies);
    if (cut)
        autoStatus.clear();
}

void Logs::saveErrorLog()
{
    // Only the window is emptied; the error text keeps its newest part, and
    // its next line shows that again. The window follows the shortened text,
    // so it is emptied after.
    const bool cut = saveAndCut(errorText, errorLogPath(), QStringLiteral("MVErrorLog1"));
    errorText.keepNewestSaved(ScreenTextLimit);
    if (cut)
        errorWindowText.clear();
}

void Logs::saveAll()
{
    saveManualLog();
    saveAutoLog();
    saveErrorLog();
}

void Logs::saveAutoStatusAs()
{
    const QString fileName = m_dialogs.saveFileName(QStringLiteral("Save Status Log"),
                                                    m_folder.path(QStringLiteral("DataFiles")),
                                                    QStringLiteral("Text (*.txt)|*.txt| All(*.*)|*.*"));
    if (fileName.isEmpty())
        return;
    if (const auto result = TextFile::save(fileName, TextFile::printed(autoStatus.text())); !result)
        showSaveFailed(m_dialogs, fileName, result.reason);
}

void Logs::saveErrorLogFromWindow()
{
    if (!m_dialogs.confirm(
            QStringLiteral("Caution - About to overwrite the error log."),
            QStringLiteral("You are about to overwrite the Error Log. Do you want to continue?")))
        return;
    const QString path = errorLogPath();
    // A file that could not be written is not reported as saved.
    if (const auto result = TextFile::save(path, TextFile::printed(errorWindowText.text())); !result) {
        showSaveFailed(m_dialogs, path, result.reason);
        return;
    }
    // The window shows the whole error text unless a cut emptied it, and then
    // everything was already in the files.
    errorText.markSaved();
    m_dialogs.message(MessageIcon::Information, QStringLiteral("Error Log Has Been Saved."),
                      QStringLiteral("The Error Log has been saved to ") + InstallFolder::display(path));
}

void Logs::clearErrorLog()
{
    errorText.clear();
    errorWindowText.clear();
}

} // namespace vantrel
