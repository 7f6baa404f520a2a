#include "schedule/DurationSettings.h"

#include "base/SettingsText.h"
#include "base/TextFile.h"

namespace vantrel {

namespace {

const QStringList durationKeys { QStringLiteral("AutoActivateDurationTimer1"),
                                 QStringLiteral("RunBlankPage1"),
                                 QStringLiteral("RunTimeDate1"),
                                 QStringLiteral("RunPage1"),
                                 QStringLiteral("DurationPage1"),
                                 QStringLiteral("AutoTimeUpdate1"),
                                 QStringLiteral("AutoTimeUpdateHr1"),
                                 QStringLiteral("AutoTimeUpdateMin1"),
                                 QStringLiteral("AutoTimeUpdatePage1") };
enum DurationKey { KActivate, KBlank, KTimeDate, KRunPage, KPage, KUpdate, KHour, KMinute, KUpdatePage };

// The last `width` characters of the value between the key with its separator
// and the first "*" after it; fallback when the value is empty.
QString beforeStar(const QString &token, const QString &keyWithSeparator, int width, const QString &fallback)
{
    const int key = static_cast<int>(token.indexOf(keyWithSeparator));
    if (key < 0)
        return fallback;
    const int start = key + static_cast<int>(keyWithSeparator.size());
    const int star = static_cast<int>(token.indexOf(QLatin1Char('*'), start));
    if (star < 0)
        return fallback;
    const QString value = token.mid(start, star - start).right(width);
    return value.isEmpty() ? fallback : value;
}

QStringList numberedEntries(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

QStringList pageLetters()
{
    QStringList out;
    for (char c = 'A'; c <= 'Z'; ++c)
        out << QString(QLatin1Char(c));
    return out;
}

} // namespace

DurationSettings::DurationSettings(QObject *parent)
    : QObject(parent)
{
    durationOption.setEntries({ QStringLiteral("Run Blank Page"), QStringLiteral("Run Date and Time"),
                                QStringLiteral("Run Page:") });
    hourList.setEntries(numberedEntries(24));
    minuteList.setEntries(numberedEntries(60));
    pageList.setEntries(pageLetters());
    activateDuration.setChecked(true);
    durationOption.setIndex(RunBlankPage);
    autoTimeUpdate.setChecked(true);
}

void DurationSettings::read(const QString &text)
{
    m_tokens = tokenizeSettings(text, durationKeys);
    const auto has
        = [this](int key, const char *word) { return m_tokens.at(key).contains(QLatin1String(word)); };

    activateDuration.setChecked(!has(KActivate, "FALSE"));
    int option = RunBlankPage;
    if (has(KBlank, "FALSE"))
        option = -1;
    if (has(KTimeDate, "TRUE"))
        option = RunDateTime;
    if (has(KRunPage, "TRUE"))
        option = RunPage;
    durationOption.setIndex(option);

    m_durationPage = beforeStar(m_tokens.at(KPage), QStringLiteral("DurationPage1="), 1, QStringLiteral("A"));
    durationPageLabel.setText(m_durationPage);

    const bool update = !has(KUpdate, "FALSE");
    autoTimeUpdate.setChecked(update);
    m_updateHour
        = beforeStar(m_tokens.at(KHour), QStringLiteral("AutoTimeUpdateHr1;"), 2, QStringLiteral("03"));
    m_updateMinute
        = beforeStar(m_tokens.at(KMinute), QStringLiteral("AutoTimeUpdateMin1;"), 2, QStringLiteral("00"));
    resetTimeLabel.set(m_updateHour + QStringLiteral(" : ") + m_updateMinute,
                       update ? StatusColor::Green : StatusColor::Red);
    m_pageAfterUpdate = beforeStar(m_tokens.at(KUpdatePage), QStringLiteral("AutoTimeUpdatePage1;"), 1,
                                   QStringLiteral("B"));
    pageAfterResetLabel.setText(m_pageAfterUpdate);

    // The lists start on what was read, so saving without touching them keeps it.
    hourList.setText(m_updateHour);
    minuteList.setText(m_updateMinute);
    pageList.setText(m_pageAfterUpdate);
}

void DurationSettings::setUpdateTime(const QString &hour, const QString &minute)
{
    m_updateHour = hour;
    m_updateMinute = minute;
}

void DurationSettings::setPageAfterUpdate(const QString &page)
{
    m_pageAfterUpdate = page;
    pageAfterResetLabel.setText(page);
}

void DurationSettings::setDurationPage(const QString &page)
{
    m_durationPage = page;
    durationPageLabel.setText(page);
}

QString DurationSettings::write(const QString &filePath)
{
    const int option = durationOption.index();
    const QString text = QStringLiteral("AutoActivateDurationTimer1;")
        + settingsFlag(activateDuration.isChecked()) + QStringLiteral("RunBlankPage1;")
        + settingsFlag(option == RunBlankPage) + QStringLiteral("RunTimeDate1;")
        + settingsFlag(option == RunDateTime) + QStringLiteral("RunPage1;") + settingsFlag(option == RunPage)
        + QStringLiteral("DurationPage1=") + m_durationPage + QStringLiteral("*")
        + QStringLiteral("AutoTimeUpdate1;") + settingsFlag(autoTimeUpdate.isChecked())
        + QStringLiteral("AutoTimeUpdateHr1;") + hourList.text() + QStringLiteral("*")
        + QStringLiteral("AutoTimeUpdateMin1;") + minuteList.text() + QStringLiteral("*")
        + QStringLiteral("AutoTimeUpdatePage1;") + pageList.text() + QStringLiteral("*") + crlf();
    fileText.setText(text);
    TextFile::write(filePath, text + crlf());
    return text;
}

} // namespace vantrel
