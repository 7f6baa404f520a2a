#pragma once

#include "base/ControlState.h"
#include "serial/SerialLink.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace vantrel {

class Clock;
class Timer;

// While the receive port is not open no alert can come in: the relay's worst
// state, so it is said across every page, with how long it has lasted, until
// the port is back. The windows show `banner`; the status output reads since().
class PortAlarm final : public QObject {
    Q_OBJECT
public:
    explicit PortAlarm(Clock &clock, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(PortAlarm)

    // Red and visible only while the alarm is raised.
    TextState banner;

    // From start-up's opening of the port on: before that the port is closed
    // by design, not gone.
    void watch();
    // Fed by the serial link: the receive port and its state.
    void setPort(int portIndex, SerialLink::PortState state);

    bool isRaised() const { return m_watching && m_state != SerialLink::PortState::Open; }
    // When the port stopped being open; invalid while it is open.
    QDateTime since() const { return isRaised() ? m_since : QDateTime(); }
    // "5 s", "2 min 05 s", "1 h 02 min".
    static QString durationText(qint64 seconds);
    // The banner's text for the port gone `seconds` ago.
    static QString text(int portIndex, SerialLink::PortState state, qint64 seconds);

Q_SIGNALS:
    // Raised, cleared, or the port or its state changed (not at every second).
    void changed();

private:
    void refresh();

    Clock &m_clock;
    Timer *m_tick;
    bool m_watching = false;
    int m_portIndex = 0;
    SerialLink::PortState m_state = SerialLink::PortState::Closed;
    QDateTime m_since;
};

} // namespace vantrel
