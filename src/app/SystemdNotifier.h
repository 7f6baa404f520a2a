#pragma once

#include <QObject>
#include <QString>

namespace vantrel {

class Clock;
class Timer;

// Tells systemd that the relay is ready and that its event loop still turns.
// The keep-alive comes from a timer on the event thread, so a loop that hangs
// stops it and systemd restarts the service. Without NOTIFY_SOCKET (not run by
// systemd) every call does nothing.
class SystemdNotifier final : public QObject {
    Q_OBJECT
public:
    explicit SystemdNotifier(Clock &clock, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SystemdNotifier)

    // READY=1 with the ready line as the unit's status; starts the keep-alive
    // when the unit asks for one.
    void ready(const QString &statusLine);
    void status(const QString &line);
    void stopping();
    // The keep-alive period, half of what the unit allows; 0 when none is asked.
    int keepAliveMs() const { return m_keepAliveMs; }

private:
    void handleKeepAliveTimeout();
    static void send(const QByteArray &state);

    Timer *m_keepAlive;
    int m_keepAliveMs = 0;
};

} // namespace vantrel
