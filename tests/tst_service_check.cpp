// `vantrel --check` run as an operator runs it: the real program on a real
// installation folder, a pty as the receive port and simulated signs.

#include "DeafSign.h"
#include "PtyPair.h"
#include "SignSim.h"
#include "TestRoot.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using vantrel::test::PtyPair;
using vantrel::test::SignSim;
using vantrel::test::TestRoot;

namespace {

// Every file below the folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // Runs the built program with `--check` against a temporary installation folder and a pty,
    // handing both over through VANTREL_ROOT and VANTREL_COMM1, then judges its exit code, run
    // time and printed report. The helpers write the folder files, snapshot every file so a test
    // can show the check changed nothing, and pick one sign's line out of the report. One test
    // checks three signs at once: one answering, one refused and one never answering. A
    // data-driven test maps settings, group lines and a missing port, folder or lists to exit
    // status 0, 1 or 2 and a phrase the report must hold.
    QMap<QString, QByteArray> files;
    // Directories and hidden files are walked too, so an added or removed directory or dotfile
    // also changes the map.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A directory does not open as a file and is stored as "<dir>"; keys are full paths, so a
        // renamed file shows as one entry gone and one new.
        files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<dir>"));
    }
    return files;
}

struct CheckRun {
    int exitCode = -1;
    QString report;
    qint64 elapsedMs = 0;
};

CheckRun runCheck(const QString &root, const QString &comm1)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_ROOT"), root);
    env.insert(QStringLiteral("VANTREL_COMM1"), comm1);
    process.setProcessEnvironment(env);
    // The spy is made before the start, so a check that ends at once is still seen.
    QSignalSpy finished(&process, &QProcess::finished);
    QElapsedTimer took;
    took.start();
    process.start(QStringLiteral(VANTREL_BINARY_PATH), { QStringLiteral("--check") });
    CheckRun run;
    // After 15 s the run comes back with exit code -1 and an empty report, so the test fails on
    // the exit code; the QProcess going out of scope ends the program.
    if (!finished.wait(15000))
        return run;
    run.elapsedMs = took.elapsed();
    // A crash gives -1 rather than whatever exit code was left over.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Only standard output counts as the report.
    run.report = QString::fromLocal8Bit(process.readAllStandardOutput());
    return run;
}

QByteArray signLine(const char *description, const QString &address)
{
    return "#" + QByteArray(description) + ";" + address.toLatin1() + "*\r\n";
}

// Auto-open on and Port 1 as the default port: the settings every row shares unless it tests one
// of these two lines.
const QByteArray settingsPort1
    = "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\nMaster= False*\r\n\r\n";

// The files the README has an administrator write; the recipient and group
// lists only when `lists`.
void writeFolder(const TestRoot &root, const QByteArray &settings, const QByteArray &group, bool lists = true)
{
    root.write(QStringLiteral("MV/MVSettings1.txt"), settings);
    root.write(QStringLiteral("MVAutomatic1.txt"), group);
    // Returning here leaves out both lists, as the "lists missing" rows need.
    if (!lists)
        return;
    // Each list holds only an empty line.
    root.write(QStringLiteral("MVRecipients1.txt"), "\r\n");
    root.write(QStringLiteral("MVGroups1.txt"), "\r\n");
}

// The report's line for a sign.
QString lineOf(const QString &report, const QString &address)
{
    for (const QString &line : report.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1Char(' ') + address + QLatin1Char(' ')))
            return line;
    }
    return QString();
}

} // namespace

class TestServiceCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void threeSignsOneRefusingOneHanging();
    void exitStatus_data();
    void exitStatus();
};

void TestServiceCheck::init()
{
    // Every test here needs the sign simulator, so all are skipped without it.
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(vantrel::test::signSimMissingReason()));
}

void TestServiceCheck::threeSignsOneRefusingOneHanging()
{
    PtyPair pty;
    REQUIRE_PTY(pty);
    SignSim ok(QStringLiteral("127.0.11.2"));
    QVERIFY(ok.start());
    // Its queue is full: the connection stays unanswered.
    const vantrel::test::DeafSign hanging("127.0.11.4");
    QVERIFY(hanging.isOk());
    TestRoot root;
    writeFolder(root, settingsPort1,
                signLine("Lobby", ok.address()) + signLine("Hall", QStringLiteral("127.0.11.3"))
                    + signLine("Yard", QStringLiteral("127.0.11.4")) + "\r\n");
    // Taken before the run, to show afterwards that the check wrote nothing into the folder.
    const QMap<QString, QByteArray> before = snapshot(root.path());

    const CheckRun run = runCheck(root.path(), pty.portPath());

    // Exit code 1: two of the three signs were not reached.
    QCOMPARE(run.exitCode, 1);
    // All signs at once: one connect time, not three.
    QVERIFY2(run.elapsedMs >= 2900 && run.elapsedMs < 5500, qPrintable(QString::number(run.elapsedMs)));
    QVERIFY2(run.report.contains(QStringLiteral("Receive port Port 1 (") + pty.portPath() + "): opens"),
             qPrintable(run.report));
    const QString okLine = lineOf(run.report, ok.address());
    const QString refusedLine = lineOf(run.report, QStringLiteral("127.0.11.3"));
    const QString hangingLine = lineOf(run.report, QStringLiteral("127.0.11.4"));
    QVERIFY2(okLine.contains("Lobby") && okLine.contains(" ok ") && okLine.contains("connected in"),
             qPrintable(run.report));
    QVERIFY2(refusedLine.contains("Hall") && refusedLine.contains("NOT REACHED")
                 && refusedLine.contains("refused"),
             qPrintable(run.report));
    QVERIFY2(hangingLine.contains("Yard") && hangingLine.contains("NOT REACHED")
                 && hangingLine.contains("no connection within 3000 ms"),
             qPrintable(run.report));
    // In list order, one under the other, the states in one column.
    QVERIFY(run.report.indexOf(okLine) < run.report.indexOf(refusedLine));
    QVERIFY(run.report.indexOf(refusedLine) < run.report.indexOf(hangingLine));
    // " ok " and " NOT REACHED " must begin at the same offset, so the name and address columns
    // before them are padded to the same width.
    QCOMPARE(okLine.indexOf(" ok "), refusedLine.indexOf(" NOT REACHED "));
    QCOMPARE(refusedLine.indexOf(" NOT REACHED "), hangingLine.indexOf(" NOT REACHED "));
    QVERIFY(run.report.contains("1 of 3 sign(s) reached"));
    // Nothing was sent to the sign that answered; nothing in the folder changed.
    QCOMPARE(ok.received(), QByteArray());
    QCOMPARE(snapshot(root.path()), before);
    // The receive port was only opened, never written to.
    QCOMPARE(pty.takeReceived(), QByteArray());
}

void TestServiceCheck::exitStatus_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("group"); // "SIGN" stands for the answering sign
    QTest::addColumn<bool>("portThere");
    QTest::addColumn<bool>("folderThere");
    QTest::addColumn<bool>("listsThere");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    // "SIGN" is replaced by the simulator's address in exitStatus().
    const QByteArray one = "#Lobby;SIGN*\r\n\r\n";
    QTest::newRow("all well") << settingsPort1 << one << true << true << true << 0
                              << "1 of 1 sign(s) reached, 0 problem";
    // portThere false hands the program a path that does not exist.
    QTest::newRow("port cannot be opened")
        << settingsPort1 << one << false << true << true << 1 << "receive port NOT OPEN";
    QTest::newRow("port outside 1..16")
        << QByteArray("AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 17*\r\n") << one << true << true
        << true << 1 << "names Port 17, outside 1..16";
    QTest::newRow("auto-open off") << QByteArray("AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 1*\r\n")
                                   << one << true << true << true << 1 << "does not open the port at start";
    QTest::newRow("group line without address")
        << settingsPort1 << QByteArray("#Lobby;SIGN*\r\n#Hall\r\n\r\n") << true << true << true << 1
        << "line 2 \"#Hall\" has no address";
    QTest::newRow("empty group") << settingsPort1 << QByteArray("\r\n") << true << true << true << 1
                                 << "holds no sign";
    // The only row with status 2: the folder cannot be read at all.
    QTest::newRow("folder missing") << settingsPort1 << one << true << false << true << 2
                                    << "installation folder cannot be read";
    // The README lets a service go without them: named, and all is still well.
    QTest::newRow("recipient and group lists missing")
        << settingsPort1 << one << true << true << false << 0
        << "MVRecipients1.txt (recipient list) is missing; a start makes it empty";
    // Same inputs as the row above; the expected text stops at "(", so only the list of files is
    // fixed, not what follows it.
    QTest::newRow("every file a start would make is named")
        << settingsPort1 << one << true << true << false << 0
        << "A start creates what is missing: MVRecipients1.txt, MVGroups1.txt, MV/MVManLog1.txt, "
           "MV/MVAutoLog1.txt, MV/MVErrorLog1.txt, MV/MV1.txt, MV/MV2.txt, MV/MV3.txt, "
           "MV/MVDurationSettings1.txt, MV/MVEmailSettings1.txt (";
    QTest::newRow("host name in the group")
        << settingsPort1 << QByteArray("#Lobby;SIGN*\r\n#Dock;dock.example*\r\n\r\n") << true << true << true
        << 1
        << "line 2 \"#Dock;dock.example*\" names \"dock.example\", which is no IPv4 address: use an IPv4 "
           "address";
}

void TestServiceCheck::exitStatus()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, group);
    QFETCH(bool, portThere);
    QFETCH(bool, folderThere);
    QFETCH(bool, listsThere);
    QFETCH(int, status);
    QFETCH(QString, says);
    PtyPair pty;
    REQUIRE_PTY(pty);
    SignSim ok(QStringLiteral("127.0.11.2"));
    QVERIFY(ok.start());
    TestRoot root;
    // QByteArray::replace changes `group` in place before it is written as MVAutomatic1.txt.
    writeFolder(root, settings, group.replace("SIGN", ok.address().toLatin1()), listsThere);
    // A path under the test root that is never created stands for a missing folder.
    const QString folder = folderThere ? root.path() : root.file(QStringLiteral("not-there"));
    const QString port = portThere ? pty.portPath() : root.file(QStringLiteral("no-such-tty"));

    const CheckRun run = runCheck(folder, port);

    // Checked before the status, so a failure prints the whole report.
    QVERIFY2(run.report.contains(says), qPrintable(run.report));
    QCOMPARE(run.exitCode, status);
    // Nothing is made where the folder is missing.
    QCOMPARE(QFileInfo::exists(folder), folderThere);
}

QTEST_GUILESS_MAIN(TestServiceCheck)
#include "tst_service_check.moc"
