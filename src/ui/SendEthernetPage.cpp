/*
 * Builds the Send Ethernet page as one column: the outgoing message panel, the main clock's date
 * and time, the list panel, the manual send panel, then the exit button.
 */
#include "ui/SendEthernetPage.h"

#include "app/MainClock.h"
#include "ui/Controls.h"
#include "ui/DeliveryPanels.h"
#include "ui/OutgoingMessagePanel.h"
#include "ui/SendEthernetListsPanel.h"

#include <QVBoxLayout>

namespace vantrel {

SendEthernetPage::SendEthernetPage(const Parts &parts, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new OutgoingMessagePanel(parts.composer));
    Controls::addDateTime(layout, &parts.clock.date, "lblTab2Date1", &parts.clock.time, "lblTab2Time1");
    // Stretch factor 1 gives this panel all the spare height, so the lists grow with the window
    // while the other rows keep their natural size.
    layout->addWidget(new SendEthernetListsPanel(parts.recipients, parts.lists, parts.logs), 1);
    auto *sending = new ManualSendPanel(parts.manual);
    layout->addWidget(sending);
    keepInSight(sending);
    addExitButton(layout, 2);
}

} // namespace vantrel
