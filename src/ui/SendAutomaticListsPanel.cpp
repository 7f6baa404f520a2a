/*
 * Lays out the Send Automatic page's three captioned columns side by side: the automatic group
 * list with load and clear buttons, the automatic status log with save and clear, and the
 * automatic reply log with clear. The list, logs and buttons take their states from the given
 * automatic list, Recipients and Logs.
 */
#include "ui/SendAutomaticListsPanel.h"

#include "logs/Logs.h"
#include "recipients/Recipients.h"
#include "ui/Controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vantrel {

SendAutomaticListsPanel::SendAutomaticListsPanel(Recipients &r, RecipientList &automaticList, Logs &logs,
                                                 QWidget *parent)
    : QWidget(parent)
{
    using Controls::button;
    auto *grid = new QGridLayout(this);
    // No margins, so the grid lines up with the rest of the page.
    grid->setContentsMargins(0, 0, 0, 0);

    Controls::addCaptionedColumn(
        grid, 0, 0, QStringLiteral("Automatic Group"),
        Controls::list("lstTab5Group1", QStringLiteral("Automatic Group"), &automaticList),
        { button("cmdtab5LoadGroup1", QStringLiteral("Load Group"), &r.loadAutomaticButton),
          button("cmdtab5ClearGroup1", QStringLiteral("Clear Group"), &r.clearAutomaticButton) });
    Controls::addCaptionedColumn(
        grid, 0, 1, QStringLiteral("Status"),
        Controls::log("txtStatus2", QStringLiteral("Status"), &logs.autoStatus),
        { button("cmdTab5SaveStatus1", QStringLiteral("Save Status Log"), &logs.saveAutoStatusButton),
          button("cmdTab5ClearStatus1", QStringLiteral("Clear Status"), &logs.clearAutoStatusButton) });
    Controls::addCaptionedColumn(
        grid, 0, 2, QStringLiteral("Incoming"),
        Controls::log("txtIncoming2", QStringLiteral("Automatic Incoming"), &logs.autoReplies),
        { button("cmdClearIncoming1", QStringLiteral("Clear Incoming"), &logs.clearAutoRepliesButton) });
    // The status log's column gets twice the spare width of the incoming column, about 200 of 300
    // spare pixels against 100, while the group column keeps to its own size.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    // Row 1 takes all spare height.
    grid->setRowStretch(1, 1);
}

} // namespace vantrel
