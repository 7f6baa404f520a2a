#pragma once

#include "base/ControlState.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

class Clock;
class InstallFolder;
class UserDialogs;

namespace SignProtocol {
struct TagTable;
}

// The operator's composer: page text with inline tags on the Create Msg page,
// a page letter and an action on the Control Msg page, the run-page-X-times
// dialog, and the command that Continue carries to the two send pages.
class Composer final : public QObject {
    Q_OBJECT
public:
    // The entries of the action list, in list order.
    enum Action {
        InsertNewPage,
        RunExistingPage,
        RunPageXTimes,
        DeletePage,
        DisplaySignInfo,
        ResetSign,
        SetSignClock,
        RunBlankPageX,
        RunDateAndTime,
        TurnOffTrivia,
    };

    // Pages of the main window that the composer brings to the front.
    static constexpr int CreatePage = 0;
    static constexpr int ControlPage = 1;
    static constexpr int SendEthernetPage = 2;

    static constexpr int TagListCount = 6;

    Composer(Clock &clock, UserDialogs &dialogs, const InstallFolder &folder, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(Composer)

    static QStringList actionEntries();
    static QStringList pageLetters();
    static const SignProtocol::TagTable &tagTable(int list);
    static QString waitingText(); // "CLICK ON a Page and an Action."
    static QString dialogTitle(); // of the run-page-X-times dialog

    // Create Msg page.
    TextState pageText;
    ChoiceState tagLists[TagListCount]; // the six lists, in tagTable() order
    ActionState clearButton;
    ActionState openButton;
    ActionState saveButton;
    ActionState createContinueButton;
    TextState fileName;
    TextState fileSize;

    // Control Msg page.
    ChoiceState pageChoice;
    ChoiceState actionChoice;
    TextState outgoingDisplay;
    TextState actionRequested;
    ActionState controlContinueButton;
    ActionState clearOutgoingButton;

    // Where Continue puts the command on the send pages.
    TextState outgoingText;
    TextState requestedAction; // Send Ethernet
    TextState serialMessage; // SendSerial: what a serial send writes

    // Run-page-X-times dialog. Its first-page list shows the composer's page
    // letter; the next page and the count stay for the life of the program.
    FlagState runDialogShown;
    ChoiceState runFirstPage;
    TextState runCount;
    ChoiceState runNextPage;
    ActionState runOkButton;

    // The buttons of both pages that the operator lock disables and enables.
    QList<ActionState *> lockableButtons();

    QString outgoingCommand() const { return m_outgoing; }
    // The SendSerial page's text as the operator left it, for the serial send.
    // What a manual send to signs takes when the operator presses Send.
    QString outgoingMessageText() const { return outgoingText.text(); }
    QString serialMessageText() const { return serialMessage.text(); }
    QString pageLetter() const { return m_pageLetter; }
    QString nextPage() const { return runNextPage.text(); }

    // Create Msg page.
    void appendTag(int list, int entry);
    void clearPageText();
    void openFile();
    void saveFile();
    void continueToControl();

    // Control Msg page.
    void choosePage(int index);
    void chooseAction(int index);
    void continueToSend();
    void clearOutgoingDisplay();

    // Run-page-X-times dialog.
    void chooseFirstPage(int index);
    void chooseNextPage(int index);
    void confirmRunPageXTimes();

    // The serial page's Clear empties its box and the current command.
    void clearSerialMessage();
    // Send Ethernet's "Clear Outging Message": the message and its caption go.
    void clearSendMessage();

    // The daily clock update's clock-set command, as "Set Sign Clock" builds it;
    // the operator's command and the send pages are left as they are.
    QString clockUpdateCommand() const;

Q_SIGNALS:
    void pageRequested(int page);
    // An action was chosen: the manual reply log is emptied for its answer.
    void actionChosen();
    // The dialog's OK built its command; the main window comes to the front.
    void runPageXTimesConfirmed();

private:
    void setPageLetter(const QString &letter);
    void setOutgoing(const QString &command);
    void setSignClock();

    Clock &m_clock;
    UserDialogs &m_dialogs;
    const InstallFolder &m_folder;
    QString m_outgoing;
    QString m_pageLetter;
};

} // namespace vantrel
