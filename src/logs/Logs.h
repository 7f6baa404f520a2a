#pragma once

#include "base/ControlState.h"
#include "base/TextFile.h"
#include "logs/StatusLog.h"

#include <QObject>
#include <QSet>

namespace vantrel {

class Clock;
class InstallFolder;
class UserDialogs;

// The status logs of both delivery paths, the error text and their files.
class Logs final : public QObject {
    Q_OBJECT
public:
    // A log file this large is cut (automatic and error log) or reported (manual log).
    static constexpr qint64 FileSizeLimit = 4000000;
    // The reply logs and the error text keep at most this many characters on
    // screen once their text is in a file; the files keep everything.
    static constexpr qsizetype ScreenTextLimit = 1048576;

    Logs(Clock &clock, const InstallFolder &folder, UserDialogs &dialogs, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(Logs)

    StatusLog autoStatus;
    StatusLog manualStatus;
    StatusLog autoReplies;
    StatusLog manualReplies;
    StatusLog errorText; // ErrorLogText
    // txtStatus21: the automatic status log as of its last session or no-connect line.
    StatusLogCopy autoStatusSecondView;
    // txtError1: the error text as the error log window shows it.
    StatusLogCopy errorWindowText;
    FlagState errorLogVisible;

    // "date time" from the clock, as every log line starts.
    QString timeStamp() const;

    void addErrorLine(const QString &line);
    void showErrorLog();
    void hideErrorLog();
    void copyAutoStatusToSecondView();

    // Each save appends to its file what its log gained since the save before.
    void saveManualLog();
    void saveAutoLog();
    void saveErrorLog();
    // All three, in the order every delivery end uses.
    void saveAll();

    // Operator actions.
    void saveAutoStatusAs(); // "Save Status Log"
    void saveErrorLogFromWindow(); // "Save Error Log": overwrites the file after asking
    void clearErrorLog();

    QString manualLogPath() const;
    QString autoLogPath() const;
    QString errorLogPath() const;
    // The dated copy of a log file for today: "MVAutoLog1" + mmddyyyy + ".txt".
    QString datedPath(const QString &baseName) const;

    ActionState saveAutoStatusButton;
    ActionState clearAutoStatusButton;
    ActionState clearAutoRepliesButton;
    ActionState clearManualStatusButton;
    ActionState clearManualRepliesButton;
    ActionState saveErrorLogButton;
    ActionState clearErrorLogButton;
    ActionState hideErrorLogButton;

    // The page buttons the operator lock disables and enables (not the error log window's).
    QList<ActionState *> lockableButtons();

Q_SIGNALS:
    void errorLogShowRequested();
    // A log file could not be written (once, until it is written again); the
    // line is in the error text already. Its unsaved text waits for the next save.
    void saveFailed(const QString &line);
    // A log file that could not be written has been written again.
    void savedAgain(const QString &line);

private:
    // Appends what the log gained since its last save; false if the file refused it.
    bool appendUnsaved(StatusLog &log, const QString &path);
    // Moves a full log file onto the end of today's dated copy and starts it
    // again from one empty line. True once the file has been moved.
    bool rotate(const QString &path, const QString &baseName);
    // Says when a file starts failing and when it is written again.
    bool reportWrite(const QString &path, const TextFile::WriteResult &result);
    // Appends, then cuts a full file; true when the log's screen may be emptied.
    bool saveAndCut(StatusLog &log, const QString &path, const QString &baseName);
    // Every reply line has its twin in the status log of its path: once that
    // log is in its file, the reply log keeps only its newest part.
    static void boundReplies(const StatusLog &statusLog, StatusLog &replies);

    Clock &m_clock;
    const InstallFolder &m_folder;
    UserDialogs &m_dialogs;
    // The manual log file was over the size limit at the last save.
    bool m_manualLogOversize = false;
    // The files whose last write failed.
    QSet<QString> m_failing;
};

} // namespace vantrel
