#include "ui/SendAutomaticListsPanel.h"

#include "app/Core.h"
#include "ui/PanelWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vantrel {

SendAutomaticListsPanel::SendAutomaticListsPanel(Core &core, QWidget *parent)
    : QWidget(parent)
{
    using PanelWidgets::button;
    Recipients &r = core.recipients;
    Logs &logs = core.logs;
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    auto *group = PanelWidgets::list("lstTab5Group1", QStringLiteral("Automatic Group"), &core.automaticList);
    grid->addWidget(PanelWidgets::caption(QStringLiteral("Automatic Group"), group), 0, 0);
    grid->addWidget(group, 1, 0);
    grid->addWidget(button(QStringLiteral("Load Group"), "cmdtab5LoadGroup1", &r.loadAutomaticButton), 2, 0);
    grid->addWidget(button(QStringLiteral("Clear Group"), "cmdtab5ClearGroup1", &r.clearAutomaticButton), 3,
                    0);

    auto *status = PanelWidgets::log("txtStatus2", QStringLiteral("Status"), &logs.autoStatus);
    grid->addWidget(PanelWidgets::caption(QStringLiteral("Status"), status), 0, 1);
    grid->addWidget(status, 1, 1);
    grid->addWidget(
        button(QStringLiteral("Save Status Log"), "cmdTab5SaveStatus1", &logs.saveAutoStatusButton), 2, 1);
    grid->addWidget(
        button(QStringLiteral("Clear Status"), "cmdTab5ClearStatus1", &logs.clearAutoStatusButton), 3, 1);

    auto *replies = PanelWidgets::log("txtIncoming2", QStringLiteral("Incoming"), &logs.autoReplies);
    grid->addWidget(PanelWidgets::caption(QStringLiteral("Incoming"), replies), 0, 2);
    grid->addWidget(replies, 1, 2);
    grid->addWidget(
        button(QStringLiteral("Clear Incoming"), "cmdClearIncoming1", &logs.clearAutoRepliesButton), 2, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
}

} // namespace vantrel
