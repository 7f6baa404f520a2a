#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace vantrel {

// A sign as a list line names it. The address has no line end; it is empty
// when the line has no "*" after its ";".
struct Recipient {
    QString description;
    QString address;

    bool operator==(const Recipient &other) const
    {
        return description == other.description && address == other.address;
    }
    bool operator!=(const Recipient &other) const { return !(*this == other); }
};

// A group of a group list: its name and the signs of its member lines, in list order.
struct Group {
    QString name;
    QVector<Recipient> members;

    bool operator==(const Group &other) const { return name == other.name && members == other.members; }
};

// One line of a list as delivery walks it: the sign it names, or none (a
// group header, an empty line, a line without ";").
using RecipientEntry = std::optional<Recipient>;

// The line format of the recipient lists and their files, and the one place
// that reads it: "#" description ";" address "*" for a recipient, "$" name for
// a group header, group entry "@" recipient line "*" for a member.
namespace RecipientLines {

QString recipient(const QString &description, const QString &address);
QString groupHeader(const QString &name);
QString member(const QString &groupEntry, const QString &recipientEntry);

// A line names a sign when it holds a ";". Its address is the text from the
// first ";" to the first "*" without those characters; its description the
// text before that ";", after the last "#" in front of it.
bool namesSign(const QString &line);
RecipientEntry parse(const QString &line);
QVector<RecipientEntry> parse(const QStringList &lines);
// Each header line ("$" name, no sign) with the signs of the lines that hold
// its header text, a group whose name begins with another's name included.
QVector<Group> groups(const QStringList &lines);

// The entries of a file text: a CR ends an entry (an empty one too), characters
// below code 20 are dropped, text after the last CR is not an entry.
QStringList split(const QString &content);
// The file text of a list: every entry and CR LF, then one more CR LF.
QString join(const QStringList &entries);

} // namespace RecipientLines
} // namespace vantrel

Q_DECLARE_METATYPE(vantrel::Recipient)
