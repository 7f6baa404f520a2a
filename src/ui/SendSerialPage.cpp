#include "ui/SendSerialPage.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"
#include "ui/SerialMessagePanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QPushButton *button(const char *name, const QString &caption, ActionState *state)
{
    auto *b = Binding::named(new QPushButton(caption), name, caption);
    Binding::bind(b, state);
    return b;
}

} // namespace

SendSerialPage::SendSerialPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    SerialLink &link = core.serialLink;
    auto *layout = new QVBoxLayout(this);

    auto *portRow = new QHBoxLayout;
    auto *ports = Binding::named(new QComboBox, "cboPortChoose2", QStringLiteral("Comm Port"));
    Binding::bind(ports, &link.sendPortList);
    portRow->addWidget(PageSupport::captionFor(ports, QStringLiteral("Comm Port")));
    portRow->addWidget(ports);
    auto *chosen = Binding::named(new QLabel, "lblPortChosen3", QStringLiteral("Port Chosen"));
    Binding::bind(chosen, &link.sendPortChosen);
    portRow->addWidget(chosen);
    portRow->addStretch();
    layout->addLayout(portRow);

    auto *status = Binding::named(new QLabel, "lblCommPortStatus2", QStringLiteral("Comm Port Status"));
    status->setWordWrap(true);
    Binding::bind(status, &link.sendStatus);
    layout->addWidget(status);

    auto *messageRow = new QHBoxLayout;
    messageRow->addWidget(new SerialMessagePanel(core), 1);
    const QString hint = QStringLiteral("Open the comm port, connect\nthis pc to another pc running\n"
                                        "hyperterminal (9600,8,1,N) and\ntype test data here. Then click\n"
                                        "the Send Text button.");
    auto *hintLabel = Binding::named(new QLabel(hint), "lblTab3Hint1", hint);
    messageRow->addWidget(hintLabel, 0, Qt::AlignTop);
    layout->addLayout(messageRow);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(button("cmdTab3OpenComm1", QStringLiteral("Open Comm Port"), &link.openSendPage));
    buttons->addWidget(
        button("cmdTab3CloseCommPort1", QStringLiteral("Close Comm Port"), &link.closeSendPage));
    buttons->addWidget(button("cmdSendMsgSerial1", QStringLiteral("Send Text"), &link.sendMessage));
    buttons->addWidget(button("cmdTab3Clear1", QStringLiteral("Clear"), &link.clear));
    buttons->addStretch();
    layout->addLayout(buttons);

    PageSupport::addExitButton(layout, core, 3);
}

} // namespace vantrel
