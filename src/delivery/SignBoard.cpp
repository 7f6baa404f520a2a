/*
 * Holds one tile per sign line, with its delivery state and the moment of its last
 * acknowledgement. setSigns replaces the list but keeps the state of any address already shown.
 * startDelivery marks every tile Sending. The record methods then update every tile whose address
 * matches and emit changed.
 */
#include "delivery/SignBoard.h"

#include <QHash>

namespace vantrel {

SignBoard::SignBoard(QObject *parent)
    : QObject(parent)
{
}

void SignBoard::setSigns(const QVector<SignTile> &signs)
{
    // These pointers point into m_tiles and stay valid until it is replaced after the loop; for a
    // duplicated address the later tile wins.
    QHash<QString, const SignTile *> known;
    for (const SignTile &tile : m_tiles)
        known.insert(tile.address, &tile);
    QVector<SignTile> tiles;
    tiles.reserve(signs.size());
    // Each tile is taken by value, so the new copy can take the old state without touching the
    // input.
    for (SignTile tile : signs) {
        if (const SignTile *old = known.value(tile.address)) {
            tile.state = old->state;
            tile.lastAcknowledged = old->lastAcknowledged;
        }
        tiles.append(tile);
    }
    m_tiles = std::move(tiles);
    // Emitted on every call, even when nothing differs.
    Q_EMIT changed();
}

bool SignBoard::apply(const QString &address, bool acknowledged, const QDateTime &at)
{
    bool found = false;
    // The same address may stand on more than one line; each shows it.
    for (SignTile &tile : m_tiles) {
        if (tile.address != address)
            continue;
        found = true;
        // A sign already judged up in this delivery keeps the moment its OK came.
        if (acknowledged && tile.state != SignTile::State::Up)
            tile.lastAcknowledged = at;
        tile.state = acknowledged ? SignTile::State::Up : SignTile::State::Down;
    }
    return found;
}

void SignBoard::startDelivery()
{
    for (SignTile &tile : m_tiles)
        tile.state = SignTile::State::Sending;
    Q_EMIT changed();
}

void SignBoard::recordJudgement(const SignJudgement &judgement, const QDateTime &at)
{
    bool found = false;
    for (SignTile &tile : m_tiles) {
        if (tile.address != judgement.address)
            continue;
        found = true;
        if (judgement.acknowledged()) {
            tile.state = SignTile::State::Up;
            tile.lastAcknowledged = at;
        } else {
            // A judgement without acknowledgement shows Down when its retry flag is set, and
            // Retrying otherwise.
            tile.state = judgement.retry ? SignTile::State::Down : SignTile::State::Retrying;
        }
    }
    // Only a matching address emits changed.
    if (found)
        Q_EMIT changed();
}

void SignBoard::recordOutcome(const QString &address, bool acknowledged, const QDateTime &at)
{
    if (apply(address, acknowledged, at))
        Q_EMIT changed();
}

void SignBoard::recordResult(const DeliveryResult &result, const QDateTime &at)
{
    for (const DeliveryResult::SignOutcome &sign : result.outcomes)
        apply(sign.address, sign.acknowledged, at);
    // Emitted even when no outcome matched a tile.
    Q_EMIT changed();
}

} // namespace vantrel
