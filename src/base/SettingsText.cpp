#include "base/SettingsText.h"

#include "base/ControlState.h"

namespace vantrel {

TextFile::WriteResult writeSettingsFile(const QString &path, const QString &text, TextState &shownIn)
{
    const TextFile::WriteResult result = TextFile::save(path, text + crlf());
    if (result)
        shownIn.setText(text);
    return result;
}

QString settingsFlag(bool value)
{
    return value ? QStringLiteral("TRUE*") : QStringLiteral("FALSE*");
}

QString settingsSavedText()
{
    return QStringLiteral("Your settings have been saved. They will be active on ")
        + QStringLiteral("the next launch of this program");
}

QString settingValueRefusal(const QString &value, const QString &ownKey, const QStringList &keysInOrder,
                            bool secret)
{
    if (value.contains(QLatin1Char('*')))
        return QStringLiteral("may not contain the character \"*\"");
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return QStringLiteral("may not contain a line break");
    QStringList others = keysInOrder;
    others.removeAll(ownKey);
    for (const QString &key : std::as_const(others)) {
        if (!value.contains(key))
            continue;
        // A secret is not narrowed down: every word it may not hold is named.
        if (secret)
            return QStringLiteral("may not contain the name of another setting (")
                + others.join(QStringLiteral(", ")) + QLatin1Char(')');
        return QStringLiteral("may not contain the word \"") + key + QLatin1Char('"');
    }
    return {};
}

QStringList tokenizeSettings(const QString &text, const QStringList &keysInOrder)
{
    QStringList record(keysInOrder.size());
    QString accumulator;
    accumulator.reserve(64);
    // Every key was already looked for in the text before the last "*" kept in
    // the accumulator, and no key holds a "*", so only the text after it can
    // hold one now. That keeps a long run of unknown tokens linear.
    qsizetype searchFrom = 0;
    for (const QChar c : text) {
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            accumulator += c;
        if (c != QLatin1Char('*'))
            continue;
        const QStringView fresh = QStringView(accumulator).mid(searchFrom);
        bool classified = false;
        for (int k = 0; k < keysInOrder.size(); ++k) {
            if (fresh.contains(keysInOrder.at(k))) {
                record[k] = accumulator;
                accumulator.clear();
                classified = true;
                break;
            }
        }
        searchFrom = classified ? 0 : accumulator.size();
    }
    return record;
}

} // namespace vantrel
