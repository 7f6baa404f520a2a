#include "app/StatusServer.h"

#include "app/RelayStatus.h"
#include "app/StatusReport.h"
#include "base/Clock.h"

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
        return reply("text/plain; version=0.0.4; charset=utf-8", StatusReport::metrics(m_status));
    });
    m_server.route(QStringLiteral("/"), QHttpServerRequest::Method::Get, [this] {
        return reply("text/html; charset=utf-8", StatusReport::page(m_status, m_clock.now()));
    });
}

bool StatusServer::listen(const QHostAddress &address, quint16 port)
{
    // Our own listener, so a port in use is said in so many words.
    auto *listener = new QTcpServer(this);
    if (!listener->listen(address, port)) {
        m_error = listener->errorString();
        delete listener;
        return false;
    }
    m_server.bind(listener);
    m_port = listener->serverPort();
    m_error.clear();
    return true;
}

} // namespace vantrel
