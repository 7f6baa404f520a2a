#include "ui/SerialPortPanel.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

SerialReceivePanel::SerialReceivePanel(Core &core, QWidget *parent)
    : QWidget(parent)
{
    SerialLink &link = core.serialLink;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *row = new QHBoxLayout;
    auto *ports = Binding::named(new QComboBox, "cboPortChoose1", QStringLiteral("Comm Port"));
    Binding::bind(ports, &link.receivePortList);
    row->addWidget(PageSupport::captionFor(ports, QStringLiteral("Comm Port")));
    row->addWidget(ports);
    auto *open = Binding::named(new QPushButton(QStringLiteral("Open Comm Port")), "cmdOpen1",
                                QStringLiteral("Open Comm Port"));
    Binding::bind(open, &link.openMonitor);
    row->addWidget(open);
    auto *close = Binding::named(new QPushButton(QStringLiteral("Close Comm Port")), "cmdTab5End1",
                                 QStringLiteral("Close Comm Port"));
    Binding::bind(close, &link.closeMonitor);
    row->addWidget(close);
    auto *count = Binding::named(new QLabel, "lblTab5Count1", QStringLiteral("Bytes Received"));
    Binding::bind(count, &core.receiveLoop.countLabel);
    row->addWidget(count);
    row->addStretch();
    layout->addLayout(row);

    auto *status = Binding::named(new QLabel, "lblCommPortStatus1", QStringLiteral("Comm Port Status"));
    status->setWordWrap(true);
    Binding::bind(status, &link.monitorStatus);
    layout->addWidget(status);
}

SerialSettingsPanel::SerialSettingsPanel(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *status = Binding::named(new QLabel, "lblTab7CommPortStatus1", QStringLiteral("Comm Port Status"));
    status->setWordWrap(true);
    Binding::bind(status, &core.serialLink.settingsStatus);
    layout->addWidget(status);
}

} // namespace vantrel
