/*
 * Maps a Qt socket state, its last error and whether the host lookup succeeded onto the ten
 * indicator values. It also turns each value into the text and color the status indicator shows.
 * indicatorText and indicatorColor take a plain int, so a value outside 0 to 9 still gets an
 * answer: an empty text and red.
 */
#include "base/SocketState.h"

namespace vantrel::SocketState {

Value fromSocket(QAbstractSocket::SocketState state, QAbstractSocket::SocketError lastError,
                 bool hostResolved)
{
    switch (state) {
    case QAbstractSocket::UnconnectedState:
        // UnknownSocketError is the default and counts as no error. RemoteHostClosedError reads as
        // the peer ending the connection (8), any other error as a failure (9), and no error as
        // Closed (0).
        if (lastError == QAbstractSocket::RemoteHostClosedError)
            return PeerClosing;
        if (lastError != QAbstractSocket::UnknownSocketError)
            return Error;
        return Closed;
    case QAbstractSocket::HostLookupState:
        return hostResolved ? HostResolved : ResolvingHost;
    case QAbstractSocket::ConnectingState:
        return Connecting;
    case QAbstractSocket::ConnectedState:
        return Connected;
    case QAbstractSocket::BoundState:
        return Open;
    case QAbstractSocket::ListeningState:
        return Listening;
    case QAbstractSocket::ClosingState:
        return PeerClosing;
    }
    // Reached only for a state value that none of the cases above names; it is shown as an error.
    return Error;
}

QString indicatorText(int value)
{
    switch (value) {
    case Closed:
        return QStringLiteral("Default Closed");
    case Open:
        return QStringLiteral("Open");
    case Listening:
        return QStringLiteral("Listening");
    // No words for this value; its indicator is still yellow.
    case ConnectionPending:
        return QString();
    case ResolvingHost:
        return QStringLiteral("Resolving Host");
    case HostResolved:
        return QStringLiteral("Host Resolved");
    case Connecting:
        return QStringLiteral("Connecting");
    case Connected:
        return QStringLiteral("Connected");
    case PeerClosing:
        return QStringLiteral("Peer is Closing the Connection");
    case Error:
        return QStringLiteral("Error");
    default:
        return QString();
    }
}

StatusColor indicatorColor(int value)
{
    switch (value) {
    case Open:
    case Connected:
        return StatusColor::Green;
    case Listening:
    case ConnectionPending:
    case ResolvingHost:
    case HostResolved:
    case Connecting:
        return StatusColor::Yellow;
    // Closed, PeerClosing, Error and any value outside 0 to 9 fall here.
    default:
        return StatusColor::Red;
    }
}

} // namespace vantrel::SocketState
