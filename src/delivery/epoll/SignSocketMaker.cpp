/*
 * Makes epoll-kind sign sockets that all share one SocketPoller owned by the maker; each socket
 * keeps a reference to it, so the maker must outlive them.
 */
#include "delivery/SignSocket.h"
#include "delivery/epoll/PollSignSocket.h"
#include "delivery/epoll/SocketPoller.h"

namespace vantrel {

struct SignSocketMaker::Shared {
    SocketPoller poller;
};

SignSocketMaker::SignSocketMaker()
    : m_shared(std::make_unique<Shared>())
{
}

SignSocketMaker::~SignSocketMaker() = default;

SignSocket *SignSocketMaker::create(QObject *parent)
{
    // Every socket goes through the same poller and therefore the same epoll set and notifier.
    return new PollSignSocket(m_shared->poller, parent);
}

const char *SignSocketMaker::kind()
{
    return "epoll";
}

} // namespace vantrel
