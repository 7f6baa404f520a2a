/*
 * Builds the sign commands as text and holds the six tag tables that the composer's lists show.
 * Nearly every command starts with the "<ID01>" address from id() and ends its line with CR LF.
 * Each table is a function-local static: it is built on the first call and the same reference is
 * returned after that. The QString overloads build the text, and the QChar overloads only wrap the
 * letter and forward to them. A page write always ends with runPage for the same letter, so
 * writing a page also runs it.
 */
#include "sign/SignProtocol.h"

#include "base/Clock.h"
#include "base/TextFile.h"

#include <QLocale>

namespace vantrel::SignProtocol {

namespace {
QString id()
{
    // Comes from the header's AddressTag, so the address is written in one place only.
    return QLatin1String(AddressTag);
}
} // namespace

const TagTable &appearanceTags()
{
    // Rows are in list order. An entry's tag is what insertedTag appends to the page text when the
    // operator picks it.
    static const TagTable t { "Initial Appearance",
                              { { "Appear", "<FQ>" },
                                { "Pulse", "<FE>" },
                                { "Center-Out", "<FB>" },
                                { "Sides-In", "<FK>" },
                                { "Random", "<FR>" },
                                { "ScrollUp", "<FI>" },
                                { "ScrollDown", "<FJ>" },
                                { "Top-Down", "<FL>" },
                                { "Welcome", "<FW>" } } };
    return t;
}

const TagTable &messageEndTags()
{
    static const TagTable t { "End of Message",
                              { { "Close L-R", "<FG>" },
                                { "Close R-L", "<FF>" },
                                { "Close End to Ctr", "<FH>" },
                                { "Pause", "<FP>" },
                                { "ThankYou", "<FV>" } } };
    return t;
}

const TagTable &specialFunctionTags()
{
    static const TagTable t {
        "Special Functions",
        { { "Time", "<FT>" }, { "Date", "<FD>" }, { "Beep", "<FO>" }, { "Link Page", "<FZ>" } }
    };
    return t;
}

const TagTable &fontTags()
{
    static const TagTable t { "Fonts",
                              { { "Normal", "<SA>" },
                                { "Bold", "<SB>" },
                                { "Italic", "<SC>" },
                                { "Bold Italic", "<SD>" },
                                { "Flash Normal", "<SE>" },
                                { "Flash Bold", "<SF>" },
                                { "Flash Italic", "<SG>" },
                                { "Flash Bold Italic", "<SG>" } } };
    return t;
}

const TagTable &colorTags()
{
    static const TagTable t {
        "Colors", { { "Dim Red", "<CA>" },       { "RED", "<CB>" },           { "Bright Red", "<CC>" },
                    { "ORANGE", "<CD>" },        { "Bright Orange", "<CE>" }, { "Light Yellow", "<CF>" },
                    { "YELLOW", "<CG>" },        { "Bright Yellow", "<CH>" }, { "Dim Lime", "<CJ>" },
                    { "LIME", "<CI>" },          { "Bright Lime", "<CK>" },   { "Dim Green", "<CN>" },
                    { "GREEN", "<CM>" },         { "Bright Green", "<CL>" },  { "YEL/GRN/RED", "<CO>" },
                    { "RAINBOW", "<CP>" },       { "RED/GRN 3D", "<CQ>" },    { "RED/YEL 3D", "<CR>" },
                    { "GRN/RED 3D", "<CS>" },    { "GRN/YEL 3D", "<CT>" },    { "GRN on RED", "<CU>" },
                    { "RED on GRN", "<CV>" },    { "ORG on GRN 3D", "<CW>" }, { "LIME on RED 3D", "<CX>" },
                    { "GRN on RED 3D", "<CY>" }, { "RED on GRN 3D", "<CZ>" } }
    };
    return t;
}

const TagTable &graphicTags()
{
    static const TagTable t {
        "Graphics", { { "Faucet", "<BC>" },      { "Rocket", "<BD>" },         { "Monster", "<BE>" },
                      { "Key", "<BF>" },         { "Shirt", "<BG>" },          { "Helicopter", "<BH>" },
                      { "Car", "<BI>" },         { "Tank", "<BJ>" },           { "House", "<BK>" },
                      { "TeaPot", "<BL>" },      { "Knife and Fork", "<BM>" }, { "Duck", "<BN>" },
                      { "Motorcycle", "<BO>" },  { "Bicycle", "<BP>" },        { "Crown", "<BQ>" },
                      { "Twin Hearts", "<BR>" }, { "Rt Arrow", "<BS>" },       { "Left Arrow", "<BT>" },
                      { "Down Arrow", "<BU>" },  { "Up Arrow", "<BV>" },       { "Beer", "<BW>" },
                      { "Chair", "<BX>" },       { "HighHeelShoe", "<BY>" },   { "WineGlass", "<BZ>" } }
    };
    return t;
}

QString insertedTag(const InlineTag &row)
{
    const QString tag = QLatin1String(row.tag);
    // The test is on the tag text, so any row carrying "<FZ>" gets the shorter form, whatever its
    // entry says.
    if (tag == QLatin1String("<FZ>"))
        return QLatin1Char(' ') + tag;
    return QLatin1Char(' ') + tag + QLatin1Char(' ');
}

bool isPageLetter(QChar letter)
{
    // ASCII capitals only: 'a' or any other lower-case letter is rejected.
    return letter >= QLatin1Char('A') && letter <= QLatin1Char('Z');
}

QString writeAndRunPage(QChar page, const QString &pageText)
{
    // The page text gets its own CR LF before the run line. For example, 'A' with "HI" gives
    // "<ID01><PA>HI" CR LF "<ID01><RPA>" CR LF.
    return writeBodyAndRunPage(QString(page), pageText + crlf());
}

QString runPage(QChar page)
{
    return runPage(QString(page));
}

QString runPage(const QString &page)
{
    return id() + QStringLiteral("<RP") + page + QLatin1Char('>') + crlf();
}

QString deletePage(QChar page)
{
    return deletePage(QString(page));
}

QString deletePage(const QString &page)
{
    return id() + QStringLiteral("<DP") + page + QLatin1Char('>') + crlf();
}

QString writeBodyAndRunPage(const QString &page, const QString &body)
{
    // The run line comes from runPage(page), so the write and the run always name the same letter.
    return id() + QStringLiteral("<P") + page + QLatin1Char('>') + body + runPage(page);
}

QString reportSignSettings()
{
    return id() + QStringLiteral("<?>") + crlf();
}

QString resetSign()
{
    return id() + QStringLiteral("<RST>") + crlf();
}

QString blankPageComposer()
{
    // The blank page written here holds two blanks after "<PX>", and blankPageDuration's holds
    // one. Both then run page X.
    return id() + QStringLiteral("<PX>  ") + crlf() + id() + QStringLiteral("<RPX>") + crlf();
}

QString blankPageDuration()
{
    return id() + QStringLiteral("<PX> ") + crlf() + id() + QStringLiteral("<RPX>") + crlf();
}

QString dateTimePage()
{
    // Writes page T from the Time, Pause, Date and Pause tags in the tables above, then runs page
    // T.
    return id() + QStringLiteral("<PT><FT><FP><FD><FP>") + crlf() + id() + QStringLiteral("<RPT>") + crlf();
}

QString trivia()
{
    return id() + QStringLiteral("<Q+>") + crlf() + QStringLiteral("<Q->") + crlf();
}

QString runPageTimesThen(QChar first, const QString &count, QChar next)
{
    return runPageTimesThen(QString(first), count, QString(next));
}

QString runPageTimesThen(const QString &first, const QString &count, const QString &next)
{
    // For example, "A", "3" and "B" give "<ID01><RPA><3><RPB>" and then CR LF. The count goes in
    // as the text it is given.
    return id() + QStringLiteral("<RP") + first + QStringLiteral("><") + count + QStringLiteral("><RP") + next
        + QLatin1Char('>') + crlf();
}

QString buildClockSetCommand(const QDateTime &now, const QString &dayName)
{
    // Stays "0" when no abbreviation matches. Days are numbered from Sun = 0, so "Wed" or
    // "Wednesday" gives "3".
    QString digit = QStringLiteral("0");
    static const char *const days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    for (int i = 0; i < 7; ++i) {
        if (dayName.contains(QLatin1String(days[i])))
            digit = QString::number(i);
    }
    // Length check: "<T20" (4) + yyMMdd (6) + day digit (1) + HHmmss (6) + "1>" (2) = 19
    // characters before the CR LF.
    return QStringLiteral("<T20") + now.date().toString(QStringLiteral("yyMMdd")) + digit
        + now.time().toString(QStringLiteral("HHmmss")) + QStringLiteral("1>") + crlf();
}

QString buildClockSetCommand(const Clock &clock)
{
    // The English day name whatever the workstation's language: the digit is
    // found from it, and a name in another language would give 0 every day.
    const QDateTime now = clock.now();
    const QString dayName = QLocale::c().dayName(now.date().dayOfWeek(), QLocale::ShortFormat);
    return buildClockSetCommand(now, dayName);
}

QByteArray serialAcknowledgement()
{
    // The explicit size of 9 keeps the trailing zero byte. Without a size, the array would stop at
    // the zero and hold only the first eight characters.
    return QByteArray("<ID01>S \0", 9);
}

} // namespace vantrel::SignProtocol
