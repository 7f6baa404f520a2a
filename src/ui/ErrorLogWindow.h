#pragma once

#include <QDeadlineTimer>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace vantrel {

class Logs;

// The error log window: non-modal, made the first time it is shown, and only
// hidden afterwards so its text stays.
class ErrorLogWindow final : public QWidget {
    Q_OBJECT
public:
    // Makes the window appear whenever the logs ask for it; owner keeps it.
    // `keepClear` (the page tabs) stays uncovered when it comes up.
    static void attach(Logs &logs, QWidget *owner, QWidget *keepClear = nullptr);
    // The window once made, else nullptr.
    static ErrorLogWindow *existing(QWidget *owner);

    ErrorLogWindow(Logs &logs, QWidget *owner);

    // Where a window of `size` covers least of the window `from` whose tabs end
    // at `tabsBottom`: beside it on the right, below it, beside it on the left,
    // each kept on `screen` (when valid). Where every place covers some of it,
    // never its tabs, and rather its foot than its head, where each page has its
    // message and result; shorter rather than past the screen's edge.
    static QRect placeBeside(const QRect &from, int tabsBottom, QSize size, const QRect &screen);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Comes up in front without taking the keyboard from the operator's page.
    void appear(QWidget *keepClear);
    void place();

    Logs &m_logs;
    bool m_placed = false;
    // What the window is being placed beside, while it comes up.
    struct PlaceFor {
        QRect from;
        int tabsBottom = 0;
        QRect screen;
    } m_placeFor;
    // Where the keyboard was when the window came up, while the window system
    // may still hand the keyboard to it.
    QPointer<QWidget> m_returnTo;
    QDeadlineTimer m_returnUntil;
};

} // namespace vantrel
