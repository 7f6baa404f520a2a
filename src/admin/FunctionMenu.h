#pragma once

#include "base/ControlState.h"

#include <QObject>
#include <array>
#include <functional>

namespace vantrel {

// The general function buttons of the pages (cmdCmdArray1): one dispatch by
// button number. The page shows button(n); the composition root gives each
// number its action. A number with no action does nothing, and its button is
// not shown, so no page offers a button that cannot work yet.
class FunctionMenu final : public QObject {
    Q_OBJECT
public:
    static constexpr int Count = 17; // buttons 0 to 16

    explicit FunctionMenu(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(FunctionMenu)

    // Instance `number` of the array; numbers outside it have no button.
    ActionState *button(int number);
    bool hasAction(int number) const;
    void setAction(int number, std::function<void()> action);

    // The operator pressed button `number`: as a click on it, so a disabled
    // button does nothing; numbers outside 0 to 16 do nothing either.
    void press(int number);

private:
    void dispatch(int number);

    std::array<ActionState, Count> m_buttons;
    std::array<std::function<void()>, Count> m_actions;
};

} // namespace vantrel
