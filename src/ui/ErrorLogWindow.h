#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

namespace vantrel {

class Logs;

// The error log window: non-modal, made the first time it is shown, and only
// hidden afterwards so its text stays.
class ErrorLogWindow final : public QWidget {
    Q_OBJECT
public:
    // Makes the window appear whenever the logs ask for it; owner keeps it.
    // `keepClear` (the page tabs) stays uncovered when it comes up, and what
    // `keptInSight` then names (the page's message and result) wherever there is room.
    static void attach(Logs &logs, QWidget *owner, QWidget *keepClear = nullptr,
                       const std::function<QList<QWidget *>()> &keptInSight = {});
    // The window once made, else nullptr.
    static ErrorLogWindow *existing(QWidget *owner);

    ErrorLogWindow(Logs &logs, QWidget *owner);
    Q_DISABLE_COPY_MOVE(ErrorLogWindow)

    // What the window is placed beside: the window it came from (frame), where
    // its tabs end, the screen (when known) and what its page keeps in sight.
    struct Placement {
        QRect from;
        int tabsBottom = 0;
        QRect screen;
        QList<QRect> kept;
    };
    // Where a window of `size` goes: beside `from` on the right, below it, beside
    // it on the left, the first of these that covers none of it, kept on the
    // screen. With no room, over the foot of its page, below what the page keeps
    // in sight and never over its tabs: as tall as fits there, but no shorter
    // than `minimumHeight`.
    static QRect placeBeside(const Placement &beside, QSize size, int minimumHeight);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Comes up in front without taking the keyboard from the operator's page.
    void appear(QWidget *keepClear, const QList<QWidget *> &keptInSight);
    void place();

    Logs &m_logs;
    bool m_placed = false;
    // What the window is being placed beside, while it comes up.
    Placement m_placeFor;
    // Where the keyboard was when the window came up, while the window system
    // may still hand the keyboard to it.
    QPointer<QWidget> m_returnTo;
    QDeadlineTimer m_returnUntil;
};

} // namespace vantrel
