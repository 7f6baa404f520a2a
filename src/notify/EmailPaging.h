#pragma once

#include "base/ControlState.h"
#include "queue/QueueItem.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

class EmailSettings;
class EmailSuppression;
class InstallFolder;
class UserDialogs;
class WavRecorder;

// Hands each alert to the paging program through its request file
// (MVEmail1\MVEmail1.txt), once, with its own text. "Sent" only ever means
// that file was written. With WAV recording on, an alert handed over while an
// alert-driven recording runs waits for that recording and names it; any
// other alert goes at once without one.
class EmailPaging final : public QObject {
    Q_OBJECT
public:
    static constexpr int TrailerLength = 13; // the run-page command line an alert ends with

    struct Config {
        UserDialogs &dialogs;
        const InstallFolder &folder;
        EmailSettings &settings; // the e-mail, WAV and FTP options and the recipient
        const EmailSuppression &suppression;
        const WavRecorder &recorder;
    };

    explicit EmailPaging(const Config &config, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(EmailPaging)

    // The message of an alert: after the last ">" before the first CR, without
    // the alert's last 13 characters; all after that ">" when it is shorter.
    static QString extractMessage(const QString &alertText);
    // The request without a recording; `secondary` is a third line when the message is empty.
    static QString requestText(const QString &to, const QString &message, const QString &secondary);
    // The request naming a recording as its attachment.
    static QString requestTextWithFile(const QString &to, const QString &message, const QString &filePath);
    // One request line: no CR or LF may start a line of its own.
    static QString oneLine(const QString &text);

    QString requestFilePath() const;
    static QString notice() { return QStringLiteral("Air Messenger ascii MUST be running!"); }

    // The status display from the e-mail option.
    void refreshStatus();
    // A serial alert, as received.
    void handOverAlert(const vantrel::QueueItem &alert);
    // The end of an alert-driven recording: the alerts that waited for it go
    // out, each naming it.
    void handleRecordingEnded(const QString &wavPath);
    // The messages of the alerts waiting for the recording under way.
    QStringList waitingForRecording() const { return m_waiting; }
    // Function buttons 8 and 9.
    void loadTestMessage();
    void sendTestMessage();

    // The message of the last alert handed over.
    QString lastMessage() const { return m_lastMessage; }

    TextState emailCaption; // the switch's caption
    TextState status; // shown on the send automatic, main and e-mail pages
    TextState incomingText;
    TextState outgoingText;

Q_SIGNALS:
    // An alert's message should go to the FTP server, with the recording made
    // for it (empty for none).
    void automaticFtpUploadRequested(const QString &alertText, const QString &wavPath);
    // A request file was written with these bytes.
    void requestWritten(const QString &request);
    // A failure for the error log.
    void errorOccurred(const QString &line);

private:
    void showNotSent(const QString &line);
    // The request and the upload of one alert's message.
    void page(const QString &message, const QString &recording);
    // The upload alone: also when paging was switched off after the alert came.
    void upload(const QString &message, const QString &recording);
    // Writes the request; false when nothing was written. With the WAV option
    // on, `recording` is named when it exists. `secondary` stands in for an
    // empty message.
    bool writeRequest(const QString &message, const QString &secondary, const QString &recording);

    Config m_config;
    QStringList m_waiting;
    QString m_lastMessage;
    // The message a request with the WAV option on names; the test request
    // reuses the last alert's.
    QString m_wavMessage;
};

} // namespace vantrel
