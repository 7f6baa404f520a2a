#include "ui/FtpTransferPage.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

FtpTransferPage::FtpTransferPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    EmailSettings &settings = core.emailSettings;

    auto *ftp = Binding::named(new QCheckBox(QStringLiteral("Activate ftp file transfer")), "chkTab10ftp1",
                               QStringLiteral("Activate ftp file transfer"));
    Binding::bind(ftp, &settings.ftp);
    layout->addWidget(ftp);

    auto *form = new QFormLayout;
    auto *site = Binding::named(new QLineEdit, "txtFtpSite1", QStringLiteral("ftp Site"));
    Binding::bind(site, &settings.ftpSite);
    form->addRow(PageSupport::captionFor(site, QStringLiteral("ftp Site")), site);
    auto *user = Binding::named(new QLineEdit, "txtUserName1", QStringLiteral("User Name"));
    Binding::bind(user, &settings.userName);
    form->addRow(PageSupport::captionFor(user, QStringLiteral("User Name")), user);
    auto *password = Binding::named(new QLineEdit, "txtPassword1", QStringLiteral("Password"));
    password->setEchoMode(QLineEdit::Password);
    Binding::bind(password, &settings.password);
    form->addRow(PageSupport::captionFor(password, QStringLiteral("Password")), password);
    auto *action = Binding::named(new QComboBox, "cboFtpAction1", QStringLiteral("ftp Action"));
    action->setEnabled(false);
    form->addRow(PageSupport::captionFor(action, QStringLiteral("ftp Action")), action);
    layout->addLayout(form);

    auto *text
        = Binding::named(new QPlainTextEdit, "txtTab10emailSettings1", QStringLiteral("ftp Settings File"));
    text->setReadOnly(true);
    Binding::bind(text, &settings.ftpFileText);
    layout->addWidget(text);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PageSupport::functionButton(core.functionMenu, 15, QStringLiteral("Save Settings")));
    buttons->addStretch();
    layout->addLayout(buttons);

    PageSupport::addExitButton(layout, core, 10);
}

} // namespace vantrel
