#include "app/Core.h"

#include "app/DataFiles.h"
#include "base/Clock.h"
#include "base/DescriptorLimit.h"
#include "base/RtfReader.h"
#include "base/SettingsText.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

// Construction order is the member order of Core.h, which the compiler keeps:
// the shell state and the settings records first, then each subsystem after
// every member it is given a reference to (the lists before their loaders, logs
// before delivery, the comm port before the serial link and the receive loop,
// the WAV recorder before e-mail paging). A constructor keeps what it is given
// and reads only members built before it; every connection is made in the body
// below, once all members exist. Where two slots hang on one signal, the wire* order below is their order.
namespace vantrel {

Core::Core(Clock &clock, UserDialogs &dialogs, const QString &root, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_dialogs(dialogs)
    , m_folder(root)
    , currentPage(pageCaptions())
    , mainClock(clock)
    , recipients(
          { recipientEditList, groupEditList, recipientPickList, groupPickList, outgoingList, automaticList },
          m_folder, dialogs)
    , queueJournal(m_folder.path(QStringLiteral("MV/MVQueue1.txt")))
    , logs(clock, m_folder, dialogs)
    , composer(clock, dialogs, m_folder)
    , serialLink({ clock, commPort, dialogs, composer.serialMessage })
    , receiveLoop({ clock, commPort, [this] { return serialLink.portIndex(); } })
    , automaticDelivery(clock, logs, incomingBuffer, automaticList)
    , manualDelivery(clock, logs, outgoingList)
    , adminLock(dialogs)
    , ftpClient({ clock, dialogs, m_folder, logs, emailSettings.ftpSite, emailSettings.userName,
                  emailSettings.password, emailSettings.ftp })
    , wavRecorder({ clock, m_folder, dialogs, emailSettings.wav })
    , emailPaging({ dialogs, m_folder, emailSettings, emailSuppression, wavRecorder })
    , durationTimer(clock, durationSettings, incomingBuffer)
    , signClockUpdate({ clock, dialogs, durationSettings, composer, incomingBuffer })
    , m_splashTimer(clock.createTimer(this))
{
    m_splashTimer->setInterval(1000);
    m_splashTimer->setSingleShot(true);
    connect(m_splashTimer, &Timer::timeout, this, &Core::handleSplashTimeout);
    wireComposer();
    wireSerial();
    wireDelivery();
    wireFunctionMenu();
    wireAdminLock();
    wireNotify();
    wireSchedule();
    wireStatus();
    connect(&mainClock, &MainClock::dutyFailureReported, this, &Core::reportError);
}

void Core::wireComposer()
{
    connect(&composer, &Composer::pageRequested, &currentPage, &ChoiceState::setIndex);
    // The reply of the sign to the new command appears in a fresh log.
    connect(&composer, &Composer::actionChosen, &logs.manualReplies, &StatusLog::clear);
}

void Core::wireDelivery()
{
    // The logs put a failed save in the error text themselves.
    connect(&logs, &Logs::saveFailed, this, &Core::noticeReported);
    connect(&logs, &Logs::savedAgain, this, &Core::reportStatus);
    mainClock.setDuty(MainClock::HoldOffTick, [this] { automaticDelivery.holdOffTick(); });
    // wireSerial() queued the alert first; slots run in the order they were connected.
    connect(&receiveLoop, &ReceiveLoop::alertReceived, &automaticDelivery, &AutomaticDelivery::dispatchAlert);
    connect(&receiveLoop, &ReceiveLoop::started, &automaticDelivery.path, &DeliveryPath::showSocketState);
    connect(&automaticDelivery, &AutomaticDelivery::groupWalkChanged, &receiveLoop, &ReceiveLoop::setHeld);
    connect(&automaticDelivery, &AutomaticDelivery::itemFinished, &receiveLoop, &ReceiveLoop::clearCount);
    // An unattended run's journal tells how each alert's delivery ended; the
    // status log keeps its own lines.
    connect(&automaticDelivery.path, &DeliveryPath::resultPublished, this,
            [this] { Q_EMIT noticeReported(automaticDelivery.path.result.text()); });
    connect(&incomingBuffer, &IncomingBuffer::itemsChanged, &automaticDelivery,
            &AutomaticDelivery::checkGroup);
    connect(&automaticList, &RecipientList::linesChanged, &automaticDelivery, &AutomaticDelivery::checkGroup);
    connect(&recipients, &Recipients::automaticGroupEmptied, &automaticDelivery,
            &AutomaticDelivery::handleGroupEmptied);
    connect(&automaticDelivery, &AutomaticDelivery::errorReported, this, &Core::reportError);
    // The message a manual send takes is the composer's outgoing message as it stands.
    connect(&manualDelivery.sendAction, &ActionState::triggered, &manualDelivery,
            [this] { manualDelivery.send(composer.outgoingText.text()); });
}

void Core::wireFunctionMenu()
{
    // Numbers not given an action here do nothing and show no button.
    FunctionMenu &menu = functionMenu;
    menu.setAction(0, [this] { logs.showErrorLog(); }); // "View Error Log"
    menu.setAction(1, [this] { adminLock.continueUnlock(); }); // "&Continue"
    menu.setAction(2, [this] { adminLock.lock(); }); // "&Lock Controls"
    menu.setAction(6, [this] { saveDurationSettings(); }); // Scheduler "Save Settings"
    menu.setAction(10, [this] { saveEmailSettings(); }); // email-paging "Save Settings"
    menu.setAction(15, [this] { saveEmailSettings(); }); // ftp transfer "Save Settings"
}

void Core::wireAdminLock()
{
    for (int page = 0; page < PageCount; ++page)
        connect(&exitButtons[page], &ActionState::triggered, this, [this, page] { exitButton(page); });
    connect(&settingsSaveButton, &ActionState::triggered, this, &Core::saveCommSettings);
    connect(&splashExitButton, &ActionState::triggered, this, &Core::exitProcedure);

    // Pages 0 to 6: the buttons with which an operator changes what reaches the signs.
    QList<ActionState *> lockSet = composer.lockableButtons() + recipients.lockableButtons()
        + logs.lockableButtons() + serialLink.lockableButtons();
    lockSet << &manualDelivery.sendAction << &manualDelivery.clearOutgoingAction
            << &incomingBuffer.deleteAction << &incomingBuffer.clearProcessAction << functionMenu.button(0)
            << &settingsSaveButton;
    for (int page = 0; page < MainPage; ++page)
        lockSet << &exitButtons[page];
    adminLock.setLockSet(lockSet);
    // A port choice opens the port and enables its buttons; an action choice
    // enables Control Msg's Continue.
    adminLock.setLockedChoices(
        { &serialLink.receivePortList, &serialLink.sendPortList, &composer.actionChoice });
    connect(&adminLock, &AdminLock::errorOccurred, this, &Core::reportError);
    connect(&adminLock, &AdminLock::statusReported, this, &Core::reportStatus);
}

void Core::wireNotify()
{
    mainClock.setDuty(MainClock::WavTick, [this] { wavRecorder.timerStep(); });
    connect(&receiveLoop, &ReceiveLoop::wavRecordRequested, &wavRecorder, &WavRecorder::startAlertRecording);
    connect(&receiveLoop, &ReceiveLoop::wavStopRequested, &wavRecorder, &WavRecorder::requestAlertStop);
    connect(&wavRecorder, &WavRecorder::recordingEnded, &emailPaging, &EmailPaging::handleRecordingEnded);
    // Each serial alert is paged once, at its arrival.
    connect(&automaticDelivery, &AutomaticDelivery::alertDispatched, &emailPaging,
            &EmailPaging::handOverAlert);
    connect(&automaticDelivery, &AutomaticDelivery::emailStatusRefreshRequested, &emailPaging,
            &EmailPaging::refreshStatus);
    connect(&emailPaging, &EmailPaging::errorOccurred, this, &Core::reportError);
    connect(&wavRecorder, &WavRecorder::errorOccurred, this, &Core::reportError);
    // The client puts its line in the error text itself.
    connect(&ftpClient, &FtpClient::failed, this, [this](const QString &message) {
        logs.saveErrorLog();
        Q_EMIT noticeReported(QStringLiteral("FTP ERROR-") + message);
    });
    // The upload sends the alert text, then the recording made for it.
    connect(&emailPaging, &EmailPaging::automaticFtpUploadRequested, &ftpClient,
            &FtpClient::startAutomaticFtpUpload);

    functionMenu.setAction(8, [this] { emailPaging.loadTestMessage(); }); // "Load Test Msg"
    functionMenu.setAction(9, [this] { emailPaging.sendTestMessage(); }); // "Send Test Msg"
    functionMenu.setAction(11, [this] { wavRecorder.play(); }); // "Play"
    functionMenu.setAction(12, [this] { wavRecorder.openWavFile(); }); // "Open Wav File"
    functionMenu.setAction(13, [this] { wavRecorder.startRecording(); }); // "Record Wav File"
    functionMenu.setAction(14, [this] { wavRecorder.stopRecording(); }); // "Stop"
}

void Core::wireSchedule()
{
    mainClock.setDuty(MainClock::DurationTick, [this] { durationTimer.tick(); });
    mainClock.setDuty(MainClock::AutoClockCheck, [this] { signClockUpdate.check(); });
    // The duration timer counts from when the item goes to the signs.
    connect(&automaticDelivery, &AutomaticDelivery::headDispatched, &durationTimer, &DurationTimer::check);
    // The closing command and the clock update go out without e-mail paging or duration check.
    connect(&durationTimer, &DurationTimer::closingCommandQueued, &automaticDelivery,
            &AutomaticDelivery::deliverBufferHead);
    connect(&signClockUpdate, &SignClockUpdate::itemQueued, &automaticDelivery,
            &AutomaticDelivery::deliverBufferHead);
    connect(&durationTimer, &DurationTimer::closingCommandSkipped, this, &Core::reportStatus);
    connect(&durationTimer, &DurationTimer::stopIgnored, this, &Core::reportStatus);
    connect(&signClockUpdate, &SignClockUpdate::updateStarted, &emailSuppression,
            &EmailSuppression::suppressForOneMinute);
    connect(&signClockUpdate, &SignClockUpdate::pageRequested, &currentPage, &ChoiceState::setIndex);

    // The Scheduler page's function buttons.
    functionMenu.setAction(3, [this] { mainClock.showCurrentTime(); }); // "Test"
    functionMenu.setAction(4, [this] { durationTimer.runTestMessage(); }); // "Run Test Msg"
    functionMenu.setAction(5, [this] { durationTimer.stopTimer(); }); // "Stop Timer"
    functionMenu.setAction(7, [this] { durationTimer.loadTestMessage(); }); // "Load Test Msg"
}

void Core::wireStatus()
{
    connect(&serialLink, &SerialLink::portStateChanged, &m_relayStatus, &RelayStatus::setPort);
    connect(&receiveLoop, &ReceiveLoop::alertRead, &m_relayStatus,
            [this] { m_relayStatus.noteAlertRead(m_clock.now()); });
    connect(&receiveLoop, &ReceiveLoop::alertReceived, &m_relayStatus, &RelayStatus::noteAlertAcknowledged);
    connect(&incomingBuffer, &IncomingBuffer::itemsChanged, &m_relayStatus,
            [this] { m_relayStatus.setQueueLength(incomingBuffer.count()); });
    connect(&automaticList, &RecipientList::linesChanged, &m_relayStatus,
            [this] { m_relayStatus.setGroup(groupTiles()); });
    connect(&automaticDelivery.path, &DeliveryPath::resultPublished, &m_relayStatus,
            [this](const DeliveryResult &ended) {
                m_relayStatus.noteDelivery(RelayStatus::Path::Automatic, ended, m_clock.now());
            });
    // The board follows each sign's judgement as it comes, not only the end.
    connect(&automaticDelivery.path, &DeliveryPath::deliveryStarted, &m_relayStatus,
            &RelayStatus::noteDeliveryStarted);
    connect(
        &automaticDelivery.path, &DeliveryPath::signJudged, &m_relayStatus,
        [this](const SignJudgement &judgement) { m_relayStatus.noteJudgement(judgement, m_clock.now()); });
    connect(&automaticDelivery.path, &DeliveryPath::progressChanged, &m_relayStatus,
            &RelayStatus::setDeliveryProgress);
    connect(&manualDelivery.path, &DeliveryPath::resultPublished, &m_relayStatus,
            [this](const DeliveryResult &ended) {
                m_relayStatus.noteDelivery(RelayStatus::Path::Manual, ended, m_clock.now());
            });
}

QVector<SignTile> Core::groupTiles() const
{
    QVector<SignTile> tiles;
    for (const RecipientEntry &entry : automaticList.recipients()) {
        if (!entry)
            continue;
        SignTile tile;
        tile.address = entry->address;
        tile.description = entry->description;
        tiles.append(tile);
    }
    return tiles;
}

Core::~Core() = default;

QStringList Core::pageCaptions()
{
    return { QStringLiteral("&Create Msg"),      QStringLiteral("C&ontrol Msg"),
             QStringLiteral("&Send Ethernet"),   QStringLiteral("S&endSerial"),
             QStringLiteral("Cre&ateRecipient"), QStringLiteral("&Se&nd Automatic"),
             QStringLiteral("Settings"),         QStringLiteral("&Main"),
             QStringLiteral("Scheduler"),        QStringLiteral("&email-paging"),
             QStringLiteral("ftp transfer"),     QStringLiteral("Instructions") };
}

bool Core::makeInstallFolder()
{
    const QString root = m_folder.root();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(root).toStdString()), error);
    if (QFileInfo(root).isDir())
        return true;
    const QString reason
        = error ? QString::fromLocal8Bit(error.message().c_str()) : QStringLiteral("unknown reason");
    m_dialogs.message(MessageIcon::Exclamation, QStringLiteral("Installation Folder Not Available!"),
                      QStringLiteral("The installation folder ") + InstallFolder::display(root)
                          + QStringLiteral(" cannot be created: ") + reason
                          + QStringLiteral(". Set VANTREL_ROOT to a folder this program may write."));
    m_exiting = true;
    Q_EMIT exitRequested(1);
    return false;
}

QString Core::readyLine() const
{
    const QVector<RecipientEntry> &entries = automaticList.recipients();
    const auto signs = std::count_if(entries.cbegin(), entries.cend(),
                                     [](const RecipientEntry &e) { return e.has_value(); });
    QString port = QStringLiteral("comm Port ") + QString::number(serialLink.portIndex() + 1)
        + QStringLiteral(" (") + CommPort::deviceName(serialLink.portIndex()) + QStringLiteral(") ");
    if (!commSettings.autoOpenOnLaunch())
        port = QStringLiteral("comm port not opened (auto-open is off)");
    else if (!serialLink.isReopening())
        port += QStringLiteral("open");
    else
        port += QStringLiteral("not open yet, tried again by itself");
    return QStringLiteral("Vantrel ready: ") + port + QStringLiteral(", automatic group of ")
        + QString::number(signs) + (signs == 1 ? QStringLiteral(" sign") : QStringLiteral(" signs"))
        + QStringLiteral(", installation folder ") + InstallFolder::display(m_folder.root());
}

bool Core::start()
{
    const DescriptorLimit descriptors = raiseDescriptorLimit();
    if (!makeInstallFolder())
        return false;
    if (descriptors.tooLow())
        reportError(QStringLiteral("**ERROR-the limit of open files is %1, below the %2 that a walk to "
                                   "every sign on both paths needs; raise it (LimitNOFILE=, ulimit -Hn).")
                        .arg(descriptors.hard)
                        .arg(DescriptorLimit::Needed));
    // Main-window preparation.
    automaticDelivery.path.prepareSlots();
    manualDelivery.path.prepareSlots();
    dataFileCheckAndLoad();
    if (m_exiting)
        return false;
    ftpClient.prepare();
    emailPaging.refreshStatus();
    restoreQueue();
    automaticDelivery.path.showSocketState();
    wavRecorder.prepare();

    // Splash preparation: the main window's first state.
    currentPage.setIndex(0);
    splashVisible.setChecked(true);
    mainClock.start();
    m_splashTimer->start();
    return true;
}

void Core::dataFileCheckAndLoad()
{
    recipientPickList.clear();
    groupPickList.clear();

    const DataFiles::CheckResult check = DataFiles::check(m_folder);
    if (check.level == DataFiles::CheckResult::Critical) {
        m_dialogs.message(MessageIcon::Exclamation, QLatin1String(DataFiles::criticalTitle()), check.message);
        m_exiting = true;
        Q_EMIT exitRequested(1);
        return;
    }
    if (check.level == DataFiles::CheckResult::Important)
        m_dialogs.message(MessageIcon::Exclamation, QLatin1String(DataFiles::importantTitle()),
                          check.message);

    const auto read = [this](int number) {
        return TextFile::readWhole(DataFiles::path(m_folder, number)).value_or(QString());
    };

    // Recipient, group and automatic-group texts go to their loaders.
    recipients.fillRecipientLists(read(DataFiles::Recipients));
    recipients.fillGroupLists(read(DataFiles::Groups));
    recipients.fillAutomaticList(read(DataFiles::Automatic));

    const QString settingsText = read(DataFiles::Settings);
    commSettings.fileText.setText(settingsText);
    commSettings.read(settingsText);
    if (const QString problem = commSettings.portProblem(); !problem.isEmpty())
        reportError(problem);

    adminLock.setStoredPassword(read(DataFiles::AdminPassword),
                                DataFiles::path(m_folder, DataFiles::AdminPassword));
    adminLock.loadAdminIds(m_folder.path(AdminLock::idsFile()));
    adminLock.restoreLockState(m_folder.path(AdminLock::stateFile()));

    const QString durationText = read(DataFiles::DurationSettings);
    durationSettings.fileText.setText(durationText);
    durationSettings.read(durationText);
    signClockUpdate.takeStartSettings();

    // A file made before it was kept private is made private now.
    const QString emailPath = DataFiles::path(m_folder, DataFiles::EmailSettings);
    EmailSettings::restrictToOwner(emailPath);
    emailSettings.read(read(DataFiles::EmailSettings));

    if (const auto rtf = TextFile::readBytes(DataFiles::path(m_folder, DataFiles::Instructions)))
        instructions.setText(RtfReader::toHtml(*rtf));
}

void Core::handleSplashTimeout()
{
    m_splashTimer->stop();
    splashVisible.setChecked(false);
    currentPage.setIndex(MainPage);
    mainWindowVisible.setChecked(true);
    Q_EMIT mainWindowShown();
    // What an earlier run had acknowledged but not delivered goes first.
    if (m_restoredItems > 0)
        automaticDelivery.deliverBufferHead();
    if (commSettings.autoOpenOnLaunch())
        serialLink.autoOpen(commSettings.defaultPortNumber());
    else
        serialLink.showNotOpen();
    // Either way, the socket state follows the port's.
    automaticDelivery.path.showSocketState();
    const QString ready = readyLine();
    Q_EMIT noticeReported(ready);
    Q_EMIT relayReady(ready);
}

void Core::exitButton(int page)
{
    if (page != MainPage)
        currentPage.setIndex(MainPage);
    else if (confirmExit())
        exitProcedure();
}

bool Core::confirmExit()
{
    return m_dialogs.confirmAction(
        QStringLiteral("Exit Vantrel"),
        QStringLiteral("Stop Vantrel? Alerts will no longer be relayed to the signs."),
        QStringLiteral("Stop"));
}

void Core::exitProcedure()
{
    if (m_exiting)
        return;
    m_exiting = true;
    // The comm port is closed on every way out.
    serialLink.closeAtExit();
    mainWindowVisible.setChecked(false);
    splashVisible.setChecked(false);
    Q_EMIT exitRequested(0);
}

void Core::wireSerial()
{
    connect(&serialLink, &SerialLink::receiveOpened, &receiveLoop, &ReceiveLoop::start);
    connect(&serialLink, &SerialLink::waitingTextRead, &receiveLoop, &ReceiveLoop::setReceivedText);
    connect(&serialLink, &SerialLink::monitorClosed, &commSettings, &CommSettings::showPortClosed);
    connect(&serialLink.clear, &ActionState::triggered, &composer, &Composer::clearSerialMessage);
    connect(&manualDelivery.clearOutgoingAction, &ActionState::triggered, &composer,
            &Composer::clearSendMessage);
    // Queued and on disk before the receiver is answered.
    connect(&receiveLoop, &ReceiveLoop::alertRead, &incomingBuffer,
            qOverload<QueueItem>(&IncomingBuffer::append));
    connect(&incomingBuffer, &IncomingBuffer::journalFailed, this, [this](const QString &reason) {
        reportError(QStringLiteral("**ERROR-") + IncomingBuffer::journalFailedText(reason));
    });
    connect(&incomingBuffer, &IncomingBuffer::journalKeptAgain, this, [this] {
        reportStatus(QStringLiteral("The queue is kept on disk again in ")
                     + InstallFolder::display(queueJournal.path()) + QLatin1Char('.'));
    });
    connect(&serialLink, &SerialLink::portFailed, this, &Core::reportError);
    connect(&serialLink, &SerialLink::unreadDropped, this, &Core::reportError);
    connect(&serialLink, &SerialLink::portRecovered, this, &Core::reportStatus);
}

void Core::restoreQueue()
{
    incomingBuffer.setJournal(&queueJournal);
    QString readError;
    m_restoredItems = incomingBuffer.restore(&readError);
    if (!readError.isEmpty())
        reportError(QStringLiteral("**ERROR-The queue file ") + InstallFolder::display(queueJournal.path())
                    + QStringLiteral(" could not be read: ") + readError
                    + QStringLiteral("; no item was restored from it."));
    if (m_restoredItems > 0)
        reportStatus(
            QString::number(m_restoredItems)
            + QStringLiteral(" queued item(s) restored from the last run; they are delivered first."));
}

void Core::reportError(const QString &line)
{
    logs.addErrorLine(logs.timeStamp() + QLatin1Char(' ') + line);
    // Kept even if the program is ended before the next delivery saves the logs.
    logs.saveErrorLog();
    Q_EMIT noticeReported(line);
}

void Core::reportStatus(const QString &line)
{
    logs.autoStatus.addStateLine(logs.timeStamp() + QLatin1Char(' ') + line);
    Q_EMIT noticeReported(line);
}

void Core::reportSettingsSave(const QString &path, const TextFile::WriteResult &result)
{
    if (result)
        m_dialogs.message(MessageIcon::Information, settingsSavedTitle(), settingsSavedText());
    else
        showSaveFailed(m_dialogs, path, result.reason);
}

void Core::saveCommSettings()
{
    const QString path = DataFiles::path(m_folder, DataFiles::Settings);
    reportSettingsSave(path, commSettings.write(path));
}

void Core::saveDurationSettings()
{
    const QString path = DataFiles::path(m_folder, DataFiles::DurationSettings);
    reportSettingsSave(path, durationSettings.write(path));
}

void Core::saveEmailSettings()
{
    const QString path = DataFiles::path(m_folder, DataFiles::EmailSettings);
    reportSettingsSave(path, emailSettings.write(path));
}

} // namespace vantrel
