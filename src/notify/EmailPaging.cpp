/*
 * Turns serial alerts into request files for the paging program and, with the FTP option on, into
 * upload requests. handOverAlert takes the message out of the alert and either pages it at once
 * or, when the WAV option is on and an alert-driven recording runs, parks it in m_waiting until
 * handleRecordingEnded pages each parked message with that recording. page writes the request
 * through writeRequest, which checks the recipient, chooses the text with or without a FILE line
 * and writes the file, then asks for the upload. Caption and status follow the e-mail option
 * through refreshStatus.
 */
#include "notify/EmailPaging.h"

#include "base/InstallFolder.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"
#include "notify/EmailSettings.h"
#include "notify/EmailSuppression.h"
#include "notify/WavRecorder.h"

#include <QFileInfo>
#include <utility>

namespace vantrel {

namespace {

// Built once on first use and shared by every failure shown through showNotSent.
const QString &notSentText()
{
    static const QString s = QStringLiteral("Email NOT Sent!");
    return s;
}

} // namespace

EmailPaging::EmailPaging(const Config &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
{
    // Connecting before the first refresh keeps caption and status in step with every later change
    // of the e-mail option as well as its value now.
    connect(&m_config.settings.email, &FlagState::changed, this, &EmailPaging::refreshStatus);
    refreshStatus();
}

QString EmailPaging::extractMessage(const QString &alertText)
{
    // Example: "ID>Fire" followed by a 13-character trailer is 20 long; afterMark becomes 3, count
    // is 20 - 13 - 3 = 4, so the message is "Fire". A ">" after the first CR never moves
    // afterMark, because the loop stops there.
    int afterMark = 0; // characters up to and including the last ">" before the first CR
    for (int i = 0; i < alertText.size(); ++i) {
        if (alertText.at(i) == QLatin1Char('\r'))
            break;
        if (alertText.at(i) == QLatin1Char('>'))
            afterMark = i + 1;
    }
    // With no ">" before the first CR, afterMark stays 0 and the message starts at the first
    // character.
    const int count = static_cast<int>(alertText.size()) - TrailerLength - afterMark;
    // Too short to lose its last 13 characters: the whole rest is the message,
    // so an alert is never paged empty.
    if (count <= 0)
        return alertText.mid(afterMark);
    return alertText.mid(afterMark, count);
}

// Trailing breaks are dropped first, so "a\r\nb\r\n" becomes "a  b", with no trailing blanks.
QString EmailPaging::oneLine(const QString &text)
{
    QString line = text;
    while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    // A line break inside would let the text add a "FILE:" or "TO:" line of its own.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QString EmailPaging::requestText(const QString &to, const QString &message, const QString &secondary)
{
    // Example: to "ops", message "Fire" gives "TO: ops\r\nMSG: Fire\r\n". The test is on the
    // flattened message, so a message of only line breaks counts as empty and gets the third line.
    QString request
        = QStringLiteral("TO: ") + oneLine(to) + crlf() + QStringLiteral("MSG: ") + oneLine(message) + crlf();
    if (oneLine(message).isEmpty())
        request += oneLine(secondary) + crlf();
    return request;
}

QString EmailPaging::requestTextWithFile(const QString &to, const QString &message, const QString &filePath)
{
    // No secondary line here; the path is flattened like the other fields.
    return QStringLiteral("TO: ") + oneLine(to) + crlf() + QStringLiteral("MSG: ") + oneLine(message) + crlf()
        + QStringLiteral("FILE: ") + oneLine(filePath) + crlf();
}

QString EmailPaging::requestFilePath() const
{
    // The request file sits under the install folder, not the working directory.
    return m_config.folder.path(QStringLiteral("MVEmail1/MVEmail1.txt"));
}

void EmailPaging::refreshStatus()
{
    // Both displays always get the same text and colour.
    if (m_config.settings.email.isChecked()) {
        emailCaption.set(QStringLiteral("Email Paging Ready"), StatusColor::Green);
        status.set(QStringLiteral("Email Paging Ready"), StatusColor::Green);
    } else {
        emailCaption.set(QStringLiteral("Email Paging NOT Ready"), StatusColor::Red);
        status.set(QStringLiteral("Email Paging NOT Ready"), StatusColor::Red);
    }
}

void EmailPaging::handOverAlert(const QueueItem &alert)
{
    // A suppressed or switched-off alert is dropped, not parked, and leaves m_lastMessage as it
    // was.
    if (m_config.suppression.isSuppressed() || !m_config.settings.email.isChecked())
        return;
    incomingText.setText(QString());
    incomingText.setText(alert.rawText);
    const QString message = extractMessage(alert.rawText);
    // Set before the choice below, so it holds the message whether it is paged now or waits.
    m_lastMessage = message;
    // m_wavMessage is set here too, so a test send during the recording reuses this alert's
    // message.
    if (m_config.settings.wav.isChecked() && m_config.recorder.isAlertRecording()) {
        m_wavMessage = message;
        m_waiting.append(message);
        return;
    }
    page(message, QString());
}

void EmailPaging::handleRecordingEnded(const QString &wavPath)
{
    // A recording no alert waited for pages nothing: each alert is paged once.
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString &message : waiting) {
        // Paging switched off meanwhile writes no request; the upload the alert
        // was due still goes, as FTP was not switched off.
        if (m_config.settings.email.isChecked())
            page(message, wavPath);
        else
            upload(message, wavPath);
    }
}

void EmailPaging::page(const QString &message, const QString &recording)
{
    m_wavMessage = message;
    // The message is also the secondary, so an empty message gives "TO: x\r\nMSG: \r\n\r\n". The
    // upload below is asked for even when this write fails.
    writeRequest(message, message, recording);
    upload(message, recording);
}

void EmailPaging::upload(const QString &message, const QString &recording)
{
    // The recording goes with the upload only while the WAV option is on; otherwise the path is
    // empty.
    if (m_config.settings.ftp.isChecked())
        Q_EMIT automaticFtpUploadRequested(message,
                                           m_config.settings.wav.isChecked() ? recording : QString());
}

void EmailPaging::loadTestMessage()
{
    // Fills both boxes with the fixed text; sendTestMessage then sends what is left in
    // outgoingText.
    incomingText.setText(QString());
    const QString text = QStringLiteral("Vantrel Email Test Message!") + crlf();
    incomingText.setText(text);
    outgoingText.setText(text);
}

void EmailPaging::sendTestMessage()
{
    // The page's own box, as the operator left it.
    const QString text = outgoingText.text();
    // With WAV on, the MSG line comes from the last paged or parked alert, empty before any, and
    // the typed text only fills in as the third line.
    const QString message = m_config.settings.wav.isChecked() ? m_wavMessage : text;
    // The recorder's current file is named only if writeRequest finds it on disk.
    if (!writeRequest(message, text, m_config.recorder.wavFilePath()))
        return;
    m_config.dialogs.message(MessageIcon::Information, QStringLiteral("Email Has Been Sent."),
                             QStringLiteral("Your email has been sent. Air Messenger ascii must be")
                                 + QStringLiteral(" running."));
}

bool EmailPaging::writeRequest(const QString &message, const QString &secondary, const QString &recording)
{
    // The recipient is read from the settings box on every request, so an edit applies to the next
    // alert.
    const QString to = m_config.settings.recipient();
    if (to.isEmpty()) {
        m_config.dialogs.message(MessageIcon::Information,
                                 QStringLiteral("Email Error Message - No Recipient."),
                                 QStringLiteral("You must specify a subscriber or a group in AirMessenger")
                                     + QStringLiteral("ascii before sending email."));
        showNotSent(QStringLiteral("**Email NOT sent: no recipient (Send Email TO:) is set."));
        return false;
    }

    QString request;
    // A recording that could not be made is not named as an attachment.
    if (m_config.settings.wav.isChecked() && !recording.isEmpty() && QFileInfo(recording).isFile())
        request = requestTextWithFile(to, message, recording);
    else
        request = requestText(to, message, secondary);
    // The request is shown before the write, so on failure the operator still sees what was not
    // sent.
    outgoingText.setText(request);

    const QString path = requestFilePath();
    // The extra CRLF ends the file with a blank line after the last request line.
    const QString fileText = request + crlf();
    if (!TextFile::write(path, fileText)) {
        showNotSent(QStringLiteral("**Email NOT sent: the request file ") + InstallFolder::display(path)
                    + QStringLiteral(" could not be written."));
        return false;
    }
    // Boxes are cleared and the cyan status shown only once the file was written.
    incomingText.setText(QString());
    outgoingText.setText(QString());
    status.set(QStringLiteral("Email has been sent."), StatusColor::Cyan);
    Q_EMIT requestWritten(fileText);
    return true;
}

void EmailPaging::showNotSent(const QString &line)
{
    // The status shows a fixed text; the detailed reason goes only to the error-log signal.
    status.set(notSentText(), StatusColor::Red);
    Q_EMIT errorOccurred(line);
}

} // namespace vantrel
