#pragma once

#include "base/ControlState.h"

#include <QAbstractSocket>
#include <QString>

namespace vantrel {

// The ten socket state values the operator sees on the status indicators,
// from 0 (closed) to 9 (error).
namespace SocketState {

enum Value {
    Closed = 0,
    Open = 1,
    Listening = 2,
    ConnectionPending = 3,
    ResolvingHost = 4,
    HostResolved = 5,
    Connecting = 6,
    Connected = 7,
    PeerClosing = 8,
    Error = 9,
};

// The value for the socket's state. A socket that is unconnected after a
// failure reports why: the peer closed it (8) or the connection failed (9).
// A lookup that found the host shows 5 until the connection starts.
Value fromSocket(QAbstractSocket::SocketState state,
                 QAbstractSocket::SocketError lastError = QAbstractSocket::UnknownSocketError,
                 bool hostResolved = false);

QString indicatorText(int value);
StatusColor indicatorColor(int value);

} // namespace SocketState
} // namespace vantrel
