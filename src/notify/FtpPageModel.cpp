/*
 * Keeps the boxes of the ftp transfer page in step with the session and the activation switch. A
 * fixed table of actions fills the choice list, and choosing one puts its command in the send box
 * and shows its help message. The list stays disabled from construction until showReply sees 331.
 * Byte content for the file and data boxes goes through shownText, which cuts it to the session's
 * shown limit and notes the real size.
 */
#include "notify/FtpPageModel.h"

#include "base/SocketState.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"
#include "logs/Logs.h"

#include <iterator>

namespace vantrel {

namespace {

// One choosable action: its list entry, the command text put in the send box, and the title and
// text of the help message shown on choosing it.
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
        .arg(FtpSession::MaxShownBytes);
}

} // namespace

FtpPageModel::FtpPageModel(Logs &logs, UserDialogs &dialogs, const FlagState &activation, QObject *parent)
    : QObject(parent)
    , actionList(actionEntries())
    , m_logs(logs)
    , m_dialogs(dialogs)
    , m_activation(activation)
{
    retrieveName.setText(QStringLiteral("Enter Filename to Retrieve HERE"));
    // It stays disabled until showReply sees 331, so no action command is offered before the login
    // gets that far.
    actionList.setEnabled(false);
    connect(&actionList, &ChoiceState::chosen, this, &FtpPageModel::handleActionChosen);
    // Each change of the activation flag repaints the status boxes through refreshActivation.
    connect(&activation, &FlagState::changed, this, &FtpPageModel::refreshActivation);
}

QStringList FtpPageModel::actionEntries()
{
    QStringList entries;
    for (const Action &action : actions)
        entries.append(QLatin1String(action.entry));
    return entries;
}

QString FtpPageModel::shownText(const QByteArray &bytes, qint64 total)
{
    // Only the first MaxShownBytes bytes are decoded. The note is added when the total passes the
    // limit, not the array's size, since callers may pass bytes the session already cut.
    QString text = fromBytes(bytes.left(FtpSession::MaxShownBytes));
    if (total > FtpSession::MaxShownBytes)
        text += crlf() + truncationNote(total);
    return text;
}

void FtpPageModel::refreshActivation()
{
    const bool active = m_activation.isChecked();
    const QString text = active ? QStringLiteral("FTP Is Active") : QStringLiteral("FTP Is Not Active");
    // Both status boxes get the same text and colour; the activation box keeps its caption and
    // takes only the colour.
    const StatusColor color = active ? StatusColor::Green : StatusColor::Red;
    sendAutomaticStatus.set(text, color);
    mainStatus.set(text, color);
    activationBox.set(QStringLiteral("Activate ftp file transfer"), color);
}

void FtpPageModel::showControlState(int number, const QString &address)
{
    showState(controlState, number, address);
}

void FtpPageModel::showDataState(int number, const QString &address)
{
    showState(dataState, number, address);
}

void FtpPageModel::showState(TextState &box, int number, const QString &address)
{
    // The line reads: time stamp, address, the indicator text for the state number, then CR LF,
    // all coloured by that same number.
    box.set(m_logs.timeStamp() + QLatin1Char(' ') + address + QLatin1Char(' ')
                + SocketState::indicatorText(number) + crlf(),
            SocketState::indicatorColor(number));
}

void FtpPageModel::showDataAddress(const QString &host, quint16 port)
{
    remoteDataIp.setText(host);
    remoteDataPort.setText(QString::number(port));
}

void FtpPageModel::showProgress(qint64 sent, qint64 total, bool done)
{
    sendStatus.set(QStringLiteral("Bytes Sent: ") + QString::number(sent) + QStringLiteral("of ")
                       + QString::number(total),
                   done ? StatusColor::Green : StatusColor::Yellow);
}

void FtpPageModel::showReply(int code, const QString &text)
{
    // The server asks for the password: the actions can be chosen from now on.
    if (code == 331)
        actionList.setEnabled(true);
    lastReply.setText(text);
}

void FtpPageModel::showFile(const FtpFile &file)
{
    fileName.setText(file.path);
    fileSize.setText(QStringLiteral("File Length in bytes:  ") + QString::number(file.content.size()));
    fileContent.setText(shownText(file.content, file.content.size()));
}

void FtpPageModel::logData(const QString &address, const QByteArray &shown, qint64 total)
{
    // The total is the full count of bytes the data connection brought, so the note tells the real
    // size even when shown holds only the kept part.
    dataLog.addSessionLine(m_logs.timeStamp() + QStringLiteral(" - ") + address + QStringLiteral(" - ")
                           + shownText(shown, total) + QStringLiteral(" - "));
}

void FtpPageModel::handleActionChosen(int index)
{
    // An index below zero or past the table's three entries does nothing.
    if (index < 0 || index >= static_cast<int>(std::size(actions)))
        return;
    const Action &action = actions[index];
    sendCommand.setText(QLatin1String(action.command));
    m_dialogs.message(MessageIcon::Exclamation, QLatin1String(action.title), QLatin1String(action.text));
}

} // namespace vantrel
