#include "delivery/DeliverySession.h"

#include "base/Clock.h"
#include "base/TextFile.h"
#include "delivery/DeliveryPathConfig.h"
#include "delivery/DeliveryResult.h"
#include "delivery/SignSocket.h"
#include "delivery/SlotPool.h"
#include "delivery/SocketState.h"
#include "logs/Logs.h"
#include "logs/StatusLog.h"
#include "recipients/RecipientEntry.h"

#include <QStringBuilder>
#include <algorithm>
#include <utility>

namespace vantrel {

namespace {

constexpr quint16 SignPort = 2000;
// State and session lines a first or retry session writes at most.
constexpr int LinesPerSession = 6;

} // namespace

DeliverySession::DeliverySession(const DeliveryPathConfig &config, Clock &clock, Logs &logs, SlotPool &pool,
                                 RetryCoordinator &retries, TextState &indicator, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_clock(clock)
    , m_logs(logs)
    , m_pool(pool)
    , m_retries(retries)
    , m_indicator(indicator)
{
    connect(&pool, &SlotPool::socketStateChanged, this, &DeliverySession::handleStateChange);
    connect(&pool, &SlotPool::replyArrived, this, &DeliverySession::handleReplyArrived);
    connect(&pool, &SlotPool::noConnectTimedOut, this, &DeliverySession::handleNoConnectTimeout);
    connect(&pool, &SlotPool::closeTimedOut, this, &DeliverySession::handleCloseTimeout);
    // Room for the lines of a walk to every slot, written to once now: growing
    // it on the road would stop the walk for page faults at every new page.
    m_heldLines.resize(size_t(SlotPool::SlotCount) * LinesPerSession);
    m_heldLines.clear();
}

QString DeliverySession::stamp()
{
    // Reading the date and time is dear and a walk writes many lines a second;
    // the text changes only with the second.
    const qint64 monotonic = m_clock.monotonicMs();
    if (m_stamp.isEmpty() || monotonic >= m_stampValidUntil || monotonic < m_stampTakenAt) {
        const QDateTime now = m_clock.now();
        m_stamp = logTimeStamp(now);
        m_stampTakenAt = monotonic;
        m_stampValidUntil = monotonic + 1000 - now.time().msec();
    }
    return m_stamp;
}

void DeliverySession::holdLines()
{
    ++m_lineHolds;
}

void DeliverySession::releaseLines()
{
    Q_ASSERT(m_lineHolds > 0);
    if (--m_lineHolds > 0)
        return;
    // A line written may set off handlers that add lines of their own: they
    // come after the ones already waiting.
    std::vector<HeldLine> lines;
    lines.swap(m_heldLines);
    for (const HeldLine &line : lines)
        writeLine(line);
    lines.clear();
    // The room stays for the next walk.
    if (m_heldLines.empty())
        m_heldLines.swap(lines);
    if (std::exchange(m_indicatorDue, false))
        showIndicator();
}

void DeliverySession::writeLine(const HeldLine &line)
{
    if (line.state >= 0)
        m_config.statusLog.addStateLine(line.stamp % QLatin1Char(' ') % line.address % QLatin1Char(' ')
                                        % SocketState::indicatorText(line.state));
    else
        m_config.statusLog.addSessionLine(line.stamp % QLatin1String(" - ") % line.address
                                          % QLatin1String(" - ") % line.tail);
}

void DeliverySession::addLine(HeldLine line)
{
    if (m_lineHolds > 0)
        m_heldLines.push_back(std::move(line));
    else
        writeLine(line);
}

void DeliverySession::addStateLine(const QString &remoteIp, int state)
{
    addLine({ stamp(), remoteIp, QString(), state });
}

void DeliverySession::addSessionLine(const QString &address, const QString &tail)
{
    addLine({ stamp(), address, tail, -1 });
}

void DeliverySession::setWaitSlot(int slot)
{
    m_waitSlot = slot;
    m_pool.setWaitedSlot(slot);
}

bool DeliverySession::connectAndSend(std::function<void()> sent)
{
    return openSession(false, std::move(sent));
}

bool DeliverySession::retrySlot(std::function<void()> sent)
{
    return openSession(true, std::move(sent));
}

bool DeliverySession::openSession(bool retry, std::function<void()> sent)
{
    // A newer session takes the path over: the older wait is dropped, so
    // nothing of it runs on a slot this session has replaced.
    setWaitSlot(0);
    m_sent = nullptr;
    m_payloadWritten = false;

    SlotPool::Slot *s = m_pool.at(m_currentSlot);
    m_connectAbandoned = 0;
    if (!s) {
        showSocketState();
        return false;
    }
    // The lines of the opening wait until the payload is out: the sign gets
    // it sooner, the log gets the same lines in the same order.
    const LineHold hold(*this);
    noteDroppedReply(m_currentSlot);
    m_pool.closeSocket(m_currentSlot);
    showSocketState();

    m_currentAddress = s->record.address;
    s->remoteHost = m_currentAddress;
    const bool hasAddress = m_currentAddress != RecipientEntry::noAddress();
    bool tried = hasAddress;
    if (retry) {
        s->noConnect->stop();
        s->close->stop();
        tried = tried && (s->record.notConnected == 1 || s->record.notAcknowledged == 1);
    }
    if (!tried) {
        // A sign the retry leaves alone took the message in the first pass:
        // its line names it and does not call it unconnected.
        const bool skipped = retry && hasAddress;
        if (!skipped)
            s->remoteIp.clear();
        finishSession(false, skipped);
        return false;
    }
    s->remoteIp.clear();
    // A new session is judged by its own replies only.
    s->record.acknowledged = 0;
    s->retried = retry;
    s->replyBytes = 0;
    s->replyShown = 0;
    s->replyDropped = 0;

    // The address ends with CR LF, which resolution ignores. A connection
    // made at once takes the payload along: the sign has it one call sooner.
    refreshPayload();
    m_payloadWritten = s->socket->connectAndWrite(m_currentAddress.trimmed(), SignPort, m_payloadBytes);
    // A connection the system completed at once needs no no-connect timer:
    // it would be stopped again before anything could run.
    const bool waits = s->socket->state() != QAbstractSocket::ConnectedState;
    if (retry) {
        s->record.notConnected = 0;
        s->record.notAcknowledged = 0;
        showSocketState();
        m_retries.noteRetried();
        if (waits)
            s->noConnect->start();
        s->close->stop();
    } else {
        if (waits)
            s->noConnect->start();
        s->close->stop();
        showSocketState();
    }

    if (m_lastSocketState == SocketState::Connected) {
        finishSession(true);
        return false;
    }
    setWaitSlot(m_currentSlot);
    m_waitUsesBreaker = !retry;
    m_sent = std::move(sent);
    return true;
}

// One pass of the connect wait. Passes happen when something happened to the
// waited socket or to the path, never in a loop of their own.
void DeliverySession::waitPass()
{
    if (m_waitSlot == 0)
        return;
    showSocketState();
    bool leave = m_lastSocketState == SocketState::Connected;
    if (m_connectAbandoned == 1) {
        m_connectAbandoned = 0;
        leave = true;
    }
    if (m_waitUsesBreaker && m_config.waitBreaker && m_config.waitBreaker())
        leave = true;
    if (!leave)
        return;
    setWaitSlot(0);
    auto sent = std::move(m_sent);
    m_sent = nullptr;
    finishSession(true);
    if (sent)
        sent();
}

void DeliverySession::recheckWait()
{
    waitPass();
}

void DeliverySession::finishSession(bool tried, bool skipped)
{
    SlotPool::Slot *s = m_pool.at(m_currentSlot);
    if (tried && s) {
        showSocketState();
        s->noConnect->stop();
        s->close->start();
        sendPayload();
    }
    showSocketState();
    // Only a socket that really connected is reported as connected.
    const bool connected = skipped || (s && s->socket->state() == QAbstractSocket::ConnectedState);
    addSessionLine(s ? s->remoteIp : QString(),
                   connected ? QStringLiteral("Connected - ") : QStringLiteral("Not Connected - "));
}

void DeliverySession::refreshPayload()
{
    const QString payload = m_config.payload ? m_config.payload() : QString();
    // Every sign of a walk gets the same bytes: made once.
    if (payload != m_payloadText || m_payloadBytes.isNull()) {
        m_payloadText = payload;
        m_payloadBytes = toBytes(payload);
    }
}

void DeliverySession::sendPayload()
{
    SlotPool::Slot *s = m_pool.at(m_currentSlot);
    // Gone with the connection already, nothing since could have changed it.
    if (!std::exchange(m_payloadWritten, false)) {
        refreshPayload();
        // A send on an unconnected socket fails without report.
        if (s && s->socket->state() == QAbstractSocket::ConnectedState) {
            s->socket->write(m_payloadBytes);
            s->socket->flush();
        }
    }
    addSessionLine(s ? s->remoteIp : QString(), m_payloadText);
}

void DeliverySession::showSocketState()
{
    SlotPool::Slot *s = m_pool.at(m_currentSlot);
    m_lastSocketState = s
        ? SocketState::fromSocket(s->socket->state(), s->socket->error(), s->socket->hostResolved())
        : SocketState::Closed;
    addStateLine(s ? s->remoteIp : QString(), m_lastSocketState);
    // Only the state at the release can ever be seen.
    if (m_lineHolds > 0)
        m_indicatorDue = true;
    else
        showIndicator();
}

void DeliverySession::showIndicator()
{
    m_indicator.setText(QString());
    if (m_config.indicatorCopy)
        m_config.indicatorCopy->setText(QString());
    m_indicator.set(SocketState::indicatorText(m_lastSocketState),
                    SocketState::indicatorColor(m_lastSocketState));
    if (m_config.indicatorCopy)
        m_config.indicatorCopy->set(m_indicator.text(), m_indicator.color());
}

void DeliverySession::handleStateChange(int slot)
{
    if (slot == m_waitSlot)
        waitPass();
}

void DeliverySession::handleReplyArrived(int slot)
{
    SlotPool::Slot *s = m_pool.at(slot);
    if (!s)
        return;
    // The sign may answer in pieces; each piece is judged on its own, whole.
    const QString piece = fromBytes(s->socket->readAll());
    s->replyBytes += piece.size();
    s->record.resendAsked = piece.contains(QLatin1String("Resend")) ? 1 : 0;
    if (s->record.resendAsked == 0 && piece.contains(QLatin1String("OK"))) {
        s->noConnect->stop();
        s->record.acknowledged = -1;
    }
    // A sign that floods must not grow the logs without limit: they show the
    // first part of the reply and, at the end of the session, how much was left out.
    const qint64 room = std::max<qint64>(0, SlotPool::ReplyShownLimit - s->replyShown);
    if (room == 0) {
        s->replyDropped += piece.size();
        return;
    }
    m_replyText = piece.size() > room ? piece.left(room) : piece;
    s->replyDropped += piece.size() - m_replyText.size();
    s->replyShown += m_replyText.size();
    addSessionLine(s->remoteHost, m_replyText);
    m_config.replyLog.addSessionLine(stamp() + QLatin1String(" - ") + s->remoteIp + QLatin1String(" - ")
                                     + m_replyText + QLatin1String(" - "));
    if (!m_config.keepsReplyText)
        m_replyText.clear();
}

void DeliverySession::handleNoConnectTimeout(int slot)
{
    SlotPool::Slot *s = m_pool.at(slot);
    s->noConnect->stop();
    s->close->stop();
    m_retries.noteFailure();
    s->record.notConnected = 1;
    m_config.statusLog.addStateLine(stamp() + QLatin1Char(' ') + s->record.address + QLatin1Char(' ')
                                    + QLatin1String("**ERROR-")
                                    + QLatin1String("**ERROR-UNable to make connection."));
    m_logs.addErrorLine(m_config.errorPrefix + stamp() + QLatin1Char(' ') + s->record.address
                        + QLatin1Char(' ') + QLatin1String("**ERROR-UNable to make connection."));
    // Only the wait for this very slot is given up; a wait for another slot
    // (a newer walk's) goes on.
    if (slot == m_waitSlot) {
        m_connectAbandoned = 1;
        waitPass();
    }
}

void DeliverySession::noteDroppedReply(int slot)
{
    SlotPool::Slot *s = m_pool.at(slot);
    if (!s || s->replyDropped == 0)
        return;
    const QString note = QStringLiteral("(%1 more bytes of the reply not shown)").arg(s->replyDropped);
    s->replyDropped = 0;
    addSessionLine(s->remoteHost, note);
    m_config.replyLog.addSessionLine(stamp() + QLatin1String(" - ") + s->remoteIp + QLatin1String(" - ")
                                     + note + QLatin1String(" - "));
}

// The sign as an error line names it: its peer address, or, when the socket
// never had a peer, the address and description of its list line.
QString DeliverySession::signName(int slot) const
{
    const SlotPool::Slot *s = m_pool.at(slot);
    if (!s)
        return QString();
    if (!s->remoteIp.isEmpty())
        return s->remoteIp;
    return DeliveryResult::signName(s->record.address.trimmed(), s->record.description);
}

void DeliverySession::handleCloseTimeout(int slot)
{
    SlotPool::Slot *s = m_pool.at(slot);
    s->close->stop();
    noteDroppedReply(slot);
    m_pool.closeSocket(slot);
    if (s->record.acknowledged == 0) {
        if (m_config.noAckLineOnFirstPass || m_retries.retryNumber() >= 1)
            m_logs.addErrorLine(m_config.errorPrefix + stamp() + QLatin1Char(' ') + signName(slot)
                                + QLatin1Char(' ') + QLatin1String("**Possible ERROR-NO Ack from Sign."));
        m_retries.noteFailure();
        s->record.notAcknowledged = 1;
    } else {
        s->record.acknowledged = 0;
        if (m_config.acknowledgedCloseStopsMasterTimer)
            m_retries.stopMasterTimer();
    }
    if (m_config.showsStateAfterJudgement)
        showSocketState();
    Q_EMIT sessionJudged(slot);
}

} // namespace vantrel
