#include "shell/RtfReader.h"

namespace vantrel::RtfReader {

QString toHtml(const QByteArray &rtf)
{
    // Plain-text fallback until the reader lands.
    return QString::fromLatin1(rtf).toHtmlEscaped();
}

} // namespace vantrel::RtfReader
