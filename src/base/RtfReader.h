#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel::RtfReader {

// Rich text to HTML for the Instructions page: paragraphs, bold, italic,
// underline, font size, character escapes; unknown control words are skipped.
QString toHtml(const QByteArray &rtf);

} // namespace vantrel::RtfReader
