#pragma once

#include "admin/AdminLock.h"
#include "admin/FunctionMenu.h"
#include "app/MainClock.h"
#include "app/PortAlarm.h"
#include "app/RelayStatus.h"
#include "base/ConsoleLog.h"
#include "base/ControlState.h"
#include "base/InstallFolder.h"
#include "delivery/AutomaticDelivery.h"
#include "delivery/ManualDelivery.h"
#include "logs/Logs.h"
#include "notify/EmailPaging.h"
#include "notify/EmailSettings.h"
#include "notify/EmailSuppression.h"
#include "notify/FtpClient.h"
#include "notify/WavRecorder.h"
#include "queue/IncomingBuffer.h"
#include "queue/QueueJournal.h"
#include "recipients/RecipientList.h"
#include "recipients/Recipients.h"
#include "schedule/DurationSettings.h"
#include "schedule/DurationTimer.h"
#include "schedule/SignClockUpdate.h"
#include "serial/CommPort.h"
#include "serial/CommSettings.h"
#include "serial/ReceiveLoop.h"
#include "serial/SerialLink.h"
#include "sign/Composer.h"

#include <QObject>
#include <array>

namespace vantrel {

class Clock;
class Timer;
class UserDialogs;

// The whole system without its windows: every subsystem, wired together.
// The windows bind to its members; headless runs it alone.
class Core final : public QObject {
    Q_OBJECT
    // First, so every subsystem below can be built on them.
    Clock &m_clock;
    UserDialogs &m_dialogs;
    InstallFolder m_folder;

public:
    static constexpr int MainPage = 7;
    static constexpr int PageCount = 12;

    Core(Clock &clock, UserDialogs &dialogs, const QString &root, QObject *parent = nullptr);
    ~Core() override;
    Q_DISABLE_COPY_MOVE(Core)

    // Start-up up to the splash second. False when a critical file is missing:
    // the box has been shown and the program must end at once.
    bool start();
    // Closes the comm port and asks the process to end.
    void exitProcedure();
    // Exit button of page `page`: only the Main page's really exits, once the operator says Stop.
    void exitButton(int page);
    // Asks the operator before the relay stops: true for Stop. The ways out
    // nobody sits at (a headless run, a termination signal) do not ask.
    bool confirmExit();

    Clock &clock() const { return m_clock; }
    UserDialogs &dialogs() const { return m_dialogs; }
    const InstallFolder &folder() const { return m_folder; }
    // What a watcher reads: port, last alert, queue, signs, counts.
    const RelayStatus &relayStatus() const { return m_relayStatus; }

    static QStringList pageCaptions();
    // One line for an unattended run's console: the port, the group, the folder.
    QString readyLine() const;

    // Shell state.
    ChoiceState currentPage; // the main window's tab
    FlagState splashVisible;
    ActionState splashExitButton; // cmdFlashExit1
    FlagState mainWindowVisible;
    TextState instructions; // rtxtInstructions1, as HTML
    // Where the installed instructions are looked for when the folder has none.
    QStringList installedDocumentFolders;
    std::array<ActionState, PageCount> exitButtons; // cmdExitArray1, one per page
    ActionState settingsSaveButton; // cmdSettingsSave1

    CommSettings commSettings;
    DurationSettings durationSettings;
    EmailSettings emailSettings;
    EmailSuppression emailSuppression { m_clock }; // the no-e-mail mark after a clock update
    MainClock mainClock;
    // Loud while the receive port is not open.
    PortAlarm portAlarm { m_clock };

    // Lists and queues owned by their subsystems.
    // Recipients and groups.
    RecipientList recipientEditList { true }; // lstRecipient1
    RecipientList groupEditList { true }; // lstGroup1
    RecipientList recipientPickList; // lstTab2Recipient1
    RecipientList groupPickList; // lstTab2Group1
    RecipientList outgoingList; // lstTab2Outgoing1
    RecipientList automaticList; // lstTab5Group1
    Recipients recipients; // their loaders, files and actions
    IncomingBuffer incomingBuffer;
    QueueJournal queueJournal; // MV\MVQueue1.txt: the IncomingBuffer kept on disk
    Logs logs;

    // Sign command composition: the Create Msg and Control Msg pages, the
    // run-page-X-times dialog and the command Continue puts on the send pages.
    Composer composer;

    // Serial alert intake: the comm port, its operator controls and the receive loop.
    CommPort commPort;
    SerialLink serialLink;
    ReceiveLoop receiveLoop;

    // Ethernet delivery to signs: the automatic and the manual path.
    AutomaticDelivery automaticDelivery;
    ManualDelivery manualDelivery;

    // The function buttons of the pages and the operator lock of the Main page.
    FunctionMenu functionMenu;
    AdminLock adminLock;

    // The FTP client of the ftp transfer page and the automatic upload after an alert.
    FtpClient ftpClient;

    // Notifications: WAV recording of alert audio and e-mail paging.
    WavRecorder wavRecorder;
    EmailPaging emailPaging;

    // Scheduling: the duration page and the daily update of the signs' clocks.
    DurationTimer durationTimer;
    SignClockUpdate signClockUpdate;

    // A failure of a part that runs beside the core (the status endpoint): an
    // error line like the core's own.
    void reportFailure(const QString &line) { reportError(line); }
    // Its news: a status line like the core's own.
    void reportStatusLine(const QString &line) { reportStatus(line); }
    // An alert it queued (a CAP alert): the status shows it as the last alert.
    void noteAlertQueued(const QueueItem &alert);

    void saveCommSettings();
    void saveDurationSettings();
    void saveEmailSettings();

Q_SIGNALS:
    void mainWindowShown();
    // The process should end with this status.
    void exitRequested(int status);
    // A line an unattended run must show on its console: the port's failures
    // and recoveries, the queue restored, readiness, each alert read and
    // acknowledged, how each was delivered; errors at error priority.
    void noticeReported(const QString &line, vantrel::LogPriority priority);
    // Start-up is over (the ready line was reported): a service manager may be told.
    void relayReady(const QString &readyLine);

private:
    // False when the installation folder cannot be made: the box has been shown.
    bool makeInstallFolder();
    void dataFileCheckAndLoad();
    // A start-up notice goes to the error log and is shown without waiting for
    // anyone: the port opens whether or not it has been read.
    void reportStartupNotice(const QString &title, const QString &text);
    void loadInstructions();
    // Items an earlier run left in the queue's journal are queued again.
    void restoreQueue();
    void handleSplashTimeout();
    void reportSettingsSave(const QString &path, const TextFile::WriteResult &result);
    void wireComposer();
    void wireSerial();
    void wireDelivery();
    void wireFunctionMenu();
    void wireAdminLock();
    void wireNotify();
    void wireSchedule();
    void wireStatus();
    // The automatic group's signs as the board shows them, in list order.
    QVector<SignTile> groupTiles() const;
    // The line goes to the error text, at once to its file, and to the console.
    void reportError(const QString &line);
    // The line goes to the automatic status log and to the console.
    void reportStatus(const QString &line);

    RelayStatus m_relayStatus;
    Timer *m_splashTimer;
    int m_restoredItems = 0;
    bool m_exiting = false;
};

} // namespace vantrel
