// One alert from the alert receiver to three signs: a pty pair plays the
// receiver, three simulated signs listen on 127.0.0.2-4 port 2000, the
// automatic group comes from its file. Sockets are real; timers virtual.

#include "DeafSign.h"
#include "DeliveryFixture.h"
#include "SerialRig.h"
#include "SignSim.h"
#include "sign/SignProtocol.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::SerialRig;
using vantrel::test::SignSim;

class TestDeliveryEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void alertReachesEverySign();
    void alertDuringRetryDelayStillRetries();
    void alertDuringWalkWaitsForLastSign();
    void alertsFiveSecondsApartStayApart();
};

void TestDeliveryEndToEnd::init()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
}

void TestDeliveryEndToEnd::alertReachesEverySign()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    SignSim a(QStringLiteral("127.0.0.2")), b(QStringLiteral("127.0.0.3")), c(QStringLiteral("127.0.0.4"));
    QVERIFY(a.start() && b.start() && c.start());
    // The group file as the program saves it.
    rig.root.write(QStringLiteral("MVAutomatic1.txt"),
                   "#Lobby;127.0.0.2*\r\n#Gate;127.0.0.3*\r\n#Yard;127.0.0.4*\r\n\r\n");
    Core &core = *rig.core;
    QVERIFY(core.start());
    QVERIFY(core.automaticList.lines().contains(QStringLiteral("#Yard;127.0.0.4*")));
    core.serialLink.chooseReceivePort(0);
    QSignalSpy errorWindow(&core.logs, &Logs::errorLogShowRequested);

    QVERIFY(rig.sendAndSettle("FIRE ALARM Hall 3"));
    QVERIFY(rig.runUntilAlerts(1));
    const QString item = rig.items.at(0);
    QVERIFY(item.endsWith(QStringLiteral("\r\n<ID01><RPZ>\r\n")));
    QCOMPARE(core.incomingBuffer.items(), QStringList { item });
    QCOMPARE(core.incomingBuffer.itemInProcess.text(), item);
    QCOMPARE(rig.pty.receive(9), SignProtocol::serialAcknowledgement());

    // Each sign receives exactly the classified command, once.
    for (SignSim *sim : { &a, &b, &c }) {
        QVERIFY(sim->waitForReceived(item.toLatin1()));
        QVERIFY(sim->waitForReplies(1));
        QCOMPARE(sim->connectionCount(), 1);
    }
    QTRY_VERIFY(core.automaticDelivery.path.record(3).acknowledged);

    // Judged at the last acknowledgement, not 15 s after the send: no virtual time passes.
    QTRY_COMPARE(core.incomingBuffer.count(), 0);
    QVERIFY(core.incomingBuffer.itemInProcess.text().isEmpty());
    QVERIFY(core.receiveLoop.countLabel.text().isEmpty());
    QCOMPARE(errorWindow.size(), 0);
    const QString autoLog = QString::fromLatin1(rig.root.bytes(QStringLiteral("MV/MVAutoLog1.txt")));
    for (const char *address : { "127.0.0.2", "127.0.0.3", "127.0.0.4" }) {
        QCOMPARE(
            DeliveryFixture::countLines(autoLog, QLatin1String(address) + QStringLiteral(" - Connected - ")),
            1);
        // The reply line names the sign by the host text, which ends with CR LF.
        QVERIFY(autoLog.contains(QLatin1String(address) + QStringLiteral("\r\n - OK")));
    }
    QCOMPARE(DeliveryFixture::countLines(autoLog,
                                         QStringLiteral(" - ") + item.section(QStringLiteral("\r\n"), 0, 0)),
             3);
}

void TestDeliveryEndToEnd::alertDuringRetryDelayStillRetries()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    SignSim a(QStringLiteral("127.0.6.2")), b(QStringLiteral("127.0.6.3"), { "--reply", "silent" });
    QVERIFY(a.start() && b.start());
    rig.root.write(QStringLiteral("MVAutomatic1.txt"), "#Lobby;127.0.6.2*\r\n#Gate;127.0.6.3*\r\n\r\n");
    Core &core = *rig.core;
    QVERIFY(core.start());
    core.serialLink.chooseReceivePort(0);
    QSignalSpy errorWindow(&core.logs, &Logs::errorLogShowRequested);

    QVERIFY(rig.sendAndSettle("FIRE ALARM Hall 3"));
    QVERIFY(rig.runUntilAlerts(1));
    const QString first = rig.items.at(0);
    QVERIFY(a.waitForReplies(1) && b.waitForReceived(first.toLatin1()));
    rig.run(15100);
    QVERIFY(core.automaticDelivery.retryNotice.isVisible());
    QCOMPARE(core.automaticDelivery.retryNotice.color(), StatusColor::Cyan);

    // The second alert arrives inside the 5-second delay and waits behind the head.
    QVERIFY(rig.sendAndSettle("FLOOD Basement"));
    QVERIFY(rig.runUntilAlerts(2));
    QCOMPARE(core.incomingBuffer.count(), 2);
    rig.run(2000);
    // The silent sign is still retried, and only it ...
    QCOMPARE(core.automaticDelivery.retryNotice.color(), StatusColor::Green);
    QVERIFY(b.waitForConnections(2));
    QCOMPARE(a.connectionCount(), 1);
    // ... and when it stays silent the failure is reported and the item leaves.
    rig.run(15000);
    QCOMPARE(errorWindow.size(), 1);
    QCOMPARE(core.incomingBuffer.items(), QStringList { rig.items.at(1) });
    QCOMPARE(DeliveryFixture::countLines(core.logs.errorText.text(),
                                         QStringLiteral("127.0.6.3 **Possible ERROR-NO Ack from Sign.")),
             1);
}

void TestDeliveryEndToEnd::alertDuringWalkWaitsForLastSign()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    // The first sign never answers the connection: the walk does not wait for it.
    test::DeafSign deaf("127.0.6.4");
    QVERIFY(deaf.isOk());
    SignSim a(QStringLiteral("127.0.6.5")), b(QStringLiteral("127.0.6.6"));
    QVERIFY(a.start() && b.start());
    rig.root.write(QStringLiteral("MVAutomatic1.txt"),
                   "#Deaf;127.0.6.4*\r\n#Lobby;127.0.6.5*\r\n#Gate;127.0.6.6*\r\n\r\n");
    Core &core = *rig.core;
    QVERIFY(core.start());
    core.serialLink.chooseReceivePort(0);
    bool walkingWhenQueued = true;
    QObject::connect(&core.incomingBuffer, &IncomingBuffer::itemsChanged, &core, [&] {
        if (core.incomingBuffer.count() == 2)
            walkingWhenQueued = core.automaticDelivery.path.isWalking();
    });

    QVERIFY(rig.sendAndSettle("FIRE ALARM Hall 3"));
    QVERIFY(rig.runUntilAlerts(1));
    QVERIFY(!core.automaticDelivery.path.isWalking());
    QVERIFY(a.waitForReceived(rig.items.at(0).toLatin1()) && b.waitForReceived(rig.items.at(0).toLatin1()));
    QVERIFY(rig.sendAndSettle("FLOOD Basement"));
    QVERIFY(rig.runUntilAlerts(2));
    // The second alert was read only once the walk had sent to its last line.
    QVERIFY(!walkingWhenQueued);
    const QString first = rig.items.at(0);
    QVERIFY(a.waitForReceived(first.toLatin1()) && b.waitForReceived(first.toLatin1()));
    QCOMPARE(a.connectionCount(), 1);
    QCOMPARE(rig.pty.receive(18),
             SignProtocol::serialAcknowledgement() + SignProtocol::serialAcknowledgement());
}

void TestDeliveryEndToEnd::alertsFiveSecondsApartStayApart()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    // Two signs refuse, one never answers the connection, two take the alerts.
    test::DeafSign deaf("127.0.6.7");
    QVERIFY(deaf.isOk());
    SignSim a(QStringLiteral("127.0.6.8")), b(QStringLiteral("127.0.6.9"));
    QVERIFY(a.start() && b.start());
    rig.root.write(QStringLiteral("MVAutomatic1.txt"),
                   "#Shut;127.0.6.110*\r\n#Deaf;127.0.6.7*\r\n#Lobby;127.0.6.8*\r\n#Shut too;127.0.6.111*\r\n"
                   "#Gate;127.0.6.9*\r\n\r\n");
    Core &core = *rig.core;
    QVERIFY(core.start());
    core.serialLink.chooseReceivePort(0);

    // The receiver sends every 5 s, whatever the relay is doing.
    constexpr int Alerts = 5;
    for (int k = 1; k <= Alerts; ++k) {
        QVERIFY(rig.sendAndSettle("FLOOD TEST 0" + QByteArray::number(k)));
        rig.run(5000);
    }
    QVERIFY(rig.runUntilAlerts(Alerts, 10000));
    QCOMPARE(rig.items.size(), Alerts);
    for (int k = 1; k <= Alerts; ++k) {
        const QString &alert = rig.rawAlerts.at(k - 1);
        QVERIFY2(alert.contains(QStringLiteral("FLOOD TEST 0%1").arg(k)), qPrintable(alert));
        QCOMPARE(alert.count(QStringLiteral("FLOOD TEST")), 1);
    }
    QCOMPARE(rig.pty.receive(9 * Alerts), SignProtocol::serialAcknowledgement().repeated(Alerts));
    // The live signs took the first alert first.
    QTRY_VERIFY(a.received().startsWith(rig.items.at(0).toLatin1()));
    QTRY_VERIFY(b.received().startsWith(rig.items.at(0).toLatin1()));
}

QTEST_GUILESS_MAIN(TestDeliveryEndToEnd)
#include "tst_delivery_e2e.moc"
