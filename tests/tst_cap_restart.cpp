// The 202 of a pushed CAP alert is a promise: the real `vantrel --headless`
// killed right after it delivers the alert after its restart, and still knows
// the alert when it is sent again.

#include "CapSample.h"
#include "HeadlessProcess.h"
#include "SignSim.h"
#include "TestRoot.h"
#include "app/CapIntakeWiring.h"
#include "queue/QueueJournal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>
#include <csignal>

using namespace vantrel;
using vantrel::test::CapSample;
using vantrel::test::HeadlessProcess;
using vantrel::test::SignSim;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

int post(quint16 port, const QByteArray &token, const QByteArray &body, QByteArray *answer)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/cap").arg(port)));
    request.setRawHeader("Content-Type", "application/cap+xml");
    request.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply *reply = network.post(request, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(10000))
        return 0;
    *answer = reply->readAll();
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

class TestCapRestart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedAfterTheAnswerDeliversAfterRestart();
};

void TestCapRestart::killedAfterTheAnswerDeliversAfterRestart()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    test::TestRoot root;
    root.write(QStringLiteral("MV/MVSettings1.txt"),
               "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 1*\r\n");
    root.write(QStringLiteral("VantrelInstructions.rtf"), "{\\rtf1 x}");
    root.write(QStringLiteral("MVAutomatic1.txt"), "#Lobby;127.0.44.1*\r\n\r\n");
    const quint16 port = freePort();
    const quint16 statusPort = freePort();
    const QStringList options { QStringLiteral("--cap-port"), QString::number(port),
                                QStringLiteral("--status-port"), QString::number(statusPort) };
    const QString journalPath = root.file(QStringLiteral("MV/MVQueue1.txt"));

    CapSample alert;
    const QByteArray sent
        = "<ID01><PZ><CC>Tornado Warning for Lake County: Take shelter now.\r\n<ID01><RPZ>\r\n";
    {
        // The sign is not there yet: the first run cannot have delivered it.
        HeadlessProcess first;
        first.start(root.path(), QString(), options, HeadlessProcess::fasterClock(5));
        QVERIFY2(!first.waitFor(QStringLiteral("CAP push intake on http://127.0.0.1:")).isEmpty(),
                 qPrintable(first.console()));
        const QString tokenLine = first.console();
        const QByteArray token = root.bytes(CapIntakeWiring::tokenFile()).trimmed();
        QCOMPARE(token.size(), 64);
        // Its console says where the token is, never the token.
        QVERIFY(tokenLine.contains(QStringLiteral("A new CAP push token was written to ")));
        QVERIFY(!tokenLine.contains(QString::fromLatin1(token)));

        QByteArray answer;
        QCOMPARE(post(port, token, alert.xml(), &answer), 202);
        ::kill(static_cast<pid_t>(first.process.processId()), SIGKILL);
        QVERIFY(first.process.waitForFinished(5000));
        QCOMPARE(first.process.exitStatus(), QProcess::CrashExit);
    }
    QCOMPARE(QueueJournal(journalPath).read(), QStringList { QString::fromLatin1(sent) });

    SignSim sign(QStringLiteral("127.0.44.1"));
    QVERIFY(sign.start());
    HeadlessProcess second;
    second.start(root.path(), QString(), options, HeadlessProcess::fasterClock(5));
    const QString restored = second.waitFor(QStringLiteral(" restored from the last run"));
    QVERIFY2(restored.startsWith(QStringLiteral("1 queued item(s) restored")), qPrintable(second.console()));
    QVERIFY(sign.waitForReceived(sent, 15000));
    QVERIFY(QTest::qWaitFor([&] { return QueueJournal(journalPath).read().isEmpty(); }, 30000));

    // Sent again after the restart, it is known.
    QVERIFY(!second.waitFor(QStringLiteral("CAP push intake on")).isEmpty());
    QByteArray answer;
    QCOMPARE(post(port, root.bytes(CapIntakeWiring::tokenFile()).trimmed(), alert.xml(), &answer), 200);
    QCOMPARE(QJsonDocument::fromJson(answer).object(),
             QJsonObject({ { QStringLiteral("duplicate"), true } }));
    QTest::qWait(500);
    QCOMPARE(sign.received(), sent);

    // /metrics of the status endpoint counts how pushes were answered.
    QNetworkAccessManager network;
    QNetworkReply *metrics
        = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/metrics").arg(statusPort))));
    QSignalSpy finished(metrics, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    const QByteArray text = metrics->readAll();
    QVERIFY2(text.contains("\nvantrel_cap_requests_total{result=\"duplicate\"} 1\n"), text.constData());
    QVERIFY2(text.contains("# TYPE vantrel_cap_feed_polls_total counter\n"), text.constData());
    QVERIFY2(text.contains("\nvantrel_alerts_received_total 0\n"), text.constData());
}

QTEST_GUILESS_MAIN(TestCapRestart)
#include "tst_cap_restart.moc"
