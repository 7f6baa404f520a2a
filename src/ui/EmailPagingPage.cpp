#include "ui/EmailPagingPage.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

EmailPagingPage::EmailPagingPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    EmailSettings &settings = core.emailSettings;

    auto *email = Binding::named(new QCheckBox(QStringLiteral(" Activate Email and Paging")), "chkTab9Email1",
                                 QStringLiteral("Activate Email and Paging"));
    Binding::bind(email, &settings.email);
    layout->addWidget(email);
    auto *wav = Binding::named(new QCheckBox(QStringLiteral("Activate Wav Record  attached to email")),
                               "chkTab9Wav1", QStringLiteral("Activate Wav Record attached to email"));
    Binding::bind(wav, &settings.wav);
    layout->addWidget(wav);

    auto *form = new QFormLayout;
    auto *to = Binding::named(new QLineEdit, "txtTab9TO1", QStringLiteral("Send Email TO:"));
    Binding::bind(to, &settings.to);
    form->addRow(PageSupport::captionFor(to, QStringLiteral("Send Email TO:")), to);
    layout->addLayout(form);

    auto *text
        = Binding::named(new QPlainTextEdit, "txtTab9EmailSettings1", QStringLiteral("Email Settings File"));
    text->setReadOnly(true);
    Binding::bind(text, &settings.emailFileText);
    layout->addWidget(text);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PageSupport::functionButton(core.functionMenu, 10, QStringLiteral("Save Settings")));
    buttons->addStretch();
    layout->addLayout(buttons);

    PageSupport::addExitButton(layout, core, 9);
}

} // namespace vantrel
