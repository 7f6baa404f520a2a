/*
 * Ties the recipient and group buttons to edits of the shared lists: each button's triggered
 * signal runs one member that adds, removes, clears, loads or saves lines in the line format.
 * Loading reads a chosen text file, drops empty entries and appends the rest to the lists its
 * loader names. Saving joins a list's lines and writes them to a chosen file. The editing buttons
 * start held, and changes to the automatic list emit automaticGroupEmptied when no line names a
 * sign.
 */
#include "recipients/Recipients.h"

#include "base/InstallFolder.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"
#include "recipients/RecipientList.h"

#include <algorithm>

namespace vantrel {

Recipients::Recipients(const Lists &lists, const InstallFolder &folder, UserDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_lists(lists)
    , m_folder(folder)
    , m_dialogs(dialogs)
{
    // Prompt texts for the entry fields; addRecipient and createGroup use whatever text is there,
    // a prompt included.
    description.setText(QStringLiteral("Type Description Here"));
    address.setText(QStringLiteral("Type IP Address Here"));
    groupName.setText(QStringLiteral("Type Group Name Here"));

    // The two edit lists and the outgoing list allow several selected rows; the other lists are
    // not changed here.
    m_lists.recipientEdit.setExtendedSelection(true);
    m_lists.groupEdit.setExtendedSelection(true);
    m_lists.outgoing.setExtendedSelection(true);

    // Each entry pairs a button with a pointer to a member function, so one loop connects them
    // all; both group delete buttons run deleteGroupEntry.
    const struct {
        ActionState *button;
        void (Recipients::*action)();
    } actions[] = {
        { &addRecipientButton, &Recipients::addRecipient },
        { &deleteRecipientButton, &Recipients::deleteRecipient },
        { &clearRecipientEditButton, &Recipients::clearRecipientEditList },
        { &saveRecipientsButton, &Recipients::saveRecipients },
        { &loadRecipientFileButton, &Recipients::loadRecipientFile },
        { &createGroupButton, &Recipients::createGroup },
        { &deleteGroupButton, &Recipients::deleteGroupEntry },
        { &deleteFromGroupButton, &Recipients::deleteGroupEntry },
        { &addToGroupButton, &Recipients::addRecipientToGroup },
        { &clearGroupEditButton, &Recipients::clearGroupEditList },
        { &saveGroupsButton, &Recipients::saveGroups },
        { &loadGroupFileButton, &Recipients::loadGroupFile },
        { &loadRecipientsForSendButton, &Recipients::loadRecipientsForSend },
        { &loadGroupsForSendButton, &Recipients::loadGroupsForSend },
        { &clearRecipientPickButton, &Recipients::clearRecipientPickList },
        { &clearGroupPickButton, &Recipients::clearGroupPickList },
        { &addOutgoingRecipientButton, &Recipients::addOutgoingRecipient },
        { &addOutgoingGroupButton, &Recipients::addOutgoingGroup },
        { &deleteOutgoingButton, &Recipients::deleteOutgoing },
        { &clearOutgoingButton, &Recipients::clearOutgoing },
        { &loadAutomaticButton, &Recipients::loadAutomaticGroup },
        { &clearAutomaticButton, &Recipients::clearAutomaticList },
    };
    for (const auto &a : actions)
        connect(a.button, &ActionState::triggered, this, a.action);

    // The lists can be changed only once an administrator has unlocked them:
    // the lock holds these buttons from the start.
    for (ActionState *button : createRecipientEditingButtons())
        button->setHeld(true);
}

// The buttons that edit the recipient and group lists; lockableButtons adds to them the ones used
// for sending and for the automatic group.
QList<ActionState *> Recipients::createRecipientEditingButtons()
{
    return { &addRecipientButton,   &deleteRecipientButton, &clearGroupEditButton, &loadRecipientFileButton,
             &createGroupButton,    &deleteGroupButton,     &addToGroupButton,     &deleteFromGroupButton,
             &saveRecipientsButton, &saveGroupsButton,      &loadGroupFileButton };
}

QList<ActionState *> Recipients::lockableButtons()
{
    return createRecipientEditingButtons()
        + QList<ActionState *> { &clearRecipientEditButton, &loadRecipientsForSendButton,
                                 &loadGroupsForSendButton,  &clearRecipientPickButton,
                                 &clearGroupPickButton,     &addOutgoingRecipientButton,
                                 &addOutgoingGroupButton,   &deleteOutgoingButton,
                                 &clearOutgoingButton,      &loadAutomaticButton,
                                 &clearAutomaticButton };
}

QString Recipients::openFilter()
{
    // Pairs of a label and a pattern separated by "|": text files first, then every file.
    return QStringLiteral("Text files (*.txt)|*.txt|All(*.*)|*.*");
}

QString Recipients::saveFilter()
{
    return QStringLiteral("Text (*.txt)|*.txt| All(*.*)|*.*");
}

void Recipients::fill(Loader loader, const QString &content)
{
    // Loading the automatic group leaves the diagnostic field alone; other loads show the
    // character count first and the loaded text last.
    const bool showsCount = loader != Loader::Automatic;
    if (showsCount)
        diagnostic.setText(QStringLiteral("Number of Chr=") + QString::number(content.size()));
    // An empty entry is no sign and no group; kept, it would come back from every
    // save as one more empty row (a saved list ends with an empty line).
    QStringList entries = RecipientLines::split(content);
    entries.removeAll(QString());
    switch (loader) {
    // The pick list is cleared first and holds only this file, while the edit list keeps its lines
    // and gains these.
    case Loader::Recipients:
        m_lists.recipientPick.clear();
        m_lists.recipientEdit.append(entries);
        m_lists.recipientPick.append(entries);
        break;
    case Loader::Groups:
        // The automatic group is Send Automatic's alone: a group file loaded
        // for a manual send or for editing must not stop the alerts.
        m_lists.groupEdit.append(entries);
        m_lists.groupPick.append(entries);
        break;
    case Loader::Automatic:
        // Appended to what the automatic list already holds; clearAutomaticList is what empties
        // it.
        m_lists.automatic.append(entries);
        break;
    }
    if (showsCount)
        diagnostic.setText(content);
}

void Recipients::fillRecipientLists(const QString &content)
{
    fill(Loader::Recipients, content);
}

void Recipients::fillGroupLists(const QString &content)
{
    fill(Loader::Groups, content);
}

void Recipients::fillAutomaticList(const QString &content)
{
    fill(Loader::Automatic, content);
}

void Recipients::loadChosenFile(const QString &title, const QString &startFolder, Loader loader)
{
    // An empty name means the dialog was cancelled, and nothing changes.
    const QString fileName = m_dialogs.openFileName(title, startFolder, openFilter());
    if (fileName.isEmpty())
        return;
    // A file that cannot be read leaves every list as it was.
    const auto content = TextFile::readWhole(fileName);
    if (!content)
        return;
    // The raw text goes to the diagnostic field before fill, which may replace it with a count and
    // then with the text again.
    diagnostic.setText(*content);
    fill(loader, *content);
}

void Recipients::saveList(const QString &title, const RecipientList &list)
{
    // Every line gets CR LF and a final CR LF is added; split reads that back as an extra empty
    // entry, which fill drops.
    const QString text = RecipientLines::join(list.lines());
    const QString fileName = m_dialogs.saveFileName(title, m_folder.root(), saveFilter());
    if (fileName.isEmpty())
        return;
    // A failed save is reported with its reason, and the list is unchanged either way.
    if (const auto result = TextFile::save(fileName, text); !result)
        showSaveFailed(m_dialogs, fileName, result.reason);
}

void Recipients::addRecipient()
{
    // The line is "#" description ";" address "*" and goes to its sorted place when the edit list
    // is sorted.
    m_lists.recipientEdit.append(RecipientLines::recipient(description.text(), address.text()));
}

void Recipients::deleteRecipient()
{
    // Nothing happens when no row is selected.
    m_lists.recipientEdit.removeFirstSelected();
}

void Recipients::clearRecipientEditList()
{
    m_lists.recipientEdit.clear();
}

void Recipients::saveRecipients()
{
    saveList(QStringLiteral("Save Recipients"), m_lists.recipientEdit);
}

void Recipients::loadRecipientFile()
{
    loadChosenFile(QStringLiteral("Load Recipient File"), m_folder.root(), Loader::Recipients);
}

void Recipients::createGroup()
{
    m_lists.groupEdit.append(RecipientLines::groupHeader(groupName.text()));
}

void Recipients::deleteGroupEntry()
{
    m_lists.groupEdit.removeFirstSelected();
}

void Recipients::noSelectionBox(const QString &title)
{
    m_dialogs.message(MessageIcon::Information, title,
                      QStringLiteral("You must select a recipient and a group BEFORE pressing the Add ")
                          + QStringLiteral("Recipient to Group button!"));
}

void Recipients::addRecipientToGroup()
{
    // usedRow gives the last-clicked row when any row is selected, and nothing otherwise.
    const auto groupRow = m_lists.groupEdit.usedRow();
    const auto recipientRow = m_lists.recipientEdit.usedRow();
    QString groupEntry;
    if (groupRow) {
        groupEntry = m_lists.groupEdit.at(*groupRow);
        diagnostic.setText(QStringLiteral("Group Selected= ") + QString::number(*groupRow) + crlf()
                           + groupEntry + crlf());
    }
    QString recipientEntry;
    if (recipientRow) {
        recipientEntry = m_lists.recipientEdit.at(*recipientRow);
        // The recipient line is appended to whatever the field holds, the group line too when a
        // group was found.
        diagnostic.setText(diagnostic.text() + recipientEntry);
    }
    // A member line is added only with both rows; each missing row shows its own message, so both
    // messages can appear.
    if (groupRow && recipientRow)
        m_lists.groupEdit.append(RecipientLines::member(groupEntry, recipientEntry));
    if (!groupRow)
        noSelectionBox(QStringLiteral("No Group Selected!"));
    if (!recipientRow)
        noSelectionBox(QStringLiteral("No Recipient Selected!"));
}

void Recipients::clearGroupEditList()
{
    m_lists.groupEdit.clear();
}

void Recipients::saveGroups()
{
    saveList(QStringLiteral("Save Groups"), m_lists.groupEdit);
}

void Recipients::loadGroupFile()
{
    // Group files start in the DataFiles folder, while recipient files for editing start at the
    // install root.
    loadChosenFile(QStringLiteral("Load Group File"), m_folder.path(QStringLiteral("DataFiles")),
                   Loader::Groups);
}

void Recipients::loadRecipientsForSend()
{
    loadChosenFile(QStringLiteral("Load Recipient"), m_folder.path(QStringLiteral("DataFiles")),
                   Loader::Recipients);
}

void Recipients::loadGroupsForSend()
{
    loadChosenFile(QStringLiteral("Load Group"), m_folder.path(QStringLiteral("DataFiles")), Loader::Groups);
}

void Recipients::clearRecipientPickList()
{
    m_lists.recipientPick.clear();
}

void Recipients::clearGroupPickList()
{
    m_lists.groupPick.clear();
}

void Recipients::addOutgoingRecipient()
{
    // The used row's line is copied unchanged into the outgoing list.
    if (const auto row = m_lists.recipientPick.usedRow())
        m_lists.outgoing.append(m_lists.recipientPick.at(*row));
}

void Recipients::addOutgoingGroup()
{
    const auto row = m_lists.groupPick.usedRow();
    if (!row)
        return;
    const QString header = m_lists.groupPick.at(*row);
    // A member line names a recipient, not a group.
    if (RecipientLines::namesSign(header))
        return;
    QStringList members;
    for (const QString &entry : m_lists.groupPick.lines()) {
        // Every line that holds the header text is taken, the header line itself included, and so
        // are lines of any group whose name begins with this one's.
        if (entry.contains(header))
            members.append(entry);
    }
    // Appended as one batch, so a sorted outgoing list merges the members in a single pass.
    m_lists.outgoing.append(members);
}

void Recipients::deleteOutgoing()
{
    m_lists.outgoing.removeFirstSelected();
}

void Recipients::clearOutgoing()
{
    m_lists.outgoing.clear();
}

void Recipients::loadAutomaticGroup()
{
    loadChosenFile(QStringLiteral("Load Group"), m_folder.path(QStringLiteral("DataFiles")),
                   Loader::Automatic);
    // The check runs even when the dialog was cancelled or the file could not be read.
    reportIfNoSign();
}

void Recipients::clearAutomaticList()
{
    m_lists.automatic.clear();
    // A cleared list names no sign, so this always emits automaticGroupEmptied.
    reportIfNoSign();
}

void Recipients::reportIfNoSign()
{
    const QStringList lines = m_lists.automatic.lines();
    // A list of group headers alone also counts as naming no sign.
    if (std::none_of(lines.cbegin(), lines.cend(), &RecipientLines::namesSign))
        Q_EMIT automaticGroupEmptied();
}

} // namespace vantrel
