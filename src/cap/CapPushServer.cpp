/*
 * Serves POST /cap: each request passes through answer, which checks in turn the method, the
 * bearer token, the body size and the content type, then hands the body to CapIntake::take and
 * turns the outcome into an HTTP status with a one-line JSON body. Each answer adds one to its
 * result name in m_results, refusals through refuse. Only a queued alert gets 202, so a sender
 * treats that as the acknowledgement. Lines about refused tokens are limited by the injected
 * clock.
 */
#include "cap/CapPushServer.h"

#include "base/Clock.h"
#include "base/Listener.h"
#include "cap/CapAlert.h"
#include "cap/CapIntake.h"
#include "cap/CapToken.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

namespace vantrel {

namespace {

// Header names are matched in any case and the first match wins; an absent header gives an empty
// value, which then fails the Bearer or XML checks.
QByteArray header(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

// The code is cast to a status code unchecked, so callers pass real HTTP codes only.
QHttpServerResponse json(const QJsonObject &object, int code)
{
    return QHttpServerResponse("application/json",
                               QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n',
                               static_cast<QHttpServerResponse::StatusCode>(code));
}

// Parameters after ';' are dropped, e.g. "Application/CAP+XML; charset=utf-8" becomes
// "application/cap+xml" and is taken; an absent header gives an empty type and is refused.
bool isXmlType(const QByteArray &contentType)
{
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type == "application/cap+xml" || type == "application/xml" || type == "text/xml";
}

} // namespace

CapPushServer::CapPushServer(CapIntake &intake, Clock &clock, const QByteArray &token, QObject *parent)
    : QObject(parent)
    , m_intake(intake)
    , m_clock(clock)
    , m_token(token)
{
    // The route names no method, so answer itself refuses anything but POST.
    m_server.route(QStringLiteral("/cap"),
                   [this](const QHttpServerRequest &request) { return answer(request); });
}

// bindListener gives the bound port, or 0 with m_error set; asking for port 0 stores the free port
// actually taken.
bool CapPushServer::listen(const QHostAddress &address, quint16 port)
{
    m_port = bindListener(m_server, address, port, this, &m_error);
    return m_port != 0;
}

bool CapPushServer::authorized(const QHttpServerRequest &request) const
{
    // The scheme must be exactly "Bearer " with that case and one space; what follows is trimmed
    // before the comparison.
    const QByteArray given = header(request, "Authorization");
    const QByteArray scheme = "Bearer ";
    if (!given.startsWith(scheme))
        return false;
    // sameSecret never matches an empty token, so with no token configured every request is
    // refused here.
    return CapToken::sameSecret(given.mid(scheme.size()).trimmed(), m_token);
}

QHttpServerResponse CapPushServer::refuse(const char *result, int code, const QString &reason)
{
    ++m_results[QLatin1String(result)];
    return json({ { QStringLiteral("error"), reason } }, code);
}

QHttpServerResponse CapPushServer::answer(const QHttpServerRequest &request)
{
    // Token, size and type are checked only after the method, and size and type only after the
    // token, so a caller without the token learns nothing past 401.
    if (request.method() != QHttpServerRequest::Method::Post) {
        QHttpServerResponse response
            = refuse("method_not_allowed", 405, QStringLiteral("only POST is taken"));
        response.setHeader("Allow", "POST");
        return response;
    }
    if (!authorized(request)) {
        // A caller guessing (or misconfigured) fills no error log: one line a minute.
        const QDateTime now = m_clock.now();
        // The first refusal always logs; refusals at 0 s, 30 s and 60 s log the first and the
        // third.
        if (!m_lastUnauthorizedLine.isValid() || m_lastUnauthorizedLine.secsTo(now) >= 60) {
            m_lastUnauthorizedLine = now;
            Q_EMIT errorLine(QStringLiteral("**ERROR-CAP push refused from %1: no valid token")
                                 .arg(request.remoteAddress().toString()));
        }
        QHttpServerResponse response
            = refuse("unauthorized", 401, QStringLiteral("a valid bearer token is needed"));
        response.setHeader("WWW-Authenticate", "Bearer");
        return response;
    }
    // The limit is in bytes; the message gives it in whole KiB, rounded down.
    if (request.body().size() > CapAlert::MaximumDocumentBytes)
        return refuse("too_large", 413,
                      QStringLiteral("the alert is over %1 KiB").arg(CapAlert::MaximumDocumentBytes / 1024));
    if (!isXmlType(header(request, "Content-Type")))
        return refuse("unsupported_type", 415,
                      QStringLiteral("the alert must be sent as application/cap+xml"));

    // No codes are passed, so the alert is taken for every area.
    const CapIntake::Outcome outcome = m_intake.take(request.body());
    using Result = CapIntake::Outcome::Result;
    switch (outcome.result) {
    case Result::Queued:
        ++m_results[QStringLiteral("queued")];
        return json({ { QStringLiteral("identifier"), outcome.identifier },
                      { QStringLiteral("item"), static_cast<qint64>(outcome.item) } },
                    202);
    case Result::Duplicate:
        ++m_results[QStringLiteral("duplicate")];
        // A duplicate answers 200 without its identifier; the sender need not send it again.
        return json({ { QStringLiteral("duplicate"), true } }, 200);
    case Result::Skipped:
        ++m_results[QStringLiteral("skipped")];
        return json({ { QStringLiteral("identifier"), outcome.identifier },
                      { QStringLiteral("skipped"), outcome.reason } },
                    200);
    case Result::Cancelled:
        ++m_results[QStringLiteral("cancelled")];
        return json(
            { { QStringLiteral("identifier"), outcome.identifier }, { QStringLiteral("cancelled"), true } },
            200);
    // 503 says the alert was not taken and nothing was queued, unlike the 200 answers.
    case Result::NotKept:
        Q_EMIT errorLine(QStringLiteral("**ERROR-CAP push refused (") + outcome.identifier
                         + QStringLiteral("): ") + outcome.reason + QLatin1Char('.'));
        return refuse("not_kept", 503, outcome.reason);
    case Result::Invalid:
        break;
    }
    // Reached for Invalid only; it goes to the status line, not the error log, and answers 400.
    Q_EMIT statusLine(QStringLiteral("CAP push refused: ") + outcome.reason + QLatin1Char('.'));
    return refuse("invalid", 400, outcome.reason);
}

} // namespace vantrel
