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

void RelayStatus::noteDelivery(Path path, const DeliveryResult &result, const QDateTime &at)
{
    ++m_deliveries[static_cast<size_t>(path)][static_cast<size_t>(result.outcome())];
    if (path != Path::Automatic) {
        Q_EMIT changed();
        return;
    }
    m_lastAutomatic = result;
    m_progress.clear();
    // The board's change signal is this object's too.
    m_board.recordResult(result, at);
}

void RelayStatus::noteDeliveryStarted()
{
    m_progress.clear();
    m_board.startDelivery();
}

void RelayStatus::noteJudgement(const SignJudgement &judgement, const QDateTime &at)
{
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
