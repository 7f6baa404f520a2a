#pragma once

#include "base/ConsoleLog.h"

#include <QObject>
#include <QString>

namespace vantrel {

class Logs;
class UserDialogs;

// Where a line of the relay's own goes. An error line must outlive a crash and
// reach an unattended run's console; a status line goes where the operator
// reads the automatic path's news. One place decides, so no part forgets one.
class Reporter final : public QObject {
    Q_OBJECT
public:
    Reporter(Logs &logs, UserDialogs &dialogs, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(Reporter)

    // The line goes to the error text, at once to its file, and to the console.
    void reportError(const QString &line);
    // A part that wrote its line in the error text itself: the text is saved
    // and the line goes to the console with the part's prefix.
    void reportLoggedError(const QString &prefix, const QString &line);
    // The line goes to the automatic status log and to the console.
    void reportStatus(const QString &line);
    // A start-up notice goes to the error log and is shown without waiting for
    // anyone: the port opens whether or not it has been read.
    void reportStartupNotice(const QString &title, const QString &text);

Q_SIGNALS:
    // A line an unattended run must show on its console, at its priority.
    void noticeReported(const QString &line, vantrel::LogPriority priority);

private:
    Logs &m_logs;
    UserDialogs &m_dialogs;
};

} // namespace vantrel
