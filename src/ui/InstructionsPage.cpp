#include "ui/InstructionsPage.h"

#include "shell/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"

#include <QVBoxLayout>

namespace vantrel {

InstructionsPage::InstructionsPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    PageSupport::addExitButton(layout, core, 11);
}

} // namespace vantrel
