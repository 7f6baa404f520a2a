#pragma once

#include "base/ControlState.h"

#include <QString>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QTextEdit;
class QWidget;

namespace vantrel {

class RecipientList;

// Binds widgets to the state objects of the core: the widget shows the state
// and writes the operator's edits back. No logic lives here.
namespace Binding {

QString colorStyle(StatusColor color);
void applyColor(QWidget *widget, StatusColor color);

// Sets the accessible description to the text shown and tells assistive technology.
void describe(QWidget *widget, const QString &text);

void bind(QLabel *label, TextState *state);
void bind(QLineEdit *edit, TextState *state);
// Multi-line boxes show plain line breaks; the state keeps its CR LF line ends.
void bind(QPlainTextEdit *edit, TextState *state);
void bind(QTextEdit *edit, TextState *state, bool html = false);
void bind(QCheckBox *box, FlagState *state);
void bind(QComboBox *combo, ChoiceState *state);
// A group of option buttons: button i selects index i.
void bind(const QList<QRadioButton *> &options, ChoiceState *state);
void bind(QAbstractButton *button, ActionState *state);
// A check box whose caption text and colour show a status.
void bindCaption(QAbstractButton *button, TextState *caption);
void bind(QListWidget *list, RecipientList *state);

} // namespace Binding
} // namespace vantrel
