#include "ui/ErrorLogWindow.h"

#include "logs/Logs.h"
#include "ui/Controls.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

void ErrorLogWindow::attach(Logs &logs, QWidget *owner)
{
    const auto follow = [&logs, owner] {
        ErrorLogWindow *window = existing(owner);
        if (logs.errorLogVisible.isChecked()) {
            if (!window)
                window = new ErrorLogWindow(logs, owner);
            window->show();
            window->raise();
        } else if (window) {
            window->hide();
        }
    };
    QObject::connect(&logs.errorLogVisible, &FlagState::changed, owner, follow);
}

ErrorLogWindow *ErrorLogWindow::existing(QWidget *owner)
{
    return owner->findChild<ErrorLogWindow *>(QStringLiteral("frmErrorLog"), Qt::FindDirectChildrenOnly);
}

ErrorLogWindow::ErrorLogWindow(Logs &logs, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_logs(logs)
{
    setObjectName(QStringLiteral("frmErrorLog"));
    setWindowTitle(QStringLiteral("Error Log"));
    setAccessibleName(QStringLiteral("Error Log"));

    auto *layout = new QVBoxLayout(this);
    Controls::addCaptioned(
        layout, QStringLiteral("Strobix Error Log"),
        Controls::log("txtError1", QStringLiteral("Strobix Error Log"), &logs.errorWindowText), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(
        Controls::button("cmdSaveErrorLog1", QStringLiteral("Save Error Log"), &logs.saveErrorLogButton));
    buttons->addWidget(
        Controls::button("cmdClearErrorLog1", QStringLiteral("Clear Error Log"), &logs.clearErrorLogButton));
    buttons->addWidget(
        Controls::button("cmdHideErrorLog1", QStringLiteral("Hide Error Log"), &logs.hideErrorLogButton));
    layout->addLayout(buttons);
    resize(640, 420);
}

void ErrorLogWindow::closeEvent(QCloseEvent *event)
{
    // Closed by its frame: hidden like the Hide button does, never destroyed.
    event->ignore();
    m_logs.hideErrorLog();
}

} // namespace vantrel
