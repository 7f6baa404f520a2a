/*
 * Keeps a red banner visible while a watched receive port is not open, with text that grows by one
 * second per tick. setPort() records the port and its state and marks when it stopped being open.
 * refresh() raises or clears the banner and starts or stops the tick to match. Nothing is raised
 * before watch() is called.
 */
#include "app/PortAlarm.h"

#include "base/Clock.h"
#include "serial/CommPort.h"

#include <algorithm>

namespace vantrel {

namespace {
constexpr int TickMs = 1000;
} // namespace

PortAlarm::PortAlarm(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_tick(clock.createTimer(this))
{
    m_tick->setInterval(TickMs);
    connect(m_tick, &Timer::timeout, this, &PortAlarm::refresh);
    banner.set(QString(), StatusColor::Red);
    banner.setVisible(false);
}

void PortAlarm::watch()
{
    // Calling it a second time keeps the first start time.
    if (m_watching)
        return;
    m_watching = true;
    m_since = m_clock.now();
    refresh();
    Q_EMIT changed();
}

void PortAlarm::setPort(int portIndex, SerialLink::PortState state)
{
    if (portIndex == m_portIndex && state == m_state)
        return;
    const bool wasOpen = m_state == SerialLink::PortState::Open;
    // Gone from the moment it stopped being open; failing after closed is one outage.
    if (wasOpen && state != SerialLink::PortState::Open)
        m_since = m_clock.now();
    m_portIndex = portIndex;
    m_state = state;
    refresh();
    Q_EMIT changed();
}

void PortAlarm::refresh()
{
    if (!isRaised()) {
        m_tick->stop();
        banner.setVisible(false);
        banner.setText(QString());
        return;
    }
    // A tick that is already running is left as it is.
    if (!m_tick->isActive())
        m_tick->start();
    banner.setText(text(m_portIndex, m_state, m_since.secsTo(m_clock.now())));
    banner.setVisible(true);
}

QString PortAlarm::durationText(qint64 seconds)
{
    // Negative values become 0. For example, 125 gives "2 min 05 s" and 3725 gives "1 h 02 min";
    // seconds are dropped from an hour on.
    seconds = std::max<qint64>(seconds, 0);
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (seconds < 60)
        return QString::number(seconds) + QStringLiteral(" s");
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral(" min ") + two(seconds % 60)
            + QStringLiteral(" s");
    return QString::number(seconds / 3600) + QStringLiteral(" h ") + two(seconds % 3600 / 60)
        + QStringLiteral(" min");
}

QString PortAlarm::text(int portIndex, SerialLink::PortState state, qint64 seconds)
{
    // The port index is 0-based, so index 0 shows as "Port 1" with its device name.
    const QString port = QStringLiteral("Port ") + QString::number(portIndex + 1) + QStringLiteral(" (")
        + CommPort::deviceName(portIndex) + QLatin1Char(')');
    const QString how = state == SerialLink::PortState::Failing ? QStringLiteral(" has been gone for ")
                                                                : QStringLiteral(" has been closed for ");
    return QStringLiteral("NO ALERTS CAN BE RECEIVED: receive port ") + port + how + durationText(seconds)
        + QLatin1Char('.');
}

} // namespace vantrel
