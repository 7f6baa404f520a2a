// The status endpoint as a stranger on its port meets it, over real sockets:
// what it answers to each kind of request, when it closes a connection, how
// little a huge request costs it, and a taken port given on the command line.

#include "HeadlessProcess.h"
#include "TestRoot.h"
#include "app/RelayStatus.h"
#include "app/StatusServer.h"
#include "base/Clock.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace vantrel;
using vantrel::test::HeadlessProcess;

namespace {

// Drives a StatusServer on a system-chosen localhost port with raw QTcpSocket clients, reading
// answers with readAnswer and spotting server-side closes with closedByPeer. Each test gets a
// fresh RelayStatus with port 0 marked open, a ManualClock and a server built on both in init();
// cleanup() tears them down server first. Idle timeouts are driven by advancing the manual clock,
// so no test waits them out in real time. A data table covers the kinds of request; other tests
// cover the idle close, a huge head checked against the process's peak memory, the connection cap,
// and a relay started with its status port already taken.
struct Answer {
    int status = 0;
    QByteArray head;
    QByteArray body;
    qint64 contentLength = -1;
};

// Reads one answer off the socket: the head, then as many body bytes as it
// announced (none after a HEAD request).
Answer readAnswer(QTcpSocket &socket, bool headRequest, int timeoutMs = 5000)
{
    Answer answer;
    QByteArray data;
    QSignalSpy arrived(&socket, &QTcpSocket::readyRead);
    // Polls in 50 ms steps up to timeoutMs, collecting every byte read so far.
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        data += socket.readAll();
        // The head ends at the first blank line; until it has arrived nothing is parsed.
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end >= 0) {
            answer.head = data.left(end);
            for (const QByteArray &line : answer.head.split('\n')) {
                // Header names compare in lower case; mid(15) skips the 15 characters of
                // "content-length:".
                if (line.toLower().startsWith("content-length:"))
                    answer.contentLength = line.mid(15).trimmed().toLongLong();
            }
            // Without a Content-Length header `wanted` stays -1, so any number of body bytes is
            // enough.
            const qint64 wanted = headRequest ? 0 : answer.contentLength;
            // Bytes after the blank line: with the head ending at offset 100 and 150 bytes read,
            // 46 body bytes are there.
            if (data.size() - end - 4 >= wanted) {
                // The body is everything after the head, so extra bytes would make its size differ
                // from contentLength in the test's comparison.
                answer.body = data.mid(end + 4);
                // In "HTTP/1.1 200 OK" offsets 9 to 11 hold "200".
                answer.status = answer.head.mid(9, 3).toInt();
                return answer;
            }
        }
        // A closed socket with nothing left to read cannot complete the answer, so it comes back
        // with status 0.
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        arrived.wait(50);
    }
    return answer;
}

bool closedByPeer(QTcpSocket &socket, int timeoutMs = 5000)
{
    if (socket.state() == QAbstractSocket::UnconnectedState)
        return true;
    QSignalSpy gone(&socket, &QTcpSocket::disconnected);
    // The state check also covers a close that happened between the first check and the spy being
    // made.
    return gone.wait(timeoutMs) || socket.state() == QAbstractSocket::UnconnectedState;
}

qint64 peakMemoryKiB()
{
    // Linux only; a missing file gives -1, which fails the test that reads it.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

class TestServiceEndpoint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void answersEachRequest_data();
    void answersEachRequest();
    void idleConnectionClosedAfterTheTimeout();
    void hugeHeadRefusedWithMemoryFlat();
    void tooManyConnectionsAreRefused();
    void takenPortOnTheCommandLineStopsTheStart_data();
    void takenPortOnTheCommandLineStopsTheStart();

private:
    // The server is built on references to the status and the clock, so both must outlive it.
    std::unique_ptr<RelayStatus> m_status;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<StatusServer> m_server;
};

void TestServiceEndpoint::init()
{
    m_status = std::make_unique<RelayStatus>();
    // Port 0 open is what the second request in answersEachRequest reads back as
    // "vantrel_serial_port_open 1".
    m_status->setPort(0, RelayStatus::PortState::Open);
    m_clock = std::make_unique<ManualClock>();
    m_server = std::make_unique<StatusServer>(*m_status, *m_clock);
    // Port 0 lets the system pick a free port; tests read it back through m_server->port().
    QVERIFY2(m_server->listen(QHostAddress::LocalHost, 0), qPrintable(m_server->error()));
}

void TestServiceEndpoint::cleanup()
{
    // The server goes first, while the status and clock it refers to still exist.
    m_server.reset();
    m_clock.reset();
    m_status.reset();
}

void TestServiceEndpoint::answersEachRequest_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    // The announced body comes whole, or (HEAD) none of it.
    QTest::addColumn<bool>("body");
    QTest::addColumn<bool>("staysOpen");
    // A piece the head must contain; an empty one matches every head.
    QTest::addColumn<QByteArray>("header");

    const QByteArray host = "Host: 127.0.0.1\r\n";
    QTest::newRow("GET keeps the connection") << "GET /metrics HTTP/1.1\r\n" + host + "\r\n"
                                              << 200 << true << true << QByteArray("Connection: keep-alive");
    QTest::newRow("GET with a query") << "GET /health?x=1 HTTP/1.1\r\n" + host + "\r\n"
                                      << 200 << true << true << QByteArray("Content-Type: application/json");
    QTest::newRow("HEAD: the head of GET, no body") << "HEAD /metrics HTTP/1.1\r\n" + host + "\r\n"
                                                    << 200 << false << true << QByteArray("Content-Length: ");
    QTest::newRow("unknown path") << "GET /settings HTTP/1.1\r\n" + host + "\r\n"
                                  << 404 << true << true << QByteArray();
    // A POST with a body is refused with 405 and the connection is closed.
    QTest::newRow("POST") << "POST /metrics HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello" << 405
                          << true << false << QByteArray("Allow: GET, HEAD");
    QTest::newRow("DELETE") << "DELETE / HTTP/1.1\r\n" + host + "\r\n"
                            << 405 << true << false << QByteArray("Allow: GET, HEAD");
    QTest::newRow("no request line") << QByteArray("GARBAGE\r\n\r\n") << 400 << true << false << QByteArray();
    QTest::newRow("unknown version") << "GET /metrics HTTP/9.9\r\n" + host + "\r\n"
                                     << 400 << true << false << QByteArray();
    QTest::newRow("target without slash") << "GET metrics HTTP/1.1\r\n" + host + "\r\n"
                                          << 400 << true << false << QByteArray();
    QTest::newRow("header without colon") << "GET / HTTP/1.1\r\n" + host + "Nonsense\r\n\r\n"
                                          << 400 << true << false << QByteArray();
    // Any GET that announces a body, by length or chunked, gets 413 and a close.
    QTest::newRow("GET with a body") << "GET / HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\nabc" << 413
                                     << true << false << QByteArray();
    QTest::newRow("GET chunked") << "GET / HTTP/1.1\r\n" + host
            + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
                                 << 413 << true << false << QByteArray();
    QTest::newRow("Connection: close") << "GET /metrics HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n"
                                       << 200 << true << false << QByteArray("Connection: close");
    QTest::newRow("HTTP/1.0 closes") << QByteArray("GET /metrics HTTP/1.0\r\n\r\n") << 200 << true << false
                                     << QByteArray("Connection: close");
    QTest::newRow("HTTP/1.0 keep-alive asked")
        << QByteArray("GET /metrics HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << 200 << true << true
        << QByteArray("Connection: keep-alive");
    // The filler alone is MaxHeadBytes long, so with the request line and header names the head is
    // over the limit and gets 431.
    QTest::newRow("head just over 4 KiB") << "GET / HTTP/1.1\r\n" + host
            + "X-Filler: " + QByteArray(StatusServer::MaxHeadBytes, 'a') + "\r\n\r\n"
                                          << 431 << true << false << QByteArray();
}

void TestServiceEndpoint::answersEachRequest()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(bool, body);
    QFETCH(bool, staysOpen);
    QFETCH(QByteArray, header);

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(client.waitForConnected(5000));
    client.write(request);
    // Tells readAnswer not to wait for a body after a HEAD.
    const Answer answer = readAnswer(client, request.startsWith("HEAD "));
    QCOMPARE(answer.status, status);
    QVERIFY2(answer.head.contains(header), answer.head.constData());
    // Every answer, errors and HEAD included, announces a body length.
    QVERIFY(answer.contentLength > 0);
    if (body)
        QCOMPARE(answer.body.size(), answer.contentLength);
    else
        QVERIFY(answer.body.isEmpty());

    // Every answer that ends the connection must say so in its head.
    if (!staysOpen) {
        QVERIFY(answer.head.contains("Connection: close"));
        QVERIFY(closedByPeer(client));
        return;
    }
    // Still there: a second request on the same connection is answered.
    client.write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const Answer second = readAnswer(client, false);
    QCOMPARE(second.status, 200);
    QVERIFY(second.body.contains("vantrel_serial_port_open 1"));
    // HEAD announces the same length a GET of the same path then delivers.
    if (request.startsWith("HEAD "))
        QCOMPARE(answer.contentLength, second.contentLength);
}

void TestServiceEndpoint::idleConnectionClosedAfterTheTimeout()
{
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(idle.waitForConnected(5000));
    // Waiting until the server counts the connection makes sure the clock advances below happen
    // while the server is tracking it.
    QTRY_COMPARE(m_server->openConnections(), 1);
    // Half a request, then nothing: the time counts from the opening, not from each byte.
    idle.write("GET /metr");
    QVERIFY(idle.waitForBytesWritten(5000));
    // One millisecond short of the timeout: after 100 ms of real event processing the connection
    // must still be open.
    m_clock->advance(StatusServer::DefaultIdleTimeoutMs - 1);
    QTest::qWait(100);
    QCOMPARE(idle.state(), QAbstractSocket::ConnectedState);
    // Reaching exactly DefaultIdleTimeoutMs closes it.
    m_clock->advance(1);
    QVERIFY(closedByPeer(idle));
    QTRY_COMPARE(m_server->openConnections(), 0);

    // After an answer the next request has the whole time again.
    QTcpSocket kept;
    kept.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(kept.waitForConnected(5000));
    // The request comes 1000 ms before the first timeout would end the connection.
    m_clock->advance(StatusServer::DefaultIdleTimeoutMs - 1000);
    kept.write("GET / HTTP/1.1\r\n\r\n");
    QCOMPARE(readAnswer(kept, false).status, 200);
    // Another full timeout less 1 ms after the answer, far past the opening, it is still open, so
    // the answer restarted the count.
    m_clock->advance(StatusServer::DefaultIdleTimeoutMs - 1);
    QTest::qWait(100);
    QCOMPARE(kept.state(), QAbstractSocket::ConnectedState);
    m_clock->advance(1);
    QVERIFY(closedByPeer(kept));
}

void TestServiceEndpoint::hugeHeadRefusedWithMemoryFlat()
{
    // The sender is another process, so only the server's memory is in this one.
    const qint64 before = peakMemoryKiB();
    QVERIFY(before > 0);
    QProcess sender;
    // Python makes 8 connections one after another, each sending a head with a 1 MiB filler line
    // and printing the first line it gets back.
    sender.start(QStringLiteral("/usr/bin/python3"),
                 { QStringLiteral("-c"), QStringLiteral(R"(
import socket, sys, time
port = int(sys.argv[1])
answers = []
for attempt in range(8):
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    head = b"GET / HTTP/1.1\r\nX-Filler: " + b"a" * (1 << 20) + b"\r\n\r\n"
    try:
        s.sendall(head)
    except OSError:
        pass  # refused part way, as it should be
    data = b""
    try:
        while True:
            piece = s.recv(4096)
            if not piece:
                break
            data += piece
    except OSError:
        pass
    answers.append(data.split(b"\r\n", 1)[0].decode("latin-1"))
    s.close()
print("\n".join(answers))
)"),
                   QString::number(m_server->port()) });
    QSignalSpy finished(&sender, &QProcess::finished);
    // Up to 60 s for all 8 connections to finish.
    QVERIFY(finished.wait(60000));
    QCOMPARE(sender.exitCode(), 0);
    const QStringList answers
        = QString::fromLatin1(sender.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(answers.size(), 8);
    // Each answered (unless the reset came first) with 431, never with a page.
    for (const QString &line : answers)
        QVERIFY2(line.isEmpty() || line.startsWith(QLatin1String("HTTP/1.1 431")), qPrintable(line));
    // At least one connection read the whole 431 status line.
    QVERIFY(answers.contains(QStringLiteral("HTTP/1.1 431 Request Header Fields Too Large")));
    QTRY_COMPARE(m_server->openConnections(), 0);
    // 8 MiB were sent; a server that kept them would have grown by as much.
    const qint64 grown = peakMemoryKiB() - before;
    // 2048 KiB is the size of two full 1 MiB heads, so keeping even two of them would fail this.
    QVERIFY2(grown < 2048, qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(grown)));
}

void TestServiceEndpoint::tooManyConnectionsAreRefused()
{
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    // Fills the server exactly up to its cap.
    for (int i = 0; i < StatusServer::MaxConnections; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, m_server->port());
        // Taken in by the server one by one, so none waits in the listen queue.
        QTRY_COMPARE(m_server->openConnections(), i + 1);
    }
    QTcpSocket extra;
    extra.connectToHost(QHostAddress::LocalHost, m_server->port());
    // The extra connection is closed by the server and does not add to the count.
    QVERIFY(closedByPeer(extra));
    QCOMPARE(m_server->openConnections(), StatusServer::MaxConnections);
    // One gone, one place free.
    clients.front()->disconnectFromHost();
    QTRY_COMPARE(m_server->openConnections(), StatusServer::MaxConnections - 1);
    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, m_server->port());
    // The freed place lets a new connection in and get answered.
    QVERIFY(next.waitForConnected(5000));
    next.write("GET /metrics HTTP/1.1\r\n\r\n");
    QCOMPARE(readAnswer(next, false).status, 200);
}

void TestServiceEndpoint::takenPortOnTheCommandLineStopsTheStart_data()
{
    QTest::addColumn<bool>("onCommandLine");
    QTest::newRow("--status-port") << true;
    QTest::newRow("VANTREL_STATUS_PORT") << false;
}

void TestServiceEndpoint::takenPortOnTheCommandLineStopsTheStart()
{
    QFETCH(bool, onCommandLine);
    // Holding this port means the relay cannot listen on it.
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(taken.serverPort());
    vantrel::test::TestRoot root;
    HeadlessProcess relay;
    QProcessEnvironment environment;
    QStringList arguments;
    if (onCommandLine)
        arguments << QStringLiteral("--status-port") << port;
    else
        environment.insert(QStringLiteral("VANTREL_STATUS_PORT"), port);
    relay.start(root.path(), QString(), arguments, environment);
    // The error line must name the taken port; an empty result prints what the relay wrote.
    const QString line = relay.waitFor(
        QStringLiteral("**ERROR-The status endpoint cannot listen on 127.0.0.1 port ") + port);
    QVERIFY2(!line.isEmpty(), qPrintable(relay.console()));
    // The same error is also written to the error log in the installation folder.
    QVERIFY(root.bytes(QStringLiteral("MV/MVErrorLog1.txt"))
                .contains("**ERROR-The status endpoint cannot listen"));
    if (!onCommandLine) {
        // Asked for by the environment alone: the relay runs on without it.
        QVERIFY(!relay.waitFor(QStringLiteral("Vantrel ready")).isEmpty());
        QCOMPARE(relay.process.state(), QProcess::Running);
        return;
    }
    // Given on the command line, the port is required: the error line itself says the relay stops.
    QVERIFY(line.contains(QStringLiteral("Vantrel stops")));
    QSignalSpy ended(&relay.process, &QProcess::finished);
    // The relay has either already ended or must end within 15 s.
    QVERIFY(relay.process.state() == QProcess::NotRunning || ended.wait(15000));
    QCOMPARE(relay.process.exitStatus(), QProcess::NormalExit);
    // Ends normally with code 1 and never reports itself ready.
    QCOMPARE(relay.process.exitCode(), 1);
    QVERIFY(!relay.console().contains(QStringLiteral("Vantrel ready")));
}

QTEST_GUILESS_MAIN(TestServiceEndpoint)
#include "tst_service_endpoint.moc"
