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

void ErrorLogWindow::attach(Logs &logs, QWidget *owner, QWidget *keepClear,
                            const std::function<QList<QWidget *>()> &keptInSight)
{
    const QPointer<QWidget> clear(keepClear);
    const auto follow = [&logs, owner, clear, keptInSight] {
        ErrorLogWindow *window = existing(owner);
        if (logs.errorLogVisible.isChecked()) {
            if (!window)
                window = new ErrorLogWindow(logs, owner);
            window->appear(clear, keptInSight ? keptInSight() : QList<QWidget *>());
        } else if (window) {
            window->hide();
        }
    };
    QObject::connect(&logs.errorLogVisible, &FlagState::changed, owner, follow);
}

QRect ErrorLogWindow::placeBeside(const Placement &beside, QSize size, int minimumHeight)
{
    const QRect &from = beside.from;
    const QRect &screen = beside.screen;
    if (screen.isValid())
        size = size.boundedTo(screen.size());
    const auto onScreen = [&screen](QRect place) {
        if (screen.isValid()) {
            place.moveLeft(std::clamp(place.left(), screen.left(), screen.right() + 1 - place.width()));
            place.moveTop(std::clamp(place.top(), screen.top(), screen.bottom() + 1 - place.height()));
        }
        return place;
    };
    const QPoint tries[] = { { from.right() + 1, from.top() },
                             { from.right() + 1 - size.width(), from.bottom() + 1 },
                             { from.left() - size.width(), from.top() } };
    for (const QPoint &at : tries) {
        const QRect place = onScreen(QRect(at, size));
        if (!place.intersects(from))
            return place;
    }
    // No room: over the foot of the page, below what it keeps in sight, as tall as fits there.
    int top = beside.tabsBottom + 1;
    for (const QRect &part : beside.kept)
        top = std::max(top, part.bottom() + 1);
    const int bottom = screen.isValid() ? screen.bottom() : from.bottom();
    const int height = std::min(size.height(), std::max(minimumHeight, bottom + 1 - top));
    return onScreen(
        QRect(QPoint(from.right() + 1 - size.width(), bottom + 1 - height), QSize(size.width(), height)));
}

void ErrorLogWindow::appear(QWidget *keepClear, const QList<QWidget *> &keptInSight)
{
    // Already up: a burst of failures brings it up once, and it stays where it is.
    if (isVisible())
        return;
    if (keepClear && keepClear->isVisible()) {
        // Where the operator put it stays, unless that covers the tabs: over them
        // it would hide the way to every page.
        const QWidget *from = keepClear->window();
        const QRect fromFrame = from->frameGeometry();
        const int tabsBottom = keepClear->mapToGlobal(QPoint(0, keepClear->height() - 1)).y();
        const QRect tabStrip(QPoint(fromFrame.left(), fromFrame.top()),
                             QPoint(fromFrame.right(), tabsBottom));
        if (!m_placed || frameGeometry().intersects(tabStrip)) {
            const QScreen *screen = from->screen();
            m_placeFor = { fromFrame, tabsBottom, screen ? screen->availableGeometry() : QRect(), {} };
            for (const QWidget *part : keptInSight) {
                if (part->isVisible())
                    m_placeFor.kept << QRect(part->mapToGlobal(QPoint()), part->size());
            }
            place();
            m_placed = true;
        }
    }
    QWidget *active = QApplication::activeWindow();
    if (active && active != this) {
        m_returnTo = active;
        m_returnUntil.setRemainingTime(ReturnFocusMs);
    }
    const QSize frameBefore = frameGeometry().size();
    show();
    raise();
    // The frame's size is known only once it is shown: placed again with it.
    if (m_placeFor.from.isValid() && frameGeometry().size() != frameBefore)
        place();
    m_placeFor = {};
}

void ErrorLogWindow::place()
{
    const QRect frame = frameGeometry();
    const int frameHeight = frame.height() - height();
    const QRect spot = placeBeside(m_placeFor, frame.size(), minimumSizeHint().height() + frameHeight);
    if (spot.size() != frame.size())
        resize(std::max(minimumSizeHint().width(), width() + spot.width() - frame.width()),
               std::max(minimumSizeHint().height(), height() + spot.height() - frame.height()));
    // move() places the frame: the top-left it is given is the frame's.
    move(spot.topLeft());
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
