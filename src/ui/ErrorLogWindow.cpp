#include "ui/ErrorLogWindow.h"

#include "logs/Logs.h"
#include "ui/Controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace vantrel {

namespace {

// How long after the window comes up an activation is the window system's
// doing rather than the operator's click.
constexpr int ReturnFocusMs = 1000;

} // namespace

void ErrorLogWindow::attach(Logs &logs, QWidget *owner, QWidget *keepClear)
{
    const QPointer<QWidget> clear(keepClear);
    const auto follow = [&logs, owner, clear] {
        ErrorLogWindow *window = existing(owner);
        if (logs.errorLogVisible.isChecked()) {
            if (!window)
                window = new ErrorLogWindow(logs, owner);
            window->appear(clear);
        } else if (window) {
            window->hide();
        }
    };
    QObject::connect(&logs.errorLogVisible, &FlagState::changed, owner, follow);
}

void ErrorLogWindow::appear(QWidget *keepClear)
{
    if (keepClear && keepClear->isVisible()) {
        // Over the tabs it would hide the way to every page; below them, at the
        // right of the window it came from, it covers only part of one page.
        // Where the operator put it stays, unless that covers the tabs.
        const QWidget *from = keepClear->window();
        const QRect fromFrame = from->frameGeometry();
        const int tabsBottom = keepClear->mapToGlobal(QPoint(0, keepClear->height() - 1)).y();
        const QRect tabStrip(QPoint(fromFrame.left(), fromFrame.top()),
                             QPoint(fromFrame.right(), tabsBottom));
        const QRect frame = frameGeometry();
        if (!m_placed || frame.intersects(tabStrip)) {
            // move() places the frame: the top-left it is given is the frame's.
            const QPoint at(std::max(fromFrame.left(), fromFrame.right() + 1 - frame.width()),
                            tabsBottom + 1);
            if (const QScreen *screen = from->screen()) {
                // Shorter rather than past the screen's bottom edge.
                const int spare = screen->availableGeometry().bottom() + 1 - at.y() - frame.height();
                if (spare < 0)
                    resize(width(), std::max(minimumSizeHint().height(), height() + spare));
            }
            move(at);
            m_placed = true;
        }
    }
    QWidget *active = QApplication::activeWindow();
    if (active && active != this) {
        m_returnTo = active;
        m_returnUntil.setRemainingTime(ReturnFocusMs);
    }
    show();
    raise();
}

bool ErrorLogWindow::event(QEvent *event)
{
    // Some window systems activate every window that appears, whatever it asks
    // for: the keyboard goes back at once to the window the operator was in.
    if (event->type() == QEvent::WindowActivate && m_returnTo) {
        const QPointer<QWidget> back = std::exchange(m_returnTo, nullptr);
        if (!m_returnUntil.hasExpired()) {
            QMetaObject::invokeMethod(
                this,
                [back] {
                    if (back)
                        back->activateWindow();
                },
                Qt::QueuedConnection);
        }
    }
    return QWidget::event(event);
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
    // A failure must not take the keyboard: a key meant for the page would
    // press a button here.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *layout = new QVBoxLayout(this);
    QPlainTextEdit *text
        = Controls::log("txtError1", QStringLiteral("Strobix Error Log"), &logs.errorWindowText);
    // An error line names the sign and the reason: read whole, without scrolling sideways.
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Controls::addCaptioned(layout, QStringLiteral("Strobix Error Log"), text, 1);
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
