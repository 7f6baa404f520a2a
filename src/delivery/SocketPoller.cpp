/*
 * Multiplexes many non-blocking sockets over one epoll descriptor, which a single QSocketNotifier
 * watches. When any watched socket is ready the notifier fires, and dispatch() collects the ready
 * list and calls each socket's Client through the key it was registered under. watch() hands out
 * that key, change() alters the events and forget() ends the watch; keys start at 1, so 0 can mean
 * failure.
 */
#include "delivery/SocketPoller.h"

#if !defined(VANTREL_PORTABLE_SOCKETS)

#include <QSocketNotifier>
#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

namespace vantrel {

namespace {

quint32 toEpoll(quint32 events)
{
    quint32 e = 0;
    // Failed needs no request, because epoll reports errors and hang-ups on every watched
    // descriptor.
    if (events & SocketPoller::Readable)
        e |= EPOLLIN;
    if (events & SocketPoller::Writable)
        e |= EPOLLOUT;
    return e;
}

quint32 fromEpoll(quint32 e)
{
    quint32 events = 0;
    // A peer's half-close counts as readable, so the client's read finds the end of the stream.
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
    // Without an epoll descriptor no notifier is made; isValid() is then false and every watch()
    // returns 0.
    if (m_poll < 0)
        return;
    m_notifier = new QSocketNotifier(m_poll, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SocketPoller::dispatch);
}

SocketPoller::~SocketPoller()
{
    delete m_notifier;
    if (m_poll >= 0)
        ::close(m_poll);
}

quint64 SocketPoller::watch(int fd, quint32 events, Client *client)
{
    if (m_poll < 0 || fd < 0 || !client)
        return 0;
    const quint64 key = m_nextKey++;
    epoll_event e {};
    e.events = toEpoll(events);
    // The event carries the key rather than the descriptor, so a descriptor number reused after
    // forget() cannot reach the old client.
    e.data.u64 = key;
    if (::epoll_ctl(m_poll, EPOLL_CTL_ADD, fd, &e) != 0)
        return 0;
    m_clients.insert(key, client);
    return key;
}

bool SocketPoller::change(quint64 key, int fd, quint32 events)
{
    if (m_poll < 0 || !m_clients.contains(key))
        return false;
    epoll_event e {};
    e.events = toEpoll(events);
    e.data.u64 = key;
    return ::epoll_ctl(m_poll, EPOLL_CTL_MOD, fd, &e) == 0;
}

void SocketPoller::forget(quint64 key, int fd)
{
    // An unknown key returns before epoll is touched, so forgetting the same watch twice does
    // nothing.
    if (m_clients.remove(key) == 0 || m_poll < 0)
        return;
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
        // A zero timeout only collects what is already ready, up to 64 events per call; a failure
        // other than EINTR leaves n negative, so nothing is dispatched.
        n = ::epoll_wait(m_poll, events, 64, 0);
    } while (n < 0 && errno == EINTR);
    // Level-triggered: whatever is left over wakes the notifier again.
    for (int i = 0; i < n; ++i) {
        // A client may end other watches while it handles its event.
        Client *client = m_clients.value(events[i].data.u64);
        if (client)
            client->socketEvent(fromEpoll(events[i].events));
    }
}

} // namespace vantrel

#endif
