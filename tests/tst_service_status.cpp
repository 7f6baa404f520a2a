// The status endpoint over real HTTP: health, Prometheus metrics read by
// Prometheus's own parser, the status page, and the endpoint off by default.

#include "DeliveryFixture.h"
#include "HeadlessProcess.h"
#include "PtyPair.h"
#include "SerialRig.h"
#include "SignSim.h"
#include "TestRoot.h"
#include "app/StatusServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::HeadlessProcess;
using vantrel::test::SerialRig;
using vantrel::test::SignSim;

namespace {

// Every Prometheus check runs this interpreter; tests needing it skip when prometheus_client
// cannot be imported.
const QString python = QStringLiteral("/usr/bin/python3");

// What get keeps of an HTTP reply; status stays 0 and the rest empty when no reply finished in
// time.
struct Reply {
    int status = 0;
    QByteArray type;
    QByteArray body;
};

Reply get(quint16 port, const QString &path, const QString &host = QStringLiteral("127.0.0.1"))
{
    QNetworkAccessManager manager;
    QNetworkReply *reply
        = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(port).arg(path))));
    // The spy is made before any event loop runs, so the finished signal cannot be missed.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Reply out;
    if (!finished.wait(5000))
        return out;
    // Read only after finishing; an error reply such as 503 still has its body, so the health JSON
    // can be read from it.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    out.body = reply->readAll();
    reply->deleteLater();
    return out;
}

// Samples as Prometheus's own parser reads them: "name{label=value,...}" -> value.
// Empty when the parser rejects the text.
QMap<QString, double> parseMetrics(const QByteArray &text, QString *error)
{
    // The script reads the exposition text from stdin and prints each sample as name{k=v,...}
    // value, labels sorted by key, so keys such as
    // vantrel_deliveries_total{path=automatic,result=partial} are stable.
    QProcess parser;
    QSignalSpy finished(&parser, &QProcess::finished);
    parser.start(python, { QStringLiteral("-c"), QStringLiteral(R"(
import sys
from prometheus_client.parser import text_string_to_metric_families
for family in text_string_to_metric_families(sys.stdin.read()):
    for s in family.samples:
        labels = ",".join("%s=%s" % kv for kv in sorted(s.labels.items()))
        print("%s{%s} %r" % (s.name, labels, s.value))
)") });
    // Closing the write channel ends the script's stdin read; without it the script would wait
    // until the 15 s timeout.
    parser.write(text);
    parser.closeWriteChannel();
    QMap<QString, double> samples;
    // A timeout or a non-zero exit, which is how the library's rejection of the text shows, gives
    // the empty map with the script's stderr as the error.
    if (!finished.wait(15000) || parser.exitCode() != 0) {
        *error = QString::fromLocal8Bit(parser.readAllStandardError());
        return samples;
    }
    for (const QByteArray &line : parser.readAllStandardOutput().split('\n')) {
        // The value follows the last space; lines with no space, such as the empty one after the
        // last newline, are skipped.
        const qsizetype space = line.lastIndexOf(' ');
        if (space > 0)
            samples.insert(QString::fromUtf8(line.left(space)), line.mid(space + 1).toDouble());
    }
    return samples;
}

// True only when python3 exits 0 after importing prometheus_client; an interpreter that cannot
// start gives a negative result.
bool hasPrometheusParser()
{
    return QProcess::execute(python, { QStringLiteral("-c"), QStringLiteral("import prometheus_client") })
        == 0;
}

// Listens on port 0 so the system picks a free local port and returns it once the probe closes; 0
// means listening failed.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// Most cases drive StatusServer in-process over a RelayStatus, fixture or rig;
// endpointOnlyWhenAsked and lastAckIsTheSignsReply start the real headless program instead.
class TestServiceStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void healthOfPortAndLastDelivery_data();
    void healthOfPortAndLastDelivery();
    void healthFollowsThePort_data();
    void healthFollowsThePort();
    void receivedCountRisesByOneAlert();
    void silentSignIsDownAfterItsRetry();
    void pageShowsEveryTile();
    void endpointOnlyWhenAsked();
    void readmeRulesNameServedMetrics();
    void lastAckIsTheSignsReply();
};

void TestServiceStatus::healthOfPortAndLastDelivery_data()
{
    // The last automatic delivery: "" none yet, else one letter per sign,
    // "+" acknowledged, "-" not; "0" a list with no sign.
    QTest::addColumn<RelayStatus::PortState>("port");
    QTest::addColumn<QString>("signs");
    QTest::addColumn<QString>("health");
    using P = RelayStatus::PortState;
    QTest::newRow("open, nothing delivered yet") << P::Open << ""
                                                 << "ok";
    QTest::newRow("open, all took it") << P::Open << "++"
                                       << "ok";
    QTest::newRow("open, one missed") << P::Open << "+-"
                                      << "degraded";
    QTest::newRow("open, none took it") << P::Open << "--"
                                        << "failing";
    // A delivery to no sign counts as failing, not as ok.
    QTest::newRow("open, no sign to send to") << P::Open << "0"
                                              << "failing";
    // A failing port outranks a delivery that every sign took.
    QTest::newRow("tried again by itself") << P::Failing << "++"
                                           << "failing";
    QTest::newRow("closed") << P::Closed << ""
                            << "failing";
}

void TestServiceStatus::healthOfPortAndLastDelivery()
{
    QFETCH(RelayStatus::PortState, port);
    QFETCH(QString, signs);
    QFETCH(QString, health);
    RelayStatus status;
    status.setPort(0, port);
    // An empty string notes no delivery at all; "0" notes a result with no signs.
    if (!signs.isEmpty()) {
        DeliveryResult result;
        for (qsizetype i = 0; signs != QLatin1String("0") && i < signs.size(); ++i) {
            const QString address = QStringLiteral("127.0.14.%1").arg(i + 2);
            const bool took = signs.at(i) == QLatin1Char('+');
            ++result.signs;
            result.outcomes.append({ address, QString(), took });
            if (!took)
                result.failed.append(address);
        }
        status.noteDelivery(RelayStatus::Path::Automatic, result, QDateTime::currentDateTime());
    }
    ManualClock clock;
    // The server reads the status as it is when asked; listening on port 0 lets the system pick,
    // and port() gives the choice.
    StatusServer server(status, clock);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const Reply reply = get(server.port(), QStringLiteral("/health"));
    QCOMPARE(QJsonDocument::fromJson(reply.body).object().value("status").toString(), health);
    QCOMPARE(reply.status, health == QLatin1String("failing") ? 503 : 200);
}

void TestServiceStatus::healthFollowsThePort_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("health");
    QTest::addColumn<QString>("portState");
    QTest::newRow("port open") << true << 200 << "ok"
                               << "open";
    QTest::newRow("port closed") << false << 503 << "failing"
                                 << "closed";
}

// The rig's port stays closed unless chooseReceivePort(0) opens the first port, which the health
// names Port 1.
void TestServiceStatus::healthFollowsThePort()
{
    QFETCH(bool, open);
    QFETCH(int, status);
    QFETCH(QString, health);
    QFETCH(QString, portState);
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    StatusServer server(rig.core->relayStatus(), rig.clock);
    QVERIFY2(server.listen(QHostAddress::LocalHost, 0), qPrintable(server.error()));
    if (open)
        rig.core->serialLink.chooseReceivePort(0);

    const Reply reply = get(server.port(), QStringLiteral("/health"));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.type, QByteArray("application/json"));
    const QJsonObject json = QJsonDocument::fromJson(reply.body).object();
    QCOMPARE(json.value("status").toString(), health);
    QCOMPARE(json.value("port").toObject().value("state").toString(), portState);
    QCOMPARE(json.value("port").toObject().value("name").toString(), QStringLiteral("Port 1"));
    // With no alert and no delivery yet these fields are JSON null and the queue empty; toInt(-1)
    // makes a missing queueLength fail.
    QVERIFY(json.value("secondsSinceLastAlert").isNull());
    QCOMPARE(json.value("queueLength").toInt(-1), 0);
    QVERIFY(json.value("lastDelivery").isNull());
    // No device path, no folder: only what the relay shows.
    QVERIFY(!reply.body.contains(rig.pty.portPath().toUtf8()));
    QVERIFY(!reply.body.contains(rig.root.path().toUtf8()));
}

// Samples without labels have empty braces in their keys, as parseMetrics writes them, e.g.
// vantrel_alerts_received_total{}.
void TestServiceStatus::receivedCountRisesByOneAlert()
{
    if (!hasPrometheusParser())
        QSKIP("python3-prometheus-client is not installed (scripts/install-deps.sh --test)");
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    StatusServer server(rig.core->relayStatus(), rig.clock);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    rig.core->serialLink.chooseReceivePort(0);
    QString error;
    const Reply before = get(server.port(), QStringLiteral("/metrics"));
    // 0.0.4 is the text exposition format version the content type must name.
    QVERIFY(before.type.startsWith("text/plain; version=0.0.4"));
    const QMap<QString, double> first = parseMetrics(before.body, &error);
    QVERIFY2(!first.isEmpty(), qPrintable(error));
    QCOMPARE(first.value("vantrel_alerts_received_total{}", -1), 0.0);
    QCOMPARE(first.value("vantrel_serial_port_open{}", -1), 1.0);
    // Before any alert the timestamp sample is absent, not zero.
    QVERIFY(!first.contains("vantrel_last_alert_timestamp_seconds{}"));

    QVERIFY(rig.sendAndSettle("<ID01><PZ>TEST ALERT"));
    QVERIFY(rig.runUntilAlerts(1));
    const QMap<QString, double> second
        = parseMetrics(get(server.port(), QStringLiteral("/metrics")).body, &error);
    QVERIFY2(!second.isEmpty(), qPrintable(error));
    QCOMPARE(second.value("vantrel_alerts_received_total{}"), 1.0);
    QCOMPARE(second.value("vantrel_alerts_acknowledged_total{}"), 1.0);
    // No group: it waits in the queue.
    QCOMPARE(second.value("vantrel_queue_items{}"), 1.0);
    // The timestamp is the last alert time in seconds: 123456 ms gives 123.456.
    QCOMPARE(second.value("vantrel_last_alert_timestamp_seconds{}"),
             static_cast<double>(rig.core->relayStatus().lastAlertAt().toMSecsSinceEpoch()) / 1000.0);
}

// One answering and one silent sign on the fixture's manual clock; the delivery ends partial only
// after the silent sign's retry, and only then are sign_up, the counters and the duration
// histogram filled.
void TestServiceStatus::silentSignIsDownAfterItsRetry()
{
    if (!hasPrometheusParser())
        QSKIP("python3-prometheus-client is not installed (scripts/install-deps.sh --test)");
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    SignSim ok(QStringLiteral("127.0.12.2"));
    SignSim silent(QStringLiteral("127.0.12.3"), { QStringLiteral("--reply"), QStringLiteral("silent") });
    QVERIFY(ok.start());
    QVERIFY(silent.start());
    DeliveryFixture f;
    StatusServer server(f.core->relayStatus(), f.clock);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    f.setGroup({ ok.address(), silent.address() });
    QString error;
    // Before any delivery no sign is said to be down, and no delivery was timed.
    const QMap<QString, double> before
        = parseMetrics(get(server.port(), QStringLiteral("/metrics")).body, &error);
    QVERIFY2(!before.isEmpty(), qPrintable(error));
    for (auto sample = before.cbegin(); sample != before.cend(); ++sample)
        QVERIFY2(!sample.key().startsWith(QLatin1String("vantrel_sign_up")), qPrintable(sample.key()));
    QCOMPARE(before.value("vantrel_delivery_duration_seconds_count{path=automatic}", -1), 0.0);
    QSignalSpy ended(&f.core->automaticDelivery.path, &DeliveryPath::resultPublished);
    // The dispatch time on the fixture's clock is the start the duration sum is checked against.
    const qint64 dispatchedMs = f.clock.monotonicMs();
    // The alert goes into the incoming buffer by hand and its head is dispatched, with no serial
    // port opened, so the health below finds the port closed.
    f.core->incomingBuffer.append(QStringLiteral("<ID01><PZ>FIRE\r\n"));
    f.core->automaticDelivery.dispatchBufferHead();
    QVERIFY(ok.waitForReplies(1));
    QVERIFY(f.waitAcknowledged(f.core->automaticDelivery.path, { 1 }));
    // Advancing 15 s passes the silent sign's first wait.
    QVERIFY(f.advance(15000));
    // Judged once: not yet given up, so nothing is counted.
    QCOMPARE(ended.size(), 0);
    // Then a second at a time, up to 120 s, until the result is published after the retry.
    for (qint64 waited = 0; ended.isEmpty() && waited < 120000; waited += 1000)
        QVERIFY(f.advance(1000));
    // Two connections show the retry reached the silent sign.
    QVERIFY(silent.waitForConnections(2));
    // The delivery ended no later than this clock reading, so tookSeconds bounds the sum from
    // above.
    const double tookSeconds = static_cast<double>(f.clock.monotonicMs() - dispatchedMs) / 1000.0;

    const QMap<QString, double> samples
        = parseMetrics(get(server.port(), QStringLiteral("/metrics")).body, &error);
    QVERIFY2(!samples.isEmpty(), qPrintable(error));
    QCOMPARE(samples.value("vantrel_sign_up{address=127.0.12.2}", -1), 1.0);
    QCOMPARE(samples.value("vantrel_sign_up{address=127.0.12.3}", -1), 0.0);
    QVERIFY(samples.contains("vantrel_sign_last_ack_timestamp_seconds{address=127.0.12.2}"));
    // Only a sign that acknowledged has a last-ack time; the silent one has no sample at all.
    QVERIFY(!samples.contains("vantrel_sign_last_ack_timestamp_seconds{address=127.0.12.3}"));
    // One sign of two took it, so the delivery is partial; other path and result pairs are served
    // as zero, not left out, since -1 would show absence.
    QCOMPARE(samples.value("vantrel_deliveries_total{path=automatic,result=partial}", -1), 1.0);
    QCOMPARE(samples.value("vantrel_deliveries_total{path=automatic,result=delivered}", -1), 0.0);
    QCOMPARE(samples.value("vantrel_deliveries_total{path=manual,result=failed}", -1), 0.0);
    // One delivery timed from its dispatch to the silent sign's last judgement,
    // on the program's clock: in the buckets from the first bound at or above it.
    QCOMPARE(samples.value("vantrel_delivery_duration_seconds_count{path=automatic}", -1), 1.0);
    QCOMPARE(samples.value("vantrel_delivery_duration_seconds_count{path=manual}", -1), 0.0);
    const double sum = samples.value("vantrel_delivery_duration_seconds_sum{path=automatic}", -1);
    // The sum lies above the first 15 s wait and no later than the clock read after the end.
    QVERIFY2(sum > 15.0 && sum <= tookSeconds,
             qPrintable(QStringLiteral("%1 of %2 s").arg(sum).arg(tookSeconds)));
    // Each bucket key uses the bound in %g form with six significant digits, e.g. 2.5 stays 2.5
    // and 30 stays 30.
    for (const double bound : RelayStatus::durationBounds()) {
        const QString bucket
            = QStringLiteral("vantrel_delivery_duration_seconds_bucket{le=%1,path=automatic}")
                  .arg(QString::number(bound, 'g', 6));
        QVERIFY2(samples.contains(bucket), qPrintable(bucket));
        // Buckets are cumulative: with one observation a bucket holds 1 when its bound is at or
        // above the sum; for a 20 s sum a bound of 10 would hold 0 and one of 30 would hold 1.
        QCOMPARE(samples.value(bucket), sum <= bound ? 1.0 : 0.0);
    }

    // Port closed and a sign missed: failing, and the health tells the delivery.
    const Reply health = get(server.port(), QStringLiteral("/health"));
    QCOMPARE(health.status, 503);
    const QJsonObject last = QJsonDocument::fromJson(health.body).object().value("lastDelivery").toObject();
    // The JSON tells the partial result: one sign delivered of two.
    QCOMPARE(last.value("result").toString(), QStringLiteral("partial"));
    QCOMPARE(last.value("delivered").toInt(), 1);
    QCOMPARE(last.value("signs").toInt(), 2);
}

// Two entries appended to the bare core's list become two tiles of unknown state; the angle
// brackets in the first name must come out escaped.
void TestServiceStatus::pageShowsEveryTile()
{
    test::BareCore bare;
    StatusServer server(bare.core.relayStatus(), bare.clock);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    bare.core.automaticList.append(
        { QStringLiteral("#Lobby <east>;127.0.13.2*"), QStringLiteral("#Hall;127.0.13.3*"), QString() });
    const Reply page = get(server.port(), QStringLiteral("/"));
    QCOMPARE(page.status, 200);
    QCOMPARE(page.type, QByteArray("text/html; charset=utf-8"));
    // A meta refresh, with no script, keeps the page current.
    QVERIFY(page.body.contains("<meta http-equiv=\"refresh\""));
    QCOMPARE(page.body.count("<li class=\"tile unknown\">"), 2);
    QVERIFY(page.body.contains("127.0.13.2"));
    QVERIFY(page.body.contains("Lobby &lt;east&gt;"));
    // Nothing is fetched from elsewhere and nothing runs.
    QVERIFY(!page.body.contains("<script"));
    QVERIFY(!page.body.contains("http://"));
    QVERIFY(!page.body.contains("https://"));
    // Paths the server does not serve get 404.
    QCOMPARE(get(server.port(), QStringLiteral("/settings")).status, 404);
}

// A free port is chosen first; a plain start must leave it refusing connections, and a start with
// --status-port must serve on it at 127.0.0.1.
void TestServiceStatus::endpointOnlyWhenAsked()
{
    const quint16 port = freePort();
    QVERIFY(port != 0);
    vantrel::test::TestRoot root;
    {
        // The plain process lives only in this scope, before the second start on the same folder.
        HeadlessProcess plain;
        plain.start(root.path());
        QVERIFY(!plain.waitFor(QStringLiteral("Vantrel ready")).isEmpty());
        QTcpSocket probe;
        QSignalSpy failed(&probe, &QTcpSocket::errorOccurred);
        probe.connectToHost(QHostAddress::LocalHost, port);
        // errorOccurred with ConnectionRefusedError shows nothing listens on the port.
        QVERIFY(failed.wait(5000));
        QCOMPARE(probe.error(), QAbstractSocket::ConnectionRefusedError);
        QVERIFY(!plain.console().contains(QStringLiteral("Status endpoint")));
    }
    HeadlessProcess asked;
    asked.start(root.path(), QString(), { QStringLiteral("--status-port"), QString::number(port) });
    QVERIFY(!asked.waitFor(QStringLiteral("Vantrel ready")).isEmpty());
    QVERIFY(asked.console().contains(QStringLiteral("Status endpoint on http://127.0.0.1:%1/").arg(port)));
    const Reply health = get(port, QStringLiteral("/health"));
    // Auto-open is off in a new folder.
    QCOMPARE(health.status, 503);
    QCOMPARE(QJsonDocument::fromJson(health.body).object().value("status").toString(),
             QStringLiteral("failing"));
    QVERIFY(!health.body.contains(root.path().toUtf8()));

    // The version the program says it is, and a start within this test.
    if (!hasPrometheusParser())
        return;
    // The --version output must be "vantrel" and a major.minor number; mid(8) drops "vantrel " for
    // the version label, so "vantrel 2.18" gives 2.18.
    QProcess version;
    version.start(QStringLiteral(VANTREL_BINARY_PATH), { QStringLiteral("--version") });
    QVERIFY(version.waitForFinished(15000));
    const QString said = QString::fromLatin1(version.readAllStandardOutput()).trimmed();
    QVERIFY2(QRegularExpression(QStringLiteral("^vantrel \\d+\\.\\d+$")).match(said).hasMatch(),
             qPrintable(said));
    QString error;
    const QMap<QString, double> samples = parseMetrics(get(port, QStringLiteral("/metrics")).body, &error);
    QVERIFY2(!samples.isEmpty(), qPrintable(error));
    QCOMPARE(samples.value(QStringLiteral("vantrel_build_info{version=%1}").arg(said.mid(8)), -1), 1.0);
    // process_start_time_seconds must fall within the minute before now, so the process started
    // during this test.
    const double started = samples.value(QStringLiteral("process_start_time_seconds{}"), -1);
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    QVERIFY2(started > now - 60 && started <= now, qPrintable(QString::number(now - started)));
}

void TestServiceStatus::readmeRulesNameServedMetrics()
{
    // The alert rules an administrator copies from the README name only
    // metrics the endpoint serves, once a delivery has judged a sign.
    if (!hasPrometheusParser())
        QSKIP("python3-prometheus-client is not installed (scripts/install-deps.sh --test)");
    // README.md lies two folders above the test data folder.
    QFile readme(QStringLiteral(VANTREL_TEST_DATA "/../../README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The rules block runs from the first "    groups:" line to the blank line after its first
    // expr:, and every vantrel_ or process_ name in it is collected.
    const qsizetype rules = text.indexOf(QLatin1String("    groups:\n"));
    QVERIFY(rules > 0);
    const qsizetype end = text.indexOf(QLatin1String("\n\n"), text.indexOf(QLatin1String("expr:"), rules));
    QSet<QString> named;
    static const QRegularExpression metric(QStringLiteral("\\b(vantrel_[a-z_]+|process_[a-z_]+)"));
    for (auto it = metric.globalMatch(text.mid(rules, end - rules)); it.hasNext();)
        named.insert(it.next().captured(1));
    QVERIFY(named.contains(QStringLiteral("vantrel_sign_up")));

    // The status is built by hand so every named metric has a sample: an open port, one sign in
    // the group, and an automatic delivery that sign missed.
    RelayStatus status;
    status.setPort(0, RelayStatus::PortState::Open);
    SignTile lobby;
    lobby.address = QStringLiteral("127.0.14.2");
    status.setGroup({ lobby });
    DeliveryResult result;
    result.signs = 1;
    result.outcomes.append({ QStringLiteral("127.0.14.2"), QString(), false });
    result.failed.append(QStringLiteral("127.0.14.2"));
    status.noteDispatch(RelayStatus::Path::Automatic, 0);
    status.noteDelivery(RelayStatus::Path::Automatic, result, QDateTime::currentDateTime(), 35000);
    ManualClock clock;
    StatusServer server(status, clock);
    // Process facts give the build info and the start time samples their values.
    server.setProcessFacts({ QStringLiteral("2.18"), clock.now() });
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QString error;
    const QMap<QString, double> samples
        = parseMetrics(get(server.port(), QStringLiteral("/metrics")).body, &error);
    QVERIFY2(!samples.isEmpty(), qPrintable(error));
    for (const QString &name : named) {
        // A name counts as served when any sample key starts with it, so a histogram's name
        // matches its _bucket, _sum and _count samples.
        const bool served = std::any_of(samples.keyBegin(), samples.keyEnd(),
                                        [&name](const QString &key) { return key.startsWith(name); });
        QVERIFY2(served, qPrintable(name));
    }
    // The sign the delivery missed is down.
    QCOMPARE(samples.value("vantrel_sign_up{address=127.0.14.2}", -1), 0.0);
}

void TestServiceStatus::lastAckIsTheSignsReply()
{
    // The real program on the wall clock: the acknowledgement time is when the
    // sign's OK came, not when the delivery ended (after the other sign's retry).
    if (!hasPrometheusParser())
        QSKIP("python3-prometheus-client is not installed (scripts/install-deps.sh --test)");
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    test::PtyPair pty;
    REQUIRE_PTY(pty);
    SignSim ok(QStringLiteral("127.0.12.5"));
    SignSim refusing(QStringLiteral("127.0.12.6"), { QStringLiteral("--refuse") });
    QVERIFY(ok.start());
    QVERIFY(refusing.start());
    test::TestRoot root;
    root.write(QStringLiteral("MV/MVSettings1.txt"),
               "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
    root.write(QStringLiteral("MVAutomatic1.txt"), "#Lobby;127.0.12.5*\r\n#Dock;127.0.12.6*\r\n\r\n");
    const quint16 port = freePort();
    HeadlessProcess relay;
    relay.start(root.path(), pty.portPath(), { QStringLiteral("--status-port"), QString::number(port) });
    QVERIFY2(!relay.waitFor(QStringLiteral("Vantrel ready")).isEmpty(), qPrintable(relay.console()));
    QVERIFY(pty.send("<ID01><PZ>ACK TIME"));
    // The failed line for the refusing sign comes only after that sign's retry, when the delivery
    // ends.
    QVERIFY2(!relay.waitFor(QStringLiteral("Failed: 127.0.12.6"), 120000).isEmpty(),
             qPrintable(relay.console()));

    // The simulator's own time of its answer.
    QTRY_VERIFY_WITH_TIMEOUT(ok.output().join(QLatin1Char('\n')).contains(QLatin1String("replied OK")),
                             10000);
    QDateTime replied;
    // Each simulator line starts with its time in the 23-character form yyyy-MM-dd HH:mm:ss.zzz;
    // the last "replied OK" line is kept.
    for (const QString &line : ok.output()) {
        if (line.endsWith(QLatin1String("replied OK")))
            replied = QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    QVERIFY2(replied.isValid(), qPrintable(ok.output().join(QLatin1Char('\n'))));
    QString error;
    const QMap<QString, double> samples = parseMetrics(get(port, QStringLiteral("/metrics")).body, &error);
    QVERIFY2(!samples.isEmpty(), qPrintable(error));
    const double ack = samples.value("vantrel_sign_last_ack_timestamp_seconds{address=127.0.12.5}", -1);
    const double reply = static_cast<double>(replied.toMSecsSinceEpoch()) / 1000.0;
    // The two times come from separate processes on the wall clock, so they are compared within
    // 0.5 s.
    QVERIFY2(std::abs(ack - reply) < 0.5,
             qPrintable(QStringLiteral("ack %1, reply %2").arg(ack, 0, 'f', 3).arg(reply, 0, 'f', 3)));
    QCOMPARE(samples.value("vantrel_sign_up{address=127.0.12.5}", -1), 1.0);
    QCOMPARE(samples.value("vantrel_sign_up{address=127.0.12.6}", -1), 0.0);
    // Failures are counted per address and reason; the sign that took the alert has no refused
    // sample.
    QCOMPARE(samples.value("vantrel_sign_failures_total{address=127.0.12.6,reason=refused}", -1), 1.0);
    QVERIFY(!samples.contains("vantrel_sign_failures_total{address=127.0.12.5,reason=refused}"));
    QCOMPARE(samples.value("vantrel_delivery_duration_seconds_count{path=automatic}", -1), 1.0);
}

// The network manager, child processes and spies here rely on the event loop this application
// provides.
QTEST_GUILESS_MAIN(TestServiceStatus)
#include "tst_service_status.moc"
