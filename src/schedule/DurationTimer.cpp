/*
 * Counts down how long an incoming alert stays on the signs and queues the closing command when
 * that time is up. check() receives each queued item. It returns when activation is unticked and
 * uses the item's own expiry when there is one; otherwise start() reads the text through
 * DurationText::read. run() restarts the countdown. Each tick() counts one second, and at the end
 * stops the timer. It then honours a Stop Timer mark, defers to a message waiting in the buffer,
 * or has expire() append the closing command chosen on the Scheduler page.
 */
#include "schedule/DurationTimer.h"

#include "base/Clock.h"
#include "queue/IncomingBuffer.h"
#include "schedule/DurationReading.h"
#include "schedule/DurationSettings.h"
#include "sign/SignProtocol.h"

#include <QLocale>
#include <algorithm>

namespace vantrel {

DurationTimer::DurationTimer(Clock &clock, DurationSettings &settings, IncomingBuffer &buffer,
                             QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_settings(settings)
    , m_buffer(buffer)
{
    activateCaption.setText(defaultActivateCaption());
    // The page letters are copied from the settings once, at construction.
    pageLetterList.setEntries(settings.pageList.entries());
    connect(&pageLetterList, &ChoiceState::chosen, this, &DurationTimer::choosePageLetter);
}

QString DurationTimer::hintText()
{
    return QStringLiteral("This function finds the duration (hh:mm) of the incoming message and starts a "
                          "timer. At the end of the duration, the Vantrel sends a message to the automatic "
                          "alert recipients with the selected action.");
}

QString DurationTimer::testMessage()
{
    // Reads as "00:01", a one-minute countdown.
    return QStringLiteral("<P>Duration: 00Hrs 01Min");
}

QString DurationTimer::defaultActivateCaption()
{
    return QStringLiteral("Activate the Automatic Duration Timer On Program Launch");
}

void DurationTimer::check(const QueueItem &item)
{
    // With activation unticked, the item is neither shown nor timed, and any running countdown
    // carries on.
    if (!m_settings.activateDuration.isChecked())
        return;
    incomingText.setText(item.command);
    if (item.expires.isValid()) {
        // An alert whose source says when it ends runs until then, whatever its words say.
        m_totalSeconds = std::max<qint64>(1, m_clock.now().secsTo(item.expires));
        m_durationText = DurationText::hoursMinutesSeconds(m_totalSeconds);
        run();
        return;
    }
    start(item.command);
}

void DurationTimer::start(const QString &message)
{
    const DurationReading reading = DurationText::read(message, m_clock.now(), QLocale::system());
    // With no shown text, the previous duration text is kept and shown again by run.
    if (reading.shownText)
        m_durationText = *reading.shownText;
    m_totalSeconds = reading.totalSeconds;
    run();
}

void DurationTimer::run()
{

    durationLabel.setText(m_durationText);
    startTimeLabel.setText(m_clock.now().toString(QStringLiteral("HH:mm")));
    // A new item restarts the countdown from zero, replacing any countdown already running.
    m_elapsedSeconds = 0;
    m_running = true;
    stateLabel.set(QStringLiteral("Timer Running"), StatusColor::Green);
}

void DurationTimer::tick()
{
    if (!m_running)
        return;
    ++m_elapsedSeconds;
    // Shown before the end check, so the last tick reads "00:00:00"; a negative remainder is shown
    // as zero.
    remainingLabel.setText(DurationText::hoursMinutesSeconds(m_totalSeconds - m_elapsedSeconds));
    if (m_elapsedSeconds < m_totalSeconds)
        return;

    stop();
    // Set by stopTimer and cleared here once it has been used.
    if (m_suppressClosing) {
        m_suppressClosing = false;
        return;
    }
    // Only the head of the buffer is checked, for text containing "ID01><RP".
    if (m_buffer.head().contains(QLatin1String("ID01><RP"))) {
        // The waiting message replaces the page anyway; say why nothing closes it.
        Q_EMIT closingCommandSkipped(
            QStringLiteral("Duration ended: closing command not sent, a message is waiting in the buffer"));
        return;
    }
    expire();
}

void DurationTimer::stop()
{
    m_running = false;
    stateLabel.set(QStringLiteral("Timer Stopped"), StatusColor::Red);
    durationLabel.setText(QString());
    remainingLabel.setText(QString());
    startTimeLabel.setText(QString());
    incomingText.setText(QString());
}

QString DurationTimer::closingCommand() const
{
    // Uses the control's current index, not the saved record, so an unsaved choice on the
    // Scheduler page applies. NoOption or any other index gives an empty command.
    switch (m_settings.durationOption.index()) {
    case DurationSettings::RunBlankPage:
        return SignProtocol::blankPageDuration();
    case DurationSettings::RunDateTime:
        return SignProtocol::dateTimePage();
    case DurationSettings::RunPage:
        return SignProtocol::runPage(m_settings.durationPage());
    default:
        return QString();
    }
}

void DurationTimer::expire()
{
    const QString command = closingCommand();
    if (command.isEmpty()) {
        Q_EMIT closingCommandSkipped(
            QStringLiteral("Duration ended: no closing action is selected on the Scheduler page"));
        return;
    }
    // Stamped with the current time and marked as a closing command.
    m_buffer.append(QueueItem::make(QueueItem::Origin::ClosingCommand, command, m_clock.now()));
    Q_EMIT closingCommandQueued();
}

void DurationTimer::loadTestMessage()
{
    incomingText.setText(testMessage());
}

void DurationTimer::runTestMessage()
{
    // The operator's own text in the incoming box, as typed or loaded.
    start(incomingText.text());
}

void DurationTimer::stopTimer()
{
    // With nothing running, the mark would silence the closing command of the
    // next alert's countdown and leave its page up.
    if (!m_running) {
        Q_EMIT stopIgnored(QStringLiteral("Stop Timer: no duration timer is running; nothing was stopped."));
        return;
    }
    // Setting elapsed to the total makes the next tick end the countdown. The mark then stops the
    // closing command for that tick.
    m_suppressClosing = true;
    incomingText.setText(QString());
    m_elapsedSeconds = m_totalSeconds;
}

void DurationTimer::showActivation(bool ticked)
{
    activateCaption.set(ticked ? QStringLiteral("Duration Timer Ready.")
                               : QStringLiteral("Duration Timer NOT Ready."),
                        ticked ? StatusColor::Green : StatusColor::Red);
}

void DurationTimer::choosePageLetter(int index)
{
    // An index outside the letter list, such as -1, is ignored.
    if (index < 0 || index >= pageLetterList.entries().size())
        return;
    // This changes the duration page in memory and also selects Run Page, so the next closing
    // command runs this letter; the file changes only when saved.
    m_settings.setDurationPage(pageLetterList.entries().at(index));
    m_settings.durationOption.setIndex(DurationSettings::RunPage);
}

} // namespace vantrel
