// The comm-port settings file, as start-up reads it.

#include "FuzzSupport.h"
#include "serial/CommSettings.h"

using namespace vantrel;
using fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CommSettings::Record read = CommSettings::parse(fuzz::latin1(data, size));
    expect(read.defaultPort >= 0 && read.defaultPort <= 16, "the port is 1 to 16, or 0 for none",
           QString::number(read.defaultPort));
    expect(read.shownDigits.size() <= 2, "at most two characters are shown after \"Port \"",
           read.shownDigits);
    if (read.defaultPort > 0)
        expect(read.shownDigits.toInt() == read.defaultPort, "the port in force is the one shown",
               read.shownDigits);

    // What Save writes reads back to the same port and flag; a file without a
    // usable port opens port 1, then as before.
    const QString saved = CommSettings::format(read);
    const CommSettings::Record reread = CommSettings::parse(saved);
    const auto inForce = [](const CommSettings::Record &r) { return r.defaultPort > 0 ? r.defaultPort : 1; };
    expect(inForce(reread) == inForce(read) && reread.autoOpen == read.autoOpen,
           "a saved file reads back the settings in force", saved);
    expect(CommSettings::format(CommSettings::parse(CommSettings::format(reread)))
               == CommSettings::format(reread),
           "saving a saved file changes nothing", saved);
    return 0;
}
