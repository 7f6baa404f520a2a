#include "delivery/DeliverySession.h"

#include "base/Clock.h"
#include "base/SocketState.h"
#include "base/TextFile.h"
#include "delivery/DeliveryPathConfig.h"
#include "delivery/DeliveryResult.h"
#include "delivery/RetryCoordinator.h"
#include "delivery/SignSocket.h"
#include "delivery/SlotPool.h"

#include <algorithm>
#include <utility>

namespace vantrel {

namespace {

constexpr quint16 SignPort = 2000;

} // namespace

DeliverySession::DeliverySession(const DeliveryPathConfig &config, Clock &clock, Logs &logs, SlotPool &pool,
                                 RetryCoordinator &retries, TextState &indicator, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_pool(pool)
    , m_retries(retries)
    , m_log(config, clock, logs, indicator)
{
    connect(&pool, &SlotPool::socketStateChanged, this, &DeliverySession::handleStateChange);
    connect(&pool, &SlotPool::replyArrived, this, &DeliverySession::handleReplyArrived);
    connect(&pool, &SlotPool::noConnectTimedOut, this, &DeliverySession::handleNoConnectTimeout);
    connect(&pool, &SlotPool::closeTimedOut, this, &DeliverySession::handleCloseTimeout);
}

void DeliverySession::beginWait(int slot, bool breakable)
{
    SlotPool::Slot *s = m_pool.at(slot);
    s->waiting = true;
    s->waitBreakable = breakable;
    ++m_waitCount;
    m_log.beginWait(slot);
}

void DeliverySession::endWait(int slot)
{
    SlotPool::Slot *s = m_pool.at(slot);
    if (!s || !s->waiting)
        return;
    s->waiting = false;
    --m_waitCount;
    m_log.endWait(slot);
}

int DeliverySession::waitingSlot() const
{
    if (m_waitCount == 0)
        return 0;
    for (int n = 1; n <= SlotPool::SlotCount; ++n) {
        if (const SlotPool::Slot *s = m_pool.at(n); s && s->waiting)
            return n;
    }
    return 0;
}

void DeliverySession::dropWaits()
{
    if (m_waitCount > 0) {
        for (int n = 1; n <= SlotPool::SlotCount; ++n)
            endWait(n);
    }
    m_log.dropWaits();
}

void DeliverySession::replacePayload(const Payload &payload)
{
    for (int n = 1; n <= SlotPool::SlotCount && m_waitCount > 0; ++n) {
        if (SlotPool::Slot *s = m_pool.at(n); s && s->waiting && !s->payloadWritten)
            s->payload = payload;
    }
}

bool DeliverySession::open(int slot, Kind kind, const Payload &payload)
{
    const bool retry = kind == Kind::Retry;
    m_currentSlot = slot;
    SlotPool::Slot *s = m_pool.at(slot);
    m_connectAbandoned = false;
    if (!s) {
        showSocketState();
        return false;
    }
    // A session opened anew leaves the wait of the one it replaces.
    endWait(slot);
    s->payloadWritten = false;
    // The lines of the opening wait until the payload is out: the sign gets
    // it sooner, the log gets the same lines in the same order.
    const SessionLog::Hold hold(m_log);
    noteDroppedReply(slot);
    m_pool.closeSocket(slot);
    showSocketState(slot);

    const QString address = s->record.address;
    s->remoteHost = s->record.hasSign ? s->record.addressLine() : QString();
    const bool hasAddress = s->record.hasSign;
    bool tried = hasAddress;
    if (retry) {
        s->noConnect->stop();
        s->close->stop();
        tried = tried && (s->record.notConnected || s->record.notAcknowledged);
    }
    if (!tried) {
        // A sign the retry leaves alone took the message in the first pass:
        // its line names it and does not call it unconnected.
        const bool skipped = retry && hasAddress;
        if (!skipped)
            s->remoteIp.clear();
        finishSession(slot, false, skipped);
        return false;
    }
    s->remoteIp.clear();
    // A new session is judged by its own replies only.
    s->record.acknowledged = false;
    s->retried = retry;
    s->passPending = !retry;
    s->replyBytes = 0;
    s->replyShown = 0;
    s->answerSeen.clear();
    s->connectFailure = SignJudgement::Failure::NoConnection;
    s->replyDropped = 0;

    // A connection made at once takes the payload along: the sign has it one call sooner.
    s->payload = payload;
    s->payloadWritten = s->socket->connectAndWrite(address.trimmed(), SignPort, s->payload.bytes);
    // A connection the system completed at once needs no no-connect timer:
    // it would be stopped again before anything could run.
    const bool waits = s->socket->state() != QAbstractSocket::ConnectedState;
    if (retry) {
        s->record.notConnected = false;
        s->record.notAcknowledged = false;
        showSocketState(slot);
        m_retries.noteRetried();
        if (waits)
            s->noConnect->start();
        s->close->stop();
    } else {
        if (waits)
            s->noConnect->start();
        s->close->stop();
        showSocketState(slot);
    }

    if (m_lastSocketState == SocketState::Connected) {
        finishSession(slot, true);
        return false;
    }
    if (s->socket->descriptorsRanOut()) {
        reportNoDescriptors(slot);
        return false;
    }
    beginWait(slot, !retry);
    return true;
}

// One pass of the connect wait of a slot. Passes happen when something
// happened to its socket or to the path, never in a loop of their own.
void DeliverySession::waitPass(int slot)
{
    SlotPool::Slot *s = m_pool.at(slot);
    if (!s || !s->waiting)
        return;
    if (s->socket->descriptorsRanOut()) {
        endWait(slot);
        reportNoDescriptors(slot);
        m_log.flushWalkLines();
        return;
    }
    showSocketState(slot);
    bool leave = m_lastSocketState == SocketState::Connected;
    if (std::exchange(m_connectAbandoned, false))
        leave = true;
    if (s->waitBreakable && m_config.waitBreaker && m_config.waitBreaker())
        leave = true;
    if (!leave)
        return;
    endWait(slot);
    finishSession(slot, true);
    m_log.flushWalkLines();
}

void DeliverySession::recheckWait()
{
    if (m_waitCount == 0)
        return;
    for (int n = 1; n <= SlotPool::SlotCount && m_waitCount > 0; ++n)
        waitPass(n);
}

// No socket could be made: the sign is not to blame, the workstation is.
void DeliverySession::reportNoDescriptors(int slot)
{
    SlotPool::Slot *s = m_pool.at(slot);
    s->noConnect->stop();
    m_retries.noteFailure();
    s->record.notConnected = true;
    const QString line = QStringLiteral("**ERROR-out of file descriptors: no connection could be made.");
    m_log.addStatusLine(slot, s->record.addressLine(), line);
    m_log.addErrorLine(s->record.addressLine(), line);
    finishSession(slot, true);
}

void DeliverySession::finishSession(int slot, bool tried, bool skipped)
{
    SlotPool::Slot *s = m_pool.at(slot);
    if (tried && s) {
        showSocketState(slot);
        s->noConnect->stop();
        s->close->start();
        sendPayload(slot);
    }
    showSocketState(slot);
    // Only a socket that really connected is reported as connected.
    const bool connected = skipped || (s && s->socket->state() == QAbstractSocket::ConnectedState);
    m_log.addSessionLine(slot, s ? s->remoteIp : QString(),
                         connected ? QStringLiteral("Connected - ") : QStringLiteral("Not Connected - "));
}

void DeliverySession::sendPayload(int slot)
{
    SlotPool::Slot *s = m_pool.at(slot);
    // Gone with the connection already, nothing since could have changed it.
    if (!s)
        return;
    if (!std::exchange(s->payloadWritten, false)) {
        // A send on an unconnected socket fails without report.
        if (s->socket->state() == QAbstractSocket::ConnectedState) {
            s->socket->write(s->payload.bytes);
            s->socket->flush();
        }
    }
    m_log.addSessionLine(slot, s->remoteIp, s->payload.text);
}

int DeliverySession::readState(int slot)
{
    const SlotPool::Slot *s = m_pool.at(slot);
    m_lastSocketState = s
        ? SocketState::fromSocket(s->socket->state(), s->socket->error(), s->socket->hostResolved())
        : SocketState::Closed;
    return m_lastSocketState;
}

void DeliverySession::showSocketState(int slot)
{
    const SlotPool::Slot *s = m_pool.at(slot);
    m_log.addStateLine(slot, s ? s->remoteIp : QString(), readState(slot));
}

void DeliverySession::showSocketState()
{
    const SlotPool::Slot *s = m_pool.at(m_currentSlot);
    // Not a step of a walk: it reaches the log after whatever a wait holds back.
    m_log.addPathState(s ? s->remoteIp : QString(), readState(m_currentSlot));
}

void DeliverySession::handleStateChange(int slot)
{
    waitPass(slot);
}

void DeliverySession::handleReplyArrived(int slot)
{
    SlotPool::Slot *s = m_pool.at(slot);
    if (!s)
        return;
    // The sign may answer in pieces; each piece is judged on its own, whole.
    const QString piece = fromBytes(s->socket->readAll());
    s->replyBytes += piece.size();
    if (s->answerSeen.size() < SlotPool::AnswerKeptLimit)
        s->answerSeen += piece.left(SlotPool::AnswerKeptLimit - s->answerSeen.size());
    s->record.resendAsked = piece.contains(QLatin1String("Resend"));
    if (!s->record.resendAsked && piece.contains(QLatin1String("OK"))) {
        s->noConnect->stop();
        s->record.acknowledged = true;
    }
    // A sign that floods must not grow the logs without limit: they show the
    // first part of the reply and, at the end of the session, how much was left out.
    const qint64 room = std::max<qint64>(0, SlotPool::ReplyShownLimit - s->replyShown);
    if (room == 0) {
        s->replyDropped += piece.size();
    } else {
        m_replyText = piece.size() > room ? piece.left(room) : piece;
        s->replyDropped += piece.size() - m_replyText.size();
        s->replyShown += m_replyText.size();
        m_log.addReply(slot, s->remoteHost, s->remoteIp, m_replyText);
        if (!m_config.keepsReplyText)
            m_replyText.clear();
    }
    // A sign that has it is judged now, not when its close timer would have
    // fired: the pass is decided as soon as its last sign is. Before the send
    // there is nothing to judge yet.
    if (s->record.acknowledged && s->close->isActive())
        judge(slot);
}

void DeliverySession::handleNoConnectTimeout(int slot)
{
    SlotPool::Slot *s = m_pool.at(slot);
    s->noConnect->stop();
    s->close->stop();
    m_retries.noteFailure();
    s->record.notConnected = true;
    s->connectFailure = s->socket->error() == QAbstractSocket::ConnectionRefusedError
        ? SignJudgement::Failure::Refused
        : SignJudgement::Failure::NoConnection;
    const QString line = QStringLiteral("**ERROR-UNable to make connection.");
    m_log.addStatusLine(slot, s->record.addressLine(), QLatin1String("**ERROR-") + line);
    m_log.addErrorLine(s->record.addressLine(), line);
    // Only the wait of this very slot is given up; a slot a newer walk did not
    // reach again waits no more and goes no further.
    if (s->waiting) {
        m_connectAbandoned = true;
        waitPass(slot);
    }
}

void DeliverySession::noteDroppedReply(int slot)
{
    SlotPool::Slot *s = m_pool.at(slot);
    if (!s || s->replyDropped == 0)
        return;
    const QString note = QStringLiteral("(%1 more bytes of the reply not shown)").arg(s->replyDropped);
    s->replyDropped = 0;
    m_log.addReply(slot, s->remoteHost, s->remoteIp, note);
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
    return DeliveryResult::signName(s->record.address, s->record.description);
}

void DeliverySession::handleCloseTimeout(int slot)
{
    judge(slot);
}

void DeliverySession::judge(int slot)
{
    SlotPool::Slot *s = m_pool.at(slot);
    s->close->stop();
    noteDroppedReply(slot);
    m_pool.closeSocket(slot);
    if (!s->record.acknowledged) {
        if (m_config.noAckLineOnFirstPass || m_retries.retryNumber() >= 1)
            m_log.addErrorLine(signName(slot), QStringLiteral("**Possible ERROR-NO Ack from Sign."));
        m_retries.noteFailure();
        s->record.notAcknowledged = true;
    } else {
        // The mark stays until the slot's next session: it tells which signs took it.
        if (m_config.acknowledgedCloseStopsMasterTimer)
            m_retries.stopMasterTimer();
    }
    SignJudgement &judgement = s->judgement;
    judgement = SignJudgement();
    judgement.slot = slot;
    judgement.address = s->record.address;
    judgement.description = s->record.description;
    judgement.retry = s->retried;
    if (!s->record.acknowledged) {
        judgement.failure = s->record.notConnected ? s->connectFailure
            : s->replyBytes == 0                   ? SignJudgement::Failure::NoAnswer
                                                   : SignJudgement::Failure::OtherAnswer;
        if (judgement.failure == SignJudgement::Failure::OtherAnswer)
            judgement.answer = s->answerSeen;
    }
    if (m_config.showsStateAfterJudgement)
        showSocketState();
    Q_EMIT sessionJudged(slot);
}

} // namespace vantrel
