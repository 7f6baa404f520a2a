#include "ui/SendAutomaticPage.h"

#include "app/MainClock.h"
#include "ui/Controls.h"
#include "ui/DeliveryPanels.h"
#include "ui/NotifyStatusPanel.h"
#include "ui/SendAutomaticListsPanel.h"
#include "ui/SerialPortPanel.h"
#include "ui/SignBoardView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

SendAutomaticPage::SendAutomaticPage(const Parts &parts, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);
    // The port's state leads the page: nothing is relayed while it is red.
    auto *top = new QHBoxLayout;
    auto *port = new SerialReceivePanel(parts.serialLink, parts.receiveLoop);
    top->addWidget(port, 1);
    keepInSight(port);
    Controls::addDateTime(top, &parts.clock.date, "lblTab5Date1", &parts.clock.time, "lblTab5Time1");
    layout->addLayout(top);

    // Two columns, so the page fits a laptop screen: the signs and their logs
    // on the left, the queue and the delivery's state on the right.
    auto *columns = new QHBoxLayout;
    auto *signs = new QVBoxLayout;
    signs->addWidget(new SendAutomaticListsPanel(parts.recipients, parts.automaticList, parts.logs), 3);
    auto *board = new SignBoardView(parts.signBoard);
    Controls::addCaptioned(signs, QStringLiteral("Sign Board"), board, 2);
    keepInSight(board);
    columns->addLayout(signs, 3);
    auto *queue = new QVBoxLayout;
    auto *delivery = new AutomaticQueuePanel(parts.delivery, parts.buffer);
    queue->addWidget(delivery, 1);
    keepInSight(delivery);
    queue->addWidget(Controls::statusLabel("lblTab5FtpStatus1", QStringLiteral("FTP Status (Send Automatic)"),
                                           &parts.ftpStatus));
    columns->addLayout(queue, 2);
    layout->addLayout(columns, 1);
    layout->addWidget(new NotifyStatusPanel(parts.emailPaging, parts.wavRecorder, 5));
    addExitButton(layout, 5);
}

} // namespace vantrel
