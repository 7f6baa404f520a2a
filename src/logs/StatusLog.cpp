#include "logs/StatusLog.h"

#include "shell/TextFile.h"

#include <QDateTime>
#include <QLocale>

namespace vantrel {

void StatusLog::addSessionLine(const QString &line)
{
    m_text = line + crlf() + m_text + crlf();
    Q_EMIT changed();
}

void StatusLog::addStateLine(const QString &line)
{
    m_text = line + crlf() + m_text;
    Q_EMIT changed();
}

void StatusLog::setText(const QString &text)
{
    m_text = text;
    Q_EMIT changed();
}

QString logTimeStamp(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(when.time(), QLocale::LongFormat);
}

} // namespace vantrel
