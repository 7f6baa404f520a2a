/*
 * Passes the relay's state to systemd through sd_notify when built with VANTREL_WITH_SYSTEMD;
 * otherwise send does nothing. The constructor reads the watchdog period; ready() sends READY, the
 * first WATCHDOG and starts the repeating timer; stopping() stops it.
 */
#include "app/SystemdNotifier.h"

#include "base/Clock.h"

#ifdef VANTREL_WITH_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace vantrel {

namespace {

// One line, as systemctl status shows it.
QByteArray statusText(const QString &line)
{
    QString text = line;
    // Keeps the status on one line: "a\nb" becomes "STATUS=a b".
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QByteArray("STATUS=") + text.toUtf8();
}

} // namespace

SystemdNotifier::SystemdNotifier(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_keepAlive(clock.createTimer(this))
{
#ifdef VANTREL_WITH_SYSTEMD
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0)
        m_keepAliveMs = static_cast<int>(std::max<uint64_t>(1, usec / 2000));
#endif
    m_keepAlive->setInterval(m_keepAliveMs);
    connect(m_keepAlive, &Timer::timeout, this, &SystemdNotifier::handleKeepAliveTimeout);
}

void SystemdNotifier::ready(const QString &statusLine)
{
    send("READY=1\n" + statusText(statusLine));
    if (m_keepAliveMs > 0) {
        // Pinged at once, since the timer's first tick is a full period away.
        handleKeepAliveTimeout();
        m_keepAlive->start();
    }
}

void SystemdNotifier::status(const QString &line)
{
    send(statusText(line));
}

void SystemdNotifier::stopping()
{
    m_keepAlive->stop();
    send("STOPPING=1");
}

void SystemdNotifier::handleKeepAliveTimeout()
{
    send("WATCHDOG=1");
}

void SystemdNotifier::send([[maybe_unused]] const QByteArray &state)
{
#ifdef VANTREL_WITH_SYSTEMD
    sd_notify(0, state.constData());
#endif
}

} // namespace vantrel
