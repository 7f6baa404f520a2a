#include "delivery/SignSocket.h"
#include "delivery/portable/TcpSignSocket.h"

namespace vantrel {

// Every QTcpSocket watches its own descriptor: the sockets share nothing.
struct SignSocketMaker::Shared { };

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

} // namespace vantrel
