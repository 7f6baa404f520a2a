#include "ui/SchedulerPage.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vantrel {

SchedulerPage::SchedulerPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    DurationSettings &settings = core.durationSettings;

    auto *times = new QFormLayout;
    auto *time1 = Binding::named(new QLabel, "lblTab8Time1", QStringLiteral("Time"));
    Binding::bind(time1, &core.mainClock.tab8Time);
    times->addRow(PageSupport::captionFor(time1, QStringLiteral("Time")), time1);
    auto *time2 = Binding::named(new QLabel, "lblTab8CurrentTime2", QStringLiteral("Current Time"));
    Binding::bind(time2, &core.mainClock.tab8CurrentTime);
    times->addRow(PageSupport::captionFor(time2, QStringLiteral("Current Time")), time2);
    layout->addLayout(times);

    const QString activateCaption = QStringLiteral("Activate the Automatic Duration Timer On Program Launch");
    auto *activate = Binding::named(new QCheckBox(activateCaption), "chkActivateDuration1", activateCaption);
    Binding::bind(activate, &settings.activateDuration);
    layout->addWidget(activate);

    auto *options = new QGroupBox(QStringLiteral("Duration Page"));
    auto *optionsLayout = new QHBoxLayout(options);
    QList<QRadioButton *> optionButtons;
    for (int i = 0; i < settings.durationOption.entries().size(); ++i) {
        const QString caption = settings.durationOption.entries().at(i);
        auto *option = Binding::named(new QRadioButton(caption), "optDuration1", caption);
        option->setProperty("index", i + 1);
        optionsLayout->addWidget(option);
        optionButtons << option;
    }
    Binding::bind(optionButtons, &settings.durationOption);
    auto *page = Binding::named(new QLabel, "lblTab8Page1", QStringLiteral("Duration Page Letter"));
    Binding::bind(page, &settings.durationPageLabel);
    optionsLayout->addWidget(page);
    layout->addWidget(options);

    auto *update = new QGroupBox(QStringLiteral("AutoSignTimeUpdate"));
    auto *updateLayout = new QFormLayout(update);
    auto *autoUpdate = Binding::named(new QCheckBox(QStringLiteral("AutoSignTimeUpdate")),
                                      "ChkAutoTimeUpdate1", QStringLiteral("AutoSignTimeUpdate"));
    Binding::bind(autoUpdate, &settings.autoTimeUpdate);
    updateLayout->addRow(autoUpdate);
    auto *resetTime = Binding::named(new QLabel, "lblResetTime2", QStringLiteral("Update Time"));
    Binding::bind(resetTime, &settings.resetTimeLabel);
    updateLayout->addRow(PageSupport::captionFor(resetTime, QStringLiteral("Update Time")), resetTime);
    auto *afterReset = Binding::named(new QLabel, "lblPageAfterReset1", QStringLiteral("Page After Update"));
    Binding::bind(afterReset, &settings.pageAfterResetLabel);
    updateLayout->addRow(PageSupport::captionFor(afterReset, QStringLiteral("Page After Update")),
                         afterReset);
    auto *hour = Binding::named(new QComboBox, "cboHourSet1", QStringLiteral("Hour"));
    Binding::bind(hour, &settings.hourList);
    updateLayout->addRow(PageSupport::captionFor(hour, QStringLiteral("Hour")), hour);
    auto *minute = Binding::named(new QComboBox, "cboMinSet1", QStringLiteral("Minute"));
    Binding::bind(minute, &settings.minuteList);
    updateLayout->addRow(PageSupport::captionFor(minute, QStringLiteral("Minute")), minute);
    auto *pageToRun = Binding::named(new QComboBox, "cboPageToRun1", QStringLiteral("Page To Run"));
    Binding::bind(pageToRun, &settings.pageList);
    updateLayout->addRow(PageSupport::captionFor(pageToRun, QStringLiteral("Page To Run")), pageToRun);
    layout->addWidget(update);

    auto *schedule = Binding::named(new QTreeWidget, "lstvSched1", QStringLiteral("Schedule"));
    schedule->setHeaderLabels({ QStringLiteral("Field1"), QStringLiteral("Field2"), QStringLiteral("Field3"),
                                QStringLiteral("Field4") });
    layout->addWidget(schedule);

    auto *text = Binding::named(new QPlainTextEdit, "txtTab8DurationSettings1",
                                QStringLiteral("Scheduler Settings File"));
    text->setReadOnly(true);
    Binding::bind(text, &settings.fileText);
    layout->addWidget(PageSupport::captionFor(text, QStringLiteral("Scheduler Settings File")));
    layout->addWidget(text);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PageSupport::functionButton(core.functionMenu, 6, QStringLiteral("Save Settings")));
    buttons->addStretch();
    layout->addLayout(buttons);

    PageSupport::addExitButton(layout, core, 8);
}

} // namespace vantrel
