#pragma once

#include "base/TextFile.h"

#include <QString>
#include <QStringList>

namespace vantrel {

// Splits a settings text into tokens that end with "*". Line breaks do not
// count; a token matching no key is carried in front of the next one.
// Returns, per key (in key order), the whole token found for it ("" if none).
QStringList tokenizeSettings(const QString &text, const QStringList &keysInOrder);

// Why a value cannot be filed under its key ("" when it can): a "*" would end
// it, a line break would vanish from it, and another key's name would file it
// under that key when the file is read back. Says what is not allowed, never
// the value itself, and for a secret not even which key name it holds.
QString settingValueRefusal(const QString &value, const QString &ownKey, const QStringList &keysInOrder,
                            bool secret = false);

class TextState;

// Overwrites a settings file with its text and the closing empty line; the
// file's text box shows the text only once it is written.
TextFile::WriteResult writeSettingsFile(const QString &path, const QString &text, TextState &shownIn);

// "TRUE*" or "FALSE*", as every settings file spells a flag.
QString settingsFlag(bool value);

inline const QString &settingsSavedTitle()
{
    static const QString s = QStringLiteral("Settings Have Been Saved.");
    return s;
}
QString settingsSavedText();

} // namespace vantrel
