#pragma once

#include <QString>

namespace vantrel::AdminPassword {

// What MV1.txt holds before an administrator has chosen a password.
QString unsetMark();
bool isUnset(const QString &storedText);

// The form the password is stored in: a salted, slow PBKDF2-SHA256 hash on one
// line, so a copy of the file does not give the password away. The line names
// its own iteration count, so the count can grow without invalidating old lines.
constexpr int HashIterations = 150000;
QString hashLine(const QString &password, int iterations = HashIterations);
bool isHashLine(const QString &storedText);

// True only when `candidate` is the stored password: an empty candidate never
// is, nor is anything while no password is set. Trailing line ends on either
// side do not count. A stored text that is neither a hash nor unset is a
// password kept in clear by an earlier installation.
bool matches(const QString &storedText, const QString &candidate);

// False for a text that can never unlock: nothing but line ends and blanks, or
// a hash line that is damaged. Such a text counts as no password set.
bool isUsable(const QString &storedText);

// The text without its trailing CR and LF characters.
QString withoutLineEnds(const QString &text);

} // namespace vantrel::AdminPassword
