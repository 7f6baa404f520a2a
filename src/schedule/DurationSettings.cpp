/*
 * Reads and writes the Scheduler's one-line settings text and keeps the page's controls in step
 * with it. parse splits the text with tokenizeSettings into one token per key, in durationKeys
 * order, and builds a Record; format writes a Record back. read stores the parsed record and apply
 * pushes it into the controls. collect reads the controls back, using m_record where a control
 * holds no usable value, and write saves that result. takeChosenUpdateTime, setPageAfterUpdate and
 * setDurationPage change only m_record and its labels, not the file.
 */
#include "schedule/DurationSettings.h"

#include "base/SettingsText.h"

#include <algorithm>
#include <tuple>

namespace vantrel {

namespace {

// The order must match DurationKey, because parse indexes the tokens by those enumerators.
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
    // A missing key, a missing "*" or an empty value all give the fallback. Example:
    // "AutoTimeUpdateHr1;107*" with width 2 gives "07".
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

// A one- or two-digit number up to `max`; fallback for anything else, so a
// hand-written "3" is three o'clock and a stray text still gives a time.
int timeField(const QString &text, int max, int fallback)
{
    // The digit check rejects text that toInt accepts beyond plain digits, such as a leading sign.
    // Empty text fails toInt. Examples: "3" gives 3, while "24" with a max of 23, or "x7", gives
    // the fallback.
    bool ok = false;
    const int value = text.toInt(&ok);
    const bool digitsOnly = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    return ok && digitsOnly && value >= 0 && value <= max ? value : fallback;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Example: a count of 24 gives "00" to "23" for the hour list, and 60 gives "00" to "59" for the
// minute list.
QStringList numberedEntries(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << twoDigits(i);
    return out;
}

// The 26 page letters, "A" to "Z".
QStringList pageLetters()
{
    QStringList out;
    for (char c = 'A'; c <= 'Z'; ++c)
        out << QString(QLatin1Char(c));
    return out;
}

// Example: "DurationPage1=" with "C" gives "DurationPage1=C*".
QString token(const char *keyWithSeparator, const QString &value)
{
    return QLatin1String(keyWithSeparator) + value + QLatin1Char('*');
}

} // namespace

bool DurationSettings::Record::operator==(const Record &o) const
{
    // Compares all seven fields, so any difference counts.
    return std::tie(activate, option, durationPage, autoUpdate, updateHour, updateMinute, pageAfterUpdate)
        == std::tie(o.activate, o.option, o.durationPage, o.autoUpdate, o.updateHour, o.updateMinute,
                    o.pageAfterUpdate);
}

DurationSettings::DurationSettings(QObject *parent)
    : QObject(parent)
{
    // The entry order matches Option values 0 to 2, so setIndex(option) selects the matching
    // entry.
    durationOption.setEntries({ QStringLiteral("Run Blank Page"), QStringLiteral("Run Date and Time"),
                                QStringLiteral("Run Page:") });
    hourList.setEntries(numberedEntries(24));
    minuteList.setEntries(numberedEntries(60));
    pageList.setEntries(pageLetters());
    // The controls show the default Record until a file is read.
    apply(m_record);
    // The reset-time label's colour follows the tick box from then on.
    connect(&autoTimeUpdate, &FlagState::changed, this, &DurationSettings::showResetTime);
}

DurationSettings::Record DurationSettings::parse(const QString &text)
{
    const QStringList tokens = tokenizeSettings(text, durationKeys);
    // Tests for a substring within that key's token only.
    const auto has
        = [&tokens](int key, const char *word) { return tokens.at(key).contains(QLatin1String(word)); };

    Record r;
    // Anything but "FALSE" turns this on, so a missing key leaves the timer active.
    r.activate = !has(KActivate, "FALSE");
    // Applied in this order, so of several selected options the last wins.
    r.option = has(KBlank, "FALSE") ? NoOption : RunBlankPage;
    if (has(KTimeDate, "TRUE"))
        r.option = RunDateTime;
    if (has(KRunPage, "TRUE"))
        r.option = RunPage;
    // This key uses "=" as its separator, unlike the other keys, which use ";".
    r.durationPage = beforeStar(tokens.at(KPage), QStringLiteral("DurationPage1="), 1, QStringLiteral("A"));
    r.autoUpdate = !has(KUpdate, "FALSE");
    // An unreadable value falls back to the Record defaults, which are hour 3 and minute 0.
    r.updateHour = timeField(beforeStar(tokens.at(KHour), QStringLiteral("AutoTimeUpdateHr1;"), 2, QString()),
                             23, Record().updateHour);
    r.updateMinute
        = timeField(beforeStar(tokens.at(KMinute), QStringLiteral("AutoTimeUpdateMin1;"), 2, QString()), 59,
                    Record().updateMinute);
    r.pageAfterUpdate
        = beforeStar(tokens.at(KUpdatePage), QStringLiteral("AutoTimeUpdatePage1;"), 1, QStringLiteral("B"));
    return r;
}

// At most one of the three option flags is written as true; NoOption writes all three as false.
// With the defaults, the hour token comes out as "AutoTimeUpdateHr1;03*".
QString DurationSettings::format(const Record &r)
{
    // All nine on one line, as the Scheduler has always written them.
    return QStringLiteral("AutoActivateDurationTimer1;") + settingsFlag(r.activate)
        + QStringLiteral("RunBlankPage1;") + settingsFlag(r.option == RunBlankPage)
        + QStringLiteral("RunTimeDate1;") + settingsFlag(r.option == RunDateTime)
        + QStringLiteral("RunPage1;") + settingsFlag(r.option == RunPage)
        + token("DurationPage1=", r.durationPage) + QStringLiteral("AutoTimeUpdate1;")
        + settingsFlag(r.autoUpdate) + token("AutoTimeUpdateHr1;", twoDigits(r.updateHour))
        + token("AutoTimeUpdateMin1;", twoDigits(r.updateMinute))
        + token("AutoTimeUpdatePage1;", r.pageAfterUpdate) + crlf();
}

void DurationSettings::read(const QString &text)
{
    // The parsed record becomes the one in force until the set or page setters change it.
    m_record = parse(text);
    apply(m_record);
}

void DurationSettings::apply(const Record &r)
{
    activateDuration.setChecked(r.activate);
    durationOption.setIndex(r.option);
    durationPageLabel.setText(r.durationPage);
    autoTimeUpdate.setChecked(r.autoUpdate);
    // Example: the default record shows "03 : 00".
    resetTimeLabel.setText(updateTimeText(r.updateHour, r.updateMinute));
    showResetTime();
    pageAfterResetLabel.setText(r.pageAfterUpdate);
    // The lists start on what was read, so saving without touching them keeps it.
    hourList.setText(twoDigits(r.updateHour));
    minuteList.setText(twoDigits(r.updateMinute));
    pageList.setText(r.pageAfterUpdate);
}

DurationSettings::Record DurationSettings::collect() const
{
    Record r;
    r.activate = activateDuration.isChecked();
    // The option comes from the control. The duration page comes from m_record, which only
    // setDurationPage changes.
    r.option = durationOption.index();
    r.durationPage = m_record.durationPage;
    r.autoUpdate = autoTimeUpdate.isChecked();
    // List text that is not a number in range falls back to the time in force.
    r.updateHour = timeField(hourList.text(), 23, m_record.updateHour);
    r.updateMinute = timeField(minuteList.text(), 59, m_record.updateMinute);
    // The page list's text is taken as is, with no fallback.
    r.pageAfterUpdate = pageList.text();
    return r;
}

TextFile::WriteResult DurationSettings::write(const QString &filePath)
{
    // fileText goes along so that the text box can show the new text once it is written.
    return writeSettingsFile(filePath, format(collect()), fileText);
}

QString DurationSettings::updateTimeText(int hour, int minute)
{
    return twoDigits(hour) + QStringLiteral(" : ") + twoDigits(minute);
}

void DurationSettings::showResetTime()
{
    // Green when automatic update is ticked, red otherwise.
    resetTimeLabel.setColor(autoTimeUpdate.isChecked() ? StatusColor::Green : StatusColor::Red);
}

void DurationSettings::takeChosenUpdateTime()
{
    // Goes through collect, so the list values are checked the same way Save checks them. Only the
    // hour, minute and page move into m_record.
    const Record chosen = collect();
    m_record.updateHour = chosen.updateHour;
    m_record.updateMinute = chosen.updateMinute;
    resetTimeLabel.setText(updateTimeText(chosen.updateHour, chosen.updateMinute));
    setPageAfterUpdate(chosen.pageAfterUpdate);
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
