#include "schedule/SignClockUpdate.h"

#include "base/Clock.h"
#include "base/UserDialogs.h"
#include "queue/IncomingBuffer.h"
#include "schedule/DurationSettings.h"
#include "sign/Composer.h"
#include "sign/SignProtocol.h"

namespace vantrel {

SignClockUpdate::SignClockUpdate(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_clock(parts.clock)
    , m_dialogs(parts.dialogs)
    , m_settings(parts.settings)
    , m_composer(parts.composer)
    , m_buffer(parts.buffer)
{
    takeStartSettings();
    connect(&setButton, &ActionState::triggered, this, &SignClockUpdate::storeChosenTime);
    connect(&testButton, &ActionState::triggered, this, &SignClockUpdate::update);
    connect(&m_settings.autoTimeUpdate, &FlagState::changed, this, &SignClockUpdate::handleSwitchChanged);
}

void SignClockUpdate::takeStartSettings()
{
    m_hour = m_settings.updateHour();
    m_minute = m_settings.updateMinute();
}

void SignClockUpdate::handleSwitchChanged()
{
    // Switched on, the check needs a reading before its first tick to see a
    // second 00 that a late tick skipped.
    if (m_settings.autoTimeUpdate.isChecked() && !m_lastCheck.isValid())
        m_lastCheck = m_clock.now();
}

void SignClockUpdate::check()
{
    // Switched off it has nothing to do, not even a reading of the clock.
    if (!m_settings.autoTimeUpdate.isChecked()) {
        m_lastCheck = QDateTime();
        return;
    }
    const QDateTime now = m_clock.now();
    const QDateTime previous = m_lastCheck;
    m_lastCheck = now;

    // Compared as numbers: as text, an hour of "3" would also be found in 13 and 23.
    if (now.time().hour() != m_hour || now.time().minute() != m_minute)
        return;
    const QDateTime minuteStart(now.date(), QTime(now.time().hour(), now.time().minute()));
    if (m_lastRunMinute == minuteStart)
        return;
    // A tick that came late over second 00 (a busy machine, a stalled clock)
    // must not cost the day's update: the first tick after it, still in the
    // set minute, runs it.
    const bool onTime = now.time().second() == 0;
    const bool secondMissed = previous.isValid() && previous < minuteStart;
    if (!onTime && !secondMissed)
        return;
    m_lastRunMinute = minuteStart;
    update();
}

void SignClockUpdate::update()
{
    Q_EMIT updateStarted();

    m_buffer.append(
        QueueItem::make(QueueItem::Origin::ClockUpdate, m_composer.clockUpdateCommand(), m_clock.now()));
    Q_EMIT pageRequested(MonitoringPage);
    Q_EMIT itemQueued();

    // Read now, so a letter chosen with the set button counts at once.
    m_buffer.append(QueueItem::make(QueueItem::Origin::ClockUpdate,
                                    SignProtocol::runPage(m_settings.pageAfterUpdate()), m_clock.now()));
    Q_EMIT itemQueued();
}

void SignClockUpdate::storeChosenTime()
{
    m_settings.takeChosenUpdateTime();
    m_dialogs.message(
        MessageIcon::Exclamation, QStringLiteral("Save and start the new settings."),
        QStringLiteral("Click Save Settings. Exit and Reopen Vantrel to start the AutoTimeUpdate."));
}

} // namespace vantrel
