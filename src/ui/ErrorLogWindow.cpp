#include "ui/ErrorLogWindow.h"

#include "app/Core.h"
#include "ui/Binding.h"
#include "ui/PanelWidgets.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

void ErrorLogWindow::attach(Core &core, QWidget *owner)
{
    const auto follow = [&core, owner] {
        ErrorLogWindow *window = existing(owner);
        if (core.logs.errorLogVisible.isChecked()) {
            if (!window)
                window = new ErrorLogWindow(core, owner);
            window->show();
            window->raise();
        } else if (window) {
            window->hide();
        }
    };
    QObject::connect(&core.logs.errorLogVisible, &FlagState::changed, owner, follow);
}

ErrorLogWindow *ErrorLogWindow::existing(QWidget *owner)
{
    return owner->findChild<ErrorLogWindow *>(QStringLiteral("frmErrorLog"), Qt::FindDirectChildrenOnly);
}

ErrorLogWindow::ErrorLogWindow(Core &core, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_core(core)
{
    setObjectName(QStringLiteral("frmErrorLog"));
    setWindowTitle(QStringLiteral("Error Log"));
    setAccessibleName(QStringLiteral("Error Log"));
    Logs &logs = core.logs;

    auto *layout = new QVBoxLayout(this);
    auto *text = PanelWidgets::log("txtError1", QStringLiteral("Strobix Error Log"), &logs.errorWindowText);
    layout->addWidget(PanelWidgets::caption(QStringLiteral("Strobix Error Log"), text));
    layout->addWidget(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(
        PanelWidgets::button(QStringLiteral("Save Error Log"), "cmdSaveErrorLog1", &logs.saveErrorLogButton));
    buttons->addWidget(PanelWidgets::button(QStringLiteral("Clear Error Log"), "cmdClearErrorLog1",
                                            &logs.clearErrorLogButton));
    buttons->addWidget(
        PanelWidgets::button(QStringLiteral("Hide Error Log"), "cmdHideErrorLog1", &logs.hideErrorLogButton));
    layout->addLayout(buttons);
    resize(640, 420);
}

void ErrorLogWindow::closeEvent(QCloseEvent *event)
{
    // Closed by its frame: hidden like the Hide button does, never destroyed.
    event->ignore();
    m_core.logs.hideErrorLog();
}

} // namespace vantrel
