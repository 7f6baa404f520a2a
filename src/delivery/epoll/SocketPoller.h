#pragma once

#include <QHash>
#include <QObject>
#include <vector>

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
        // A watch whose start was put off could not be started after all:
        // the watch is gone and no event of it will come.
        virtual void watchLost() = 0;

    protected:
        virtual ~Client() = default;
    };

    explicit SocketPoller(QObject *parent = nullptr);
    ~SocketPoller() override;
    Q_DISABLE_COPY_MOVE(SocketPoller)

    bool isValid() const { return m_poll >= 0; }

    // Starts watching `fd` for `events`; the key names the watch, 0 on failure.
    // A watch for reading only starts when control is back in the event loop:
    // until then nothing could handle its events anyway, and a walk that
    // opens many sessions in one go sends on without stopping for it. Should
    // it not start then, the client hears of it by watchLost().
    quint64 watch(int fd, quint32 events, Client *client);
    bool change(quint64 key, int fd, quint32 events);
    // Ends the watch. Events of it still pending are dropped, even when the
    // descriptor number comes back for another socket.
    void forget(quint64 key, int fd);

    int watchCount() const { return static_cast<int>(m_watches.size()); }
    // Whether the event loop looks at the set at all.
    bool isListening() const;

private:
    struct Watch {
        Client *client = nullptr;
        int fd = -1;
        quint32 events = 0;
        bool added = false; // in the system's set yet
    };

    bool add(quint64 key, Watch &watch);
    void addPutOff();
    void dispatch();

    int m_poll = -1;
    QSocketNotifier *m_notifier = nullptr;
    quint64 m_nextKey = 1;
    QHash<quint64, Watch> m_watches;
    int m_added = 0; // watches in the system's set
    std::vector<quint64> m_putOff;
};

} // namespace vantrel
