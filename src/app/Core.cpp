#include "app/Core.h"

#include "app/DataFiles.h"
#include "base/Clock.h"
#include "base/DescriptorLimit.h"
#include "base/SettingsText.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"

#include <algorithm>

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
    , shell(clock, dialogs)
    , mainClock(clock)
    , recipients(
          { recipientEditList, groupEditList, recipientPickList, groupPickList, outgoingList, automaticList },
          m_folder, dialogs)
    , queueJournal(m_folder.path(QStringLiteral("MV/MVQueue1.txt")))
    , logs(clock, m_folder, dialogs)
    , reporter(logs, dialogs)
    , composer(clock, dialogs, m_folder)
    , serialLink({ clock, commPort, dialogs })
    , receiveLoop({ clock, commPort, [this] { return serialLink.portIndex(); } })
    , automaticDelivery(clock, logs, incomingBuffer, automaticList)
    , manualDelivery(clock, logs, outgoingList)
    , adminLock(dialogs)
    , ftpClient({ clock, dialogs, m_folder, logs, emailSettings.ftp })
    , wavRecorder({ clock, m_folder, dialogs, emailSettings.wav })
    , emailPaging({ dialogs, m_folder, emailSettings, emailSuppression, wavRecorder })
    , durationTimer(clock, durationSettings, incomingBuffer)
    , signClockUpdate({ clock, dialogs, durationSettings, composer, incomingBuffer })
    , startupLoader({ m_folder, dialogs, reporter, recipients, recipientPickList, groupPickList, commSettings,
                      adminLock, durationSettings, signClockUpdate, emailSettings, shell.instructions,
                      incomingBuffer, queueJournal })
{
    wireShell();
    wireComposer();
    wireSerial();
    wireDelivery();
    wireFunctionMenu();
    wireAdminLock();
    wireNotify();
    wireSchedule();
    wireStatus();
    connect(&mainClock, &MainClock::dutyFailureReported, &reporter, &Reporter::reportError);
}

void Core::wireShell()
{
    connect(&shell, &Shell::mainWindowShown, this, &Core::handleMainWindowShown);
    // The comm port is closed on every way out.
    connect(&shell, &Shell::exiting, &serialLink, &SerialLink::closeAtExit);
    connect(&shell, &Shell::exitRequested, this, &Core::exitRequested);
    connect(&reporter, &Reporter::noticeReported, this, &Core::noticeReported);
}

void Core::wireComposer()
{
    connect(&composer, &Composer::pageRequested, &shell.currentPage, &ChoiceState::setIndex);
    // The reply of the sign to the new command appears in a fresh log.
    connect(&composer, &Composer::actionChosen, &logs.manualReplies, &StatusLog::clear);
}

void Core::wireDelivery()
{
    // The logs put a failed save in the error text themselves.
    connect(&logs, &Logs::saveFailed, this,
            [this](const QString &line) { Q_EMIT noticeReported(line, LogPriority::Error); });
    connect(&logs, &Logs::savedAgain, &reporter, &Reporter::reportStatus);
    mainClock.setDuty(MainClock::HoldOffTick, [this] { automaticDelivery.holdOffTick(); });
    // wireSerial() queued the alert first; slots run in the order they were connected.
    connect(&receiveLoop, &ReceiveLoop::alertReceived, &automaticDelivery, &AutomaticDelivery::dispatchAlert);
    connect(&receiveLoop, &ReceiveLoop::started, &automaticDelivery.path, &DeliveryPath::showSocketState);
    connect(&automaticDelivery, &AutomaticDelivery::groupWalkChanged, &receiveLoop, &ReceiveLoop::setHeld);
    connect(&automaticDelivery, &AutomaticDelivery::itemFinished, &receiveLoop, &ReceiveLoop::clearCount);
    // An unattended run's journal tells how each alert's delivery ended; the
    // status log keeps its own lines.
    connect(
        &automaticDelivery.path, &DeliveryPath::resultPublished, this, [this](const DeliveryResult &ended) {
            Q_EMIT noticeReported(ended.text(),
                                  ended.outcome() == DeliveryResult::Outcome::Delivered ? LogPriority::Info
                                                                                        : LogPriority::Error);
        });
    connect(&incomingBuffer, &IncomingBuffer::itemsChanged, &automaticDelivery,
            &AutomaticDelivery::checkGroup);
    connect(&automaticList, &RecipientList::linesChanged, &automaticDelivery, &AutomaticDelivery::checkGroup);
    connect(&recipients, &Recipients::automaticGroupEmptied, &automaticDelivery,
            &AutomaticDelivery::handleGroupEmptied);
    connect(&automaticDelivery, &AutomaticDelivery::errorReported, &reporter, &Reporter::reportError);
    // The message a manual send takes is the composer's outgoing message as it stands.
    connect(&manualDelivery.sendAction, &ActionState::triggered, &manualDelivery,
            [this] { manualDelivery.send(composer.outgoingMessageText()); });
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
    connect(&settingsSaveButton, &ActionState::triggered, this, &Core::saveCommSettings);

    // Pages 0 to 6: the buttons with which an operator changes what reaches the signs.
    QList<ActionState *> lockSet = composer.lockableButtons() + recipients.lockableButtons()
        + logs.lockableButtons() + serialLink.lockableButtons();
    lockSet << &manualDelivery.sendAction << &manualDelivery.clearOutgoingAction
            << &incomingBuffer.deleteAction << &incomingBuffer.clearProcessAction << functionMenu.button(0)
            << &settingsSaveButton;
    for (int page = 0; page < MainPage; ++page)
        lockSet << &shell.exitButtons[page];
    // The settings of the Scheduler, e-mail paging and FTP pages decide what
    // reaches the signs and the pagers too: their Save buttons are held as well.
    lockSet << functionMenu.button(6) << functionMenu.button(10) << functionMenu.button(15);
    adminLock.setLockSet(lockSet);
    // A port choice opens the port and enables its buttons; an action choice
    // enables Control Msg's Continue.
    adminLock.setLockedChoices(
        { &serialLink.receivePortList, &serialLink.sendPortList, &composer.actionChoice });
    connect(&adminLock, &AdminLock::errorOccurred, &reporter, &Reporter::reportError);
    connect(&adminLock, &AdminLock::statusReported, &reporter, &Reporter::reportStatus);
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
    connect(&emailPaging, &EmailPaging::errorOccurred, &reporter, &Reporter::reportError);
    connect(&wavRecorder, &WavRecorder::errorOccurred, &reporter, &Reporter::reportError);
    // The client puts its line in the error text itself.
    connect(&ftpClient, &FtpClient::failed, &reporter, [this](const QString &message) {
        reporter.reportLoggedError(QStringLiteral("FTP ERROR-"), message);
    });
    connect(&emailSettings, &EmailSettings::siteChanged, &ftpClient, &FtpClient::setSite);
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
    connect(&durationTimer, &DurationTimer::closingCommandSkipped, &reporter, &Reporter::reportStatus);
    connect(&durationTimer, &DurationTimer::stopIgnored, &reporter, &Reporter::reportStatus);
    connect(&signClockUpdate, &SignClockUpdate::updateStarted, &emailSuppression,
            &EmailSuppression::suppressForOneMinute);
    connect(&signClockUpdate, &SignClockUpdate::pageRequested, &shell.currentPage, &ChoiceState::setIndex);

    // The Scheduler page's function buttons.
    functionMenu.setAction(3, [this] { mainClock.showCurrentTime(); }); // "Test"
    functionMenu.setAction(4, [this] { durationTimer.runTestMessage(); }); // "Run Test Msg"
    functionMenu.setAction(5, [this] { durationTimer.stopTimer(); }); // "Stop Timer"
    functionMenu.setAction(7, [this] { durationTimer.loadTestMessage(); }); // "Load Test Msg"
}

void Core::wireStatus()
{
    // The journal follows each alert from the receiver into the queue.
    connect(&receiveLoop, &ReceiveLoop::alertRead, this, [this](const QueueItem &alert) {
        Q_EMIT noticeReported(QStringLiteral("Alert %1 read on Port %2 and queued: %3")
                                  .arg(alert.id)
                                  .arg(serialLink.portIndex() + 1)
                                  .arg(ConsoleLog::quoted(alert.rawText)),
                              LogPriority::Info);
    });
    connect(&receiveLoop, &ReceiveLoop::alertReceived, this, [this](const QueueItem &alert) {
        Q_EMIT noticeReported(
            QStringLiteral("Alert %1 acknowledged on Port %2.").arg(alert.id).arg(serialLink.portIndex() + 1),
            LogPriority::Info);
    });
    connect(&serialLink, &SerialLink::portStateChanged, &m_relayStatus, &RelayStatus::setPort);
    connect(&serialLink, &SerialLink::portStateChanged, &portAlarm, &PortAlarm::setPort);
    connect(&portAlarm, &PortAlarm::changed, &m_relayStatus,
            [this] { m_relayStatus.setPortNotOpenSince(portAlarm.since()); });
    connect(&receiveLoop, &ReceiveLoop::alertRead, &m_relayStatus,
            [this] { m_relayStatus.noteAlertRead(m_clock.now()); });
    connect(&receiveLoop, &ReceiveLoop::alertReceived, &m_relayStatus, &RelayStatus::noteAlertAcknowledged);
    connect(&incomingBuffer, &IncomingBuffer::itemsChanged, &m_relayStatus,
            [this] { m_relayStatus.setQueueLength(incomingBuffer.count()); });
    connect(&automaticList, &RecipientList::linesChanged, &m_relayStatus,
            [this] { m_relayStatus.setGroup(groupTiles()); });
    const auto timeDeliveries = [this](DeliveryPath &path, RelayStatus::Path which) {
        connect(&path, &DeliveryPath::walkChanged, &m_relayStatus, [this, which](bool walking) {
            if (walking)
                m_relayStatus.noteDispatch(which, m_clock.monotonicMs());
        });
        connect(&path, &DeliveryPath::resultPublished, &m_relayStatus,
                [this, which](const DeliveryResult &ended) {
                    m_relayStatus.noteDelivery(which, ended, m_clock.now(), m_clock.monotonicMs());
                });
    };
    timeDeliveries(automaticDelivery.path, RelayStatus::Path::Automatic);
    timeDeliveries(manualDelivery.path, RelayStatus::Path::Manual);
    // The board follows each sign's judgement as it comes, not only the end.
    connect(&automaticDelivery.path, &DeliveryPath::deliveryStarted, &m_relayStatus,
            &RelayStatus::noteDeliveryStarted);
    connect(
        &automaticDelivery.path, &DeliveryPath::signJudged, &m_relayStatus,
        [this](const SignJudgement &judgement) { m_relayStatus.noteJudgement(judgement, m_clock.now()); });
    connect(&automaticDelivery.path, &DeliveryPath::progressChanged, &m_relayStatus,
            &RelayStatus::setDeliveryProgress);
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
    if (!startupLoader.makeInstallFolder()) {
        shell.abortStart();
        return false;
    }
    if (descriptors.tooLow())
        reporter.reportError(
            QStringLiteral("**ERROR-the limit of open files is %1, below the %2 that a walk to "
                           "every sign on both paths needs; raise it (LimitNOFILE=, ulimit -Hn).")
                .arg(descriptors.hard)
                .arg(DescriptorLimit::Needed));
    // Main-window preparation.
    automaticDelivery.path.prepareSlots();
    manualDelivery.path.prepareSlots();
    if (!startupLoader.dataFileCheckAndLoad()) {
        shell.abortStart();
        return false;
    }
    ftpClient.prepare();
    emailPaging.refreshStatus();
    m_restoredItems = startupLoader.restoreQueue();
    automaticDelivery.path.showSocketState();
    wavRecorder.prepare();

    mainClock.start();
    shell.showSplash();
    return true;
}

void Core::handleMainWindowShown()
{
    // What an earlier run had acknowledged but not delivered goes first.
    if (m_restoredItems > 0)
        automaticDelivery.deliverBufferHead();
    if (commSettings.autoOpenOnLaunch())
        serialLink.autoOpen(commSettings.defaultPortNumber());
    else
        serialLink.showNotOpen();
    // Either way, the socket state follows the port's.
    automaticDelivery.path.showSocketState();
    portAlarm.watch();
    const QString ready = readyLine();
    Q_EMIT noticeReported(ready, LogPriority::Info);
    Q_EMIT relayReady(ready);
}

void Core::wireSerial()
{
    connect(&serialLink, &SerialLink::receiveOpened, &receiveLoop, &ReceiveLoop::start);
    connect(&serialLink, &SerialLink::waitingTextRead, &receiveLoop, &ReceiveLoop::setReceivedText);
    connect(&serialLink, &SerialLink::monitorClosed, &commSettings, &CommSettings::showPortClosed);
    connect(&serialLink.clear, &ActionState::triggered, &composer, &Composer::clearSerialMessage);
    // Send writes the page's text as it is when pressed.
    connect(&serialLink.sendMessage, &ActionState::triggered, &serialLink,
            [this] { serialLink.sendSerialMessage(composer.serialMessageText()); });
    connect(&manualDelivery.clearOutgoingAction, &ActionState::triggered, &composer,
            &Composer::clearSendMessage);
    // Queued and on disk before the receiver is answered.
    connect(&receiveLoop, &ReceiveLoop::alertRead, &incomingBuffer,
            qOverload<QueueItem>(&IncomingBuffer::append));
    connect(&incomingBuffer, &IncomingBuffer::journalFailed, this, [this](const QString &reason) {
        m_relayStatus.setJournalProblem(reason);
        reporter.reportError(QStringLiteral("**ERROR-") + IncomingBuffer::journalFailedText(reason));
    });
    connect(&incomingBuffer, &IncomingBuffer::journalKeptAgain, this, [this] {
        m_relayStatus.setJournalProblem(QString());
        reporter.reportStatus(QStringLiteral("The queue is kept on disk again in ")
                              + InstallFolder::display(queueJournal.path()) + QLatin1Char('.'));
    });
    connect(&incomingBuffer, &IncomingBuffer::keptInMemoryOnly, this, [this](const QueueItem &item) {
        if (item.isSerialAlert())
            reporter.reportError(
                QStringLiteral("**ERROR-An alert was acknowledged while the queue is not kept on disk; "
                               "it is lost if the program ends before it is delivered: ")
                + item.rawText.simplified().left(80));
    });
    connect(&queueJournal, &QueueJournal::troubleFound, this,
            [this](const QString &line) { reporter.reportError(QStringLiteral("**ERROR-") + line); });
    connect(&serialLink, &SerialLink::portFailed, &reporter, &Reporter::reportError);
    connect(&serialLink, &SerialLink::unreadDropped, &reporter, &Reporter::reportError);
    connect(&serialLink, &SerialLink::portRecovered, &reporter, &Reporter::reportStatus);
}

void Core::noteAlertQueued(const QueueItem &alert)
{
    m_relayStatus.noteAlertFrom(alert.source, m_clock.now());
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
