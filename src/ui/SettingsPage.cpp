/*
 * Builds the Settings page from the comm settings. It has check boxes for opening the port on
 * launch and for master mode, and a form row to choose the default port with a label showing the
 * stored default. Below these come the port status, a read-only view of the settings file, and
 * buttons for the error log and for saving.
 */
#include "ui/SettingsPage.h"

#include "serial/CommSettings.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

SettingsPage::SettingsPage(CommSettings &settings, TextState &portStatus, FunctionMenu &menu,
                           ActionState &saveButton, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        Controls::checkBox("ckSettings1", QStringLiteral("Open Comm Port On Launch"), &settings.autoOpen));
    auto *master = Controls::checkBox(
        "ckSettingsMaster1",
        QStringLiteral(
            "Check for Master. This workstation takes serial alert messages and sends them out by ethernet."),
        &settings.master);
    layout->addWidget(master);

    // A form layout puts each caption beside its control; the second row gets a single widget, so
    // that label spans both columns.
    auto *form = new QFormLayout;
    auto *ports
        = Controls::combo("cboSettingsCommPort1", QStringLiteral("Default Comm Port"), &settings.portList);
    form->addRow(Controls::caption(QStringLiteral("Default Comm Port"), ports), ports);
    form->addRow(Controls::statusLabel("lblSettingsDefaultCommPort1",
                                       QStringLiteral("Default Comm Port Setting"),
                                       &settings.defaultPortLabel));
    layout->addLayout(form);

    auto *status = Controls::statusLabel("lblTab7CommPortStatus1",
                                         QStringLiteral("Settings Comm Port Status"), &portStatus);
    // Word wrap lets a long status message break onto further lines rather than widening the page.
    status->setWordWrap(true);
    layout->addWidget(status);

    // Stretch 1 gives the read-only file view all the spare height of the page.
    Controls::addCaptioned(
        layout, QStringLiteral("Settings File"),
        Controls::readOnlyBox("txtSettings1", QStringLiteral("Settings File"), &settings.fileText), 1);

    auto *buttons = new QHBoxLayout;
    // The button comes from entry 0 of the function menu with this caption; what a click runs is
    // decided by the menu.
    buttons->addWidget(Controls::functionButton(menu, 0, QStringLiteral("View Error Log")));
    auto *save = Controls::button("cmdSettingsSave1", QStringLiteral("Save Settings"), &saveButton);
    buttons->addWidget(save);
    buttons->addStretch();
    layout->addLayout(buttons);

    addExitButton(layout, 6);
}

} // namespace vantrel
