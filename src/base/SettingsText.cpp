#include "base/SettingsText.h"

namespace vantrel {

QString settingsFlag(bool value)
{
    return value ? QStringLiteral("TRUE*") : QStringLiteral("FALSE*");
}

QString settingsSavedText()
{
    return QStringLiteral("Your settings have been saved. They will be active on ")
        + QStringLiteral("the next launch of this program");
}

QStringList tokenizeSettings(const QString &text, const QStringList &keysInOrder)
{
    QStringList record(keysInOrder.size());
    QString accumulator;
    for (const QChar c : text) {
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            accumulator += c;
        if (c != QLatin1Char('*'))
            continue;
        for (int k = 0; k < keysInOrder.size(); ++k) {
            if (accumulator.contains(keysInOrder.at(k))) {
                record[k] = accumulator;
                accumulator.clear();
                break;
            }
        }
    }
    return record;
}

} // namespace vantrel
