/*
 * Shows a page's e-mail status label, the paging notice and the WAV timer in one margin-free row.
 * The page number passed in goes into the labels' object names.
 */
#include "ui/NotifyStatusPanel.h"

#include "notify/EmailPaging.h"
#include "notify/WavRecorder.h"
#include "ui/Controls.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vantrel {

NotifyStatusPanel::NotifyStatusPanel(EmailPaging &paging, WavRecorder &recorder, int page, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With page 7 this gives "lblTab7EmailStatus1" here and "lblTab7WavTimer1" below.
    const QByteArray emailName = "lblTab" + QByteArray::number(page) + "EmailStatus1";
    layout->addWidget(
        Controls::statusLabel(emailName.constData(), QStringLiteral("Email Status"), &paging.status));
    layout->addWidget(new QLabel(EmailPaging::notice()));
    const QByteArray timerName = "lblTab" + QByteArray::number(page) + "WavTimer1";
    layout->addWidget(
        Controls::statusLabel(timerName.constData(), QStringLiteral("Wav File Timer"), &recorder.timerLabel));
    // The trailing stretch keeps the three labels packed at the left.
    layout->addStretch();
}

} // namespace vantrel
