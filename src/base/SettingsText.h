#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

// Splits a settings text into tokens that end with "*". Line breaks do not
// count; a token matching no key is carried in front of the next one.
// Returns, per key (in key order), the whole token found for it ("" if none).
QStringList tokenizeSettings(const QString &text, const QStringList &keysInOrder);

// "TRUE*" or "FALSE*", as every settings file spells a flag.
QString settingsFlag(bool value);

inline const QString &settingsSavedTitle()
{
    static const QString s = QStringLiteral("Settings Have Been Saved.");
    return s;
}
QString settingsSavedText();

} // namespace vantrel
