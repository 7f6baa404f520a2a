/*
 * Builds the Send Serial page from the serial link's states and the shared message text. It has a
 * row to pick and show the send port, a wrapping port status, the message box beside a fixed usage
 * hint, and buttons for the link's open, close, send and clear actions. The Controls helpers make
 * the controls from state objects, so the page itself holds no logic.
 */
#include "ui/SendSerialPage.h"

#include "serial/SerialLink.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

SendSerialPage::SendSerialPage(SerialLink &link, TextState &message, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *portRow = new QHBoxLayout;
    auto *ports = Controls::combo("cboPortChoose2", QStringLiteral("Comm Port"), &link.sendPortList);
    portRow->addWidget(Controls::caption(QStringLiteral("Comm Port"), ports));
    portRow->addWidget(ports);
    portRow->addWidget(
        Controls::statusLabel("lblPortChosen3", QStringLiteral("Port Chosen"), &link.sendPortChosen));
    portRow->addStretch();
    layout->addLayout(portRow);

    auto *status = Controls::statusLabel("lblCommPortStatus2", QStringLiteral("Send Comm Port Status"),
                                         &link.sendStatus);
    // Word wrap lets a long status message break over several lines instead of widening the page.
    status->setWordWrap(true);
    layout->addWidget(status);

    auto *messageRow = new QHBoxLayout;
    auto *messageSide = new QVBoxLayout;
    Controls::addCaptioned(messageSide, QStringLiteral("Serial Message"),
                           Controls::textBox("txtTab3MsgData1", QStringLiteral("Serial Message"), &message),
                           1);
    // Stretch 1 gives the message box the row's spare width, while the hint keeps its own width
    // and stays aligned to the top.
    messageRow->addLayout(messageSide, 1);
    const QString hint = QStringLiteral("Open the comm port, connect\nthis pc to another pc running\n"
                                        "hyperterminal (9600,8,1,N) and\ntype test data here. Then click\n"
                                        "the Send Text button.");
    auto *hintLabel = new QLabel(hint);
    hintLabel->setObjectName(QStringLiteral("lblTab3Hint1"));
    // The accessible name repeats the hint's full text, so assistive tools announce the same words
    // the label shows.
    hintLabel->setAccessibleName(hint);
    messageRow->addWidget(hintLabel, 0, Qt::AlignTop);
    // Stretch 1 makes the message row take the page's spare height, so the text box grows when the
    // window does.
    layout->addLayout(messageRow, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(
        Controls::button("cmdTab3OpenComm1", QStringLiteral("Open Comm Port"), &link.openSendPage));
    buttons->addWidget(
        Controls::button("cmdTab3CloseCommPort1", QStringLiteral("Close Comm Port"), &link.closeSendPage));
    buttons->addWidget(Controls::button("cmdSendMsgSerial1", QStringLiteral("Send Text"), &link.sendMessage));
    buttons->addWidget(Controls::button("cmdTab3Clear1", QStringLiteral("Clear"), &link.clear));
    buttons->addStretch();
    layout->addLayout(buttons);

    addExitButton(layout, 3);
}

} // namespace vantrel
