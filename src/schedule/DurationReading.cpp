/*
 * Turns the text of a dispatched message into a countdown length and an optional "hh:mm" to show.
 * read() looks for an expiry after "valid until", parsed by secondsUntil through readTime and
 * readDate, and for "Duration:" with two digits before "Hrs" and before "Min". A readable expiry
 * sets the length; the digits then only set the shown text. Without an expiry, the digits give the
 * length, or it stays at 45 minutes.
 */
#include "schedule/DurationReading.h"

#include <QStringList>
#include <algorithm>

namespace vantrel::DurationText {

namespace {

// Length used when no expiry was read and no usable digits were found: 2700 seconds.
constexpr qint64 FallbackSeconds = 45 * 60;

QString twoDigits(qint64 value)
{
    // Pads to at least two digits; 7 gives "07", while 125 keeps all three digits.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool allDigits(const QString &text)
{
    // Empty text fails, so the empty result of twoBefore for a word found at index 0 or 1 is
    // rejected.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// The two characters just before the first `word`; empty when there are none.
QString twoBefore(const QString &message, const QString &word)
{
    // Only the first occurrence counts, wherever it sits in the message.
    const qsizetype at = message.indexOf(word);
    return at >= 2 ? message.mid(at - 2, 2) : QString();
}

std::optional<QDate> readDate(const QString &text, const QLocale &locale)
{
    // Tries the locale's short format, widened to a four-digit year, then "M/d/yyyy", then ISO;
    // the first valid date wins.
    QString localFormat = locale.dateFormat(QLocale::ShortFormat);
    // The alert carries a four-digit year, whatever the workstation shows.
    if (!localFormat.contains(QStringLiteral("yyyy")))
        localFormat.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    for (const QString &format : { localFormat, QStringLiteral("M/d/yyyy"), QStringLiteral("yyyy-MM-dd") }) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

std::optional<QTime> readTime(const QString &hhmm, const QString &marker)
{
    const QString upper = marker.toUpper();
    QTime time;
    // The marker is matched case-insensitively: "07:30" with "pm" is read as "07:30:00 PM", which
    // is 19:30. A blank marker reads the time as 24-hour. Any other marker leaves the time
    // invalid, so nullopt is returned.
    if (upper == QLatin1String("AM") || upper == QLatin1String("PM"))
        time = QTime::fromString(hhmm + QStringLiteral(":00 ") + upper, QStringLiteral("h:mm:ss AP"));
    else if (marker.trimmed().isEmpty())
        time = QTime::fromString(hhmm + QStringLiteral(":00"), QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

QString hoursMinutes(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    // Example: 5400 gives "01:30", and 90000 gives "25:00".
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds % 3600 / 60);
}

QString hoursMinutesSeconds(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    // Example: 3725 gives "01:02:05".
    return hoursMinutes(seconds) + QLatin1Char(':') + twoDigits(seconds % 60);
}

std::optional<qint64> secondsUntil(const QString &field, const QDateTime &now, const QLocale &locale)
{
    // Fixed positions: characters 0 to 4 hold the time, 6 and 7 the AM/PM marker, and 9 to 18 the
    // date, trimmed.
    const auto time = readTime(field.mid(0, 5), field.mid(6, 2));
    const auto date = readDate(field.mid(9, 10).trimmed(), locale);
    if (!time || !date)
        return std::nullopt;
    // A copy of now with its date and time replaced, so secsTo turns negative once the expiry has
    // passed.
    QDateTime expiry = now;
    expiry.setDate(*date);
    expiry.setTime(*time);
    return now.secsTo(expiry);
}

DurationReading read(const QString &message, const QDateTime &now, const QLocale &locale)
{
    DurationReading reading;
    // Without "<P" nothing is read: the length is 0, so the timer ends at its first tick, and the
    // shown text is left unset.
    if (!message.contains(QLatin1String("<P")))
        return reading;

    const qsizetype validUntil = message.indexOf(QLatin1String("valid until"));
    const bool hasDuration = message.contains(QLatin1String("Duration:"));
    std::optional<qint64> untilExpiry;
    if (validUntil >= 0)
        untilExpiry = secondsUntil(message.mid(validUntil + 12, 20), now, locale);
    if (untilExpiry) {
        // Seconds are dropped; an expiry already past closes at once, and one
        // days ahead keeps its whole length.
        reading.totalSeconds = std::max<qint64>(*untilExpiry, 0) / 60 * 60;
        reading.shownText = hoursMinutes(reading.totalSeconds);
    }

    // When "Duration:" is present but its digits are unusable, the length stays 45 minutes and the
    // shown text stays unset.
    qint64 fromDigits = FallbackSeconds;
    if (hasDuration) {
        const QString hours = twoBefore(message, QStringLiteral("Hrs"));
        const QString minutes = twoBefore(message, QStringLiteral("Min"));
        // Example: "01Hrs 30Min" gives "01" and "30", which is shown as "01:30" and lasts 5400
        // seconds.
        if (allDigits(hours) && allDigits(minutes)) {
            reading.shownText = hours + QLatin1Char(':') + minutes;
            fromDigits = hours.toLongLong() * 3600 + minutes.toLongLong() * 60;
        }
    } else if (!untilExpiry) {
        // No reading at all (or an expiry that cannot be read): 45 minutes.
        reading.shownText = QStringLiteral("00:45");
    }
    // A readable expiry wins over the digits for the length.
    if (!untilExpiry)
        reading.totalSeconds = fromDigits;
    return reading;
}

} // namespace vantrel::DurationText
