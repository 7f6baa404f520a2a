#pragma once

#include "shell/ControlState.h"

#include <QObject>
#include <QString>

namespace vantrel {

class InstallFolder;
class UserDialogs;

// Splits a settings text into tokens that end with "*". Line breaks do not
// count; a token matching no key is carried in front of the next one.
// Returns, per key (in key order), the whole token found for it ("" if none).
QStringList tokenizeSettings(const QString &text, const QStringList &keysInOrder);

// The comm-port settings (MV\MVSettings1.txt) and the Settings page controls.
class CommSettings final : public QObject
{
    Q_OBJECT
public:
    explicit CommSettings(QObject *parent = nullptr);

    struct Record
    {
        QString defaultPortToken;
        QString autoOpenToken;
        bool master = false;
    };

    void read(const QString &fileText);
    // Builds and writes the file; returns the text shown. Confirmation is the caller's.
    QString write(const QString &filePath);
    // The operator chose "Port N" in the list (index 0 to 15).
    void choosePort(int index);

    const Record &record() const { return m_record; }
    bool autoOpenOnLaunch() const { return m_record.autoOpenToken.contains(QLatin1String("TRUE")); }
    int defaultPortNumber() const { return m_defaultPort; }
    QString portDigits() const { return m_portDigits; }

    FlagState autoOpen;          // ckSettings1
    FlagState master;            // ckSettingsMaster1
    ChoiceState portList;        // cboSettingsCommPort1
    TextState defaultPortLabel;  // lblSettingsDefaultCommPort1
    TextState portChosenLabel;   // LblTab7PortChosen1
    TextState fileText;          // txtSettings1

Q_SIGNALS:
    // The current serial port follows the operator's choice at once.
    void portChosen(int index);

private:
    Record m_record;
    int m_defaultPort = 1;
    QString m_portDigits;      // as read at start-up
    QString m_chosenDigits;    // chosen in this run
};

// The Scheduler settings (MV\MVDurationSettings1.txt).
class DurationSettings final : public QObject
{
    Q_OBJECT
public:
    explicit DurationSettings(QObject *parent = nullptr);

    enum Option { RunBlankPage = 0, RunDateTime = 1, RunPage = 2 };

    void read(const QString &fileText);
    QString write(const QString &filePath);

    QString durationPage() const { return m_durationPage; }
    QString updateHour() const { return m_updateHour; }
    QString updateMinute() const { return m_updateMinute; }
    QString pageAfterUpdate() const { return m_pageAfterUpdate; }
    void setUpdateTime(const QString &hour, const QString &minute);
    void setPageAfterUpdate(const QString &page);
    void setDurationPage(const QString &page);
    const QStringList &tokens() const { return m_tokens; }

    FlagState activateDuration;  // chkActivateDuration1
    ChoiceState durationOption;  // optDuration1 (index 0..2 for options 1..3)
    TextState durationPageLabel; // lblTab8Page1
    FlagState autoTimeUpdate;    // ChkAutoTimeUpdate1
    TextState resetTimeLabel;    // lblResetTime2
    TextState pageAfterResetLabel; // lblPageAfterReset1
    ChoiceState hourList;        // cboHourSet1
    ChoiceState minuteList;      // cboMinSet1
    ChoiceState pageList;        // cboPageToRun1
    TextState fileText;          // txtTab8DurationSettings1

private:
    QStringList m_tokens;
    QString m_durationPage = QStringLiteral("A");
    QString m_updateHour = QStringLiteral("03");
    QString m_updateMinute = QStringLiteral("00");
    QString m_pageAfterUpdate = QStringLiteral("B");
};

// The e-mail, WAV and FTP settings (MV\MVEmailSettings1.txt). The file holds
// the FTP password, so it is kept readable by its owner only and the password
// is masked wherever the file's text is shown.
class EmailSettings final : public QObject
{
    Q_OBJECT
public:
    explicit EmailSettings(QObject *parent = nullptr);

    void read(const QString &fileText);
    QString write(const QString &filePath);
    const QStringList &tokens() const { return m_tokens; }

    // The file text as shown: the password value replaced by asterisks.
    static QString masked(const QString &fileText);
    // Limits the file to its owner (no-op where permissions do not apply).
    static void restrictToOwner(const QString &filePath);

    FlagState email;      // chkTab9Email1
    FlagState wav;        // chkTab9Wav1
    FlagState ftp;        // chkTab10ftp1
    TextState to;         // txtTab9TO1
    TextState ftpSite;    // txtFtpSite1
    TextState userName;   // txtUserName1
    TextState password;   // txtPassword1
    TextState emailFileText; // txtTab9EmailSettings1
    TextState ftpFileText;   // txtTab10emailSettings1

private:
    QStringList m_tokens;
};

inline const QString &settingsSavedTitle()
{
    static const QString s = QStringLiteral("Settings Have Been Saved.");
    return s;
}
QString settingsSavedText();

} // namespace vantrel
