/*
 * Runs one FTP conversation on a control socket and a data socket, each guarded by a single-shot
 * wait timer. connectTo starts the login chain that dispatch drives reply by reply: 220 sends
 * USER, 331 sends PASS, 230 marks a send pending and sends TYPE I, and the 200 to that TYPE sends
 * PASV. Then 227 opens the data socket, whose connection sends the pending command, RETR or STOR,
 * and 226 ends the transfer. m_connection is bumped whenever a connection is replaced or ended, so
 * replies still being dispatched for the old one are skipped.
 */
#include "notify/FtpSession.h"

#include "base/Clock.h"
#include "base/SocketState.h"
#include "base/TextFile.h"
#include "logs/Logs.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <utility>

namespace vantrel {

FtpSession::FtpSession(Clock &clock, Logs &logs, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_logs(logs)
    , m_control(new QTcpSocket(this))
    , m_data(new QTcpSocket(this))
    , m_controlWait(clock.createTimer(this))
    , m_dataWait(clock.createTimer(this))
{
    // Each wait runs WaitMs once per start; every step that expects an answer restarts its timer.
    for (Timer *wait : { m_controlWait, m_dataWait }) {
        wait->setInterval(WaitMs);
        wait->setSingleShot(true);
    }
    connect(m_controlWait, &Timer::timeout, this, &FtpSession::handleControlWaitTimeout);
    connect(m_dataWait, &Timer::timeout, this, &FtpSession::handleDataWaitTimeout);

    connect(m_control, &QTcpSocket::readyRead, this, &FtpSession::handleControlReadyRead);
    connect(m_control, &QTcpSocket::stateChanged, this, &FtpSession::handleControlStateChanged);
    connect(m_control, &QTcpSocket::errorOccurred, this, &FtpSession::handleControlError);
    connect(m_data, &QTcpSocket::connected, this, &FtpSession::handleDataConnected);
    connect(m_data, &QTcpSocket::readyRead, this, &FtpSession::handleDataReadyRead);
    connect(m_data, &QTcpSocket::bytesWritten, this, &FtpSession::handleDataBytesWritten);
    connect(m_data, &QTcpSocket::stateChanged, this, &FtpSession::handleDataStateChanged);
    connect(m_data, &QTcpSocket::errorOccurred, this, &FtpSession::handleDataError);
}

FtpSession::~FtpSession()
{
    // The sockets go first, so their last state changes find the session whole.
    m_control->disconnect(this);
    m_data->disconnect(this);
}

void FtpSession::connectTo(const FtpSite &site)
{
    // Replacing the connection clears pending transfers and bumps m_connection. The abort discards
    // unread bytes and the reader reset discards partial lines, so nothing of the old server
    // reaches the new conversation.
    m_pending = Transfer::None;
    m_site = site;
    ++m_connection;
    m_controlWait->stop();
    m_controlError = QAbstractSocket::UnknownSocketError;
    m_control->abort();
    m_reader.reset();
    m_greeted = false;
    m_typeSent = false;
    m_control->connectToHost(m_site.host, m_site.port);
    showControlState();
    // This wait covers both the TCP connect and the 220 greeting.
    awaitReply(QStringLiteral("the connection and its greeting"));
}

void FtpSession::requestTransfer(Transfer transfer)
{
    // The flags accumulate. m_typeSent makes the coming 200 lead on to PASV, and the data
    // connection's arrival sends every pending request.
    m_pending |= transfer;
    m_typeSent = true;
    sendControl(QStringLiteral("TYPE I"));
}

void FtpSession::requestCommand(const QString &command)
{
    m_command = command;
    requestTransfer(Transfer::Command);
}

void FtpSession::requestRetrieve(const QString &name)
{
    m_retrieveName = name;
    requestTransfer(Transfer::Retrieve);
}

void FtpSession::quit()
{
    // QUIT starts no wait and the control wait is stopped too. disconnectFromHost, unlike abort,
    // lets the queued QUIT be written first.
    sendControl(QStringLiteral("QUIT"), true);
    closeDataConnection();
    m_controlWait->stop();
    m_control->disconnectFromHost();
}

void FtpSession::disconnectControl()
{
    m_control->disconnectFromHost();
}

void FtpSession::awaitReply(const QString &step)
{
    m_step = step;
    m_controlWait->start();
}

void FtpSession::closeDataConnection()
{
    m_dataWait->stop();
    m_dataPhase = DataPhase::Idle;
    // Unread data is taken in before the abort, so logReceived reports it.
    if (m_data->state() == QAbstractSocket::ConnectedState)
        handleDataReadyRead();
    m_data->abort();
    logReceived();
}

void FtpSession::endSession()
{
    // Bumping m_connection stops handleControlReadyRead from dispatching the rest of the replies
    // it already read.
    ++m_connection;
    m_pending = Transfer::None;
    m_controlWait->stop();
    m_dataWait->stop();
    m_dataPhase = DataPhase::Idle;
    m_control->abort();
    m_data->abort();
    showControlState();
}

// ---- control connection ----

void FtpSession::handleControlReadyRead()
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
    m_controlError = QAbstractSocket::SocketTimeoutError;
    endSession();
    drop(QStringLiteral("The FTP server %1 sent more than %2 bytes of reply text without a whole reply "
                        "while the client waited for %3%4; the session was closed.")
             .arg(m_site.host)
             .arg(FtpReplyReader::MaxReplyBytes)
             .arg(step, note));
}

QString FtpSession::overlongNote()
{
    return m_reader.takeOverlongNotice() ? QStringLiteral(" (an over-long reply line was skipped)")
                                         : QString();
}

void FtpSession::refuse(const FtpReply &reply)
{
    // Only the reply's first line, cut to 200 characters, goes into the message.
    const QString answer = reply.text.section(QStringLiteral("\r\n"), 0, 0).left(200);
    Q_EMIT refused(QStringLiteral("The FTP server %1 refused %2: %3").arg(m_site.host, m_step, answer)
                   + overlongNote());
}

void FtpSession::drop(const QString &message)
{
    // Any drop cancels the pending transfers, so a later data connection sends none of their
    // commands.
    m_pending = Transfer::None;
    Q_EMIT dropped(message);
}

void FtpSession::dispatch(const FtpReply &reply)
{
    m_controlWait->stop();
    // Any reply, the greeting or later, counts as greeted. handleControlError uses this to tell a
    // failed start from a normal close.
    m_greeted = true;
    // For codes below 400 the skipped-line notice becomes a failed signal of its own. For
    // refusals, refuse appends it to the refusal message instead.
    if (reply.code < 400) {
        if (const QString note = overlongNote(); !note.isEmpty())
            Q_EMIT failed(QStringLiteral("The FTP server %1 sent an over-long reply line while the client "
                                         "waited for %2; it was skipped.")
                              .arg(m_site.host, m_step));
    }
    switch (reply.code) {
    case 220:
        sendControl(QStringLiteral("USER ") + m_site.user, true);
        break;
    case 331:
        sendControl(QStringLiteral("PASS ") + m_site.password, true);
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
            drop(QStringLiteral("The FTP server's passive reply names no valid address: ")
                 + reply.text.trimmed());
        break;
    case 125: // the data connection is already open: the same as 150 for us
    case 150:
        // The upload starts only with a send pending, the data connection up and no upload already
        // running; m_sent and m_written restart at zero for this file.
        if (m_pending.testFlag(Transfer::Send) && m_dataPhase != DataPhase::Sending
            && m_data->state() == QAbstractSocket::ConnectedState) {
            m_dataPhase = DataPhase::Sending;
            m_sent = 0;
            m_written = 0;
            sendNextPiece();
        } else if (m_dataPhase != DataPhase::Sending) {
            // A listing or a file comes; each piece of it restarts the wait.
            awaitReply(QStringLiteral("the end of the transfer"));
        }
        break;
    case 250:
        // A file action such as DELE moves no data: nothing more will come.
        closeDataConnection();
        break;
    case 226:
        // Clearing every pending flag means a later data connection sends nothing until a new
        // request arrives.
        m_pending = Transfer::None;
        finishDataConnection();
        Q_EMIT transferCompleted();
        break;
    case 230:
        // After login a send is marked pending, so the first data connection carries a STOR of
        // m_file's remote name.
        m_pending |= Transfer::Send;
        m_typeSent = true;
        sendControl(QStringLiteral("TYPE I"));
        break;
    default:
        // A refusal (4xx, 5xx) such as a failed login leaves its error line.
        if (reply.code >= 400)
            refuse(reply);
        break;
    }
    // The reply is logged and signalled only after the commands it triggered were sent and logged.
    logReply(reply.text);
    Q_EMIT replyReceived(reply.code, reply.text);
}

void FtpSession::logReply(const QString &text)
{
    m_logs.manualReplies.addSessionLine(m_logs.timeStamp() + QStringLiteral(" - ") + m_site.host
                                        + QStringLiteral(" - ") + text + QStringLiteral(" - "));
}

void FtpSession::sendControl(const QString &command, bool logged)
{
    // A name with a line break in it would be a second command.
    if (command.contains(QLatin1Char('\r')) || command.contains(QLatin1Char('\n'))) {
        Q_EMIT failed(QStringLiteral("A command with a line break in it was not sent."));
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
        m_logs.manualReplies.addSessionLine(m_logs.timeStamp() + QLatin1Char(' ') + shown);
    }
}

void FtpSession::handleControlStateChanged()
{
    showControlState();
}

void FtpSession::handleControlError()
{
    const QAbstractSocket::SocketError error = m_control->error();
    m_controlWait->stop();
    m_controlError = error;
    showControlState();
    // A close by the server is a drop while a transfer is pending or before any reply came;
    // otherwise serverClosed reports it.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        const QString message = QStringLiteral("The FTP server %1 closed the control connection while the "
                                               "client waited for %2%3.")
                                    .arg(m_site.host, m_step, overlongNote());
        // After QUIT or a finished upload this is the normal end.
        if (m_pending != Transfer::None || !m_greeted)
            drop(message);
        else
            Q_EMIT serverClosed(message);
        return;
    }
    drop(QStringLiteral("FTP control connection to %1 port %2 failed while the client waited for %3: %4%5")
             .arg(m_site.host)
             .arg(m_site.port)
             .arg(m_step, m_control->errorString(), overlongNote()));
}

void FtpSession::handleControlWaitTimeout()
{
    // The timed-out connection is abandoned. Bumping m_connection ignores any reply it still
    // delivers, and both sockets are aborted with the timeout recorded for the state display.
    ++m_connection;
    m_controlError = QAbstractSocket::SocketTimeoutError;
    m_control->abort();
    showControlState();
    m_data->abort();
    m_dataPhase = DataPhase::Idle;
    drop(QStringLiteral("No answer from the FTP server %1 port %2 to %3 within %4 seconds%5; connection "
                        "dropped.")
             .arg(m_site.host)
             .arg(m_site.port)
             .arg(m_step)
             .arg(WaitMs / 1000)
             .arg(overlongNote()));
}

// ---- data connection ----

void FtpSession::connectData(const PassiveAddress &address)
{
    // Only the port is taken from the reply: the data goes to the server we
    // are talking to, wherever the reply points.
    const QHostAddress peer = m_control->peerAddress();
    // A null peer means the control socket is no longer connected.
    if (peer.isNull()) {
        drop(QStringLiteral("The passive reply came after the control connection closed."));
        return;
    }
    // Closing first logs what the previous data connection brought, before its counters are
    // reused.
    closeDataConnection();
    m_dataError = QAbstractSocket::UnknownSocketError;
    m_dataAddress = peer.toString();
    m_dataPort = address.port;
    Q_EMIT dataAddressChosen(m_dataAddress, m_dataPort);
    m_data->connectToHost(peer, address.port);
    showDataState();
    // The data wait bounds the connect; handleDataConnected stops it.
    m_dataWait->start();
}

void FtpSession::handleDataConnected()
{
    m_dataWait->stop();
    showDataState();
    sendPendingCommand();
}

void FtpSession::sendPendingCommand()
{
    // Each pending flag sends its own command, so a command and a send asked for together both go
    // out on this connection.
    if (m_pending.testFlag(Transfer::Command))
        sendControl(m_command);
    if (m_pending.testFlag(Transfer::Retrieve)) {
        Q_EMIT retrieveSent();
        sendControl(QStringLiteral("RETR ") + m_retrieveName);
    }
    // One STOR per data connection, also during the automatic upload.
    if (m_pending.testFlag(Transfer::Send))
        sendControl(QStringLiteral("STOR ") + m_file.remoteName);
}

void FtpSession::sendNextPiece()
{
    // Example: for a file of two and a half pieces, three pieces are written, each after the
    // previous one is fully written. The fourth call finds m_sent at the total and ends the
    // upload. An empty file ends at once on its 150.
    const qint64 total = m_file.content.size();
    if (m_sent >= total) {
        m_dataPhase = DataPhase::Idle;
        m_dataWait->stop();
        Q_EMIT progress(total, total, true);
        // The server answers "226 " once it has seen the end of the data.
        m_data->disconnectFromHost();
        awaitReply(QStringLiteral("the end of the transfer of ") + m_file.remoteName);
        Q_EMIT fileSent(total);
        return;
    }
    const QByteArray piece = m_file.content.mid(m_sent, PieceSize);
    m_sent += piece.size();
    // Restarting the data wait per piece means a timeout fires only when a single piece takes
    // WaitMs to write.
    m_dataWait->start();
    m_data->write(piece);
}

void FtpSession::handleDataBytesWritten(qint64 bytes)
{
    if (m_dataPhase != DataPhase::Sending)
        return;
    m_written += bytes;
    // m_sent counts bytes handed to the socket and m_written the bytes it reports written. The
    // next piece waits until the two meet, so at most one piece is buffered.
    if (m_written < m_sent)
        return;
    Q_EMIT progress(m_sent, m_file.content.size(), false);
    sendNextPiece();
}

void FtpSession::handleDataReadyRead()
{
    // This is also called from closeDataConnection and the state handlers, so a socket that cannot
    // be read is skipped.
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

void FtpSession::finishDataConnection()
{
    if (m_dataPhase == DataPhase::Sending)
        return;
    if (m_data->state() == QAbstractSocket::ConnectedState) {
        // The server may still be sending the end of a listing: let it close first.
        handleDataReadyRead();
        // Draining ends either when the socket closes, through handleDataStateChanged, or when the
        // data wait expires and handleDataWaitTimeout closes it.
        m_dataPhase = DataPhase::Draining;
        m_dataWait->start();
        return;
    }
    logReceived();
}

void FtpSession::logReceived()
{
    // Nothing is emitted for a connection that brought no bytes. The exchanges clear both
    // counters, so each transfer is reported once.
    if (m_receivedTotal == 0)
        return;
    const QByteArray shown = std::exchange(m_received, {});
    const qint64 total = std::exchange(m_receivedTotal, 0);
    Q_EMIT dataReceived(m_dataAddress, shown, total);
}

void FtpSession::handleDataStateChanged()
{
    // A closed data socket flushes what is left to read and reports it, while an upload in
    // progress keeps its phase and its wait.
    if (m_data->state() == QAbstractSocket::UnconnectedState) {
        handleDataReadyRead();
        if (m_dataPhase != DataPhase::Sending) {
            m_dataPhase = DataPhase::Idle;
            m_dataWait->stop();
        }
        logReceived();
    }
    showDataState();
}

void FtpSession::handleDataError()
{
    const QAbstractSocket::SocketError error = m_data->error();
    // The server closing the data socket outside an upload is its normal end of a listing or file;
    // the state-change handler does the reading and logging.
    if (error == QAbstractSocket::RemoteHostClosedError && m_dataPhase != DataPhase::Sending) {
        // The server ends a listing or a retrieved file by closing.
        showDataState();
        return;
    }
    m_dataWait->stop();
    m_dataError = error;
    m_dataPhase = DataPhase::Idle;
    showDataState();
    drop(QStringLiteral("FTP data connection to %1 port %2 failed: %3")
             .arg(m_dataAddress)
             .arg(m_dataPort)
             .arg(m_data->errorString()));
}

void FtpSession::handleDataWaitTimeout()
{
    // A drain that timed out just closes the socket and logs. Only a connect or an upload that
    // stalls is a drop.
    if (m_dataPhase == DataPhase::Draining) {
        closeDataConnection();
        return;
    }
    const bool wasSending = m_dataPhase == DataPhase::Sending;
    m_dataPhase = DataPhase::Idle;
    m_dataError = QAbstractSocket::SocketTimeoutError;
    m_data->abort();
    showDataState();
    const QString what = wasSending ? QStringLiteral("took no data for %3 seconds")
                                    : QStringLiteral("did not come up within %3 seconds");
    drop((QStringLiteral("The FTP data connection to %1 port %2 ") + what
          + QStringLiteral("; the transfer was dropped."))
             .arg(m_dataAddress)
             .arg(m_dataPort)
             .arg(WaitMs / 1000));
}

// ---- state displays ----

void FtpSession::showStates()
{
    showControlState();
    showDataState();
}

void FtpSession::showControlState()
{
    // The shown state number comes from the socket state together with the last recorded error,
    // which connectTo and connectData reset.
    m_controlShown = SocketState::fromSocket(m_control->state(), m_controlError);
    Q_EMIT controlStateShown(m_controlShown, m_site.host);
}

void FtpSession::showDataState()
{
    m_dataShown = SocketState::fromSocket(m_data->state(), m_dataError);
    Q_EMIT dataStateShown(m_dataShown, m_dataAddress);
}

} // namespace vantrel
