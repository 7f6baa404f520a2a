/*
 * Lays out the operator lock panel. It has a bound lock-state label, the instruction text, and ID
 * and password boxes bound to the lock's state objects. Below them sit two function buttons that
 * press menu entries 1 and 2. Pressing Enter in either box also presses entry 1.
 */
#include "ui/AdminLockPanel.h"

#include "admin/AdminLock.h"
#include "admin/FunctionMenu.h"
#include "ui/Controls.h"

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
    // Zero margins let the panel sit flush inside whatever page holds it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        Controls::statusLabel("lblTab7ControlsLocked1", QStringLiteral("Lock State"), &lock.lockedNotice));
    layout->addWidget(new QLabel(AdminLock::instruction()));

    auto *form = new QFormLayout;
    auto *id = Controls::lineEdit("txtTab7ID1", QStringLiteral("User ID"), &lock.idBox);
    form->addRow(Controls::caption(QStringLiteral("User ID"), id), id);
    auto *password = Controls::passwordBox("txtTab7PW1", QStringLiteral("PW"), &lock.passwordBox);
    form->addRow(Controls::caption(QStringLiteral("PW"), password), password);
    // Enter in either box is "&Continue".
    for (QLineEdit *box : { id, password })
        connect(box, &QLineEdit::returnPressed, &menu, [&menu] { menu.press(1); });
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    // The numbers are the indices that menu.press takes, so Continue and Enter in the boxes reach
    // the same entry.
    buttons->addWidget(Controls::functionButton(menu, 1, QStringLiteral("&Continue")));
    buttons->addWidget(Controls::functionButton(menu, 2, QStringLiteral("&Lock Controls")));
    buttons->addStretch();
    layout->addLayout(buttons);
}

} // namespace vantrel
