/*
 * Builds scheduler page 8 from the objects in Parts. It lays out a current-time row, a
 * duration-timer box beside a sign-clock-update box, a schedule tree, the read-only settings file
 * text, function buttons 3 to 7 and the Exit button. The widgets take their states from
 * DurationSettings, DurationTimer, SignClockUpdate and MainClock, so the page holds none itself.
 * Each anonymous-namespace helper builds one part and returns it for the constructor to place. Two
 * links are wired by hand here: the activate check box's caption follows duration.activateCaption,
 * and the letter list takes clicks as choices while program changes only move its selection.
 */
#include "ui/SchedulerPage.h"

#include "app/MainClock.h"
#include "schedule/DurationSettings.h"
#include "schedule/DurationTimer.h"
#include "schedule/SignClockUpdate.h"
#include "ui/Binding.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Adds a status label and a caption buddied to it as one form row, and returns the label so a
// caller can adjust it.
QLabel *boundLabel(TextState *state, const char *name, const QString &caption, QFormLayout *form)
{
    auto *label = Controls::statusLabel(name, caption, state);
    form->addRow(Controls::caption(caption, label), label);
    return label;
}

// The letter list: the operator's click is a choice; the program's changes only show.
QListWidget *letterList(ChoiceState *state)
{
    auto *list
        = Controls::named(new QListWidget, "lstTab8PageDuration1", QStringLiteral("Duration Page Letters"));
    // The entries are read once, here; afterwards only the chosen index is followed.
    list->addItems(state->entries());
    const auto sync = [list, state] {
        // Blocking the list's signals keeps a program-driven selection change from being taken for
        // an operator's choice.
        const QSignalBlocker blocker(list);
        list->setCurrentRow(state->index());
    };
    sync();
    QObject::connect(state, &ChoiceState::changed, list, sync);
    // Only a mouse click on an item makes a choice, passing that item's row to choose.
    QObject::connect(list, &QListWidget::itemClicked, state,
                     [list, state](QListWidgetItem *item) { state->choose(list->row(item)); });
    return list;
}

QWidget *durationBox(const SchedulerPage::Parts &parts)
{
    DurationSettings &settings = parts.settings;
    DurationTimer &duration = parts.duration;
    auto *box = new QGroupBox(QStringLiteral("Duration Timer"));
    auto *layout = new QVBoxLayout(box);

    auto *hint = new QLabel(DurationTimer::hintText());
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto *activate = Controls::checkBox("chkActivateDuration1", DurationTimer::defaultActivateCaption(),
                                        &settings.activateDuration);
    // The caption and its color come from activateCaption, replacing the default caption given at
    // creation; applied once now and again on each change.
    const auto showCaption = [activate, &duration] {
        activate->setText(duration.activateCaption.text());
        Binding::applyColor(activate, duration.activateCaption.color());
    };
    showCaption();
    QObject::connect(&duration.activateCaption, &TextState::changed, activate, showCaption);
    // clicked fires only on the operator's click, not when the checked state is set in code, so
    // showActivation runs only for the operator.
    QObject::connect(activate, &QCheckBox::clicked, &duration, &DurationTimer::showActivation);
    layout->addWidget(activate);

    auto *incoming
        = Controls::textBox("txtTab8Incoming1", QStringLiteral("Incoming Message"), &duration.incomingText);
    incoming->setMaximumHeight(80);
    Controls::addCaptioned(layout, QStringLiteral("Incoming Message"), incoming);

    auto *fields = new QFormLayout;
    boundLabel(&duration.durationLabel, "lblTab8Duration2", QStringLiteral("Duration hh:mm"), fields);
    boundLabel(&duration.startTimeLabel, "lblTab8StartTime2", QStringLiteral("Alert Start Time:"), fields);
    boundLabel(&duration.remainingLabel, "lbltab8Elapse2", QStringLiteral("Remaining Alert Time hh:mm:ss"),
               fields);
    // The same current-time state also feeds the page's top row, under another object name, so
    // both labels show the same time.
    boundLabel(&parts.mainClock.tab8CurrentTime, "lblTab8CurrentTime2", QStringLiteral("Current Time:"),
               fields);
    fields->addRow(
        Controls::statusLabel("lblTab8Color1", QStringLiteral("Timer State"), &duration.stateLabel));
    layout->addLayout(fields);

    auto *options = new QHBoxLayout;
    QList<QRadioButton *> optionButtons;
    // One radio button per duration option entry.
    for (int i = 0; i < settings.durationOption.entries().size(); ++i) {
        const QString caption = settings.durationOption.entries().at(i);
        auto *option = Controls::named(new QRadioButton(caption), "optDuration1", caption);
        // The "index" property counts from 1, so the third entry gets index 3.
        option->setProperty("index", i + 1);
        options->addWidget(option);
        optionButtons << option;
    }
    Binding::bind(optionButtons, &settings.durationOption);
    options->addWidget(Controls::statusLabel("lblTab8Page1", QStringLiteral("Duration Page Letter"),
                                             &settings.durationPageLabel));
    layout->addLayout(options);

    // Built by letterList, so clicks choose a letter and program changes only move the selection.
    auto *letters = letterList(&duration.pageLetterList);
    letters->setMaximumHeight(60);
    Controls::addCaptioned(layout, QStringLiteral("Scroll and Click on a Page Letter to Select!"), letters);
    return box;
}

QWidget *clockUpdateBox(const SchedulerPage::Parts &parts)
{
    DurationSettings &settings = parts.settings;
    auto *box = new QGroupBox(QStringLiteral("AutoSignTimeUpdate"));
    auto *form = new QFormLayout(box);
    form->addRow(Controls::checkBox("ChkAutoTimeUpdate1", QStringLiteral("AutoSignTimeUpdate"),
                                    &settings.autoTimeUpdate));
    boundLabel(&settings.resetTimeLabel, "lblResetTime2", QStringLiteral("Update Time"), form);
    boundLabel(&settings.pageAfterResetLabel, "lblPageAfterReset1", QStringLiteral("Page After Update"),
               form);
    // Each list becomes a combo with a buddy caption on its own form row.
    const auto addList = [form](ChoiceState *state, const char *name, const QString &caption) {
        auto *combo = Controls::combo(name, caption, state);
        form->addRow(Controls::caption(caption, combo), combo);
    };
    addList(&settings.hourList, "cboHourSet1", QStringLiteral("Hour"));
    addList(&settings.minuteList, "cboMinSet1", QStringLiteral("Minute"));
    addList(&settings.pageList, "cboPageToRun1", QStringLiteral("Page To Run"));

    auto *buttons = new QHBoxLayout;
    // The set and test buttons take their states from the sign clock update, not from the
    // settings.
    buttons->addWidget(
        Controls::button("cmdSetAutoTime1", QStringLiteral("Set Update Time"), &parts.clockUpdate.setButton));
    buttons->addWidget(Controls::button("cmdTestAutoTimeUpdate", QStringLiteral("Test Time Update"),
                                        &parts.clockUpdate.testButton));
    form->addRow(buttons);
    return box;
}

} // namespace

SchedulerPage::SchedulerPage(const Parts &parts, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *times = new QFormLayout;
    boundLabel(&parts.mainClock.tab8CurrentTime, "lblTab8Time1", QStringLiteral("Time"), times);
    layout->addLayout(times);

    auto *columns = new QHBoxLayout;
    columns->addWidget(durationBox(parts));
    columns->addWidget(clockUpdateBox(parts));
    layout->addLayout(columns);

    auto *schedule = Controls::named(new QTreeWidget, "lstvSched1", QStringLiteral("Schedule"));
    schedule->setHeaderLabels({ QStringLiteral("Field1"), QStringLiteral("Field2"), QStringLiteral("Field3"),
                                QStringLiteral("Field4") });
    schedule->setMaximumHeight(80);
    layout->addWidget(schedule);

    auto *text = Controls::readOnlyBox("txtTab8DurationSettings1", QStringLiteral("Scheduler Settings File"),
                                       &parts.settings.fileText);
    text->setMaximumHeight(60);
    Controls::addCaptioned(layout, QStringLiteral("Scheduler Settings File"), text);

    auto *buttons = new QHBoxLayout;
    // Menu button numbers paired with captions; each goes through functionButton with its number,
    // so 6 becomes "Save Settings".
    for (const auto &[number, caption] :
         { std::pair { 3, "Test" }, std::pair { 4, "Run Test Msg" }, std::pair { 5, "Stop Timer" },
           std::pair { 6, "Save Settings" }, std::pair { 7, "Load Test Msg" } })
        buttons->addWidget(Controls::functionButton(parts.menu, number, QLatin1String(caption)));
    buttons->addStretch();
    layout->addLayout(buttons);

    // PageIndex (8) becomes the Exit button's "index".
    addExitButton(layout, PageIndex);
}

} // namespace vantrel
