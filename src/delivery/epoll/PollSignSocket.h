#pragma once

#include "delivery/SignSocket.h"
#include "delivery/epoll/SocketPoller.h"

#include <QHostAddress>
#include <QList>

class QHostInfo;

namespace vantrel {

// The sign socket as a plain non-blocking TCP socket watched through the
// path's epoll poller. A connection that the system completes at once (a
// sign on the local network usually does) is reported before connectToHost
// returns, so a walk only waits for signs that are really slow.
class PollSignSocket final : public SignSocket, private SocketPoller::Client {
    Q_OBJECT
public:
    PollSignSocket(SocketPoller &poller, QObject *parent = nullptr);
    ~PollSignSocket() override;
    Q_DISABLE_COPY_MOVE(PollSignSocket)

    QAbstractSocket::SocketState state() const override { return m_state; }
    QAbstractSocket::SocketError error() const override { return m_error; }
    bool hostResolved() const override { return m_hostResolved; }
    bool descriptorsRanOut() const override { return m_noDescriptors; }
    QHostAddress peerAddress() const override
    {
        return m_state == QAbstractSocket::ConnectedState ? m_peer : QHostAddress();
    }
    QString peerText() const override
    {
        return m_state == QAbstractSocket::ConnectedState ? m_peerText : QString();
    }
    void connectToHost(const QString &host, quint16 port) override;
    bool connectAndWrite(const QString &host, quint16 port, const QByteArray &firstBytes) override;
    qint64 write(const QByteArray &data) override;
    bool flush() override;
    qint64 bytesToWrite() const override { return m_writeBuffer.size(); }
    QByteArray readAll() override;
    qint64 bytesAvailable() const override { return m_readBuffer.size(); }
    void abort() override;

private:
    void socketEvent(quint32 events) override;
    void watchLost() override;
    void lookUp(const QString &host);
    void lookedUp(const QHostInfo &info);
    void connectToNextAddress();
    int pendingConnection();
    int connectionError();
    void testConnection(bool failed);
    int sendFirstBytes();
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
    bool m_noDescriptors = false;
    quint16 m_port = 0;
    QList<QHostAddress> m_addresses; // still to try
    QHostAddress m_attempt;
    QHostAddress m_peer;
    QString m_peerText;
    // A slot goes on talking to the same sign: its address is read and
    // written out once, not at every session.
    struct Literal {
        QString host;
        QHostAddress address; // null when the host is a name
        QString text;
    } m_literal;
    static Literal readLiteral(const QString &host);
    QByteArray m_readBuffer;
    QByteArray m_writeBuffer;
    // Only while connectAndWrite runs: a connection found made takes them.
    QByteArray m_firstBytes;
    bool m_firstBytesSent = false; // by the connection now open
};

} // namespace vantrel
