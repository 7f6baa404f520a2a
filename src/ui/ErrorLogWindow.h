#pragma once

#include <QDeadlineTimer>
#include <QPointer>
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

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Comes up in front without taking the keyboard from the operator's page.
    void appear(QWidget *keepClear);

    Logs &m_logs;
    bool m_placed = false;
    // Where the keyboard was when the window came up, while the window system
    // may still hand the keyboard to it.
    QPointer<QWidget> m_returnTo;
    QDeadlineTimer m_returnUntil;
};

} // namespace vantrel
