/*
 * Exercises what start-up does with the data files of an installation folder. DataFiles::check
 * creates any missing file or folder and leaves existing ones as they are, and Core::start reads
 * what it finds and reports problems through test::ScriptedDialogs, notice signals and the error
 * log. Each test builds its own test::TestRoot folder, so no state is shared between them. Core is
 * given a ManualClock, so its time moves only when a test advances it. Most cases are driven row
 * by row from a _data table into a QFETCH body, and TextFile::readWhole and RtfReader are also
 * checked directly for how they turn bytes into text.
 */
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "Tmpfs.h"
#include "app/Core.h"
#include "app/DataFiles.h"
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/RtfReader.h"
#include "base/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;

class TestDataFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstLaunchCreatesEveryFileExactly_data();
    void firstLaunchCreatesEveryFileExactly();
    void firstLaunchReportsMissingInstructions();
    void installedInstructionsStandIn_data();
    void installedInstructionsStandIn();
    void shippedInstructionsRead();
    void existingFilesAreNeverRewritten();
    void emptyCriticalFileIsNoError();
    void criticalFileThatCannotBeCreatedEndsStartup();
    void readOnlyFolderIsNamed_data();
    void dataFileThatIsNoRegularFileIsNotRead_data();
    void dataFileThatIsNoRegularFileIsNotRead();
    void readOnlyFolderIsNamed();
    void namesResolveWithoutRegardToCase();
    void wholeFileReading_data();
    void wholeFileReading();
    void startupHandsTextsToReaders();
    void splashSecondShowsSocketStateAfterThePort_data();
    void splashSecondShowsSocketStateAfterThePort();
};

// Lists every file a first launch must create, with its exact bytes. Each plain file holds one CR
// LF, and MV/MV1.txt alone starts with "***". The rows are named by the relative path, so a
// failure names the file.
void TestDataFiles::firstLaunchCreatesEveryFileExactly_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    const char *names[] = { "MVRecipients1.txt",
                            "MVGroups1.txt",
                            "MVAutomatic1.txt",
                            "MV/MVSettings1.txt",
                            "MV/MVManLog1.txt",
                            "MV/MVAutoLog1.txt",
                            "MV/MVErrorLog1.txt",
                            "MV/MV2.txt",
                            "MV/MV3.txt",
                            "MV/MVDurationSettings1.txt",
                            "MV/MVEmailSettings1.txt" };
    for (const char *name : names)
        QTest::newRow(name) << QString::fromLatin1(name) << QByteArray("\r\n");
    QTest::newRow("MV/MV1.txt") << "MV/MV1.txt" << QByteArray("***\r\n");
}

void TestDataFiles::firstLaunchCreatesEveryFileExactly()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    // The root starts empty and the install folder "Vantrel" does not exist yet, so check has to
    // make that folder as well as the MV folder under it.
    test::TestRoot root;
    const InstallFolder folder(root.file("Vantrel"));
    const auto result = DataFiles::check(folder);
    // The result is Important rather than Ok even though every data file was just made.
    // existingFilesAreNeverRewritten, which has the instructions document present, gets Ok.
    QCOMPARE(result.level, DataFiles::CheckResult::Important);
    QCOMPARE(root.bytes("Vantrel/" + file), bytes);
    // The Mvemail1 folder is created too; nothing inside it is checked.
    QVERIFY(QDir(root.file("Vantrel/Mvemail1")).exists());
}

void TestDataFiles::firstLaunchReportsMissingInstructions()
{
    test::TestRoot root;
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    Core core(clock, dialogs, root.path());
    // With no installed folders to fall back on, the instructions document cannot be found
    // anywhere.
    core.startupLoader.installedDocumentFolders.clear(); // no installed copy either
    // Start-up still succeeds, because a missing instructions document is reported but does not
    // end the run.
    QVERIFY(core.start());
    // Told without waiting for anyone: a box that does not hold start-up, and a line in the error log.
    QVERIFY(dialogs.messages().isEmpty());
    const auto boxes = dialogs.notices();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).title, QStringLiteral("Important File Missing!"));
    // The box text is only the display form of the expected path. Here the root itself is the
    // install folder, unlike the "Vantrel" subfolder used with DataFiles::check.
    QCOMPARE(boxes.at(0).text, InstallFolder::display(root.file("VantrelInstructions.rtf")));
    QCOMPARE(int(boxes.at(0).icon), int(MessageIcon::Exclamation));
    QVERIFY(core.shell.instructions.text().isEmpty());
    const QString line
        = "Important File Missing! " + InstallFolder::display(root.file("VantrelInstructions.rtf"));
    QVERIFY2(core.logs.errorText.text().contains(line), qPrintable(core.logs.errorText.text()));
    QVERIFY(root.bytes("MV/MVErrorLog1.txt").contains(line.toLatin1()));
}

// With no copy in the folder, the installed document is shown. With a copy, the folder's own one
// wins.
void TestDataFiles::installedInstructionsStandIn_data()
{
    QTest::addColumn<bool>("ownCopy");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none in the folder: the installed one") << false << "Installed guide";
    QTest::newRow("the folder's own comes first") << true << "Site guide";
}

void TestDataFiles::installedInstructionsStandIn()
{
    QFETCH(bool, ownCopy);
    QFETCH(QString, shown);
    test::TestRoot root;
    test::TestRoot installed;
    installed.write("share/vantrel/VantrelInstructions.rtf", "{\\rtf1 Installed guide\\par}");
    if (ownCopy)
        root.write("VantrelInstructions.rtf", "{\\rtf1 Site guide\\par}");
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    Core core(clock, dialogs, root.path());
    // The first installed folder does not exist, so the lookup has to pass over it and take the
    // second one.
    core.startupLoader.installedDocumentFolders
        = { installed.file("nowhere"), installed.file("share/vantrel") };
    QVERIFY(core.start());
    // Neither a message nor a notice is shown, and no missing-file line is logged.
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(!core.logs.errorText.text().contains(QLatin1String("Important File Missing!")));
    QVERIFY2(core.shell.instructions.text().contains(shown), qPrintable(core.shell.instructions.text()));
    // The folder is left as it was: the installed copy is read where it lies.
    QCOMPARE(QFileInfo::exists(root.file("VantrelInstructions.rtf")), ownCopy);
}

void TestDataFiles::shippedInstructionsRead()
{
    // The document the package installs reads as rich text, and says what the program does.
    const QString shipped = QStringLiteral(VANTREL_TEST_DATA "/../../packaging/VantrelInstructions.rtf");
    QFile file(shipped);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = RtfReader::toHtml(file.readAll());
    // Each phrase has to survive the RTF-to-HTML conversion as plain text. A failure names the
    // phrase that was not found.
    for (const char *part : { "How an alert flows", "The pages", "Where the files live", "MVQueue1.txt",
                              "Send Automatic", "port 2000" })
        QVERIFY2(html.contains(QLatin1String(part)), part);
    // A "\par" left in the HTML would mean a control word passed through as text instead of being
    // interpreted.
    QVERIFY(!html.contains(QLatin1String("\\par")));
}

void TestDataFiles::existingFilesAreNeverRewritten()
{
    // Each file has an unusual form: no final CR LF, names in a different case inside a lowercase
    // "mv" folder, and an empty file.
    test::TestRoot root;
    root.write("MVRecipients1.txt", "#Lobby;127.0.0.2*"); // no final CR LF
    root.write("mv/mv1.TXT", "admin\r\n"); // other case
    root.write("mv/MVEmailSettings1.txt", ""); // empty
    root.write("VantrelInstructions.rtf", "{\\rtf1 Hello\\par}");
    const auto result = DataFiles::check(InstallFolder(root.path()));
    // The result is Ok because every required file was found by a lookup that ignores case, and
    // the instructions document is present.
    QCOMPARE(result.level, DataFiles::CheckResult::Ok);
    QCOMPARE(root.bytes("MVRecipients1.txt"), QByteArray("#Lobby;127.0.0.2*"));
    QCOMPARE(root.bytes("mv/mv1.TXT"), QByteArray("admin\r\n"));
    QCOMPARE(root.bytes("mv/MVEmailSettings1.txt"), QByteArray());
    // No correctly cased MV folder or MV1.txt was made beside the lowercase ones.
    QVERIFY(!QFile::exists(root.file("mv/MV1.txt")));
    QVERIFY(!QFile::exists(root.file("MV")));
}

void TestDataFiles::emptyCriticalFileIsNoError()
{
    test::TestRoot root;
    root.write("VantrelInstructions.rtf", "{\\rtf1 x}");
    // The file exists but is empty. It counts as present, and its text stays empty instead of
    // getting the CR LF a newly created file would hold.
    root.write("MV/MVSettings1.txt", "");
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    Core core(clock, dialogs, root.path());
    QVERIFY(core.start());
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(core.commSettings.fileText.text(), QString());
}

void TestDataFiles::criticalFileThatCannotBeCreatedEndsStartup()
{
    // A plain file where the MV folder should be: nothing can be created in it,
    // whoever runs the test (root ignores read-only folders).
    test::TestRoot root;
    // A regular file named MV stops the MV folder, and every file under it, from being created.
    root.write("MV", "in the way");
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    Core core(clock, dialogs, root.path());
    QSignalSpy exitSpy(&core, &Core::exitRequested);
    QVERIFY(!core.start());

    const auto boxes = dialogs.messages();
    QCOMPARE(boxes.size(), 1); // also with the instructions file missing: one box only
    QCOMPARE(boxes.at(0).title, QStringLiteral("Critical File Missing!"));
    // The box text is split on CR LF: a heading line, an instruction line, then one display path
    // for each critical file that could not be made.
    const QStringList lines = boxes.at(0).text.split("\r\n");
    QCOMPARE(lines.at(0), QStringLiteral("Critical file(s) are missing!"));
    QCOMPARE(lines.at(1),
             QStringLiteral("Use Notepad to create the below file(s) and then reopen this program:"));
    const QString settingsPath = InstallFolder::display(root.file("MV/MVSettings1.txt"));
    QVERIFY2(lines.contains(settingsPath), qPrintable(boxes.at(0).text));
    QVERIFY(lines.contains(InstallFolder::display(root.file("MV/MVEmailSettings1.txt"))));
    // MVRecipients1.txt lives at the root, not under the blocked MV folder, and must not be
    // listed.
    QVERIFY(!lines.contains(InstallFolder::display(root.file("MVRecipients1.txt"))));
    QCOMPARE(exitSpy.size(), 1);
    // The exit is requested with a non-zero code, and the main window is never shown.
    QVERIFY(exitSpy.at(0).at(0).toInt() != 0);
    QVERIFY(!core.shell.mainWindowVisible.isChecked());

    // Reopened after the problem is mended: no message at all.
    QFile::remove(root.file("MV"));
    root.write("VantrelInstructions.rtf", "{\\rtf1 x}");
    test::ScriptedDialogs again;
    Core second(clock, again, root.path());
    QVERIFY(second.start());
    QVERIFY(again.messages().isEmpty());
}

void TestDataFiles::readOnlyFolderIsNamed_data()
{
    QTest::addColumn<bool>("filesThere");
    QTest::newRow("fresh folder") << false;
    QTest::newRow("every file there") << true;
}

void TestDataFiles::readOnlyFolderIsNamed()
{
    QFETCH(bool, filesThere);
    test::TestRoot root;
    // A small tmpfs over the root lets the test remount it read-only later, which a plain folder
    // would not allow.
    test::SmallTmpfs disk(root.path(), QStringLiteral("1m"));
    REQUIRE_TMPFS(disk);
    if (filesThere) {
        // In the "every file there" row, the files are made while the disk can still be written,
        // before the remount.
        DataFiles::check(InstallFolder(root.path()));
        root.write("VantrelInstructions.rtf", "{\\rtf1 x}");
    }
    // Remount read-only, so that any creation or write at start-up fails with the system's
    // read-only error.
    QVERIFY(disk.remount(true));
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    Core core(clock, dialogs, root.path());
    QSignalSpy notices(&core, &Core::noticeReported);
    QSignalSpy exitSpy(&core, &Core::exitRequested);
    // The expected text names the folder, the system's error text and the VANTREL_ROOT variable,
    // in that order.
    const QString named
        = QStringLiteral("The installation folder ") + InstallFolder::display(root.path())
        + QStringLiteral(
              " is read-only: Read-only file system. Nothing can be saved there; set VANTREL_ROOT to "
              "a folder this program may write.");
    // Start-up succeeds only when every file already exists. In the fresh folder it cannot go on.
    QCOMPARE(core.start(), filesThere);
    const auto boxes = dialogs.messages();
    if (!filesThere) {
        // The folder, not the ten files that could not be made in it.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).title, QStringLiteral("Installation Folder Not Available!"));
        QCOMPARE(boxes.at(0).text, named);
        QCOMPARE(exitSpy.size(), 1);
    } else {
        // It runs on with what it has, and says why nothing will be kept.
        QVERIFY(boxes.isEmpty());
        QCOMPARE(exitSpy.size(), 0);
        QStringList lines;
        for (const QList<QVariant> &notice : notices)
            lines << notice.at(0).toString();
        // When it runs on, the same sentence arrives as a noticeReported line with the "**ERROR-"
        // prefix.
        QVERIFY2(lines.contains(QStringLiteral("**ERROR-") + named),
                 qPrintable(lines.join(QLatin1Char('\n'))));
    }
}

void TestDataFiles::dataFileThatIsNoRegularFileIsNotRead_data()
{
    QTest::addColumn<QString>("file");
    // An empty linkTo makes the data file a FIFO. Otherwise the file is a symbolic link to linkTo.
    QTest::addColumn<QString>("linkTo"); // empty: a FIFO
    QTest::newRow("settings, a FIFO") << "MV/MVSettings1.txt" << QString();
    QTest::newRow("recipients, a link to /dev/zero") << "MVRecipients1.txt"
                                                     << "/dev/zero";
}

void TestDataFiles::dataFileThatIsNoRegularFileIsNotRead()
{
    // Read, a FIFO would hold the start for ever and /dev/zero would feed it without end.
    QFETCH(QString, file);
    QFETCH(QString, linkTo);
    test::TestRoot root;
    root.write("VantrelInstructions.rtf", "{\\rtf1 x}");
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    Core core(clock, dialogs, root.path());
    // MV has to exist before the FIFO or link is made at its path. Core is already built but has
    // not started, so nothing has been created yet.
    QVERIFY(QDir().mkpath(root.file("MV")));
    const QByteArray name = QFile::encodeName(root.file(file));
    // The FIFO is made with owner read and write only. A zero return confirms it exists before
    // start runs.
    if (linkTo.isEmpty())
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else
        QCOMPARE(::symlink(QFile::encodeName(linkTo).constData(), name.constData()), 0);
    QVERIFY(core.start());
    QVERIFY(dialogs.messages().isEmpty());
    // Taken as empty, as an unreadable file is (the other file is made with one empty line).
    QVERIFY(core.commSettings.fileText.text().trimmed().isEmpty());
    // The link to /dev/zero reads as an empty recipient list, not as an endless stream of bytes.
    QVERIFY(core.recipientEditList.lines().isEmpty());
}

void TestDataFiles::namesResolveWithoutRegardToCase()
{
    test::TestRoot root;
    // The existing folders are spelled MVEmail1 and mv, which differ in case from the names the
    // program asks for.
    root.write("MVEmail1/MVEmail1.txt", "x");
    root.write("mv/MVemailSettings1.txt", "TO1: Ops*\r\n");
    const InstallFolder folder(root.path());
    // path() returns the name as it exists on disk, whatever case the request uses, and also
    // accepts backslash separators.
    QCOMPARE(folder.path("Mvemail1"), root.file("MVEmail1"));
    QCOMPARE(folder.path("Mvemail1\\MVEMAIL1.TXT"), root.file("MVEmail1/MVEmail1.txt"));
    QCOMPARE(folder.path("MV\\MVEmailSettings1.txt"), root.file("mv/MVemailSettings1.txt"));
    // For a file that does not exist, the existing folder's spelling is kept and the requested
    // file name is used as given.
    QCOMPARE(folder.path("MV/New.txt"), root.file("mv/New.txt"));
    // When no part of the path exists, the path comes back exactly as requested.
    QCOMPARE(folder.path("Missing/Deeper.txt"), root.file("Missing/Deeper.txt"));

    // Start-up makes no second folder or file beside the existing ones.
    DataFiles::check(folder);
    // This passes only if no separate Mvemail1 folder exists, unless both spellings resolve to the
    // same path.
    QVERIFY(!QDir(root.file("Mvemail1")).exists() || root.file("Mvemail1") == root.file("MVEmail1"));
    QVERIFY(!QFile::exists(root.file("MV")));
    QCOMPARE(root.bytes("mv/MVemailSettings1.txt"), QByteArray("TO1: Ops*\r\n"));
}

void TestDataFiles::wholeFileReading_data()
{
    // readWhole turns line breaks into CR LF, adds a final CR LF after a non-empty last line,
    // keeps blank lines, and maps each byte to one Latin-1 character, so 0xE9 becomes é. An empty
    // file stays empty.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("one empty line") << QByteArray("\r\n") << "\r\n";
    QTest::newRow("no final line break") << QByteArray("a\r\nb") << "a\r\nb\r\n";
    QTest::newRow("LF only lines") << QByteArray("a\nb\n") << "a\r\nb\r\n";
    QTest::newRow("high bytes are single characters") << QByteArray("caf\xe9\r\n") << "caf\u00e9\r\n";
    QTest::newRow("blank lines kept") << QByteArray("a\r\n\r\nb\r\n") << "a\r\n\r\nb\r\n";
}

void TestDataFiles::wholeFileReading()
{
    QFETCH(QByteArray, bytes);
    test::TestRoot root;
    root.write("f.txt", bytes);
    const auto text = TextFile::readWhole(root.file("f.txt"));
    QVERIFY(text.has_value());
    QTEST(*text, "text");
    // A missing file gives an empty optional. An empty file gives an empty string, so callers can
    // tell the two apart.
    QVERIFY(!TextFile::readWhole(root.file("absent.txt")).has_value());
}

void TestDataFiles::startupHandsTextsToReaders()
{
    test::TestRoot root;
    root.write("VantrelInstructions.rtf", "{\\rtf1 {\\b Read me}\\par}");
    // The settings file has no final CR LF, and its port value reads "Port 4" with a space after
    // the semicolon.
    root.write("MV/MVSettings1.txt", "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 4*");
    root.write("MV/MVDurationSettings1.txt", "AutoTimeUpdateHr1;07*\r\n");
    root.write("MV/MVEmailSettings1.txt", "FtpPW: hidden*\r\n");
    root.write("MV/MV1.txt", "pw\r\n");
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    Core core(clock, dialogs, root.path());
    QVERIFY(core.start());
    // The text that is read gains a CR LF after its last line, as readWhole does for any file.
    QCOMPARE(core.commSettings.fileText.text(),
             QStringLiteral("AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 4*\r\n"));
    // The number 4 is taken out of "Port 4", and the hour "07" is read as 7.
    QCOMPARE(core.commSettings.defaultPortNumber(), 4);
    QCOMPARE(core.durationSettings.updateHour(), 7);
    QCOMPARE(core.durationSettings.fileText.text(), QStringLiteral("AutoTimeUpdateHr1;07*\r\n"));
    // The FtpPW value goes into the password field and is kept out of the email settings text that
    // is shown.
    QCOMPARE(core.emailSettings.password.text(), QStringLiteral("hidden"));
    QVERIFY(!core.emailSettings.emailFileText.text().contains("hidden"));
    // The admin password is kept with its CR LF, exactly as read.
    QCOMPARE(core.adminLock.storedPassword(), QStringLiteral("pw\r\n"));
    QVERIFY(core.shell.instructions.text().contains("Read me"));
    // Bold RTF text comes out as a CSS font-weight in the HTML that is shown.
    QVERIFY(core.shell.instructions.text().contains("font-weight:bold"));
    // A settings file from before is made private at start-up.
    QCOMPARE(QFile::permissions(root.file("MV/MVEmailSettings1.txt")) & QFileDevice::ReadOther,
             QFileDevice::Permissions());
}

void TestDataFiles::splashSecondShowsSocketStateAfterThePort_data()
{
    QTest::addColumn<QByteArray>("settings");
    // Both rows expect the port change before the socket change: one opens port 16 automatically,
    // the other does not open a port.
    QTest::newRow("auto-open") << QByteArray("AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 16*\r\n");
    QTest::newRow("no auto-open") << QByteArray("AutoOpenCommPort1;FALSE*\r\n");
}

void TestDataFiles::splashSecondShowsSocketStateAfterThePort()
{
    QFETCH(QByteArray, settings);
    test::TestRoot root;
    root.write("VantrelInstructions.rtf", "{\\rtf1 x}");
    root.write("MV/MVSettings1.txt", settings);
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    Core core(clock, dialogs, root.path());
    QVERIFY(core.start());

    QStringList order;
    // The listeners are attached after start, so only changes made during the advanced second are
    // recorded.
    connect(&core.serialLink.settingsStatus, &TextState::changed, this,
            [&] { order << QStringLiteral("port"); });
    connect(&core.logs.autoStatus, &StatusLog::changed, this, [&] { order << QStringLiteral("socket"); });
    // Advances one second of virtual time, which is enough for one tick of the per-second work.
    clock.advance(1000);
    QVERIFY(order.contains(QStringLiteral("port")));
    QCOMPARE(order.constLast(), QStringLiteral("socket"));
    // Every socket line of this second (the receive loop writes one when it
    // starts) comes once the port has been dealt with.
    QVERIFY(order.indexOf(QStringLiteral("port")) < order.indexOf(QStringLiteral("socket")));
}

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
