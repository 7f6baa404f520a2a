/*
 * Factories that create each control and give it a name, an accessible name and a binding to its
 * state object. The order inside each factory matters: naming comes first, so the accessible name
 * is the caption without its '&'. Settings that must hold before the first text arrives, such as
 * echo mode or Tab behaviour, come before Binding::bind. Program-written boxes get
 * makeProgramWritten after binding, as the header asks. The caption and layout helpers then pair a
 * visible buddy label with a control and place them in a box or grid layout.
 */
#include "ui/Controls.h"

#include "admin/FunctionMenu.h"
#include "ui/Binding.h"
#include "ui/ElidedLabel.h"
#include "ui/LogTextView.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace vantrel::Controls {

namespace {

// Drops every '&' and trims the ends, so "C&lear" becomes "Clear". This is the same rule
// Controls::named applies to accessible names.
QString withoutMnemonic(const QString &caption)
{
    return QString(caption).remove(QLatin1Char('&')).trimmed();
}

// Names a control and binds it to its state: the step every factory shares.
template<typename W, typename S>
W *bound(W *widget, const char *objectName, const QString &accessibleName, S *state)
{
    // named returns the same widget, so the control is always named before it is bound.
    Binding::bind(named(widget, objectName, accessibleName), state);
    return widget;
}

} // namespace

QPushButton *button(const char *objectName, const QString &caption, ActionState *state)
{
    // The caption also serves as the accessible name. A null state is allowed here, and then the
    // button is only named, not bound.
    auto *b = named(new QPushButton(caption), objectName, caption);
    if (state)
        Binding::bind(b, state);
    return b;
}

QPushButton *functionButton(FunctionMenu &menu, int index, const QString &caption)
{
    // Every function button gets the same objectName, and its state is the one the menu holds for
    // `index`.
    auto *b = button("cmdCmdArray1", caption, menu.button(index));
    // The shared objectName cannot tell the buttons apart, so each one carries its menu index as
    // the dynamic "index" property.
    b->setProperty("index", index);
    return b;
}

QCheckBox *checkBox(const char *objectName, const QString &caption, FlagState *state)
{
    return bound(new QCheckBox(caption), objectName, caption, state);
}

QLineEdit *lineEdit(const char *objectName, const QString &accessibleName, TextState *state)
{
    return bound(new QLineEdit, objectName, accessibleName, state);
}

QLineEdit *passwordBox(const char *objectName, const QString &accessibleName, TextState *state)
{
    auto *edit = named(new QLineEdit, objectName, accessibleName);
    // Set before binding, so the text never shows, not even for a moment.
    edit->setEchoMode(QLineEdit::Password);
    // Binding comes only after the echo mode is Password, so the first text the state holds is
    // already masked.
    Binding::bind(edit, state);
    return edit;
}

QLineEdit *statusBox(const char *objectName, const QString &role, TextState *state)
{
    auto *edit = named(new QLineEdit, objectName, role);
    // Read-only is set before binding; makeProgramWritten sets it again after binding and also
    // limits focus to clicks.
    edit->setReadOnly(true);
    Binding::bind(edit, state);
    makeProgramWritten(edit);
    return edit;
}

QLabel *statusLabel(const char *objectName, const QString &role, TextState *state)
{
    return bound(new QLabel, objectName, role, state);
}

QLabel *elidedStatusLabel(const char *objectName, const QString &role, TextState *state,
                          const QString &usualText)
{
    // The label keeps room for `usualText` and cuts a longer state text short on screen.
    auto *label = bound(new ElidedLabel(usualText), objectName, role, state);
    // The tooltip always carries the state's whole text, so a cut-short result can still be read
    // in full.
    const auto sync = [label, state] { label->setToolTip(state->text()); };
    // Runs once now, so the tooltip is right before the state first changes.
    sync();
    // The label is the connection's context, so the connection ends when the label is destroyed.
    QObject::connect(state, &TextState::changed, label, sync);
    return label;
}

QComboBox *combo(const char *objectName, const QString &caption, ChoiceState *state)
{
    return bound(new QComboBox, objectName, caption, state);
}

QListWidget *list(const char *objectName, const QString &caption, RecipientList *state)
{
    return bound(new QListWidget, objectName, caption, state);
}

QPlainTextEdit *textBox(const char *objectName, const QString &caption, TextState *state)
{
    auto *edit = named(new QPlainTextEdit, objectName, caption);
    // Set before binding, so Tab moves focus instead of inserting a tab character.
    edit->setTabChangesFocus(true);
    Binding::bind(edit, state);
    return edit;
}

QPlainTextEdit *readOnlyBox(const char *objectName, const QString &caption, TextState *state)
{
    auto *edit = bound(new QPlainTextEdit, objectName, caption, state);
    makeProgramWritten(edit);
    return edit;
}

QTextEdit *htmlView(const char *objectName, const QString &caption, TextState *state)
{
    auto *view = named(new QTextEdit, objectName, caption);
    Binding::bind(view, state, true);
    makeProgramWritten(view);
    return view;
}

QPlainTextEdit *log(const char *objectName, const QString &caption, LogText *state)
{
    auto *edit = named(new QPlainTextEdit, objectName, caption);
    // A log is bound through LogTextView rather than Binding, which is why it does not use the
    // bound helper.
    LogTextView::bind(edit, state);
    makeProgramWritten(edit);
    return edit;
}

QLabel *caption(const QString &text, QWidget *control)
{
    auto *label = new QLabel(text);
    // With a buddy, the '&' mnemonic in the label text moves focus to the control.
    label->setBuddy(control);
    // A name already set by a factory wins; only a control without one takes the caption text with
    // its '&' removed.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(withoutMnemonic(text));
    return label;
}

void addCaptioned(QBoxLayout *layout, const QString &text, QWidget *control, int stretch)
{
    // The caption gets no stretch, so any spare room goes to the control alone.
    layout->addWidget(caption(text, control));
    layout->addWidget(control, stretch);
}

void addCaptionedColumn(QGridLayout *grid, int row, int column, const QString &text, QWidget *view,
                        const QList<QWidget *> &buttons, int columnSpan)
{
    // The caption sits on `row` and the view on row + 1, both spanning `columnSpan`. Each button
    // takes its own row below in the first column only, so row 0 with two buttons fills rows 0 to
    // 3.
    grid->addWidget(caption(text, view), row, column, 1, columnSpan);
    grid->addWidget(view, row + 1, column, 1, columnSpan);
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons.at(i), row + 2 + i, column);
}

void makeProgramWritten(QWidget *box)
{
    // Each qobject_cast yields null for the other widget types, so only the branch that matches
    // the box's class runs.
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->setReadOnly(true);
    if (auto *edit = qobject_cast<QPlainTextEdit *>(box)) {
        edit->setReadOnly(true);
        edit->setTabChangesFocus(true);
        // Only selection by mouse or keyboard is allowed, so the text cannot be edited but can be
        // copied.
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    if (auto *edit = qobject_cast<QTextEdit *>(box)) {
        edit->setReadOnly(true);
        edit->setTabChangesFocus(true);
        // Browser interaction also allows links in the HTML to be followed, as well as keyboard
        // selection.
        edit->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    }
    // A click still gives focus, so the text can be selected and copied.
    box->setFocusPolicy(Qt::ClickFocus);
}

void addDateTime(QBoxLayout *layout, TextState *date, const char *dateName, TextState *time,
                 const char *timeName)
{
    auto *row = new QHBoxLayout;
    // The leading stretch pushes the date and time labels to the right end of the row.
    row->addStretch();
    row->addWidget(statusLabel(dateName, QStringLiteral("Date"), date));
    row->addWidget(statusLabel(timeName, QStringLiteral("Time"), time));
    layout->addLayout(row);
}

} // namespace vantrel::Controls
