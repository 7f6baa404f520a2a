#pragma once

#include "base/ControlState.h"
#include "logs/StatusLog.h"
#include "notify/FtpSession.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

class Logs;
class UserDialogs;

// What the ftp transfer page shows and what the operator types there. The
// session's signals fill it; the client reads back only the boxes the
// operator types in.
class FtpPageModel final : public QObject {
    Q_OBJECT
public:
    FtpPageModel(Logs &logs, UserDialogs &dialogs, const FlagState &activation, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(FtpPageModel)

    static QStringList actionEntries();
    // What a content or data box shows of these bytes: at most the limit, with a note.
    static QString shownText(const QByteArray &bytes, qint64 total);

    // What the operator typed: the command, the file to retrieve, the automatic text.
    QString typedCommand() const { return sendCommand.text(); }
    QString retrieveFileName() const { return retrieveName.text(); }
    QString automaticText() const { return autoText.text(); }

    void refreshActivation();
    void showControlState(int number, const QString &address);
    void showDataState(int number, const QString &address);
    void showDataAddress(const QString &host, quint16 port);
    void showProgress(qint64 sent, qint64 total, bool done);
    void showReply(int code, const QString &text);
    void showFile(const vantrel::FtpFile &file);
    void logData(const QString &address, const QByteArray &shown, qint64 total);

    TextState controlState;
    TextState dataState;
    TextState lastReply;
    StatusLog dataLog;
    TextState fileName;
    TextState fileSize;
    TextState sendStatus;
    TextState sendCommand;
    TextState retrieveName;
    TextState autoText;
    TextState fileContent;
    TextState remoteDataIp;
    TextState remoteDataPort;
    TextState activationBox; // the switch's caption colour
    TextState sendAutomaticStatus;
    TextState mainStatus;
    ChoiceState actionList;

private:
    void handleActionChosen(int index);
    void showState(TextState &box, int number, const QString &address);

    Logs &m_logs;
    UserDialogs &m_dialogs;
    const FlagState &m_activation;
};

} // namespace vantrel
