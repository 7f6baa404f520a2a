#pragma once

#include "delivery/SocketPoller.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QHostInfo;

namespace vantrel {

// The client socket of one sign session: a plain non-blocking TCP socket
// watched through the path's poller, with states and errors in the terms of
// QAbstractSocket. A connection that the system completes at once (a sign on
// the local network usually does) is reported before connectToHost returns,
// so a walk only waits for signs that are really slow.
class SignSocket final : public QObject, private SocketPoller::Client {
    Q_OBJECT
public:
    explicit SignSocket(SocketPoller &poller, QObject *parent = nullptr);
    ~SignSocket() override;
    Q_DISABLE_COPY_MOVE(SignSocket)

    QAbstractSocket::SocketState state() const { return m_state; }
    // Why the latest session failed; UnknownSocketError while none did.
    QAbstractSocket::SocketError error() const { return m_error; }
    // The host name was just resolved and the connection is not started yet.
    bool hostResolved() const { return m_hostResolved; }
    // The peer while connected; null otherwise.
    QHostAddress peerAddress() const
    {
        return m_state == QAbstractSocket::ConnectedState ? m_peer : QHostAddress();
    }
    QString peerText() const { return m_state == QAbstractSocket::ConnectedState ? m_peerText : QString(); }

    // Starts a session; an open one is ended first. Host names are resolved
    // without blocking, address texts are used as they are.
    void connectToHost(const QString &host, quint16 port);
    // Queues the bytes and sends what the system takes at once; -1 when not
    // connected.
    qint64 write(const QByteArray &data);
    // Sends what is still queued, as far as the system takes it without
    // waiting. True when nothing is left.
    bool flush();
    qint64 bytesToWrite() const { return m_writeBuffer.size(); }
    // Everything received since the last read, also after the peer closed.
    QByteArray readAll();
    qint64 bytesAvailable() const { return m_readBuffer.size(); }
    // Ends the session at once: what is still queued is dropped, what was
    // received is dropped, the state becomes unconnected and the error is cleared.
    void abort();

Q_SIGNALS:
    void stateChanged(QAbstractSocket::SocketState state);
    void hostFound();
    void connected();
    void readyRead();
    void disconnected();
    void errorOccurred(QAbstractSocket::SocketError error);

private:
    void socketEvent(quint32 events) override;
    void lookedUp(const QHostInfo &info);
    void connectToNextAddress();
    void testConnection(bool failed);
    void becomeConnected();
    void fail(QAbstractSocket::SocketError error);
    void readIncoming();
    void sendQueued();
    void watchFor(quint32 events);
    void closeDescriptor();
    bool setState(QAbstractSocket::SocketState state);

    SocketPoller &m_poller;
    int m_fd = -1;
    quint64 m_watchKey = 0;
    quint32 m_watching = 0;
    quint64 m_session = 0; // changes whenever a session starts or ends
    int m_lookupId = -1;
    QAbstractSocket::SocketState m_state = QAbstractSocket::UnconnectedState;
    QAbstractSocket::SocketError m_error = QAbstractSocket::UnknownSocketError;
    QAbstractSocket::SocketError m_connectError = QAbstractSocket::UnknownSocketError;
    bool m_hostResolved = false;
    quint16 m_port = 0;
    QList<QHostAddress> m_addresses; // still to try
    QHostAddress m_attempt;
    QHostAddress m_peer;
    QString m_peerText;
    QByteArray m_readBuffer;
    QByteArray m_writeBuffer;
};

} // namespace vantrel
