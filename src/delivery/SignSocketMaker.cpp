/*
 * Builds the sockets of one delivery path, with the kind fixed at compile time. With
 * VANTREL_PORTABLE_SOCKETS each create() returns a TcpSignSocket; otherwise it returns a
 * PollSignSocket bound to the poller that the maker owns, so all of its sockets share that poller.
 */
#include "delivery/SignSocket.h"
#include "delivery/TcpSignSocket.h"

#if !defined(VANTREL_PORTABLE_SOCKETS)
#include "delivery/PollSignSocket.h"
#include "delivery/SocketPoller.h"
#endif

namespace vantrel {

#if defined(VANTREL_PORTABLE_SOCKETS)

SignSocketMaker::SignSocketMaker() = default;
SignSocketMaker::~SignSocketMaker() = default;

SignSocket *SignSocketMaker::create(QObject *parent)
{
    return new TcpSignSocket(parent);
}

const char *SignSocketMaker::kind()
{
    return "QTcpSocket";
}

#else

SignSocketMaker::SignSocketMaker()
    : m_poller(std::make_unique<SocketPoller>())
{
}

SignSocketMaker::~SignSocketMaker() = default;

SignSocket *SignSocketMaker::create(QObject *parent)
{
    // The socket keeps a reference to the poller, so the maker has to outlive every socket it
    // made.
    return new PollSignSocket(static_cast<SocketPoller &>(*m_poller), parent);
}

const char *SignSocketMaker::kind()
{
    return "epoll";
}

#endif

} // namespace vantrel
