/*
 * Runs one delivery from its start to its end. deliver() loads the job's lines into pool slots and
 * starts a first walk, and DeliverySession reports each session it judges. The path counts the
 * first-walk sessions still to be judged, and RetryCoordinator uses each judgement to choose
 * between a retry walk and the end. Once deliveryEnded is emitted, the owner calls
 * finishDelivery(), which publishes the result. The pool, the coordinator and the session share
 * the slot records, and m_numInstances bounds the loops over loaded slots.
 */
#include "delivery/DeliveryPath.h"

#include "base/Clock.h"
#include "delivery/DeliveryResult.h"
#include "logs/Logs.h"

#include <algorithm>

namespace vantrel {

// The walk reads the instance count through the lambda each time it asks, so a later
// loadRecipients() changes what it walks. The session gets the member copy of the config, not the
// argument.
DeliveryPath::DeliveryPath(const DeliveryPathConfig &config, Clock &clock, Logs &logs, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_logs(logs)
    , m_pool(clock)
    , m_retries(clock, config.retry)
    , m_session(m_config, clock, logs, m_pool, m_retries, indicator)
    , m_walk(m_session, [this] { return m_numInstances; })
{
    // A scheduled retry shows the cyan notice, a started retry runs the retry walk, and the master
    // time-out ends the delivery without waiting for judgements.
    connect(&m_session, &DeliverySession::sessionJudged, this, &DeliveryPath::handleSessionJudged);
    connect(&m_retries, &RetryCoordinator::retryScheduled, this,
            [this] { showRetryNotice(StatusColor::Cyan); });
    connect(&m_retries, &RetryCoordinator::retryStarted, this, &DeliveryPath::handleRetryStarted);
    connect(&m_retries, &RetryCoordinator::masterTimedOut, this,
            [this] { Q_EMIT deliveryEnded(Ending::MasterTimeOut); });
}

const SlotRecord &DeliveryPath::record(int slot) const
{
    static const SlotRecord nowhere;
    const SlotPool::Slot *s = m_pool.at(slot);
    return s ? s->record : nowhere;
}

SignSocket *DeliveryPath::socket(int slot) const
{
    const SlotPool::Slot *s = m_pool.at(slot);
    return s ? s->socket : nullptr;
}

QString DeliveryPath::remoteIp(int slot) const
{
    const SlotPool::Slot *s = m_pool.at(slot);
    return s ? s->remoteIp : QString();
}

void DeliveryPath::deliver(const DeliveryJob &job, TextState &progress, SlotWalk::Steps steps)
{
    m_job = job;
    m_payload = Payload::of(job.item.command);
    m_underWay = true;
    loadRecipients(m_job.signs, progress);
    startFirstWalk(std::move(steps));
}

void DeliveryPath::replacePayload(const QString &text)
{
    m_job.item.command = text;
    m_payload = Payload::of(text);
    // Only sessions still waiting to connect, whose payload is not yet written, take the new text.
    m_session.replacePayload(m_payload);
}

void DeliveryPath::loadRecipients(const QVector<RecipientEntry> &entries, TextState &progress)
{
    // A retry that waits for its delay still retries the signs that failed,
    // whatever walk comes meanwhile; otherwise earlier failures are forgotten.
    const bool keepFailures = m_retries.retryTimer()->isActive();
    // The current slot advances with each loaded line and ends one past the last: three lines
    // leave it at 4.
    m_session.setCurrentSlot(1);
    m_numInstances = 0;
    // Slots beyond the last one are not walked.
    const int count = std::min(static_cast<int>(entries.size()), SlotCount);
    for (int k = 1; k <= count; ++k) {
        if (SlotPool::Slot *s = m_pool.at(k)) {
            s->record.setSign(entries.at(k - 1));
            if (!keepFailures) {
                s->record.notConnected = false;
                s->record.notAcknowledged = false;
            }
        }
        // Every entry is counted, including lines that name no sign, so each line keeps its slot
        // number.
        ++m_numInstances;
        m_session.setCurrentSlot(k + 1);
    }
    // Nothing can show the label before the loading is done: only its last text counts.
    if (count >= 1)
        progress.setText(QStringLiteral("NumInstances= %1  Index= %2").arg(m_numInstances).arg(count + 1));
    // Scans down from the highest loaded slot: with lines sign, sign, blank it stops at 2. With no
    // sign anywhere it stays 0, which the first walk's finish turns into reportNoSign().
    m_lastSessionSlot = 0;
    for (int n = m_numInstances; n >= 1; --n) {
        if (record(n).hasSign) {
            m_lastSessionSlot = n;
            break;
        }
    }
}

void DeliveryPath::handleSessionJudged(int slot)
{
    // The first pass is decided once every session it opened has been judged,
    // whichever comes last: a sign that connected late is judged late.
    SlotPool::Slot *s = m_pool.at(slot);
    // Both flags are read and cleared together, so a second judgement of the same session neither
    // counts toward the pass again nor passes as a retry.
    const bool retried = s && s->retried;
    const bool ofPass = s && s->passPending;
    if (s) {
        s->retried = false;
        s->passPending = false;
    }
    // Counted only once the walk went through: a walk stopped short decides nothing.
    const bool counted = ofPass && m_passWalked;
    if (counted)
        --m_passPending;
    // A session judged before the walk finished has its flag cleared here, so the count taken at
    // the finish leaves it out. With three sessions pending at the finish, the third judgement
    // after it is the last.
    const bool last = counted && m_passPending == 0;
    const RetryCoordinator::Judgement judgement = m_retries.judge(last, retried);
    if (judgement.retryDue)
        m_retries.scheduleRetry();
    if (s)
        Q_EMIT signJudged(s->judgement);
    if (judgement.complete)
        Q_EMIT deliveryEnded(Ending::Judged);
    else if (m_underWay)
        showProgress();
}

void DeliveryPath::showProgress()
{
    // Only slots with a sign are counted. An unacknowledged sign is listed as retrying only while
    // a retry is under way and it is still marked unconnected or unacknowledged.
    int signs = 0;
    int have = 0;
    QStringList retrying;
    const bool retryUnderWay = m_retries.isRetryUnderWay();
    for (int n = 1; n <= m_numInstances; ++n) {
        const SlotPool::Slot *s = m_pool.at(n);
        if (!s || !s->record.hasSign)
            continue;
        ++signs;
        if (s->record.acknowledged)
            ++have;
        else if (retryUnderWay && (s->record.notConnected || s->record.notAcknowledged))
            retrying.append(DeliveryResult::signName(s->record.address, s->record.description));
    }
    result.set(DeliveryResult::progressText(have, signs, retrying), StatusColor::Yellow);
    Q_EMIT progressChanged(result.text());
}

void DeliveryPath::startFirstWalk(SlotWalk::Steps steps)
{
    result.clear();
    Q_EMIT deliveryStarted();
    m_retries.firstWalkStarting();
    // The sessions of an earlier pass that this one does not reopen no longer decide anything.
    for (int n = 1; n <= SlotCount; ++n) {
        if (SlotPool::Slot *s = m_pool.at(n))
            s->passPending = false;
    }
    m_passWalked = false;
    m_passPending = 0;
    // The caller's callbacks are wrapped. The finish marks the walk as through and counts the
    // sessions it left pending before handing on.
    auto finished = std::move(steps.finished);
    steps.finished = [this, finished = std::move(finished)] {
        m_passWalked = true;
        for (int n = 1; n <= m_numInstances; ++n) {
            if (const SlotPool::Slot *s = m_pool.at(n); s && s->passPending)
                ++m_passPending;
        }
        if (finished)
            finished();
        // Recipients without any address leave no session to judge, and
        // nothing else would ever end this delivery.
        if (m_lastSessionSlot == 0 && m_numInstances > 0)
            reportNoSign();
    };
    // walkChanged(true) comes before the caller's started, and walkChanged(false) comes after its
    // ended.
    steps.started = [this, started = std::move(steps.started)] {
        Q_EMIT walkChanged(true);
        if (started)
            started();
    };
    steps.ended = [this, ended = std::move(steps.ended)] {
        if (ended)
            ended();
        Q_EMIT walkChanged(false);
    };
    m_walk.start(SlotWalk::Kind::First, std::move(steps), m_payload);
}

void DeliveryPath::reportNoSign()
{
    m_retries.noteFailure();
    m_logs.addErrorLine(
        m_config.errorPrefix + m_logs.timeStamp()
        + QLatin1String(" **ERROR-no sign to send to: no line of the list holds an address."));
    Q_EMIT deliveryEnded(Ending::Judged);
}

void DeliveryPath::finishDelivery(Ending ending)
{
    m_underWay = false;
    const bool timedOut = ending == Ending::MasterTimeOut;
    showSocketState();
    m_logs.saveAll();
    // On a timed-out delivery the retry number can be reset before end(). The error window then
    // waits for a retry that reopened a sign, if the config asks for that; a judged end always
    // brings it up.
    if (timedOut && m_config.timeOutForgetsRetry)
        m_retries.startFirstPass();
    m_config.retryNotice.setVisible(false);
    m_retries.end();
    publishResult();
    if (!timedOut || !m_config.timeOutErrorWindowNeedsRetry || m_retries.retriedCount() >= 1)
        reportPendingErrors();
}

qint64 DeliveryPath::replyBytes(int slot) const
{
    const SlotPool::Slot *s = m_pool.at(slot);
    return s ? s->replyBytes : 0;
}

void DeliveryPath::reportPendingErrors()
{
    if (m_retries.takePendingErrors())
        m_logs.showErrorLog();
}

void DeliveryPath::publishResult()
{
    DeliveryResult ended;
    // Each slot with a sign adds one outcome, in slot order. For example, a socket still connected
    // at the master time-out without an acknowledgement counts as failed.
    for (int n = 1; n <= m_numInstances; ++n) {
        const SlotPool::Slot *s = m_pool.at(n);
        if (!s || !s->record.hasSign)
            continue;
        ++ended.signs;
        // A session the master time-out cut off counts only if the sign
        // acknowledged before it.
        // A session still connected was never judged, whatever its timers say.
        const bool unfinished = s->noConnect->isActive() || s->close->isActive()
            || (s->socket && s->socket->state() == QAbstractSocket::ConnectedState);
        const bool took = !(s->record.notConnected || s->record.notAcknowledged
                            || (unfinished && !s->record.acknowledged));
        const QString &address = s->record.address;
        ended.outcomes.append({ address, s->record.description, took });
        if (!took)
            ended.failed.append(DeliveryResult::signName(address, s->record.description));
    }
    result.set(ended.text(), ended.color());
    Q_EMIT resultPublished(ended);
}

void DeliveryPath::showRetryNotice(StatusColor color)
{
    m_config.retryNotice.set(QStringLiteral("Making Another Attempt To Send Message"), color);
    m_config.retryNotice.setVisible(true);
}

void DeliveryPath::handleRetryStarted()
{
    showRetryNotice(StatusColor::Green);
    // This walk's finish goes to the coordinator, not to the pass count. Retry sessions never set
    // passPending, so they never decide the first pass.
    SlotWalk::Steps steps;
    steps.finished = [this] { m_retries.retryWalkFinished(); };
    steps.started = [this] { Q_EMIT walkChanged(true); };
    steps.ended = [this] { Q_EMIT walkChanged(false); };
    m_walk.start(SlotWalk::Kind::Retry, std::move(steps), m_payload);
}

} // namespace vantrel
