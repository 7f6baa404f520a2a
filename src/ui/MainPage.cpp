#include "ui/MainPage.h"

#include "app/Core.h"
#include "ui/AdminLockPanel.h"
#include "ui/Binding.h"
#include "ui/Controls.h"
#include "ui/DeliveryPanels.h"
#include "ui/FtpTransferPage.h"
#include "ui/NotifyStatusPanel.h"
#include "ui/PageSupport.h"
#include "ui/SplashWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vantrel {

MainPage::MainPage(Core &core, QWidget *parent)
    : QWidget(parent)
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

    auto *port = Binding::named(new QLabel, "LblTab7PortChosen1", QStringLiteral("Comm Port Chosen"));
    Binding::bind(port, &core.commSettings.portChosenLabel);
    layout->addWidget(port);
    layout->addWidget(FtpTransferPage::statusLabel(&core.ftpClient.mainStatus, "lblTab7FtpStatus1",
                                                   QStringLiteral("FTP Status (Main)")));

    Controls::addCaptioned(
        layout, QStringLiteral("Status Log"),
        Controls::log("txtStatus21", QStringLiteral("Automatic Status"), &core.logs.autoStatusSecondView), 1);
    layout->addWidget(new AutomaticStatusPanel(core.automaticDelivery, core.noGroupNotice));
    layout->addWidget(new AdminLockPanel(core.adminLock, core.functionMenu));
    layout->addWidget(new NotifyStatusPanel(core.emailPaging, core.wavRecorder, 7));
    layout->addStretch();
    PageSupport::addExitButton(layout, core, Core::MainPage);
}

} // namespace vantrel
