#include "ui/SendAutomaticPage.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/DeliveryPanels.h"
#include "ui/FtpTransferPage.h"
#include "ui/NotifyStatusPanel.h"
#include "ui/PageSupport.h"
#include "ui/SendAutomaticListsPanel.h"
#include "ui/SerialPortPanel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

SendAutomaticPage::SendAutomaticPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    PageSupport::addDateTime(layout, &core.mainClock.tab5Date, "lblTab5Date1", &core.mainClock.tab5Time,
                             "lblTab5Time1");
    layout->addWidget(new SendAutomaticListsPanel(core), 1);
    layout->addWidget(new SerialReceivePanel(core));
    layout->addWidget(new AutomaticQueuePanel(core));
    layout->addWidget(FtpTransferPage::statusLabel(&core.ftpClient.sendAutomaticStatus, "lblTab5FtpStatus1",
                                                   QStringLiteral("FTP Status (Send Automatic)")));
    layout->addWidget(new NotifyStatusPanel(core.emailPaging, core.wavRecorder, 5));
    layout->addStretch();
    PageSupport::addExitButton(layout, core, 5);
}

} // namespace vantrel
