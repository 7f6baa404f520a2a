#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QHttpServer>
#include <QMap>
#include <QObject>

class QHttpServerRequest;
class QHttpServerResponse;

namespace vantrel {

class CapIntake;
class Clock;

// POST /cap: a CAP alert pushed over HTTP by a caller with the token. The
// answer 202 is the acknowledgement: it is sent once the alert is in the
// queue's journal on disk.
class CapPushServer final : public QObject {
    Q_OBJECT
public:
    CapPushServer(CapIntake &intake, Clock &clock, const QByteArray &token, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(CapPushServer)

    // True when it listens; otherwise `error()` says why. Port 0 takes a free one.
    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }

    // Requests by how they were answered: queued, duplicate, skipped,
    // cancelled, unauthorized, too_large, unsupported_type, invalid,
    // method_not_allowed, not_kept.
    const QMap<QString, quint64> &results() const { return m_results; }

Q_SIGNALS:
    void statusLine(const QString &line);
    void errorLine(const QString &line);

private:
    QHttpServerResponse answer(const QHttpServerRequest &request);
    QHttpServerResponse refuse(const char *result, int code, const QString &reason);
    bool authorized(const QHttpServerRequest &request) const;

    CapIntake &m_intake;
    Clock &m_clock;
    QByteArray m_token;
    QHttpServer m_server;
    quint16 m_port = 0;
    QString m_error;
    QMap<QString, quint64> m_results;
    QDateTime m_lastUnauthorizedLine;
};

} // namespace vantrel
