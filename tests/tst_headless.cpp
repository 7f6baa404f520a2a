#include "TestRoot.h"

#include <QProcess>
#include <QTest>
#include <csignal>

using namespace vantrel;

class TestHeadless : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void criticalFileEndsWithFailure();
    void signalsTakeTheNormalWayOut_data();
    void signalsTakeTheNormalWayOut();
};

namespace {

void startVantrel(QProcess &process, const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_ROOT", root);
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM"); // headless must need no platform plugin at all
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VANTREL_BINARY_PATH), { "--headless" });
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

QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
