#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace vantrel {

// How long a dispatched message stays on the signs, as its own text says.
struct DurationReading {
    // Seconds until the closing command; 0 closes at the next tick.
    qint64 totalSeconds = 0;
    // "hh:mm" to show; empty when the shown duration is left as it was.
    std::optional<QString> shownText;
};

namespace DurationText {

// The duration of a message: "Duration:" with "01Hrs 30Min", an expiry after
// "valid until", or 45 minutes. Every page is read on its own.
DurationReading read(const QString &message, const QDateTime &now, const QLocale &locale);

// The 20 characters after "valid until ": "hh:mm AM m/d/yyyy". Seconds from
// now to that moment (negative when it has passed); nothing when the time or
// the date cannot be read.
std::optional<qint64> secondsUntil(const QString &field, const QDateTime &now, const QLocale &locale);

// Whole hours and minutes, "hh:mm"; hours beyond a day keep counting.
QString hoursMinutes(qint64 seconds);
// "hh:mm:ss", never below zero.
QString hoursMinutesSeconds(qint64 seconds);

} // namespace DurationText
} // namespace vantrel
