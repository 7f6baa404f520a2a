#pragma once

#include "base/ControlState.h"
#include "recipients/RecipientFormat.h"

#include <QObject>
#include <QStringList>

namespace vantrel {

class InstallFolder;
class RecipientList;
class UserDialogs;

// The recipient, group, outgoing and automatic lists: their loaders, files and
// every operator action on them. The lists themselves belong to Core.
class Recipients final : public QObject {
    Q_OBJECT
public:
    struct Lists {
        RecipientList &recipientEdit;
        RecipientList &groupEdit;
        RecipientList &recipientPick;
        RecipientList &groupPick;
        RecipientList &outgoing;
        RecipientList &automatic;
    };

    Recipients(const Lists &lists, const InstallFolder &folder, UserDialogs &dialogs,
               QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(Recipients)

    // Loaders: each takes a whole file text (every line followed by CR LF).
    void fillRecipientLists(const QString &content);
    void fillGroupLists(const QString &content);
    void fillAutomaticList(const QString &content);

    // CreateRecipient page.
    void addRecipient();
    void deleteRecipient();
    void clearRecipientEditList();
    void saveRecipients();
    void loadRecipientFile();
    void createGroup();
    void deleteGroupEntry(); // "D&elete Group" and "<<< Delete Recipient from Group" alike
    void addRecipientToGroup();
    void clearGroupEditList();
    void saveGroups();
    void loadGroupFile();

    // Send Ethernet page.
    void loadRecipientsForSend();
    void loadGroupsForSend();
    void clearRecipientPickList();
    void clearGroupPickList();
    void addOutgoingRecipient();
    void addOutgoingGroup();
    void deleteOutgoing();
    void clearOutgoing();

    // Send Automatic page.
    void loadAutomaticGroup();
    void clearAutomaticList();

    // CreateRecipient page boxes and the diagnostic label.
    TextState description;
    TextState address;
    TextState groupName;
    TextState diagnostic;

    // Buttons, for the pages and the admin lock.
    ActionState addRecipientButton;
    ActionState deleteRecipientButton;
    ActionState clearRecipientEditButton;
    ActionState saveRecipientsButton;
    ActionState loadRecipientFileButton;
    ActionState createGroupButton;
    ActionState deleteGroupButton;
    ActionState deleteFromGroupButton;
    ActionState addToGroupButton;
    ActionState clearGroupEditButton;
    ActionState saveGroupsButton;
    ActionState loadGroupFileButton;
    ActionState loadRecipientsForSendButton; // cmdTab2LoadRecipient
    ActionState loadGroupsForSendButton;
    ActionState clearRecipientPickButton;
    ActionState clearGroupPickButton;
    ActionState addOutgoingRecipientButton; // CmdAddOutgoing1
    ActionState addOutgoingGroupButton;
    ActionState deleteOutgoingButton;
    ActionState clearOutgoingButton;
    ActionState loadAutomaticButton;
    ActionState clearAutomaticButton;

    // The CreateRecipient buttons that start disabled.
    QList<ActionState *> createRecipientEditingButtons();
    // Every button above: the operator lock disables and enables them all.
    QList<ActionState *> lockableButtons();

    static QString openFilter();
    static QString saveFilter();

Q_SIGNALS:
    // Send Automatic's Load Group or Clear Group left the automatic group
    // without a sign: alerts reach no sign until a group is loaded.
    void automaticGroupEmptied();

private:
    void reportIfNoSign();
    enum class Loader { Recipients, Groups, Automatic };
    void fill(Loader loader, const QString &content);
    void loadChosenFile(const QString &title, const QString &startFolder, Loader loader);
    void saveList(const QString &title, const RecipientList &list);
    void noSelectionBox(const QString &title);

    Lists m_lists;
    const InstallFolder &m_folder;
    UserDialogs &m_dialogs;
};

} // namespace vantrel
