/*
 * Connects Qt widgets to the core's state objects. Each bind applies the state once, then runs a
 * sync lambda again on every changed signal from the state. Edits go back to the state only
 * through signals that fire for operator input (textEdited, activated, clicked). Where a sync must
 * call setters that emit signals, a QSignalBlocker stops the edit from coming back in. Comparing
 * before setting leaves the cursor, selection and screen-reader description alone when nothing has
 * changed.
 */
#include "ui/Binding.h"

#include "base/TextFile.h"
#include "recipients/RecipientList.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>

namespace vantrel::Binding {

QString colorStyle(StatusColor color)
{
    // StatusColor::None returns an empty style, so applyColor removes any colour set earlier.
    switch (color) {
    case StatusColor::Red:
        return QStringLiteral("background-color: #ff0000;");
    case StatusColor::Green:
        return QStringLiteral("background-color: #00ff00;");
    case StatusColor::Yellow:
        return QStringLiteral("background-color: #ffff00;");
    case StatusColor::Cyan:
        return QStringLiteral("background-color: #00ffff;");
    case StatusColor::Magenta:
        return QStringLiteral("background-color: #ff00ff;");
    case StatusColor::None:
        break;
    }
    return QString();
}

void applyColor(QWidget *widget, StatusColor color)
{
    widget->setStyleSheet(colorStyle(color));
    // Keeps the colour readable as a property on the widget as well as in its style sheet.
    widget->setProperty("statusColor", static_cast<int>(color));
}

// A screen reader hears the role as the name and the text shown now as the
// description. Setting the description announces the change itself; a second
// event of our own would make it read twice.
void describe(QWidget *widget, const QString &text)
{
    if (widget->accessibleDescription() != text)
        widget->setAccessibleDescription(text);
}

void bind(QLabel *label, TextState *state)
{
    // Every sync pushes all five properties together, so the label always matches the state as a
    // whole.
    const auto sync = [label, state] {
        label->setText(state->text());
        describe(label, state->text());
        applyColor(label, state->color());
        label->setEnabled(state->isEnabled());
        label->setVisible(state->isVisible());
    };
    // Plain text, so angle-bracket sign tags show as typed and are never taken for rich text.
    label->setTextFormat(Qt::PlainText);
    sync();
    QObject::connect(state, &TextState::changed, label, sync);
}

void bind(QLineEdit *edit, TextState *state)
{
    const auto sync = [edit, state] {
        // Comparing first keeps the operator's cursor where it is while they type, because setText
        // would move it to the end.
        if (edit->text() != state->text())
            edit->setText(state->text());
        // Only read-only boxes get a description. An editable box's text is already its own value
        // for assistive technology.
        if (edit->isReadOnly())
            describe(edit, state->text());
        applyColor(edit, state->color());
        edit->setEnabled(state->isEnabled());
        edit->setVisible(state->isVisible());
    };
    sync();
    QObject::connect(state, &TextState::changed, edit, sync);
    // textEdited fires only for the operator's edits, not for setText, so the sync above never
    // echoes back into the state.
    QObject::connect(edit, &QLineEdit::textEdited, state, &TextState::setText);
}

namespace {

// Text boxes show lines; the state keeps its CR LF line ends.
QString shownLines(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

} // namespace

void bind(QPlainTextEdit *edit, TextState *state)
{
    const auto sync = [edit, state] {
        const QString shown = shownLines(state->text());
        // The comparison uses the converted text. For example, a state of "A" CR LF "B" shows as
        // "A\nB" and matches, so the box is not rebuilt.
        if (edit->toPlainText() != shown) {
            // Stops setPlainText from raising textChanged, which would write the same text
            // straight back to the state.
            const QSignalBlocker blocker(edit);
            edit->setPlainText(shown);
            // Tags are appended, so typing goes on at the end.
            edit->moveCursor(QTextCursor::End);
        }
        applyColor(edit, state->color());
        edit->setEnabled(state->isEnabled());
        edit->setVisible(state->isVisible());
    };
    sync();
    QObject::connect(state, &TextState::changed, edit, sync);
    QObject::connect(edit, &QPlainTextEdit::textChanged, state, [edit, state] {
        QString text = edit->toPlainText();
        // Turns each line break back into CR LF before storing, so "A\nB" is kept as "A" CR LF
        // "B".
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        state->setText(text);
    });
}

void bind(QTextEdit *edit, TextState *state, bool html)
{
    const auto sync = [edit, state, html] {
        // Nothing is compared here: every change replaces the whole content. The box is read-only,
        // so nothing is ever written back.
        if (html)
            edit->setHtml(state->text());
        else
            edit->setPlainText(shownLines(state->text()));
    };
    edit->setReadOnly(true);
    sync();
    QObject::connect(state, &TextState::changed, edit, sync);
}

void bind(QCheckBox *box, FlagState *state)
{
    const auto sync = [box, state] {
        box->setChecked(state->isChecked());
        box->setEnabled(state->isEnabled());
    };
    sync();
    QObject::connect(state, &FlagState::changed, box, sync);
    // The two-way link keeps the box and the flag in step whichever side changes.
    QObject::connect(box, &QCheckBox::toggled, state, &FlagState::setChecked);
}

void bindCaption(QAbstractButton *button, TextState *caption)
{
    const auto sync = [button, caption] {
        // An empty caption leaves the button's own text, but the colour is still applied.
        if (!caption->text().isEmpty())
            button->setText(caption->text());
        applyColor(button, caption->color());
    };
    sync();
    QObject::connect(caption, &TextState::changed, button, sync);
}

void bind(QComboBox *combo, ChoiceState *state)
{
    const auto sync = [combo, state] {
        // Blocked for the whole sync, so clear, addItems and setCurrentIndex raise no signals back
        // into the state.
        const QSignalBlocker blocker(combo);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        // The entries are rebuilt only when they differ, so a change to the index alone does not
        // reset the list.
        if (shown != state->entries()) {
            combo->clear();
            combo->addItems(state->entries());
        }
        combo->setCurrentIndex(state->index());
        if (combo->isEditable() && combo->currentText() != state->text())
            combo->setEditText(state->text());
        combo->setEnabled(state->isEnabled());
    };
    sync();
    QObject::connect(state, &ChoiceState::changed, combo, sync);
    // activated fires only for the operator's choice, not for setCurrentIndex during a sync.
    QObject::connect(combo, &QComboBox::activated, state, &ChoiceState::choose);
    if (combo->isEditable())
        QObject::connect(combo, &QComboBox::editTextChanged, state, &ChoiceState::setText);
}

void bind(const QList<QRadioButton *> &options, ChoiceState *state)
{
    const auto sync = [options, state] {
        for (int i = 0; i < options.size(); ++i) {
            QRadioButton *option = options.at(i);
            const bool wasExclusive = option->autoExclusive();
            // A checked auto-exclusive button cannot be unchecked on its own, so exclusivity is
            // lifted while each button is set. An index of -1 then leaves every button unchecked.
            option->setAutoExclusive(false);
            option->setChecked(state->index() == i);
            option->setAutoExclusive(wasExclusive);
        }
    };
    sync();
    // The first button is the connection's context, so the group's sync ends when that button is
    // destroyed.
    QObject::connect(state, &ChoiceState::changed, options.value(0), sync);
    for (int i = 0; i < options.size(); ++i) {
        QObject::connect(options.at(i), &QRadioButton::clicked, state, [state, i] { state->choose(i); });
    }
}

void bind(QAbstractButton *button, ActionState *state)
{
    const auto sync = [button, state] {
        button->setEnabled(state->isEnabled());
        button->setVisible(state->isVisible());
    };
    sync();
    QObject::connect(state, &ActionState::changed, button, sync);
    QObject::connect(button, &QAbstractButton::clicked, state, &ActionState::trigger);
}

void bind(QListWidget *list, RecipientList *state)
{
    // The selection mode is read from the state once, at bind time.
    list->setSelectionMode(state->isExtendedSelection() ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
    const auto syncSelection = [list, state] {
        const QSignalBlocker blocker(list);
        // A negative current row leaves the list's current item alone. NoUpdate sets the current
        // row without changing the selection, which the loop then sets row by row from the state.
        if (state->currentRow() >= 0)
            list->setCurrentRow(state->currentRow(), QItemSelectionModel::NoUpdate);
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(state->isSelected(row));
    };
    const auto syncLines = [list, state, syncSelection] {
        {
            const QSignalBlocker blocker(list);
            // Without the blocker, clearing the list would report an empty selection and a current
            // row of -1 to the state before syncSelection put them back.
            list->clear();
            list->addItems(state->lines());
            // A long entry is never lost to the list's width.
            for (int row = 0; row < list->count(); ++row)
                list->item(row)->setToolTip(list->item(row)->text());
        }
        syncSelection();
    };
    syncLines();
    QObject::connect(state, &RecipientList::linesChanged, list, syncLines);
    QObject::connect(state, &RecipientList::selectionChanged, list, syncSelection);
    QObject::connect(list, &QListWidget::itemSelectionChanged, state, [list, state] {
        // The whole selection is sent each time, as row numbers in ascending order.
        QList<int> rows;
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->isSelected())
                rows << row;
        }
        state->setSelectedRows(rows);
    });
    // Blocked during both syncs, so only the operator's moves reach the state here.
    QObject::connect(list, &QListWidget::currentRowChanged, state, &RecipientList::setCurrentRow);
}

} // namespace vantrel::Binding
