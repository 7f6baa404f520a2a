#pragma once

#include <QWidget>

namespace vantrel {

class Core;

// The error log window: non-modal, made the first time it is shown, and only
// hidden afterwards so its text stays.
class ErrorLogWindow final : public QWidget {
    Q_OBJECT
public:
    // Makes the window appear whenever the logs ask for it; owner keeps it.
    static void attach(Core &core, QWidget *owner);
    // The window once made, else nullptr.
    static ErrorLogWindow *existing(QWidget *owner);

    ErrorLogWindow(Core &core, QWidget *owner);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Core &m_core;
};

} // namespace vantrel
