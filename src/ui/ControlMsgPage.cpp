/*
 * Lays out the Control Msg page from the composer's state objects. There are two bound combos for
 * the page letter and the action, labels for the requested action and the outgoing command, and
 * the Clear and Continue buttons. The page builds the run-page-X-times dialog as a child. When the
 * composer confirms that dialog, the page brings its top-level window back to the front.
 */
#include "ui/ControlMsgPage.h"

#include "sign/Composer.h"
#include "ui/Controls.h"
#include "ui/RunPageXTimesDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

ControlMsgPage::ControlMsgPage(Composer &composer, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *form = new QFormLayout;
    // Both combos are built the same way from name, caption and state, so a third would need only
    // one more tuple.
    for (const auto &[name, caption, state] :
         { std::tuple { "cboPage1", QStringLiteral("Choose a Page"), &composer.pageChoice },
           std::tuple { "cboChooseAction1", QStringLiteral("Choose an Action"), &composer.actionChoice } }) {
        auto *combo = Controls::combo(name, caption, state);
        // Up to 26 entries show at once without scrolling.
        combo->setMaxVisibleItems(26);
        form->addRow(Controls::caption(caption, combo), combo);
    }
    layout->addLayout(form);

    layout->addWidget(Controls::statusLabel("lblTab1ActionRequested1", QStringLiteral("Requested Action"),
                                            &composer.actionRequested));

    auto *outgoing = Controls::statusLabel("lblTab1Outgoing1", QStringLiteral("Outgoing Message"),
                                           &composer.outgoingDisplay);
    outgoing->setWordWrap(true);
    outgoing->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    outgoing->setFrameShape(QFrame::Box);
    // Mouse selection lets the operator copy the outgoing command.
    outgoing->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A stretch factor of 1 gives the outgoing box the spare height of the page.
    Controls::addCaptioned(layout, QStringLiteral("Outgoing Message"), outgoing, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Controls::button("cmdTab1ClearOutgoing1", QStringLiteral("Clear Outgoing Message"),
                                        &composer.clearOutgoingButton));
    buttons->addStretch();
    buttons->addWidget(
        Controls::button("cmdTab1Continue1", QStringLiteral("&Continue"), &composer.controlContinueButton));
    layout->addLayout(buttons);

    addExitButton(layout, 1);

    // Shown beside the main window, never blocking it.
    new RunPageXTimesDialog(composer, this);
    connect(&composer, &Composer::runPageXTimesConfirmed, this, [this] {
        // Raising and activating the top-level window puts it back in front of the dialog once OK
        // has built the command.
        window()->raise();
        window()->activateWindow();
    });
}

} // namespace vantrel
