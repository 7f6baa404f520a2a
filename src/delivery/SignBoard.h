#pragma once

#include "delivery/DeliveryResult.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>

namespace vantrel {

// One sign of the automatic group as a watcher sees it.
struct SignTile {
    QString address;
    QString description;
    // Unknown until a delivery has judged the sign. While a delivery is under
    // way: Sending until the sign's session is judged, Up once it
    // acknowledged, Retrying while its failed first attempt waits for the
    // retry; Down once it finally failed. After the delivery, how its last
    // message went.
    enum class State { Unknown, Sending, Up, Retrying, Down } state = State::Unknown;
    // Invalid until the sign first acknowledged.
    QDateTime lastAcknowledged;
};

// The signs of the automatic group, in list order, each with how its last
// delivery went. Kept apart from the slots so a status page or a window can
// show it while the next walk reuses them.
class SignBoard final : public QObject {
    Q_OBJECT
public:
    explicit SignBoard(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SignBoard)

    // A group loaded anew: an address that stays keeps its state and its last
    // acknowledgement; a new one starts unknown.
    void setSigns(const QVector<SignTile> &signs);
    const QVector<SignTile> &tiles() const { return m_tiles; }
    // The end of a delivery for one sign. A sign not on the board (a manual
    // delivery's) is left out.
    void recordOutcome(const QString &address, bool acknowledged, const QDateTime &at);
    // Every sign of an ended delivery at once, with one change signal.
    void recordResult(const DeliveryResult &result, const QDateTime &at);
    // A delivery to the group started: every sign is being sent to.
    void startDelivery();
    // A sign's session was judged: green at once when it acknowledged, amber
    // when its first attempt failed, red when its retry did.
    void recordJudgement(const SignJudgement &judgement, const QDateTime &at);

Q_SIGNALS:
    void changed();

private:
    // True when a tile carries the address.
    bool apply(const QString &address, bool acknowledged, const QDateTime &at);

    QVector<SignTile> m_tiles;
};

} // namespace vantrel
