#pragma once

#include "notify/FtpReplyReader.h"
#include "notify/FtpSite.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QFlags>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace vantrel {

class Clock;
class Logs;
class Timer;

// A file as it goes to the server: where it was read, the name it gets there
// and its bytes, sent unchanged.
struct FtpFile {
    QString path;
    QString remoteName;
    QByteArray content;
};

// One FTP conversation: the control connection and a passive data connection
// per transfer, driven by the server's replies. It knows nothing of the page
// or of the automatic uploads; what it did and what went wrong it says in
// its signals.
class FtpSession final : public QObject {
    Q_OBJECT
public:
    // What goes out once the data connection is open.
    enum class Transfer {
        None = 0,
        Command = 0x1, // the typed command
        Retrieve = 0x2, // RETR
        Send = 0x4, // STOR, then the content on "150 Opening"
    };
    Q_DECLARE_FLAGS(Transfers, Transfer)

    // Pieces of the file content; the next goes once the previous one is written.
    static constexpr int PieceSize = 4000;
    // A connection not up in this time, or a send that makes no progress, is dropped.
    static constexpr int WaitMs = 15000;
    // More than this of one listing or retrieved file is not kept.
    static constexpr qsizetype MaxShownBytes = 1024 * 1024;

    FtpSession(Clock &clock, Logs &logs, QObject *parent = nullptr);
    ~FtpSession() override;
    Q_DISABLE_COPY_MOVE(FtpSession)

    // Connect: the pending transfers are forgotten, the login follows from the replies.
    void connectTo(const vantrel::FtpSite &site);
    // TYPE I, then PASV and the data connection, where `transfer` goes out.
    void requestTransfer(Transfer transfer);
    void requestCommand(const QString &command);
    void requestRetrieve(const QString &name);
    void quit();
    void closeDataConnection();
    // Closes the control connection once its last bytes are out.
    void disconnectControl();
    // Gives the session up at once, both connections.
    void endSession();

    void setFile(const vantrel::FtpFile &file) { m_file = file; }
    const FtpFile &file() const { return m_file; }

    Transfers pending() const { return m_pending; }
    QString host() const { return m_site.host; }
    // Socket states as shown, 0 (closed) to 9 (error).
    int controlStateNumber() const { return m_controlShown; }
    int dataStateNumber() const { return m_dataShown; }
    // The address the data connection was made to.
    QString dataPeerAddress() const { return m_dataAddress; }
    // The state of both connections, as shown, once more.
    void showStates();

Q_SIGNALS:
    // A complete reply was handled (after its dispatch and its log line).
    void replyReceived(int code, const QString &text);
    void controlStateShown(int number, const QString &address);
    void dataStateShown(int number, const QString &address);
    void dataAddressChosen(const QString &host, quint16 port);
    // RETR goes out: the typed command has been used up.
    void retrieveSent();
    // Bytes of the content written so far; `done` once all of it is.
    void progress(qint64 sent, qint64 total, bool done);
    // The whole content of the file to send has been written to the data connection.
    void fileSent(qint64 bytes);
    // A data connection ended and brought this (at most MaxShownBytes of it).
    void dataReceived(const QString &address, const QByteArray &shown, qint64 totalBytes);
    // "226 ": the transfer is complete and the data connection ends.
    void transferCompleted();
    // A failure the operator must see; the session goes on.
    void failed(const QString &message);
    // The server refused a step: the operator decides what next.
    void refused(const QString &message);
    // The pending transfers were dropped: the session cannot go on with them.
    void dropped(const QString &message);
    // The server closed the control connection where that is the normal end.
    void serverClosed(const QString &message);

private:
    void handleControlReadyRead();
    void handleControlStateChanged();
    void handleControlError();
    void handleControlWaitTimeout();
    void handleDataConnected();
    void handleDataReadyRead();
    void handleDataBytesWritten(qint64 bytes);
    void handleDataStateChanged();
    void handleDataError();
    void handleDataWaitTimeout();

    void dispatch(const FtpReply &reply);
    void refuse(const FtpReply &reply);
    void drop(const QString &message);
    // The step the session waits on and its 15 s wait.
    void awaitReply(const QString &step);
    QString overlongNote();
    void logReply(const QString &text);
    void sendControl(const QString &command, bool logged = false);
    void connectData(const PassiveAddress &address);
    void sendPendingCommand();
    void sendNextPiece();
    void finishDataConnection();
    void logReceived();
    void showControlState();
    void showDataState();

    // What the data connection is doing for the transfer.
    enum class DataPhase {
        Idle,
        Sending, // the content goes out piece by piece
        Draining, // the server may still be sending the end of a listing
    };

    Clock &m_clock;
    Logs &m_logs;
    QTcpSocket *m_control;
    QTcpSocket *m_data;
    Timer *m_controlWait;
    Timer *m_dataWait;
    FtpReplyReader m_reader;

    FtpSite m_site;
    bool m_greeted = false;
    bool m_typeSent = false;
    // Why a connection ended, for its state display (9 for a failure or a time-out).
    QAbstractSocket::SocketError m_controlError = QAbstractSocket::UnknownSocketError;
    QAbstractSocket::SocketError m_dataError = QAbstractSocket::UnknownSocketError;
    int m_connection = 0; // counts control connections, so replies of an old one stop
    int m_controlShown = 0;
    int m_dataShown = 0;

    Transfers m_pending;
    QString m_command;
    QString m_retrieveName;
    QString m_step; // what the session waits on, for the error lines
    FtpFile m_file;

    DataPhase m_dataPhase = DataPhase::Idle;
    qint64 m_sent = 0; // bytes of the content handed to the socket
    qint64 m_written = 0; // bytes the socket reports written
    QString m_dataAddress;
    quint16 m_dataPort = 0;
    QByteArray m_received;
    qint64 m_receivedTotal = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FtpSession::Transfers)

} // namespace vantrel
