#include "app/Reporter.h"

#include "base/TextFile.h"
#include "base/UserDialogs.h"
#include "logs/Logs.h"

namespace vantrel {

Reporter::Reporter(Logs &logs, UserDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_logs(logs)
    , m_dialogs(dialogs)
{
}

void Reporter::reportError(const QString &line)
{
    m_logs.addErrorLine(m_logs.timeStamp() + QLatin1Char(' ') + line);
    // Kept even if the program is ended before the next delivery saves the logs.
    m_logs.saveErrorLog();
    Q_EMIT noticeReported(line, LogPriority::Error);
}

void Reporter::reportLoggedError(const QString &prefix, const QString &line)
{
    m_logs.saveErrorLog();
    Q_EMIT noticeReported(prefix + line, LogPriority::Error);
}

void Reporter::reportStatus(const QString &line)
{
    m_logs.autoStatus.addStateLine(m_logs.timeStamp() + QLatin1Char(' ') + line);
    Q_EMIT noticeReported(line, LogPriority::Info);
}

void Reporter::reportStartupNotice(const QString &title, const QString &text)
{
    QString line = text;
    line.replace(crlf(), QStringLiteral(" "));
    m_logs.addErrorLine(m_logs.timeStamp() + QLatin1Char(' ') + title + QLatin1Char(' ') + line.trimmed());
    m_logs.saveErrorLog();
    // An unattended run prints the box as its console line.
    m_dialogs.notice(MessageIcon::Exclamation, title, text);
}

} // namespace vantrel
