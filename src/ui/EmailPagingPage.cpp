#include "ui/EmailPagingPage.h"

#include "notify/EmailPaging.h"
#include "notify/EmailSettings.h"
#include "notify/WavRecorder.h"
#include "ui/Binding.h"
#include "ui/Controls.h"
#include "ui/PageSupport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QLabel *statusLabel(const char *name, const QString &accessibleName, TextState *state)
{
    auto *label = Binding::named(new QLabel, name, accessibleName);
    Binding::bind(label, state);
    return label;
}

// Operator-typed: Tab moves on instead of typing a tab.
QPlainTextEdit *textBox(const char *name, const QString &caption, TextState *state)
{
    return Controls::textBox(name, caption, state);
}

} // namespace

EmailPagingPage::EmailPagingPage(const Parts &parts, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    EmailSettings &settings = parts.settings;
    EmailPaging &paging = parts.paging;
    WavRecorder &recorder = parts.recorder;

    auto *email = Binding::named(new QCheckBox(QStringLiteral(" Activate Email and Paging")), "chkTab9Email1",
                                 QStringLiteral("Activate Email and Paging"));
    Binding::bind(email, &settings.email);
    Binding::bindCaption(email, &paging.emailCaption);
    layout->addWidget(email);
    auto *wav = Binding::named(new QCheckBox(QStringLiteral("Activate Wav Record  attached to email")),
                               "chkTab9Wav1", QStringLiteral("Activate Wav Record attached to email"));
    Binding::bind(wav, &settings.wav);
    Binding::bindCaption(wav, &recorder.optionCaption);
    layout->addWidget(wav);

    auto *form = new QFormLayout;
    auto *to = Binding::named(new QLineEdit, "txtTab9TO1", QStringLiteral("Send Email TO:"));
    to->setToolTip(QStringLiteral("Enter a Subscriber or Group as defined in AirMessenger ascii"));
    Binding::bind(to, &settings.to);
    form->addRow(PageSupport::captionFor(to, QStringLiteral("Send Email TO:")), to);
    form->addRow(new QLabel(QStringLiteral("Enter a Subscriber or Group as defined in AirMessenger ascii")));
    auto *incoming
        = textBox("txtTab9Incoming1", QStringLiteral("Incoming Text For Email"), &paging.incomingText);
    form->addRow(PageSupport::captionFor(incoming, QStringLiteral("Incoming Text For Email")), incoming);
    auto *outgoing
        = textBox("txtTab9Outgoing1", QStringLiteral("Outgoing Text For Email"), &paging.outgoingText);
    form->addRow(PageSupport::captionFor(outgoing, QStringLiteral("Outgoing Text For Email")), outgoing);
    auto *audio = statusLabel("lblTab9MCIStatus1", QStringLiteral("Audio Status"), &recorder.deviceStatus);
    form->addRow(PageSupport::captionFor(audio, QStringLiteral("Audio Status")), audio);
    layout->addLayout(form);

    layout->addWidget(statusLabel("lblTab9EmailStatus1", QStringLiteral("Email Status"), &paging.status));
    layout->addWidget(new QLabel(EmailPaging::notice()));
    layout->addWidget(
        statusLabel("lblTab9WavTimer1", QStringLiteral("Wav File Timer"), &recorder.timerLabel));
    layout->addWidget(
        new QLabel(QStringLiteral("**UNcheck Activate Wav Record to conduct maual email test!")));
    layout->addWidget(new QLabel(QStringLiteral("SX400 menu MUST be set to wav for this function to work.")));
    layout->addWidget(new QLabel(QStringLiteral("Turn OFF wav files and ftp if they are  not being used.")));

    auto *text
        = Binding::named(new QPlainTextEdit, "txtTab9EmailSettings1", QStringLiteral("Email Settings File"));
    text->setReadOnly(true);
    Binding::bind(text, &settings.emailFileText);
    layout->addWidget(PageSupport::captionFor(text, QStringLiteral("Email Settings File")));
    layout->addWidget(text);

    auto *buttons = new QHBoxLayout;
    const QList<QPair<int, QString>> functions {
        { 8, QStringLiteral("Load Test Msg") },  { 9, QStringLiteral("Send Test Msg") },
        { 10, QStringLiteral("Save Settings") }, { 11, QStringLiteral("Play") },
        { 12, QStringLiteral("Open Wav File") }, { 13, QStringLiteral("Record Wav File") },
        { 14, QStringLiteral("Stop") }
    };
    for (const auto &[index, caption] : functions)
        buttons->addWidget(PageSupport::functionButton(parts.functionMenu, index, caption));
    buttons->addStretch();
    layout->addLayout(buttons);

    PageSupport::addExitButton(layout, parts.exitButton, 9);
}

} // namespace vantrel
