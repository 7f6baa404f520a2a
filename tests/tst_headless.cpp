/*
 * Runs the program as a separate process in headless mode through HeadlessProcess, on a TestRoot
 * folder, and judges it by its exit status and code, by the lines it writes to standard error, and
 * by the files it leaves. Each console line starts with a time stamp, which
 * HeadlessProcess::message strips before the text is compared. The cases cover a bad install
 * folder, a missing critical file, SIGTERM and SIGINT, a receiver pty plugged in late and then
 * unplugged, and where the installed instructions are looked for.
 */
#include "HeadlessProcess.h"
#include "PtyPair.h"
#include "TestRoot.h"
#include "sign/SignProtocol.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <csignal>
#include <unistd.h>

using namespace vantrel;

class TestHeadless : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void criticalFileEndsWithFailure();
    void signalsTakeTheNormalWayOut_data();
    void signalsTakeTheNormalWayOut();
    void installFolderThatCannotBeMade_data();
    void installFolderThatCannotBeMade();
    void receiverPluggedInLateAndUnplugged();
    void instructionsFoundWhereThePackagePutsThem_data();
    void instructionsFoundWhereThePackagePutsThem();
};

void TestHeadless::criticalFileEndsWithFailure()
{
    test::TestRoot root;
    // A plain file named MV where the folder belongs leaves the settings file missing, a critical
    // error.
    root.write("MV", "a file where the folder should be");
    test::HeadlessProcess headless;
    headless.start(root.path());
    QProcess &vantrel = headless.process;
    // The program ends by itself: a normal exit, a nonzero code, and exactly one line on standard
    // error.
    QVERIFY(vantrel.waitForFinished(10000));
    QCOMPARE(vantrel.exitStatus(), QProcess::NormalExit);
    QVERIFY(vantrel.exitCode() != 0);
    const QString err = QString::fromLocal8Bit(vantrel.readAllStandardError());
    const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1); // one box, one line
    // The box's line, after the time stamp every console line starts with.
    QVERIFY2(test::HeadlessProcess::message(lines.at(0))
                 .startsWith("Critical File Missing!: Critical file(s) are missing!"),
             qPrintable(err));
    // That line names the full path of the missing settings file.
    QVERIFY(lines.at(0).contains(root.file("MV/MVSettings1.txt")));
}

void TestHeadless::signalsTakeTheNormalWayOut_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestHeadless::signalsTakeTheNormalWayOut()
{
    QFETCH(int, signal);
    test::TestRoot root;
    test::HeadlessProcess headless;
    headless.start(root.path());
    QProcess &vantrel = headless.process;
    QVERIFY(vantrel.waitForStarted(5000));
    // The first launch makes its files and runs; the installed instructions stand in
    // for the folder's own, so nothing is said about them.
    QVERIFY2(!headless.waitFor(QStringLiteral("Vantrel ready: "), 10000).isEmpty(),
             qPrintable(headless.console()));
    QVERIFY(!headless.console().contains(QLatin1String("Important File Missing!")));
    // A first launch writes MV1.txt holding "***\r\n".
    QCOMPARE(root.bytes("MV/MV1.txt"), QByteArray("***\r\n"));
    QVERIFY(vantrel.state() == QProcess::Running);
    ::kill(static_cast<pid_t>(vantrel.processId()), signal);
    // The signal is handled, so the exit is normal with code 0 rather than a kill by signal.
    QVERIFY(vantrel.waitForFinished(10000));
    QCOMPARE(vantrel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vantrel.exitCode(), 0);
}

void TestHeadless::installFolderThatCannotBeMade_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("a file in its way") << QStringLiteral("file");
    QTest::newRow("a read-only parent") << QStringLiteral("read-only");
}

void TestHeadless::installFolderThatCannotBeMade()
{
    QFETCH(QString, obstacle);
    test::TestRoot parent;
    QString root;
    // The folder is blocked either by a plain file where its parent should be, or by a parent with
    // only read and execute rights.
    if (obstacle == QLatin1String("file")) {
        parent.write("plain", "not a folder");
        root = parent.file("plain/Vantrel");
    } else {
        // Running as root ignores permission bits, so the read-only case would not fail.
        if (::geteuid() == 0)
            QSKIP("permissions do not hold back the superuser");
        QVERIFY(QDir().mkpath(parent.file("locked")));
        QVERIFY(QFile::setPermissions(parent.file("locked"), QFile::ReadOwner | QFile::ExeOwner));
        root = parent.file("locked/Vantrel");
    }
    test::HeadlessProcess headless;
    headless.start(root);
    QProcess &vantrel = headless.process;
    QVERIFY(vantrel.waitForFinished(10000));
    // Write permission is restored before any check, since a failing QCOMPARE returns early and
    // the TestRoot must still be removable.
    QFile::setPermissions(parent.file("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(vantrel.exitStatus(), QProcess::NormalExit);
    QVERIFY(vantrel.exitCode() != 0);
    const QString err = QString::fromLocal8Bit(vantrel.readAllStandardError());
    const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(test::HeadlessProcess::message(lines.at(0))
                 .startsWith("Installation Folder Not Available!: The installation folder " + root
                             + " cannot be created: "),
             qPrintable(err));
    // A failed install leaves no folder behind.
    QVERIFY(!QFileInfo::exists(root));
}

void TestHeadless::receiverPluggedInLateAndUnplugged()
{
    test::PtyPair pty;
    REQUIRE_PTY(pty);
    // Unplugged before launch, so the port cannot be opened at boot.
    pty.unplug();
    test::TestRoot root;
    root.write("MV/MVSettings1.txt", "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
    root.write("VantrelInstructions.rtf", "{\\rtf1 x}");
    // Two signs listed, hence "automatic group of 2 signs" in the ready line.
    root.write("MVAutomatic1.txt", "#Lobby;127.77.0.1*\r\n#Gate;127.77.0.2*\r\n");
    const QString port = "Port 1 (" + pty.portPath() + ")";
    test::HeadlessProcess console;
    // The program's clock five times faster: its tries every 3 s and its 4 s settle
    // pass quickly, and the second the receiver stays unplugged spans several tries.
    console.start(root.path(), pty.portPath(), {}, test::HeadlessProcess::fasterClock(5));

    // No receiver at boot: one line saying so, and the program runs on.
    const QString failed = console.waitFor(port + " **ERROR-Comm Port cannot be opened: ");
    // The boot failure is one line, naming the retry every 3 seconds.
    QVERIFY2(failed.contains("Trying again every 3 seconds."), qPrintable(console.console()));
    const QString ready = console.waitFor("Vantrel ready: ");
    QCOMPARE(ready,
             "Vantrel ready: comm " + port
                 + " not open yet, tried again by itself, automatic group of 2 signs, "
                 + "installation folder " + root.path());

    // Plugged in after boot: picked up without a restart.
    QVERIFY(pty.replug());
    QVERIFY2(!console.waitFor(port + " Comm Port is open again.").isEmpty(), qPrintable(console.console()));
    const QByteArray ack = SignProtocol::serialAcknowledgement();
    QVERIFY(pty.send("<ID01><PZ>first TEST"));
    // The sign answers with the 9-byte serial acknowledgement within 10 s.
    QCOMPARE(pty.receive(9, 10000), ack);

    // Unplugged while open: noticed, reported, reopened when it is back.
    pty.unplug();
    const QString lost = console.waitFor(port + " **ERROR-Comm Port lost: ");
    QVERIFY2(!lost.isEmpty(), qPrintable(console.console()));
    // One real second unplugged is five program seconds at the faster clock, more than one 3 s
    // try.
    QThread::msleep(1000);
    QVERIFY(pty.replug());
    QVERIFY2(!console.waitFor(port + " Comm Port is open again.").isEmpty(), qPrintable(console.console()));
    QVERIFY(pty.send("<ID01><PZ>second TEST"));
    QCOMPARE(pty.receive(9, 10000), ack);
    // Both error lines also land in the error log file.
    QVERIFY(root.bytes("MV/MVErrorLog1.txt").contains(lost.toLatin1()));
    QVERIFY(root.bytes("MV/MVErrorLog1.txt").contains(failed.toLatin1()));
    // Each failure was told once, not at every attempt.
    QCOMPARE(console.console().count("**ERROR-Comm Port"), 2);
}

void TestHeadless::instructionsFoundWhereThePackagePutsThem_data()
{
    QTest::addColumn<QString>("copy"); // where the instructions lie, below the package's prefix
    QTest::newRow("in the package's data folder") << "share/vantrel/VantrelInstructions.rtf";
    QTest::newRow("beside the program") << "bin/VantrelInstructions.rtf";
    QTest::newRow("nowhere") << QString();
}

void TestHeadless::instructionsFoundWhereThePackagePutsThem()
{
    QFETCH(QString, copy);
    // The program as a package lays it out, under a prefix of the test's own.
    test::TestRoot prefix;
    // Copies the program under the prefix's bin folder, as a package lays it out.
    QVERIFY(prefix.copyProgram("bin/vantrel"));
    if (!copy.isEmpty())
        prefix.write(copy, "{\\rtf1 Installed\\par}");
    test::TestRoot root;
    root.write("MV/MVDurationSettings1.txt", "AutoTimeUpdate1;FALSE*\r\n");
    QProcess vantrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_ROOT"), root.path());
    vantrel.setProcessEnvironment(env);
    vantrel.start(prefix.file("bin/vantrel"), { QStringLiteral("--headless") });
    QByteArray err;
    // Standard error is gathered across reads until the ready line shows, as output may come in
    // pieces.
    QVERIFY(QTest::qWaitFor(
        [&] { return (err += vantrel.readAllStandardError()).contains("Vantrel ready: "); }, 10000));
    ::kill(static_cast<pid_t>(vantrel.processId()), SIGTERM);
    QVERIFY(vantrel.waitForFinished(10000));
    // Whatever was written between the ready line and the exit is read too.
    err += vantrel.readAllStandardError();
    const QByteArray notice
        = "Important File Missing!: " + root.file("VantrelInstructions.rtf").toLocal8Bit();
    // With no copy the notice is expected; if it is absent and /usr/local/share/vantrel exists,
    // instructions on this machine were likely found, so the case is skipped rather than failed.
    if (copy.isEmpty() && !err.contains(notice) && QFile::exists(QStringLiteral("/usr/local/share/vantrel")))
        QSKIP("a package's instructions are installed on this machine");
    // The notice appears exactly once when no copy exists and never otherwise, and the error log
    // agrees.
    QCOMPARE(err.count(notice), copy.isEmpty() ? 1 : 0);
    QCOMPARE(root.bytes("MV/MVErrorLog1.txt").contains("Important File Missing! "), copy.isEmpty());
    // The folder is not given a copy: the installed one is read where it lies.
    QVERIFY(!QFile::exists(root.file("VantrelInstructions.rtf")));
}

QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
