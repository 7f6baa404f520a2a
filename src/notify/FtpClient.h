#pragma once

#include "base/ControlState.h"
#include "logs/StatusLog.h"
#include "notify/FtpReplyReader.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QTcpSocket;

namespace vantrel {

class Clock;
class InstallFolder;
class Logs;
class Timer;
class UserDialogs;

// The FTP client of the ftp transfer page: one control connection and one
// passive data connection per transfer, driven by the server's replies. After
// an alert it uploads the alert text and then the alert's recording on its own.
class FtpClient final : public QObject {
    Q_OBJECT
public:
    struct Config {
        Clock &clock;
        UserDialogs &dialogs;
        const InstallFolder &folder;
        // The control log is the send page's reply box; failures go to the error text.
        Logs &logs;
        const TextState &site; // txtFtpSite1: "host" or "host:port"
        const TextState &userName; // txtUserName1
        const TextState &password; // txtPassword1
        const FlagState &activation; // chkTab10ftp1
    };

    // The buttons of the page's button array, by index.
    enum Button {
        ConnectButton = 0,
        SelectFileButton = 1,
        ClearIncomingDataButton = 2,
        RetrieveFileButton = 3,
        QuitButton = 4,
        SendCommandButton = 6,
        ClearSendCommandButton = 7,
        ClearAutoButton = 8,
        ClearIncomingTextButton = 9,
        OpenDataButton = 10,
        CloseDataButton = 11,
        SendFileButton = 12,
        SaveFtpFileButton = 13,
    };

    static constexpr quint16 DefaultPort = 21;
    // Pieces of the file content; the next goes once the previous one is written.
    static constexpr int PieceSize = 4000;
    // A connection not up in this time, or a send that makes no progress, is dropped.
    static constexpr int WaitMs = 15000;
    // More than this of one listing or retrieved file is not kept.
    static constexpr qsizetype MaxShownBytes = 1024 * 1024;

    explicit FtpClient(const Config &config, QObject *parent = nullptr);
    ~FtpClient() override;
    Q_DISABLE_COPY_MOVE(FtpClient)

    static QString folderName() { return QStringLiteral("MVFtp1"); }
    static QStringList buttonCaptions(); // by index; "" where the array has no button
    static QStringList actionEntries();

    // Start-up: the folder for the alert text files, the activation display and
    // the action list (disabled until the server asks for the password).
    void prepare();
    QString textFolderPath() const;

    // The page's button array.
    void press(int button);
    void connectToServer();
    void selectFileToSend();
    void retrieveFile();
    void quit();
    void sendCommandToServer();
    void openDataConnection();
    void closeDataConnection();
    void sendFile();
    // Writes the automatic text + CR LF to a new file named by the time and makes it the file to send.
    bool saveFtpTextFile();
    // Uploads the alert text as a new file, then the recording made for the
    // alert (if any) on a second connection. An upload asked for while one is
    // under way waits its turn.
    void startAutomaticFtpUpload(const QString &alertText, const QString &wavPath = QString());
    // Automatic uploads asked for and not yet started.
    int queuedUploads() const { return static_cast<int>(m_uploadQueue.size()); }
    bool automaticUploadUnderWay() const { return m_automaticActive; }
    void refreshActivation();

    // The file to send.
    QString fileToSendPath() const { return m_filePath; }
    QString remoteName() const { return m_remoteName; }
    QByteArray content() const { return m_content; }

    // Socket states as shown, 0 (closed) to 9 (error).
    int controlStateNumber() const { return m_controlShown; }
    int dataStateNumber() const { return m_dataShown; }
    // The address the data connection was made to.
    QString dataPeerAddress() const;

    bool commandPending() const { return m_commandPending; }
    bool retrievePending() const { return m_retrievePending; }
    bool sendPending() const { return m_sendPending; }
    bool automaticSequence() const { return m_automaticSequence; }
    bool closeAfterTransfer() const { return m_closeAfterTransfer; }

    // Displays.
    TextState controlState; // txtTab10Status1
    TextState dataState; // txtTab10Status2
    TextState lastReply; // txtFTPStatus1
    StatusLog dataLog; // txtDataIncoming1
    TextState fileName; // lblFileNameToSend1
    TextState fileSize; // lblFileSize1
    TextState sendStatus; // lblSendStatus1
    TextState sendCommand; // txtSendCommand1
    TextState retrieveName; // txtRetrieveFileName1
    TextState autoText; // txtTab10SendAuto1
    TextState fileContent; // txtTab10Create1
    TextState remoteDataIp; // txtRemoteDataIP1
    TextState remoteDataPort; // txtRemoteDataPort1
    TextState activationBox; // chkTab10ftp1: its caption colour
    TextState sendAutomaticStatus; // lblTab5FtpStatus1
    TextState mainStatus; // lblTab7FtpStatus1
    ChoiceState actionList; // cboFtpAction1

Q_SIGNALS:
    // A complete reply was handled (after its dispatch and its log line).
    void replyReceived(int code, const QString &text);
    // The whole content of the file to send has been written to the data connection.
    void fileSent(qint64 bytes);
    // A data connection ended; what it brought is in the data log.
    void dataReceived(const QByteArray &shown, qint64 totalBytes);
    // A failure the operator must see; the line is in the error text too.
    void failed(const QString &message);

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
    void handleActionChosen(int index);

    void dispatch(const FtpReply &reply);
    void refused(const FtpReply &reply);
    // The step the client waits on and its 15 s wait.
    void awaitReply(const QString &step);
    QString overlongNote();
    void endSession();
    void finishAutomaticUpload();
    void startNextUpload();
    void logReply(const QString &text);
    void sendControl(const QString &command, bool logged = false);
    void connectData(const PassiveAddress &address);
    void sendPendingCommand();
    void sendNextPiece();
    void finishDataConnection();
    void logReceived();
    void dropRequest(const QString &message);
    void startSecondUpload();
    void setFileToSend(const QString &path, const QByteArray &bytes);
    struct TextFileMade {
        QString path;
        QByteArray bytes;
    };
    // A new file in MVFtp1 named by the time, holding the text + CR LF.
    std::optional<TextFileMade> writeTextFile(const QString &text);
    void fail(const QString &message);
    void showControlState();
    void showDataState();
    void showState(TextState &box, int number, const QString &address);
    void setSendStatus(qint64 sent, StatusColor color);

    Config m_config;
    QTcpSocket *m_control;
    QTcpSocket *m_data;
    Timer *m_controlWait;
    Timer *m_dataWait;
    FtpReplyReader m_reader;

    QString m_host;
    quint16 m_port = DefaultPort;
    bool m_greeted = false;
    bool m_typeSent = false;
    // Why a connection ended, for its state display (9 for a failure or a time-out).
    QAbstractSocket::SocketError m_controlError = QAbstractSocket::UnknownSocketError;
    QAbstractSocket::SocketError m_dataError = QAbstractSocket::UnknownSocketError;
    int m_connection = 0; // counts control connections, so replies of an old one stop
    int m_controlShown = 0;
    int m_dataShown = 0;

    bool m_commandPending = false;
    bool m_retrievePending = false;
    bool m_sendPending = false;
    bool m_automaticSequence = false;
    bool m_closeAfterTransfer = false;
    // An automatic upload (text, then recording) holds the client until it ends.
    bool m_automaticActive = false;
    struct QueuedUpload {
        QString text;
        QString path; // the text file, written when the upload was asked for
        QByteArray bytes;
        QString wavPath;
    };
    QList<QueuedUpload> m_uploadQueue;
    QString m_step; // what the client waits on, for the error lines

    QString m_filePath;
    QString m_remoteName;
    QByteArray m_content;
    QString m_activeWavPath; // the recording of the automatic upload under way

    // The transfer on the data connection.
    bool m_sending = false;
    qint64 m_sent = 0; // bytes of the content handed to the socket
    qint64 m_written = 0; // bytes the socket reports written
    bool m_closeDataWhenDone = false;
    QString m_dataAddress;
    QByteArray m_received;
    qint64 m_receivedTotal = 0;
};

} // namespace vantrel
