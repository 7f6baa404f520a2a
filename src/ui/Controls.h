#pragma once

#include <QList>
#include <QString>

class QBoxLayout;
class QGridLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QWidget;

namespace vantrel {

class ActionState;
class ChoiceState;
class FlagState;
class FunctionMenu;
class LogText;
class RecipientList;
class TextState;

// Every control of the windows is made here in one call: its documented name
// (the objectName), its caption, its accessible name and the state it shows.
// The accessible name is the caption without its '&' mnemonic.
namespace Controls {

// Names a control that no factory below makes: its objectName and its accessible
// name (the caption without its '&' mnemonic).
template<typename W> W *named(W *widget, const char *objectName, const QString &accessibleName)
{
    widget->setObjectName(QLatin1String(objectName));
    widget->setAccessibleName(QString(accessibleName).remove(QLatin1Char('&')).trimmed());
    return widget;
}

QPushButton *button(const char *objectName, const QString &caption, ActionState *state = nullptr);
// A general function button (cmdCmdArray1 instance `index`), pressed through the menu's dispatch.
QPushButton *functionButton(FunctionMenu &menu, int index, const QString &caption);
QCheckBox *checkBox(const char *objectName, const QString &caption, FlagState *state);
// A box the operator types into.
QLineEdit *lineEdit(const char *objectName, const QString &accessibleName, TextState *state);
// A box whose text is never shown (a password).
QLineEdit *passwordBox(const char *objectName, const QString &accessibleName, TextState *state);
// A one-line box only the program writes: read-only, selectable, out of the Tab order.
QLineEdit *statusBox(const char *objectName, const QString &role, TextState *state);
// A label the program writes: its accessible name is its role, its accessible
// description the text it shows now.
QLabel *statusLabel(const char *objectName, const QString &role, TextState *state);
// The same on one line with room for `usualText` always; a longer text is cut
// short on screen and shown whole in the tooltip.
QLabel *elidedStatusLabel(const char *objectName, const QString &role, TextState *state,
                          const QString &usualText);
// A drop-down list named after the caption label placed beside it.
QComboBox *combo(const char *objectName, const QString &caption, ChoiceState *state);
QListWidget *list(const char *objectName, const QString &caption, RecipientList *state);
// A multi-line box the operator types into; Tab moves on instead of typing a tab.
QPlainTextEdit *textBox(const char *objectName, const QString &caption, TextState *state);
// A multi-line box only the program writes.
QPlainTextEdit *readOnlyBox(const char *objectName, const QString &caption, TextState *state);
QTextEdit *htmlView(const char *objectName, const QString &caption, TextState *state);
QPlainTextEdit *log(const char *objectName, const QString &caption, LogText *state);

// The visible caption of a control: a label that names it, for screen readers too.
QLabel *caption(const QString &text, QWidget *control);
// The caption above the control, the control taking the room left.
void addCaptioned(QBoxLayout *layout, const QString &text, QWidget *control, int stretch = 0);
// A column of a grid from `row` down: the caption, the view, the view's buttons.
void addCaptionedColumn(QGridLayout *grid, int row, int column, const QString &text, QWidget *view,
                        const QList<QWidget *> &buttons, int columnSpan = 1);

// Makes a program-written box read-only, selectable and out of the Tab order;
// call it after binding, as making a box read-only resets what it lets the operator do.
void makeProgramWritten(QWidget *box);

// The date and time labels the main clock refreshes on a page.
void addDateTime(QBoxLayout *layout, TextState *date, const char *dateName, TextState *time,
                 const char *timeName);

} // namespace Controls
} // namespace vantrel
