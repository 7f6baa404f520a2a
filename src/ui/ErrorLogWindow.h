#pragma once

#include <QWidget>

namespace vantrel {

class Logs;

// The error log window: non-modal, made the first time it is shown, and only
// hidden afterwards so its text stays.
class ErrorLogWindow final : public QWidget {
    Q_OBJECT
public:
    // Makes the window appear whenever the logs ask for it; owner keeps it.
    static void attach(Logs &logs, QWidget *owner);
    // The window once made, else nullptr.
    static ErrorLogWindow *existing(QWidget *owner);

    ErrorLogWindow(Logs &logs, QWidget *owner);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Logs &m_logs;
};

} // namespace vantrel
