/*
 * Builds the page for editing recipients and groups on a four-column grid. Column 0 holds the
 * recipient entry boxes and buttons and column 1 the recipient list. Column 2 holds the group
 * entry box and buttons and column 3 the group list. Each column of buttons spans both grid rows,
 * while each list has its caption in row 0 and sits in row 1. A short read-only status box sits
 * below the grid, and every control is bound to a member of Recipients or of its Lists.
 */
#include "ui/CreateRecipientPage.h"

#include "ui/Controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Wide enough for the hint the box starts with.
QLineEdit *entryBox(const char *objectName, const QString &accessibleName, TextState *state,
                    const QString &hint)
{
    // A plain bound line edit; only its minimum width differs.
    auto *edit = Controls::lineEdit(objectName, accessibleName, state);
    // The width is the pixel width of `hint` in the box's font plus 24 px, so a hint 150 px wide
    // gives a minimum of 174 px.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(hint) + 24);
    return edit;
}

} // namespace

CreateRecipientPage::CreateRecipientPage(Recipients &r, const Recipients::Lists &lists, QWidget *parent)
    : Page(parent)
{
    using Controls::button;
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Stretch 1 gives the grid all spare height; the status box and exit button keep their own
    // height.
    layout->addLayout(grid, 1);

    // Recipients: the boxes and their buttons, then the list.
    auto *recipientSide = new QVBoxLayout;
    recipientSide->addWidget(entryBox("txtTab4Description1", QStringLiteral("Description"), &r.description,
                                      QStringLiteral("Type Description Here")));
    recipientSide->addWidget(entryBox("txtTab4IP1", QStringLiteral("IP Address"), &r.address,
                                      QStringLiteral("Type IP Address Here")));
    recipientSide->addWidget(button("cmdTab4Add1", QStringLiteral("&Add Recipient"), &r.addRecipientButton));
    recipientSide->addWidget(
        button("cmdTab4Delete1", QStringLiteral("&Delete Recipient"), &r.deleteRecipientButton));
    recipientSide->addWidget(button("cmdTab4ClearRecipient1", QStringLiteral("Clear Recipient List"),
                                    &r.clearRecipientEditButton));
    recipientSide->addWidget(
        button("cmdTab4SaveRecipient1", QStringLiteral("&Save Recipients"), &r.saveRecipientsButton));
    recipientSide->addWidget(
        button("cmdOpenRecipientFile1", QStringLiteral("&Load Recipient File"), &r.loadRecipientFileButton));
    recipientSide->addStretch();
    // Spans rows 0 and 1 of column 0, so the buttons start level with the list's caption.
    grid->addLayout(recipientSide, 0, 0, 2, 1);
    auto *recipients = Controls::list("lstRecipient1", QStringLiteral("Recipients"), &lists.recipientEdit);
    // The caption goes in row 0 above the list it names.
    grid->addWidget(Controls::caption(QStringLiteral("Recipients"), recipients), 0, 1);
    grid->addWidget(recipients, 1, 1);

    // Groups: between the two lists sit the buttons that move recipients into groups.
    auto *groupSide = new QVBoxLayout;
    groupSide->addWidget(entryBox("txtTab4NewGroupName1", QStringLiteral("Group Name"), &r.groupName,
                                  QStringLiteral("Type Group Name Here")));
    groupSide->addWidget(button("cmdCreateGroup1", QStringLiteral("Create Group"), &r.createGroupButton));
    groupSide->addWidget(button("cmdDeleteGroup1", QStringLiteral("D&elete Group"), &r.deleteGroupButton));
    groupSide->addWidget(
        button("cmdAddRecipToGroup1", QStringLiteral("Add Recipient to Group >>>"), &r.addToGroupButton));
    groupSide->addWidget(button("cmdDeleteRecipFromGroup1", QStringLiteral("<<< Delete Recipient from Group"),
                                &r.deleteFromGroupButton));
    groupSide->addWidget(
        button("cmdTab4ClearGroup1", QStringLiteral("Clear Group List"), &r.clearGroupEditButton));
    groupSide->addWidget(button("cmdSaveGroups1", QStringLiteral("S&ave Groups"), &r.saveGroupsButton));
    groupSide->addWidget(
        button("cmdLoadGroupFile1", QStringLiteral("L&oad Group File"), &r.loadGroupFileButton));
    groupSide->addStretch();
    // Like the recipient side, this column spans both rows, here in column 2 between the two
    // lists.
    grid->addLayout(groupSide, 0, 2, 2, 1);
    auto *groups = Controls::list("lstGroup1", QStringLiteral("Groups"), &lists.groupEdit);
    grid->addWidget(Controls::caption(QStringLiteral("Groups"), groups), 0, 3);
    grid->addWidget(groups, 1, 3);
    // Only the list columns 1 and 3 grow in width, and only row 1 grows in height, so the button
    // columns keep their natural size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(1, 1);

    auto *diagnostic = Controls::readOnlyBox("txtGroupSelected1", QStringLiteral("Status"), &r.diagnostic);
    // A cap of 90 px keeps the status box short, leaving the height to the lists.
    diagnostic->setMaximumHeight(90);
    Controls::addCaptioned(layout, QStringLiteral("Status"), diagnostic);

    addExitButton(layout, 4);
}

} // namespace vantrel
