/*
 * Shows the instructions state as HTML in one captioned view that takes all spare height, above
 * page 11's Exit button.
 */
#include "ui/InstructionsPage.h"

#include "ui/Controls.h"

#include <QTextEdit>
#include <QVBoxLayout>

namespace vantrel {

InstructionsPage::InstructionsPage(TextState &instructions, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);
    Controls::addCaptioned(
        layout, QStringLiteral("Instructions"),
        Controls::htmlView("rtxtInstructions1", QStringLiteral("Instructions"), &instructions), 1);
    addExitButton(layout, 11);
}

} // namespace vantrel
