/*
 * Reads and writes three settings files (comm port, scheduler and e-mail/FTP) and keeps the page
 * controls in step with them. Each class's read() cuts the file text into one token per key with
 * tokenizeSettings, then picks flags and values out of the tokens by substring tests, falling back
 * to defaults when a token is missing. Each write() rebuilds the whole file from the controls and
 * stored values, shows the text in the page's text control and writes it with an extra CRLF. The
 * e-mail file's password is masked wherever its text is shown, and the file is limited to its
 * owner after saving.
 */
#include "shell/Settings.h"

#include "shell/TextFile.h"

#include <QFile>

namespace vantrel {

namespace {

// Key order is the order of the tokens that read() expects: index 0 is the default port and index
// 1 is auto-open.
const QStringList commKeys{QStringLiteral("DefaultCommPort;"), QStringLiteral("AutoOpenCommPort1;")};

// The names carry no separator, so a token matches whether the file writes ";" or "=" after the
// key.
const QStringList durationKeys{
    QStringLiteral("AutoActivateDurationTimer1"), QStringLiteral("RunBlankPage1"),
    QStringLiteral("RunTimeDate1"),               QStringLiteral("RunPage1"),
    QStringLiteral("DurationPage1"),              QStringLiteral("AutoTimeUpdate1"),
    QStringLiteral("AutoTimeUpdateHr1"),          QStringLiteral("AutoTimeUpdateMin1"),
    QStringLiteral("AutoTimeUpdatePage1")};
// Indexes into durationKeys and so into the token list; the two must stay in the same order.
enum DurationKey { KActivate, KBlank, KTimeDate, KRunPage, KPage, KUpdate, KHour, KMinute, KUpdatePage };

// The last four keys are text values read with textValue. The names are chosen so that no key is a
// substring of a later one, because tokenizeSettings takes the first key a token contains.
const QStringList emailKeys{QStringLiteral("AutoActivateEmail1"), QStringLiteral("AutoActivateWav1"),
                            QStringLiteral("AutoActivateFtp1"),   QStringLiteral("AutoActivateNetSend1"),
                            QStringLiteral("TO1"),                QStringLiteral("ToFTP:"),
                            QStringLiteral("FtpID"),              QStringLiteral("FtpPW")};
// Indexes into emailKeys; the two must stay in the same order.
enum EmailKey { KEmail, KWav, KFtp, KNetSend, KTo, KToFtp, KFtpId, KFtpPw };

// Each flag value carries its own closing asterisk, so the next key can follow it directly.
QString tf(bool value)
{
    return value ? QStringLiteral("TRUE*") : QStringLiteral("FALSE*");
}

// The last `width` characters of the value between the key with its separator
// and the first "*" after it; fallback when the value is empty.
QString beforeStar(const QString &token, const QString &keyWithSeparator, int width, const QString &fallback)
{
    const int key = static_cast<int>(token.indexOf(keyWithSeparator));
    if (key < 0)
        return fallback;
    // For example, "AutoTimeUpdateHr1;03*" gives start 18 and star 20, so the value is "03". A
    // longer value such as "123" with width 2 keeps "23".
    const int start = key + static_cast<int>(keyWithSeparator.size());
    const int star = static_cast<int>(token.indexOf(QLatin1Char('*'), start));
    if (star < 0)
        return fallback;
    // A missing star or an empty value (as in "DurationPage1=*") falls back rather than yielding
    // an empty setting.
    const QString value = token.mid(start, star - start).right(width);
    return value.isEmpty() ? fallback : value;
}

QStringList numberedEntries(int count)
{
    QStringList out;
    // Zero-padded to two digits ("00", "01" … "23"), matching the form the scheduler writes and
    // reads back for hour and minute.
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

// The value between "<key>: " and the closing asterisk; nullopt if the token is absent.
std::optional<QString> textValue(const QString &token, const QString &keyWithColon)
{
    // An empty token means the key was not in the file. The box then keeps its current text, which
    // is different from clearing it to an empty value.
    if (token.isEmpty())
        return std::nullopt;
    const int at = static_cast<int>(token.indexOf(keyWithColon));
    if (at < 0)
        return std::nullopt;
    // At most one space after the colon is skipped, so "TO1: a@b*" gives "a@b", and extra spaces
    // stay in the value.
    int start = at + static_cast<int>(keyWithColon.size());
    if (start < token.size() && token.at(start) == QLatin1Char(' '))
        ++start;
    int end = static_cast<int>(token.size());
    // Tokens from tokenizeSettings always end in the asterisk that closed them, so this strips it.
    // std::max keeps "FtpPW:*" from giving a negative length.
    if (end > start && token.at(end - 1) == QLatin1Char('*'))
        --end;
    return token.mid(start, std::max(0, end - start));
}

} // namespace

QString settingsSavedText()
{
    return QStringLiteral("Your settings have been saved. They will be active on ")
        + QStringLiteral("the next launch of this program");
}

QStringList tokenizeSettings(const QString &text, const QStringList &keysInOrder)
{
    // One slot per key, all empty, so callers can index by key without bounds checks even when the
    // file is empty or lacks keys.
    QStringList record(keysInOrder.size());
    QString accumulator;
    for (const QChar c : text) {
        // CR and LF are dropped, so a value split across lines is joined, and the line breaks that
        // write() puts between tokens leave no trace.
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            accumulator += c;
        if (c != QLatin1Char('*'))
            continue;
        // Only the first key the accumulated text contains takes it. If a key appears twice in the
        // file, the later token replaces the earlier one. Text with no key stays in the
        // accumulator and becomes the front of the next token.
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

// ---- MVSettings1 ----

CommSettings::CommSettings(QObject *parent)
    : QObject(parent)
{
    QStringList ports;
    // Sixteen entries, so list index i stands for port i + 1.
    for (int i = 1; i <= 16; ++i)
        ports << QStringLiteral("Port %1").arg(i);
    portList.setEntries(ports);
    connect(&portList, &ChoiceState::chosen, this, &CommSettings::choosePort);
}

void CommSettings::read(const QString &text)
{
    const QStringList tokens = tokenizeSettings(text, commKeys);
    m_record.defaultPortToken = tokens.at(0);
    m_record.autoOpenToken = tokens.at(1);

    autoOpen.setChecked(m_record.autoOpenToken.contains(QLatin1String("TRUE")));
    // A token with no number after "Port " is treated as Port 1.
    if (m_record.defaultPortToken.contains(QLatin1String("DefaultCommPort; Port *")))
        m_record.defaultPortToken = QStringLiteral("DefaultCommPort; Port 1*");
    defaultPortLabel.setText(m_record.defaultPortToken);

    // For "DefaultCommPort; Port 12*" this finds "Port " after the key, takes "12" and gives port
    // 12. For "Port 3*" the second character is "*", so the digits stay "3".
    const int key = static_cast<int>(m_record.defaultPortToken.indexOf(commKeys.at(0)));
    const int port = static_cast<int>(
        m_record.defaultPortToken.indexOf(QLatin1String("Port "), key < 0 ? 0 : key));
    if (port < 0)
        return;
    const QString two = m_record.defaultPortToken.mid(port + 5, 2);
    QString digits = two.left(1);
    if (two.size() == 2 && two.at(1).isDigit())
        digits += two.at(1);
    bool ok = false;
    const int number = digits.toInt(&ok);
    // The label shows the digits even when they fail to parse or are outside 1 to 16. Only a valid
    // number replaces the start-up port and digits.
    portChosenLabel.setText(QStringLiteral("Port ") + digits + QStringLiteral(" - 9600 Baud, 8,N,1"));
    if (ok && number >= 1 && number <= 16) {
        m_defaultPort = number;
        m_portDigits = digits;
    }
}

void CommSettings::choosePort(int index)
{
    // Indexes outside the 16 ports are ignored. The list is moved only when it is not already on
    // the index.
    if (index < 0 || index > 15)
        return;
    if (portList.index() != index)
        portList.setIndex(index);
    // Kept apart from m_portDigits so write() can tell a choice made in this run from the port
    // read at start-up.
    m_chosenDigits = QString::number(index + 1);
    defaultPortLabel.setText(QStringLiteral("Comm Port on Launch= Port ") + m_chosenDigits);
    Q_EMIT portChosen(index);
}

QString CommSettings::write(const QString &filePath)
{
    // Without a choice in this run the port read at start-up is kept, not lost.
    const QString digits = m_chosenDigits.isEmpty() ? m_portDigits : m_chosenDigits;
    // The master flag is written as "True" or "False" with its own asterisk. Unlike the other
    // flags it does not use the "TRUE*" form.
    const QString text = QStringLiteral("AutoOpenCommPort1;") + tf(autoOpen.isChecked()) + crlf()
        + QStringLiteral("DefaultCommPort; Port ") + digits + QStringLiteral("*") + crlf()
        + QStringLiteral("Master= ") + (master.isChecked() ? QStringLiteral("True") : QStringLiteral("False"))
        + QStringLiteral("*") + crlf();
    fileText.setText(text);
    TextFile::write(filePath, text + crlf());
    return text;
}

// ---- MVDurationSettings1 ----

DurationSettings::DurationSettings(QObject *parent)
    : QObject(parent)
{
    // Entry order must match the Option enum, because read() and write() use the enum values as
    // list indexes.
    durationOption.setEntries({QStringLiteral("Run Blank Page"), QStringLiteral("Run Date and Time"),
                               QStringLiteral("Run Page:")});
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
    const auto has = [this](int key, const char *word) {
        return m_tokens.at(key).contains(QLatin1String(word));
    };

    // A missing token counts as on, because only an explicit "FALSE" turns activation off. The
    // same holds for the time update below.
    activateDuration.setChecked(!has(KActivate, "FALSE"));
    // Later tests override earlier ones, so RunPage wins over RunDateTime. A "FALSE" blank-page
    // flag with no other option set leaves the index at -1, and write() then saves all three
    // options as FALSE.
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
    // The defaults "03", "00" and "B" also apply when a value is present but empty.
    m_updateHour = beforeStar(m_tokens.at(KHour), QStringLiteral("AutoTimeUpdateHr1;"), 2, QStringLiteral("03"));
    m_updateMinute = beforeStar(m_tokens.at(KMinute), QStringLiteral("AutoTimeUpdateMin1;"), 2, QStringLiteral("00"));
    resetTimeLabel.set(m_updateHour + QStringLiteral(" : ") + m_updateMinute,
                       update ? StatusColor::Green : StatusColor::Red);
    m_pageAfterUpdate = beforeStar(m_tokens.at(KUpdatePage), QStringLiteral("AutoTimeUpdatePage1;"), 1, QStringLiteral("B"));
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
    // Everything is written on one line with no CRLF between tokens. read() still splits it,
    // because tokens end at asterisks.
    const QString text = QStringLiteral("AutoActivateDurationTimer1;") + tf(activateDuration.isChecked())
        + QStringLiteral("RunBlankPage1;") + tf(option == RunBlankPage)
        + QStringLiteral("RunTimeDate1;") + tf(option == RunDateTime)
        + QStringLiteral("RunPage1;") + tf(option == RunPage)
        + QStringLiteral("DurationPage1=") + m_durationPage + QStringLiteral("*")
        + QStringLiteral("AutoTimeUpdate1;") + tf(autoTimeUpdate.isChecked())
        + QStringLiteral("AutoTimeUpdateHr1;") + hourList.text() + QStringLiteral("*")
        + QStringLiteral("AutoTimeUpdateMin1;") + minuteList.text() + QStringLiteral("*")
        + QStringLiteral("AutoTimeUpdatePage1;") + pageList.text() + QStringLiteral("*") + crlf();
    fileText.setText(text);
    TextFile::write(filePath, text + crlf());
    return text;
}

// ---- MVEmailSettings1 ----

EmailSettings::EmailSettings(QObject *parent)
    : QObject(parent)
{
}

void EmailSettings::read(const QString &text)
{
    m_tokens = tokenizeSettings(text, emailKeys);
    const auto has = [this](int key, const char *word) {
        return m_tokens.at(key).contains(QLatin1String(word));
    };
    // The WAV and FTP boxes are only ever switched on here. A file with "FALSE" leaves them as
    // they were. A TRUE net-send flag also turns on FTP.
    email.setChecked(has(KEmail, "TRUE"));
    if (has(KWav, "TRUE"))
        wav.setChecked(true);
    if (has(KFtp, "TRUE") || has(KNetSend, "TRUE"))
        ftp.setChecked(true);

    // Only values whose key was found are applied, so a missing key keeps the box's current text.
    const auto apply = [this](int key, const char *keyWithColon, TextState &box) {
        if (const auto value = textValue(m_tokens.at(key), QLatin1String(keyWithColon)))
            box.setText(*value);
    };
    apply(KTo, "TO1:", to);
    apply(KToFtp, "ToFTP:", ftpSite);
    apply(KFtpId, "FtpID:", userName);
    apply(KFtpPw, "FtpPW:", password);

    // Both pages show the file text with the password hidden, never the raw text.
    const QString shown = masked(text);
    emailFileText.setText(shown);
    ftpFileText.setText(shown);
}

QString EmailSettings::write(const QString &filePath)
{
    // Net send is always saved as FALSE. On the next read it can therefore no longer switch FTP
    // on.
    const QString text = QStringLiteral("AutoActivateEmail1;") + tf(email.isChecked()) + crlf()
        + QStringLiteral("AutoActivateWav1;") + tf(wav.isChecked()) + crlf()
        + QStringLiteral("AutoActivateFtp1;") + tf(ftp.isChecked()) + crlf()
        + QStringLiteral("AutoActivateNetSend1;FALSE*") + crlf()
        + QStringLiteral("TO1: ") + to.text() + QStringLiteral("*") + crlf()
        + QStringLiteral("ToFTP: ") + ftpSite.text() + QStringLiteral("*") + crlf()
        + QStringLiteral("FtpID: ") + userName.text() + QStringLiteral("*") + crlf()
        + QStringLiteral("FtpPW: ") + password.text() + QStringLiteral("*") + crlf();
    const QString shown = masked(text);
    emailFileText.setText(shown);
    ftpFileText.setText(shown);
    TextFile::write(filePath, text + crlf());
    // Permissions are narrowed after the write, so the file is briefly left with whatever
    // permissions the write created.
    restrictToOwner(filePath);
    return text;
}

QString EmailSettings::masked(const QString &fileText)
{
    QString out;
    const QString key = QStringLiteral("FtpPW: ");
    int from = 0;
    for (;;) {
        const int at = static_cast<int>(fileText.indexOf(key, from));
        if (at < 0)
            break;
        const int valueStart = at + static_cast<int>(key.size());
        // The value ends at its asterisk, or at the end of its line when that is missing.
        int end = static_cast<int>(fileText.size());
        // The nearest of the three stops ends the value. For example, "FtpPW: abc\r\n" ends at the
        // CR when the asterisk is missing.
        for (const QChar stop : {QLatin1Char('*'), QLatin1Char('\r'), QLatin1Char('\n')}) {
            const int stopAt = static_cast<int>(fileText.indexOf(stop, valueStart));
            if (stopAt >= 0)
                end = std::min(end, stopAt);
        }
        // Everything up to and including "FtpPW: " is copied. A non-empty value becomes eight
        // asterisks whatever its length, so "FtpPW: abc*" shows as "FtpPW: *********". An empty
        // value shows as nothing.
        out += fileText.mid(from, valueStart - from);
        if (end > valueStart)
            out += QStringLiteral("********");
        // Copying resumes at the stop character, so the asterisk and line break are kept. The loop
        // then looks for further password keys.
        from = end;
    }
    out += fileText.mid(from);
    return out;
}

void EmailSettings::restrictToOwner(const QString &filePath)
{
    // A missing file is left alone, so nothing is created here.
    if (QFile::exists(filePath))
        QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace vantrel
