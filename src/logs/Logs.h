#pragma once

#include "logs/StatusLog.h"

#include <QObject>

namespace vantrel {

class Clock;
class InstallFolder;
class UserDialogs;

// The status logs of both delivery paths, the error text and their files.
class Logs final : public QObject
{
    Q_OBJECT
public:
    Logs(Clock &clock, const InstallFolder &folder, UserDialogs &dialogs, QObject *parent = nullptr);

    StatusLog autoStatus;     // txtStatus2 (txtStatus21 is its second view)
    StatusLog manualStatus;   // txtStatusLog1
    StatusLog autoReplies;    // txtIncoming2
    StatusLog manualReplies;  // txtIncoming1
    StatusLog errorText;      // ErrorLogText, shown in txtError1

    // "date time" from the clock, as every log line starts.
    QString timeStamp() const;

    void addErrorLine(const QString &line);
    void showErrorLog();

    void saveManualLog();
    void saveAutoLog();
    void saveErrorLog();
    // All three, in the order every delivery end uses.
    void saveAll();

Q_SIGNALS:
    void errorLogShowRequested();

private:
    Clock &m_clock;
    const InstallFolder &m_folder;
    UserDialogs &m_dialogs;
};

} // namespace vantrel
