#include "delivery/portable/TcpSignSocket.h"

#include <QTcpSocket>

namespace vantrel {

TcpSignSocket::TcpSignSocket(QObject *parent)
    : SignSocket(parent)
{
    newSocket();
}

TcpSignSocket::~TcpSignSocket()
{
    // No signal of the dying socket reaches this half-destroyed object.
    if (m_socket)
        m_socket->disconnect(this);
}

// Each session gets a fresh QTcpSocket: events the old one still has queued
// can then never be taken for the new session's.
void TcpSignSocket::newSocket()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    ++m_session;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QAbstractSocket::stateChanged, this, &TcpSignSocket::handleStateChanged);
    connect(m_socket, &QAbstractSocket::hostFound, this, &TcpSignSocket::reportHostFound);
    connect(m_socket, &QAbstractSocket::connected, this, &SignSocket::connected);
    connect(m_socket, &QIODevice::readyRead, this, [this] {
        m_received.append(m_socket->readAll());
        Q_EMIT readyRead();
    });
    // A session ends through errorOccurred (the peer closing is one), which
    // reports the end in the order the epoll kind does.
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &TcpSignSocket::handleErrorOccurred);
}

// QTcpSocket tells of the found host only once it is connecting; the sessions
// see it, as from the epoll kind, while the lookup state still holds.
bool TcpSignSocket::reportHostFound()
{
    if (m_hostReported)
        return true;
    m_hostReported = true;
    m_hostResolved = true;
    m_lookingUp = true;
    const quint64 session = m_session;
    Q_EMIT hostFound();
    m_lookingUp = false;
    return session == m_session;
}

QAbstractSocket::SocketState TcpSignSocket::state() const
{
    if (m_lookingUp)
        return QAbstractSocket::HostLookupState;
    // A peer that closed leaves the socket closing for a moment; the session
    // sees it closed, as the epoll kind reports it.
    const QAbstractSocket::SocketState s = m_socket->state();
    return s == QAbstractSocket::ClosingState ? QAbstractSocket::UnconnectedState : s;
}

QHostAddress TcpSignSocket::peerAddress() const
{
    return state() == QAbstractSocket::ConnectedState ? m_socket->peerAddress() : QHostAddress();
}

QString TcpSignSocket::peerText() const
{
    return state() == QAbstractSocket::ConnectedState ? m_socket->peerAddress().toString() : QString();
}

void TcpSignSocket::connectToHost(const QString &host, quint16 port)
{
    abort();
    m_error = QAbstractSocket::UnknownSocketError;
    m_hostResolved = false;
    m_hostReported = false;
    m_noDescriptors = false;
    m_socket->connectToHost(host, port);
}

qint64 TcpSignSocket::write(const QByteArray &data)
{
    if (state() != QAbstractSocket::ConnectedState)
        return -1;
    return m_socket->write(data);
}

bool TcpSignSocket::flush()
{
    if (state() == QAbstractSocket::ConnectedState)
        m_socket->flush();
    return m_socket->bytesToWrite() == 0;
}

qint64 TcpSignSocket::bytesToWrite() const
{
    return m_socket->bytesToWrite();
}

QByteArray TcpSignSocket::readAll()
{
    m_received.append(m_socket->readAll());
    QByteArray data;
    data.swap(m_received);
    return data;
}

qint64 TcpSignSocket::bytesAvailable() const
{
    return m_received.size() + m_socket->bytesAvailable();
}

void TcpSignSocket::abort()
{
    const QAbstractSocket::SocketState before = state();
    m_received.clear();
    m_error = QAbstractSocket::UnknownSocketError;
    m_hostResolved = false;
    m_noDescriptors = false;
    if (before == QAbstractSocket::UnconnectedState && m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    newSocket();
    const quint64 session = m_session;
    Q_EMIT stateChanged(QAbstractSocket::UnconnectedState);
    if (before == QAbstractSocket::ConnectedState && session == m_session)
        Q_EMIT disconnected();
}

void TcpSignSocket::handleStateChanged(QAbstractSocket::SocketState s)
{
    if (s == QAbstractSocket::ConnectingState && !reportHostFound())
        return;
    if (s == QAbstractSocket::ConnectingState)
        m_hostResolved = false;
    if (s == QAbstractSocket::ClosingState)
        return;
    Q_EMIT stateChanged(s);
}

void TcpSignSocket::handleErrorOccurred(QAbstractSocket::SocketError e)
{
    const bool wasConnected = m_socket->state() == QAbstractSocket::ConnectedState
        || m_socket->state() == QAbstractSocket::ClosingState;
    // What arrived before the end is handed over first.
    const QByteArray last = m_socket->readAll();
    newSocket();
    m_error = e;
    // Qt reports a socket it could not make, for want of descriptors or
    // buffers, as a resource error before any connection.
    m_noDescriptors = !wasConnected && e == QAbstractSocket::SocketResourceError;
    // Handlers may start a new session; the old one then reports no more.
    const quint64 session = m_session;
    if (!last.isEmpty()) {
        m_received.append(last);
        Q_EMIT readyRead();
    }
    if (session == m_session)
        Q_EMIT stateChanged(QAbstractSocket::UnconnectedState);
    if (session == m_session)
        Q_EMIT errorOccurred(e);
    if (wasConnected && session == m_session)
        Q_EMIT disconnected();
}

} // namespace vantrel
