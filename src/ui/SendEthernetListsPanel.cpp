#include "ui/SendEthernetListsPanel.h"

#include "app/Core.h"
#include "ui/PanelWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vantrel {

SendEthernetListsPanel::SendEthernetListsPanel(Core &core, QWidget *parent)
    : QWidget(parent)
{
    using PanelWidgets::button;
    Recipients &r = core.recipients;
    Logs &logs = core.logs;
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    grid->addWidget(
        PanelWidgets::list("lstTab2Recipient1", QStringLiteral("Recipients"), &core.recipientPickList), 0, 0);
    grid->addWidget(
        button(QStringLiteral("Load Recipient"), "cmdTab2LoadRecipient", &r.loadRecipientsForSendButton), 1,
        0);
    grid->addWidget(
        button(QStringLiteral("Clear Recipient List"), "cmdTab2ClearRecipient1", &r.clearRecipientPickButton),
        2, 0);
    grid->addWidget(
        button(QStringLiteral("Add Outgoing Recipient>>"), "CmdAddOutgoing1", &r.addOutgoingRecipientButton),
        3, 0);

    grid->addWidget(PanelWidgets::list("lstTab2Group1", QStringLiteral("Groups"), &core.groupPickList), 0, 1);
    grid->addWidget(button(QStringLiteral("Load Group"), "cmdTab2LoadGroup1", &r.loadGroupsForSendButton), 1,
                    1);
    grid->addWidget(button(QStringLiteral("Clear Group List"), "cmdClearGroupList1", &r.clearGroupPickButton),
                    2, 1);
    grid->addWidget(
        button(QStringLiteral("Add OutgoingGroup >>"), "cmdTab2AddGroup1", &r.addOutgoingGroupButton), 3, 1);

    grid->addWidget(PanelWidgets::list("lstTab2Outgoing1", QStringLiteral("Outgoing"), &core.outgoingList), 0,
                    2);
    grid->addWidget(
        button(QStringLiteral("<< Delete Outgoing"), "cmdDeleteOutgoing1", &r.deleteOutgoingButton), 1, 2);
    grid->addWidget(button(QStringLiteral("Clear Outgoing"), "cmdClearOutgoing1", &r.clearOutgoingButton), 2,
                    2);

    auto *status = PanelWidgets::log("txtStatusLog1", QStringLiteral("Status Log"), &logs.manualStatus);
    grid->addWidget(PanelWidgets::caption(QStringLiteral("Status Log"), status), 4, 0, 1, 2);
    grid->addWidget(status, 5, 0, 1, 2);
    grid->addWidget(
        button(QStringLiteral("C&lear Status Log"), "cmdTab2ClearStatus1", &logs.clearManualStatusButton), 6,
        0);

    auto *replies = PanelWidgets::log("txtIncoming1", QStringLiteral("Incoming"), &logs.manualReplies);
    grid->addWidget(PanelWidgets::caption(QStringLiteral("Incoming"), replies), 4, 2);
    grid->addWidget(replies, 5, 2);
    grid->addWidget(
        button(QStringLiteral("Cl&ear Incoming"), "cmdTab2ClearIncoming1", &logs.clearManualRepliesButton), 6,
        2);
}

} // namespace vantrel
