#include "schedule/DurationSettings.h"

#include "base/SettingsText.h"

#include <tuple>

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

QString token(const char *keyWithSeparator, const QString &value)
{
    return QLatin1String(keyWithSeparator) + value + QLatin1Char('*');
}

} // namespace

bool DurationSettings::Record::operator==(const Record &o) const
{
    return std::tie(activate, option, durationPage, autoUpdate, updateHour, updateMinute, pageAfterUpdate)
        == std::tie(o.activate, o.option, o.durationPage, o.autoUpdate, o.updateHour, o.updateMinute,
                    o.pageAfterUpdate);
}

DurationSettings::DurationSettings(QObject *parent)
    : QObject(parent)
{
    durationOption.setEntries({ QStringLiteral("Run Blank Page"), QStringLiteral("Run Date and Time"),
                                QStringLiteral("Run Page:") });
    hourList.setEntries(numberedEntries(24));
    minuteList.setEntries(numberedEntries(60));
    pageList.setEntries(pageLetters());
    apply(m_record);
}

DurationSettings::Record DurationSettings::parse(const QString &text)
{
    const QStringList tokens = tokenizeSettings(text, durationKeys);
    const auto has
        = [&tokens](int key, const char *word) { return tokens.at(key).contains(QLatin1String(word)); };

    Record r;
    r.activate = !has(KActivate, "FALSE");
    // Applied in this order, so of several selected options the last wins.
    r.option = has(KBlank, "FALSE") ? NoOption : RunBlankPage;
    if (has(KTimeDate, "TRUE"))
        r.option = RunDateTime;
    if (has(KRunPage, "TRUE"))
        r.option = RunPage;
    r.durationPage = beforeStar(tokens.at(KPage), QStringLiteral("DurationPage1="), 1, QStringLiteral("A"));
    r.autoUpdate = !has(KUpdate, "FALSE");
    r.updateHour
        = beforeStar(tokens.at(KHour), QStringLiteral("AutoTimeUpdateHr1;"), 2, QStringLiteral("03"));
    r.updateMinute
        = beforeStar(tokens.at(KMinute), QStringLiteral("AutoTimeUpdateMin1;"), 2, QStringLiteral("00"));
    r.pageAfterUpdate
        = beforeStar(tokens.at(KUpdatePage), QStringLiteral("AutoTimeUpdatePage1;"), 1, QStringLiteral("B"));
    return r;
}

QString DurationSettings::format(const Record &r)
{
    // All nine on one line, as the Scheduler has always written them.
    return QStringLiteral("AutoActivateDurationTimer1;") + settingsFlag(r.activate)
        + QStringLiteral("RunBlankPage1;") + settingsFlag(r.option == RunBlankPage)
        + QStringLiteral("RunTimeDate1;") + settingsFlag(r.option == RunDateTime)
        + QStringLiteral("RunPage1;") + settingsFlag(r.option == RunPage)
        + token("DurationPage1=", r.durationPage) + QStringLiteral("AutoTimeUpdate1;")
        + settingsFlag(r.autoUpdate) + token("AutoTimeUpdateHr1;", r.updateHour)
        + token("AutoTimeUpdateMin1;", r.updateMinute) + token("AutoTimeUpdatePage1;", r.pageAfterUpdate)
        + crlf();
}

void DurationSettings::read(const QString &text)
{
    m_record = parse(text);
    apply(m_record);
}

void DurationSettings::apply(const Record &r)
{
    activateDuration.setChecked(r.activate);
    durationOption.setIndex(r.option);
    durationPageLabel.setText(r.durationPage);
    autoTimeUpdate.setChecked(r.autoUpdate);
    resetTimeLabel.set(r.updateHour + QStringLiteral(" : ") + r.updateMinute,
                       r.autoUpdate ? StatusColor::Green : StatusColor::Red);
    pageAfterResetLabel.setText(r.pageAfterUpdate);
    // The lists start on what was read, so saving without touching them keeps it.
    hourList.setText(r.updateHour);
    minuteList.setText(r.updateMinute);
    pageList.setText(r.pageAfterUpdate);
}

DurationSettings::Record DurationSettings::collect() const
{
    Record r;
    r.activate = activateDuration.isChecked();
    r.option = durationOption.index();
    r.durationPage = m_record.durationPage;
    r.autoUpdate = autoTimeUpdate.isChecked();
    r.updateHour = hourList.text();
    r.updateMinute = minuteList.text();
    r.pageAfterUpdate = pageList.text();
    return r;
}

TextFile::WriteResult DurationSettings::write(const QString &filePath)
{
    return writeSettingsFile(filePath, format(collect()), fileText);
}

void DurationSettings::setUpdateTime(const QString &hour, const QString &minute)
{
    m_record.updateHour = hour;
    m_record.updateMinute = minute;
}

void DurationSettings::setPageAfterUpdate(const QString &page)
{
    m_record.pageAfterUpdate = page;
    pageAfterResetLabel.setText(page);
}

void DurationSettings::setDurationPage(const QString &page)
{
    m_record.durationPage = page;
    durationPageLabel.setText(page);
}

} // namespace vantrel
