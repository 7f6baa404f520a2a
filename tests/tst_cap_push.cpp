// CAP alerts pushed over real HTTP to the program's own wiring (the core and
// its CAP intake), delivered to simulated signs on loopback: the 202 is the
// acknowledgement, the same alert twice is sent once, every refusal queues
// nothing, and a journal that cannot be written is never answered 202.

#include "CapSample.h"
#include "PushedCore.h"
#include "SignSim.h"
#include "app/StatusReport.h"
#include "notify/EmailPaging.h"
#include "queue/QueueJournal.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace vantrel;
using vantrel::test::CapSample;
using vantrel::test::PushedCore;
using vantrel::test::Reply;
using vantrel::test::SignSim;

namespace {

QByteArray signCommand(const QString &text)
{
    return "<ID01><PZ><CC>" + text.toLatin1() + "\r\n<ID01><RPZ>\r\n";
}

const QString sampleText = QStringLiteral("Tornado Warning for Lake County: Take shelter now.");

} // namespace

class TestCapPush : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pushedAlertReachesEverySignOnce();
    void refusalsQueueNothing_data();
    void refusalsQueueNothing();
    void journalNotWrittenIsNotAcknowledged();
    void tokenIsMadeOnceAndPrivate();
    void pagedAndUploadedWithItsText();
    void skippedAlertIsAnsweredWithItsReason();
    void portInUseIsAnErrorLine();
    void alertDuringAWalkWaitsForIt();
};

void TestCapPush::initTestCase()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
}

void TestCapPush::pushedAlertReachesEverySignOnce()
{
    SignSim a(QStringLiteral("127.0.41.1")), b(QStringLiteral("127.0.41.2")), c(QStringLiteral("127.0.41.3"));
    QVERIFY(a.start() && b.start() && c.start());
    PushedCore f({ a.address(), b.address(), c.address() });
    QVERIFY(f.start());
    QSignalSpy errorWindow(&f.core.logs, &Logs::errorLogShowRequested);

    CapSample sample;
    const QByteArray sent = signCommand(sampleText);
    // What the journal on disk holds when the intake says the alert is queued,
    // before the answer goes out (the signs may have it before the test reads on).
    QStringList onDisk;
    quint64 queuedId = 0;
    connect(&f.cap.intake, &CapIntake::alertQueued, this, [&](const QueueItem &alert) {
        onDisk = QueueJournal(f.root.file(QStringLiteral("MV/MVQueue1.txt"))).read();
        queuedId = alert.id;
    });
    const Reply accepted = f.post(sample.xml());
    QCOMPARE(accepted.status, 202);
    QCOMPARE(accepted.json.value(QStringLiteral("identifier")).toString(), sample.identifier);
    const auto item = static_cast<quint64>(accepted.json.value(QStringLiteral("item")).toInteger());
    QVERIFY(item != 0);
    // Answered once on disk.
    QCOMPARE(onDisk, QStringList { QString::fromLatin1(sent) });
    QCOMPARE(queuedId, item);
    // The status shows where the last alert came from.
    const QString origin = QStringLiteral("CAP: warnings@lake.example LK-2026-001");
    QCOMPARE(f.core.relayStatus().lastAlertOrigin(), origin);
    QCOMPARE(StatusReport::healthJson(f.core.relayStatus(), f.clock.now())
                 .value(QStringLiteral("lastAlertOrigin")),
             QJsonValue(origin));
    QVERIFY(StatusReport::page(f.core.relayStatus(), f.clock.now()).contains(", from " + origin.toUtf8()));
    // The receive port's own counts stay the port's.
    QCOMPARE(f.core.relayStatus().alertsReceived(), 0U);
    // Sent on the 202 itself: no virtual time passes until every sign has it.
    const QDateTime answeredAt = f.clock.now();
    for (SignSim *sign : { &a, &b, &c }) {
        QVERIFY2(sign->waitForReceived(sent), qPrintable(sign->address()));
        QVERIFY(sign->waitForReplies(1));
    }
    QCOMPARE(f.clock.now(), answeredAt);
    QVERIFY(f.runUntilQueueEmpty());
    QVERIFY(
        f.statusLog().contains(QStringLiteral("CAP alert queued (CAP: warnings@lake.example LK-2026-001).")));

    // The same alert again: known, nothing sent.
    const Reply again = f.post(sample.xml());
    QCOMPARE(again.status, 200);
    QCOMPARE(again.json, QJsonObject({ { QStringLiteral("duplicate"), true } }));
    QVERIFY(f.core.incomingBuffer.isEmpty());

    // Refused requests in between queue nothing.
    QCOMPARE(f.request("POST", sample.xml(), "application/cap+xml", "").status, 401);
    QCOMPARE(f.request("POST", sample.xml(), "application/cap+xml", "Bearer nope").status, 401);
    QCOMPARE(f.post(QByteArray(300 * 1024, 'x')).status, 413);
    // Malformed XML and another document: 400 with the reason.
    const std::pair<QByteArray, QString> badDocuments[] = {
        { "<alert xmlns=\"urn:oasis:names:tc:emergency:cap:1.2\"><identifier>",
          QStringLiteral("not well-formed XML") },
        { "<html><body>alert</body></html>", QStringLiteral("not a CAP 1.1 or 1.2 alert") },
    };
    for (const auto &[document, reason] : badDocuments) {
        const Reply refused = f.post(document);
        QCOMPARE(refused.status, 400);
        QVERIFY2(refused.json.value(QStringLiteral("error")).toString().contains(reason),
                 refused.raw.constData());
    }
    f.run(3000);
    QVERIFY(f.core.incomingBuffer.isEmpty());
    for (SignSim *sign : { &a, &b, &c }) {
        QCOMPARE(sign->received().count(sent), 1);
        QCOMPARE(sign->connectionCount(), 1);
    }
    // Two refusals for want of a token, one error line; another a minute after the first.
    const QString noToken = QStringLiteral("CAP push refused from 127.0.0.1: no valid token");
    QCOMPARE(f.errorLog().count(noToken), 1);
    f.run(50 * 1000, 1000);
    QCOMPARE(f.request("POST", sample.xml(), "application/cap+xml", "").status, 401);
    QCOMPARE(f.errorLog().count(noToken), 1);
    f.run(10 * 1000, 1000);
    QCOMPARE(f.request("POST", sample.xml(), "application/cap+xml", "").status, 401);
    QCOMPARE(f.errorLog().count(noToken), 2);

    // Then an alert is still delivered.
    CapSample next;
    next.identifier = QStringLiteral("LK-2026-002");
    next.infos[0].headline = QStringLiteral("Tornado Warning extended");
    QCOMPARE(f.post(next.xml()).status, 202);
    const QByteArray nextSent = signCommand(QStringLiteral("Tornado Warning extended: Take shelter now."));
    // Everything each sign got: the two alerts, once each, nothing between.
    for (SignSim *sign : { &a, &b, &c })
        QVERIFY2(sign->waitForReceived(sent + nextSent), qPrintable(sign->address()));
    QVERIFY(f.runUntilQueueEmpty());
    QCOMPARE(errorWindow.size(), 0);

    // How every request was answered, for /metrics.
    const QByteArray metrics = f.cap.metrics();
    for (const char *line : { "vantrel_cap_requests_total{result=\"queued\"} 2",
                              "vantrel_cap_requests_total{result=\"duplicate\"} 1",
                              "vantrel_cap_requests_total{result=\"unauthorized\"} 4",
                              "vantrel_cap_requests_total{result=\"too_large\"} 1",
                              "vantrel_cap_requests_total{result=\"invalid\"} 2" })
        QVERIFY2(metrics.contains(QByteArray(line) + '\n'), metrics.constData());
}

void TestCapPush::refusalsQueueNothing_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    const QByteArray alert = CapSample().xml();
    QTest::newRow("no token") << QByteArray("POST") << QByteArray("application/cap+xml") << QByteArray()
                              << alert << 401;
    QTest::newRow("token of another scheme") << QByteArray("POST") << QByteArray("application/cap+xml")
                                             << QByteArray("Basic dXNlcjpwYXNz") << alert << 401;
    QTest::newRow("token one character short")
        << QByteArray("POST") << QByteArray("application/cap+xml") << QByteArray("short") << alert << 401;
    QTest::newRow("over 256 KiB") << QByteArray("POST") << QByteArray("application/cap+xml")
                                  << QByteArray("valid")
                                  << QByteArray(alert).replace("<scope>",
                                                               QByteArray(256 * 1024, ' ') + "<scope>")
                                  << 413;
    QTest::newRow("plain text") << QByteArray("POST") << QByteArray("text/plain") << QByteArray("valid")
                                << alert << 415;
    QTest::newRow("no content type") << QByteArray("POST") << QByteArray() << QByteArray("valid") << alert
                                     << 415;
    QTest::newRow("XML with a charset") << QByteArray("POST") << QByteArray("application/xml; charset=utf-8")
                                        << QByteArray("valid") << QByteArray("<alert/>") << 400;
    QTest::newRow("GET") << QByteArray("GET") << QByteArray() << QByteArray("valid") << QByteArray() << 405;
    QTest::newRow("PUT") << QByteArray("PUT") << QByteArray("application/cap+xml") << QByteArray("valid")
                         << alert << 405;
    QTest::newRow("empty body") << QByteArray("POST") << QByteArray("text/xml") << QByteArray("valid")
                                << QByteArray() << 400;
}

void TestCapPush::refusalsQueueNothing()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, authorization);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    PushedCore f({ QStringLiteral("127.0.41.9") });
    QVERIFY(f.start());
    if (authorization == "short")
        authorization = "Bearer " + f.token().chopped(1);
    const Reply reply = f.request(method, body, contentType, authorization);
    QCOMPARE(reply.status, status);
    QVERIFY2(!reply.json.value(QStringLiteral("error")).toString().isEmpty(), reply.raw.constData());
    QVERIFY(f.core.incomingBuffer.isEmpty());
    QVERIFY(QueueJournal(f.root.file(QStringLiteral("MV/MVQueue1.txt"))).read().isEmpty());
    // Refused, so not taken: the alert itself is queued when it comes right.
    if (body == CapSample().xml())
        QCOMPARE(f.post(body).status, 202);
}

void TestCapPush::journalNotWrittenIsNotAcknowledged()
{
    PushedCore f({ QStringLiteral("127.0.41.9") });
    QVERIFY(f.start());
    // A folder put in the journal's place once it is open: no write of it can succeed.
    const QString journal = f.root.file(QStringLiteral("MV/MVQueue1.txt"));
    QVERIFY(!QFileInfo::exists(journal) || QFile::remove(journal));
    QVERIFY(QDir().mkpath(journal));
    const Reply refused = f.post(CapSample().xml());
    QCOMPARE(refused.status, 503);
    QCOMPARE(refused.json.value(QStringLiteral("error")).toString(),
             QStringLiteral("the queue cannot be kept on disk"));
    QVERIFY(f.core.incomingBuffer.isEmpty());
    QVERIFY(f.errorLog().contains(
        QStringLiteral("CAP push refused (LK-2026-001): the queue cannot be kept on disk.")));
}

void TestCapPush::tokenIsMadeOnceAndPrivate()
{
    QByteArray first;
    test::TestRoot root;
    {
        PushedCore f({ QStringLiteral("127.0.41.9") });
        QVERIFY(f.start());
        first = f.token();
        QCOMPARE(first.size(), 64);
        QVERIFY(QByteArray::fromHex(first).toHex() == first);
        // User, group and others: read and write for the user alone.
        QCOMPARE(QFile(f.root.file(CapIntakeWiring::tokenFile())).permissions() & 0x0FFF,
                 QFileDevice::ReadUser | QFileDevice::WriteUser);
        const QString line = QStringLiteral("A new CAP push token was written to ");
        QVERIFY(f.statusLog().contains(line));
        // Where, never what.
        QVERIFY(!f.statusLog().contains(QString::fromLatin1(first)));
        // Another intake finds it and makes none.
        CapIntakeWiring second(f.core);
        QVERIFY(second.start(QHostAddress::LocalHost, 0));
        QCOMPARE(f.token(), first);
        QCOMPARE(f.statusLog().count(line), 1);
    }
    // Another installation, another token.
    PushedCore other({ QStringLiteral("127.0.41.9") });
    QVERIFY(other.start());
    QVERIFY(other.token() != first);
}

void TestCapPush::pagedAndUploadedWithItsText()
{
    SignSim sign(QStringLiteral("127.0.41.20"));
    QVERIFY(sign.start());
    PushedCore f({ sign.address() });
    // Paging on; the upload asked for goes to a site where nothing listens.
    f.root.write(QStringLiteral("MV/MVEmailSettings1.txt"),
                 "AutoActivateEmail1;TRUE*\r\nAutoActivateWav1;FALSE*\r\nAutoActivateFtp1;TRUE*\r\n"
                 "AutoActivateNetSend1;FALSE*\r\nTO1: Pager group*\r\nToFTP: 127.0.41.21:2121*\r\n"
                 "FtpID: user*\r\nFtpPW: pass*\r\n");
    QVERIFY(f.start());
    QSignalSpy written(&f.core.emailPaging, &EmailPaging::requestWritten);
    QSignalSpy uploads(&f.core.emailPaging, &EmailPaging::automaticFtpUploadRequested);

    CapSample sample;
    sample.infos[0].headline = QStringLiteral("Tempête à Łódź");
    QCOMPARE(f.post(sample.xml()).status, 202);
    // The pager gets the Latin-1 text; the sign only what it can show.
    const QString message = QStringLiteral("Tempête à Lódz: Take shelter now.");
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).at(0).toString(),
             QStringLiteral("TO: Pager group\r\nMSG: ") + message + "\r\n\r\n");
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.at(0).at(0).toString(), message + "\r\n");
    QVERIFY(sign.waitForReceived("<ID01><PZ><CC>Temp te   L dz: Take shelter now.\r\n<ID01><RPZ>\r\n"));
    // A duplicate pages nothing.
    QCOMPARE(f.post(sample.xml()).status, 200);
    QCOMPARE(written.size(), 1);
}

void TestCapPush::skippedAlertIsAnsweredWithItsReason()
{
    PushedCore f({ QStringLiteral("127.0.41.9") });
    QVERIFY(f.start());
    CapSample test;
    test.status = QStringLiteral("Test");
    const Reply reply = f.post(test.xml());
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json,
             QJsonObject({ { QStringLiteral("identifier"), test.identifier },
                           { QStringLiteral("skipped"), QStringLiteral("status Test is not relayed") } }));
    QVERIFY(f.core.incomingBuffer.isEmpty());
    QVERIFY(f.statusLog().contains(QStringLiteral(
        "CAP alert not queued (CAP: warnings@lake.example LK-2026-001): status Test is not relayed.")));
}

void TestCapPush::portInUseIsAnErrorLine()
{
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    PushedCore f({ QStringLiteral("127.0.41.9") });
    QVERIFY(f.core.start());
    QVERIFY(!f.cap.start(QHostAddress::LocalHost, taken.serverPort()));
    QCOMPARE(f.cap.pushPort(), 0);
    const QString line = QStringLiteral("**ERROR-The CAP push intake cannot listen on 127.0.0.1 port %1: ")
                             .arg(taken.serverPort());
    QVERIFY2(f.errorLog().contains(line), qPrintable(f.errorLog()));
}

void TestCapPush::alertDuringAWalkWaitsForIt()
{
    SignSim sign(QStringLiteral("127.0.41.30"));
    QVERIFY(sign.start());
    PushedCore f({ sign.address() });
    QVERIFY(f.start());
    // A walk to the group is under way, as while the serial port is held.
    Q_EMIT f.core.automaticDelivery.groupWalkChanged(true);
    CapSample sample;
    QCOMPARE(f.post(sample.xml()).status, 202);
    QCOMPARE(f.core.incomingBuffer.count(), 1);
    QCOMPARE(f.core.incomingBuffer.inProcess().id, 0U);
    QTest::qWait(200);
    QCOMPARE(sign.connectionCount(), 0);
    // The walk has started every sign: the alert is dispatched.
    QString dispatched;
    connect(&f.core.automaticDelivery, &AutomaticDelivery::headDispatched, this,
            [&](const QueueItem &head) { dispatched = head.source; });
    Q_EMIT f.core.automaticDelivery.groupWalkChanged(false);
    QVERIFY(sign.waitForReceived(signCommand(sampleText)));
    QCOMPARE(dispatched, QStringLiteral("CAP: warnings@lake.example LK-2026-001"));
}

QTEST_GUILESS_MAIN(TestCapPush)
#include "tst_cap_push.moc"
