#pragma once

#include "delivery/DeliveryResult.h"
#include "delivery/SignBoard.h"
#include "serial/SerialLink.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace vantrel {

// What a watcher needs to know about the running relay: the receive port, the
// last alert, the queue, the automatic group's signs and running counts. Core
// feeds it from the subsystems' signals; windows, the status endpoint and the
// journal read it, none of them a label.
class RelayStatus final : public QObject {
    Q_OBJECT
public:
    // The receive port as the serial link reports it.
    using PortState = SerialLink::PortState;
    enum class Path { Automatic, Manual };
    static constexpr int PathCount = 2;
    static constexpr int OutcomeCount = 3;

    explicit RelayStatus(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(RelayStatus)

    // "Port N": the receive port as the operator chooses it.
    QString portName() const { return m_portName; }
    PortState portState() const { return m_portState; }
    // Invalid while no alert has come since the start.
    QDateTime lastAlertAt() const { return m_lastAlertAt; }
    int queueLength() const { return m_queueLength; }
    // Lines of the automatic group that name a sign.
    int groupSize() const { return static_cast<int>(m_board.tiles().size()); }
    std::optional<DeliveryResult> lastAutomaticResult() const { return m_lastAutomatic; }
    // How far the automatic delivery under way is; empty when none is, or
    // before its first sign is judged.
    QString deliveryProgress() const { return m_progress; }

    quint64 alertsReceived() const { return m_alertsReceived; }
    quint64 alertsAcknowledged() const { return m_alertsAcknowledged; }
    quint64 deliveries(Path path, DeliveryResult::Outcome outcome) const;

    const SignBoard &signBoard() const { return m_board; }

    // Fed by Core.
    void setPort(int portIndex, PortState state);
    // An alert was read and queued (kept on disk), before the receiver is answered.
    void noteAlertRead(const QDateTime &at);
    // The receiver was answered.
    void noteAlertAcknowledged();
    void setQueueLength(int length);
    void setGroup(const QVector<SignTile> &signs);
    // A delivery ended; an automatic one also tells the board how each sign did.
    void noteDelivery(Path path, const DeliveryResult &result, const QDateTime &at);
    // The automatic delivery under way: its start, each sign's judgement, how far it is.
    void noteDeliveryStarted();
    void noteJudgement(const SignJudgement &judgement, const QDateTime &at);
    void setDeliveryProgress(const QString &text);

Q_SIGNALS:
    void changed();

private:
    SignBoard m_board;
    QString m_portName = QStringLiteral("Port 1");
    PortState m_portState = PortState::Closed;
    QDateTime m_lastAlertAt;
    int m_queueLength = 0;
    std::optional<DeliveryResult> m_lastAutomatic;
    QString m_progress;
    quint64 m_alertsReceived = 0;
    quint64 m_alertsAcknowledged = 0;
    std::array<std::array<quint64, OutcomeCount>, PathCount> m_deliveries {};
};

} // namespace vantrel
