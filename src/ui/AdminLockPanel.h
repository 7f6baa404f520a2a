#pragma once

#include <QWidget>

namespace vantrel {

class AdminLock;
class FunctionMenu;

// The operator lock on the Main page: the ID and password boxes with the
// "&Continue" and "&Lock Controls" function buttons.
class AdminLockPanel final : public QWidget {
    Q_OBJECT
public:
    AdminLockPanel(AdminLock &lock, FunctionMenu &menu, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(AdminLockPanel)
};

} // namespace vantrel
