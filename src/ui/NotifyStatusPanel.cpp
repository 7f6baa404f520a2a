#include "ui/NotifyStatusPanel.h"

#include "notify/EmailPaging.h"
#include "notify/WavRecorder.h"
#include "ui/Binding.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vantrel {

NotifyStatusPanel::NotifyStatusPanel(EmailPaging &paging, WavRecorder &recorder, int page, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QByteArray emailName = "lblTab" + QByteArray::number(page) + "EmailStatus1";
    auto *email = Binding::named(new QLabel, emailName.constData(), QStringLiteral("Email Status"));
    Binding::bind(email, &paging.status);
    layout->addWidget(email);
    layout->addWidget(new QLabel(EmailPaging::notice()));
    const QByteArray timerName = "lblTab" + QByteArray::number(page) + "WavTimer1";
    auto *timer = Binding::named(new QLabel, timerName.constData(), QStringLiteral("Wav File Timer"));
    Binding::bind(timer, &recorder.timerLabel);
    layout->addWidget(timer);
    layout->addStretch();
}

} // namespace vantrel
