/*
 * Holds the state of the sign-composing pages. The page text is built by appending tags from six
 * lists, loaded from or saved to files, and then copied with a CRLF into the outgoing command. The
 * operator picks a page letter and then an action. The action turns the letter (and for Insert,
 * the current command) into a SignProtocol command and enables Continue. Continue copies that
 * command to the send page's displays. Run Page X Times is finished in a dialog whose OK builds
 * the command.
 */
#include "sign/Composer.h"

#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"
#include "sign/SignProtocol.h"

#include <QFileInfo>

namespace vantrel {

namespace {

QStringList entriesOf(const SignProtocol::TagTable &table)
{
    QStringList entries;
    for (const SignProtocol::InlineTag &row : table.rows)
        entries << QLatin1String(row.entry);
    return entries;
}

QString openFilter()
{
    return QStringLiteral("Text files (*.txt)|*.txt|All(*.*)|*.*");
}

QString saveFilter()
{
    return QStringLiteral("Text (*.txt)|*.txt| All(*.*)|*.*");
}

} // namespace

Composer::Composer(Clock &clock, UserDialogs &dialogs, const InstallFolder &folder, QObject *parent)
    : QObject(parent)
    , pageChoice(pageLetters())
    , actionChoice(actionEntries())
    , runFirstPage(pageLetters())
    , runNextPage(pageLetters())
    , m_clock(clock)
    , m_dialogs(dialogs)
    , m_folder(folder)
{
    // List i takes its entries from tagTable(i), so the choice index of each list is the row index
    // in its table.
    for (int list = 0; list < TagListCount; ++list) {
        tagLists[list].setEntries(entriesOf(tagTable(list)));
        connect(&tagLists[list], &ChoiceState::chosen, this,
                [this, list](int entry) { appendTag(list, entry); });
    }

    // The state the operator finds at start-up.
    fileName.setText(QStringLiteral("FileName"));
    fileSize.setText(QStringLiteral("FileSize"));
    actionRequested.set(waitingText(), StatusColor::Yellow);
    // Continue stays off until an action has produced a command.
    controlContinueButton.setEnabled(false);

    connect(&clearButton, &ActionState::triggered, this, &Composer::clearPageText);
    connect(&openButton, &ActionState::triggered, this, &Composer::openFile);
    connect(&saveButton, &ActionState::triggered, this, &Composer::saveFile);
    connect(&createContinueButton, &ActionState::triggered, this, &Composer::continueToControl);
    connect(&pageChoice, &ChoiceState::chosen, this, &Composer::choosePage);
    connect(&actionChoice, &ChoiceState::chosen, this, &Composer::chooseAction);
    connect(&controlContinueButton, &ActionState::triggered, this, &Composer::continueToSend);
    connect(&clearOutgoingButton, &ActionState::triggered, this, &Composer::clearOutgoingDisplay);
    connect(&runFirstPage, &ChoiceState::chosen, this, &Composer::chooseFirstPage);
    connect(&runNextPage, &ChoiceState::chosen, this, &Composer::chooseNextPage);
    connect(&runOkButton, &ActionState::triggered, this, &Composer::confirmRunPageXTimes);
}

QStringList Composer::actionEntries()
{
    return { QStringLiteral("Insert New Page"),
             QStringLiteral("Run Existing Page"),
             QStringLiteral("Run Page X Times"),
             QStringLiteral("Delete Page"),
             QStringLiteral("Display Sign Info"),
             QStringLiteral("Reset Sign"),
             QStringLiteral("Set Sign Clock"),
             QStringLiteral("Run Blank Page X"),
             QStringLiteral("Run Date and Time on Page T"),
             QStringLiteral("Turn OFF Trivia") };
}

QStringList Composer::pageLetters()
{
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters << QString(QLatin1Char(c));
    return letters;
}

// Indexes 5 and above, as well as negative ones, all fall to the graphic tags. appendTag checks
// the range before calling this.
const SignProtocol::TagTable &Composer::tagTable(int list)
{
    switch (list) {
    case 0:
        return SignProtocol::appearanceTags();
    case 1:
        return SignProtocol::messageEndTags();
    case 2:
        return SignProtocol::specialFunctionTags();
    case 3:
        return SignProtocol::fontTags();
    case 4:
        return SignProtocol::colorTags();
    default:
        return SignProtocol::graphicTags();
    }
}

QString Composer::waitingText()
{
    return QStringLiteral("CLICK ON a Page ") + QStringLiteral("and an Action.");
}

QString Composer::dialogTitle()
{
    return QStringLiteral("Run Page 1 X Times Then Run Page 2");
}

QList<ActionState *> Composer::lockableButtons()
{
    return { &clearButton,          &openButton,          &saveButton,
             &createContinueButton, &clearOutgoingButton, &controlContinueButton };
}

void Composer::appendTag(int list, int entry)
{
    if (list < 0 || list >= TagListCount)
        return;
    const SignProtocol::TagTable &table = tagTable(list);
    // A row index beyond the table is ignored rather than appending anything.
    if (entry < 0 || entry >= table.rows.size())
        return;
    // Tags go at the end of the text, never at the cursor.
    pageText.setText(pageText.text() + SignProtocol::insertedTag(table.rows.at(entry)));
}

void Composer::clearPageText()
{
    pageText.setText(QString());
}

void Composer::openFile()
{
    pageText.setText(QString());
    // The "All" entry comes up first, as operators are used to.
    const QString path = m_dialogs.openFileName(QStringLiteral("Open File"),
                                                m_folder.path(QStringLiteral("DataFiles")), openFilter(), 2);
    if (path.isEmpty())
        return;
    fileName.setText(path);
    fileSize.setText(QStringLiteral("File Length in bytes:  ") + QString::number(QFileInfo(path).size()));
    // An unreadable file leaves the text empty, as a cancelled dialog does.
    pageText.setText(TextFile::readWhole(path).value_or(QString()));
}

void Composer::saveFile()
{
    const QString path = m_dialogs.saveFileName(QStringLiteral("Save File"),
                                                m_folder.path(QStringLiteral("DataFiles")), saveFilter());
    if (path.isEmpty())
        return;
    // The file is saved in the form TextFile::printed gives, not the raw page text. A failure is
    // reported with its reason.
    if (const auto result = TextFile::save(path, TextFile::printed(pageText.text())); !result)
        showSaveFailed(m_dialogs, path, result.reason);
}

void Composer::continueToControl()
{
    // Replaces any earlier command and resets the status to waiting, so an action must be chosen
    // again before Continue works.
    setOutgoing(pageText.text() + crlf());
    actionRequested.set(waitingText(), StatusColor::Yellow);
    controlContinueButton.setEnabled(false);
    Q_EMIT pageRequested(ControlPage);
}

void Composer::setPageLetter(const QString &letter)
{
    // Every action and the run-X-times dialog read this stored letter, not the list's current
    // text.
    m_pageLetter = letter;
    // Both page lists show the one letter the actions use.
    pageChoice.setText(letter);
    runFirstPage.setText(letter);
}

void Composer::setOutgoing(const QString &command)
{
    m_outgoing = command;
    outgoingDisplay.setText(command);
}

void Composer::choosePage(int index)
{
    if (index < 0 || index >= pageChoice.entries().size())
        return;
    setPageLetter(pageChoice.entries().at(index));
    // Actions are enabled only once a valid page is chosen.
    actionChoice.setEnabled(true);
}

void Composer::chooseAction(int index)
{
    // Indexes past TurnOffTrivia are dropped. The Action enum values must keep the order of
    // actionEntries().
    if (index < 0 || index > TurnOffTrivia)
        return;
    Q_EMIT actionChosen();

    // Empty until a page has been chosen.
    const QString &page = m_pageLetter;
    switch (static_cast<Action>(index)) {
    case InsertNewPage:
        // Built on the current command, not the page text: a second Insert
        // wraps the first one.
        setOutgoing(SignProtocol::writeBodyAndRunPage(page, m_outgoing));
        actionRequested.setText(QStringLiteral("Send above message to ") + QStringLiteral("Page ") + page);
        break;
    case RunExistingPage:
        setOutgoing(SignProtocol::runPage(page));
        actionRequested.setText(QStringLiteral("Run Page ") + page);
        break;
    case RunPageXTimes:
        // The dialog builds the command when its OK is pressed.
        runDialogShown.setChecked(true);
        break;
    case DeletePage:
        setOutgoing(SignProtocol::deletePage(page));
        actionRequested.setText(QStringLiteral("Delete Page ") + page);
        break;
    case DisplaySignInfo:
        setOutgoing(SignProtocol::reportSignSettings());
        actionRequested.setText(QStringLiteral("Display Sign Settings ") + page);
        break;
    case ResetSign:
        setOutgoing(SignProtocol::resetSign());
        actionRequested.setText(QStringLiteral("Reset the sign ") + page);
        break;
    // Returns early because setSignClock sets its own status text, colour and Continue state.
    case SetSignClock:
        setSignClock();
        return;
    case RunBlankPageX:
        setOutgoing(SignProtocol::blankPageComposer());
        actionRequested.setText(QStringLiteral("Blank the LED signboard screen and Run Page X"));
        break;
    case RunDateAndTime:
        setOutgoing(SignProtocol::dateTimePage());
        actionRequested.setText(QStringLiteral("Run Date and Time on page T"));
        break;
    case TurnOffTrivia:
        setOutgoing(SignProtocol::trivia());
        actionRequested.setText(QStringLiteral("Turn OFF Trivia"));
        break;
    }
    // Reached for Run Page X Times as well, so Continue is enabled with the previous command until
    // the dialog's OK replaces it.
    controlContinueButton.setEnabled(true);
    actionRequested.setColor(StatusColor::Green);
}

void Composer::setSignClock()
{
    setOutgoing(SignProtocol::buildClockSetCommand(m_clock));
    actionRequested.set(QStringLiteral("Click Continue Button."), StatusColor::Green);
    controlContinueButton.setEnabled(true);
}

void Composer::continueToSend()
{
    Q_EMIT pageRequested(SendEthernetPage);
    // The send pages receive the status text and the stored command, not what the outgoing display
    // shows. A cleared display therefore still sends.
    requestedAction.setText(actionRequested.text());
    outgoingText.setText(m_outgoing);
    serialMessage.setText(m_outgoing);
}

void Composer::clearOutgoingDisplay()
{
    // Only the display: Continue still carries the command.
    outgoingDisplay.setText(QString());
}

void Composer::chooseFirstPage(int index)
{
    if (index < 0 || index >= runFirstPage.entries().size())
        return;
    setPageLetter(runFirstPage.entries().at(index));
}

void Composer::chooseNextPage(int index)
{
    // The list keeps the letter for the next opening of the dialog.
    runNextPage.setIndex(index);
}

void Composer::confirmRunPageXTimes()
{
    // Hides the dialog first, then builds the command from the stored first-page letter, the count
    // text as typed and the next page.
    runDialogShown.setChecked(false);
    const QString count = runCount.text();
    const QString next = nextPage();
    setOutgoing(SignProtocol::runPageTimesThen(m_pageLetter, count, next));
    actionRequested.setText(QStringLiteral("First Run Page ") + m_pageLetter + QStringLiteral("  ") + count
                            + QStringLiteral("Times and then Run Page ") + next);
    Q_EMIT runPageXTimesConfirmed();
}

void Composer::clearSerialMessage()
{
    serialMessage.setText(QString());
    // The stored command is also emptied, so a later Continue carries nothing until a new action
    // is chosen.
    m_outgoing.clear();
}

void Composer::clearSendMessage()
{
    // Only the send page's displays are cleared. The stored command is kept.
    outgoingText.setText(QString());
    requestedAction.setText(QString());
}

QString Composer::clockUpdateCommand() const
{
    // Built apart from the operator's command: an update must not replace what
    // is being composed or waits on the send pages.
    return SignProtocol::buildClockSetCommand(m_clock);
}

} // namespace vantrel
