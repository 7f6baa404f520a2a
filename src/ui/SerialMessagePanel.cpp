/*
 * Wraps a single plain-text box, named and bound through Binding to the composer's serial message,
 * with zero margins so it sits flush inside whatever layout holds the panel.
 */
#include "ui/SerialMessagePanel.h"

#include "app/Core.h"
#include "ui/Binding.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vantrel {

SerialMessagePanel::SerialMessagePanel(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = Binding::named(new QPlainTextEdit, "txtTab3MsgData1", QStringLiteral("Serial Message"));
    Binding::bind(box, &core.composer.serialMessage);
    layout->addWidget(box);
}

} // namespace vantrel
