#include "TestRoot.h"
#include "base/SettingsText.h"
#include "base/TextFile.h"
#include "notify/EmailSettings.h"
#include "schedule/DurationSettings.h"
#include "serial/CommSettings.h"

#include <QFile>
#include <QTest>

using namespace vantrel;

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commSettingsRead_data();
    void commSettingsRead();
    void durationSettingsRead_data();
    void durationSettingsRead();
    void emailSettingsRead_data();
    void emailSettingsRead();
    void tokenizer_data();
    void tokenizer();

    void commSaveKeepsStartupPort_data();
    void commSaveKeepsStartupPort();
    void durationSaveRoundTrip();
    void emailSaveRoundTripIsPrivateAndMasked();
    void maskedHidesOnlyThePassword_data();
    void maskedHidesOnlyThePassword();
};

void TestSettings::commSettingsRead_data()
{
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<QString>("defaultPortLabel");
    QTest::addColumn<QString>("portChosenLabel");
    QTest::addColumn<int>("portNumber");

    QTest::newRow("fresh file") << "\r\n"
                                << false << ""
                                << "" << 1;
    QTest::newRow("as written: auto-open, port 3")
        << "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 3*\r\nMaster= False*\r\n\r\n"
        << true << "DefaultCommPort; Port 3*"
        << "Port 3 - 9600 Baud, 8,N,1" << 3;
    QTest::newRow("port 16") << "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 16*\r\n"
                             << false << "DefaultCommPort; Port 16*"
                             << "Port 16 - 9600 Baud, 8,N,1" << 16;
    QTest::newRow("Port 1*: second character is the asterisk") << "DefaultCommPort; Port 1*\r\n"
                                                               << false << "DefaultCommPort; Port 1*"
                                                               << "Port 1 - 9600 Baud, 8,N,1" << 1;
    QTest::newRow("port without number reads as port 1") << "DefaultCommPort; Port *\r\n"
                                                         << false << "DefaultCommPort; Port 1*"
                                                         << "Port 1 - 9600 Baud, 8,N,1" << 1;
    QTest::newRow("unknown token is prefixed to the next")
        << "Colour;BLUE*\r\nAutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 5*\r\n"
        << true << "DefaultCommPort; Port 5*"
        << "Port 5 - 9600 Baud, 8,N,1" << 5;
    QTest::newRow("unknown token before the port shows in its label")
        << "Junk*DefaultCommPort; Port 7*\r\n"
        << false << "Junk*DefaultCommPort; Port 7*"
        << "Port 7 - 9600 Baud, 8,N,1" << 7;
    QTest::newRow("port that is not a number keeps the default") << "DefaultCommPort; Port X*\r\n"
                                                                 << false << "DefaultCommPort; Port X*"
                                                                 << "Port X - 9600 Baud, 8,N,1" << 1;
    QTest::newRow("last token without asterisk is never read")
        << "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 9" << true << ""
        << "" << 1;
    QTest::newRow("master line ignored") << "Master= True*\r\nDefaultCommPort; Port 2*\r\n"
                                         << false << "Master= True*DefaultCommPort; Port 2*"
                                         << "Port 2 - 9600 Baud, 8,N,1" << 2;
}

void TestSettings::commSettingsRead()
{
    QFETCH(QString, fileText);
    CommSettings settings;
    settings.read(fileText);
    QTEST(settings.autoOpen.isChecked(), "autoOpen");
    QTEST(settings.autoOpenOnLaunch(), "autoOpen");
    QTEST(settings.defaultPortLabel.text(), "defaultPortLabel");
    QTEST(settings.portChosenLabel.text(), "portChosenLabel");
    QTEST(settings.defaultPortNumber(), "portNumber");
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

    const QString nine = QStringLiteral(
        "AutoActivateDurationTimer1;FALSE*RunBlankPage1;FALSE*RunTimeDate1;FALSE*RunPage1;TRUE*"
        "DurationPage1=Q*AutoTimeUpdate1;TRUE*AutoTimeUpdateHr1;22*AutoTimeUpdateMin1;45*"
        "AutoTimeUpdatePage1;D*\r\n");
    QString perLine = nine;
    perLine.replace(QLatin1Char('*'), QStringLiteral("*\r\n"));

    QTest::newRow("fresh file: defaults")
        << "\r\n"
        << true << 0 << "A" << true << "03 : 00" << int(StatusColor::Green) << "B";
    QTest::newRow("nine tokens on one line")
        << nine << false << 2 << "Q" << true << "22 : 45" << int(StatusColor::Green) << "D";
    QTest::newRow("one token per line reads the same")
        << perLine << false << 2 << "Q" << true << "22 : 45" << int(StatusColor::Green) << "D";
    QTest::newRow("duration page without letter")
        << "DurationPage1=*\r\n"
        << true << 0 << "A" << true << "03 : 00" << int(StatusColor::Green) << "B";
    QTest::newRow("update off is red")
        << "AutoTimeUpdate1;FALSE*\r\n"
        << true << 0 << "A" << false << "03 : 00" << int(StatusColor::Red) << "B";
    QTest::newRow("date and time option")
        << "RunBlankPage1;FALSE*RunTimeDate1;TRUE*\r\n"
        << true << 1 << "A" << true << "03 : 00" << int(StatusColor::Green) << "B";
    QTest::newRow("several options: last one wins")
        << "RunBlankPage1;TRUE*RunTimeDate1;TRUE*RunPage1;TRUE*\r\n"
        << true << 2 << "A" << true << "03 : 00" << int(StatusColor::Green) << "B";
    QTest::newRow("hour key not confused with update key")
        << "AutoTimeUpdateHr1;05*AutoTimeUpdate1;FALSE*\r\n"
        << true << 0 << "A" << false << "05 : 00" << int(StatusColor::Red) << "B";
}

void TestSettings::durationSettingsRead()
{
    QFETCH(QString, fileText);
    DurationSettings settings;
    settings.read(fileText);
    QTEST(settings.activateDuration.isChecked(), "activate");
    QTEST(settings.durationOption.index(), "option");
    QTEST(settings.durationPage(), "durationPage");
    QTEST(settings.durationPageLabel.text(), "durationPage");
    QTEST(settings.autoTimeUpdate.isChecked(), "autoUpdate");
    QTEST(settings.resetTimeLabel.text(), "resetTime");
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
    QTest::newRow("complete")
        << "AutoActivateEmail1;TRUE*\r\nAutoActivateWav1;TRUE*\r\nAutoActivateFtp1;FALSE*\r\n"
           "AutoActivateNetSend1;FALSE*\r\nTO1: Pager group*\r\nToFTP: ftp.example.test*\r\n"
           "FtpID: alerts*\r\nFtpPW: s3cret pw*\r\n\r\n"
        << true << true << false << "Pager group"
        << "ftp.example.test"
        << "alerts"
        << "s3cret pw";
    QTest::newRow("net send TRUE ticks ftp") << "AutoActivateNetSend1;TRUE*\r\n"
                                             << false << false << true << ""
                                             << ""
                                             << ""
                                             << "";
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
    QFETCH(QString, password);
    if (!password.isEmpty()) {
        QVERIFY(!settings.emailFileText.text().contains(password));
        QVERIFY(!settings.ftpFileText.text().contains(password));
    }
}

void TestSettings::tokenizer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("record");

    const QStringList ab { QStringLiteral("Alpha"), QStringLiteral("Beta") };
    QTest::newRow("line breaks removed")
        << "Al\r\npha;1*\r\nBeta;2*" << ab << QStringList { "Alpha;1*", "Beta;2*" };
    QTest::newRow("first key in key order wins") << "Beta Alpha*" << ab << QStringList { "Beta Alpha*", "" };
    QTest::newRow("unknown carried forward") << "x*y*Beta;2*" << ab << QStringList { "", "x*y*Beta;2*" };
    QTest::newRow("later token replaces earlier")
        << "Alpha;1*Alpha;2*" << ab << QStringList { "Alpha;2*", "" };
    QTest::newRow("case-sensitive") << "alpha;1*" << ab << QStringList { "", "" };
}

void TestSettings::tokenizer()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    QTEST(tokenizeSettings(text, keys), "record");
}

void TestSettings::commSaveKeepsStartupPort_data()
{
    QTest::addColumn<QString>("startup");
    QTest::addColumn<int>("choose"); // -1: no choice in this run
    QTest::addColumn<QString>("written");

    QTest::newRow("no choice keeps port read at start-up")
        << "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 12*\r\n"
        << -1 << "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 12*\r\nMaster= False*\r\n\r\n";
    QTest::newRow("choice in this run wins") << "DefaultCommPort; Port 12*\r\n"
                                             << 2
                                             << "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 3*\r\n"
                                                "Master= False*\r\n\r\n";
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
        QCOMPARE(settings.defaultPortLabel.text(),
                 QStringLiteral("Comm Port on Launch= Port %1").arg(choose + 1));
    }
    const QString path = root.file(QStringLiteral("MVSettings1.txt"));
    settings.write(path);
    QCOMPARE(root.bytes(QStringLiteral("MVSettings1.txt")), written.toLatin1());
    QCOMPARE(settings.fileText.text() + crlf(), written);

    // Read back: the port survives the save.
    CommSettings again;
    again.read(*TextFile::readWhole(path));
    QCOMPARE(again.defaultPortNumber(), choose >= 0 ? choose + 1 : settings.defaultPortNumber());
}

void TestSettings::durationSaveRoundTrip()
{
    test::TestRoot root;
    DurationSettings settings;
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
    QCOMPARE(again.updateHour(), QStringLiteral("21"));
    QCOMPARE(again.updateMinute(), QStringLiteral("30"));
    QCOMPARE(again.pageAfterUpdate(), QStringLiteral("K"));
    QCOMPARE(again.durationPage(), QStringLiteral("M"));
    QCOMPARE(again.durationOption.index(), int(DurationSettings::RunDateTime));
}

void TestSettings::emailSaveRoundTripIsPrivateAndMasked()
{
    test::TestRoot root;
    const QString path = root.file(QStringLiteral("MVEmailSettings1.txt"));
    root.write(QStringLiteral("MVEmailSettings1.txt"), "\r\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

    EmailSettings settings;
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
    QCOMPARE(QFile::permissions(path)
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                    | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QVERIFY(!settings.emailFileText.text().contains(QStringLiteral("pa55word")));
    QVERIFY(settings.ftpFileText.text().contains(QStringLiteral("FtpPW: *********")));

    EmailSettings again;
    again.read(*TextFile::readWhole(path));
    QCOMPARE(again.to.text(), QStringLiteral("Pager group"));
    QCOMPARE(again.password.text(), QStringLiteral("pa55word"));
}

void TestSettings::maskedHidesOnlyThePassword_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("value") << "FtpID: a*\r\nFtpPW: secret*\r\n"
                           << "FtpID: a*\r\nFtpPW: *********\r\n";
    QTest::newRow("empty value stays empty") << "FtpPW: *\r\n"
                                             << "FtpPW: *\r\n";
    QTest::newRow("no asterisk: masked to end of line") << "FtpPW: secret\r\nX*"
                                                        << "FtpPW: ********\r\nX*";
    QTest::newRow("no password") << "TO1: x*\r\n"
                                 << "TO1: x*\r\n";
}

void TestSettings::maskedHidesOnlyThePassword()
{
    QFETCH(QString, text);
    QTEST(EmailSettings::masked(text), "shown");
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
