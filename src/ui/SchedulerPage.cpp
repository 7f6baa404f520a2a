#include "ui/SchedulerPage.h"

#include "shell/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"

#include <QVBoxLayout>

namespace vantrel {

SchedulerPage::SchedulerPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    PageSupport::addExitButton(layout, core, 8);
}

} // namespace vantrel
