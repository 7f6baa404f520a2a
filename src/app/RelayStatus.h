#pragma once

#include "delivery/DeliveryResult.h"
#include "delivery/SignBoard.h"
#include "serial/SerialLink.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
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
    // Since when the receive port has not been open; invalid while it is.
    QDateTime portNotOpenSince() const { return m_portNotOpenSince; }
    // Invalid while no alert has come since the start.
    QDateTime lastAlertAt() const { return m_lastAlertAt; }
    // Where it came from: "serial port", or "CAP: <sender> <identifier>"; empty before the first.
    QString lastAlertOrigin() const { return m_lastAlertOrigin; }
    int queueLength() const { return m_queueLength; }
    // Why the queue is not kept on disk; empty while it is.
    QString journalProblem() const { return m_journalProblem; }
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

    // How long deliveries took from dispatch until every sign was judged, as a
    // histogram: per path, the count at or below each bound, then the count
    // and the sum (seconds) of all.
    static const std::array<double, 14> &durationBounds();
    struct Durations {
        std::array<quint64, 14> atOrBelow {};
        quint64 count = 0;
        double sumSeconds = 0;
    };
    const Durations &durations(Path path) const { return m_durations[static_cast<size_t>(path)]; }

    // Fed by Core.
    void setPort(int portIndex, PortState state);
    void setPortNotOpenSince(const QDateTime &since);
    // An alert was read and queued (kept on disk), before the receiver is answered.
    void noteAlertRead(const QDateTime &at);
    // The receiver was answered.
    void noteAlertAcknowledged();
    // An alert from another source was queued (kept on disk) and answered;
    // the receive port's counts stay the port's.
    void noteAlertFrom(const QString &origin, const QDateTime &at);
    void setQueueLength(int length);
    void setJournalProblem(const QString &reason);
    void setGroup(const QVector<SignTile> &signs);
    // A delivery is under way on either path: started and not yet ended.
    bool isDelivering() const { return m_startedMs[0] >= 0 || m_startedMs[1] >= 0; }
    // A delivery goes to its signs (monotonic milliseconds); a retry walk
    // of the same delivery changes nothing.
    void noteDispatch(Path path, qint64 monotonicMs);
    // A delivery ended; an automatic one also tells the board how each sign
    // did, and counts each sign that missed it by why. With its end's
    // monotonic milliseconds, the time since its start counts in the histogram.
    void noteDelivery(Path path, const DeliveryResult &result, const QDateTime &at, qint64 monotonicMs = -1);
    // The automatic delivery under way: its start, each sign's judgement, how far it is.
    void noteDeliveryStarted();
    void noteJudgement(const SignJudgement &judgement, const QDateTime &at);
    void setDeliveryProgress(const QString &text);

    // Signs of the automatic group that missed a delivery, by address and by
    // why (the last judgement of that delivery; none when it was cut off first).
    using FailureKey = QPair<QString, std::optional<SignJudgement::Failure>>;
    const QMap<FailureKey, quint64> &signFailures() const { return m_signFailures; }

Q_SIGNALS:
    void changed();

private:
    SignBoard m_board;
    QString m_portName = QStringLiteral("Port 1");
    PortState m_portState = PortState::Closed;
    QDateTime m_portNotOpenSince;
    QDateTime m_lastAlertAt;
    QString m_lastAlertOrigin;
    int m_queueLength = 0;
    QString m_journalProblem;
    std::optional<DeliveryResult> m_lastAutomatic;
    QString m_progress;
    quint64 m_alertsReceived = 0;
    quint64 m_alertsAcknowledged = 0;
    std::array<std::array<quint64, OutcomeCount>, PathCount> m_deliveries {};
    std::array<Durations, PathCount> m_durations {};
    // The last failing judgement of each sign in the automatic delivery under way.
    QHash<QString, SignJudgement::Failure> m_failing;
    QMap<FailureKey, quint64> m_signFailures;
    // When the delivery under way on each path started; -1 when none is.
    std::array<qint64, PathCount> m_startedMs { -1, -1 };
};

} // namespace vantrel
