#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>

namespace vantrel {

// The client socket of one sign session, with states and errors in the terms
// of QAbstractSocket. Two kinds exist: plain non-blocking sockets under one
// epoll poller (Linux) and one on QTcpSocket for every other platform; the
// sessions cannot tell them apart.
class SignSocket : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QAbstractSocket::SocketState state() const = 0;
    // Why the latest session failed; UnknownSocketError while none did.
    virtual QAbstractSocket::SocketError error() const = 0;
    // The host name was just resolved and the connection is not started yet.
    virtual bool hostResolved() const = 0;
    // The latest session could not even make its socket: the process is out
    // of file descriptors. No fault of the sign's.
    virtual bool descriptorsRanOut() const = 0;
    // The peer while connected; null or empty otherwise.
    virtual QHostAddress peerAddress() const = 0;
    virtual QString peerText() const = 0;

    // Starts a session; an open one is ended first. Host names are resolved
    // without blocking, address texts are used as they are.
    virtual void connectToHost(const QString &host, quint16 port) = 0;
    // As connectToHost; a connection made before this returns takes
    // `firstBytes` along, as a write() right after would. True when it did:
    // only then are they on their way.
    virtual bool connectAndWrite(const QString &host, quint16 port, const QByteArray &firstBytes)
    {
        Q_UNUSED(firstBytes);
        connectToHost(host, port);
        return false;
    }
    // Queues the bytes and sends what the system takes at once; -1 when not
    // connected.
    virtual qint64 write(const QByteArray &data) = 0;
    // Sends what is still queued, as far as the system takes it without
    // waiting. True when nothing is left.
    virtual bool flush() = 0;
    virtual qint64 bytesToWrite() const = 0;
    // Everything received since the last read, also after the peer closed.
    virtual QByteArray readAll() = 0;
    virtual qint64 bytesAvailable() const = 0;
    // Ends the session at once: what is still queued is dropped, what was
    // received is dropped, the state becomes unconnected and the error is cleared.
    virtual void abort() = 0;

Q_SIGNALS:
    void stateChanged(QAbstractSocket::SocketState state);
    void hostFound();
    void connected();
    void readyRead();
    void disconnected();
    void errorOccurred(QAbstractSocket::SocketError error);
};

// Makes the sockets of one delivery path; on Linux they share one poller.
// The maker must outlive its sockets. Each kind of socket brings its own maker,
// built with it.
class SignSocketMaker final {
public:
    SignSocketMaker();
    ~SignSocketMaker();
    Q_DISABLE_COPY_MOVE(SignSocketMaker)

    SignSocket *create(QObject *parent = nullptr);
    // Which kind this build makes: "epoll" or "QTcpSocket".
    static const char *kind();

private:
    // What the sockets of the maker share, as the kind needs it.
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};

} // namespace vantrel
