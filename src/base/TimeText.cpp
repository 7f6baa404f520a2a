/*
 * Builds the time texts for the clock: the locale's long time format with its zone fields removed,
 * and a 24-hour text put together digit by digit.
 */
#include "base/TimeText.h"

namespace vantrel {

QString longTimeFormatWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // Text between single quotes is literal in a Qt format, so a "t" inside it stays; the
        // quotes are copied too so the format still reads them.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
        } else if (!quoted && c == QLatin1Char('t')) {
            // A zone field: drop it with the blanks that stood before it.
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
        } else {
            out += c;
        }
    }
    // A zone at the front leaves its blank behind.
    while (out.startsWith(QLatin1Char(' ')))
        out.remove(0, 1);
    return out;
}

QString longTimeText(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, longTimeFormatWithoutZone(locale));
}

QString twentyFourHourText(const QTime &time)
{
    const int fields[] = { time.hour(), time.minute(), time.second() };
    // Eight ":" characters, with the digits written over positions 0-1, 3-4 and 6-7; 9:05:30 gives
    // "09:05:30".
    QString text(8, QLatin1Char(':'));
    for (int i = 0; i < 3; ++i) {
        text[3 * i] = QLatin1Char(static_cast<char>('0' + fields[i] / 10));
        text[3 * i + 1] = QLatin1Char(static_cast<char>('0' + fields[i] % 10));
    }
    return text;
}

} // namespace vantrel
