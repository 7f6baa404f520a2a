#pragma once

#include "app/StatusReport.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <functional>
#include <vector>

namespace vantrel {

class Clock;
class RelayStatus;

// The read-only status endpoint: /health, /metrics and a status page, served
// on the event thread from the relay's status as it is at each request. It
// speaks just enough HTTP/1.1 for a browser, curl and Prometheus, and nothing a
// stranger on the port could use to hold memory or connections: GET and HEAD
// only, a bounded request head, no body, and a time limit on every request.
class StatusServer final : public QObject {
    Q_OBJECT
public:
    // Request line and headers together; a longer head is refused unread.
    static constexpr int MaxHeadBytes = 4096;
    // A connection must complete a request this long after it opened or was
    // last answered, or it is closed.
    static constexpr int DefaultIdleTimeoutMs = 10000;
    // Connections open at once; one more is closed at once.
    static constexpr int MaxConnections = 64;

    StatusServer(const RelayStatus &status, Clock &clock, QObject *parent = nullptr);
    ~StatusServer() override;
    Q_DISABLE_COPY_MOVE(StatusServer)

    // True when it listens; otherwise `error()` says why. Port 0 takes a free one.
    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_listener.serverPort(); }
    QString error() const { return m_error; }
    int openConnections() const { return m_connections; }
    // Lines a part beside the core adds to /metrics, asked at each request.
    void addMetrics(std::function<QByteArray()> more) { m_moreMetrics.push_back(std::move(more)); }
    // The version and start time /metrics shows; none unless set.
    void setProcessFacts(const StatusReport::ProcessFacts &facts) { m_process = facts; }

    struct Response {
        int status = 200;
        QByteArray type;
        QByteArray body;
        QByteArray extraHeaders; // whole lines, each ending CR LF
    };
    // The answer to one request head (request line and headers, without the
    // empty line that ends it), as the connection writes it.
    Response respond(const QByteArray &head, bool *keepAlive) const;

private:
    class Connection;
    void handleNewConnection();

    const RelayStatus &m_status;
    Clock &m_clock;
    QTcpServer m_listener;
    QString m_error;
    StatusReport::ProcessFacts m_process;
    std::vector<std::function<QByteArray()>> m_moreMetrics;
    int m_connections = 0;
};

} // namespace vantrel
