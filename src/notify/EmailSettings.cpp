/*
 * Reads and writes the e-mail, WAV and FTP settings file and keeps its page boxes in step. read
 * runs parse, which splits the text by the key list into a Record, then apply, which pushes that
 * record into the boxes. write goes the other way: collect reads the boxes, refusal checks each
 * text value, format builds the file text, and after saving the file is limited to its owner.
 * Wherever file text is shown it first passes through masked, and any edit of the three FTP boxes
 * emits siteChanged with a freshly built site.
 */
#include "notify/EmailSettings.h"

#include "base/SettingsText.h"

#include <QFile>
#include <tuple>
#include <utility>

namespace vantrel {

namespace {

// The order must match EmailKey: tokens are indexed by it, and refusal maps KTo + i onto these
// keys. Only "ToFTP:" carries its colon.
const QStringList emailKeys { QStringLiteral("AutoActivateEmail1"),
                              QStringLiteral("AutoActivateWav1"),
                              QStringLiteral("AutoActivateFtp1"),
                              QStringLiteral("AutoActivateNetSend1"),
                              QStringLiteral("TO1"),
                              QStringLiteral("ToFTP:"),
                              QStringLiteral("FtpID"),
                              QStringLiteral("FtpPW") };
// KTo to KFtpPw must stay contiguous and in this order for the loop in refusal.
enum EmailKey { KEmail, KWav, KFtp, KNetSend, KTo, KToFtp, KFtpId, KFtpPw };

// The value between "<key>: " and the closing asterisk; nullopt if the token is absent.
std::optional<QString> textValue(const QString &token, const QString &keyWithColon)
{
    // An absent token gives nullopt, so apply leaves that box untouched.
    if (token.isEmpty())
        return std::nullopt;
    // Example: token "TO1: pager1*" gives at 0, start 4, then 5 past the blank, end drops the "*",
    // result "pager1". "TO1:*" gives an empty value, which still clears the box.
    const int at = static_cast<int>(token.indexOf(keyWithColon));
    if (at < 0)
        return std::nullopt;
    int start = at + static_cast<int>(keyWithColon.size());
    if (start < token.size() && token.at(start) == QLatin1Char(' '))
        ++start;
    int end = static_cast<int>(token.size());
    if (end > start && token.at(end - 1) == QLatin1Char('*'))
        --end;
    return token.mid(start, std::max(0, end - start));
}

QString flagLine(const char *key, bool value)
{
    return QLatin1String(key) + settingsFlag(value) + crlf();
}

QString textLine(const char *keyWithBlank, const std::optional<QString> &value)
{
    // A nullopt value is written as empty, so every formatted file has all four tokens and reads
    // back "" rather than nullopt.
    return QLatin1String(keyWithBlank) + value.value_or(QString()) + QLatin1Char('*') + crlf();
}

} // namespace

bool EmailSettings::Record::operator==(const Record &o) const
{
    return std::tie(email, wav, ftp, to, ftpSite, userName, password)
        == std::tie(o.email, o.wav, o.ftp, o.to, o.ftpSite, o.userName, o.password);
}

EmailSettings::EmailSettings(QObject *parent)
    : QObject(parent)
{
    // The recipient box is not among these; only the server and account boxes signal a site
    // change.
    for (const TextState *box : { &ftpSite, &userName, &password })
        connect(box, &TextState::changed, this, [this] { Q_EMIT siteChanged(site()); });
}

FtpSite EmailSettings::site() const
{
    return FtpSite::fromText(ftpSite.text(), userName.text(), password.text());
}

EmailSettings::Record EmailSettings::parse(const QString &text)
{
    const QStringList tokens = tokenizeSettings(text, emailKeys);
    // A substring test: "TRUE" anywhere in the token sets the flag, and the test is
    // case-sensitive.
    const auto has
        = [&tokens](int key, const char *word) { return tokens.at(key).contains(QLatin1String(word)); };
    Record r;
    r.email = has(KEmail, "TRUE");
    r.wav = has(KWav, "TRUE");
    // There is no net-send option of its own; a file that asks for it gets FTP.
    r.ftp = has(KFtp, "TRUE") || has(KNetSend, "TRUE");
    // Each text key is matched with its colon, also for the FTP site, whose key already ends in
    // one.
    r.to = textValue(tokens.at(KTo), QStringLiteral("TO1:"));
    r.ftpSite = textValue(tokens.at(KToFtp), QStringLiteral("ToFTP:"));
    r.userName = textValue(tokens.at(KFtpId), QStringLiteral("FtpID:"));
    r.password = textValue(tokens.at(KFtpPw), QStringLiteral("FtpPW:"));
    return r;
}

QString EmailSettings::format(const Record &r)
{
    // Net-send is always written false and parse folds it into FTP, so after a round trip a
    // net-send request survives only as the FTP flag.
    return flagLine("AutoActivateEmail1;", r.email) + flagLine("AutoActivateWav1;", r.wav)
        + flagLine("AutoActivateFtp1;", r.ftp) + flagLine("AutoActivateNetSend1;", false)
        + textLine("TO1: ", r.to) + textLine("ToFTP: ", r.ftpSite) + textLine("FtpID: ", r.userName)
        + textLine("FtpPW: ", r.password);
}

void EmailSettings::read(const QString &text)
{
    // The boxes are filled before the text is shown, and the shown text is always masked.
    apply(parse(text));
    // At start-up only the e-mail page shows the file; the ftp page's box is
    // filled by the first save.
    emailFileText.setText(masked(text));
}

void EmailSettings::apply(const Record &r)
{
    // E-mail alone follows the file both ways.
    email.setChecked(r.email);
    // WAV and FTP are only ever switched on by the file.
    if (r.wav)
        wav.setChecked(true);
    if (r.ftp)
        ftp.setChecked(true);
    // Only values present in the file replace a box; absent ones keep what the operator typed.
    const auto fill = [](const std::optional<QString> &value, TextState &box) {
        if (value)
            box.setText(*value);
    };
    fill(r.to, to);
    fill(r.ftpSite, ftpSite);
    fill(r.userName, userName);
    fill(r.password, password);
}

EmailSettings::Record EmailSettings::collect() const
{
    Record r;
    // Every field comes from the boxes, so all four text values are present and refusal checks
    // each one.
    r.email = email.isChecked();
    r.wav = wav.isChecked();
    r.ftp = ftp.isChecked();
    r.to = to.text();
    r.ftpSite = ftpSite.text();
    r.userName = userName.text();
    r.password = password.text();
    return r;
}

QString EmailSettings::refusal(const Record &r)
{
    // Labels for the operator, in the same order as KTo to KFtpPw.
    const std::pair<const char *, const std::optional<QString> *> values[]
        = { { "Send Email TO", &r.to },
            { "FTP site", &r.ftpSite },
            { "FTP user name", &r.userName },
            { "FTP password", &r.password } };
    for (int i = 0; i < 4; ++i) {
        // The last argument is true only for the password entry.
        const QString why = settingValueRefusal(values[i].second->value_or(QString()), emailKeys.at(KTo + i),
                                                emailKeys, KTo + i == KFtpPw);
        if (!why.isEmpty())
            return QStringLiteral("The ") + QLatin1String(values[i].first) + QLatin1Char(' ') + why
                + QLatin1Char('.');
    }
    return {};
}

TextFile::WriteResult EmailSettings::write(const QString &filePath)
{
    const Record record = collect();
    // A refused record leaves the file and both display boxes untouched.
    if (const QString why = refusal(record); !why.isEmpty())
        return { false, why };
    const QString text = format(record);
    // The trailing CRLF ends the file with a blank line, as on the paging request.
    const TextFile::WriteResult result = TextFile::save(filePath, text + crlf());
    if (!result)
        return result;
    // Permissions are narrowed after each save, so a file the save created is limited as well.
    restrictToOwner(filePath);
    const QString shown = masked(text);
    emailFileText.setText(shown);
    ftpFileText.setText(shown);
    return result;
}

QString EmailSettings::masked(const QString &fileText)
{
    // Find the key as the reader does, in the text without its line breaks,
    // and hide everything from it to the asterisk that ends the token (or to
    // the end). Line breaks stay, so the text keeps its shape.
    QString joined;
    // Needed because a key or a value can span a line break in the file but not in joined.
    QList<qsizetype> at; // position in fileText of each character of joined
    for (qsizetype i = 0; i < fileText.size(); ++i) {
        const QChar c = fileText.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            joined += c;
            at << i;
        }
    }
    QList<bool> hidden(fileText.size(), false);
    const QString key = emailKeys.at(KFtpPw);
    qsizetype from = 0;
    for (;;) {
        // Every occurrence is masked, not only the first.
        const qsizetype found = joined.indexOf(key, from);
        if (found < 0)
            break;
        qsizetype start = found + key.size();
        // The stored key has no colon, so colon and blank are both optional, as in the reader.
        if (start < joined.size() && joined.at(start) == QLatin1Char(':'))
            ++start;
        if (start < joined.size() && joined.at(start) == QLatin1Char(' '))
            ++start;
        // Example: "FtpPW: abc*\r\n" gives start 7 and end 10, so it shows as "FtpPW:
        // *********\r\n".
        qsizetype end = joined.indexOf(QLatin1Char('*'), start);
        if (end < 0)
            end = joined.size();
        for (qsizetype j = start; j < end; ++j)
            hidden[at.at(j)] = true;
        // Searching resumes at the closing asterisk, so a masked value is not searched again.
        from = end;
    }
    // Each hidden run shows as a fixed mask, so not even the length shows.
    QString out;
    for (qsizetype i = 0; i < fileText.size(); ++i) {
        if (!hidden.at(i))
            out += fileText.at(i);
        else if (i == 0 || !hidden.at(i - 1))
            out += QStringLiteral("********");
    }
    return out;
}

void EmailSettings::restrictToOwner(const QString &filePath)
{
    // The exists check skips setting permissions on a path that is not there.
    if (QFile::exists(filePath))
        QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace vantrel
