#pragma once

#include <QString>

namespace vantrel {

// One line of a recipient list as delivery reads it: "#" description ";"
// address "*" for a sign, "$" name for a group header, group "@" sign line for
// a member.
namespace RecipientEntry {

// What a delivery slot keeps for the entry: the text from its first ";" to its
// first "*" without those characters, followed by CR LF; "NONE" without ";".
QString slotAddress(const QString &entry);
// The slot address of an entry that names no sign.
const QString &noAddress();
bool hasAddress(const QString &entry);
// The sign's description: the text before the first ";", after the last "#"
// in front of it. Empty without ";".
QString description(const QString &entry);

} // namespace RecipientEntry
} // namespace vantrel
