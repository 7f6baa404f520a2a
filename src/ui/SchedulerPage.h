#pragma once

#include "ui/Page.h"

namespace vantrel {

class DurationSettings;
class DurationTimer;
class FunctionMenu;
class MainClock;
class SignClockUpdate;

// Page 8: the duration timer, the daily sign clock update and their settings.
class SchedulerPage final : public Page {
    Q_OBJECT
public:
    static constexpr int PageIndex = 8;

    struct Parts {
        DurationSettings &settings;
        DurationTimer &duration;
        SignClockUpdate &clockUpdate;
        MainClock &mainClock;
        FunctionMenu &menu; // buttons 3 to 7 of the function menu
    };

    explicit SchedulerPage(const Parts &parts, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SchedulerPage)
};

} // namespace vantrel
