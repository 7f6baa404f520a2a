#pragma once

class QPlainTextEdit;

namespace vantrel {

class LogText;

namespace LogTextView {

// Shows a log in a read-only text view and follows it step by step: a new
// line costs the same whether the log holds a hundred lines or megabytes.
void bind(QPlainTextEdit *edit, LogText *log);

} // namespace LogTextView
} // namespace vantrel
