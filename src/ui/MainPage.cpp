#include "ui/MainPage.h"

#include "shell/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"

#include <QVBoxLayout>

namespace vantrel {

MainPage::MainPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    PageSupport::addExitButton(layout, core, 7);
}

} // namespace vantrel
