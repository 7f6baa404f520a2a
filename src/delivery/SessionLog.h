#pragma once

#include <QString>
#include <QtGlobal>
#include <deque>
#include <vector>

namespace vantrel {

class Clock;
class Logs;
class TextState;
struct DeliveryPathConfig;

// The lines the sessions of one delivery path write, with their time stamps:
// state and session lines in the status log, replies in the reply log, errors
// in the error log; and the indicator, which shows the latest state written.
//
// Lines of the steps of a slot's session ("walk lines") keep the order of the
// walk: while a slot waits for its connection, the walk lines of the slots
// after it wait too, and reach the log when its wait ends. Other lines of a
// slot held back so (its replies) come after everything held.
class SessionLog final {
public:
    SessionLog(const DeliveryPathConfig &config, Clock &clock, Logs &logs, TextState &indicator);
    Q_DISABLE_COPY_MOVE(SessionLog)

    // Walk lines: "stamp address state", "stamp - address - tail" and
    // "stamp address text".
    void addStateLine(int slot, const QString &remoteIp, int state);
    void addSessionLine(int slot, const QString &address, const QString &tail);
    void addStatusLine(int slot, const QString &address, const QString &text);
    // The state of the path, not a step of a walk: it reaches the log after
    // whatever a wait holds back.
    void addPathState(const QString &remoteIp, int state);
    // A piece of a sign's reply (or a note about it) in the status log under
    // the address the session went to and in the reply log under its peer.
    void addReply(int slot, const QString &address, const QString &peer, const QString &text);
    // An error line, stamped now: "prefix stamp name text".
    void addErrorLine(const QString &name, const QString &text);

    // The slot waits for its connection: walk lines after its own wait for it.
    void beginWait(int slot);
    void endWait(int slot);
    // Writes the lines no wait holds back any more.
    void flushWalkLines();
    // No slot waits any more: everything held back is written.
    void dropWaits();

    // While held, the lines wait and keep their order and time stamps, and
    // the indicator keeps its text; the last release writes the lines and
    // shows the latest state. A walk holds them while it is on the road, so
    // formatting and logging come after the sends.
    void hold();
    void release();
    class Hold {
    public:
        explicit Hold(SessionLog &log)
            : m_log(log)
        {
            m_log.hold();
        }
        ~Hold() { m_log.release(); }
        Q_DISABLE_COPY_MOVE(Hold)

    private:
        SessionLog &m_log;
    };

private:
    enum class LineKind { State, Session, Plain, Reply };
    struct Line {
        LineKind kind = LineKind::Session;
        QString stamp; // empty until the line reaches the log
        QString address;
        QString tail; // a session line's end, a plain line's words
        int state = -1; // a state line's socket state
    };
    // The lines a waiting slot holds back, per slot in walk order; the front
    // one is the slot the log waits for.
    struct Segment {
        int slot = 0; // 0: lines of no walk step, after the walk lines before them
        bool waiting = false;
        std::vector<Line> lines;
    };

    QString stamp();
    void addLine(int slot, bool walkLine, Line line);
    void writeNow(Line line);
    void writeLine(const Line &line);
    void showIndicator();
    Segment *segmentOf(int slot);
    Segment &appendSegment(int slot, bool waiting);

    const DeliveryPathConfig &m_config;
    Clock &m_clock;
    Logs &m_logs;
    TextState &m_indicator;

    QString m_stamp;
    qint64 m_stampTakenAt = 0;
    qint64 m_stampValidUntil = 0;
    std::vector<Line> m_heldLines;
    int m_holds = 0;
    bool m_indicatorDue = false;
    int m_shownState = 0;
    std::deque<Segment> m_segments;
    qint64 m_segmentBase = 0; // the number of the front segment
    std::vector<qint64> m_segmentOfSlot; // -1: none
};

} // namespace vantrel
