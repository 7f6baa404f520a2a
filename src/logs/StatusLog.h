#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QDateTime;

namespace vantrel {

// A text shown newest line first that changes by small steps, so a view can
// follow it without re-reading the whole text: pieces are put in front and
// empty lines are added at the end; anything else is a reset.
class LogText : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_DISABLE_COPY_MOVE(LogText)

    // The whole text; built on demand, so take it only when it is needed whole.
    QString text() const;
    qsizetype size() const { return m_state.size; }
    bool isEmpty() const { return m_state.size == 0; }

Q_SIGNALS:
    // The text became piece + old text.
    void prepended(const QString &piece);
    // The text became old text + count times CR LF.
    void emptyLinesAppended(int count);
    // The text changed in another way: read text() again.
    void reset();
    // Any change at all.
    void changed();

protected:
    // The pieces put in front since the last reset, oldest first. Shared by a
    // log and the copies taken of it, so a copy costs no more than its news.
    using Pieces = QStringList;

    struct State {
        std::shared_ptr<Pieces> pieces; // null for the empty text
        int pieceCount = 0; // how many of them belong to this text
        QString base; // what the text was set to at the reset
        int emptyLines = 0; // CR LF pairs added at the end since
        qsizetype size = 0;
    };

    const State &state() const { return m_state; }
    void setState(const State &state);
    void prependPiece(const QString &piece);
    void appendEmptyLines(int count);
    // Takes in more of the shared pieces and empty lines, without signals.
    void advance(int pieceCount, int newEmptyLines);
    // Newest first: the pieces [from, to) of this text, then base and empty lines as asked.
    QString build(int from, int to, bool withBase, int emptyLines) const;

private:
    State m_state;
};

// An on-screen text log, newest line first, unbounded. It remembers how much
// of it has been written to its file, so a save writes only what is new.
class StatusLog final : public LogText {
    Q_OBJECT
public:
    using LogText::LogText;
    Q_DISABLE_COPY_MOVE(StatusLog)

    // The text becomes line, CR LF, old text, CR LF.
    void addSessionLine(const QString &line);
    // The text becomes line, CR LF, old text.
    void addStateLine(const QString &line);

    void setText(const QString &text);
    void clear() { setText(QString()); }

    // What was added since the last markSaved() (or since the log was set or
    // emptied): the new lines, newest first, then the new empty lines at the end.
    QString unsavedText() const;
    bool hasUnsaved() const;
    void markSaved();

    // Once everything is saved, drops the oldest lines until at most `limit`
    // characters are left, cutting only between lines. True if it dropped any.
    bool keepNewestSaved(qsizetype limit);

Q_SIGNALS:
    void sessionLineAdded();
    void stateLineAdded(const QString &line);

private:
    friend class StatusLogCopy;
    int m_savedPieces = 0;
    int m_savedEmptyLines = 0;
    bool m_baseSaved = true;
};

// A second view of a log that shows the log as it was at the last copy()
// and keeps its text when the log is emptied. It shares the log's text, so a
// copy costs only what was added since the one before.
class StatusLogCopy final : public LogText {
    Q_OBJECT
public:
    using LogText::LogText;
    Q_DISABLE_COPY_MOVE(StatusLogCopy)

    void copy(const StatusLog &log);
    void clear();
};

// "date time" as every log line starts: short date, blank, long time (no zone).
QString logTimeStamp(const QDateTime &when, const QLocale &locale = QLocale::system());

} // namespace vantrel
