/*
 * Free helpers that build page controls already named and bound in one step: Exit buttons
 * right-aligned in a row of their own, function buttons bound to a FunctionMenu's button states, a
 * right-aligned date and time row, and buddy captions. The new widgets get no parent here; a
 * layout the caller owns, or the caller itself, must take them.
 */
#include "ui/PageSupport.h"

#include "app/Core.h"
#include "ui/Binding.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vantrel::PageSupport {

QPushButton *addExitButton(QBoxLayout *layout, Core &core, int page)
{
    // page indexes core.exitButtons directly, so it must be a valid index there.
    return addExitButton(layout, core.exitButtons[page], page);
}

QPushButton *addExitButton(QBoxLayout *layout, ActionState &state, int page)
{
    auto *button
        = Binding::named(new QPushButton(QStringLiteral("E&xit")), "cmdExitArray1", QStringLiteral("Exit"));
    button->setProperty("index", page);
    Binding::bind(button, &state);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    layout->addLayout(row);
    return button;
}

QPushButton *functionButton(FunctionMenu &menu, int index, const QString &caption)
{
    // The accessible name drops the mnemonic marker, so "&Save" is read as "Save".
    auto *button
        = Binding::named(new QPushButton(caption), "cmdCmdArray1", QString(caption).remove(QLatin1Char('&')));
    button->setProperty("index", index);
    Binding::bind(button, menu.button(index));
    return button;
}

void addDateTime(QBoxLayout *layout, TextState *date, const char *dateName, TextState *time,
                 const char *timeName)
{
    auto *row = new QHBoxLayout;
    auto *dateLabel = Binding::named(new QLabel, dateName, QStringLiteral("Date"));
    Binding::bind(dateLabel, date);
    auto *timeLabel = Binding::named(new QLabel, timeName, QStringLiteral("Time"));
    Binding::bind(timeLabel, time);
    // The stretch before the labels pushes them to the right edge of the row.
    row->addStretch();
    row->addWidget(dateLabel);
    row->addWidget(timeLabel);
    layout->addLayout(row);
}

QLabel *captionFor(QWidget *control, const QString &caption)
{
    auto *label = new QLabel(caption);
    label->setBuddy(control);
    // Only an empty accessible name is filled, so a name set earlier wins; "&Time: " becomes
    // "Time:".
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(QString(caption).remove(QLatin1Char('&')).trimmed());
    return label;
}

} // namespace vantrel::PageSupport
