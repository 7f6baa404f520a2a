#pragma once

#include "admin/AdminLock.h"
#include "admin/FunctionMenu.h"
#include "app/MainClock.h"
#include "app/PortAlarm.h"
#include "app/RelayStatus.h"
#include "app/Reporter.h"
#include "app/Shell.h"
#include "app/StartupLoader.h"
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

namespace vantrel {

class Clock;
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
    static constexpr int MainPage = Shell::MainPage;
    static constexpr int PageCount = Shell::PageCount;

    Core(Clock &clock, UserDialogs &dialogs, const QString &root, QObject *parent = nullptr);
    ~Core() override;
    Q_DISABLE_COPY_MOVE(Core)

    // Start-up up to the splash second. False when a critical file is missing:
    // the box has been shown and the program must end at once.
    bool start();

    Clock &clock() const { return m_clock; }
    UserDialogs &dialogs() const { return m_dialogs; }
    const InstallFolder &folder() const { return m_folder; }
    // What a watcher reads: port, last alert, queue, signs, counts.
    const RelayStatus &relayStatus() const { return m_relayStatus; }

    // One line for an unattended run's console: the port, the group, the folder.
    QString readyLine() const;

    // Pages, splash, main window and the ways out.
    Shell shell;
    ActionState settingsSaveButton; // the Settings page's save

    CommSettings commSettings;
    DurationSettings durationSettings;
    EmailSettings emailSettings;
    EmailSuppression emailSuppression { m_clock }; // the no-e-mail mark after a clock update
    MainClock mainClock;
    // Loud while the receive port is not open.
    PortAlarm portAlarm { m_clock };

    // Lists and queues owned by their subsystems.
    // Recipients and groups.
    RecipientList recipientEditList { true }; // CreateRecipient: recipients
    RecipientList groupEditList { true }; // CreateRecipient: groups
    RecipientList recipientPickList; // Send Ethernet: recipients to pick
    RecipientList groupPickList; // Send Ethernet: groups to pick
    RecipientList outgoingList; // Send Ethernet: the signs a manual send goes to
    RecipientList automaticList; // Send Automatic: the automatic group
    Recipients recipients; // their loaders, files and actions
    IncomingBuffer incomingBuffer;
    QueueJournal queueJournal; // MV\MVQueue1.txt: the IncomingBuffer kept on disk
    Logs logs;
    // Where error and status lines go.
    Reporter reporter;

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

    // The data files and the queue's journal read at start.
    StartupLoader startupLoader;

    // A failure of a part that runs beside the core (the status endpoint): an
    // error line like the core's own.
    void reportFailure(const QString &line) { reporter.reportError(line); }
    // Its news: a status line like the core's own.
    void reportStatusLine(const QString &line) { reporter.reportStatus(line); }
    // An alert it queued (a CAP alert): the status shows it as the last alert.
    void noteAlertQueued(const QueueItem &alert);

    void saveCommSettings();
    void saveDurationSettings();
    void saveEmailSettings();

Q_SIGNALS:
    // The process should end with this status.
    void exitRequested(int status);
    // A line an unattended run must show on its console: the port's failures
    // and recoveries, the queue restored, readiness, each alert read and
    // acknowledged, how each was delivered; errors at error priority.
    void noticeReported(const QString &line, vantrel::LogPriority priority);
    // Start-up is over (the ready line was reported): a service manager may be told.
    void relayReady(const QString &readyLine);

private:
    // The splash second is over: the relay begins to listen.
    void handleMainWindowShown();
    void reportSettingsSave(const QString &path, const TextFile::WriteResult &result);
    void wireShell();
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

    RelayStatus m_relayStatus;
    int m_restoredItems = 0;
};

} // namespace vantrel
