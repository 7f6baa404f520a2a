#pragma once

#include <QWidget>

namespace vantrel {

class ActionState;
class DurationSettings;
class DurationTimer;
class FunctionMenu;
class MainClock;
class SignClockUpdate;

// Page 8: the duration timer, the daily sign clock update and their settings.
class SchedulerPage final : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        DurationSettings &settings;
        DurationTimer &duration;
        SignClockUpdate &clockUpdate;
        MainClock &mainClock;
        FunctionMenu &menu; // buttons 3 to 7 of the function menu
        ActionState &exitButton;
    };

    explicit SchedulerPage(const Parts &parts, QWidget *parent = nullptr);
};

} // namespace vantrel
