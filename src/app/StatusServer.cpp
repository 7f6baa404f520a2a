#include "app/StatusServer.h"

#include "app/RelayStatus.h"
#include "app/StatusReport.h"
#include "base/Clock.h"
#include "base/Listener.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QTcpServer>

namespace vantrel {

namespace {

QHttpServerResponse reply(const QByteArray &type, const QByteArray &body,
                          QHttpServerResponse::StatusCode code = QHttpServerResponse::StatusCode::Ok)
{
    QHttpServerResponse response(type, body, code);
    // A status is never stale from a cache.
    response.setHeader("Cache-Control", "no-store");
    return response;
}

} // namespace

StatusServer::StatusServer(const RelayStatus &status, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_status(status)
    , m_clock(clock)
{
    m_server.route(QStringLiteral("/health"), QHttpServerRequest::Method::Get, [this] {
        const QJsonObject health = StatusReport::healthJson(m_status, m_clock.now());
        const auto code = StatusReport::health(m_status) == StatusReport::Health::Failing
            ? QHttpServerResponse::StatusCode::ServiceUnavailable
            : QHttpServerResponse::StatusCode::Ok;
        return reply("application/json", QJsonDocument(health).toJson(QJsonDocument::Compact) + '\n', code);
    });
    m_server.route(QStringLiteral("/metrics"), QHttpServerRequest::Method::Get, [this] {
        QByteArray text = StatusReport::metrics(m_status);
        for (const auto &more : m_moreMetrics)
            text += more();
        return reply("text/plain; version=0.0.4; charset=utf-8", text);
    });
    m_server.route(QStringLiteral("/"), QHttpServerRequest::Method::Get, [this] {
        return reply("text/html; charset=utf-8", StatusReport::page(m_status, m_clock.now()));
    });
}

bool StatusServer::listen(const QHostAddress &address, quint16 port)
{
    m_port = bindListener(m_server, address, port, this, &m_error);
    return m_port != 0;
}

} // namespace vantrel
