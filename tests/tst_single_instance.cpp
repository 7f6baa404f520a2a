/*
 * Checks that only one program runs on a given folder. Relay prepares a folder whose settings send
 * alerts to one simulated sign and starts a first headless program on a pseudo-terminal serial
 * port. relays() then shows that an alert typed on that port is acknowledged, forwarded to the
 * sign and reported as delivered. One test starts a second copy on the same folder and expects it
 * to exit with code 2, leaving every file untouched. The other kills the first program outright
 * and expects a new start to take over the leftover lock file.
 */
#include "HeadlessProcess.h"
#include "PtyPair.h"
#include "SignSim.h"
#include "TestRoot.h"
#include "base/InstanceLock.h"
#include "sign/SignProtocol.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <csignal>

using namespace vantrel;
using test::HeadlessProcess;
using test::SignSim;

namespace {

// The program's clock runs this much faster: its settle and judgements pass in
// a fraction of a second, and the refusal box of a second start goes by itself at once.
constexpr int ClockRate = 100;

// Every file below the folder with its bytes and its last change.
QMap<QString, QPair<QByteArray, QDateTime>> snapshot(const QString &root)
{
    // Keyed by full path. The last-change time is kept too, so a rewrite with identical bytes
    // still shows as a difference, and a file that fails to open is recorded with empty bytes.
    QMap<QString, QPair<QByteArray, QDateTime>> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(path, { file.readAll(), QFileInfo(path).lastModified() });
    }
    return files;
}

struct Relay {
    test::PtyPair pty;
    SignSim sign { QStringLiteral("127.0.0.2") };
    test::TestRoot root;
    // Members are built in this order and destroyed in reverse, so the program is stopped before
    // the folder, simulator and port it uses go away.
    HeadlessProcess first;

    // The first program on the folder, relaying to one sign.
    bool start()
    {
        root.write(QStringLiteral("MV/MVSettings1.txt"),
                   "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
        root.write(QStringLiteral("MVAutomatic1.txt"), "#Lobby;127.0.0.2*\r\n\r\n");
        // The sign must be listening before the program starts.
        if (!sign.start())
            return false;
        first.start(root.path(), pty.portPath(), {}, HeadlessProcess::fasterClock(ClockRate));
        // An empty result from waitFor counts as not ready.
        return !first.waitFor(QStringLiteral("Vantrel ready: ")).isEmpty();
    }

    // An alert is acknowledged and reaches the sign, and its delivery ends.
    void relays(const QByteArray &body, HeadlessProcess &program)
    {
        // What the sign must get: the page write closed with CR LF, then a line that runs page Z.
        const QByteArray sent = "<ID01><PZ>" + body + "\r\n<ID01><RPZ>\r\n";
        const QByteArray before = sign.received();
        // Only the page write goes over the port, with no line ending and no run line.
        QVERIFY(pty.send("<ID01><PZ>" + body));
        // Expects the 9-byte serial acknowledgement, trailing zero byte included, within 15
        // seconds.
        QCOMPARE(pty.receive(9, 15000), SignProtocol::serialAcknowledgement());
        // The comparison covers everything received so far, so earlier relays must have left
        // exactly their own lines.
        QVERIFY2(sign.waitForReceived(before + sent, 15000), sign.received().constData());
        QVERIFY2(!program.waitFor(QStringLiteral("Delivered to 1 of 1 sign")).isEmpty(),
                 qPrintable(program.console()));
    }
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void secondStartRefused_data();
    void secondStartRefused();
    void lockOfAKilledProgramIsTakenOver();
};

void TestSingleInstance::initTestCase()
{
    SKIP_ALL_WITHOUT_PTY();
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
}

void TestSingleInstance::secondStartRefused_data()
{
    QTest::addColumn<bool>("windows");
    QTest::newRow("headless") << false;
    QTest::newRow("with windows") << true;
}

void TestSingleInstance::secondStartRefused()
{
    QFETCH(bool, windows);
    Relay relay;
    REQUIRE_PTY(relay.pty);
    QVERIFY2(relay.start(), qPrintable(relay.first.console()));
    relay.relays("BEFORE THE SECOND", relay.first);
    // A failed check inside relays only returns from relays, so the test has to stop here itself.
    if (QTest::currentTestFailed())
        return;
    // Taken after the first relay, so the comparison covers only what the second start could
    // change.
    const auto before = snapshot(relay.root.path());

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_ROOT"), relay.root.path());
    env.insert(QStringLiteral("VANTREL_COMM1"), relay.pty.portPath());
    env.insert(QStringLiteral("VANTREL_CLOCK_RATE"), QString::number(ClockRate));
    if (windows)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VANTREL_BINARY_PATH),
                 windows ? QStringList() : QStringList { QStringLiteral("--headless") });
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // Exit code 2 marks the refusal.
    QCOMPARE(second.exitCode(), 2);
    const QString expected = QStringLiteral("Vantrel is already running on ") + relay.root.path()
        + QStringLiteral(" (process ") + QString::number(relay.first.process.processId())
        + QStringLiteral(").");
    // Its own line among what the platform may say.
    const QStringList lines = QString::fromLocal8Bit(second.readAllStandardError()).split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(expected), qPrintable(lines.join(QLatin1Char('\n'))));
    // Without windows the message must be all of standard error; with windows the platform may add
    // lines of its own.
    if (!windows)
        QCOMPARE(lines.join(QLatin1Char('\n')).trimmed(), expected);

    // Nothing of the first was touched, and it goes on relaying.
    QCOMPARE(snapshot(relay.root.path()), before);
    QCOMPARE(relay.first.process.state(), QProcess::Running);
    relay.relays("AFTER THE SECOND", relay.first);
    if (QTest::currentTestFailed())
        return;
    // The first program's console must hold no **ERROR line from the whole test.
    QVERIFY2(!relay.first.console().contains(QLatin1String("**ERROR")), qPrintable(relay.first.console()));
}

void TestSingleInstance::lockOfAKilledProgramIsTakenOver()
{
    Relay relay;
    REQUIRE_PTY(relay.pty);
    QVERIFY2(relay.start(), qPrintable(relay.first.console()));
    const qint64 killed = relay.first.process.processId();
    const QString lockFile = relay.root.file(InstanceLock::fileName());
    // The lock file holds the process id followed by a newline.
    QCOMPARE(relay.root.bytes(InstanceLock::fileName()), QByteArray::number(killed) + '\n');
    ::kill(static_cast<pid_t>(killed), SIGKILL);
    QVERIFY(relay.first.process.waitForFinished(5000));
    // The file stays behind, naming a process that is gone.
    QVERIFY(QFileInfo::exists(lockFile));

    HeadlessProcess next;
    next.start(relay.root.path(), relay.pty.portPath(), {}, HeadlessProcess::fasterClock(ClockRate));
    QVERIFY2(!next.waitFor(QStringLiteral("Vantrel ready: ")).isEmpty(), qPrintable(next.console()));
    QVERIFY(!next.console().contains(QLatin1String("already running")));
    // The new program has rewritten the lock with its own process id.
    QCOMPARE(relay.root.bytes(InstanceLock::fileName()), QByteArray::number(next.process.processId()) + '\n');
    relay.relays("AFTER THE TAKE-OVER", next);
    if (QTest::currentTestFailed())
        return;
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
