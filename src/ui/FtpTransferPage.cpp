#include "ui/FtpTransferPage.h"

#include "notify/EmailSettings.h"
#include "notify/FtpClient.h"
#include "ui/Binding.h"
#include "ui/Controls.h"
#include "ui/LogTextView.h"
#include "ui/PageSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QLineEdit *line(const char *objectName, const QString &accessibleName, TextState *state, bool readOnly)
{
    auto *edit = Binding::named(new QLineEdit, objectName, accessibleName);
    edit->setReadOnly(readOnly);
    Binding::bind(edit, state);
    return edit;
}

QLabel *label(const char *objectName, const QString &accessibleName, TextState *state)
{
    auto *shown = Binding::named(new QLabel, objectName, accessibleName);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Binding::bind(shown, state);
    return shown;
}

QPlainTextEdit *box(const char *objectName, const QString &accessibleName, TextState *state, bool readOnly)
{
    return readOnly ? Controls::readOnlyBox(objectName, accessibleName, state)
                    : Controls::textBox(objectName, accessibleName, state);
}

} // namespace

QLabel *FtpTransferPage::statusLabel(TextState *state, const char *objectName, const QString &accessibleName)
{
    auto *shown = Binding::named(new QLabel, objectName, accessibleName);
    Binding::bind(shown, state);
    return shown;
}

FtpTransferPage::FtpTransferPage(FtpClient &ftp, EmailSettings &settings, FunctionMenu &menu,
                                 ActionState &exitButton, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *activation = Binding::named(new QCheckBox(QStringLiteral("Activate ftp file transfer")),
                                      "chkTab10ftp1", QStringLiteral("Activate ftp file transfer"));
    Binding::bind(activation, &settings.ftp);
    const auto colour = [activation, &ftp] { Binding::applyColor(activation, ftp.activationBox.color()); };
    colour();
    connect(&ftp.activationBox, &TextState::changed, activation, colour);
    layout->addWidget(activation);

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
    auto *action = Binding::named(new QComboBox, "cboFtpAction1", QStringLiteral("FTP Action"));
    Binding::bind(action, &ftp.actionList);
    form->addRow(PageSupport::captionFor(action, QStringLiteral("FTP Action")), action);
    auto *command = line("txtSendCommand1", QStringLiteral("Send Command"), &ftp.sendCommand, false);
    form->addRow(PageSupport::captionFor(command, QStringLiteral("Send Command")), command);
    auto *retrieve
        = line("txtRetrieveFileName1", QStringLiteral("File to Retrieve"), &ftp.retrieveName, false);
    form->addRow(PageSupport::captionFor(retrieve, QStringLiteral("File to Retrieve")), retrieve);
    auto *dataIp = line("txtRemoteDataIP1", QStringLiteral("Remote Data IP"), &ftp.remoteDataIp, true);
    form->addRow(PageSupport::captionFor(dataIp, QStringLiteral("Remote Data IP")), dataIp);
    auto *dataPort
        = line("txtRemoteDataPort1", QStringLiteral("Remote Data Port"), &ftp.remoteDataPort, true);
    form->addRow(PageSupport::captionFor(dataPort, QStringLiteral("Remote Data Port")), dataPort);
    form->addRow(QStringLiteral("Control Connection"),
                 label("txtTab10Status1", QStringLiteral("Control Connection State"), &ftp.controlState));
    form->addRow(QStringLiteral("Data Connection"),
                 label("txtTab10Status2", QStringLiteral("Data Connection State"), &ftp.dataState));
    form->addRow(QStringLiteral("File"),
                 label("lblFileNameToSend1", QStringLiteral("File To Send"), &ftp.fileName));
    form->addRow(QString(), label("lblFileSize1", QStringLiteral("File Size"), &ftp.fileSize));
    form->addRow(QString(), label("lblSendStatus1", QStringLiteral("Send Status"), &ftp.sendStatus));
    layout->addLayout(form);

    // The button array, by index; index 5 has no button.
    auto *buttons = new QGridLayout;
    const QStringList captions = FtpClient::buttonCaptions();
    int cell = 0;
    for (int index = 0; index < captions.size(); ++index) {
        if (captions.at(index).isEmpty())
            continue;
        auto *button
            = Binding::named(new QPushButton(captions.at(index)), "cmdFtpArray1", captions.at(index));
        button->setProperty("index", index);
        connect(button, &QPushButton::clicked, &ftp, [&ftp, index] { ftp.press(index); });
        buttons->addWidget(button, cell / 5, cell % 5);
        ++cell;
    }
    layout->addLayout(buttons);

    auto *texts = new QGridLayout;
    Controls::addCaptionedColumn(texts, 0, 0, QStringLiteral("Last Reply"),
                                 box("txtFTPStatus1", QStringLiteral("Last Reply"), &ftp.lastReply, true),
                                 {});
    Controls::addCaptionedColumn(
        texts, 0, 1, QStringLiteral("Incoming Data"),
        Controls::log("txtDataIncoming1", QStringLiteral("Incoming Data"), &ftp.dataLog), {});
    Controls::addCaptionedColumn(
        texts, 2, 0, QStringLiteral("Automatic Text"),
        box("txtTab10SendAuto1", QStringLiteral("Automatic Text"), &ftp.autoText, false), {});
    Controls::addCaptionedColumn(
        texts, 2, 1, QStringLiteral("File Content"),
        box("txtTab10Create1", QStringLiteral("File Content"), &ftp.fileContent, true), {});
    layout->addLayout(texts, 1);

    auto *text
        = box("txtTab10emailSettings1", QStringLiteral("ftp Settings File"), &settings.ftpFileText, true);
    text->setMaximumHeight(120);
    Controls::addCaptioned(layout, QStringLiteral("ftp Settings File"), text);

    auto *row = new QHBoxLayout;
    row->addWidget(PageSupport::functionButton(menu, 15, QStringLiteral("Save Settings")));
    row->addStretch();
    layout->addLayout(row);

    PageSupport::addExitButton(layout, exitButton, PageIndex);
}

} // namespace vantrel
