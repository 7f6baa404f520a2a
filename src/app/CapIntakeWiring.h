#pragma once

#include "cap/CapIntake.h"
#include "queue/QueueItem.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>

namespace vantrel {

class CapFeedPoller;
class CapPushServer;
class Core;

// CAP alerts on the road of every alert: the intake queues them in the core's
// queue, the core's automatic delivery takes them to the signs, its logs say
// what happened. Push and poll start only when asked for.
class CapIntakeWiring final : public QObject {
    Q_OBJECT
public:
    static QString tokenFile() { return QStringLiteral("MV/MVCapToken1.txt"); }
    static QString feedsFile() { return QStringLiteral("MV/MVCapFeeds1.txt"); }
    static QString settingsFile() { return QStringLiteral("MV/MVCapSettings1.txt"); }
    static QString seenFile() { return QStringLiteral("MV/MVCapSeen1.txt"); }

    explicit CapIntakeWiring(Core &core, QObject *parent = nullptr);
    ~CapIntakeWiring() override;
    Q_DISABLE_COPY_MOVE(CapIntakeWiring)

    // Reads the settings and the alerts taken before; starts the push intake
    // when given a port (0: any free one; its token made when missing) and
    // polls the feeds of the feed file. False when the push intake was asked
    // for and cannot run; the lines say why.
    bool start(const QHostAddress &address, std::optional<quint16> port);

    // The port the push intake listens on; 0 without one.
    quint16 pushPort() const;
    // The /metrics lines of CAP requests and feed polls.
    QByteArray metrics() const;

    CapIntake intake;

private:
    bool startPush(const QHostAddress &address, quint16 port);
    void startPolling();
    void handleQueued(const QueueItem &alert);
    void dispatchWaiting();
    void handleCancel(const QStringList &references);

    Core &m_core;
    std::unique_ptr<CapPushServer> m_push;
    std::unique_ptr<CapFeedPoller> m_poller;
    // Queued while a walk to the group is under way; dispatched when it has started.
    QList<QueueItem> m_waiting;
    bool m_walking = false;
    // The reference of the CAP alert the signs show now; empty for anything else.
    QString m_onSigns;
};

} // namespace vantrel
