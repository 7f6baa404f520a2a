#pragma once

#include <QString>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace vantrel {

class ActionState;
class LogText;
class RecipientList;

// Controls of the list and log panels, named and bound in one step.
namespace PanelWidgets {

QPushButton *button(const QString &caption, const char *objectName, ActionState *state);
QListWidget *list(const char *objectName, const QString &accessibleName, RecipientList *state);
QPlainTextEdit *log(const char *objectName, const QString &accessibleName, LogText *state);
// A label naming the control below it.
QLabel *caption(const QString &text, QWidget *control);

} // namespace PanelWidgets
} // namespace vantrel
