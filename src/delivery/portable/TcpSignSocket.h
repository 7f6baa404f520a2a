#pragma once

#include "delivery/SignSocket.h"

class QTcpSocket;

namespace vantrel {

// The sign socket on QTcpSocket, for platforms without the epoll poller.
// Connections are always reported from the event loop, never before
// connectToHost returns.
class TcpSignSocket final : public SignSocket {
    Q_OBJECT
public:
    explicit TcpSignSocket(QObject *parent = nullptr);
    ~TcpSignSocket() override;
    Q_DISABLE_COPY_MOVE(TcpSignSocket)

    QAbstractSocket::SocketState state() const override;
    QAbstractSocket::SocketError error() const override { return m_error; }
    bool hostResolved() const override { return m_hostResolved; }
    bool descriptorsRanOut() const override { return m_noDescriptors; }
    QHostAddress peerAddress() const override;
    QString peerText() const override;
    void connectToHost(const QString &host, quint16 port) override;
    qint64 write(const QByteArray &data) override;
    bool flush() override;
    qint64 bytesToWrite() const override;
    QByteArray readAll() override;
    qint64 bytesAvailable() const override;
    void abort() override;

private:
    void handleStateChanged(QAbstractSocket::SocketState state);
    void handleErrorOccurred(QAbstractSocket::SocketError error);
    void newSocket();
    bool reportHostFound();

    QTcpSocket *m_socket = nullptr;
    quint64 m_session = 0; // changes with every fresh QTcpSocket
    QAbstractSocket::SocketError m_error = QAbstractSocket::UnknownSocketError;
    bool m_hostResolved = false;
    bool m_hostReported = false;
    bool m_lookingUp = false;
    bool m_noDescriptors = false;
    QByteArray m_received; // kept when the peer closes
};

} // namespace vantrel
