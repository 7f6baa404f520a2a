// The RTF reader behind the Instructions page.

#include "FuzzSupport.h"
#include "base/RtfReader.h"

#include <QSet>

using namespace vantrel;
using fuzz::expect;

namespace {

// The HTML is made of these tags only; every other "<" and ">" came from the
// document and must have been escaped.
void checkMarkup(const QString &html)
{
    static const QSet<QString> closed { QStringLiteral("html"),  QStringLiteral("body"),
                                        QStringLiteral("/html"), QStringLiteral("/body"),
                                        QStringLiteral("/p"),    QStringLiteral("/span"),
                                        QStringLiteral("br/") };
    int openSpans = 0;
    int openParagraphs = 0;
    qsizetype at = 0;
    for (;;) {
        // Looks for the next "<" and the next ">" from the same point; a ">" found before the "<"
        // came from the text.
        const qsizetype open = html.indexOf(QLatin1Char('<'), at);
        const qsizetype stray = html.indexOf(QLatin1Char('>'), at);
        // With no tag left, no ">" may remain either.
        if (open < 0) {
            expect(stray < 0, "a \">\" outside a tag is escaped", html.mid(at, 200));
            break;
        }
        // Also fails when there is no ">" at all, as a tag that never closes.
        expect(stray > open, "a \">\" outside a tag is escaped", html.mid(at, 200));
        const QString tag = html.mid(open + 1, stray - open - 1);
        expect(!tag.contains(QLatin1Char('<')), "a \"<\" inside the text is escaped", tag);
        // Opening tags carry a style attribute, so they are matched by prefix; closing tags must
        // match the set exactly.
        if (tag.startsWith(QLatin1String("span style=\""))) {
            ++openSpans;
        } else if (tag.startsWith(QLatin1String("p style=\""))) {
            // A paragraph opens only when no paragraph and no span is open.
            expect(openParagraphs == 0 && openSpans == 0, "paragraphs do not nest", tag);
            ++openParagraphs;
        } else {
            expect(closed.contains(tag), "only the reader's own tags", tag);
            if (tag == QLatin1String("/span"))
                expect(--openSpans >= 0, "every closed span was opened");
            if (tag == QLatin1String("/p")) {
                expect(openSpans == 0, "a paragraph closes its spans");
                // Paragraphs never nest, so the count must drop back to exactly zero.
                expect(--openParagraphs == 0, "every closed paragraph was opened");
            }
        }
        // The scan goes on after this tag's ">", so text between tags is searched again for stray
        // brackets.
        at = stray + 1;
    }
    expect(openSpans == 0 && openParagraphs == 0, "everything opened is closed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray rtf = fuzz::bytes(data, size);
    // Even an empty input must give the whole wrapper; the size bound then allows 100 characters,
    // and a 10-byte document allows 2100.
    const QString html = RtfReader::toHtml(rtf);
    expect(html.startsWith(QLatin1String("<html><body>")) && html.endsWith(QLatin1String("</body></html>")),
           "one whole document", html.left(200));
    // Each byte shows as one character at most, in a span of its own at worst.
    expect(html.size() <= 200 * rtf.size() + 100, "the page grows in step with the document",
           QString::number(html.size()));
    checkMarkup(html);
    return 0;
}
