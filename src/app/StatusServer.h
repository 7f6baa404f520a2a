#pragma once

#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <functional>
#include <vector>

namespace vantrel {

class Clock;
class RelayStatus;

// The read-only status endpoint: /health, /metrics and a status page, served
// on the event thread from the relay's status as it is at each request.
class StatusServer final : public QObject {
    Q_OBJECT
public:
    StatusServer(const RelayStatus &status, Clock &clock, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(StatusServer)

    // True when it listens; otherwise `error()` says why. Port 0 takes a free one.
    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }
    // Lines a part beside the core adds to /metrics, asked at each request.
    void addMetrics(std::function<QByteArray()> more) { m_moreMetrics.push_back(std::move(more)); }

private:
    const RelayStatus &m_status;
    Clock &m_clock;
    QHttpServer m_server;
    quint16 m_port = 0;
    QString m_error;
    std::vector<std::function<QByteArray()>> m_moreMetrics;
};

} // namespace vantrel
