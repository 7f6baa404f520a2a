#include "delivery/SessionLog.h"

#include "base/Clock.h"
#include "base/ControlState.h"
#include "base/SocketState.h"
#include "delivery/DeliveryPathConfig.h"
#include "delivery/SlotPool.h"
#include "logs/Logs.h"
#include "logs/StatusLog.h"

#include <QStringBuilder>
#include <utility>

namespace vantrel {

namespace {

// State and session lines a first or retry session writes at most.
constexpr int LinesPerSession = 6;

} // namespace

SessionLog::SessionLog(const DeliveryPathConfig &config, Clock &clock, Logs &logs, TextState &indicator)
    : m_config(config)
    , m_clock(clock)
    , m_logs(logs)
    , m_indicator(indicator)
{
    // Room for the lines of a walk to every slot and of the older walk it
    // takes over, written to once now: growing it on the road would stop the
    // walk for page faults at every new page.
    m_heldLines.resize(2 * size_t(SlotPool::SlotCount) * LinesPerSession);
    m_heldLines.clear();
    m_segmentOfSlot.assign(SlotPool::SlotCount + 1, -1);
}

QString SessionLog::stamp()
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

void SessionLog::hold()
{
    ++m_holds;
}

void SessionLog::release()
{
    Q_ASSERT(m_holds > 0);
    if (--m_holds > 0)
        return;
    // A line written may set off handlers that add lines of their own: they
    // come after the ones already waiting.
    std::vector<Line> lines;
    lines.swap(m_heldLines);
    for (const Line &line : lines)
        writeLine(line);
    lines.clear();
    // The room stays for the next walk.
    if (m_heldLines.empty())
        m_heldLines.swap(lines);
    if (std::exchange(m_indicatorDue, false))
        showIndicator();
}

void SessionLog::writeLine(const Line &line)
{
    switch (line.kind) {
    case LineKind::State:
        m_config.statusLog.addStateLine(line.stamp % QLatin1Char(' ') % line.address % QLatin1Char(' ')
                                        % SocketState::indicatorText(line.state));
        m_shownState = line.state;
        if (m_holds > 0)
            m_indicatorDue = true;
        else
            showIndicator();
        break;
    case LineKind::Plain:
        m_config.statusLog.addStateLine(line.stamp % QLatin1Char(' ') % line.address % QLatin1Char(' ')
                                        % line.tail);
        break;
    case LineKind::Session:
        m_config.statusLog.addSessionLine(line.stamp % QLatin1String(" - ") % line.address
                                          % QLatin1String(" - ") % line.tail);
        break;
    case LineKind::Reply:
        m_config.replyLog.addSessionLine(line.stamp % QLatin1String(" - ") % line.address
                                         % QLatin1String(" - ") % line.tail);
        break;
    }
}

// The line reaches the log now: it is stamped now, and written at once or,
// while a walk is on the road, right after it.
void SessionLog::writeNow(Line line)
{
    line.stamp = stamp();
    if (m_holds > 0)
        m_heldLines.push_back(std::move(line));
    else
        writeLine(line);
}

void SessionLog::showIndicator()
{
    m_indicator.setText(QString());
    if (m_config.indicatorCopy)
        m_config.indicatorCopy->setText(QString());
    m_indicator.set(SocketState::indicatorText(m_shownState), SocketState::indicatorColor(m_shownState));
    if (m_config.indicatorCopy)
        m_config.indicatorCopy->set(m_indicator.text(), m_indicator.color());
}

SessionLog::Segment *SessionLog::segmentOf(int slot)
{
    if (slot < 1 || static_cast<size_t>(slot) >= m_segmentOfSlot.size())
        return nullptr;
    const qint64 index = m_segmentOfSlot[static_cast<size_t>(slot)] - m_segmentBase;
    if (index < 0 || index >= static_cast<qint64>(m_segments.size()))
        return nullptr;
    Segment &segment = m_segments[static_cast<size_t>(index)];
    return segment.slot == slot ? &segment : nullptr;
}

SessionLog::Segment &SessionLog::appendSegment(int slot, bool waiting)
{
    m_segments.push_back({ slot, waiting, {} });
    if (slot >= 1)
        m_segmentOfSlot[static_cast<size_t>(slot)] = m_segmentBase + qint64(m_segments.size()) - 1;
    return m_segments.back();
}

void SessionLog::addLine(int slot, bool walkLine, Line line)
{
    if (!m_segments.empty()) {
        Segment *segment = segmentOf(slot);
        if (walkLine && segment != &m_segments.front()) {
            if (!segment)
                segment = &appendSegment(slot, false);
            segment->lines.push_back(std::move(line));
            return;
        }
        if (!walkLine && (segment || slot == 0) && segment != &m_segments.front()) {
            if (m_segments.back().slot != 0)
                appendSegment(0, false);
            m_segments.back().lines.push_back(std::move(line));
            return;
        }
    }
    writeNow(std::move(line));
}

void SessionLog::flushWalkLines()
{
    while (!m_segments.empty()) {
        Segment &front = m_segments.front();
        std::vector<Line> lines;
        lines.swap(front.lines);
        const bool waiting = front.waiting;
        if (!waiting) {
            m_segments.pop_front();
            ++m_segmentBase;
        }
        for (Line &line : lines)
            writeNow(std::move(line));
        if (waiting)
            return;
    }
}

void SessionLog::beginWait(int slot)
{
    if (Segment *segment = segmentOf(slot)) {
        segment->waiting = true;
        return;
    }
    appendSegment(slot, true);
}

void SessionLog::endWait(int slot)
{
    if (Segment *segment = segmentOf(slot))
        segment->waiting = false;
}

void SessionLog::dropWaits()
{
    for (Segment &segment : m_segments)
        segment.waiting = false;
    flushWalkLines();
}

void SessionLog::addStateLine(int slot, const QString &remoteIp, int state)
{
    addLine(slot, true, { LineKind::State, QString(), remoteIp, QString(), state });
}

void SessionLog::addSessionLine(int slot, const QString &address, const QString &tail)
{
    addLine(slot, true, { LineKind::Session, QString(), address, tail, -1 });
}

void SessionLog::addStatusLine(int slot, const QString &address, const QString &text)
{
    addLine(slot, true, { LineKind::Plain, QString(), address, text, -1 });
}

void SessionLog::addPathState(const QString &remoteIp, int state)
{
    addLine(0, false, { LineKind::State, QString(), remoteIp, QString(), state });
}

void SessionLog::addReply(int slot, const QString &address, const QString &peer, const QString &text)
{
    addLine(slot, false, { LineKind::Session, QString(), address, text, -1 });
    addLine(slot, false, { LineKind::Reply, QString(), peer, text + QLatin1String(" - "), -1 });
}

void SessionLog::addErrorLine(const QString &name, const QString &text)
{
    m_logs.addErrorLine(m_config.errorPrefix + stamp() + QLatin1Char(' ') + name + QLatin1Char(' ') + text);
}

} // namespace vantrel
