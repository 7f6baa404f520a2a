/*
 * Factories for the list and log panels' controls. Each makes a widget and names it with
 * Binding::named. Buttons and lists are then tied to their state through Binding::bind, and logs
 * through LogTextView::bind.
 */
#include "ui/PanelWidgets.h"

#include "ui/Binding.h"
#include "ui/LogTextView.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vantrel::PanelWidgets {

QPushButton *button(const QString &caption, const char *objectName, ActionState *state)
{
    // The accessible name is the caption without its mnemonic marker: "&Load" becomes "Load".
    auto *b = Binding::named(new QPushButton(caption), objectName, QString(caption).remove(QLatin1Char('&')));
    Binding::bind(b, state);
    return b;
}

QListWidget *list(const char *objectName, const QString &accessibleName, RecipientList *state)
{
    auto *l = Binding::named(new QListWidget, objectName, accessibleName);
    Binding::bind(l, state);
    return l;
}

QPlainTextEdit *log(const char *objectName, const QString &accessibleName, LogText *state)
{
    auto *edit = Binding::named(new QPlainTextEdit, objectName, accessibleName);
    LogTextView::bind(edit, state);
    return edit;
}

QLabel *caption(const QString &text, QWidget *control)
{
    auto *label = new QLabel(text);
    // The buddy lets the label's mnemonic move focus to the control; unlike
    // PageSupport::captionFor, no accessible name is set here.
    label->setBuddy(control);
    return label;
}

} // namespace vantrel::PanelWidgets
