#include "notify/FtpClient.h"

#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/SocketState.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"
#include "logs/Logs.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <iterator>

namespace vantrel {

namespace {

struct Action {
    const char *entry;
    const char *command;
    const char *title;
    const char *text;
};

const Action actions[] = {
    { "List", "LIST *", "Get File List From Server", "Click Send Command To Server Button." },
    { "NameList", "NLST *", "Get File Name List From Server", "Click Send Command To Server Button." },
    { "Delete File", "DELE ", "Delete File",
      "Enter File Name In Send Command Box. Then Click Send Command To Server.Button" },
};

QString truncationNote(qint64 total)
{
    return QStringLiteral("[truncated: %1 bytes, only the first %2 shown]")
        .arg(total)
        .arg(FtpClient::MaxShownBytes);
}

// What a content or data box shows of these bytes: at most the limit, with a note.
QString shownText(const QByteArray &bytes, qint64 total)
{
    QString text = fromBytes(bytes.left(FtpClient::MaxShownBytes));
    if (total > FtpClient::MaxShownBytes)
        text += crlf() + truncationNote(total);
    return text;
}

} // namespace

FtpClient::FtpClient(const Config &config, QObject *parent)
    : QObject(parent)
    , actionList(actionEntries())
    , m_config(config)
    , m_control(new QTcpSocket(this))
    , m_data(new QTcpSocket(this))
    , m_controlWait(config.clock.createTimer(this))
    , m_dataWait(config.clock.createTimer(this))
{
    for (Timer *wait : { m_controlWait, m_dataWait }) {
        wait->setInterval(WaitMs);
        wait->setSingleShot(true);
    }
    connect(m_controlWait, &Timer::timeout, this, &FtpClient::handleControlWaitTimeout);
    connect(m_dataWait, &Timer::timeout, this, &FtpClient::handleDataWaitTimeout);

    connect(m_control, &QTcpSocket::readyRead, this, &FtpClient::handleControlReadyRead);
    connect(m_control, &QTcpSocket::stateChanged, this, &FtpClient::handleControlStateChanged);
    connect(m_control, &QTcpSocket::errorOccurred, this, &FtpClient::handleControlError);
    connect(m_data, &QTcpSocket::connected, this, &FtpClient::handleDataConnected);
    connect(m_data, &QTcpSocket::readyRead, this, &FtpClient::handleDataReadyRead);
    connect(m_data, &QTcpSocket::bytesWritten, this, &FtpClient::handleDataBytesWritten);
    connect(m_data, &QTcpSocket::stateChanged, this, &FtpClient::handleDataStateChanged);
    connect(m_data, &QTcpSocket::errorOccurred, this, &FtpClient::handleDataError);

    retrieveName.setText(QStringLiteral("Enter Filename to Retrieve HERE"));
    actionList.setEnabled(false);
    connect(&actionList, &ChoiceState::chosen, this, &FtpClient::handleActionChosen);
    connect(&config.activation, &FlagState::changed, this, &FtpClient::refreshActivation);
}

FtpClient::~FtpClient()
{
    // The sockets go first, so their last state changes find the client whole.
    m_control->disconnect(this);
    m_data->disconnect(this);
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

QStringList FtpClient::actionEntries()
{
    QStringList entries;
    for (const Action &action : actions)
        entries.append(QLatin1String(action.entry));
    return entries;
}

void FtpClient::prepare()
{
    QDir().mkpath(textFolderPath());
    refreshActivation();
    actionList.setEnabled(false);
    showControlState();
    showDataState();
}

QString FtpClient::textFolderPath() const
{
    return m_config.folder.path(folderName());
}

void FtpClient::refreshActivation()
{
    const bool active = m_config.activation.isChecked();
    const QString text = active ? QStringLiteral("FTP Is Active") : QStringLiteral("FTP Is Not Active");
    const StatusColor color = active ? StatusColor::Green : StatusColor::Red;
    sendAutomaticStatus.set(text, color);
    mainStatus.set(text, color);
    activationBox.set(QStringLiteral("Activate ftp file transfer"), color);
}

void FtpClient::press(int button)
{
    switch (button) {
    case ConnectButton:
        connectToServer();
        break;
    case SelectFileButton:
        selectFileToSend();
        break;
    case ClearIncomingDataButton:
        dataLog.clear();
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
        sendCommand.setText(QString());
        break;
    case ClearAutoButton:
        autoText.setText(QString());
        fileContent.setText(QString());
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
    m_commandPending = false;
    m_retrievePending = false;
    m_sendPending = false;

    // "host" or "host:port"; a port lets the client reach a server that is not on 21.
    const QString site = m_config.site.text().trimmed();
    m_host = site;
    m_port = DefaultPort;
    const int colon = static_cast<int>(site.lastIndexOf(QLatin1Char(':')));
    if (colon > 0 && site.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const uint port = site.mid(colon + 1).toUInt(&ok);
        if (ok && port > 0 && port <= 65535) {
            m_host = site.left(colon);
            m_port = static_cast<quint16>(port);
        }
    }

    ++m_connection;
    m_controlWait->stop();
    m_controlError = QAbstractSocket::UnknownSocketError;
    m_control->abort();
    m_reader.reset();
    m_greeted = false;
    m_typeSent = false;
    m_control->connectToHost(m_host, m_port);
    showControlState();
    awaitReply(QStringLiteral("the connection and its greeting"));
}

void FtpClient::awaitReply(const QString &step)
{
    m_step = step;
    m_controlWait->start();
}

void FtpClient::selectFileToSend()
{
    const QString path = m_config.dialogs.openFileName(
        QStringLiteral("Select File To Send"), m_config.folder.path(QStringLiteral("DataFiles")),
        QStringLiteral("Text  or Wav files (*.txt)(*.wav)|*.txt;*.wav|All(*.*)|*.*"), 2);
    if (path.isEmpty())
        return;
    const auto bytes = TextFile::readBytes(path);
    if (!bytes) {
        fail(QStringLiteral("The file %1 could not be read.").arg(InstallFolder::display(path)));
        return;
    }
    setFileToSend(path, *bytes);
}

void FtpClient::retrieveFile()
{
    m_retrievePending = true;
    m_typeSent = true;
    sendControl(QStringLiteral("TYPE I"));
}

void FtpClient::quit()
{
    sendControl(QStringLiteral("QUIT"), true);
    closeDataConnection();
    m_controlWait->stop();
    m_control->disconnectFromHost();
    actionList.setEnabled(false);
}

void FtpClient::sendCommandToServer()
{
    m_commandPending = true;
    m_typeSent = true;
    sendControl(QStringLiteral("TYPE I"));
}

void FtpClient::openDataConnection()
{
    m_typeSent = true;
    sendControl(QStringLiteral("TYPE I"));
}

void FtpClient::closeDataConnection()
{
    m_dataWait->stop();
    m_sending = false;
    m_closeDataWhenDone = false;
    if (m_data->state() == QAbstractSocket::ConnectedState)
        handleDataReadyRead();
    m_data->abort();
    logReceived();
}

void FtpClient::sendFile()
{
    m_sendPending = true;
    m_typeSent = true;
    sendControl(QStringLiteral("TYPE I"));
}

std::optional<FtpClient::TextFileMade> FtpClient::writeTextFile(const QString &text)
{
    const QString name
        = m_config.clock.now().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".txt");
    const QString path = QDir(textFolderPath()).filePath(name);
    const QString printed = TextFile::printed(text);
    if (const auto result = TextFile::save(path, printed); !result) {
        fail(QStringLiteral("The FTP text file %1 could not be written: %2")
                 .arg(InstallFolder::display(path), result.reason));
        return std::nullopt;
    }
    return TextFileMade { path, toBytes(printed) };
}

bool FtpClient::saveFtpTextFile()
{
    const auto made = writeTextFile(autoText.text());
    if (!made)
        return false;
    setFileToSend(made->path, made->bytes);
    return true;
}

void FtpClient::startAutomaticFtpUpload(const QString &alertText, const QString &wavPath)
{
    // Written now, named by the time of the alert, whenever its turn comes.
    const auto made = writeTextFile(alertText);
    if (!made)
        return;
    m_uploadQueue.append({ alertText, made->path, made->bytes, wavPath });
    if (m_automaticActive) {
        // The upload under way keeps its connection and its file.
        m_config.logs.manualReplies.addSessionLine(m_config.logs.timeStamp() + QStringLiteral(" Upload of ")
                                                   + QFileInfo(made->path).fileName()
                                                   + QStringLiteral(" waits for the upload under way."));
        return;
    }
    startNextUpload();
}

void FtpClient::startNextUpload()
{
    if (m_automaticActive || m_uploadQueue.isEmpty())
        return;
    const QueuedUpload next = m_uploadQueue.takeFirst();
    m_automaticActive = true;
    m_activeWavPath = next.wavPath;
    autoText.setText(next.text);
    connectToServer();
    setFileToSend(next.path, next.bytes);
    m_closeAfterTransfer = true;
    m_automaticSequence = true;
}

void FtpClient::finishAutomaticUpload()
{
    if (!m_automaticActive)
        return;
    m_automaticActive = false;
    m_closeAfterTransfer = false;
    m_automaticSequence = false;
    // Out of the reply handler that ended this one.
    QMetaObject::invokeMethod(this, &FtpClient::startNextUpload, Qt::QueuedConnection);
}

void FtpClient::startSecondUpload()
{
    m_automaticSequence = false;
    if (m_activeWavPath.isEmpty()) {
        m_config.logs.manualReplies.addSessionLine(m_config.logs.timeStamp()
                                                   + QStringLiteral(" No recording to upload."));
        finishAutomaticUpload();
        return;
    }
    const auto bytes = TextFile::readBytes(m_activeWavPath);
    if (!bytes) {
        fail(QStringLiteral("The recording %1 could not be read; it was not uploaded.")
                 .arg(InstallFolder::display(m_activeWavPath)));
        finishAutomaticUpload();
        return;
    }
    setFileToSend(m_activeWavPath, *bytes);
    connectToServer();
}

void FtpClient::setFileToSend(const QString &path, const QByteArray &bytes)
{
    m_filePath = path;
    m_remoteName = QFileInfo(path).fileName();
    m_content = bytes;
    fileName.setText(path);
    fileSize.setText(QStringLiteral("File Length in bytes:  ") + QString::number(bytes.size()));
    fileContent.setText(shownText(bytes, bytes.size()));
}

QString FtpClient::dataPeerAddress() const
{
    return m_dataAddress;
}

// ---- control connection ----

void FtpClient::handleControlReadyRead()
{
    const int connection = m_connection;
    const QList<FtpReply> replies = m_reader.feed(m_control->readAll());
    for (const FtpReply &reply : replies) {
        // A reply may start a new connection; what is left belongs to the old one.
        if (connection != m_connection)
            return;
        dispatch(reply);
    }
    if (connection != m_connection || !m_reader.overrun())
        return;
    // A server that talks on without ever finishing a reply is not waited on.
    const QString step = m_step;
    const QString note = overlongNote();
    endSession();
    m_controlError = QAbstractSocket::SocketTimeoutError;
    showControlState();
    dropRequest(
        QStringLiteral("The FTP server %1 sent more than %2 bytes of reply text without a whole reply "
                       "while the client waited for %3%4; the session was closed.")
            .arg(m_host)
            .arg(FtpReplyReader::MaxReplyBytes)
            .arg(step, note));
}

QString FtpClient::overlongNote()
{
    return m_reader.takeOverlongNotice() ? QStringLiteral(" (an over-long reply line was skipped)")
                                         : QString();
}

void FtpClient::endSession()
{
    ++m_connection;
    m_controlWait->stop();
    m_dataWait->stop();
    m_sending = false;
    m_closeDataWhenDone = false;
    m_control->abort();
    m_data->abort();
}

void FtpClient::refused(const FtpReply &reply)
{
    const QString answer = reply.text.section(QStringLiteral("\r\n"), 0, 0).left(200);
    const QString message
        = QStringLiteral("The FTP server %1 refused %2: %3").arg(m_host, m_step, answer) + overlongNote();
    if (!m_automaticActive) {
        // The operator sees it and decides.
        fail(message);
        return;
    }
    endSession();
    showControlState();
    dropRequest(message);
}

void FtpClient::dispatch(const FtpReply &reply)
{
    m_controlWait->stop();
    m_greeted = true;
    if (reply.code < 400) {
        if (const QString note = overlongNote(); !note.isEmpty())
            fail(QStringLiteral(
                     "The FTP server %1 sent an over-long reply line while the client waited for %2; "
                     "it was skipped.")
                     .arg(m_host, m_step));
    }
    switch (reply.code) {
    case 220:
        sendControl(QStringLiteral("USER ") + m_config.userName.text(), true);
        break;
    case 331:
        sendControl(QStringLiteral("PASS ") + m_config.password.text(), true);
        actionList.setEnabled(true);
        break;
    case 200:
        // Only the answer to TYPE leads on to PASV.
        if (m_typeSent) {
            m_typeSent = false;
            sendControl(QStringLiteral("PASV"));
        }
        break;
    case 227:
        if (const auto address = parsePassiveReply(reply.text))
            connectData(*address);
        else
            dropRequest(QStringLiteral("The FTP server's passive reply names no valid address: ")
                        + reply.text.trimmed());
        break;
    case 125: // the data connection is already open: the same as 150 for us
    case 150:
        if (m_sendPending && !m_sending && m_data->state() == QAbstractSocket::ConnectedState) {
            m_sending = true;
            m_sent = 0;
            m_written = 0;
            sendNextPiece();
        } else if (!m_sending) {
            // A listing or a file comes; each piece of it restarts the wait.
            awaitReply(QStringLiteral("the end of the transfer"));
        }
        break;
    case 250:
        // A file action such as DELE moves no data: nothing more will come.
        closeDataConnection();
        break;
    case 226:
        m_commandPending = false;
        m_retrievePending = false;
        m_sendPending = false;
        finishDataConnection();
        if (m_closeAfterTransfer) {
            m_closeAfterTransfer = false;
            m_control->disconnectFromHost();
            if (m_automaticSequence)
                startSecondUpload();
            else
                finishAutomaticUpload();
        } else if (m_automaticActive && !m_automaticSequence) {
            // The recording is there: this automatic upload is complete.
            finishAutomaticUpload();
        }
        break;
    case 230:
        m_sendPending = true;
        m_typeSent = true;
        sendControl(QStringLiteral("TYPE I"));
        break;
    default:
        // A refusal (4xx, 5xx) such as a failed login leaves its error line.
        if (reply.code >= 400)
            refused(reply);
        break;
    }
    lastReply.setText(reply.text);
    logReply(reply.text);
    Q_EMIT replyReceived(reply.code, reply.text);
}

void FtpClient::logReply(const QString &text)
{
    m_config.logs.manualReplies.addSessionLine(m_config.logs.timeStamp() + QStringLiteral(" - ") + m_host
                                               + QStringLiteral(" - ") + text + QStringLiteral(" - "));
}

void FtpClient::sendControl(const QString &command, bool logged)
{
    // A name with a line break in it would be a second command.
    if (command.contains(QLatin1Char('\r')) || command.contains(QLatin1Char('\n'))) {
        fail(QStringLiteral("A command with a line break in it was not sent."));
        return;
    }
    // As on the wire, a command on a closed connection is lost.
    if (m_control->state() != QAbstractSocket::ConnectedState)
        return;
    m_control->write(toBytes(command + crlf()));
    // Every command but QUIT expects an answer within the wait.
    if (command != QLatin1String("QUIT"))
        awaitReply(command.startsWith(QLatin1String("PASS ")) ? QStringLiteral("PASS") : command);
    if (logged) {
        const QString shown
            = command.startsWith(QLatin1String("PASS ")) ? QStringLiteral("PASS ********") : command;
        m_config.logs.manualReplies.addSessionLine(m_config.logs.timeStamp() + QLatin1Char(' ') + shown);
    }
}

void FtpClient::handleControlStateChanged()
{
    showControlState();
}

void FtpClient::handleControlError()
{
    const QAbstractSocket::SocketError error = m_control->error();
    m_controlWait->stop();
    m_controlError = error;
    showControlState();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // After QUIT or a finished upload this is the normal end.
        if (m_automaticActive || m_sendPending || m_commandPending || m_retrievePending || !m_greeted)
            dropRequest(QStringLiteral("The FTP server %1 closed the control connection while the client "
                                       "waited for %2%3.")
                            .arg(m_host, m_step, overlongNote()));
        return;
    }
    dropRequest(
        QStringLiteral("FTP control connection to %1 port %2 failed while the client waited for %3: %4%5")
            .arg(m_host)
            .arg(m_port)
            .arg(m_step, m_control->errorString(), overlongNote()));
}

void FtpClient::handleControlWaitTimeout()
{
    ++m_connection;
    m_controlError = QAbstractSocket::SocketTimeoutError;
    m_control->abort();
    showControlState();
    m_data->abort();
    m_sending = false;
    dropRequest(
        QStringLiteral("No answer from the FTP server %1 port %2 to %3 within %4 seconds%5; connection "
                       "dropped.")
            .arg(m_host)
            .arg(m_port)
            .arg(m_step)
            .arg(WaitMs / 1000)
            .arg(overlongNote()));
}

void FtpClient::dropRequest(const QString &message)
{
    m_commandPending = false;
    m_retrievePending = false;
    m_sendPending = false;
    if (m_automaticActive) {
        // The session is given up, so the next upload starts afresh.
        endSession();
        showControlState();
        fail(message + QStringLiteral(" The automatic upload of ") + m_remoteName
             + QStringLiteral(" did not complete."));
        finishAutomaticUpload();
        return;
    }
    fail(message);
}

void FtpClient::fail(const QString &message)
{
    m_config.logs.addErrorLine(m_config.logs.timeStamp() + QStringLiteral(" FTP ERROR-") + message);
    Q_EMIT failed(message);
}

// ---- data connection ----

void FtpClient::connectData(const PassiveAddress &address)
{
    // Only the port is taken from the reply: the data goes to the server we
    // are talking to, wherever the reply points.
    const QHostAddress peer = m_control->peerAddress();
    if (peer.isNull()) {
        dropRequest(QStringLiteral("The passive reply came after the control connection closed."));
        return;
    }
    closeDataConnection();
    m_dataError = QAbstractSocket::UnknownSocketError;
    m_dataAddress = peer.toString();
    remoteDataIp.setText(m_dataAddress);
    remoteDataPort.setText(QString::number(address.port));
    m_data->connectToHost(peer, address.port);
    showDataState();
    m_dataWait->start();
}

void FtpClient::handleDataConnected()
{
    m_dataWait->stop();
    showDataState();
    sendPendingCommand();
}

void FtpClient::sendPendingCommand()
{
    if (m_commandPending)
        sendControl(sendCommand.text());
    if (m_retrievePending) {
        sendCommand.setText(QString());
        sendControl(QStringLiteral("RETR ") + retrieveName.text());
    }
    // One STOR per data connection, also during the automatic upload.
    if (m_sendPending)
        sendControl(QStringLiteral("STOR ") + m_remoteName);
}

void FtpClient::sendNextPiece()
{
    const qint64 total = m_content.size();
    if (m_sent >= total) {
        m_sending = false;
        m_dataWait->stop();
        setSendStatus(total, StatusColor::Green);
        // The server answers "226 " once it has seen the end of the data.
        m_data->disconnectFromHost();
        awaitReply(QStringLiteral("the end of the transfer of ") + m_remoteName);
        Q_EMIT fileSent(total);
        return;
    }
    const QByteArray piece = m_content.mid(m_sent, PieceSize);
    m_sent += piece.size();
    m_dataWait->start();
    m_data->write(piece);
}

void FtpClient::handleDataBytesWritten(qint64 bytes)
{
    if (!m_sending)
        return;
    m_written += bytes;
    if (m_written < m_sent)
        return;
    setSendStatus(m_sent, StatusColor::Yellow);
    sendNextPiece();
}

void FtpClient::setSendStatus(qint64 sent, StatusColor color)
{
    sendStatus.set(QStringLiteral("Bytes Sent: ") + QString::number(sent) + QStringLiteral("of ")
                       + QString::number(m_content.size()),
                   color);
}

void FtpClient::handleDataReadyRead()
{
    if (!m_data->isReadable())
        return;
    const QByteArray bytes = m_data->readAll();
    if (bytes.isEmpty())
        return;
    // Beyond the limit the data is read and let go, so the transfer still ends normally.
    const qint64 room = MaxShownBytes - m_received.size();
    if (room > 0)
        m_received += bytes.left(room);
    m_receivedTotal += bytes.size();
    // A transfer that moves is not a stalled one.
    if (m_controlWait->isActive())
        m_controlWait->start();
}

void FtpClient::finishDataConnection()
{
    if (m_sending)
        return;
    if (m_data->state() == QAbstractSocket::ConnectedState) {
        // The server may still be sending the end of a listing: let it close first.
        handleDataReadyRead();
        m_closeDataWhenDone = true;
        m_dataWait->start();
        return;
    }
    logReceived();
}

void FtpClient::logReceived()
{
    if (m_receivedTotal == 0)
        return;
    const QByteArray shown = m_received;
    const qint64 total = m_receivedTotal;
    m_received.clear();
    m_receivedTotal = 0;
    dataLog.addSessionLine(m_config.logs.timeStamp() + QStringLiteral(" - ") + m_dataAddress
                           + QStringLiteral(" - ") + shownText(shown, total) + QStringLiteral(" - "));
    Q_EMIT dataReceived(shown, total);
}

void FtpClient::handleDataStateChanged()
{
    if (m_data->state() == QAbstractSocket::UnconnectedState) {
        handleDataReadyRead();
        m_closeDataWhenDone = false;
        if (!m_sending)
            m_dataWait->stop();
        logReceived();
    }
    showDataState();
}

void FtpClient::handleDataError()
{
    const QAbstractSocket::SocketError error = m_data->error();
    if (error == QAbstractSocket::RemoteHostClosedError && !m_sending) {
        // The server ends a listing or a retrieved file by closing.
        showDataState();
        return;
    }
    m_dataWait->stop();
    m_dataError = error;
    m_sending = false;
    showDataState();
    dropRequest(QStringLiteral("FTP data connection to %1 port %2 failed: %3")
                    .arg(m_dataAddress, remoteDataPort.text(), m_data->errorString()));
}

void FtpClient::handleDataWaitTimeout()
{
    if (m_closeDataWhenDone) {
        closeDataConnection();
        return;
    }
    const bool wasSending = m_sending;
    m_sending = false;
    m_dataError = QAbstractSocket::SocketTimeoutError;
    m_data->abort();
    showDataState();
    dropRequest(wasSending
                    ? QStringLiteral("The FTP data connection to %1 port %2 took no data for %3 seconds; "
                                     "the transfer was dropped.")
                          .arg(m_dataAddress, remoteDataPort.text())
                          .arg(WaitMs / 1000)
                    : QStringLiteral("The FTP data connection to %1 port %2 did not come up within %3 "
                                     "seconds; the transfer was dropped.")
                          .arg(m_dataAddress, remoteDataPort.text())
                          .arg(WaitMs / 1000));
}

void FtpClient::handleActionChosen(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(actions)))
        return;
    const Action &action = actions[index];
    sendCommand.setText(QLatin1String(action.command));
    m_config.dialogs.message(MessageIcon::Exclamation, QLatin1String(action.title),
                             QLatin1String(action.text));
}

// ---- state displays ----

void FtpClient::showControlState()
{
    m_controlShown = SocketState::fromSocket(m_control->state(), m_controlError);
    showState(controlState, m_controlShown, m_host);
}

void FtpClient::showDataState()
{
    m_dataShown = SocketState::fromSocket(m_data->state(), m_dataError);
    showState(dataState, m_dataShown, m_dataAddress);
}

void FtpClient::showState(TextState &box, int number, const QString &address)
{
    box.set(m_config.logs.timeStamp() + QLatin1Char(' ') + address + QLatin1Char(' ')
                + SocketState::indicatorText(number) + crlf(),
            SocketState::indicatorColor(number));
}

} // namespace vantrel
