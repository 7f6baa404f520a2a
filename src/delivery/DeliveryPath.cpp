#include "delivery/DeliveryPath.h"

#include "base/Clock.h"
#include "base/TextFile.h"
#include "delivery/SignSocket.h"
#include "delivery/SocketState.h"
#include "logs/Logs.h"
#include "logs/StatusLog.h"

#include <algorithm>

namespace vantrel {

namespace {

const QString &noneAddress()
{
    static const QString s = QStringLiteral("NONE");
    return s;
}

} // namespace

struct DeliveryPath::Slot {
    SignSocket *socket = nullptr;
    Timer *noConnect = nullptr;
    Timer *close = nullptr;
    SlotRecord record;
    QString remoteHost;
    QString remoteIp; // kept after the session ended
};

DeliveryPath::DeliveryPath(Kind kind, Clock &clock, Logs &logs, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_clock(clock)
    , m_logs(logs)
{
}

DeliveryPath::~DeliveryPath()
{
    // The sockets go before the poller they are watched by.
    for (Slot *slot : m_slots) {
        if (slot)
            delete slot->socket;
        delete slot;
    }
}

void DeliveryPath::prepareSlots()
{
    if (isPrepared())
        return;
    m_slots.assign(1, nullptr);
    for (int n = 1; n <= SlotCount; ++n) {
        auto *slot = new Slot;
        slot->socket = new SignSocket(m_poller, this);
        slot->noConnect = m_clock.createTimer(this);
        slot->noConnect->setInterval(NoConnectMs);
        slot->close = m_clock.createTimer(this);
        slot->close->setInterval(CloseMs);
        m_slots.push_back(slot);

        // Socket errors are not reported; they only colour the state the indicator shows.
        connect(slot->socket, &SignSocket::stateChanged, this, [this, n](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::ConnectedState) {
                Slot *s = slotAt(n);
                s->remoteIp = s->socket->peerText();
            }
            handleStateChange(n);
        });
        connect(slot->socket, &SignSocket::hostFound, this, [this, n] { handleStateChange(n); });
        connect(slot->socket, &SignSocket::readyRead, this, [this, n] { handleReadyRead(n); });
        connect(slot->noConnect, &Timer::timeout, this, [this, n] { handleNoConnectTimeout(n); });
        connect(slot->close, &Timer::timeout, this, [this, n] { handleCloseTimeout(n); });
    }
    currentSlot = 1;
}

DeliveryPath::Slot *DeliveryPath::slotAt(int slot) const
{
    if (slot < 1 || slot >= static_cast<int>(m_slots.size()))
        return nullptr;
    return m_slots[static_cast<size_t>(slot)];
}

SlotRecord &DeliveryPath::record(int slot)
{
    static SlotRecord nowhere;
    Slot *s = slotAt(slot);
    if (!s) {
        nowhere = SlotRecord();
        return nowhere;
    }
    return s->record;
}

const SlotRecord &DeliveryPath::record(int slot) const
{
    return const_cast<DeliveryPath *>(this)->record(slot);
}

SignSocket *DeliveryPath::socket(int slot) const
{
    Slot *s = slotAt(slot);
    return s ? s->socket : nullptr;
}

Timer *DeliveryPath::noConnectTimer(int slot) const
{
    Slot *s = slotAt(slot);
    return s ? s->noConnect : nullptr;
}

Timer *DeliveryPath::closeTimer(int slot) const
{
    Slot *s = slotAt(slot);
    return s ? s->close : nullptr;
}

QString DeliveryPath::remoteIp(int slot) const
{
    Slot *s = slotAt(slot);
    return s ? s->remoteIp : QString();
}

StatusLog &DeliveryPath::statusLog() const
{
    return isAutomatic() ? m_logs.autoStatus : m_logs.manualStatus;
}

StatusLog &DeliveryPath::replyLog() const
{
    return isAutomatic() ? m_logs.autoReplies : m_logs.manualReplies;
}

QString DeliveryPath::errorPrefix() const
{
    return isAutomatic() ? QString() : QStringLiteral("ManualSend-");
}

QString DeliveryPath::stamp()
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

void DeliveryPath::addSessionLine(const QString &line)
{
    statusLog().addSessionLine(line);
}

void DeliveryPath::closeSocket(int slot)
{
    Slot *s = slotAt(slot);
    if (!s)
        return;
    // What was sent goes out before the connection ends.
    if (s->socket->state() == QAbstractSocket::ConnectedState)
        s->socket->flush();
    s->socket->abort();
}

void DeliveryPath::stopSlotTimers(int slot)
{
    if (Slot *s = slotAt(slot)) {
        s->close->stop();
        s->noConnect->stop();
    }
}

QString DeliveryPath::extractAddress(const QString &entry)
{
    const qsizetype s = entry.indexOf(QLatin1Char(';'));
    if (s < 0)
        return noneAddress();
    const qsizetype a = entry.indexOf(QLatin1Char('*'));
    QString field;
    if (a > s) {
        for (qsizetype i = s; i <= a; ++i) {
            const QChar c = entry.at(i);
            if (c != QLatin1Char(';') && c != QLatin1Char('*'))
                field += c;
        }
    }
    return field + crlf();
}

void DeliveryPath::loadRecipients(const QStringList &entries, int count, TextState &progress)
{
    currentSlot = 1;
    numInstances = 0;
    // Slots beyond the last one are not walked.
    count = std::min({ count, static_cast<int>(entries.size()), SlotCount });
    for (int k = 1; k <= count; ++k) {
        SlotRecord &r = record(currentSlot);
        r.address = extractAddress(entries.at(currentSlot - 1));
        r.notConnected = 0;
        r.notAcknowledged = 0;
        ++numInstances;
        ++currentSlot;
        progress.setText(QStringLiteral("NumInstances= %1  Index= %2").arg(numInstances).arg(currentSlot));
    }
}

int DeliveryPath::lastSessionSlot() const
{
    for (int n = std::min<int>(numInstances, SlotCount); n >= 1; --n) {
        if (record(n).address != noneAddress())
            return n;
    }
    return 0;
}

void DeliveryPath::startWalk(WalkKind kind, WalkSteps steps)
{
    const quint64 walk = ++m_walkId;
    m_walkKind = kind;
    m_walk = std::move(steps);
    m_walkStep = 1;
    m_walking = true;
    currentSlot = 1;
    continueWalk(walk);
}

DeliveryPath::Judgement DeliveryPath::judge(int slot, int lastSessionSlot)
{
    const bool last = slot >= lastSessionSlot;
    Judgement judgement;
    judgement.retryDue = last && errorPending == 1 && retryNumber == 0;
    if (retryActive == 1)
        ++retriedFinished;
    judgement.complete = (last && errorPending == 0) || (retriedFinished == retriedCount && retryActive == 1);
    return judgement;
}

void DeliveryPath::reportPendingErrors()
{
    if (errorPending != 1)
        return;
    m_logs.showErrorLog();
    errorPending = 0;
    retriedCount = 0;
    retriedFinished = 0;
}

void DeliveryPath::startRetryWalk()
{
    retryActive = 0;
    WalkSteps steps;
    steps.finished = [this] {
        retryActive = 1;
        retriedFinished = 0;
    };
    startWalk(WalkKind::Retry, std::move(steps));
}

void DeliveryPath::continueWalk(quint64 walk)
{
    while (walk == m_walkId && m_walkStep <= numInstances) {
        if (m_walk.beforeEach)
            m_walk.beforeEach();
        auto next = [this, walk] {
            if (walk == m_walkId && walkStepDone())
                continueWalk(walk);
        };
        const bool waiting = m_walkKind == WalkKind::First ? connectAndSend(next) : retrySlot(next);
        if (waiting || !walkStepDone())
            return;
    }
    if (walk != m_walkId)
        return;
    m_walking = false;
    if (auto finished = m_walk.finished)
        finished();
}

bool DeliveryPath::walkStepDone()
{
    ++currentSlot;
    ++m_walkStep;
    if (m_walk.goOn && !m_walk.goOn()) {
        m_walking = false;
        return false;
    }
    return true;
}

bool DeliveryPath::connectAndSend(std::function<void()> sent)
{
    return openSession(false, std::move(sent));
}

bool DeliveryPath::retrySlot(std::function<void()> sent)
{
    return openSession(true, std::move(sent));
}

bool DeliveryPath::openSession(bool retry, std::function<void()> sent)
{
    // A newer session takes the path over: the older wait is dropped, so
    // nothing of it runs on a slot this session has replaced.
    m_waitSlot = 0;
    m_sent = nullptr;

    Slot *s = slotAt(currentSlot);
    connectAbandoned = 0;
    if (!s) {
        showSocketState();
        return false;
    }
    closeSocket(currentSlot);
    showSocketState();

    currentAddress = s->record.address;
    s->remoteHost = currentAddress;
    s->remoteIp.clear();

    bool tried = currentAddress != noneAddress();
    if (retry) {
        s->noConnect->stop();
        s->close->stop();
        tried = tried && (s->record.notConnected == 1 || s->record.notAcknowledged == 1);
    }
    if (!tried) {
        finishSession(false);
        return false;
    }

    // The address ends with CR LF, which resolution ignores.
    s->socket->connectToHost(currentAddress.trimmed(), SignPort);
    if (retry) {
        s->record.notConnected = 0;
        s->record.notAcknowledged = 0;
        showSocketState();
        ++retriedCount;
        s->noConnect->start();
        s->close->stop();
    } else {
        s->noConnect->start();
        s->close->stop();
        showSocketState();
    }

    if (lastSocketState == SocketState::Connected) {
        finishSession(true);
        return false;
    }
    m_waitSlot = currentSlot;
    m_waitUsesBreaker = !retry;
    m_sent = std::move(sent);
    return true;
}

// One pass of the connect wait. Passes happen when something happened to the
// waited socket or to the path, never in a loop of their own.
void DeliveryPath::waitPass()
{
    if (m_waitSlot == 0)
        return;
    showSocketState();
    bool leave = lastSocketState == SocketState::Connected;
    if (connectAbandoned == 1) {
        connectAbandoned = 0;
        leave = true;
    }
    if (m_waitUsesBreaker && m_waitBreaker && m_waitBreaker())
        leave = true;
    if (!leave)
        return;
    m_waitSlot = 0;
    auto sent = std::move(m_sent);
    m_sent = nullptr;
    finishSession(true);
    if (sent)
        sent();
}

void DeliveryPath::recheckWait()
{
    waitPass();
}

void DeliveryPath::finishSession(bool tried)
{
    Slot *s = slotAt(currentSlot);
    if (tried && s) {
        showSocketState();
        s->noConnect->stop();
        s->close->start();
        sendPayload();
    }
    showSocketState();
    // Only a socket that really connected is reported as connected.
    const bool connected = s && s->socket->state() == QAbstractSocket::ConnectedState;
    addSessionLine(stamp() + QLatin1String(" - ") + remoteIp(currentSlot) + QLatin1String(" - ")
                   + (connected ? QLatin1String("Connected") : QLatin1String("Not Connected"))
                   + QLatin1String(" - "));
}

void DeliveryPath::sendPayload()
{
    Slot *s = slotAt(currentSlot);
    const QString payload = m_payload ? m_payload() : QString();
    // A send on an unconnected socket fails without report.
    if (s && s->socket->state() == QAbstractSocket::ConnectedState) {
        s->socket->write(toBytes(payload));
        s->socket->flush();
    }
    addSessionLine(stamp() + QLatin1String(" - ") + remoteIp(currentSlot) + QLatin1String(" - ") + payload);
}

void DeliveryPath::showSocketState()
{
    indicator.setText(QString());
    if (isAutomatic())
        indicatorCopy.setText(QString());
    Slot *s = slotAt(currentSlot);
    lastSocketState = s
        ? SocketState::fromSocket(s->socket->state(), s->socket->error(), s->socket->hostResolved())
        : SocketState::Closed;
    const QString text = SocketState::indicatorText(lastSocketState);
    const StatusColor color = SocketState::indicatorColor(lastSocketState);
    indicator.set(text, color);
    statusLog().addStateLine(stamp() + QLatin1Char(' ') + remoteIp(currentSlot) + QLatin1Char(' ') + text);
    if (isAutomatic())
        indicatorCopy.set(indicator.text(), indicator.color());
}

void DeliveryPath::handleStateChange(int slot)
{
    if (slot == m_waitSlot)
        waitPass();
}

void DeliveryPath::handleReadyRead(int slot)
{
    Slot *s = slotAt(slot);
    if (!s)
        return;
    // The sign may answer in pieces; each piece is judged on its own.
    replyText = fromBytes(s->socket->readAll());
    s->record.resendAsked = replyText.contains(QLatin1String("Resend")) ? 1 : 0;
    if (s->record.resendAsked == 0 && replyText.contains(QLatin1String("OK"))) {
        s->noConnect->stop();
        s->record.acknowledged = -1;
    }
    addSessionLine(stamp() + QLatin1String(" - ") + s->remoteHost + QLatin1String(" - ") + replyText);
    replyLog().addSessionLine(stamp() + QLatin1String(" - ") + remoteIp(slot) + QLatin1String(" - ")
                              + replyText + QLatin1String(" - "));
    if (!isAutomatic())
        replyText.clear();
}

void DeliveryPath::handleNoConnectTimeout(int slot)
{
    Slot *s = slotAt(slot);
    s->noConnect->stop();
    if (isAutomatic())
        s->close->stop();
    errorPending = 1;
    s->record.notConnected = 1;
    statusLog().addStateLine(stamp() + QLatin1Char(' ') + s->record.address + QLatin1Char(' ')
                             + QLatin1String("**ERROR-")
                             + QLatin1String("**ERROR-UNable to make connection."));
    m_logs.addErrorLine(errorPrefix() + stamp() + QLatin1Char(' ') + s->record.address + QLatin1Char(' ')
                        + QLatin1String("**ERROR-UNable to make connection."));
    // Only the wait for this very slot is given up; a wait for another slot
    // (a newer walk's) goes on.
    if (slot == m_waitSlot) {
        connectAbandoned = 1;
        waitPass();
    }
}

void DeliveryPath::handleCloseTimeout(int slot)
{
    Slot *s = slotAt(slot);
    const QString noAck = stamp() + QLatin1Char(' ') + remoteIp(slot) + QLatin1Char(' ')
        + QLatin1String("**Possible ERROR-NO Ack from Sign.");
    if (isAutomatic()) {
        if (s->record.acknowledged == 0) {
            errorPending = 1;
            s->record.notAcknowledged = 1;
            s->close->stop();
            closeSocket(slot);
            if (retryNumber >= 1)
                m_logs.addErrorLine(noAck);
        } else {
            s->close->stop();
            closeSocket(slot);
            s->record.acknowledged = 0;
            Q_EMIT acknowledgedClosed(slot);
        }
    } else {
        if (s->record.acknowledged == 0) {
            m_logs.addErrorLine(errorPrefix() + noAck);
            errorPending = 1;
            s->record.notAcknowledged = 1;
            s->close->stop();
            closeSocket(slot);
        } else {
            s->close->stop();
            closeSocket(slot);
            s->record.acknowledged = 0;
        }
        showSocketState();
    }
    Q_EMIT sessionJudged(slot);
}

} // namespace vantrel
