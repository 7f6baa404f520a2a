#include "notify/EmailSettings.h"

#include "base/SettingsText.h"
#include "base/TextFile.h"

#include <QFile>
#include <optional>

namespace vantrel {

namespace {

const QStringList emailKeys { QStringLiteral("AutoActivateEmail1"),
                              QStringLiteral("AutoActivateWav1"),
                              QStringLiteral("AutoActivateFtp1"),
                              QStringLiteral("AutoActivateNetSend1"),
                              QStringLiteral("TO1"),
                              QStringLiteral("ToFTP:"),
                              QStringLiteral("FtpID"),
                              QStringLiteral("FtpPW") };
enum EmailKey { KEmail, KWav, KFtp, KNetSend, KTo, KToFtp, KFtpId, KFtpPw };

// The value between "<key>: " and the closing asterisk; nullopt if the token is absent.
std::optional<QString> textValue(const QString &token, const QString &keyWithColon)
{
    if (token.isEmpty())
        return std::nullopt;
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

} // namespace

EmailSettings::EmailSettings(QObject *parent)
    : QObject(parent)
{
}

void EmailSettings::read(const QString &text)
{
    m_tokens = tokenizeSettings(text, emailKeys);
    const auto has
        = [this](int key, const char *word) { return m_tokens.at(key).contains(QLatin1String(word)); };
    email.setChecked(has(KEmail, "TRUE"));
    if (has(KWav, "TRUE"))
        wav.setChecked(true);
    if (has(KFtp, "TRUE") || has(KNetSend, "TRUE"))
        ftp.setChecked(true);

    const auto apply = [this](int key, const char *keyWithColon, TextState &box) {
        if (const auto value = textValue(m_tokens.at(key), QLatin1String(keyWithColon)))
            box.setText(*value);
    };
    apply(KTo, "TO1:", to);
    apply(KToFtp, "ToFTP:", ftpSite);
    apply(KFtpId, "FtpID:", userName);
    apply(KFtpPw, "FtpPW:", password);

    const QString shown = masked(text);
    emailFileText.setText(shown);
    ftpFileText.setText(shown);
}

QString EmailSettings::write(const QString &filePath)
{
    const QString text = QStringLiteral("AutoActivateEmail1;") + settingsFlag(email.isChecked()) + crlf()
        + QStringLiteral("AutoActivateWav1;") + settingsFlag(wav.isChecked()) + crlf()
        + QStringLiteral("AutoActivateFtp1;") + settingsFlag(ftp.isChecked()) + crlf()
        + QStringLiteral("AutoActivateNetSend1;FALSE*") + crlf() + QStringLiteral("TO1: ") + to.text()
        + QStringLiteral("*") + crlf() + QStringLiteral("ToFTP: ") + ftpSite.text() + QStringLiteral("*")
        + crlf() + QStringLiteral("FtpID: ") + userName.text() + QStringLiteral("*") + crlf()
        + QStringLiteral("FtpPW: ") + password.text() + QStringLiteral("*") + crlf();
    const QString shown = masked(text);
    emailFileText.setText(shown);
    ftpFileText.setText(shown);
    TextFile::write(filePath, text + crlf());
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
        for (const QChar stop : { QLatin1Char('*'), QLatin1Char('\r'), QLatin1Char('\n') }) {
            const int stopAt = static_cast<int>(fileText.indexOf(stop, valueStart));
            if (stopAt >= 0)
                end = std::min(end, stopAt);
        }
        out += fileText.mid(from, valueStart - from);
        if (end > valueStart)
            out += QStringLiteral("********");
        from = end;
    }
    out += fileText.mid(from);
    return out;
}

void EmailSettings::restrictToOwner(const QString &filePath)
{
    if (QFile::exists(filePath))
        QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace vantrel
