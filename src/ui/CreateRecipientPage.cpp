#include "ui/CreateRecipientPage.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"
#include "ui/PanelWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QLineEdit *entryBox(const char *objectName, const QString &accessibleName, TextState *state)
{
    auto *edit = Binding::named(new QLineEdit, objectName, accessibleName);
    Binding::bind(edit, state);
    return edit;
}

} // namespace

CreateRecipientPage::CreateRecipientPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    using PanelWidgets::button;
    Recipients &r = core.recipients;
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid, 1);

    // Recipients: the boxes and their buttons, then the list.
    auto *recipientSide = new QVBoxLayout;
    recipientSide->addWidget(entryBox("txtTab4Description1", QStringLiteral("Description"), &r.description));
    recipientSide->addWidget(entryBox("txtTab4IP1", QStringLiteral("IP Address"), &r.address));
    recipientSide->addWidget(button(QStringLiteral("&Add Recipient"), "cmdTab4Add1", &r.addRecipientButton));
    recipientSide->addWidget(
        button(QStringLiteral("&Delete Recipient"), "cmdTab4Delete1", &r.deleteRecipientButton));
    recipientSide->addWidget(button(QStringLiteral("Clear Recipient List"), "cmdTab4ClearRecipient1",
                                    &r.clearRecipientEditButton));
    recipientSide->addWidget(
        button(QStringLiteral("&Save Recipients"), "cmdTab4SaveRecipient1", &r.saveRecipientsButton));
    recipientSide->addWidget(
        button(QStringLiteral("&Load Recipient File"), "cmdOpenRecipientFile1", &r.loadRecipientFileButton));
    recipientSide->addStretch();
    grid->addLayout(recipientSide, 0, 0);
    grid->addWidget(
        PanelWidgets::list("lstRecipient1", QStringLiteral("Recipients"), &core.recipientEditList), 0, 1);

    // Groups: between the two lists sit the buttons that move recipients into groups.
    auto *groupSide = new QVBoxLayout;
    groupSide->addWidget(entryBox("txtTab4NewGroupName1", QStringLiteral("Group Name"), &r.groupName));
    groupSide->addWidget(button(QStringLiteral("Create Group"), "cmdCreateGroup1", &r.createGroupButton));
    groupSide->addWidget(button(QStringLiteral("D&elete Group"), "cmdDeleteGroup1", &r.deleteGroupButton));
    groupSide->addWidget(
        button(QStringLiteral("Add Recipient to Group >>>"), "cmdAddRecipToGroup1", &r.addToGroupButton));
    groupSide->addWidget(button(QStringLiteral("<<< Delete Recipient from Group"), "cmdDeleteRecipFromGroup1",
                                &r.deleteFromGroupButton));
    groupSide->addWidget(
        button(QStringLiteral("Clear Group List"), "cmdTab4ClearGroup1", &r.clearGroupEditButton));
    groupSide->addWidget(button(QStringLiteral("S&ave Groups"), "cmdSaveGroups1", &r.saveGroupsButton));
    groupSide->addWidget(
        button(QStringLiteral("L&oad Group File"), "cmdLoadGroupFile1", &r.loadGroupFileButton));
    groupSide->addStretch();
    grid->addLayout(groupSide, 0, 2);
    grid->addWidget(PanelWidgets::list("lstGroup1", QStringLiteral("Groups"), &core.groupEditList), 0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *diagnostic
        = Binding::named(new QPlainTextEdit, "txtGroupSelected1", QStringLiteral("Group Selected"));
    diagnostic->setReadOnly(true);
    diagnostic->setMaximumHeight(90);
    Binding::bind(diagnostic, &r.diagnostic);
    layout->addWidget(diagnostic);

    PageSupport::addExitButton(layout, core, 4);
}

} // namespace vantrel
