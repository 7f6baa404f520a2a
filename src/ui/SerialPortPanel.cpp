/*
 * Lays out the receive side of the comm port. The top row holds the port combo bound to the link's
 * receive port list, open and close buttons for the monitor, and the receive loop's byte count. A
 * wrapping status line sits below that row.
 */
#include "ui/SerialPortPanel.h"

#include "serial/ReceiveLoop.h"
#include "serial/SerialLink.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

SerialReceivePanel::SerialReceivePanel(SerialLink &link, ReceiveLoop &receiveLoop, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    // Zero margins keep the panel aligned with the page's other rows instead of adding an inset of
    // its own.
    layout->setContentsMargins(0, 0, 0, 0);

    auto *row = new QHBoxLayout;
    auto *ports = Controls::combo("cboPortChoose1", QStringLiteral("Comm Port"), &link.receivePortList);
    row->addWidget(Controls::caption(QStringLiteral("Comm Port"), ports));
    row->addWidget(ports);
    row->addWidget(Controls::button("cmdOpen1", QStringLiteral("Open Comm Port"), &link.openMonitor));
    row->addWidget(Controls::button("cmdTab5End1", QStringLiteral("Close Comm Port"), &link.closeMonitor));
    row->addWidget(
        Controls::statusLabel("lblTab5Count1", QStringLiteral("Bytes Received"), &receiveLoop.countLabel));
    row->addStretch();
    layout->addLayout(row);

    auto *status = Controls::statusLabel("lblCommPortStatus1", QStringLiteral("Receive Comm Port Status"),
                                         &link.monitorStatus);
    status->setWordWrap(true);
    layout->addWidget(status);
}

} // namespace vantrel
