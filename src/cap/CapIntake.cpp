/*
 * Decides for each CAP alert whether to queue it, drop it, or let it cancel earlier ones, and
 * records handled alerts' keys in the seen list. take() checks the seen list first, then
 * skipReason(). A Cancel removes matching waiting items through cancel(), and other alerts become
 * a queue item through queue(). An alert is remembered when queued, skipped or cancelled, but not
 * when the journal fails, so a sender that tries again is not turned away as a duplicate.
 */
#include "cap/CapIntake.h"

#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "cap/CapText.h"
#include "queue/IncomingBuffer.h"

namespace vantrel {

CapIntake::CapIntake(Clock &clock, IncomingBuffer &buffer, const QString &seenPath, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_buffer(buffer)
    , m_seen(seenPath)
{
}

CapIntake::Outcome CapIntake::take(const QByteArray &document, const QStringList &codes)
{
    Outcome outcome;
    // On a parse failure the reason stays in outcome and the result is left at its default.
    const std::optional<CapAlert> alert = CapAlert::parse(document, &outcome.reason);
    if (!alert)
        return outcome;
    return take(*alert, codes);
}

bool CapIntake::inArea(const CapAlert &alert, const QStringList &codes)
{
    if (codes.isEmpty())
        return true;
    // A SAME code is the FIPS code with a leading digit for part of the county.
    const auto same = [](const QString &a, const QString &b) {
        // E.g. geocode 012345 matches code 12345, since dropping its first digit leaves the
        // five-digit code; inArea tries both orders.
        return a == b || (a.size() == 6 && b.size() == 5 && a.mid(1) == b);
    };
    for (const CapInfo &info : alert.infos) {
        for (const QString &geocode : info.geocodes) {
            for (const QString &code : codes) {
                if (same(geocode, code) || same(code, geocode))
                    return true;
            }
        }
    }
    return false;
}

QString CapIntake::skipReason(const CapAlert &alert, const QStringList &codes) const
{
    const bool exercise = alert.status == QLatin1String("Exercise");
    const bool test = alert.status == QLatin1String("Test");
    // Actual always passes; Exercise and Test pass only when their setting is on; any other status
    // is skipped.
    if (alert.status != QLatin1String("Actual") && !(exercise && m_settings.exercises)
        && !(test && m_settings.tests))
        return QStringLiteral("status %1 is not relayed").arg(alert.status);
    if (alert.msgType == QLatin1String("Ack") || alert.msgType == QLatin1String("Error"))
        return QStringLiteral("msgType %1 is not relayed").arg(alert.msgType);
    if (!inArea(alert, codes))
        return QStringLiteral("none of its areas is in the feed's codes");
    // A cancel needs no info block or expiry check, only the area test above.
    if (alert.msgType == QLatin1String("Cancel"))
        return QString();
    const CapInfo *info = CapText::chosenInfo(alert, m_settings.language);
    if (!info)
        return QStringLiteral("it holds no info block");
    // An invalid expiry means no end; an alert expiring exactly now counts as expired.
    if (info->expires.isValid() && info->expires <= m_clock.now())
        return QStringLiteral("it expired at %1").arg(info->expires.toUTC().toString(Qt::ISODate));
    return QString();
}

CapIntake::Outcome CapIntake::take(const CapAlert &alert, const QStringList &codes)
{
    Outcome outcome;
    outcome.identifier = alert.identifier;
    // A duplicate is neither remembered again nor reported.
    if (m_seen.contains(alert.key())) {
        outcome.result = Outcome::Result::Duplicate;
        return outcome;
    }
    outcome.reason = skipReason(alert, codes);
    if (!outcome.reason.isEmpty()) {
        outcome.result = Outcome::Result::Skipped;
        // Skipped alerts are remembered too, so a repeat comes back as Duplicate without a status
        // line.
        remember(alert.key());
        Q_EMIT statusLine(QStringLiteral("CAP alert not queued (") + alert.originText()
                          + QStringLiteral("): ") + outcome.reason + QLatin1Char('.'));
        return outcome;
    }
    if (alert.msgType == QLatin1String("Cancel"))
        return cancel(alert);
    // chosenInfo() is not null here: for a non-cancel, skipReason() returned empty only after
    // finding an info block with the same language setting.
    return queue(alert, *CapText::chosenInfo(alert, m_settings.language));
}

CapIntake::Outcome CapIntake::queue(const CapAlert &alert, const CapInfo &info)
{
    QueueItem item = QueueItem::make(QueueItem::Origin::CapAlert, CapText::rawText(info),
                                     CapText::signCommand(alert, info), m_clock.now());
    item.source = alert.originText();
    item.reference = alert.key();
    item.expires = info.expires;

    Outcome outcome;
    outcome.identifier = alert.identifier;
    m_buffer.append(item);
    if (!m_buffer.isJournalKept()) {
        // Not on disk, so not taken: the sender keeps it and tries again.
        m_buffer.removeId(item.id);
        outcome.result = Outcome::Result::NotKept;
        outcome.reason = QStringLiteral("the queue cannot be kept on disk");
        return outcome;
    }
    remember(alert.key());
    outcome.result = Outcome::Result::Queued;
    outcome.item = item.id;
    Q_EMIT statusLine(QStringLiteral("CAP alert queued (") + item.source + QStringLiteral(")."));
    Q_EMIT alertQueued(item);
    return outcome;
}

CapIntake::Outcome CapIntake::cancel(const CapAlert &alert)
{
    // The item being sent now is left in place; only waiting items whose reference is among the
    // cancel's references are removed. cancelReceived() then carries all the references on.
    const quint64 inProcess = m_buffer.inProcess().id;
    QList<QueueItem> waiting;
    for (const QueueItem &item : m_buffer.queuedItems()) {
        if (item.id != inProcess && !item.reference.isEmpty() && alert.references.contains(item.reference))
            waiting.append(item);
    }
    for (const QueueItem &item : waiting) {
        m_buffer.removeId(item.id);
        Q_EMIT statusLine(QStringLiteral("CAP alert cancelled before it was sent (") + item.source
                          + QStringLiteral("): removed from the queue."));
    }
    remember(alert.key());
    Q_EMIT cancelReceived(alert.references);
    Outcome outcome;
    outcome.result = Outcome::Result::Cancelled;
    outcome.identifier = alert.identifier;
    return outcome;
}

void CapIntake::remember(const QString &key)
{
    const bool kept = m_seen.add(key);
    // Said once when the file starts failing, not at every alert.
    if (kept || m_seenFailing) {
        m_seenFailing = !kept;
        return;
    }
    m_seenFailing = true;
    Q_EMIT errorLine(QStringLiteral("**ERROR-The list of CAP alerts taken cannot be written to ")
                     + InstallFolder::display(m_seen.path())
                     + QStringLiteral("; an alert sent again after a restart would be queued again."));
}

} // namespace vantrel
