#include "delivery/epoll/SocketPoller.h"

#include <QSocketNotifier>
#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr int ExpectedWatches = 256;

quint32 toEpoll(quint32 events)
{
    quint32 e = 0;
    if (events & SocketPoller::Readable)
        e |= EPOLLIN;
    if (events & SocketPoller::Writable)
        e |= EPOLLOUT;
    return e;
}

quint32 fromEpoll(quint32 e)
{
    quint32 events = 0;
    if (e & (EPOLLIN | EPOLLRDHUP))
        events |= SocketPoller::Readable;
    if (e & EPOLLOUT)
        events |= SocketPoller::Writable;
    if (e & (EPOLLERR | EPOLLHUP))
        events |= SocketPoller::Failed;
    return events;
}

} // namespace

SocketPoller::SocketPoller(QObject *parent)
    : QObject(parent)
    , m_poll(::epoll_create1(EPOLL_CLOEXEC))
{
    if (m_poll < 0)
        return;
    // A path watches at most one socket per slot: room made now is not
    // grown while a walk is on the road.
    m_watches.reserve(ExpectedWatches);
    m_putOff.reserve(ExpectedWatches);
    m_notifier = new QSocketNotifier(m_poll, QSocketNotifier::Read, this);
    // Looked at by the event loop only while the set holds a socket: an idle
    // path costs nothing at the 100 wake-ups a second of the serial poll.
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &SocketPoller::dispatch);
}

SocketPoller::~SocketPoller()
{
    delete m_notifier;
    if (m_poll >= 0)
        ::close(m_poll);
}

bool SocketPoller::isListening() const
{
    return m_notifier && m_notifier->isEnabled();
}

quint64 SocketPoller::watch(int fd, quint32 events, Client *client)
{
    if (m_poll < 0 || fd < 0 || !client)
        return 0;
    const quint64 key = m_nextKey++;
    Watch watch { client, fd, events, false };
    if (events == Readable) {
        if (m_putOff.empty())
            QMetaObject::invokeMethod(this, &SocketPoller::addPutOff, Qt::QueuedConnection);
        m_putOff.push_back(key);
    } else if (!add(key, watch)) {
        return 0;
    }
    m_watches.insert(key, watch);
    return key;
}

bool SocketPoller::add(quint64 key, Watch &watch)
{
    epoll_event e {};
    e.events = toEpoll(watch.events);
    e.data.u64 = key;
    watch.added = ::epoll_ctl(m_poll, EPOLL_CTL_ADD, watch.fd, &e) == 0;
    if (watch.added && m_added++ == 0)
        m_notifier->setEnabled(true);
    return watch.added;
}

void SocketPoller::addPutOff()
{
    std::vector<quint64> keys;
    keys.swap(m_putOff);
    bool added = false;
    for (const quint64 key : keys) {
        // Forgotten or started meanwhile: nothing left to do.
        auto it = m_watches.find(key);
        if (it == m_watches.end() || it->added)
            continue;
        if (add(key, *it)) {
            added = true;
            continue;
        }
        Client *client = it->client;
        m_watches.erase(it);
        client->watchLost();
    }
    keys.clear();
    // Keeps its room for the next walk.
    if (m_putOff.empty())
        m_putOff.swap(keys);
    // A reply that came while its watch was put off is taken now, in this
    // same pass, as it would have been had the watch started at once.
    if (added)
        dispatch();
}

bool SocketPoller::change(quint64 key, int fd, quint32 events)
{
    auto it = m_watches.find(key);
    if (m_poll < 0 || it == m_watches.end())
        return false;
    it->fd = fd;
    it->events = events;
    if (!it->added) {
        // Waiting to write cannot wait for the event loop.
        return events == Readable || add(key, *it);
    }
    epoll_event e {};
    e.events = toEpoll(events);
    e.data.u64 = key;
    return ::epoll_ctl(m_poll, EPOLL_CTL_MOD, fd, &e) == 0;
}

void SocketPoller::forget(quint64 key, int fd)
{
    auto it = m_watches.find(key);
    if (it == m_watches.end())
        return;
    const bool added = it->added;
    m_watches.erase(it);
    if (!added || m_poll < 0)
        return;
    if (--m_added == 0)
        m_notifier->setEnabled(false);
    // Removed by hand: a descriptor that lives on in another process after a
    // fork would otherwise stay in the set.
    epoll_event e {};
    (void)::epoll_ctl(m_poll, EPOLL_CTL_DEL, fd, &e);
}

void SocketPoller::dispatch()
{
    epoll_event events[64];
    int n;
    do {
        n = ::epoll_wait(m_poll, events, 64, 0);
    } while (n < 0 && errno == EINTR);
    // Level-triggered: whatever is left over wakes the notifier again.
    for (int i = 0; i < n; ++i) {
        // A client may end other watches while it handles its event.
        const auto it = m_watches.constFind(events[i].data.u64);
        if (it != m_watches.cend())
            it->client->socketEvent(fromEpoll(events[i].events));
    }
}

} // namespace vantrel
