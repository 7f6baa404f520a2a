#include "schedule/SignClockUpdate.h"

#include "base/Clock.h"
#include "base/TimeText.h"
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
    connect(&m_settings.autoTimeUpdate, &FlagState::changed, this, &SignClockUpdate::showSwitch);
}

void SignClockUpdate::takeStartSettings()
{
    m_hour = m_settings.updateHour();
    m_minute = m_settings.updateMinute();
}

void SignClockUpdate::showSwitch()
{
    // Switched on, the check needs a reading before its first tick to see a
    // second 00 that a settle swallows.
    if (m_settings.autoTimeUpdate.isChecked() && !m_lastCheck.isValid())
        m_lastCheck = m_clock.now();
    m_settings.resetTimeLabel.setColor(m_settings.autoTimeUpdate.isChecked() ? StatusColor::Green
                                                                             : StatusColor::Red);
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

    const QString hhmmss = twentyFourHourText(now.time());
    if (!hhmmss.mid(0, 2).contains(m_hour) || !hhmmss.mid(3, 2).contains(m_minute))
        return;
    const QDateTime minuteStart(now.date(), QTime(now.time().hour(), now.time().minute()));
    if (m_lastRunMinute == minuteStart)
        return;
    // A settle that held the program over second 00 must not cost the day's
    // update: the first tick after it, still in the set minute, runs it.
    const bool onTime = hhmmss.mid(6, 2).contains(QLatin1String("00"));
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
                                    SignProtocol::runPage(m_settings.pageAfterResetLabel.text()),
                                    m_clock.now()));
    Q_EMIT itemQueued();
}

void SignClockUpdate::storeChosenTime()
{
    const QString hour = m_settings.hourList.text();
    const QString minute = m_settings.minuteList.text();
    m_settings.setUpdateTime(hour, minute);
    m_settings.resetTimeLabel.setText(hour + QStringLiteral(" : ") + minute);
    m_settings.setPageAfterUpdate(m_settings.pageList.text());
    m_dialogs.message(
        MessageIcon::Exclamation, QStringLiteral("Save and start the new settings."),
        QStringLiteral("Click Save Settings. Exit and Reopen Vantrel to start the AutoTimeUpdate."));
}

} // namespace vantrel
