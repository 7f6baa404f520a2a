/*
 * Builds the Send Ethernet page's recipient grid with three list columns: Recipients, Groups and
 * Outgoing. Each column carries its own load, clear, add or delete buttons. Below them sit the
 * manual status log and the manual reply log, each with a clear button. Every list, log and button
 * takes its state from Recipients, the given Lists or Logs, so the panel keeps none of its own.
 */
#include "ui/SendEthernetListsPanel.h"

#include "logs/Logs.h"
#include "ui/Controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vantrel {

SendEthernetListsPanel::SendEthernetListsPanel(Recipients &r, const Recipients::Lists &lists, Logs &logs,
                                               QWidget *parent)
    : QWidget(parent)
{
    using Controls::button;
    auto *grid = new QGridLayout(this);
    // No margins, so the grid sits flush inside the page.
    grid->setContentsMargins(0, 0, 0, 0);

    Controls::addCaptionedColumn(
        grid, 0, 0, QStringLiteral("Recipients"),
        Controls::list("lstTab2Recipient1", QStringLiteral("Recipients"), &lists.recipientPick),
        { button("cmdTab2LoadRecipient", QStringLiteral("Load Recipient"), &r.loadRecipientsForSendButton),
          button("cmdTab2ClearRecipient1", QStringLiteral("Clear Recipient List"),
                 &r.clearRecipientPickButton),
          button("CmdAddOutgoing1", QStringLiteral("Add Outgoing Recipient>>"),
                 &r.addOutgoingRecipientButton) });
    Controls::addCaptionedColumn(
        grid, 0, 1, QStringLiteral("Groups"),
        Controls::list("lstTab2Group1", QStringLiteral("Groups"), &lists.groupPick),
        { button("cmdTab2LoadGroup1", QStringLiteral("Load Group"), &r.loadGroupsForSendButton),
          button("cmdClearGroupList1", QStringLiteral("Clear Group List"), &r.clearGroupPickButton),
          button("cmdTab2AddGroup1", QStringLiteral("Add OutgoingGroup >>"), &r.addOutgoingGroupButton) });
    Controls::addCaptionedColumn(
        grid, 0, 2, QStringLiteral("Outgoing"),
        Controls::list("lstTab2Outgoing1", QStringLiteral("Outgoing"), &lists.outgoing),
        { button("cmdDeleteOutgoing1", QStringLiteral("<< Delete Outgoing"), &r.deleteOutgoingButton),
          button("cmdClearOutgoing1", QStringLiteral("Clear Outgoing"), &r.clearOutgoingButton) });
    // Row 1 takes the spare height above the logs.
    grid->setRowStretch(1, 1);

    // The mnemonic "&l" here and "&e" on the incoming clear button give Alt+L and Alt+E, so the
    // two clear buttons do not share a key.
    Controls::addCaptionedColumn(
        grid, 5, 0, QStringLiteral("Status Log"),
        Controls::log("txtStatusLog1", QStringLiteral("Status Log"), &logs.manualStatus),
        { button("cmdTab2ClearStatus1", QStringLiteral("C&lear Status Log"), &logs.clearManualStatusButton) },
        2);
    // Column 2 sets the incoming log under the Outgoing list; its accessible name says "Manual
    // Incoming" so a screen reader tells it from the automatic reply log.
    Controls::addCaptionedColumn(
        grid, 5, 2, QStringLiteral("Incoming"),
        Controls::log("txtIncoming1", QStringLiteral("Manual Incoming"), &logs.manualReplies),
        { button("cmdTab2ClearIncoming1", QStringLiteral("Cl&ear Incoming"),
                 &logs.clearManualRepliesButton) });
    // Rows 1 and 6 both have stretch 1, so the lists and the logs share the spare height about
    // evenly.
    grid->setRowStretch(6, 1);
}

} // namespace vantrel
