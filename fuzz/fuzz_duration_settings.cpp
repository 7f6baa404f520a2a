// The Scheduler settings file, as start-up reads it.

#include "FuzzSupport.h"
#include "schedule/DurationSettings.h"

using namespace vantrel;
using fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const DurationSettings::Record read = DurationSettings::parse(fuzz::latin1(data, size));
    expect(read.option >= DurationSettings::NoOption && read.option <= DurationSettings::RunPage,
           "one of the three options or none", QString::number(read.option));
    // The page list, hour and minute boxes hold one letter or two digits at most.
    expect(read.durationPage.size() == 1 && read.pageAfterUpdate.size() == 1, "a page is one character",
           read.durationPage + QLatin1Char('|') + read.pageAfterUpdate);
    expect(read.updateHour >= 0 && read.updateHour <= 23 && read.updateMinute >= 0 && read.updateMinute <= 59,
           "an hour of the day and a minute of the hour",
           QString::number(read.updateHour) + QLatin1Char(':') + QString::number(read.updateMinute));

    // Nothing the reader can produce is lost by a save.
    const QString saved = DurationSettings::format(read);
    const DurationSettings::Record reread = DurationSettings::parse(saved);
    expect(reread == read, "a saved file reads back the settings in force", saved);
    return 0;
}
