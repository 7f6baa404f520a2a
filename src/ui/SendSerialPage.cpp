#include "ui/SendSerialPage.h"

#include "shell/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"
#include "ui/SerialMessagePanel.h"

#include <QVBoxLayout>

namespace vantrel {

SendSerialPage::SendSerialPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new SerialMessagePanel(core));
    layout->addStretch();
    PageSupport::addExitButton(layout, core, 3);
}

} // namespace vantrel
