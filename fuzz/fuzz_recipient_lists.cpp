// The recipient, group and automatic group loaders: two files loaded one after
// the other into the lists they fill. The first byte picks the loader and where
// the input is cut in two.

#include "FuzzSupport.h"
#include "base/InstallFolder.h"
#include "base/UserDialogs.h"
#include "recipients/RecipientFormat.h"
#include "recipients/RecipientList.h"
#include "recipients/Recipients.h"

#include <algorithm>

using namespace vantrel;
using fuzz::expect;

namespace {

// Sorts a copy without regard to case, and the stable sort keeps entries that differ only in case
// in their input order: "b", "A", "a" becomes "A", "a", "b". The expected editing lists are built
// with it.
QStringList sortedAsShown(QStringList lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return lines;
}

// Checks each entry as the line splitter gives it, before any loader runs, so the split itself is
// held to these rules.
void checkEntries(const QStringList &entries)
{
    for (const QString &entry : entries) {
        // No character with a code below 20 may be left inside an entry.
        expect(std::none_of(entry.cbegin(), entry.cend(), [](QChar c) { return c.unicode() < 20; }),
               "an entry holds no control character", entry);
        const RecipientEntry sign = RecipientLines::parse(entry);
        // Parsing yields a sign exactly when the entry has a ";", and no sign when it has none.
        expect(sign.has_value() == entry.contains(QLatin1Char(';')),
               "a line names a sign when it holds \";\"", entry);
        if (!sign)
            continue;
        expect(!sign->address.contains(QLatin1Char('\r')) && !sign->address.contains(QLatin1Char('\n'))
                   && !sign->address.contains(QLatin1Char('*')) && !sign->address.contains(QLatin1Char(';')),
               "an address holds no line end, no \"*\" and no \";\"", sign->address);
        expect(!sign->description.contains(QLatin1Char(';')), "a description ends before the address", entry);
    }
    // What a save writes loads back as the same entries and the empty last line.
    expect(RecipientLines::split(RecipientLines::join(entries)) == entries + QStringList { QString() },
           "a saved list loads back as it was");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The loader is the first byte modulo 3, so 0 picks recipients, 1 groups and 2 the automatic
    // group.
    const int loader = data[0] % 3;
    // The first byte divided by 3 runs from 0 to 85, so the cut falls that many 85ths into the
    // rest. With 11 bytes and a first byte of 130: loader 1, 130/3 = 43, and 10 * 43 / 85 = 5. A
    // first byte of 255 gives everything to the first file.
    const size_t cut = std::min<size_t>(size - 1, (size - 1) * (data[0] / 3) / 85);
    const QString first = fuzz::latin1(data + 1, cut);
    // The second file takes whatever the cut left, which may be nothing.
    const QString second = fuzz::latin1(data + 1 + cut, size - 1 - cut);

    RecipientList recipientEdit(true), groupEdit(true), recipientPick, groupPick, outgoing, automatic;
    const InstallFolder folder(QStringLiteral("/nonexistent"));
    HeadlessDialogs dialogs;
    Recipients recipients({ recipientEdit, groupEdit, recipientPick, groupPick, outgoing, automatic }, folder,
                          dialogs);

    // The splitter's own reading of each file, worked out apart from the loaders, is what their
    // lists are compared with.
    const QStringList entries1 = RecipientLines::split(first);
    const QStringList entries2 = RecipientLines::split(second);
    checkEntries(entries1);
    checkEntries(entries2);
    // Empty entries name nothing and are not loaded.
    const auto loaded = [](QStringList entries) {
        // Takes its list by value, so the entries from the split stay whole for the checks above.
        entries.removeAll(QString());
        return entries;
    };
    const QStringList loaded2 = loaded(entries2);
    // First file's entries, then the second's, in file order.
    const QStringList both = loaded(entries1) + loaded2;
    // A group file must leave the automatic group as it stood.
    const QStringList standing { QStringLiteral("#Standing;127.0.0.9*") };
    // Only the group loader gets a preloaded automatic entry, so case 1 can check that it
    // survives.
    if (loader == 1)
        automatic.append(standing);
    // Kept so the automatic loader can be shown to leave the box as it found it.
    const QString diagnosticBefore = recipients.diagnostic.text();

    const auto load = [&](const QString &content) {
        switch (loader) {
        case 0:
            recipients.fillRecipientLists(content);
            break;
        case 1:
            recipients.fillGroupLists(content);
            break;
        default:
            recipients.fillAutomaticList(content);
        }
    };
    // Both files go through the same Recipients object in order; each list's check below says
    // whether the second load replaces or adds to the first.
    load(first);
    load(second);

    switch (loader) {
    case 0:
        // The send page's list holds the last file; the editing list gathers both, sorted.
        expect(recipientPick.lines() == loaded2, "the pick list holds the file loaded last");
        expect(recipientEdit.lines() == sortedAsShown(both),
               "the editing list holds every entry, sorted without regard to case, equal ones in order");
        // The box shows the raw text of the last file, not the entries parsed from it.
        expect(recipients.diagnostic.text() == second, "the diagnostic box shows the file");
        break;
    case 1:
        // Unlike the recipient pick list, the group pick list keeps the first file's groups.
        expect(groupPick.lines() == both, "the pick list gathers the groups in file order");
        expect(groupEdit.lines() == sortedAsShown(both), "the editing list holds every group entry, sorted");
        expect(automatic.lines() == standing, "loading groups leaves the automatic group alone");
        break;
    default:
        expect(automatic.lines() == both, "the automatic group gathers the entries in file order");
        expect(recipients.diagnostic.text() == diagnosticBefore,
               "the automatic loader leaves the diagnostic box");
    }
    expect(outgoing.count() == 0, "no loader touches the outgoing list");
    return 0;
}
