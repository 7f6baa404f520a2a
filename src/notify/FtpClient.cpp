/*
 * Drives the FTP page and its session: button presses become session requests, and session signals
 * go to the page model and out again. Automatic uploads pass through m_uploads one at a time.
 * startAutomaticFtpUpload writes the alert's text file and queues it. startNextUpload connects and
 * sets that file. When its transfer completes, the control connection is closed and the recording,
 * if any, goes up. finishAutomaticUpload then schedules the next. A refusal or drop during an
 * automatic upload ends the session and moves on; otherwise failures are only logged and emitted.
 */
#include "notify/FtpClient.h"

#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"
#include "logs/Logs.h"

#include <QFileInfo>

namespace vantrel {

FtpClient::FtpClient(const Config &config, QObject *parent)
    : QObject(parent)
    , page(config.logs, config.dialogs, config.activation)
    , m_config(config)
    , m_session(config.clock, config.logs)
    , m_textFiles(config.clock, config.folder)
{
    connect(&m_session, &FtpSession::controlStateShown, &page, &FtpPageModel::showControlState);
    connect(&m_session, &FtpSession::dataStateShown, &page, &FtpPageModel::showDataState);
    connect(&m_session, &FtpSession::dataAddressChosen, &page, &FtpPageModel::showDataAddress);
    // A retrieve that went out clears the typed command box.
    connect(&m_session, &FtpSession::retrieveSent, &page, [this] { page.sendCommand.setText(QString()); });
    connect(&m_session, &FtpSession::progress, &page, &FtpPageModel::showProgress);
    connect(&m_session, &FtpSession::fileSent, this, &FtpClient::fileSent);
    // The page shows it first, so whoever hears of it finds it there.
    connect(&m_session, &FtpSession::dataReceived, &page, &FtpPageModel::logData);
    connect(&m_session, &FtpSession::dataReceived, this,
            [this](const QString &, const QByteArray &shown, qint64 total) {
                Q_EMIT dataReceived(shown, total);
            });
    connect(&m_session, &FtpSession::replyReceived, &page, &FtpPageModel::showReply);
    connect(&m_session, &FtpSession::replyReceived, this, &FtpClient::replyReceived);

    // Session failures take the same path as local ones: error log, then the failed signal.
    connect(&m_session, &FtpSession::failed, this, &FtpClient::fail);
    connect(&m_session, &FtpSession::refused, this, &FtpClient::handleRefused);
    connect(&m_session, &FtpSession::dropped, this, &FtpClient::handleDropped);
    connect(&m_session, &FtpSession::serverClosed, this, &FtpClient::handleServerClosed);
    connect(&m_session, &FtpSession::transferCompleted, this, &FtpClient::handleTransferCompleted);
}

QStringList FtpClient::buttonCaptions()
{
    return { QStringLiteral("Connect"),
             QStringLiteral("Select File To Send"),
             QStringLiteral("Clear Incoming Data"),
             QStringLiteral("Retrieve File"),
             QStringLiteral("Quit"),
             QString(),
             QStringLiteral("Send Command to Server"),
             QStringLiteral("Clear Send Command"),
             QStringLiteral("Clear Auto"),
             QStringLiteral("Clear Incoming Text"),
             QStringLiteral("Open Data Connection"),
             QStringLiteral("Close Data Connection"),
             QStringLiteral("Send File"),
             QStringLiteral("Save Ftp File") };
}

void FtpClient::prepare()
{
    // The page's action list stays disabled until a session enables it; showStates then shows the
    // session's current states.
    m_textFiles.prepare();
    page.refreshActivation();
    page.actionList.setEnabled(false);
    m_session.showStates();
}

void FtpClient::press(int button)
{
    // Button numbers without a case do nothing.
    switch (button) {
    case ConnectButton:
        connectToServer();
        break;
    case SelectFileButton:
        selectFileToSend();
        break;
    case ClearIncomingDataButton:
        page.dataLog.clear();
        break;
    case RetrieveFileButton:
        retrieveFile();
        break;
    case QuitButton:
        quit();
        break;
    case SendCommandButton:
        sendCommandToServer();
        break;
    case ClearSendCommandButton:
        page.sendCommand.setText(QString());
        break;
    case ClearAutoButton:
        page.autoText.setText(QString());
        page.fileContent.setText(QString());
        break;
    case ClearIncomingTextButton:
        m_config.logs.manualReplies.clear();
        break;
    case OpenDataButton:
        openDataConnection();
        break;
    case CloseDataButton:
        closeDataConnection();
        break;
    case SendFileButton:
        sendFile();
        break;
    case SaveFtpFileButton:
        saveFtpTextFile();
        break;
    default:
        break;
    }
}

void FtpClient::connectToServer()
{
    m_session.connectTo(m_site);
}

void FtpClient::selectFileToSend()
{
    const QString path = m_config.dialogs.openFileName(
        QStringLiteral("Select File To Send"), m_config.folder.path(QStringLiteral("DataFiles")),
        QStringLiteral("Text  or Wav files (*.txt)(*.wav)|*.txt;*.wav|All(*.*)|*.*"), 2);
    // A cancelled dialog gives an empty path and leaves the current file as it is.
    if (path.isEmpty())
        return;
    // The whole file is read into memory; on a read failure the previous file stays selected.
    const auto bytes = TextFile::readBytes(path);
    if (!bytes) {
        fail(QStringLiteral("The file %1 could not be read.").arg(InstallFolder::display(path)));
        return;
    }
    setFileToSend({ path, QFileInfo(path).fileName(), *bytes });
}

void FtpClient::retrieveFile()
{
    m_session.requestRetrieve(page.retrieveFileName());
}

void FtpClient::quit()
{
    m_session.quit();
    // The action list is disabled right after QUIT is asked for, without waiting for the server's
    // reply.
    page.actionList.setEnabled(false);
}

void FtpClient::sendCommandToServer()
{
    m_session.requestCommand(page.typedCommand());
}

void FtpClient::openDataConnection()
{
    // Transfer::None opens the data connection without sending or retrieving anything.
    m_session.requestTransfer(FtpSession::Transfer::None);
}

void FtpClient::closeDataConnection()
{
    m_session.closeDataConnection();
}

void FtpClient::sendFile()
{
    m_session.requestTransfer(FtpSession::Transfer::Send);
}

bool FtpClient::saveFtpTextFile()
{
    QString error;
    // On failure `error` holds the reason and the selected file does not change.
    const auto made = m_textFiles.write(page.automaticText(), error);
    if (!made) {
        fail(error);
        return false;
    }
    setFileToSend(*made);
    return true;
}

void FtpClient::startAutomaticFtpUpload(const QString &alertText, const QString &wavPath)
{
    // Written now, named by the time of the alert, whenever its turn comes.
    QString error;
    // A failed write drops this upload: nothing is queued and the failure is logged.
    const auto made = m_textFiles.write(alertText, error);
    if (!made) {
        fail(error);
        return;
    }
    // Example: the first alert is added and, with nothing under way, starts at once; a second
    // alert during it is added and waits until finishAutomaticUpload schedules startNextUpload for
    // it.
    m_uploads.add({ alertText, *made, wavPath });
    if (m_uploads.isUnderWay()) {
        // The upload under way keeps its connection and its file.
        logLine(QStringLiteral(" Upload of ") + made->remoteName
                + QStringLiteral(" waits for the upload under way."));
        return;
    }
    startNextUpload();
}

void FtpClient::startNextUpload()
{
    const auto next = m_uploads.startNext();
    // An empty queue ends the chain of uploads here.
    if (!next)
        return;
    page.autoText.setText(next->text);
    connectToServer();
    setFileToSend(next->file);
}

void FtpClient::startRecordingUpload()
{
    // Empty when the upload has no recording to send.
    const QString wavPath = m_uploads.startRecording();
    if (wavPath.isEmpty()) {
        logLine(QStringLiteral(" No recording to upload."));
        // Even with no recording the upload is finished, so the queue moves on.
        finishAutomaticUpload();
        return;
    }
    const auto bytes = TextFile::readBytes(wavPath);
    if (!bytes) {
        fail(QStringLiteral("The recording %1 could not be read; it was not uploaded.")
                 .arg(InstallFolder::display(wavPath)));
        finishAutomaticUpload();
        return;
    }
    setFileToSend({ wavPath, QFileInfo(wavPath).fileName(), *bytes });
    connectToServer();
}

void FtpClient::finishAutomaticUpload()
{
    // The guard makes a second call for the same upload harmless, as when a drop and a server
    // close both report it.
    if (!m_uploads.isUnderWay())
        return;
    m_uploads.finish();
    // Out of the reply handler that ended this one.
    QMetaObject::invokeMethod(this, &FtpClient::startNextUpload, Qt::QueuedConnection);
}

void FtpClient::handleTransferCompleted()
{
    // After the text file, the control connection is closed and the recording goes up on a new
    // one; an Idle completion is a manual send and needs nothing.
    switch (m_uploads.stage()) {
    case FtpUploadQueue::Stage::Text:
        m_session.disconnectControl();
        startRecordingUpload();
        break;
    case FtpUploadQueue::Stage::Recording:
        // The recording is there: this automatic upload is complete.
        finishAutomaticUpload();
        break;
    case FtpUploadQueue::Stage::Idle:
        break;
    }
}

void FtpClient::handleRefused(const QString &message)
{
    // The operator sees it and decides; an automatic upload has nobody to decide.
    if (m_uploads.isUnderWay())
        handleDropped(message);
    else
        fail(message);
}

void FtpClient::handleDropped(const QString &message)
{
    // Outside an automatic upload a drop is only logged and reported.
    if (!m_uploads.isUnderWay()) {
        fail(message);
        return;
    }
    // The session is given up, so the next upload starts afresh.
    m_session.endSession();
    fail(message + QStringLiteral(" The automatic upload of ") + remoteName()
         + QStringLiteral(" did not complete."));
    finishAutomaticUpload();
}

void FtpClient::handleServerClosed(const QString &message)
{
    // After QUIT or a finished upload this is the normal end; not in the midst of an upload.
    if (m_uploads.isUnderWay())
        handleDropped(message);
}

void FtpClient::setFileToSend(const FtpFile &file)
{
    // Session and page always get the same file, so what is shown is what is sent.
    m_session.setFile(file);
    page.showFile(file);
}

void FtpClient::logLine(const QString &text)
{
    m_config.logs.manualReplies.addSessionLine(m_config.logs.timeStamp() + text);
}

void FtpClient::fail(const QString &message)
{
    // Each failure is logged with a time stamp and the " FTP ERROR-" prefix before the signal
    // carries the bare message.
    m_config.logs.addErrorLine(m_config.logs.timeStamp() + QStringLiteral(" FTP ERROR-") + message);
    Q_EMIT failed(message);
}

} // namespace vantrel
