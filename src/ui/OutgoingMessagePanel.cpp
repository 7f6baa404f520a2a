#include "ui/OutgoingMessagePanel.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vantrel {

OutgoingMessagePanel::OutgoingMessagePanel(Core &core, QWidget *parent)
    : QWidget(parent)
{
    Composer &composer = core.composer;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *requested
        = Binding::named(new QLabel, "lblTab2ReqestedAction3", QStringLiteral("Requested Action"));
    Binding::bind(requested, &composer.requestedAction);
    layout->addWidget(requested);

    const QString caption = QStringLiteral("Outgoing Message");
    auto *outgoing = Binding::named(new QPlainTextEdit, "txtTab2Outgoing1", caption);
    Binding::bind(outgoing, &composer.outgoingText);
    layout->addWidget(PageSupport::captionFor(outgoing, caption));
    layout->addWidget(outgoing, 1);
}

} // namespace vantrel
