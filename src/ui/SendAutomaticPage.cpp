#include "ui/SendAutomaticPage.h"

#include "app/MainClock.h"
#include "ui/Controls.h"
#include "ui/DeliveryPanels.h"
#include "ui/NotifyStatusPanel.h"
#include "ui/SendAutomaticListsPanel.h"
#include "ui/SerialPortPanel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

SendAutomaticPage::SendAutomaticPage(const Parts &parts, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);
    Controls::addDateTime(layout, &parts.clock.tab5Date, "lblTab5Date1", &parts.clock.tab5Time,
                          "lblTab5Time1");
    layout->addWidget(new SendAutomaticListsPanel(parts.recipients, parts.automaticList, parts.logs), 1);
    layout->addWidget(new SerialReceivePanel(parts.serialLink, parts.receiveLoop));
    layout->addWidget(new AutomaticQueuePanel(parts.delivery, parts.buffer, parts.noGroupNotice));
    layout->addWidget(Controls::statusLabel("lblTab5FtpStatus1",
                                            QStringLiteral("FTP Status (Send Automatic)"), &parts.ftpStatus));
    layout->addWidget(new NotifyStatusPanel(parts.emailPaging, parts.wavRecorder, 5));
    addExitButton(layout, 5);
}

} // namespace vantrel
