/*
 * Stores what the operator's controls show, and tells their widgets when it changes. Each setter
 * stores its value and emits changed() only when the value actually differs, so writing back a
 * value that is already held stays silent. ChoiceState and ActionState get their enabled state
 * through LockGate: give() records what the owner wants and hold() records the operator lock. Both
 * report whether the combined result moved, and only then do those classes emit changed().
 * choose() and trigger() are the operator's paths and do nothing while the gate is shut.
 */
#include "base/ControlState.h"

namespace vantrel {

void TextState::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT changed();
}

void TextState::setColor(StatusColor color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT changed();
}

void TextState::set(const QString &text, StatusColor color)
{
    if (m_text == text && m_color == color)
        return;
    m_text = text;
    m_color = color;
    Q_EMIT changed();
}

void TextState::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT changed();
}

void TextState::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT changed();
}

void FlagState::setChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    Q_EMIT changed();
}

void FlagState::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT changed();
}

bool LockGate::give(bool enabled)
{
    // Compares the combined state before and after, not the stored flag: while held, give(false)
    // then give(true) leaves isEnabled() false both times and returns false.
    const bool before = isEnabled();
    m_given = enabled;
    return before != isEnabled();
}

bool LockGate::hold(bool held)
{
    const bool before = isEnabled();
    m_held = held;
    return before != isEnabled();
}

ChoiceState::ChoiceState(QObject *parent)
    : QObject(parent)
{
}

ChoiceState::ChoiceState(const QStringList &entries, QObject *parent)
    : QObject(parent)
    , m_entries(entries)
{
}

void ChoiceState::setEntries(const QStringList &entries)
{
    m_entries = entries;
    // Any stored choice may not exist in the new list, so the choice is dropped and changed()
    // fires even for an identical list.
    m_index = -1;
    m_text.clear();
    Q_EMIT changed();
}

void ChoiceState::setIndex(int index)
{
    // Anything out of range means no choice: with entries {"A","B"}, setIndex(5) stores -1 and
    // empty text.
    if (index < -1 || index >= m_entries.size())
        index = -1;
    const QString text = index >= 0 ? m_entries.at(index) : QString();
    if (m_index == index && m_text == text)
        return;
    m_index = index;
    m_text = text;
    Q_EMIT changed();
}

void ChoiceState::setText(const QString &text)
{
    // Free text of an editable list that matches no entry gets index -1.
    const int index = static_cast<int>(m_entries.indexOf(text));
    if (m_text == text && m_index == index)
        return;
    m_text = text;
    m_index = index;
    Q_EMIT changed();
}

void ChoiceState::setEnabled(bool enabled)
{
    if (give(enabled))
        Q_EMIT changed();
}

void ChoiceState::setHeld(bool held)
{
    if (hold(held))
        Q_EMIT changed();
}

void ChoiceState::choose(int index)
{
    if (!isEnabled())
        return;
    setIndex(index);
    // Fires even when setIndex() changed nothing, so re-choosing the current entry still reaches
    // listeners, with the index after range clamping.
    Q_EMIT chosen(m_index);
}

void ActionState::setEnabled(bool enabled)
{
    if (give(enabled))
        Q_EMIT changed();
}

void ActionState::setHeld(bool held)
{
    if (hold(held))
        Q_EMIT changed();
}

void ActionState::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT changed();
}

void ActionState::trigger()
{
    if (isEnabled())
        Q_EMIT triggered();
}

} // namespace vantrel
