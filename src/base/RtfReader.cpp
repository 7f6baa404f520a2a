#include "base/RtfReader.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <cctype>

namespace vantrel::RtfReader {

namespace {

// Windows-1252 characters 0x80 to 0x9F; the rest of the code page is Latin-1.
const char16_t cp1252High[32]
    = { 0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178 };

// Byte values from \'xx escapes outside the table's range are taken as the same code point, so
// 0xE9 becomes U+00E9.
QChar fromCodePage(int byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(cp1252High[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

// Formatting in force at one point of the document; a copy goes on the stack for each open group.
struct Style {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // RTF's \fs unit; 24 half-points show as 12pt.
    int halfPoints = 24;
    int unicodeSkip = 1;
    bool skip = false; // inside a destination that holds no visible text
    // Compares only what shows, so a change of skip or unicodeSkip alone does not split a span.
    bool operator==(const Style &o) const
    {
        return bold == o.bold && italic == o.italic && underline == o.underline && halfPoints == o.halfPoints;
    }
};

// Destinations whose text is not part of the document.
const QSet<QString> &hiddenDestinations()
{
    // Consulted only for the first control word of a group, so one of these names met later in a
    // group hides nothing.
    static const QSet<QString> set { QStringLiteral("fonttbl"),
                                     QStringLiteral("colortbl"),
                                     QStringLiteral("stylesheet"),
                                     QStringLiteral("info"),
                                     QStringLiteral("pict"),
                                     QStringLiteral("object"),
                                     QStringLiteral("header"),
                                     QStringLiteral("footer"),
                                     QStringLiteral("headerl"),
                                     QStringLiteral("headerr"),
                                     QStringLiteral("headerf"),
                                     QStringLiteral("footerl"),
                                     QStringLiteral("footerr"),
                                     QStringLiteral("footerf"),
                                     QStringLiteral("listtable"),
                                     QStringLiteral("listoverridetable"),
                                     QStringLiteral("rsidtbl"),
                                     QStringLiteral("generator"),
                                     QStringLiteral("xmlnstbl"),
                                     QStringLiteral("themedata"),
                                     QStringLiteral("colorschememapping"),
                                     QStringLiteral("latentstyles"),
                                     QStringLiteral("datastore"),
                                     QStringLiteral("fldinst"),
                                     QStringLiteral("filetbl"),
                                     QStringLiteral("revtbl"),
                                     QStringLiteral("pgdsctbl"),
                                     QStringLiteral("mmathPr"),
                                     QStringLiteral("bkmkstart"),
                                     QStringLiteral("bkmkend"),
                                     QStringLiteral("footnote"),
                                     QStringLiteral("annotation"),
                                     QStringLiteral("atnid"),
                                     QStringLiteral("atnauthor"),
                                     QStringLiteral("wgrffmtfilter"),
                                     QStringLiteral("listtext") };
    return set;
}

// Builds the current paragraph's HTML in m_html and keeps the finished ones in m_paragraphs until
// finish() wraps them.
class Writer {
public:
    void text(QChar c, const Style &style)
    {
        // A span is reopened for the first character after any close and whenever the style
        // differs: "a\b b" gives two spans.
        if (!m_open || !(style == m_current)) {
            closeSpan();
            openSpan(style);
        }
        // Markup characters from the document are escaped so they show as text, and a tab becomes
        // an entity that the pre-wrap paragraphs keep.
        switch (c.unicode()) {
        case '<':
            m_html += QStringLiteral("&lt;");
            break;
        case '>':
            m_html += QStringLiteral("&gt;");
            break;
        case '&':
            m_html += QStringLiteral("&amp;");
            break;
        case '\t':
            m_html += QStringLiteral("&#9;");
            break;
        default:
            m_html += c;
        }
        m_paragraphHasText = true;
    }
    void lineBreak()
    {
        // The span is closed so that <br/> sits between spans; the next character opens a new one.
        closeSpan();
        m_html += QStringLiteral("<br/>");
    }
    void paragraph()
    {
        closeSpan();
        // A paragraph with nothing in it is stored empty, which finish() turns into a blank line.
        m_paragraphs << (m_paragraphHasText || !m_html.isEmpty() ? m_html : QString());
        m_html.clear();
        m_paragraphHasText = false;
    }
    QString finish()
    {
        closeSpan();
        // Text after the last \par becomes the final paragraph; right after a \par, m_html is
        // empty and nothing is added.
        if (!m_html.isEmpty())
            paragraph();
        QString out = QStringLiteral("<html><body>");
        for (const QString &p : std::as_const(m_paragraphs))
            out += QStringLiteral("<p style=\"white-space:pre-wrap\">")
                + (p.isEmpty() ? QStringLiteral("<br/>") : p) + QStringLiteral("</p>");
        out += QStringLiteral("</body></html>");
        return out;
    }

private:
    void openSpan(const Style &style)
    {
        // Half-points over two: \fs24 gives 12pt, \fs21 gives 10.5pt.
        QString css = QStringLiteral("font-size:%1pt;").arg(style.halfPoints / 2.0);
        if (style.bold)
            css += QStringLiteral("font-weight:bold;");
        if (style.italic)
            css += QStringLiteral("font-style:italic;");
        if (style.underline)
            css += QStringLiteral("text-decoration:underline;");
        m_html += QStringLiteral("<span style=\"") + css + QStringLiteral("\">");
        m_current = style;
        m_open = true;
    }
    void closeSpan()
    {
        if (m_open)
            m_html += QStringLiteral("</span>");
        m_open = false;
    }

    QString m_html;
    QStringList m_paragraphs;
    Style m_current;
    bool m_open = false;
    bool m_paragraphHasText = false;
};

} // namespace

QString toHtml(const QByteArray &rtf)
{
    Writer out;
    QList<Style> stack;
    Style style;
    int pendingSkip = 0; // characters still to drop after a \u
    // True between a '{' and the first thing in that group; only then can a control word name a
    // destination.
    bool groupStart = false;
    const qsizetype n = rtf.size();
    qsizetype i = 0;

    // Fallback characters are counted down first, even inside hidden groups, and only then is
    // hidden text dropped.
    const auto put = [&](QChar c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!style.skip)
            out.text(c, style);
    };

    while (i < n) {
        const char c = rtf.at(i);
        if (c == '{') {
            // The copy lets everything the group changes be undone at its '}'.
            stack.append(style);
            groupStart = true;
            ++i;
            continue;
        }
        if (c == '}') {
            // A '}' with no open group keeps the current style instead of failing.
            if (!stack.isEmpty())
                style = stack.takeLast();
            groupStart = false;
            pendingSkip = 0;
            ++i;
            continue;
        }
        // Raw line ends in RTF source are not text; only \par or a backslash before a line end
        // makes a paragraph.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            // Plain bytes go in as Latin-1 characters.
            put(QLatin1Char(c));
            groupStart = false;
            ++i;
            continue;
        }
        // A control word or symbol.
        ++i;
        // A lone backslash at the very end ends the parse.
        if (i >= n)
            break;
        const char s = rtf.at(i);
        // A backslash followed by a non-letter is a one-character control symbol.
        if (!std::isalpha(static_cast<unsigned char>(s))) {
            ++i;
            switch (s) {
            case '\\':
            case '{':
            case '}':
                put(QLatin1Char(s));
                break;
            case '~':
                put(QChar(0x00A0));
                break;
            case '_':
                put(QChar(0x2011));
                break;
            case '*':
                // An optional destination we do not know: skip the whole group.
                if (groupStart)
                    style.skip = true;
                break;
            case '\'': {
                // Needs two more bytes; a pair that is not hex, such as \'zz, is consumed but puts
                // nothing.
                if (i + 2 <= n) {
                    bool ok = false;
                    const int byte = QByteArray(rtf.constData() + i, 2).toInt(&ok, 16);
                    i += 2;
                    if (ok)
                        put(fromCodePage(byte));
                }
                break;
            }
            case '\r':
            case '\n':
                // A backslash before a line end acts as \par, but not while fallback characters
                // are being dropped.
                if (!style.skip && pendingSkip == 0)
                    out.paragraph();
                break;
            default:
                break; // \- and other symbols show nothing
            }
            groupStart = false;
            continue;
        }
        const qsizetype wordStart = i;
        // The control word is the run of letters; an optional signed number follows: "\fs28 x"
        // gives word "fs" and parameter 28.
        while (i < n && std::isalpha(static_cast<unsigned char>(rtf.at(i))))
            ++i;
        const QString word = QString::fromLatin1(rtf.constData() + wordStart, i - wordStart);
        bool hasParam = false;
        int param = 0;
        const qsizetype paramStart = i;
        if (i < n && (rtf.at(i) == '-' || std::isdigit(static_cast<unsigned char>(rtf.at(i))))) {
            ++i;
            while (i < n && std::isdigit(static_cast<unsigned char>(rtf.at(i))))
                ++i;
            // A lone "-" with no digits fails to convert, so hasParam stays false: "\b-" then
            // counts as \b.
            param = QByteArray(rtf.constData() + paramStart, i - paramStart).toInt(&hasParam);
        }
        // Exactly one space is eaten; any further spaces are text.
        if (i < n && rtf.at(i) == ' ')
            ++i; // the delimiter belongs to the control word

        const bool wasGroupStart = groupStart;
        groupStart = false;
        // A hidden destination's name ends the work on this word, and its group is now skipped.
        if (wasGroupStart && hiddenDestinations().contains(word)) {
            style.skip = true;
            continue;
        }
        if (word == QLatin1String("par") || word == QLatin1String("sect")) {
            if (!style.skip)
                out.paragraph();
        } else if (word == QLatin1String("line")) {
            if (!style.skip)
                out.lineBreak();
        } else if (word == QLatin1String("tab")) {
            put(QLatin1Char('\t'));
        } else if (word == QLatin1String("b")) {
            style.bold = !hasParam || param != 0;
        } else if (word == QLatin1String("i")) {
            style.italic = !hasParam || param != 0;
        } else if (word == QLatin1String("ul")) {
            style.underline = !hasParam || param != 0;
        } else if (word == QLatin1String("ulnone")) {
            style.underline = false;
        } else if (word == QLatin1String("fs")) {
            // \fs0 and negative sizes are ignored and the size in force stays.
            if (hasParam && param > 0)
                style.halfPoints = param;
        } else if (word == QLatin1String("plain")) {
            // \plain resets character formatting only, so it neither reveals a hidden group nor
            // changes the fallback count.
            const bool skip = style.skip;
            const int uc = style.unicodeSkip;
            style = Style();
            style.skip = skip;
            style.unicodeSkip = uc;
        } else if (word == QLatin1String("uc")) {
            if (hasParam && param >= 0)
                style.unicodeSkip = param;
        } else if (word == QLatin1String("u")) {
            if (hasParam) {
                const int code = param < 0 ? param + 65536 : param;
                put(QChar(static_cast<char16_t>(code)));
                pendingSkip = style.unicodeSkip;
            }
        } else if (word == QLatin1String("emdash")) {
            put(QChar(0x2014));
        } else if (word == QLatin1String("endash")) {
            put(QChar(0x2013));
        } else if (word == QLatin1String("bullet")) {
            put(QChar(0x2022));
        } else if (word == QLatin1String("lquote")) {
            put(QChar(0x2018));
        } else if (word == QLatin1String("rquote")) {
            put(QChar(0x2019));
        } else if (word == QLatin1String("ldblquote")) {
            put(QChar(0x201C));
        } else if (word == QLatin1String("rdblquote")) {
            put(QChar(0x201D));
        }
        // Any other control word is formatting we do not show: skipped.
    }
    // Closes any open span and flushes the last paragraph before the HTML is returned.
    return out.finish();
}

} // namespace vantrel::RtfReader
