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
    // Unknown until a delivery has judged the sign; then whether it took its
    // last message, after the retry.
    enum class State { Unknown, Up, Down } state = State::Unknown;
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

Q_SIGNALS:
    void changed();

private:
    // True when a tile carries the address.
    bool apply(const QString &address, bool acknowledged, const QDateTime &at);

    QVector<SignTile> m_tiles;
};

} // namespace vantrel
