/*
 * Drives SignSim, a separate sign simulator process that listens on port 2000 of a loopback
 * address, and checks how it answers, stays silent, hangs up, delays, refuses connections and
 * reports the bytes it got. Each test starts its own simulator on a different 127.0.1.x address,
 * connects a Client, writes the alert and compares the pieces read back with what the chosen mode
 * should send. received() and output() report what the simulator took in, and command() changes
 * its behaviour while it runs.
 */
#include "SignSim.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using vantrel::test::SignSim;

namespace {

// A page Z write followed by the line that runs page Z, the same shape the catalogue commands
// take.
const QByteArray alert = "<ID01><PZ><CB>FIRE <FQ> Hall 3\r\n<ID01><RPZ>\r\n";

// Collects every piece the simulated sign sends back, one read per piece.
struct Client {
    QTcpSocket socket;
    QList<QByteArray> pieces;

    Client()
    {
        // Each readyRead appends everything buffered as one piece, so the list shows how the reply
        // was split across reads.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { pieces.append(socket.readAll()); });
    }
    bool connectTo(const QString &address)
    {
        socket.connectToHost(address, 2000);
        // Waits up to 3 seconds; false means the simulator never accepted the connection.
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000);
    }
};

} // namespace

class TestSignSim : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Without the simulator binary, every test in this class is skipped and the reason is
        // given.
        if (!SignSim::isAvailable())
            QSKIP(qPrintable(vantrel::test::signSimMissingReason()));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::newRow("ok") << QStringLiteral("ok") << QList<QByteArray> { "OK" };
        QTest::newRow("resend") << QStringLiteral("resend") << QList<QByteArray> { "Resend" };
        QTest::newRow("resend and ok in one piece")
            << QStringLiteral("resend-ok") << QList<QByteArray> { "Resend OK" };
        // This row passes only if O and K arrive as two separate reads.
        QTest::newRow("ok split") << QStringLiteral("split-ok") << QList<QByteArray> { "O", "K" };
    }
    void answers()
    {
        QFETCH(QString, mode);
        QFETCH(QList<QByteArray>, pieces);
        // --reply selects the mode under test, and the address belongs to this test alone.
        SignSim sim(QStringLiteral("127.0.1.2"), { QStringLiteral("--reply"), mode });
        QVERIFY(sim.start());
        Client client;
        QVERIFY(client.connectTo(sim.address()));
        client.socket.write(alert);
        QTRY_COMPARE_WITH_TIMEOUT(client.pieces.size(), pieces.size(), 3000);
        QCOMPARE(client.pieces, pieces);
        // What the sign got is printed byte for byte, and what page Z shows.
        QTRY_COMPARE(sim.received(), alert);
        // The alert's tags are left out of what page Z shows, and that line must appear exactly
        // once.
        QVERIFY(sim.output().filter(QStringLiteral("page Z shows: FIRE Hall 3")).size() == 1);
    }

    void silentSignSaysNothing()
    {
        SignSim sim(QStringLiteral("127.0.1.3"), { QStringLiteral("--reply"), QStringLiteral("silent") });
        QVERIFY(sim.start());
        Client client;
        QVERIFY(client.connectTo(sim.address()));
        client.socket.write(alert);
        QTRY_COMPARE(sim.received(), alert);
        // Once the simulator has the alert, 400 ms with no reply and a socket that is still open
        // is what silent means here.
        QTest::qWait(400);
        QVERIFY(client.pieces.isEmpty());
        QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    }

    void closingSignHangsUp()
    {
        SignSim sim(QStringLiteral("127.0.1.4"), { QStringLiteral("--reply"), QStringLiteral("close") });
        QVERIFY(sim.start());
        Client client;
        client.socket.connectToHost(sim.address(), 2000);
        // Waiting for the simulator to count the connection first shows that the hang-up came
        // after it accepted, not from a refused connect.
        QTRY_COMPARE(sim.connectionCount(), 1);
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(client.pieces.isEmpty());
    }

    void delayedAnswer()
    {
        SignSim sim(QStringLiteral("127.0.1.5"), { QStringLiteral("--delay"), QStringLiteral("600") });
        QVERIFY(sim.start());
        Client client;
        QVERIFY(client.connectTo(sim.address()));
        QElapsedTimer elapsed;
        elapsed.start();
        client.socket.write(alert);
        QTRY_COMPARE_WITH_TIMEOUT(client.pieces.size(), 1, 3000);
        // A delay of 600 ms is checked against 550, which leaves 50 ms of slack.
        QVERIFY2(elapsed.elapsed() >= 550, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(client.pieces.first(), QByteArray("OK"));
    }

    void refusingAndListeningOnCommand()
    {
        SignSim sim(QStringLiteral("127.0.1.6"), { QStringLiteral("--refuse") });
        QVERIFY(sim.start());
        QTcpSocket refused;
        QSignalSpy errors(&refused, &QAbstractSocket::errorOccurred);
        refused.connectToHost(sim.address(), 2000);
        // Exactly one error is expected, and it must be a refusal rather than a timeout.
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);

        // Commands switch the running simulator to accept connections and answer Resend, without
        // restarting it.
        QVERIFY(sim.command(QStringLiteral("listen")));
        QVERIFY(sim.command(QStringLiteral("reply resend")));
        Client client;
        QVERIFY(client.connectTo(sim.address()));
        client.socket.write(alert);
        QTRY_COMPARE(client.pieces, QList<QByteArray> { "Resend" });

        // Back to refusing, so new connections fail again.
        QVERIFY(sim.command(QStringLiteral("refuse")));
        QTcpSocket again;
        QSignalSpy againErrors(&again, &QAbstractSocket::errorOccurred);
        again.connectToHost(sim.address(), 2000);
        QTRY_COMPARE(againErrors.size(), 1);
        QCOMPARE(again.error(), QAbstractSocket::ConnectionRefusedError);
    }

    void escapingRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("command lines") << alert;
        // Explicit lengths keep the zero bytes inside the data. received() must give back every
        // byte unchanged, including backslashes, control bytes and high bytes.
        QTest::newRow("controls and backslash") << QByteArray("a\\b\x01\x7f\tz", 8);
        QTest::newRow("zero byte and high bytes") << QByteArray("<ID01>S \0\xe9\xff", 11);
    }
    void escapingRoundTrips()
    {
        QFETCH(QByteArray, bytes);
        SignSim sim(QStringLiteral("127.0.1.7"));
        QVERIFY(sim.start());
        Client client;
        QVERIFY(client.connectTo(sim.address()));
        client.socket.write(bytes);
        QTRY_COMPARE(sim.received(), bytes);
    }

    void onlyLoopbackAddresses()
    {
        QProcess process;
        process.start(QStringLiteral(VANTREL_SIGNSIM_PATH),
                      { QStringLiteral("--address"), QStringLiteral("192.0.2.1") });
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("loopback"));
    }
};

QTEST_GUILESS_MAIN(TestSignSim)
#include "tst_signsim.moc"
