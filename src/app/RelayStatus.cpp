/*
 * Holds the relay's current state for its readers: port, last alert, queue, journal problem,
 * delivery counts, a cumulative duration histogram and per-sign failure counts. Most setters emit
 * changed only when a value actually moves. Delivery calls come in pairs, noteDispatch then
 * noteDelivery, and the start time stored per path is what isDelivering() reads. Automatic
 * deliveries also collect each sign's failing judgement and pass their results to the sign board.
 */
#include "app/RelayStatus.h"

namespace vantrel {

RelayStatus::RelayStatus(QObject *parent)
    : QObject(parent)
{
    // A board change is a status change: one signal for a watcher to follow.
    connect(&m_board, &SignBoard::changed, this, &RelayStatus::changed);
}

quint64 RelayStatus::deliveries(Path path, DeliveryResult::Outcome outcome) const
{
    return m_deliveries[static_cast<size_t>(path)][static_cast<size_t>(outcome)];
}

void RelayStatus::setPort(int portIndex, PortState state)
{
    // Compared as text, so index 0 and "Port 1" are the same port.
    const QString name = QStringLiteral("Port ") + QString::number(portIndex + 1);
    if (name == m_portName && state == m_portState)
        return;
    m_portName = name;
    m_portState = state;
    Q_EMIT changed();
}

void RelayStatus::setPortNotOpenSince(const QDateTime &since)
{
    if (since == m_portNotOpenSince)
        return;
    m_portNotOpenSince = since;
    Q_EMIT changed();
}

void RelayStatus::noteAlertRead(const QDateTime &at)
{
    // Only alerts from the serial port raise this count. Other sources, through noteAlertFrom,
    // change just the last time and origin.
    ++m_alertsReceived;
    m_lastAlertAt = at;
    m_lastAlertOrigin = QStringLiteral("serial port");
    Q_EMIT changed();
}

void RelayStatus::noteAlertFrom(const QString &origin, const QDateTime &at)
{
    m_lastAlertAt = at;
    m_lastAlertOrigin = origin;
    Q_EMIT changed();
}

void RelayStatus::noteAlertAcknowledged()
{
    ++m_alertsAcknowledged;
    Q_EMIT changed();
}

void RelayStatus::setQueueLength(int length)
{
    if (length == m_queueLength)
        return;
    m_queueLength = length;
    Q_EMIT changed();
}

void RelayStatus::setJournalProblem(const QString &reason)
{
    if (reason == m_journalProblem)
        return;
    m_journalProblem = reason;
    Q_EMIT changed();
}

void RelayStatus::setGroup(const QVector<SignTile> &signs)
{
    m_board.setSigns(signs);
}

const std::array<double, 14> &RelayStatus::durationBounds()
{
    // A sign has 3 s to connect and 15 s to answer, a missing one is tried
    // again after that: most deliveries end in under a second, the worst near 40 s.
    static const std::array<double, 14> bounds {
        0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 15, 20, 30, 40, 60, 120
    };
    return bounds;
}

void RelayStatus::noteDispatch(Path path, qint64 monotonicMs)
{
    qint64 &started = m_startedMs[static_cast<size_t>(path)];
    // Only the first dispatch of a delivery sets the start. Retries find a start already set and
    // return.
    if (started >= 0)
        return;
    started = monotonicMs;
    Q_EMIT changed();
}

void RelayStatus::noteDelivery(Path path, const DeliveryResult &result, const QDateTime &at,
                               qint64 monotonicMs)
{
    ++m_deliveries[static_cast<size_t>(path)][static_cast<size_t>(result.outcome())];
    qint64 &started = m_startedMs[static_cast<size_t>(path)];
    // Timed only when a start is known and the end is not earlier, so the default -1 adds no
    // duration. The histogram is cumulative: 0.3 s counts at each bound from 0.5 upward, which is
    // 11 bounds. Anything over 120 s appears only in the count and the sum.
    if (started >= 0 && monotonicMs >= started) {
        const double seconds = static_cast<double>(monotonicMs - started) / 1000.0;
        Durations &durations = m_durations[static_cast<size_t>(path)];
        for (size_t i = 0; i < durationBounds().size(); ++i) {
            if (seconds <= durationBounds()[i])
                ++durations.atOrBelow[i];
        }
        ++durations.count;
        durations.sumSeconds += seconds;
    }
    // Reset on every path, so isDelivering() turns false for this path even when no duration was
    // recorded.
    started = -1;
    // Manual deliveries update only the counts, the histogram and the running state.
    if (path != Path::Automatic) {
        Q_EMIT changed();
        return;
    }
    m_lastAutomatic = result;
    m_progress.clear();
    for (const DeliveryResult::SignOutcome &sign : result.outcomes) {
        if (sign.acknowledged)
            continue;
        const auto failing = m_failing.constFind(sign.address);
        // The key is the address plus the last failing judgement kept for it. A sign that was
        // never judged, because the delivery was cut off first, is counted with no reason.
        ++m_signFailures[{ sign.address,
                           failing != m_failing.cend() ? std::optional<SignJudgement::Failure>(*failing)
                                                       : std::nullopt }];
    }
    m_failing.clear();
    // The board's change signal is this object's too.
    m_board.recordResult(result, at);
}

void RelayStatus::noteDeliveryStarted()
{
    // Clears what the previous delivery left. The changed signal comes only through the board.
    m_progress.clear();
    m_failing.clear();
    m_board.startDelivery();
}

void RelayStatus::noteJudgement(const SignJudgement &judgement, const QDateTime &at)
{
    // An acknowledgement removes an earlier failure, so only a failure still standing at the end
    // is counted by noteDelivery.
    if (judgement.acknowledged())
        m_failing.remove(judgement.address);
    else
        m_failing.insert(judgement.address, judgement.failure);
    m_board.recordJudgement(judgement, at);
}

void RelayStatus::setDeliveryProgress(const QString &text)
{
    if (text == m_progress)
        return;
    m_progress = text;
    Q_EMIT changed();
}

} // namespace vantrel
