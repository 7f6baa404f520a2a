#pragma once

// Linux only; the portable build uses TcpSignSocket.
#if !defined(VANTREL_PORTABLE_SOCKETS)

#include <QHash>
#include <QObject>

class QSocketNotifier;

namespace vantrel {

// Readiness of many sockets behind one descriptor and one notifier. A walk
// keeps up to 250 sessions open; watching each with a notifier of its own
// would make every pass of the event loop look at all of them.
class SocketPoller final : public QObject {
    Q_OBJECT
public:
    enum Event : quint32 {
        Readable = 0x1,
        Writable = 0x2,
        Failed = 0x4, // error or hang-up; always reported
    };

    class Client {
    public:
        virtual void socketEvent(quint32 events) = 0;

    protected:
        virtual ~Client() = default;
    };

    explicit SocketPoller(QObject *parent = nullptr);
    ~SocketPoller() override;
    Q_DISABLE_COPY_MOVE(SocketPoller)

    bool isValid() const { return m_poll >= 0; }

    // Starts watching `fd` for `events`; the key names the watch, 0 on failure.
    quint64 watch(int fd, quint32 events, Client *client);
    bool change(quint64 key, int fd, quint32 events);
    // Ends the watch. Events of it still pending are dropped, even when the
    // descriptor number comes back for another socket.
    void forget(quint64 key, int fd);

    int watchCount() const { return static_cast<int>(m_clients.size()); }

private:
    void dispatch();

    int m_poll = -1;
    QSocketNotifier *m_notifier = nullptr;
    quint64 m_nextKey = 1;
    QHash<quint64, Client *> m_clients;
};

} // namespace vantrel

#endif
