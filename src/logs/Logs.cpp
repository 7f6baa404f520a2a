#include "logs/Logs.h"

#include "shell/Clock.h"
#include "shell/InstallFolder.h"
#include "shell/TextFile.h"
#include "shell/UserDialogs.h"

namespace vantrel {

Logs::Logs(Clock &clock, const InstallFolder &folder, UserDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_folder(folder)
    , m_dialogs(dialogs)
{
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
    Q_EMIT errorLogShowRequested();
}

// Simple appends until the size limit and rotation land with the log files.
void Logs::saveManualLog()
{
    TextFile::append(m_folder.path(QStringLiteral("MV/MVManLog1.txt")), TextFile::printed(manualStatus.text()));
}

void Logs::saveAutoLog()
{
    TextFile::append(m_folder.path(QStringLiteral("MV/MVAutoLog1.txt")), TextFile::printed(autoStatus.text()));
}

void Logs::saveErrorLog()
{
    TextFile::append(m_folder.path(QStringLiteral("MV/MVErrorLog1.txt")), TextFile::printed(errorText.text()));
}

void Logs::saveAll()
{
    saveManualLog();
    saveAutoLog();
    saveErrorLog();
}

} // namespace vantrel
