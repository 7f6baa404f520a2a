/*
 * Reads CAP settings text line by line into a CapSettings that starts from its defaults; a later
 * line for the same name overrides an earlier one.
 */
#include "cap/CapSettings.h"

#include <QStringList>

namespace vantrel {

namespace {

// Anything else, such as "no" or an empty value, is false, so "Exercise=" turns exercises off.
bool isYes(const QString &value)
{
    return value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
}

} // namespace

CapSettings CapSettings::read(const QString &text)
{
    CapSettings settings;
    // Split on '\n' only; a trailing '\r' goes with trimmed(). The name ends at the first '=', so
    // a value may hold '='. Unknown names are ignored.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (name.compare(QLatin1String("Language"), Qt::CaseInsensitive) == 0 && !value.isEmpty())
            settings.language = value;
        else if (name.compare(QLatin1String("Exercise"), Qt::CaseInsensitive) == 0)
            settings.exercises = isYes(value);
        else if (name.compare(QLatin1String("Test"), Qt::CaseInsensitive) == 0)
            settings.tests = isYes(value);
    }
    return settings;
}

} // namespace vantrel
