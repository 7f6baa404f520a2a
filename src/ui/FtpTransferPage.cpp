/*
 * Builds the ftp transfer page from the FtpClient's page state and the e-mail settings. Each
 * widget is made by Controls around a state object, so it shows that state and, where editable,
 * writes back to it. The button array instead calls FtpClient::press with each button's index. The
 * activation check box takes its colour from ftp.page.activationBox and repaints whenever that
 * state changes. The settings file text, Save Settings (function menu entry 15) and Exit come
 * last.
 */
#include "ui/FtpTransferPage.h"

#include "notify/EmailSettings.h"
#include "notify/FtpClient.h"
#include "ui/Binding.h"
#include "ui/Controls.h"
#include "ui/LogTextView.h"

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

// A status label whose text can also be selected with the mouse, unlike the plain one statusLabel
// below returns.
QLabel *label(const char *objectName, const QString &accessibleName, TextState *state)
{
    auto *shown = Controls::statusLabel(objectName, accessibleName, state);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return shown;
}

// A box with its caption in the form.
void addRow(QFormLayout *form, const QString &caption, QWidget *box)
{
    form->addRow(Controls::caption(caption, box), box);
}

// One flag picks the kind of box: read-only for the last reply, file content and settings file,
// editable only for the automatic text.
QPlainTextEdit *box(const char *objectName, const QString &accessibleName, TextState *state, bool readOnly)
{
    return readOnly ? Controls::readOnlyBox(objectName, accessibleName, state)
                    : Controls::textBox(objectName, accessibleName, state);
}

} // namespace

// Unlike the file's own label helper, this one leaves the label unselectable. MainPage uses it
// with ftp.page.mainStatus.
QLabel *FtpTransferPage::statusLabel(TextState *state, const char *objectName, const QString &accessibleName)
{
    return Controls::statusLabel(objectName, accessibleName, state);
}

FtpTransferPage::FtpTransferPage(FtpClient &ftp, EmailSettings &settings, FunctionMenu &menu, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *activation
        = Controls::checkBox("chkTab10ftp1", QStringLiteral("Activate ftp file transfer"), &settings.ftp);
    // Reads the colour of activationBox, not its text.
    const auto colour
        = [activation, &ftp] { Binding::applyColor(activation, ftp.page.activationBox.color()); };
    // Run once so the box starts in the right colour before any change arrives. The connection
    // below has the check box as its context, so it ends when the box is destroyed.
    colour();
    connect(&ftp.page.activationBox, &TextState::changed, activation, colour);
    layout->addWidget(activation);

    auto *form = new QFormLayout;
    using Controls::lineEdit;
    using Controls::statusBox;
    addRow(form, QStringLiteral("ftp Site"),
           lineEdit("txtFtpSite1", QStringLiteral("ftp Site"), &settings.ftpSite));
    addRow(form, QStringLiteral("User Name"),
           lineEdit("txtUserName1", QStringLiteral("User Name"), &settings.userName));
    addRow(form, QStringLiteral("Password"),
           Controls::passwordBox("txtPassword1", QStringLiteral("Password"), &settings.password));
    addRow(form, QStringLiteral("FTP Action"),
           Controls::combo("cboFtpAction1", QStringLiteral("FTP Action"), &ftp.page.actionList));
    addRow(form, QStringLiteral("Send Command"),
           lineEdit("txtSendCommand1", QStringLiteral("Send Command"), &ftp.page.sendCommand));
    addRow(form, QStringLiteral("File to Retrieve"),
           lineEdit("txtRetrieveFileName1", QStringLiteral("File to Retrieve"), &ftp.page.retrieveName));
    addRow(form, QStringLiteral("Remote Data IP"),
           statusBox("txtRemoteDataIP1", QStringLiteral("Remote Data IP"), &ftp.page.remoteDataIp));
    addRow(form, QStringLiteral("Remote Data Port"),
           statusBox("txtRemoteDataPort1", QStringLiteral("Remote Data Port"), &ftp.page.remoteDataPort));
    // These rows bypass the addRow helper, so their captions are plain strings not made by
    // Controls::caption. The empty captions further down put size and send status under File.
    form->addRow(
        QStringLiteral("Control Connection"),
        label("txtTab10Status1", QStringLiteral("Control Connection State"), &ftp.page.controlState));
    form->addRow(QStringLiteral("Data Connection"),
                 label("txtTab10Status2", QStringLiteral("Data Connection State"), &ftp.page.dataState));
    form->addRow(QStringLiteral("File"),
                 label("lblFileNameToSend1", QStringLiteral("File To Send"), &ftp.page.fileName));
    form->addRow(QString(), label("lblFileSize1", QStringLiteral("File Size"), &ftp.page.fileSize));
    form->addRow(QString(), label("lblSendStatus1", QStringLiteral("Send Status"), &ftp.page.sendStatus));
    layout->addLayout(form);

    // The button array, by index; index 5 has no button.
    auto *buttons = new QGridLayout;
    // An empty caption is skipped, but the loop index still counts it. Each button therefore
    // presses its caption's position, not its grid cell: if index 5 is empty, index 6 lands in
    // cell 5 (row 1, column 0) yet still calls press(6).
    const QStringList captions = FtpClient::buttonCaptions();
    int cell = 0;
    for (int index = 0; index < captions.size(); ++index) {
        if (captions.at(index).isEmpty())
            continue;
        // Every button shares this object name; only the "index" property tells them apart.
        auto *button = Controls::button("cmdFtpArray1", captions.at(index));
        button->setProperty("index", index);
        connect(button, &QPushButton::clicked, &ftp, [&ftp, index] { ftp.press(index); });
        // Five columns: cell 7 goes to row 1, column 2.
        buttons->addWidget(button, cell / 5, cell % 5);
        ++cell;
    }
    layout->addLayout(buttons);

    // The four texts sit at rows 0 and 2 of columns 0 and 1.
    auto *texts = new QGridLayout;
    Controls::addCaptionedColumn(
        texts, 0, 0, QStringLiteral("Last Reply"),
        box("txtFTPStatus1", QStringLiteral("Last Reply"), &ftp.page.lastReply, true), {});
    Controls::addCaptionedColumn(
        texts, 0, 1, QStringLiteral("Incoming Data"),
        Controls::log("txtDataIncoming1", QStringLiteral("Incoming Data"), &ftp.page.dataLog), {});
    Controls::addCaptionedColumn(
        texts, 2, 0, QStringLiteral("Automatic Text"),
        box("txtTab10SendAuto1", QStringLiteral("Automatic Text"), &ftp.page.autoText, false), {});
    Controls::addCaptionedColumn(
        texts, 2, 1, QStringLiteral("File Content"),
        box("txtTab10Create1", QStringLiteral("File Content"), &ftp.page.fileContent, true), {});
    // Stretch 1 gives the text grid the page's spare height.
    layout->addLayout(texts, 1);

    auto *text
        = box("txtTab10emailSettings1", QStringLiteral("ftp Settings File"), &settings.ftpFileText, true);
    // Capped at 120 pixels so the settings file does not take height from the grid above.
    text->setMaximumHeight(120);
    Controls::addCaptioned(layout, QStringLiteral("ftp Settings File"), text);

    auto *row = new QHBoxLayout;
    row->addWidget(Controls::functionButton(menu, 15, QStringLiteral("Save Settings")));
    row->addStretch();
    layout->addLayout(row);

    // Exit is bound to this page's index, 10.
    addExitButton(layout, PageIndex);
}

} // namespace vantrel
