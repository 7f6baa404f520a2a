#include "ui/AdminLockPanel.h"

#include "admin/AdminLock.h"
#include "admin/FunctionMenu.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

AdminLockPanel::AdminLockPanel(AdminLock &lock, FunctionMenu &menu, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(AdminLock::instruction()));

    auto *form = new QFormLayout;
    auto *id = Binding::named(new QLineEdit, "txtTab7ID1", QStringLiteral("User ID"));
    Binding::bind(id, &lock.idBox);
    form->addRow(PageSupport::captionFor(id, QStringLiteral("User ID")), id);
    auto *password = Binding::named(new QLineEdit, "txtTab7PW1", QStringLiteral("PW"));
    // Never shown, and never copied out of the box.
    password->setEchoMode(QLineEdit::Password);
    Binding::bind(password, &lock.passwordBox);
    form->addRow(PageSupport::captionFor(password, QStringLiteral("PW")), password);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PageSupport::functionButton(menu, 1, QStringLiteral("&Continue")));
    buttons->addWidget(PageSupport::functionButton(menu, 2, QStringLiteral("&Lock Controls")));
    buttons->addStretch();
    layout->addLayout(buttons);
}

} // namespace vantrel
