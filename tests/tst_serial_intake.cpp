// The serial intake seen from outside: the program goes on answering while an
// alert settles, and an alert sent with a recording marker reaches the signs
// while the recording starts.

#include "HeadlessProcess.h"
#include "PtyPair.h"
#include "SerialRig.h"
#include "SignSim.h"
#include "TestRoot.h"
#include "sign/SignProtocol.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace vantrel;
using vantrel::test::SerialRig;
using vantrel::test::SignSim;

class TestSerialIntake : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void healthAnswersWhileAnAlertSettles();
    void markerAndAlertInOneSettleReachTheSigns();
};

void TestSerialIntake::healthAnswersWhileAnAlertSettles()
{
    test::PtyPair pty;
    REQUIRE_PTY(pty);
    quint16 statusPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        statusPort = probe.serverPort();
    }
    test::TestRoot root;
    root.write("MV/MVSettings1.txt", "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
    root.write("VantrelInstructions.rtf", "{\\rtf1 x}");
    root.write("MVAutomatic1.txt", "\r\n");
    // The program on the wall clock: its settle is four real seconds.
    test::HeadlessProcess relay;
    relay.start(root.path(), pty.portPath(),
                { QStringLiteral("--status-port"), QString::number(statusPort) });
    QVERIFY2(!relay.waitFor(QStringLiteral("Vantrel ready: ")).isEmpty(), qPrintable(relay.console()));

    QElapsedTimer sinceAlert;
    QVERIFY(pty.send("<ID01><PZ>Tornado WARNING for the county\r\n"));
    sinceAlert.start();
    // Well inside the settle: the alert is not answered yet.
    QTest::qWait(1000);
    QVERIFY(pty.takeReceived().isEmpty());

    QNetworkAccessManager manager;
    QElapsedTimer asked;
    asked.start();
    QNetworkReply *reply
        = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(statusPort))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    const qint64 answeredAfter = asked.elapsed();
    const qint64 answeredAt = sinceAlert.elapsed();
    const QJsonObject health = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    // A frozen program answers once the settle is over, some 3000 ms on.
    QVERIFY2(answeredAfter < 200, qPrintable(QString::number(answeredAfter)));
    QVERIFY2(answeredAt < 4000, qPrintable(QString::number(answeredAt)));
    QCOMPARE(health.value(QStringLiteral("port")).toObject().value(QStringLiteral("state")).toString(),
             QStringLiteral("open"));

    // The alert itself still waits its full settle before it is answered.
    QCOMPARE(pty.receive(9, 10000), SignProtocol::serialAcknowledgement());
    QVERIFY2(sinceAlert.elapsed() >= 4000 - 50, qPrintable(QString::number(sinceAlert.elapsed())));
}

void TestSerialIntake::markerAndAlertInOneSettleReachTheSigns()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    SignSim lobby(QStringLiteral("127.0.37.2")), gate(QStringLiteral("127.0.37.3"));
    QVERIFY(lobby.start() && gate.start());
    rig.root.write(QStringLiteral("MVAutomatic1.txt"), "#Lobby;127.0.37.2*\r\n#Gate;127.0.37.3*\r\n\r\n");
    Core &core = *rig.core;
    QVERIFY(core.start());
    core.emailSettings.wav.setChecked(true);
    QSignalSpy recordings(&core.receiveLoop, &ReceiveLoop::wavRecordRequested);
    core.serialLink.chooseReceivePort(0);

    // The alert, and a second later, within its settle, the start of its recording.
    QVERIFY(rig.sendWithinSettle({ "<ID01><PZ>Tornado WARNING\r\n", "{StartWavRecord}" }, 1000));
    QVERIFY(rig.runUntilAlerts(1));

    const QByteArray command = "<ID01><PZ><CC>Tornado WARNING\r\n\r\n<ID01><RPZ>\r\n";
    QCOMPARE(rig.items.at(0).toLatin1(), command);
    QVERIFY(lobby.waitForReceived(command));
    QVERIFY(gate.waitForReceived(command));
    QCOMPARE(recordings.size(), 1);
    QVERIFY(core.wavRecorder.isAlertTimerRunning());
    QCOMPARE(rig.pty.receive(9), SignProtocol::serialAcknowledgement());
}

QTEST_GUILESS_MAIN(TestSerialIntake)
#include "tst_serial_intake.moc"
