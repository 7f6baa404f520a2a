/*
 * Ties a read-only plain-text view to a LogText. The whole text is loaded once and again on reset;
 * prepended pieces and appended empty lines go in through a cursor at the start or end instead.
 */
#include "ui/LogTextView.h"

#include "logs/StatusLog.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace vantrel::LogTextView {

namespace {

// The view keeps paragraphs; CR LF is the log's own line end.
QString shown(QString text)
{
    // "a\r\nb" becomes "a\nb"; a lone CR is left as it is.
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

void bind(QPlainTextEdit *edit, LogText *log)
{
    edit->setReadOnly(true);
    edit->setUndoRedoEnabled(false);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setPlainText(shown(log->text()));

    // Only a reset reloads the whole text.
    QObject::connect(log, &LogText::reset, edit, [edit, log] { edit->setPlainText(shown(log->text())); });
    QObject::connect(log, &LogText::prepended, edit, [edit](const QString &piece) {
        QTextCursor cursor(edit->document());
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(shown(piece));
    });
    // count 3 inserts "\n\n\n" at the end; count 0 inserts nothing.
    QObject::connect(log, &LogText::emptyLinesAppended, edit, [edit](int count) {
        QTextCursor cursor(edit->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QString(count, QLatin1Char('\n')));
    });
}

} // namespace vantrel::LogTextView
