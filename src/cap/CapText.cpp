/*
 * Builds what the signs show of a CAP info block. body joins headline (or event) and instruction
 * and folds it to Latin-1; colorTag picks the colour class; signCommand puts page Z and the colour
 * before the body and lets AlertText close and clean it, while rawText gives the plain page-Z
 * form.
 */
#include "cap/CapText.h"

#include "base/TextFile.h"
#include "sign/AlertText.h"

namespace vantrel::CapText {

namespace {

// Built once on first use and shared by rawText and signCommand.
const QString &pageZ()
{
    static const QString s = QStringLiteral("<ID01><PZ>");
    return s;
}

// Letters and signs that decomposition does not bring into Latin-1.
QString nearestByTable(char32_t code)
{
    struct Pair {
        char32_t from;
        const char *to;
    };
    // Asked only when decomposition leaves no Latin-1 letters.
    static constexpr Pair table[] = {
        { U'\u0131', "i" },  { U'\u0141', "L" }, { U'\u0142', "l" }, { U'\u0110', "D" },
        { U'\u0111', "d" },  { U'\u0126', "H" }, { U'\u0127', "h" }, { U'\u0166', "T" },
        { U'\u0167', "t" },  { U'\u013F', "L" }, { U'\u0140', "l" }, { U'\u0152', "OE" },
        { U'\u0153', "oe" }, { U'\u2018', "'" }, { U'\u2019', "'" }, { U'\u201C', "\"" },
        { U'\u201D', "\"" }, { U'\u2013', "-" }, { U'\u2014', "-" }, { U'\u2026', "..." },
    };
    for (const Pair &pair : table) {
        if (pair.from == code)
            return QLatin1String(pair.to);
    }
    return QString();
}

// Decomposes the one character (NFD) and drops its combining marks; if any remaining character is
// above 0xFF the whole result is dropped and the table is tried. E.g. a precomposed accented
// letter decomposes to its base letter plus a mark, and the base letter is kept.
QString nearest(char32_t code)
{
    const QString one = QString::fromUcs4(&code, 1);
    QString letters;
    for (const QChar c : one.normalized(QString::NormalizationForm_D)) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        if (c.unicode() > 0xFF) {
            letters.clear();
            break;
        }
        letters.append(c);
    }
    if (letters.isEmpty())
        letters = nearestByTable(code);
    // Every input character becomes at least one character, a blank when nothing fits.
    return letters.isEmpty() ? QStringLiteral(" ") : letters;
}

} // namespace

QString toLatin1(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // Taken as UCS-4 so a character outside the BMP is folded once, not as two surrogates.
    for (const char32_t code : text.toUcs4()) {
        if (code <= 0xFF)
            result.append(QChar(static_cast<char16_t>(code)));
        else
            result.append(nearest(code));
    }
    return result;
}

const CapInfo *chosenInfo(const CapAlert &alert, const QString &language)
{
    if (alert.infos.isEmpty())
        return nullptr;
    for (const CapInfo &info : alert.infos) {
        // A case-blind prefix: "en" matches "en-US" and "EN"; an empty language matches the first
        // block. The pointer points into alert.infos.
        if (info.language.startsWith(language, Qt::CaseInsensitive))
            return &info;
    }
    return &alert.infos.first();
}

QString colorTag(const CapAlert &alert, const CapInfo &info, const QString &body)
{
    // Status comes first, so an Exercise with Extreme severity still gets class 3.
    if (alert.status == QLatin1String("Exercise") || alert.status == QLatin1String("Test"))
        return AlertText::colorTag(3);
    if (info.severity == QLatin1String("Extreme") || info.severity == QLatin1String("Severe"))
        return AlertText::colorTag(1);
    if (info.severity == QLatin1String("Moderate"))
        return AlertText::colorTag(2);
    if (info.severity == QLatin1String("Minor"))
        return AlertText::colorTag(3);
    // Only an absent or unknown severity falls to the keyword classes.
    return AlertText::colorTag(AlertText::classOf(body));
}

QString body(const CapInfo &info)
{
    QString text = info.headline.isEmpty() ? info.event : info.headline;
    if (!info.instruction.isEmpty())
        text += QStringLiteral(": ") + info.instruction;
    return toLatin1(text);
}

QString rawText(const CapInfo &info)
{
    return pageZ() + body(info) + crlf() + QStringLiteral("<ID01><RPZ>") + crlf();
}

QString signCommand(const CapAlert &alert, const CapInfo &info)
{
    const QString text = body(info);
    // The colour is judged on the already folded body, the same text that is shown.
    return AlertText::cleaned(AlertText::closedOnPageZ(pageZ() + colorTag(alert, info, text) + text));
}

} // namespace vantrel::CapText
