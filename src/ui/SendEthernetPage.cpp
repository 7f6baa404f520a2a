#include "ui/SendEthernetPage.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/DeliveryPanels.h"
#include "ui/OutgoingMessagePanel.h"
#include "ui/PageSupport.h"
#include "ui/SendEthernetListsPanel.h"

#include <QVBoxLayout>

namespace vantrel {

SendEthernetPage::SendEthernetPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new OutgoingMessagePanel(core));
    PageSupport::addDateTime(layout, &core.mainClock.tab2Date, "lblTab2Date1", &core.mainClock.tab2Time,
                             "lblTab2Time1");
    layout->addWidget(new SendEthernetListsPanel(core), 1);
    layout->addWidget(new ManualSendPanel(core));
    layout->addStretch();
    PageSupport::addExitButton(layout, core, 2);
}

} // namespace vantrel
