/*
 * Applies the shared rules for alert text on the sign. classOf maps keywords to a class, and
 * colorTag maps the class to a colour tag. cleaned blanks characters the sign cannot show, and
 * closedOnPageZ bounds the length and appends the page-Z run command.
 */
#include "sign/AlertText.h"

#include "base/TextFile.h"

#include <algorithm>

namespace vantrel::AlertText {

namespace {

struct Keyword {
    const char *text;
    int alertClass;
};

// Searched in this order; a later match overrides an earlier one.
constexpr Keyword keywords[] = {
    { "Admin", 3 },        { "STATEMENT", 3 },   { "TEST", 3 },       { "WATCH", 2 },
    { "Notification", 1 }, { "Termination", 1 }, { "InfoCenter", 1 }, { "WARNING", 1 },
    { "Emerg", 1 },        { "Primary", 1 },     { "Civil", 1 },      { "Evacuation", 1 },
};

const QString &runPageZ()
{
    static const QString s = QStringLiteral("<ID01><RPZ>");
    return s;
}

} // namespace

int classOf(const QString &alertText)
{
    int alertClass = 0;
    for (const Keyword &keyword : keywords) {
        // Every keyword is tested. For "TEST WARNING", TEST sets 3 and then WARNING sets 1, so the
        // result is 1.
        if (alertText.contains(QLatin1String(keyword.text)))
            alertClass = keyword.alertClass;
    }
    return alertClass;
}

QString colorTag(int alertClass)
{
    switch (alertClass) {
    case 1:
        return QStringLiteral("<CC>");
    case 2:
        return QStringLiteral("<CH>");
    case 3:
        return QStringLiteral("<CL>");
    default:
        return QString();
    }
}

QString cleaned(QString text)
{
    for (QChar &c : text) {
        const char16_t code = c.unicode();
        // Character 127 is kept; tab and any accented letter become spaces.
        if ((code < 32 && code != '\n' && code != '\r') || code > 127)
            c = QLatin1Char(' ');
    }
    return text;
}

QString closedOnPageZ(const QString &text)
{
    // A text that already runs page Z keeps room for its own tail.
    const int length = static_cast<int>(text.size());
    // q is the index just after the start of the command, or 0 when it is absent. For length 500
    // with the command at 480, q is 481 and kept is 475 - 19 = 456.
    const int q = static_cast<int>(text.indexOf(runPageZ())) + 1;
    const int kept = q > 0 ? KeptLength - (length - q) : KeptLength;
    // std::max keeps a very long tail from giving a negative count to left().
    return text.left(std::max(kept, 0)) + crlf() + runPageZ() + crlf();
}

} // namespace vantrel::AlertText
