/*
 * Builds a margin-free vertical stack for the composer: a status label given the composer's
 * requested-action state, then the captioned outgoing text box given its outgoing-text state. One
 * caption string serves as both the text box's caption and its accessible name.
 */
#include "ui/OutgoingMessagePanel.h"

#include "sign/Composer.h"
#include "ui/Controls.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vantrel {

OutgoingMessagePanel::OutgoingMessagePanel(Composer &composer, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    // Zero margins let the panel sit flush inside the page layout that holds it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Controls::statusLabel("lblTab2ReqestedAction3", QStringLiteral("Requested Action"),
                                            &composer.requestedAction));
    const QString caption = QStringLiteral("Outgoing Message");
    Controls::addCaptioned(layout, caption,
                           Controls::textBox("txtTab2Outgoing1", caption, &composer.outgoingText), 1);
}

} // namespace vantrel
