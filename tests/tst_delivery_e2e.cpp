// One alert from the alert receiver to three signs: a pty pair plays the
// receiver, three simulated signs listen on 127.0.0.2-4 port 2000, the
// automatic group comes from its file. Sockets are real; timers virtual.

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
    void alertReachesEverySign();
};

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
    QTRY_VERIFY(core.automaticDelivery.path.record(3).acknowledged == -1);

    rig.run(14000);
    QCOMPARE(core.incomingBuffer.count(), 1);
    rig.run(1000);
    QCOMPARE(core.incomingBuffer.count(), 0);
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

QTEST_GUILESS_MAIN(TestDeliveryEndToEnd)
#include "tst_delivery_e2e.moc"
