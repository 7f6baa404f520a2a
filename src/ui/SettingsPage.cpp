#include "ui/SettingsPage.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"
#include "ui/SerialPortPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

SettingsPage::SettingsPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    CommSettings &settings = core.commSettings;

    auto *autoOpen = Binding::named(new QCheckBox(QStringLiteral("Open Comm Port On Launch")), "ckSettings1",
                                    QStringLiteral("Open Comm Port On Launch"));
    Binding::bind(autoOpen, &settings.autoOpen);
    layout->addWidget(autoOpen);

    const QString masterCaption = QStringLiteral(
        "Check for Master. This workstation takes serial alert messages and sends them out by ethernet.");
    auto *master = Binding::named(new QCheckBox(masterCaption), "ckSettingsMaster1", masterCaption);
    Binding::bind(master, &settings.master);
    layout->addWidget(master);

    auto *form = new QFormLayout;
    auto *ports = Binding::named(new QComboBox, "cboSettingsCommPort1", QStringLiteral("Default Comm Port"));
    Binding::bind(ports, &settings.portList);
    form->addRow(PageSupport::captionFor(ports, QStringLiteral("Default Comm Port")), ports);
    auto *portLabel = Binding::named(new QLabel, "lblSettingsDefaultCommPort1",
                                     QStringLiteral("Default Comm Port Setting"));
    Binding::bind(portLabel, &settings.defaultPortLabel);
    form->addRow(portLabel);
    layout->addLayout(form);
    layout->addWidget(new SerialSettingsPanel(core));

    auto *text = Binding::named(new QPlainTextEdit, "txtSettings1", QStringLiteral("Settings File"));
    text->setReadOnly(true);
    Binding::bind(text, &settings.fileText);
    layout->addWidget(text);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PageSupport::functionButton(core.functionMenu, 0, QStringLiteral("View Error Log")));
    auto *save = Binding::named(new QPushButton(QStringLiteral("Save Settings")), "cmdSettingsSave1",
                                QStringLiteral("Save Settings"));
    Binding::bind(save, &core.settingsSaveButton);
    buttons->addWidget(save);
    buttons->addStretch();
    layout->addLayout(buttons);

    PageSupport::addExitButton(layout, core, 6);
}

} // namespace vantrel
