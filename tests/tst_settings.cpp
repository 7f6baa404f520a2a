/*
 * Data-driven Qt tests for three settings pages (serial port, duration timer, and email with FTP),
 * each read from a text file of tokens that end in '*'. Each _data slot declares typed columns and
 * adds rows, and the slot of the same name fetches them by column name, so a column's name and
 * type must match in both. Read tests pass a string to read() and check the page members. Format
 * tests check the exact text of format() and whether parse() gives the record back. Save tests
 * write under a test::TestRoot scratch folder and compare the bytes on disk.
 */
#include "TestRoot.h"
#include "base/SettingsText.h"
#include "base/TextFile.h"
#include "notify/EmailSettings.h"
#include "schedule/DurationSettings.h"
#include "serial/CommSettings.h"

#include <QFile>
#include <QTest>

using namespace vantrel;

// Registers the Record types with the meta-type system, so they can serve as QTest columns through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(vantrel::CommSettings::Record)
Q_DECLARE_METATYPE(vantrel::DurationSettings::Record)
Q_DECLARE_METATYPE(vantrel::EmailSettings::Record)

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs each private slot as a test, and a slot named X_data supplies the rows for slot
    // X.
    void commSettingsRead_data();
    void commSettingsRead();
    void durationSettingsRead_data();
    void durationSettingsRead();
    void emailSettingsRead_data();
    void emailSettingsRead();
    void tokenizer_data();
    void tokenizer();

    // Each format test checks the exact text one record gives, then whether parsing that text
    // returns an equal record.
    void commFormat_data();
    void commFormat();
    void durationFormat_data();
    void durationFormat();
    void emailFormat_data();
    void emailFormat();
    // Has no _data slot, so it runs once.
    void durationSaveWritesThePageNotTheValuesInForce();

    // These tests write a real file under a TestRoot and read it back.
    void commSaveKeepsStartupPort_data();
    void commSaveKeepsStartupPort();
    void durationSaveRoundTrip();
    void emailSaveRoundTripIsPrivateAndMasked();
    void emailSaveRefusesValuesThatBreakTheFile_data();
    void emailSaveRefusesValuesThatBreakTheFile();
    void maskedHidesOnlyThePassword_data();
    void maskedHidesOnlyThePassword();
    void ftpSiteFromTheBoxes_data();
    void ftpSiteFromTheBoxes();
    void ftpSiteFollowsFileAndOperator();
};

void TestSettings::commSettingsRead_data()
{
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<QString>("defaultPortLabel");
    QTest::addColumn<QString>("portChosenLabel");
    QTest::addColumn<int>("portNumber");
    QTest::addColumn<QString>("problem"); // the start-up error line, empty for none

    // A file holding only a line break has no tokens: auto-open is off, both labels are empty and
    // port 1 is used, with no start-up line, unlike the out-of-range ports below.
    QTest::newRow("fresh file") << "\r\n"
                                << false << ""
                                << "" << 1 << "";
    // Tokens on separate lines read the same as tokens on one line. The default-port label shows
    // the whole token, asterisk included, and the chosen-port label adds the fixed "9600 Baud,
    // 8,N,1".
    QTest::newRow("as written: auto-open, port 3")
        << "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 3*\r\nMaster= False*\r\n\r\n"
        << true << "DefaultCommPort; Port 3*"
        << "Port 3 - 9600 Baud, 8,N,1" << 3 << "";
    QTest::newRow("port 16") << "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 16*\r\n"
                             << false << "DefaultCommPort; Port 16*"
                             << "Port 16 - 9600 Baud, 8,N,1" << 16 << "";
    // The digits of a port stop at the asterisk, so "Port 1*" gives 1 and not a longer number.
    QTest::newRow("Port 1*: second character is the asterisk") << "DefaultCommPort; Port 1*\r\n"
                                                               << false << "DefaultCommPort; Port 1*"
                                                               << "Port 1 - 9600 Baud, 8,N,1" << 1 << "";
    // A port with no digits gives port 1, and its label is rewritten as "Port 1*", whereas the
    // rows for ports that are out of range keep the token as written.
    QTest::newRow("port without number reads as port 1") << "DefaultCommPort; Port *\r\n"
                                                         << false << "DefaultCommPort; Port 1*"
                                                         << "Port 1 - 9600 Baud, 8,N,1" << 1 << "";
    // "Colour;BLUE*" matches no key, so it is carried forward onto the auto-open token. That token
    // has no label, so nothing of it shows, and the port label stays clean.
    QTest::newRow("unknown token is prefixed to the next")
        << "Colour;BLUE*\r\nAutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 5*\r\n"
        << true << "DefaultCommPort; Port 5*"
        << "Port 5 - 9600 Baud, 8,N,1" << 5 << "";
    // Here the unknown text lands on the port token itself, so it appears at the front of the
    // default-port label.
    QTest::newRow("unknown token before the port shows in its label")
        << "Junk*DefaultCommPort; Port 7*\r\n"
        << false << "Junk*DefaultCommPort; Port 7*"
        << "Port 7 - 9600 Baud, 8,N,1" << 7 << "";
    // A port that cannot be opened is not shown as the one in use: Port 1 is, and
    // a line at start-up says so.
    const QString used
        = QStringLiteral(" as the default comm port; only Port 1 to Port 16 exist, so Port 1 is used.");
    // "X" is not a number and 17, 0 and 99 lie outside 1 to 16. Each keeps its token in the label,
    // opens port 1, and gives the start-up error line built from the text above.
    for (const char *port : { "X", "17", "0", "99" }) {
        const QString token
            = QStringLiteral("DefaultCommPort; Port ") + QLatin1String(port) + QLatin1Char('*');
        // addRow formats the row name printf-style, so each port gets its own named row.
        QTest::addRow("Port %s opens port 1", port)
            << token + QStringLiteral("\r\n") << false << token << "Port 1 - 9600 Baud, 8,N,1" << 1
            << QStringLiteral("**ERROR-The settings name Port ") + QLatin1String(port) + used;
    }
    // The reader needs the closing asterisk. "Port 9" without one is dropped, so the port label
    // stays empty and port 1 is used, while the auto-open token before it still counts.
    QTest::newRow("last token without asterisk is never read")
        << "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 9" << true << ""
        << "" << 1 << "";
    // The Master token is treated as unknown. The line break between them is removed, and it is
    // prefixed to the port token, so it shows in that label.
    QTest::newRow("master line ignored") << "Master= True*\r\nDefaultCommPort; Port 2*\r\n"
                                         << false << "Master= True*DefaultCommPort; Port 2*"
                                         << "Port 2 - 9600 Baud, 8,N,1" << 2 << "";
}

void TestSettings::commSettingsRead()
{
    QFETCH(QString, fileText);
    CommSettings settings;
    settings.read(fileText);
    // The checkbox and autoOpenOnLaunch() are both checked against the same column, so they must
    // agree.
    QTEST(settings.autoOpen.isChecked(), "autoOpen");
    QTEST(settings.autoOpenOnLaunch(), "autoOpen");
    QTEST(settings.defaultPortLabel.text(), "defaultPortLabel");
    QTEST(settings.portChosenLabel.text(), "portChosenLabel");
    QTEST(settings.defaultPortNumber(), "portNumber");
    // The column is empty when no start-up error line is expected.
    QTEST(settings.portProblem(), "problem");
}

void TestSettings::durationSettingsRead_data()
{
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<bool>("activate");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("durationPage");
    QTest::addColumn<bool>("autoUpdate");
    QTest::addColumn<QString>("resetTime");
    QTest::addColumn<int>("resetColor");
    QTest::addColumn<QString>("pageAfter");

    // All nine duration keys, in the order format() writes them, on a single line.
    const QString nine = QStringLiteral(
        "AutoActivateDurationTimer1;FALSE*RunBlankPage1;FALSE*RunTimeDate1;FALSE*RunPage1;TRUE*"
        "DurationPage1=Q*AutoTimeUpdate1;TRUE*AutoTimeUpdateHr1;22*AutoTimeUpdateMin1;45*"
        "AutoTimeUpdatePage1;D*\r\n");
    // The same tokens with a line break after every asterisk. Line breaks are removed before
    // tokenizing, so both rows must give identical results.
    QString perLine = nine;
    perLine.replace(QLatin1Char('*'), QStringLiteral("*\r\n"));

    // These defaults match what a default-constructed DurationRecord formats to: activate on,
    // option index 0, page A, update on at 03 : 00 in green, then page B.
    QTest::newRow("fresh file: defaults")
        << "\r\n"
        << true << 0 << "A" << true << "03 : 00" << int(StatusColor::Green) << "B";
    QTest::newRow("nine tokens on one line")
        << nine << false << 2 << "Q" << true << "22 : 45" << int(StatusColor::Green) << "D";
    QTest::newRow("one token per line reads the same")
        << perLine << false << 2 << "Q" << true << "22 : 45" << int(StatusColor::Green) << "D";
    // An empty letter keeps the default page A.
    QTest::newRow("duration page without letter")
        << "DurationPage1=*\r\n"
        << true << 0 << "A" << true << "03 : 00" << int(StatusColor::Green) << "B";
    // Turning the update off colours the reset time red but leaves the time itself at its default.
    QTest::newRow("update off is red")
        << "AutoTimeUpdate1;FALSE*\r\n"
        << true << 0 << "A" << false << "03 : 00" << int(StatusColor::Red) << "B";
    // With the blank-page option FALSE and date-and-time TRUE, the option index becomes 1.
    QTest::newRow("date and time option")
        << "RunBlankPage1;FALSE*RunTimeDate1;TRUE*\r\n"
        << true << 1 << "A" << true << "03 : 00" << int(StatusColor::Green) << "B";
    // When several options say TRUE, the last one read sets the index, here 2 for RunPage1.
    QTest::newRow("several options: last one wins")
        << "RunBlankPage1;TRUE*RunTimeDate1;TRUE*RunPage1;TRUE*\r\n"
        << true << 2 << "A" << true << "03 : 00" << int(StatusColor::Green) << "B";
    // "AutoTimeUpdateHr1" begins with "AutoTimeUpdate". The hour 05 must still go to the hour, and
    // FALSE must still reach the update flag.
    QTest::newRow("hour key not confused with update key")
        << "AutoTimeUpdateHr1;05*AutoTimeUpdate1;FALSE*\r\n"
        << true << 0 << "A" << false << "05 : 00" << int(StatusColor::Red) << "B";
    // Single digits are padded to two in the label: hour 3 and minute 5 show as "03 : 05".
    QTest::newRow("one-digit hour and minute")
        << "AutoTimeUpdateHr1;3*AutoTimeUpdateMin1;5*\r\n"
        << true << 0 << "A" << true << "03 : 05" << int(StatusColor::Green) << "B";
    // Hours run from 0 to 23 and minutes from 0 to 59. Anything beyond falls back to the defaults
    // 03 and 00.
    QTest::newRow("hour past 23 and minute past 59 give the defaults")
        << "AutoTimeUpdateHr1;24*AutoTimeUpdateMin1;60*\r\n"
        << true << 0 << "A" << true << "03 : 00" << int(StatusColor::Green) << "B";
    // A letter, and even a leading blank as in " 5", makes a time unreadable, so the defaults
    // stay.
    QTest::newRow("letters for a time give the defaults")
        << "AutoTimeUpdateHr1;x7*AutoTimeUpdateMin1; 5*\r\n"
        << true << 0 << "A" << true << "03 : 00" << int(StatusColor::Green) << "B";
}

void TestSettings::durationSettingsRead()
{
    QFETCH(QString, fileText);
    DurationSettings settings;
    settings.read(fileText);
    QTEST(settings.activateDuration.isChecked(), "activate");
    QTEST(settings.durationOption.index(), "option");
    QTEST(settings.durationPage(), "durationPage");
    // The durationPage column is checked both against the accessor and against the label, and
    // pageAfter is checked the same way below.
    QTEST(settings.durationPageLabel.text(), "durationPage");
    QTEST(settings.autoTimeUpdate.isChecked(), "autoUpdate");
    QTEST(settings.resetTimeLabel.text(), "resetTime");
    // The colour is compared as an int because the column holds int(StatusColor).
    QTEST(int(settings.resetTimeLabel.color()), "resetColor");
    QTEST(settings.pageAfterUpdate(), "pageAfter");
    QTEST(settings.pageAfterResetLabel.text(), "pageAfter");
}

void TestSettings::emailSettingsRead_data()
{
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<bool>("email");
    QTest::addColumn<bool>("wav");
    QTest::addColumn<bool>("ftp");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    QTest::newRow("fresh file") << "\r\n"
                                << false << false << false << ""
                                << ""
                                << ""
                                << "";
    // A complete file. The password keeps its inner blank, and NetSend FALSE leaves the ftp box as
    // AutoActivateFtp1 set it.
    QTest::newRow("complete")
        << "AutoActivateEmail1;TRUE*\r\nAutoActivateWav1;TRUE*\r\nAutoActivateFtp1;FALSE*\r\n"
           "AutoActivateNetSend1;FALSE*\r\nTO1: Pager group*\r\nToFTP: ftp.example.test*\r\n"
           "FtpID: alerts*\r\nFtpPW: s3cret pw*\r\n\r\n"
        << true << true << false << "Pager group"
        << "ftp.example.test"
        << "alerts"
        << "s3cret pw";
    // NetSend TRUE ticks the ftp box even though AutoActivateFtp1 is absent.
    QTest::newRow("net send TRUE ticks ftp") << "AutoActivateNetSend1;TRUE*\r\n"
                                             << false << false << true << ""
                                             << ""
                                             << ""
                                             << "";
    // "TO1: *" and "FtpPW: *" read as empty text, not as the asterisk.
    QTest::newRow("empty values") << "TO1: *\r\nFtpPW: *\r\n"
                                  << false << false << false << ""
                                  << ""
                                  << ""
                                  << "";
}

void TestSettings::emailSettingsRead()
{
    QFETCH(QString, fileText);
    EmailSettings settings;
    settings.read(fileText);
    QTEST(settings.email.isChecked(), "email");
    QTEST(settings.wav.isChecked(), "wav");
    QTEST(settings.ftp.isChecked(), "ftp");
    QTEST(settings.to.text(), "to");
    QTEST(settings.ftpSite.text(), "site");
    QTEST(settings.userName.text(), "user");
    QTEST(settings.password.text(), "password");
    // The password column is fetched again as a variable, to check that neither file-text view
    // shows it in clear.
    QFETCH(QString, password);
    if (!password.isEmpty()) {
        QVERIFY(!settings.emailFileText.text().contains(password));
        QVERIFY(!settings.ftpFileText.text().contains(password));
    }
}

void TestSettings::tokenizer_data()
{
    QTest::addColumn<QString>("text");
    // tokenizeSettings returns one entry per key, in key order. A key that no token matches gets
    // an empty string.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("record");

    const QStringList ab { QStringLiteral("Alpha"), QStringLiteral("Beta") };
    // Line breaks are removed before splitting, so "Al\r\npha" joins into "Alpha". Each entry
    // keeps its closing asterisk.
    QTest::newRow("line breaks removed")
        << "Al\r\npha;1*\r\nBeta;2*" << ab << QStringList { "Alpha;1*", "Beta;2*" };
    // The token contains both keys and goes to Alpha, the first in the key list, even though Beta
    // comes first in the text.
    QTest::newRow("first key in key order wins") << "Beta Alpha*" << ab << QStringList { "Beta Alpha*", "" };
    // "x*" and "y*" match no key, so they pile up and are prefixed to the next matched token.
    QTest::newRow("unknown carried forward") << "x*y*Beta;2*" << ab << QStringList { "", "x*y*Beta;2*" };
    // A second Alpha token replaces the first instead of being appended.
    QTest::newRow("later token replaces earlier")
        << "Alpha;1*Alpha;2*" << ab << QStringList { "Alpha;2*", "" };
    // Matching is case-sensitive, so "alpha" matches nothing. An unknown token with no matched
    // token after it is dropped.
    QTest::newRow("case-sensitive") << "alpha;1*" << ab << QStringList { "", "" };
}

void TestSettings::tokenizer()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    // The whole list is compared, so its order and its empty entries both count.
    QTEST(tokenizeSettings(text, keys), "record");
}

using CommRecord = CommSettings::Record;
using DurationRecord = DurationSettings::Record;
using EmailRecord = EmailSettings::Record;

// Each row: a record, the exact text it formats to, and whether parsing that
// text gives the record back (false where the file cannot carry a field).
void TestSettings::commFormat_data()
{
    QTest::addColumn<CommRecord>("record");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("roundTrip");

    // A record holds the port token as read, the digits shown, and the port number. The row for
    // "X" below shows that format() writes the port from the number, not from the token.
    CommRecord port3;
    port3.autoOpen = true;
    port3.defaultPortToken = QStringLiteral("DefaultCommPort; Port 3*");
    port3.shownDigits = QStringLiteral("3");
    port3.defaultPort = 3;
    // The comm file has one token per line, and a Master token always closes it.
    QTest::newRow("auto-open, port 3") << port3
                                       << "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 3*\r\n"
                                          "Master= False*\r\n"
                                       << true;
    CommRecord port16 = port3;
    port16.autoOpen = false;
    port16.defaultPortToken = QStringLiteral("DefaultCommPort; Port 16*");
    port16.shownDigits = QStringLiteral("16");
    port16.defaultPort = 16;
    QTest::newRow("port 16") << port16
                             << "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 16*\r\nMaster= False*\r\n"
                             << true;
    // A record with no port set writes the bare key. Reading that back gives port 1, so the record
    // does not round-trip.
    CommRecord none;
    QTest::newRow("no port writes the bare key") << none
                                                 << "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port *\r\n"
                                                    "Master= False*\r\n"
                                                 << false;
    // The token and digits say "X", but with no port number set the text matches the empty
    // record's.
    CommRecord notANumber;
    notANumber.defaultPortToken = QStringLiteral("DefaultCommPort; Port X*");
    notANumber.shownDigits = QStringLiteral("X");
    QTest::newRow("a port that is not a number is not written back")
        << notANumber << "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port *\r\nMaster= False*\r\n"
        << false;
    // Master is written as True, but the reader treats that token as unknown, so the parsed record
    // differs.
    CommRecord master = port3;
    master.master = true;
    QTest::newRow("master is written, never read back")
        << master << "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 3*\r\nMaster= True*\r\n"
        << false;
}

void TestSettings::commFormat()
{
    QFETCH(CommRecord, record);
    QFETCH(QString, text);
    QFETCH(bool, roundTrip);
    QCOMPARE(CommSettings::format(record), text);
    // Comparing the equality against roundTrip also fails a row whose round trip succeeds when it
    // should not.
    QCOMPARE(CommSettings::parse(text) == record, roundTrip);
}

void TestSettings::durationFormat_data()
{
    QTest::addColumn<DurationRecord>("record");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("roundTrip");

    // Duration tokens all go on one line with a single CRLF at the end, and the hour and minute
    // get two digits.
    QTest::newRow("defaults") << DurationRecord()
                              << "AutoActivateDurationTimer1;TRUE*RunBlankPage1;TRUE*RunTimeDate1;FALSE*"
                                 "RunPage1;FALSE*DurationPage1=A*AutoTimeUpdate1;TRUE*AutoTimeUpdateHr1;03*"
                                 "AutoTimeUpdateMin1;00*AutoTimeUpdatePage1;B*\r\n"
                              << true;
    DurationRecord all;
    all.activate = false;
    all.option = DurationSettings::RunPage;
    all.durationPage = QStringLiteral("Q");
    all.autoUpdate = false;
    all.updateHour = 22;
    all.updateMinute = 45;
    all.pageAfterUpdate = QStringLiteral("D");
    QTest::newRow("every field changed")
        << all
        << "AutoActivateDurationTimer1;FALSE*RunBlankPage1;FALSE*RunTimeDate1;FALSE*RunPage1;TRUE*"
           "DurationPage1=Q*AutoTimeUpdate1;FALSE*AutoTimeUpdateHr1;22*AutoTimeUpdateMin1;45*"
           "AutoTimeUpdatePage1;D*\r\n"
        << true;
    // Only RunTimeDate1 is TRUE for the date-and-time option.
    DurationRecord dateTime;
    dateTime.option = DurationSettings::RunDateTime;
    QTest::newRow("date and time option")
        << dateTime
        << "AutoActivateDurationTimer1;TRUE*RunBlankPage1;FALSE*RunTimeDate1;TRUE*"
           "RunPage1;FALSE*DurationPage1=A*AutoTimeUpdate1;TRUE*"
           "AutoTimeUpdateHr1;03*AutoTimeUpdateMin1;00*AutoTimeUpdatePage1;B*\r\n"
        << true;
    // With no option all three are FALSE, and that still parses back to NoOption.
    DurationRecord noOption;
    noOption.option = DurationSettings::NoOption;
    QTest::newRow("no option selected")
        << noOption
        << "AutoActivateDurationTimer1;TRUE*RunBlankPage1;FALSE*RunTimeDate1;FALSE*"
           "RunPage1;FALSE*DurationPage1=A*AutoTimeUpdate1;TRUE*"
           "AutoTimeUpdateHr1;03*AutoTimeUpdateMin1;00*AutoTimeUpdatePage1;B*\r\n"
        << true;
    // Hour 7 and minute 5 are written as 07 and 05.
    DurationRecord oneDigit;
    oneDigit.updateHour = 7;
    oneDigit.updateMinute = 5;
    QTest::newRow("one-digit hour and minute are written with two")
        << oneDigit
        << "AutoActivateDurationTimer1;TRUE*RunBlankPage1;TRUE*RunTimeDate1;FALSE*RunPage1;FALSE*"
           "DurationPage1=A*AutoTimeUpdate1;TRUE*AutoTimeUpdateHr1;07*AutoTimeUpdateMin1;05*"
           "AutoTimeUpdatePage1;B*\r\n"
        << true;
}

void TestSettings::durationFormat()
{
    QFETCH(DurationRecord, record);
    QFETCH(QString, text);
    QFETCH(bool, roundTrip);
    QCOMPARE(DurationSettings::format(record), text);
    QCOMPARE(DurationSettings::parse(text) == record, roundTrip);
}

void TestSettings::emailFormat_data()
{
    QTest::addColumn<EmailRecord>("record");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("roundTrip");

    EmailRecord full;
    full.email = true;
    full.ftp = true;
    full.to = QStringLiteral("Pager group");
    full.ftpSite = QStringLiteral("127.0.0.1");
    full.userName = QStringLiteral("relay");
    full.password = QStringLiteral("pa55 word");
    // Email tokens go one per line, in this fixed order of eight keys.
    QTest::newRow("every value") << full
                                 << "AutoActivateEmail1;TRUE*\r\nAutoActivateWav1;FALSE*\r\n"
                                    "AutoActivateFtp1;TRUE*\r\nAutoActivateNetSend1;FALSE*\r\n"
                                    "TO1: Pager group*\r\nToFTP: 127.0.0.1*\r\nFtpID: relay*\r\n"
                                    "FtpPW: pa55 word*\r\n"
                                 << true;
    // Empty strings are written as "Key: *" and parse back as empty strings, so this record
    // round-trips.
    EmailRecord empty;
    empty.wav = true;
    empty.to = empty.ftpSite = empty.userName = empty.password = QString();
    QTest::newRow("empty values") << empty
                                  << "AutoActivateEmail1;FALSE*\r\nAutoActivateWav1;TRUE*\r\n"
                                     "AutoActivateFtp1;FALSE*\r\nAutoActivateNetSend1;FALSE*\r\n"
                                     "TO1: *\r\nToFTP: *\r\nFtpID: *\r\nFtpPW: *\r\n"
                                  << true;
    // A default record leaves the text fields without a value (they are optionals, as value_or
    // further down shows). Those fields are written empty, but parsing gives present empty
    // strings, so the record differs.
    QTest::newRow("absent values are written empty")
        << EmailRecord()
        << "AutoActivateEmail1;FALSE*\r\nAutoActivateWav1;FALSE*\r\n"
           "AutoActivateFtp1;FALSE*\r\nAutoActivateNetSend1;FALSE*\r\n"
           "TO1: *\r\nToFTP: *\r\nFtpID: *\r\nFtpPW: *\r\n"
        << false;
}

void TestSettings::emailFormat()
{
    QFETCH(EmailRecord, record);
    QFETCH(QString, text);
    QFETCH(bool, roundTrip);
    QCOMPARE(EmailSettings::format(record), text);
    QCOMPARE(EmailSettings::parse(text) == record, roundTrip);
}

void TestSettings::durationSaveWritesThePageNotTheValuesInForce()
{
    // TestRoot supplies the scratch folder that file() paths point into.
    test::TestRoot root;
    DurationSettings settings;
    settings.read(QStringLiteral("AutoTimeUpdateHr1;21*AutoTimeUpdateMin1;30*AutoTimeUpdatePage1;K*\r\n"));
    // The hour list starts on the hour read from the file.
    QCOMPARE(settings.hourList.text(), QStringLiteral("21"));

    // The operator picks a new time and page; Save writes them, but the day's
    // update keeps the time read at start-up until the next launch.
    settings.hourList.choose(7);
    settings.minuteList.choose(5);
    settings.pageList.choose(2);
    settings.activateDuration.setChecked(false);
    const QString path = root.file(QStringLiteral("MVDurationSettings1.txt"));
    // write() returns a WriteResult that tests true on success.
    QVERIFY(settings.write(path));
    const DurationRecord written = DurationSettings::parse(*TextFile::readWhole(path));
    // collect() gathers the page's current choices, and the file must hold exactly those.
    QCOMPARE(written, settings.collect());
    QCOMPARE(written.updateHour, 7);
    QCOMPARE(written.updateMinute, 5);
    QCOMPARE(written.pageAfterUpdate, QStringLiteral("C"));
    QCOMPARE(written.activate, false);
    // The accessors still return the start-up values 21, 30 and K, so the running update does not
    // move until the file is read again.
    QCOMPARE(settings.updateHour(), 21);
    QCOMPARE(settings.updateMinute(), 30);
    QCOMPARE(settings.pageAfterUpdate(), QStringLiteral("K"));
}

void TestSettings::commSaveKeepsStartupPort_data()
{
    QTest::addColumn<QString>("startup");
    // The choose column holds a port list index, so index 2 means Port 3.
    QTest::addColumn<int>("choose"); // -1: no choice in this run
    QTest::addColumn<QString>("written");

    // The written file is the comm text followed by one more CRLF, so it ends in a blank line.
    QTest::newRow("no choice keeps port read at start-up")
        << "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 12*\r\n"
        << -1 << "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 12*\r\nMaster= False*\r\n\r\n";
    // The choice overrides port 12 from start-up. Auto-open stays FALSE because the start-up text
    // did not set it.
    QTest::newRow("choice in this run wins") << "DefaultCommPort; Port 12*\r\n"
                                             << 2
                                             << "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 3*\r\n"
                                                "Master= False*\r\n\r\n";
    // With no port ever known, the bare key is written.
    QTest::newRow("fresh file without choice") << "\r\n"
                                               << -1
                                               << "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port *\r\n"
                                                  "Master= False*\r\n\r\n";
}

void TestSettings::commSaveKeepsStartupPort()
{
    QFETCH(QString, startup);
    QFETCH(int, choose);
    QFETCH(QString, written);
    test::TestRoot root;
    CommSettings settings;
    settings.read(startup);
    if (choose >= 0) {
        settings.portList.choose(choose);
        // After a choice the label switches to the "Comm Port on Launch=" wording instead of
        // showing the raw token.
        QCOMPARE(settings.defaultPortLabel.text(),
                 QStringLiteral("Comm Port on Launch= Port %1").arg(choose + 1));
    }
    const QString path = root.file(QStringLiteral("MVSettings1.txt"));
    settings.write(path);
    // The file is compared byte for byte with the Latin-1 form of the expected text.
    QCOMPARE(root.bytes(QStringLiteral("MVSettings1.txt")), written.toLatin1());
    // The on-screen file text omits the final CRLF that the file ends with.
    QCOMPARE(settings.fileText.text() + crlf(), written);

    // Read back: the port survives the save.
    CommSettings again;
    again.read(*TextFile::readWhole(path));
    // The fresh row writes a bare key, which reads back as port 1. That equals the start-up number
    // of a fresh read.
    QCOMPARE(again.defaultPortNumber(), choose >= 0 ? choose + 1 : settings.defaultPortNumber());
}

void TestSettings::durationSaveRoundTrip()
{
    test::TestRoot root;
    DurationSettings settings;
    // Only some keys are given. The write fills activate and auto-update with their defaults of
    // TRUE.
    settings.read(QStringLiteral("AutoTimeUpdateHr1;21*AutoTimeUpdateMin1;30*AutoTimeUpdatePage1;K*"
                                 "DurationPage1=M*RunBlankPage1;FALSE*RunTimeDate1;TRUE*\r\n"));
    const QString path = root.file(QStringLiteral("MVDurationSettings1.txt"));
    settings.write(path);
    const QByteArray expected
        = "AutoActivateDurationTimer1;TRUE*RunBlankPage1;FALSE*RunTimeDate1;TRUE*RunPage1;FALSE*"
          "DurationPage1=M*AutoTimeUpdate1;TRUE*AutoTimeUpdateHr1;21*AutoTimeUpdateMin1;30*"
          "AutoTimeUpdatePage1;K*\r\n\r\n";
    QCOMPARE(root.bytes(QStringLiteral("MVDurationSettings1.txt")), expected);

    DurationSettings again;
    again.read(*TextFile::readWhole(path));
    QCOMPARE(again.updateHour(), 21);
    QCOMPARE(again.updateMinute(), 30);
    QCOMPARE(again.pageAfterUpdate(), QStringLiteral("K"));
    QCOMPARE(again.durationPage(), QStringLiteral("M"));
    // RunTimeDate1 TRUE with blank page FALSE reads back as the RunDateTime option.
    QCOMPARE(again.durationOption.index(), int(DurationSettings::RunDateTime));
}

void TestSettings::emailSaveRoundTripIsPrivateAndMasked()
{
    test::TestRoot root;
    const QString path = root.file(QStringLiteral("MVEmailSettings1.txt"));
    // The file exists beforehand with read access for others, to show that the write takes that
    // access away.
    root.write(QStringLiteral("MVEmailSettings1.txt"), "\r\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

    EmailSettings settings;
    // TO comes from the text read, while the other values come from the boxes as an operator would
    // type them, and write() picks up both.
    settings.read(QStringLiteral("TO1: Pager group*\r\n"));
    settings.email.setChecked(true);
    settings.ftpSite.setText(QStringLiteral("127.0.0.1"));
    settings.userName.setText(QStringLiteral("relay"));
    settings.password.setText(QStringLiteral("pa55word"));
    settings.write(path);

    const QByteArray expected
        = "AutoActivateEmail1;TRUE*\r\nAutoActivateWav1;FALSE*\r\nAutoActivateFtp1;FALSE*\r\n"
          "AutoActivateNetSend1;FALSE*\r\nTO1: Pager group*\r\nToFTP: 127.0.0.1*\r\n"
          "FtpID: relay*\r\nFtpPW: pa55word*\r\n\r\n";
    QCOMPARE(root.bytes(QStringLiteral("MVEmailSettings1.txt")), expected);
    // After the write, no read or write bit remains for group or others.
    QCOMPARE(QFile::permissions(path)
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                    | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    // The email view never shows the password. The FTP view shows it as a fixed run of nine
    // asterisks, which hides its length.
    QVERIFY(!settings.emailFileText.text().contains(QStringLiteral("pa55word")));
    QVERIFY(settings.ftpFileText.text().contains(QStringLiteral("FtpPW: *********")));

    EmailSettings again;
    again.read(*TextFile::readWhole(path));
    QCOMPARE(again.to.text(), QStringLiteral("Pager group"));
    // The file itself keeps the password in clear, so it reads back exactly.
    QCOMPARE(again.password.text(), QStringLiteral("pa55word"));
}

void TestSettings::emailSaveRefusesValuesThatBreakTheFile_data()
{
    QTest::addColumn<QString>("box"); // to, site, user, password
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal"); // "" when the value is saved

    // An asterisk ends a token in this file, so no value may contain one.
    QTest::newRow("asterisk in the password") << "password"
                                              << "ab*secret"
                                              << "The FTP password may not contain the character \"*\".";
    QTest::newRow("asterisk in TO") << "to"
                                    << "Pager*group"
                                    << "The Send Email TO may not contain the character \"*\".";
    QTest::newRow("asterisk in the site") << "site"
                                          << "*"
                                          << "The FTP site may not contain the character \"*\".";
    // A line break in a value is refused as well.
    QTest::newRow("line break in the user name") << "user"
                                                 << "re\r\nlay"
                                                 << "The FTP user name may not contain a line break.";
    // Each key is embedded in a password as "GO<key>!". The "ToFTP:" entry includes its colon,
    // just as the expected message lists it.
    const char *keys[] = { "AutoActivateEmail1",
                           "AutoActivateWav1",
                           "AutoActivateFtp1",
                           "AutoActivateNetSend1",
                           "TO1",
                           "ToFTP:",
                           "FtpID" };
    // Which key a password holds is not told: every row gets the same message.
    for (const char *key : keys)
        QTest::newRow(qPrintable(QStringLiteral("key %1 in the password").arg(QLatin1String(key))))
            << "password" << QStringLiteral("GO%1!").arg(QLatin1String(key))
            << "The FTP password may not contain the name of another setting (AutoActivateEmail1, "
               "AutoActivateWav1, AutoActivateFtp1, AutoActivateNetSend1, TO1, ToFTP:, FtpID).";
    // For TO, unlike the password, the message names the key found.
    QTest::newRow("another key in TO") << "to"
                                       << "FtpPW"
                                       << "The Send Email TO may not contain the word \"FtpPW\".";
    // A value may contain its own key.
    QTest::newRow("its own key is harmless") << "password"
                                             << "FtpPW"
                                             << "";
    // Blanks and '!' are accepted.
    QTest::newRow("plain value") << "password"
                                 << "s3cret pw!"
                                 << "";
}

void TestSettings::emailSaveRefusesValuesThatBreakTheFile()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    test::TestRoot root;
    // The file on disk before the write. A refused write must leave these bytes untouched.
    const QByteArray before = "AutoActivateEmail1;TRUE*\r\nTO1: Ops*\r\nFtpPW: old*\r\n\r\n";
    root.write(QStringLiteral("MVEmailSettings1.txt"), before);
    const QString path = root.file(QStringLiteral("MVEmailSettings1.txt"));

    EmailSettings settings;
    settings.read(*TextFile::readWhole(path));
    const QString shownBefore = settings.emailFileText.text();
    // The boxes and names are listed in the same order, so indexOf maps the box column to its
    // member. The column must hold one of the four names.
    TextState *boxes[] = { &settings.to, &settings.ftpSite, &settings.userName, &settings.password };
    const QStringList names { QStringLiteral("to"), QStringLiteral("site"), QStringLiteral("user"),
                              QStringLiteral("password") };
    boxes[names.indexOf(box)]->setText(value);

    const TextFile::WriteResult result = settings.write(path);
    if (refusal.isEmpty()) {
        QVERIFY(result);
        // What is saved reads back exactly.
        QCOMPARE(EmailSettings::parse(*TextFile::readWhole(path)), settings.collect());
        return;
    }
    QVERIFY(!result);
    // reason carries the refusal text shown to the operator.
    QCOMPARE(result.reason, refusal);
    // Nothing of a password shows in the message, and the file is as it was.
    if (box == QLatin1String("password"))
        QVERIFY(!result.reason.contains(value));
    // After a refusal, the file bytes and the email view are unchanged, and the FTP view is empty.
    QCOMPARE(root.bytes(QStringLiteral("MVEmailSettings1.txt")), before);
    QCOMPARE(settings.emailFileText.text(), shownBefore);
    QCOMPARE(settings.ftpFileText.text(), QString());
}

void TestSettings::maskedHidesOnlyThePassword_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The password value and its asterisk become nine asterisks, whatever the length, and FtpID
    // stays visible.
    QTest::newRow("value") << "FtpID: a*\r\nFtpPW: secret*\r\n"
                           << "FtpID: a*\r\nFtpPW: *********\r\n";
    // An empty password stays as it is, with no mask added.
    QTest::newRow("empty value stays empty") << "FtpPW: *\r\n"
                                             << "FtpPW: *\r\n";
    // With no asterisk on its line, the value runs on to the next asterisk. The line break is
    // kept, the first piece becomes eight asterisks and the piece that ends the token becomes
    // nine.
    QTest::newRow("no asterisk on its line: the next line is part of it") << "FtpPW: secret\r\nX*"
                                                                          << "FtpPW: ********\r\n*********";
    QTest::newRow("no password") << "TO1: x*\r\n"
                                 << "TO1: x*\r\n";
    // The key is found without the colon's blank, and even without a colon.
    QTest::newRow("no blank after the colon") << "FtpPW:xyz*\r\n"
                                              << "FtpPW:*********\r\n";
    QTest::newRow("no colon") << "FtpPWxyz*\r\n"
                              << "FtpPW*********\r\n";
    QTest::newRow("value over two lines") << "FtpPW: abc\r\ndef*\r\nTO1: x*\r\n"
                                          << "FtpPW: ********\r\n*********\r\nTO1: x*\r\n";
    // A key split across a line break is still found and masked.
    QTest::newRow("key over two lines") << "Ftp\r\nPW: secret*\r\n"
                                        << "Ftp\r\nPW: *********\r\n";
    // Every password token in the text is masked, not only the first.
    QTest::newRow("two passwords") << "FtpPW: one*FtpPW: two*"
                                   << "FtpPW: *********FtpPW: *********";
}

void TestSettings::maskedHidesOnlyThePassword()
{
    QFETCH(QString, text);
    QTEST(EmailSettings::masked(text), "shown");
    // Whatever the reader takes for the password never shows.
    const QString password = EmailSettings::parse(text).password.value_or(QString());
    if (password.size() >= 3)
        QVERIFY(!EmailSettings::masked(text).contains(password));
}

void TestSettings::ftpSiteFromTheBoxes_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host alone: port 21") << "ftp.example.test"
                                         << "ftp.example.test" << 21;
    QTest::newRow("host and port") << "127.0.0.21:2121"
                                   << "127.0.0.21" << 2121;
    // Blanks and line breaks around the text are trimmed before splitting.
    QTest::newRow("blanks around") << "  127.0.0.21:2121 \r\n"
                                   << "127.0.0.21" << 2121;
    QTest::newRow("highest port") << "h:65535"
                                  << "h" << 65535;
    // Only ports from 1 to 65535 split the text. Otherwise the whole text is the host and 21 is
    // used.
    QTest::newRow("port 0 is no port") << "h:0"
                                       << "h:0" << 21;
    QTest::newRow("port past 65535 is no port") << "h:65536"
                                                << "h:65536" << 21;
    QTest::newRow("letters are no port") << "h:ftp"
                                         << "h:ftp" << 21;
    // A second colon stops the split, so "::1" stays whole, and so does text that begins with a
    // colon.
    QTest::newRow("two colons: an IPv6 address") << "::1"
                                                 << "::1" << 21;
    QTest::newRow("leading colon") << ":2121"
                                   << ":2121" << 21;
    QTest::newRow("empty") << ""
                           << "" << 21;
}

void TestSettings::ftpSiteFromTheBoxes()
{
    QFETCH(QString, site);
    // The user and password passed in go into the site unchanged.
    const FtpSite parsed = FtpSite::fromText(site, QStringLiteral("relay"), QStringLiteral("pa55"));
    QTEST(parsed.host, "host");
    QTEST(int(parsed.port), "port");
    QCOMPARE(parsed.user, QStringLiteral("relay"));
    QCOMPARE(parsed.password, QStringLiteral("pa55"));
}

void TestSettings::ftpSiteFollowsFileAndOperator()
{
    EmailSettings settings;
    QList<FtpSite> heard;
    // The lambda collects each siteChanged. Passing &settings as the context ties the connection
    // to the page's lifetime.
    QObject::connect(&settings, &EmailSettings::siteChanged, &settings,
                     [&heard](const FtpSite &site) { heard.append(site); });
    settings.read(QStringLiteral("ToFTP: 127.0.0.21:2121*\r\nFtpID: relay*\r\nFtpPW: first*\r\n"));
    // read() sends at least one siteChanged, and the last one matches site().
    QVERIFY(!heard.isEmpty());
    QCOMPARE(
        heard.last(),
        (FtpSite { QStringLiteral("127.0.0.21"), 2121, QStringLiteral("relay"), QStringLiteral("first") }));
    QCOMPARE(settings.site(), heard.last());

    // What the operator types counts for the next connection.
    settings.password.setText(QStringLiteral("second"));
    QCOMPARE(heard.last().password, QStringLiteral("second"));
    settings.ftpSite.setText(QStringLiteral("ftp.example.test"));
    QCOMPARE(heard.last(),
             (FtpSite { QStringLiteral("ftp.example.test"), FtpSite::DefaultPort, QStringLiteral("relay"),
                        QStringLiteral("second") }));
}

// Expands to a main() that creates a QCoreApplication, not a GUI one, and runs every slot. The moc
// include after it provides the Q_OBJECT code for this file's class.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
