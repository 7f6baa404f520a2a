/*
 * Builds the email and paging page from a bundle of parts: email settings, paging, the wav
 * recorder and the function menu. The two check boxes are bound to settings flags, and their
 * captions are bound to caption states of the paging and recorder parts. A form holds the TO box,
 * the incoming and outgoing email texts and the audio status. Below come status labels, fixed
 * notices and the settings file view. The function-menu buttons 8 to 14 are in the bottom row.
 */
#include "ui/EmailPagingPage.h"

#include "notify/EmailPaging.h"
#include "notify/EmailSettings.h"
#include "notify/WavRecorder.h"
#include "ui/Binding.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

using Controls::caption;
using Controls::statusLabel;
using Controls::textBox;

EmailPagingPage::EmailPagingPage(const Parts &parts, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);
    EmailSettings &settings = parts.settings;
    EmailPaging &paging = parts.paging;
    WavRecorder &recorder = parts.recorder;

    // The leading space in the caption is dropped from the accessible name by the trim in
    // Controls::named.
    auto *email
        = Controls::checkBox("chkTab9Email1", QStringLiteral(" Activate Email and Paging"), &settings.email);
    // Besides its flag binding, the check box's caption is bound to paging's caption state.
    Binding::bindCaption(email, &paging.emailCaption);
    layout->addWidget(email);
    auto *wav = Controls::checkBox("chkTab9Wav1", QStringLiteral("Activate Wav Record  attached to email"),
                                   &settings.wav);
    // named only trims the ends, so the double space inside the caption is replaced here by an
    // accessible name with a single space.
    wav->setAccessibleName(QStringLiteral("Activate Wav Record attached to email"));
    Binding::bindCaption(wav, &recorder.optionCaption);
    layout->addWidget(wav);

    auto *form = new QFormLayout;
    auto *to = Controls::lineEdit("txtTab9TO1", QStringLiteral("Send Email TO:"), &settings.to);
    to->setToolTip(QStringLiteral("Enter a Subscriber or Group as defined in AirMessenger ascii"));
    form->addRow(caption(QStringLiteral("Send Email TO:"), to), to);
    // A label with only one argument fills the whole form row, so the hint also shows under the TO
    // box, not just in its tooltip.
    form->addRow(new QLabel(QStringLiteral("Enter a Subscriber or Group as defined in AirMessenger ascii")));
    auto *incoming
        = textBox("txtTab9Incoming1", QStringLiteral("Incoming Text For Email"), &paging.incomingText);
    form->addRow(caption(QStringLiteral("Incoming Text For Email"), incoming), incoming);
    auto *outgoing
        = textBox("txtTab9Outgoing1", QStringLiteral("Outgoing Text For Email"), &paging.outgoingText);
    form->addRow(caption(QStringLiteral("Outgoing Text For Email"), outgoing), outgoing);
    auto *audio = statusLabel("lblTab9MCIStatus1", QStringLiteral("Audio Status"), &recorder.deviceStatus);
    form->addRow(caption(QStringLiteral("Audio Status"), audio), audio);
    layout->addLayout(form);

    layout->addWidget(statusLabel("lblTab9EmailStatus1", QStringLiteral("Email Status"), &paging.status));
    layout->addWidget(new QLabel(EmailPaging::notice()));
    layout->addWidget(
        statusLabel("lblTab9WavTimer1", QStringLiteral("Wav File Timer"), &recorder.timerLabel));
    layout->addWidget(
        new QLabel(QStringLiteral("**UNcheck Activate Wav Record to conduct maual email test!")));
    layout->addWidget(new QLabel(QStringLiteral("SX400 menu MUST be set to wav for this function to work.")));
    layout->addWidget(new QLabel(QStringLiteral("Turn OFF wav files and ftp if they are  not being used.")));

    Controls::addCaptioned(layout, QStringLiteral("Email Settings File"),
                           Controls::readOnlyBox("txtTab9EmailSettings1",
                                                 QStringLiteral("Email Settings File"),
                                                 &settings.emailFileText));

    auto *buttons = new QHBoxLayout;
    // Each pair is a function-menu index and its caption; buttons appear in list order.
    const QList<QPair<int, QString>> functions {
        { 8, QStringLiteral("Load Test Msg") },  { 9, QStringLiteral("Send Test Msg") },
        { 10, QStringLiteral("Save Settings") }, { 11, QStringLiteral("Play") },
        { 12, QStringLiteral("Open Wav File") }, { 13, QStringLiteral("Record Wav File") },
        { 14, QStringLiteral("Stop") }
    };
    // Within the loop, `caption` is the QString from the pair and hides the Controls::caption
    // function.
    for (const auto &[index, caption] : functions)
        buttons->addWidget(Controls::functionButton(parts.functionMenu, index, caption));
    buttons->addStretch();
    layout->addLayout(buttons);

    addExitButton(layout, PageIndex);
}

} // namespace vantrel
