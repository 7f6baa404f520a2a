#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace vantrel {

class Clock;

// The sign command language: every command string the system sends.
namespace SignProtocol {

inline constexpr char AddressTag[] = "<ID01>";

struct InlineTag {
    const char *entry; // as the operator sees it in the list
    const char *tag;
};

struct TagTable {
    const char *heading;
    QList<InlineTag> rows;
};

const TagTable &appearanceTags();
const TagTable &messageEndTags();
const TagTable &specialFunctionTags();
const TagTable &fontTags();
const TagTable &colorTags();
const TagTable &graphicTags();

// The text the composer appends for a list entry: " <FQ> ", and " <FZ>" for
// Link Page, which takes no trailing blank.
QString insertedTag(const InlineTag &row);

// Page letters "A" to "Z".
bool isPageLetter(QChar letter);

// Single command lines, each ending with CR LF.
QString writeAndRunPage(QChar page, const QString &pageText);
QString runPage(QChar page);
QString deletePage(QChar page);
QString reportSignSettings();
QString resetSign();
QString blankPageComposer();
QString blankPageDuration();
QString dateTimePage();
QString trivia();
QString runPageTimesThen(QChar first, const QString &count, QChar next);

// The same lines for a page letter held as text: the composer's letter is
// empty until the operator chooses one, and then goes in as nothing.
QString runPage(const QString &page);
QString deletePage(const QString &page);
QString runPageTimesThen(const QString &first, const QString &count, const QString &next);
// "<ID01><P" L ">" + body + "<ID01><RP" L ">" CR LF: the body is taken as it is,
// with no line end added (the composer's body already carries its own).
QString writeBodyAndRunPage(const QString &page, const QString &body);

// The 19-character clock-set string followed by CR LF. Day digit "0" when the
// day name is not an English abbreviation.
QString buildClockSetCommand(const QDateTime &now, const QString &dayName);
QString buildClockSetCommand(const Clock &clock);

// Serial acknowledgement to the alert receiver (nine bytes with the zero).
QByteArray serialAcknowledgement();

} // namespace SignProtocol
} // namespace vantrel
