// The 202 of a pushed CAP alert is a promise: the real `vantrel --headless`
// killed right after it delivers the alert after its restart, and still knows
// the alert when it is sent again. What it restores is still the CAP alert it
// took: its origin is shown, and a Cancel of it after the restart finds it.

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

// An installation whose one sign, 127.0.44.1, is not there until a test starts it.
struct CapInstall {
    CapInstall()
    {
        root.write(QStringLiteral("MV/MVSettings1.txt"),
                   "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 1*\r\n");
        root.write(QStringLiteral("VantrelInstructions.rtf"), "{\\rtf1 x}");
        root.write(QStringLiteral("MVAutomatic1.txt"), "#Lobby;127.0.44.1*\r\n\r\n");
    }
    QByteArray token() const { return root.bytes(CapIntakeWiring::tokenFile()).trimmed(); }
    void start(HeadlessProcess &run) const
    {
        run.start(root.path(), QString(), options, HeadlessProcess::fasterClock(5));
    }

    test::TestRoot root;
    const quint16 port = freePort();
    const quint16 statusPort = freePort();
    const QStringList options { QStringLiteral("--cap-port"), QString::number(port),
                                QStringLiteral("--status-port"), QString::number(statusPort) };
    const QString journalPath = root.file(QStringLiteral("MV/MVQueue1.txt"));
};

} // namespace

class TestCapRestart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedAfterTheAnswerDeliversAfterRestart();
    void restoredAlertKeepsItsOriginAndCanBeCancelled();
};

void TestCapRestart::killedAfterTheAnswerDeliversAfterRestart()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    CapInstall install;
    const quint16 port = install.port;
    const quint16 statusPort = install.statusPort;
    const QString journalPath = install.journalPath;

    CapSample alert;
    const QByteArray sent
        = "<ID01><PZ><CC>Tornado Warning for Lake County: Take shelter now.\r\n<ID01><RPZ>\r\n";
    {
        // The sign is not there yet: the first run cannot have delivered it.
        HeadlessProcess first;
        install.start(first);
        QVERIFY2(!first.waitFor(QStringLiteral("CAP push intake on http://127.0.0.1:")).isEmpty(),
                 qPrintable(first.console()));
        const QString tokenLine = first.console();
        const QByteArray token = install.token();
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
    install.start(second);
    const QString restored = second.waitFor(QStringLiteral(" restored from the last run"));
    QVERIFY2(restored.startsWith(QStringLiteral("1 queued item(s) restored")), qPrintable(second.console()));
    QVERIFY(sign.waitForReceived(sent, 15000));
    QVERIFY(QTest::qWaitFor([&] { return QueueJournal(journalPath).read().isEmpty(); }, 30000));

    // Sent again after the restart, it is known.
    QVERIFY(!second.waitFor(QStringLiteral("CAP push intake on")).isEmpty());
    QByteArray answer;
    QCOMPARE(post(port, install.token(), alert.xml(), &answer), 200);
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

void TestCapRestart::restoredAlertKeepsItsOriginAndCanBeCancelled()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    CapInstall install;
    CapSample tornado;
    CapSample flood;
    flood.identifier = QStringLiteral("LK-2026-002");
    flood.infos[0].event = QStringLiteral("Flood Warning");
    flood.infos[0].severity = QStringLiteral("Moderate");
    flood.infos[0].headline = QString::fromUtf8("Flood Warning for Lake County, Caf\u00e9 Row");
    flood.infos[0].instruction = QString();
    flood.infos[0].expires = QStringLiteral("2030-01-01T00:00:00-00:00");
    const QByteArray tornadoSent
        = "<ID01><PZ><CC>Tornado Warning for Lake County: Take shelter now.\r\n<ID01><RPZ>\r\n";
    const QString floodOrigin = QStringLiteral("CAP: warnings@lake.example LK-2026-002");
    {
        // No sign: both wait in the queue when the run is killed.
        HeadlessProcess first;
        install.start(first);
        QVERIFY2(!first.waitFor(QStringLiteral("CAP push intake on http://127.0.0.1:")).isEmpty(),
                 qPrintable(first.console()));
        QByteArray answer;
        QCOMPARE(post(install.port, install.token(), tornado.xml(), &answer), 202);
        QCOMPARE(post(install.port, install.token(), flood.xml(), &answer), 202);
        ::kill(static_cast<pid_t>(first.process.processId()), SIGKILL);
        QVERIFY(first.process.waitForFinished(5000));
    }
    const QList<QueueItem> kept = QueueJournal(install.journalPath).readItems();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.at(1).origin, QueueItem::Origin::CapAlert);
    QCOMPARE(kept.at(1).source, floodOrigin);
    QCOMPARE(kept.at(1).reference, flood.key());
    QCOMPARE(kept.at(1).expires, QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
    QVERIFY(kept.at(1).received.isValid());
    // The sign's text is cleaned of what a sign cannot show; the text for paging keeps it.
    QVERIFY2(kept.at(1).rawText.contains(QString::fromLatin1("Caf\xe9 Row")), qPrintable(kept.at(1).rawText));

    HeadlessProcess second;
    install.start(second);
    const QString restored = second.waitFor(QStringLiteral(" restored from the last run"));
    QVERIFY2(restored.startsWith(QStringLiteral("2 queued item(s) restored")), qPrintable(second.console()));
    QVERIFY(!second.waitFor(QStringLiteral("CAP push intake on")).isEmpty());

    // The tornado alert is in process with no sign to take it; the flood alert waits behind it.
    CapSample cancel;
    cancel.identifier = QStringLiteral("LK-2026-003");
    cancel.msgType = QStringLiteral("Cancel");
    cancel.references = flood.key();
    QByteArray answer;
    QCOMPARE(post(install.port, install.token(), cancel.xml(), &answer), 200);
    QCOMPARE(QJsonDocument::fromJson(answer).object().value(QStringLiteral("cancelled")), QJsonValue(true));
    const QString said = QStringLiteral("CAP alert cancelled before it was sent (") + floodOrigin
        + QStringLiteral("): removed from the queue.");
    QVERIFY2(!second.waitFor(said).isEmpty(), qPrintable(second.console()));
    QCOMPARE(QueueJournal(install.journalPath).read(), QStringList { QString::fromLatin1(tornadoSent) });

    // The sign comes: the tornado alert reaches it at its retry, the cancelled one never.
    SignSim sign(QStringLiteral("127.0.44.1"));
    QVERIFY(sign.start());
    QVERIFY2(sign.waitForReceived(tornadoSent, 60000), qPrintable(second.console()));
    QVERIFY(QTest::qWaitFor([&] { return QueueJournal(install.journalPath).read().isEmpty(); }, 30000));
    QTest::qWait(500);
    QCOMPARE(sign.received(), tornadoSent);
}

QTEST_GUILESS_MAIN(TestCapRestart)
#include "tst_cap_restart.moc"
