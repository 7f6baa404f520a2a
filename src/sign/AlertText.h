#pragma once

#include <QString>

namespace vantrel {

// The rules every alert's page-Z command follows, whatever brought the alert:
// the colour its words call for, the bound on its length, the command that
// runs page Z at its end, and only characters a sign can show.
namespace AlertText {

inline constexpr int KeptLength = 475;

// Class 0 (no keyword), 1 (warnings, emergencies), 2 (watches), 3 (tests,
// statements, administrative messages).
int classOf(const QString &alertText);
QString colorTag(int alertClass);
// Blanks every control character but CR and LF, and every character above 127.
QString cleaned(QString text);
// The text cut to KeptLength (less the tail of a text that already runs page Z)
// and closed with the line that runs page Z.
QString closedOnPageZ(const QString &text);

} // namespace AlertText
} // namespace vantrel
