#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

// Background colours of status labels. None is the plain button face.
enum class StatusColor { None, Red, Green, Yellow, Cyan, Magenta };

// The state the operator sees in one control, held by the subsystem that owns
// it. Widgets show it and write operator edits back; logic never reads widgets.
class TextState final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_DISABLE_COPY_MOVE(TextState)

    QString text() const { return m_text; }
    StatusColor color() const { return m_color; }
    bool isEnabled() const { return m_enabled; }
    bool isVisible() const { return m_visible; }

    void setText(const QString &text);
    void setColor(StatusColor color);
    void set(const QString &text, StatusColor color);
    void clear() { set(QString(), StatusColor::None); }
    void setEnabled(bool enabled);
    void setVisible(bool visible);

Q_SIGNALS:
    void changed();

private:
    QString m_text;
    StatusColor m_color = StatusColor::None;
    bool m_enabled = true;
    bool m_visible = true;
};

class FlagState final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_DISABLE_COPY_MOVE(FlagState)

    bool isChecked() const { return m_checked; }
    bool isEnabled() const { return m_enabled; }
    void setChecked(bool checked);
    void setEnabled(bool enabled);

Q_SIGNALS:
    void changed();

private:
    bool m_checked = false;
    bool m_enabled = true;
};

// The operator lock's hold on a control. Held, the control is disabled whatever
// its owner gives it; released, it shows what its owner gave it last, so no
// route that enables a control can get round the lock, and the unlock does not
// enable what its owner had disabled meanwhile.
class LockGate {
public:
    bool isEnabled() const { return m_given && !m_held; }
    bool isGivenEnabled() const { return m_given; }
    bool isHeld() const { return m_held; }

protected:
    // True when the control's enabled state changed.
    bool give(bool enabled);
    bool hold(bool held);

private:
    bool m_given = true;
    bool m_held = false;
};

// A drop-down or option group: fixed entries, one current index (-1 for none).
// Editable drop-downs also carry free text.
class ChoiceState final : public QObject, public LockGate {
    Q_OBJECT
public:
    explicit ChoiceState(QObject *parent = nullptr);
    ChoiceState(const QStringList &entries, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(ChoiceState)

    const QStringList &entries() const { return m_entries; }
    void setEntries(const QStringList &entries);
    int index() const { return m_index; }
    // The text shown: the chosen entry, or the free text of an editable list.
    QString text() const { return m_text; }

    void setIndex(int index);
    void setText(const QString &text);
    // What the owner gives; the lock's hold comes on top.
    void setEnabled(bool enabled);
    void setHeld(bool held);

Q_SIGNALS:
    void changed();
    // Only for a choice the operator made, not for state set by the program.
    void chosen(int index);

public:
    // The windows call this for an operator's choice; a disabled list takes none.
    void choose(int index);

private:
    QStringList m_entries;
    int m_index = -1;
    QString m_text;
};

// A push button's state: what the lock and start-up enable and disable.
class ActionState final : public QObject, public LockGate {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_DISABLE_COPY_MOVE(ActionState)
    bool isVisible() const { return m_visible; }
    // What the owner gives; the lock's hold comes on top.
    void setEnabled(bool enabled);
    void setHeld(bool held);
    void setVisible(bool visible);

Q_SIGNALS:
    void changed();
    void triggered();

public:
    // The windows call this when the operator presses the button.
    void trigger();

private:
    bool m_visible = true;
};

} // namespace vantrel
