/*
 * Fills a status bar with five parts: receive port, age of the last alert, queue length, automatic
 * group size and last automatic delivery. Four are labels shown from TextState members the bar
 * owns; the last-alert label is written directly. sync recomputes every text and color whenever
 * RelayStatus emits changed, while each main clock tick only refreshes the last-alert age. The
 * static text functions depend only on their arguments, so they can be called without a bar.
 */
#include "ui/RelayStatusBar.h"

#include "app/MainClock.h"
#include "app/RelayStatus.h"
#include "ui/Binding.h"
#include "ui/Controls.h"
#include "ui/DeliveryPanels.h"

#include <QLabel>
#include <algorithm>

namespace vantrel {

RelayStatusBar::RelayStatusBar(const RelayStatus &status, MainClock &clock, QWidget *parent)
    : QStatusBar(parent)
    , m_status(status)
    , m_lastAlert(Controls::named(new QLabel, "lblStatusLastAlert1", QStringLiteral("Last alert")))
{
    setObjectName(QStringLiteral("sbrRelayStatus1"));
    setAccessibleName(QStringLiteral("Relay status"));
    // Nothing to drag: the bar spans the window.
    setSizeGripEnabled(false);
    // Every part gets the same 4-pixel side margins so neighbouring texts do not run together.
    const auto part = [this](QWidget *label) {
        label->setContentsMargins(4, 0, 4, 0);
        addWidget(label);
    };
    part(Controls::statusLabel("lblStatusPort1", QStringLiteral("Receive port"), &m_port));
    m_lastAlert->setTextFormat(Qt::PlainText);
    part(m_lastAlert);
    part(Controls::statusLabel("lblStatusQueue1", QStringLiteral("Alerts queued"), &m_queue));
    part(Controls::statusLabel("lblStatusGroup1", QStringLiteral("Signs in the automatic group"), &m_group));
    // The result takes the room left.
    QLabel *result = Controls::elidedStatusLabel(
        "lblStatusResult1", QStringLiteral("Last automatic delivery"), &m_result, widestSuccessText());
    result->setContentsMargins(4, 0, 4, 0);
    addWidget(result, 1);

    // One sync now, so the bar shows the current state before the first changed signal.
    sync();
    connect(&status, &RelayStatus::changed, this, &RelayStatusBar::sync);
    // The tick's time is kept so a sync between ticks measures the alert age against the last
    // tick, not a fresh clock read.
    connect(&clock, &MainClock::ticked, this, [this](const QDateTime &now) {
        m_now = now;
        showLastAlert();
    });
}

QString RelayStatusBar::portText(const RelayStatus &status)
{
    // Closed falls through to the shared return below; a port named "P1" that is failing shows "P1
    // failing".
    switch (status.portState()) {
    case RelayStatus::PortState::Open:
        return status.portName() + QStringLiteral(" open");
    case RelayStatus::PortState::Failing:
        return status.portName() + QStringLiteral(" failing");
    case RelayStatus::PortState::Closed:
        break;
    }
    return status.portName() + QStringLiteral(" closed");
}

QString RelayStatusBar::lastAlertText(const QDateTime &lastAlert, const QDateTime &now)
{
    if (!lastAlert.isValid())
        return QStringLiteral("No alert yet");
    // With no valid reference time, the age cannot be measured and the alert is shown as just now.
    if (!now.isValid())
        return QStringLiteral("Last alert just now");
    // A negative gap, such as an alert stamped 12:00:10 seen at a tick of 12:00:05, is clamped to
    // "0 s ago".
    const qint64 seconds = std::max<qint64>(0, lastAlert.secsTo(now));
    return QStringLiteral("Last alert %1 s ago").arg(seconds);
}

QString RelayStatusBar::queueText(int length)
{
    return QStringLiteral("Queue: %1").arg(length);
}

QString RelayStatusBar::groupText(int signs)
{
    // One sign takes the singular; 0 gives "0 signs in group".
    return signs == 1 ? QStringLiteral("1 sign in group") : QStringLiteral("%1 signs in group").arg(signs);
}

QString RelayStatusBar::resultText(const RelayStatus &status)
{
    // A delivery under way says how far it is.
    if (const QString progress = status.deliveryProgress(); !progress.isEmpty())
        return progress;
    const auto result = status.lastAutomaticResult();
    return result ? result->text() : QStringLiteral("No automatic delivery yet");
}

void RelayStatusBar::sync()
{
    // Only an open port is green; failing and closed are both red.
    m_port.set(portText(m_status),
               m_status.portState() == RelayStatus::PortState::Open ? StatusColor::Green : StatusColor::Red);
    m_queue.setText(queueText(m_status.queueLength()));
    // An empty automatic group is flagged red; any other size keeps no color.
    m_group.set(groupText(m_status.groupSize()),
                m_status.groupSize() > 0 ? StatusColor::None : StatusColor::Red);
    const auto result = m_status.lastAutomaticResult();
    // Color precedence: a delivery in progress is yellow, otherwise the last result's own color,
    // otherwise none.
    const StatusColor color = !m_status.deliveryProgress().isEmpty() ? StatusColor::Yellow
        : result                                                     ? result->color()
                                                                     : StatusColor::None;
    m_result.set(resultText(m_status), color);
    showLastAlert();
}

void RelayStatusBar::showLastAlert()
{
    const QDateTime last = m_status.lastAlertAt();
    // Before the first tick m_now is invalid, so the alert time is its own reference and a
    // recorded alert reads "Last alert 0 s ago".
    m_lastAlert->setText(lastAlertText(last, m_now.isValid() ? m_now : last));
    // A screen reader hears of each alert once, not of every second that passes.
    Binding::describe(m_lastAlert,
                      last.isValid() ? QStringLiteral("Last alert at ")
                              + last.time().toString(QStringLiteral("HH:mm:ss"))
                                     : QStringLiteral("No alert yet"));
}

} // namespace vantrel
