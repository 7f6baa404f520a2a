/*
 * Creates a TCP listener under a parent and reports why it failed; `error` must not be null,
 * because it is written on both paths.
 */
#include "base/Listener.h"

#include <QHostAddress>
#include <QTcpServer>

namespace vantrel {

QTcpServer *listenOn(const QHostAddress &address, quint16 port, QObject *parent, QString *error)
{
    auto *listener = new QTcpServer(parent);
    if (listener->listen(address, port)) {
        error->clear();
        return listener;
    }
    *error = listener->errorString();
    // Deleted on failure, so the parent keeps no dead listener.
    delete listener;
    return nullptr;
}

} // namespace vantrel
