#include "ui/ControlMsgPage.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"
#include "ui/RunPageXTimesDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

ControlMsgPage::ControlMsgPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    Composer &composer = core.composer;
    auto *layout = new QVBoxLayout(this);

    auto *form = new QFormLayout;
    auto *page = Binding::named(new QComboBox, "cboPage1", QStringLiteral("Choose a Page"));
    page->setMaxVisibleItems(26);
    Binding::bind(page, &composer.pageChoice);
    form->addRow(PageSupport::captionFor(page, QStringLiteral("Choose a Page")), page);
    auto *action = Binding::named(new QComboBox, "cboChooseAction1", QStringLiteral("Choose an Action"));
    Binding::bind(action, &composer.actionChoice);
    form->addRow(PageSupport::captionFor(action, QStringLiteral("Choose an Action")), action);
    layout->addLayout(form);

    auto *requested
        = Binding::named(new QLabel, "lblTab1ActionRequested1", QStringLiteral("Requested Action"));
    Binding::bind(requested, &composer.actionRequested);
    layout->addWidget(requested);

    auto *outgoing = Binding::named(new QLabel, "lblTab1Outgoing1", QStringLiteral("Outgoing Message"));
    Binding::bind(outgoing, &composer.outgoingDisplay);
    outgoing->setWordWrap(true);
    outgoing->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    outgoing->setFrameShape(QFrame::Box);
    outgoing->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(PageSupport::captionFor(outgoing, QStringLiteral("Outgoing Message")));
    layout->addWidget(outgoing, 1);

    auto *buttons = new QHBoxLayout;
    auto *clear = Binding::named(new QPushButton(QStringLiteral("Clear Outgoing Message")),
                                 "cmdTab1ClearOutgoing1", QStringLiteral("Clear Outgoing Message"));
    Binding::bind(clear, &composer.clearOutgoingButton);
    buttons->addWidget(clear);
    buttons->addStretch();
    auto *next = Binding::named(new QPushButton(QStringLiteral("&Continue")), "cmdTab1Continue1",
                                QStringLiteral("Continue"));
    Binding::bind(next, &composer.controlContinueButton);
    buttons->addWidget(next);
    layout->addLayout(buttons);

    PageSupport::addExitButton(layout, core, 1);

    // Shown beside the main window, never blocking it.
    new RunPageXTimesDialog(composer, this);
    connect(&composer, &Composer::runPageXTimesConfirmed, this, [this] {
        window()->raise();
        window()->activateWindow();
    });
}

} // namespace vantrel
