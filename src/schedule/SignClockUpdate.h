#pragma once

#include "base/ControlState.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace vantrel {

class Clock;
class Composer;
class DurationSettings;
class IncomingBuffer;
class UserDialogs;

// The daily update of the signs' clocks: at the set hour and minute the
// clock-set command and a run-page command go through the IncomingBuffer to
// the automatic group, and e-mail paging rests for a minute.
class SignClockUpdate final : public QObject {
    Q_OBJECT
public:
    static constexpr int MonitoringPage = 5;

    struct Parts {
        Clock &clock;
        UserDialogs &dialogs;
        DurationSettings &settings;
        Composer &composer;
        IncomingBuffer &buffer;
    };

    explicit SignClockUpdate(const Parts &parts, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SignClockUpdate)

    // The hour and minute as read at start-up: they hold for the whole run.
    void takeStartSettings();
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }

    // AutoClockCheck: one second of the main clock.
    void check();
    // AutoClockUpdate: set the clocks now.
    void update();
    // The set button: the chosen time and page go into the settings in memory.
    void storeChosenTime();

    ActionState setButton;
    ActionState testButton;

Q_SIGNALS:
    // An update begins: alerts of the next minute are not paged.
    void updateStarted();
    // An item is at the end of the IncomingBuffer: deliver the head.
    void itemQueued();
    void pageRequested(int page);

private:
    void handleSwitchChanged();

    Clock &m_clock;
    UserDialogs &m_dialogs;
    DurationSettings &m_settings;
    Composer &m_composer;
    IncomingBuffer &m_buffer;
    int m_hour = 0;
    int m_minute = 0;
    QDateTime m_lastCheck;
    QDateTime m_lastRunMinute;
};

} // namespace vantrel
