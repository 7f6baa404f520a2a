#include "ui/InstructionsPage.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"

#include <QTextEdit>
#include <QVBoxLayout>

namespace vantrel {

InstructionsPage::InstructionsPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *viewer = Binding::named(new QTextEdit, "rtxtInstructions1", QStringLiteral("Instructions"));
    Binding::bind(viewer, &core.instructions, true);
    layout->addWidget(viewer);
    PageSupport::addExitButton(layout, core, 11);
}

} // namespace vantrel
