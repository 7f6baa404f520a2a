#pragma once

#include <QString>
#include <QTcpServer>

class QHostAddress;
class QObject;

namespace vantrel {

// A TCP listener owned by `parent` on this address and port (0: any free
// one), so an HTTP server can be bound to it and a port in use is said in so
// many words; null, and why in `error`, when it cannot listen.
QTcpServer *listenOn(const QHostAddress &address, quint16 port, QObject *parent, QString *error);

// An HTTP server (QHttpServer) bound to such a listener: the port it has, 0
// when it cannot listen.
template<typename HttpServer>
quint16 bindListener(HttpServer &server, const QHostAddress &address, quint16 port, QObject *parent,
                     QString *error)
{
    QTcpServer *listener = listenOn(address, port, parent, error);
    if (!listener)
        return 0;
    server.bind(listener);
    return listener->serverPort();
}

} // namespace vantrel
