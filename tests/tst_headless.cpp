#include "PtyPair.h"
#include "TestRoot.h"
#include "sign/SignProtocol.h"

#include <QDir>
#include <QElapsedTimer>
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
};

namespace {

void startVantrel(QProcess &process, const QString &root, const QString &comm1 = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_ROOT", root);
    if (!comm1.isEmpty())
        env.insert("VANTREL_COMM1", comm1);
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM"); // headless must need no platform plugin at all
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VANTREL_BINARY_PATH), { "--headless" });
}

// Collects what the program prints on stderr and waits for a line holding a text.
class Console {
public:
    explicit Console(QProcess &process)
        : m_process(process)
    {
    }
    // The first line not seen before that holds `text`; empty after the time-out.
    QString waitFor(const QString &text, int timeoutMs = 15000)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            m_text += QString::fromLocal8Bit(m_process.readAllStandardError());
            const qsizetype at = m_text.indexOf(text, m_from);
            const qsizetype end = at < 0 ? -1 : m_text.indexOf(QLatin1Char('\n'), at);
            if (end >= 0) {
                const qsizetype begin = m_text.lastIndexOf(QLatin1Char('\n'), at) + 1;
                m_from = end + 1;
                return m_text.mid(begin, end - begin);
            }
            if (waited.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
                return QString();
            m_process.waitForReadyRead(100);
        }
    }
    QString text() const { return m_text; }

private:
    QProcess &m_process;
    QString m_text;
    qsizetype m_from = 0;
};

void endVantrel(QProcess &process)
{
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    process.waitForFinished(10000);
}

} // namespace

void TestHeadless::criticalFileEndsWithFailure()
{
    test::TestRoot root;
    root.write("MV", "a file where the folder should be");
    QProcess vantrel;
    startVantrel(vantrel, root.path());
    QVERIFY(vantrel.waitForFinished(10000));
    QCOMPARE(vantrel.exitStatus(), QProcess::NormalExit);
    QVERIFY(vantrel.exitCode() != 0);
    const QString err = QString::fromLocal8Bit(vantrel.readAllStandardError());
    const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1); // one box, one line
    QVERIFY2(lines.at(0).startsWith("Critical File Missing!: Critical file(s) are missing!"),
             qPrintable(err));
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
    QProcess vantrel;
    startVantrel(vantrel, root.path());
    QVERIFY(vantrel.waitForStarted(5000));
    // The first launch reports the missing instructions file; then it runs.
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += vantrel.readAllStandardError()).contains("Important File Missing!: "),
                             10000);
    QCOMPARE(root.bytes("MV/MV1.txt"), QByteArray("***\r\n"));
    QVERIFY(vantrel.state() == QProcess::Running);
    ::kill(static_cast<pid_t>(vantrel.processId()), signal);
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
    if (obstacle == QLatin1String("file")) {
        parent.write("plain", "not a folder");
        root = parent.file("plain/Vantrel");
    } else {
        if (::geteuid() == 0)
            QSKIP("permissions do not hold back the superuser");
        QVERIFY(QDir().mkpath(parent.file("locked")));
        QVERIFY(QFile::setPermissions(parent.file("locked"), QFile::ReadOwner | QFile::ExeOwner));
        root = parent.file("locked/Vantrel");
    }
    QProcess vantrel;
    startVantrel(vantrel, root);
    QVERIFY(vantrel.waitForFinished(10000));
    QFile::setPermissions(parent.file("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(vantrel.exitStatus(), QProcess::NormalExit);
    QVERIFY(vantrel.exitCode() != 0);
    const QString err = QString::fromLocal8Bit(vantrel.readAllStandardError());
    const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.at(0).startsWith("Installation Folder Not Available!: The installation folder " + root
                                    + " cannot be created: "),
             qPrintable(err));
    QVERIFY(!QFileInfo::exists(root));
}

void TestHeadless::receiverPluggedInLateAndUnplugged()
{
    test::PtyPair pty;
    REQUIRE_PTY(pty);
    pty.unplug();
    test::TestRoot root;
    root.write("MV/MVSettings1.txt", "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
    root.write("VantrelInstructions.rtf", "{\\rtf1 x}");
    root.write("MVAutomatic1.txt", "#Lobby;127.77.0.1*\r\n#Gate;127.77.0.2*\r\n");
    const QString port = "Port 1 (" + pty.portPath() + ")";
    QProcess vantrel;
    startVantrel(vantrel, root.path(), pty.portPath());
    const auto end = qScopeGuard([&vantrel] { endVantrel(vantrel); });
    Console console(vantrel);

    // No receiver at boot: one line saying so, and the program runs on.
    const QString failed = console.waitFor(port + " **ERROR-Comm Port cannot be opened: ");
    QVERIFY2(failed.contains("Trying again every 3 seconds."), qPrintable(console.text()));
    const QString ready = console.waitFor("Vantrel ready: ");
    QCOMPARE(ready,
             "Vantrel ready: comm " + port
                 + " not open yet, tried again by itself, automatic group of 2 signs, "
                 + "installation folder " + root.path());

    // Plugged in after boot: picked up without a restart.
    QVERIFY(pty.replug());
    QVERIFY2(!console.waitFor(port + " Comm Port is open again.").isEmpty(), qPrintable(console.text()));
    const QByteArray ack = SignProtocol::serialAcknowledgement();
    QVERIFY(pty.send("<ID01><PZ>first TEST"));
    QCOMPARE(pty.receive(9, 10000), ack);

    // Unplugged while open: noticed, reported, reopened when it is back.
    pty.unplug();
    const QString lost = console.waitFor(port + " **ERROR-Comm Port lost: ");
    QVERIFY2(!lost.isEmpty(), qPrintable(console.text()));
    QThread::msleep(1000);
    QVERIFY(pty.replug());
    QVERIFY2(!console.waitFor(port + " Comm Port is open again.").isEmpty(), qPrintable(console.text()));
    QVERIFY(pty.send("<ID01><PZ>second TEST"));
    QCOMPARE(pty.receive(9, 10000), ack);
    QVERIFY(root.bytes("MV/MVErrorLog1.txt").contains(lost.toLatin1()));
    QVERIFY(root.bytes("MV/MVErrorLog1.txt").contains(failed.toLatin1()));
    // Each failure was told once, not at every attempt.
    QCOMPARE(console.text().count("**ERROR-Comm Port"), 2);
}

QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
