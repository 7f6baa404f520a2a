/*
 * Gives the 17 numbered function buttons actions that are set later. Each button's triggered
 * signal is connected once, in the constructor, to dispatch with its number. So setAction only
 * swaps the stored function and the button's visibility, and press goes through trigger, which
 * lets the button's own state decide whether anything runs.
 */
#include "admin/FunctionMenu.h"

namespace vantrel {

FunctionMenu::FunctionMenu(QObject *parent)
    : QObject(parent)
{
    for (int number = 0; number < Count; ++number) {
        m_buttons[number].setVisible(false);
        connect(&m_buttons[number], &ActionState::triggered, this, [this, number] { dispatch(number); });
    }
}

ActionState *FunctionMenu::button(int number)
{
    return number >= 0 && number < Count ? &m_buttons[number] : nullptr;
}

bool FunctionMenu::hasAction(int number) const
{
    return number >= 0 && number < Count && m_actions[number];
}

void FunctionMenu::setAction(int number, std::function<void()> action)
{
    if (number < 0 || number >= Count)
        return;
    m_actions[number] = std::move(action);
    // An empty std::function hides the button again.
    m_buttons[number].setVisible(bool(m_actions[number]));
}

void FunctionMenu::press(int number)
{
    if (ActionState *b = button(number))
        b->trigger();
}

void FunctionMenu::dispatch(int number)
{
    if (hasAction(number))
        m_actions[number]();
}

} // namespace vantrel
