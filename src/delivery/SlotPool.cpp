/*
 * Holds the numbered slots of a delivery path and re-emits the signals of each slot's socket and
 * timers as signals that carry the slot number. prepare() builds every slot once: it gives each
 * slot a socket from the pool's maker and two timers from the clock, and any later call returns at
 * once. Callers reach a slot through at(), which gives null for 0 and for any number past the
 * prepared slots, and they end a session with closeSocket() and stopTimers().
 */
#include "delivery/SlotPool.h"

#include "base/Clock.h"

namespace vantrel {

// An empty entry clears both texts, so a slot whose line names no sign keeps no address from an
// earlier list.
void SlotRecord::setSign(const RecipientEntry &entry)
{
    hasSign = entry.has_value();
    address = entry ? entry->address : QString();
    description = entry ? entry->description : QString();
}

QString SlotRecord::addressLine() const
{
    return address + QLatin1String("\r\n");
}

SlotPool::SlotPool(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

SlotPool::~SlotPool()
{
    // The sockets go before the maker whose poller watches them.
    for (Slot *slot : m_slots) {
        if (slot)
            delete slot->socket;
        delete slot;
    }
}

void SlotPool::prepare()
{
    if (isPrepared())
        return;
    // Index 0 holds a null placeholder so that slot n sits at index n; with SlotCount 250 the
    // vector ends with 251 entries, and that size is what makes isPrepared() true.
    m_slots.assign(1, nullptr);
    m_slots.reserve(SlotCount + 1);
    for (int n = 1; n <= SlotCount; ++n) {
        auto *slot = new Slot;
        slot->socket = m_sockets.create(this);
        slot->noConnect = m_clock.createTimer(this);
        slot->noConnect->setInterval(NoConnectMs);
        slot->close = m_clock.createTimer(this);
        slot->close->setInterval(CloseMs);
        m_slots.push_back(slot);

        // Socket errors are not reported; they only colour the state the indicator shows.
        connect(slot->socket, &SignSocket::stateChanged, this,
                [this, slot, n](QAbstractSocket::SocketState state) {
                    // The peer text is copied on connecting because abort() clears it on the
                    // socket; this is how remoteIp outlives the session.
                    if (state == QAbstractSocket::ConnectedState)
                        slot->remoteIp = slot->socket->peerText();
                    reportState(n);
                });
        connect(slot->socket, &SignSocket::hostFound, this, [this, n] { reportState(n); });
        connect(slot->socket, &SignSocket::readyRead, this, [this, n] { Q_EMIT replyArrived(n); });
        connect(slot->noConnect, &Timer::timeout, this, [this, n] { Q_EMIT noConnectTimedOut(n); });
        connect(slot->close, &Timer::timeout, this, [this, n] { Q_EMIT closeTimedOut(n); });
    }
}

void SlotPool::reportState(int slot)
{
    if (const Slot *s = at(slot); s && s->waiting)
        Q_EMIT socketStateChanged(slot);
}

SlotPool::Slot *SlotPool::at(int slot) const
{
    if (slot < 1 || slot >= static_cast<int>(m_slots.size()))
        return nullptr;
    return m_slots[static_cast<size_t>(slot)];
}

void SlotPool::closeSocket(int slot)
{
    Slot *s = at(slot);
    if (!s)
        return;
    // While connected, the queued bytes get one send that does not wait; abort() then drops
    // whatever the system did not take.
    if (s->socket->state() == QAbstractSocket::ConnectedState)
        s->socket->flush();
    s->socket->abort();
}

void SlotPool::stopTimers(int slot)
{
    if (Slot *s = at(slot)) {
        s->close->stop();
        s->noConnect->stop();
    }
}

} // namespace vantrel
