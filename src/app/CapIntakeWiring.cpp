/*
 * Connects the CAP intake to the core. Alerts that the intake queues are held in m_waiting while
 * automatic delivery walks the group, and are handed to dispatchAlert once the walk stops. The
 * reference of the item last dispatched to the signs is kept in m_onSigns, so a cancel naming it
 * closes it at once through the duration timer. start loads the settings and the alerts seen
 * before, then creates the push server and the feed poller, each only when asked for; both are
 * owned here, and metrics reads their result counters.
 */
#include "app/CapIntakeWiring.h"

#include "app/Core.h"
#include "app/StatusReport.h"
#include "base/TextFile.h"
#include "cap/CapFeedPoller.h"
#include "cap/CapPushServer.h"
#include "cap/CapToken.h"

namespace vantrel {

CapIntakeWiring::CapIntakeWiring(Core &core, QObject *parent)
    : QObject(parent)
    , intake(core.clock(), core.incomingBuffer, core.folder().path(seenFile()))
    , m_core(core)
{
    connect(&intake, &CapIntake::statusLine, &core, &Core::reportStatusLine);
    connect(&intake, &CapIntake::errorLine, &core, &Core::reportFailure);
    // Connected before handleQueued, so the core notes the alert before it is dispatched; Qt calls
    // slots in the order they were connected.
    connect(&intake, &CapIntake::alertQueued, &core, &Core::noteAlertQueued);
    connect(&intake, &CapIntake::alertQueued, this, &CapIntakeWiring::handleQueued);
    connect(&intake, &CapIntake::cancelReceived, this, &CapIntakeWiring::handleCancel);
    // As the serial port is not read during a walk, a CAP alert waits for the walk to start every sign.
    connect(&core.automaticDelivery, &AutomaticDelivery::groupWalkChanged, this, [this](bool walking) {
        m_walking = walking;
        if (!walking)
            dispatchWaiting();
    });
    connect(&core.automaticDelivery, &AutomaticDelivery::headDispatched, this,
            [this](const QueueItem &item) { m_onSigns = item.reference; });
    // Once the closing command is queued, a later cancel finds nothing on the signs to close.
    connect(&core.durationTimer, &DurationTimer::closingCommandQueued, this, [this] { m_onSigns.clear(); });
}

CapIntakeWiring::~CapIntakeWiring() = default;

bool CapIntakeWiring::start(const QHostAddress &address, std::optional<quint16> port)
{
    const std::optional<QString> settings = TextFile::readWhole(m_core.folder().path(settingsFile()));
    intake.setSettings(CapSettings::read(settings.value_or(QString())));
    intake.load();
    // No port means push was not asked for, which counts as success; polling starts either way, so
    // the result speaks for the push intake alone.
    const bool pushing = !port || startPush(address, *port);
    startPolling();
    return pushing;
}

bool CapIntakeWiring::startPush(const QHostAddress &address, quint16 port)
{
    const QString tokenPath = m_core.folder().path(tokenFile());
    const CapToken::Loaded token = CapToken::loadOrMake(tokenPath);
    if (token.made)
        m_core.reportStatusLine(
            QStringLiteral("A new CAP push token was written to %1 (readable by its owner only).")
                .arg(InstallFolder::display(tokenPath)));
    if (token.token.isEmpty()) {
        m_core.reportFailure(QStringLiteral("**ERROR-The CAP push intake is off: ") + token.problem
                             + QLatin1Char('.'));
        return false;
    }
    m_push = std::make_unique<CapPushServer>(intake, m_core.clock(), token.token);
    connect(m_push.get(), &CapPushServer::statusLine, &m_core, &Core::reportStatusLine);
    connect(m_push.get(), &CapPushServer::errorLine, &m_core, &Core::reportFailure);
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
        : address.toString();
    if (!m_push->listen(address, port)) {
        m_core.reportFailure(QStringLiteral("**ERROR-The CAP push intake cannot listen on %1 port %2: %3.")
                                 .arg(address.toString())
                                 .arg(port)
                                 .arg(m_push->error()));
        // Dropping the server makes pushPort return 0 and leaves the request counters empty.
        m_push.reset();
        return false;
    }
    m_core.reportStatusLine(
        QStringLiteral("CAP push intake on http://%1:%2/cap").arg(host).arg(m_push->port()));
    return true;
}

void CapIntakeWiring::startPolling()
{
    const std::optional<QString> feeds = TextFile::readWhole(m_core.folder().path(feedsFile()));
    // With no feed file, or one that cannot be read, there is no poller and no error line.
    if (!feeds)
        return;
    m_poller = std::make_unique<CapFeedPoller>(intake, m_core.clock());
    connect(m_poller.get(), &CapFeedPoller::statusLine, &m_core, &Core::reportStatusLine);
    connect(m_poller.get(), &CapFeedPoller::errorLine, &m_core, &Core::reportFailure);
    // Each problem becomes its own error line; the poller is started even when problems were
    // reported.
    for (const QString &problem : m_poller->setFeeds(*feeds))
        m_core.reportFailure(QStringLiteral("**ERROR-") + InstallFolder::display(feedsFile())
                             + QStringLiteral(": ") + problem);
    m_poller->start();
}

quint16 CapIntakeWiring::pushPort() const
{
    return m_push ? m_push->port() : 0;
}

namespace {

// Writes the family header, then one line per key in the map's sorted key order. For example, key
// "ok" with 3 gives vantrel_cap_requests_total{result="ok"} 3.
void counters(QByteArray &out, const char *name, const char *help, const QMap<QString, quint64> &counts)
{
    StatusReport::family(out, name, "counter", help);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out += QByteArray(name) + "{result=\"" + StatusReport::labelValue(it.key()) + "\"} "
            + QByteArray::number(it.value()) + '\n';
}

} // namespace

QByteArray CapIntakeWiring::metrics() const
{
    QByteArray out;
    counters(out, "vantrel_cap_requests_total", "CAP alerts pushed, by how they were answered.",
             m_push ? m_push->results() : QMap<QString, quint64>());
    counters(out, "vantrel_cap_feed_polls_total", "CAP feed polls, by how they ended.",
             m_poller ? m_poller->results() : QMap<QString, quint64>());
    return out;
}

void CapIntakeWiring::handleQueued(const QueueItem &alert)
{
    m_waiting.append(alert);
    dispatchWaiting();
}

void CapIntakeWiring::dispatchWaiting()
{
    // Alerts go out in the order they arrived. m_walking is checked before each one, so if a
    // dispatch makes groupWalkChanged(true) arrive before it returns, the rest stay queued.
    while (!m_walking && !m_waiting.isEmpty())
        m_core.automaticDelivery.dispatchAlert(m_waiting.takeFirst());
}

void CapIntakeWiring::handleCancel(const QStringList &references)
{
    // A cancel is ignored unless its references include the one now on the signs.
    if (m_onSigns.isEmpty() || !references.contains(m_onSigns))
        return;
    m_core.reportStatusLine(
        QStringLiteral("CAP alert cancelled while on the signs: the closing command is queued."));
    m_onSigns.clear();
    // Its countdown closes nothing more.
    if (m_core.durationTimer.isRunning())
        m_core.durationTimer.stopTimer();
    // Called whether or not the countdown was running, so the closing command is queued in both
    // cases.
    m_core.durationTimer.expire();
}

} // namespace vantrel
