/*
 * Holds a newest-first text as a shared list of pieces (stored oldest first), a base text and a
 * count of trailing empty lines, so views follow it through small prepend and append signals
 * instead of rereading it whole. A StatusLog adds pieces and counts how much is saved, so a save
 * writes only new text and, once all is saved, can drop its oldest lines. A StatusLogCopy shares
 * the log's piece list and, while it still matches, only moves its count on at copy(). Any
 * replaced state goes through setState, which signals a reset.
 */
#include "logs/StatusLog.h"

#include "base/TextFile.h"
#include "base/TimeText.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace vantrel {

QString LogText::text() const
{
    return build(0, m_state.pieceCount, true, m_state.emptyLines);
}

// The size is summed first so the string is allocated once; walking the pieces backward turns
// their oldest-first order into newest first.
QString LogText::build(int from, int to, bool withBase, int emptyLines) const
{
    QString out;
    qsizetype size = (withBase ? m_state.base.size() : 0) + emptyLines * crlf().size();
    for (int i = from; i < to; ++i)
        size += m_state.pieces->at(i).size();
    out.reserve(size);
    for (int i = to - 1; i >= from; --i)
        out += m_state.pieces->at(i);
    if (withBase)
        out += m_state.base;
    for (int i = 0; i < emptyLines; ++i)
        out += crlf();
    return out;
}

void LogText::setState(const State &state)
{
    m_state = state;
    Q_EMIT reset();
    Q_EMIT changed();
}

void LogText::prependPiece(const QString &piece)
{
    if (!m_state.pieces)
        m_state.pieces = std::make_shared<Pieces>();
    // Only the owning log appends to the shared pieces, and only at its own end,
    // so copies that share them still see exactly their own prefix.
    Q_ASSERT(m_state.pieces->size() == m_state.pieceCount);
    m_state.pieces->append(piece);
    ++m_state.pieceCount;
    m_state.size += piece.size();
    Q_EMIT prepended(piece);
}

void LogText::advance(int pieceCount, int newEmptyLines)
{
    for (int i = m_state.pieceCount; i < pieceCount; ++i)
        m_state.size += m_state.pieces->at(i).size();
    m_state.pieceCount = pieceCount;
    m_state.emptyLines += newEmptyLines;
    m_state.size += newEmptyLines * crlf().size();
}

void LogText::appendEmptyLines(int count)
{
    m_state.emptyLines += count;
    m_state.size += count * crlf().size();
    Q_EMIT emptyLinesAppended(count);
}

void StatusLog::addSessionLine(const QString &line)
{
    prependPiece(line + crlf());
    appendEmptyLines(1);
    Q_EMIT changed();
    Q_EMIT sessionLineAdded();
}

void StatusLog::addStateLine(const QString &line)
{
    prependPiece(line + crlf());
    Q_EMIT changed();
    Q_EMIT stateLineAdded(line);
}

void StatusLog::setText(const QString &text)
{
    State fresh;
    fresh.base = text;
    fresh.size = text.size();
    m_savedPieces = 0;
    m_savedEmptyLines = 0;
    // A non-empty text counts as unsaved, so the next save writes it whole; fresh has no piece
    // list, so copies sharing the old one stop following and reset at their next copy().
    m_baseSaved = text.isEmpty();
    setState(fresh);
}

QString StatusLog::unsavedText() const
{
    return build(m_savedPieces, state().pieceCount, !m_baseSaved, state().emptyLines - m_savedEmptyLines);
}

bool StatusLog::hasUnsaved() const
{
    return m_savedPieces < state().pieceCount || !m_baseSaved || m_savedEmptyLines < state().emptyLines;
}

void StatusLog::markSaved()
{
    m_savedPieces = state().pieceCount;
    m_savedEmptyLines = state().emptyLines;
    m_baseSaved = true;
}

bool StatusLog::keepNewestSaved(qsizetype limit)
{
    // Unsaved text is never dropped, so a save that failed keeps it on screen for the next try.
    if (size() <= limit || hasUnsaved())
        return false;
    // Newest first: the pieces from the newest back, then the base, then the
    // empty lines at the very end, for as long as they fit.
    const State &old = state();
    qsizetype room = limit;
    int first = old.pieceCount;
    // Example: limit 100, piece sizes oldest first 40, 30, 50: 50 and 30 fit, leaving room 20; 40
    // does not, so first is 1 and the base and empty lines go.
    while (first > 0 && old.pieces->at(first - 1).size() <= room) {
        --first;
        room -= old.pieces->at(first).size();
    }
    State kept;
    kept.pieceCount = old.pieceCount - first;
    if (kept.pieceCount > 0)
        kept.pieces = std::make_shared<Pieces>(old.pieces->mid(first, kept.pieceCount));
    if (first == 0) {
        if (old.base.size() <= room) {
            kept.base = old.base;
            room -= kept.base.size();
            kept.emptyLines = static_cast<int>(std::min<qsizetype>(old.emptyLines, room / crlf().size()));
        } else if (room >= crlf().size()) {
            const qsizetype end = old.base.lastIndexOf(crlf(), room - crlf().size());
            if (end >= 0)
                kept.base = old.base.left(end + crlf().size());
        }
    }
    qsizetype size = kept.base.size() + kept.emptyLines * crlf().size();
    if (kept.pieces) {
        for (const QString &piece : std::as_const(*kept.pieces))
            size += piece.size();
    }
    kept.size = size;
    // All that is kept was saved, so the counters match the new state; the new piece list makes
    // sharing copies reset on their next copy().
    m_savedPieces = kept.pieceCount;
    m_savedEmptyLines = kept.emptyLines;
    m_baseSaved = true;
    setState(kept);
    return true;
}

void StatusLogCopy::copy(const StatusLog &log)
{
    const State &mine = state();
    const State &theirs = log.state();
    if (mine.size == 0 && theirs.size == 0 && !theirs.pieces)
        return;
    // A copy follows only while it shares the log's piece list and is not ahead of it; a cleared
    // or cut log is taken whole by a reset.
    const bool follows = mine.pieces && mine.pieces == theirs.pieces && mine.pieceCount <= theirs.pieceCount
        && mine.emptyLines <= theirs.emptyLines;
    if (!follows) {
        setState(theirs);
        return;
    }
    if (mine.pieceCount == theirs.pieceCount && mine.emptyLines == theirs.emptyLines)
        return;
    // The log's pieces are this copy's too: only the count moves on.
    const int from = mine.pieceCount;
    const int newEmptyLines = theirs.emptyLines - mine.emptyLines;
    advance(theirs.pieceCount, newEmptyLines);
    // Emitted oldest first, so each prepend lands in front of the one before and the view ends
    // newest first.
    for (int i = from; i < theirs.pieceCount; ++i)
        Q_EMIT prepended(theirs.pieces->at(i));
    if (newEmptyLines > 0)
        Q_EMIT emptyLinesAppended(newEmptyLines);
    Q_EMIT changed();
}

void StatusLogCopy::clear()
{
    setState(State());
}

QString logTimeStamp(const QDateTime &when, const QLocale &locale)
{
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + longTimeText(when.time(), locale);
}

} // namespace vantrel
