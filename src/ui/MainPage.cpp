/*
 * Lays out page 7 top to bottom: product name and sentence, version, chosen comm port and ftp main
 * status. Then the second view of the automatic status log, the automatic delivery panel, the
 * queue notice, the admin lock panel and the notify status panel, then a spacer and Exit.
 */
#include "ui/MainPage.h"

#include "logs/Logs.h"
#include "notify/FtpClient.h"
#include "serial/CommSettings.h"
#include "ui/AdminLockPanel.h"
#include "ui/Controls.h"
#include "ui/DeliveryPanels.h"
#include "ui/FtpTransferPage.h"
#include "ui/NotifyStatusPanel.h"
#include "ui/SplashWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vantrel {

MainPage::MainPage(const Parts &parts, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *name = new QLabel(QStringLiteral("Vantrel"));
    QFont font = name->font();
    font.setPointSize(24);
    font.setBold(true);
    name->setFont(font);
    layout->addWidget(name);
    auto *sentence = new QLabel(QLatin1String(productSentence()));
    sentence->setWordWrap(true);
    layout->addWidget(sentence);
    layout->addWidget(new QLabel(QStringLiteral("Version 2.018  08/01/2007")));

    layout->addWidget(Controls::statusLabel("LblTab7PortChosen1", QStringLiteral("Comm Port Chosen"),
                                            &parts.commSettings.portChosenLabel));
    layout->addWidget(FtpTransferPage::statusLabel(&parts.ftp.page.mainStatus, "lblTab7FtpStatus1",
                                                   QStringLiteral("FTP Status (Main)")));

    // Stretch 1 lets the status log take the page's spare height.
    Controls::addCaptioned(
        layout, QStringLiteral("Status Log"),
        Controls::log("txtStatus21", QStringLiteral("Automatic Status"), &parts.logs.autoStatusSecondView),
        1);
    auto *delivery = new AutomaticStatusPanel(parts.delivery);
    layout->addWidget(delivery);
    // Registered so the error log window, when there is no room beside the main window, is placed
    // below this panel and the queue label instead of over them.
    keepInSight(delivery);
    QLabel *queue
        = Controls::statusLabel("lblTab7QueueOnDisk1", QStringLiteral("Queue on disk"), &parts.queueNotice);
    layout->addWidget(queue);
    keepInSight(queue);
    layout->addWidget(new AdminLockPanel(parts.adminLock, parts.menu));
    // PageIndex goes into the panel's label names, such as lblTab7EmailStatus1.
    layout->addWidget(new NotifyStatusPanel(parts.emailPaging, parts.wavRecorder, PageIndex));
    layout->addStretch();
    addExitButton(layout, PageIndex);
}

} // namespace vantrel
