#pragma once

#include "base/ControlState.h"
#include "notify/FtpPageModel.h"
#include "notify/FtpSession.h"
#include "notify/FtpSite.h"
#include "notify/FtpTextFiles.h"
#include "notify/FtpUploadQueue.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

class Clock;
class InstallFolder;
class Logs;
class UserDialogs;

// The FTP client of the ftp transfer page: the operator's buttons and the
// automatic uploads after an alert, on one session. It keeps nothing of the
// conversation itself: the session holds that, the page model what shows.
class FtpClient final : public QObject {
    Q_OBJECT
public:
    struct Config {
        Clock &clock;
        UserDialogs &dialogs;
        const InstallFolder &folder;
        // The control log is the send page's reply box; failures go to the error text.
        Logs &logs;
        const FlagState &activation;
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

    static constexpr int WaitMs = FtpSession::WaitMs;
    static constexpr qsizetype MaxShownBytes = FtpSession::MaxShownBytes;

    explicit FtpClient(const Config &config, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(FtpClient)

    static QString folderName() { return FtpTextFiles::folderName(); }
    static QStringList buttonCaptions(); // by index; "" where the array has no button
    static QStringList actionEntries() { return FtpPageModel::actionEntries(); }

    // Start-up: the folder for the alert text files, the activation display and
    // the action list (disabled until the server asks for the password).
    void prepare();

    // The server and account the next connection goes to.
    void setSite(const vantrel::FtpSite &site) { m_site = site; }
    const FtpSite &site() const { return m_site; }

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
    int queuedUploads() const { return m_uploads.waiting(); }
    bool automaticUploadUnderWay() const { return m_uploads.isUnderWay(); }

    // The file to send.
    QString remoteName() const { return m_session.file().remoteName; }
    QByteArray content() const { return m_session.file().content; }

    int controlStateNumber() const { return m_session.controlStateNumber(); }
    int dataStateNumber() const { return m_session.dataStateNumber(); }
    QString dataPeerAddress() const { return m_session.dataPeerAddress(); }

    bool retrievePending() const { return m_session.pending().testFlag(FtpSession::Transfer::Retrieve); }
    bool sendPending() const { return m_session.pending().testFlag(FtpSession::Transfer::Send); }
    // The text file of an automatic upload is under way: the recording follows
    // and the control connection closes when the text is through.
    bool automaticSequence() const { return m_uploads.stage() == FtpUploadQueue::Stage::Text; }
    bool closeAfterTransfer() const { return m_uploads.stage() == FtpUploadQueue::Stage::Text; }

    FtpPageModel page;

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
    void handleTransferCompleted();
    void handleRefused(const QString &message);
    void handleDropped(const QString &message);
    void handleServerClosed(const QString &message);
    void startNextUpload();
    void startRecordingUpload();
    void finishAutomaticUpload();
    void setFileToSend(const FtpFile &file);
    void logLine(const QString &text);
    void fail(const QString &message);

    Config m_config;
    FtpSession m_session;
    FtpUploadQueue m_uploads;
    FtpTextFiles m_textFiles;
    FtpSite m_site;
};

} // namespace vantrel
