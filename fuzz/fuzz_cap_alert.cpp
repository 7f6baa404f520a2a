// The CAP parser: any document in, an alert or a reason out; an alert taken
// becomes a sign command by the rules every alert follows.

#include "FuzzSupport.h"
#include "cap/CapAlert.h"
#include "cap/CapText.h"

#include <algorithm>

using namespace vantrel;
using fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray document = fuzz::bytes(data, size);
    QString reason;
    const std::optional<CapAlert> alert = CapAlert::parse(document, &reason);
    if (!alert) {
        expect(!reason.isEmpty(), "a refused document is refused with a reason");
        return 0;
    }
    // All three identity fields must be non-empty; the alert's key is printed to show which input
    // broke this.
    expect(!alert->identifier.isEmpty() && !alert->sender.isEmpty() && !alert->sent.isEmpty(),
           "an alert taken has its identity", alert->key());
    // Any document larger than MaximumDocumentBytes must have been refused above, so reaching this
    // point with a larger input breaks the promise.
    expect(size <= static_cast<size_t>(CapAlert::MaximumDocumentBytes),
           "no alert from an oversized document");
    // Both languages are tried so the choice is checked whether or not an info block in that
    // language exists; either way, a block must be chosen whenever the alert has any.
    for (const QString &language : { QStringLiteral("en"), QStringLiteral("es") }) {
        const CapInfo *info = CapText::chosenInfo(*alert, language);
        expect((info == nullptr) == alert->infos.isEmpty(), "an info block is chosen when there is one");
        if (!info)
            continue;
        const QString command = CapText::signCommand(*alert, *info);
        static const QString tail = QStringLiteral("\r\n<ID01><RPZ>\r\n");
        // The command must be framed by the page Z write header and the run page Z trailer,
        // whatever the alert's fields hold.
        expect(command.startsWith(QStringLiteral("<ID01><PZ>")), "the command writes page Z",
               command.left(40));
        expect(command.endsWith(tail), "the command runs page Z", command.right(40));
        expect(std::all_of(command.cbegin(), command.cend(), fuzz::showable),
               "only characters a sign can show", command);
        expect(CapText::rawText(*info).size() > 0, "the alert's text for paging is there");
        // Headline and instruction are joined before conversion, and every resulting character
        // must fit in one byte, at most 0xFF.
        const QString latin1 = CapText::toLatin1(info->headline + info->instruction);
        expect(std::all_of(latin1.cbegin(), latin1.cend(), [](QChar c) { return c.unicode() <= 0xFF; }),
               "the text for paging is Latin-1", latin1);
    }
    return 0;
}
