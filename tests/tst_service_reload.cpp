// SIGHUP on a running relay: the automatic group and the other lists and
// settings are read again between deliveries, and a line says what changed.

#include "DeliveryFixture.h"
#include "HeadlessProcess.h"
#include "PtyPair.h"
#include "SerialRig.h"
#include "SignSim.h"
#include "TestRoot.h"
#include "app/FileReload.h"
#include "sign/SignProtocol.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::HeadlessProcess;
using vantrel::test::SignSim;

class TestServiceReload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addedSignGetsTheNextAlert();
    void waitsForTheDeliveryUnderWay();
    void hostNameInTheGroupIsAnError_data();
    void hostNameInTheGroupIsAnError();
};

// The group starts with the lobby sign alone; the dock sign runs from the start but is only
// written into MVAutomatic1.txt between the two alerts, so it must receive the second alert and
// never the first.
void TestServiceReload::addedSignGetsTheNextAlert()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    test::PtyPair pty;
    REQUIRE_PTY(pty);
    SignSim lobby(QStringLiteral("127.0.18.2"));
    SignSim dock(QStringLiteral("127.0.18.3"));
    QVERIFY(lobby.start());
    QVERIFY(dock.start());
    test::TestRoot root;
    // The relay reads alerts from the pty's port path, which these settings open automatically as
    // Port 1.
    root.write(QStringLiteral("MV/MVSettings1.txt"),
               "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
    root.write(QStringLiteral("VantrelInstructions.rtf"), "{\\rtf1 x}");
    root.write(QStringLiteral("MVAutomatic1.txt"), "#Lobby;127.0.18.2*\r\n\r\n");
    HeadlessProcess relay;
    relay.start(root.path(), pty.portPath(), {}, HeadlessProcess::fasterClock(10));
    QVERIFY2(!relay.waitFor(QStringLiteral("Vantrel ready: ")).isEmpty(), qPrintable(relay.console()));

    const QByteArray first = "<ID01><PZ>FIRST";
    QVERIFY(pty.send(first));
    // Nine bytes back on the pty must equal the protocol's serial acknowledgement before the relay
    // has taken the alert.
    QCOMPARE(pty.receive(9, 15000), SignProtocol::serialAcknowledgement());
    // Waiting for the delivery line first makes the SIGHUP below arrive between deliveries, not
    // during one.
    QVERIFY(!relay.waitFor(QStringLiteral("Delivered to 1 of 1 signs"), 30000).isEmpty());

    // The file is rewritten before the signal, so the reload finds the dock sign as the only
    // difference.
    root.write(QStringLiteral("MVAutomatic1.txt"), "#Lobby;127.0.18.2*\r\n#Dock;127.0.18.3*\r\n\r\n");
    ::kill(static_cast<pid_t>(relay.process.processId()), SIGHUP);
    const QString reloaded = relay.waitFor(QStringLiteral("Files read again (SIGHUP): "));
    // The reload line names the file, the new group size and each added address with its name in
    // brackets.
    QCOMPARE(reloaded,
             QStringLiteral("Files read again (SIGHUP): MVAutomatic1.txt: automatic group of 2 "
                            "sign(s), added 127.0.18.3 (Dock)."));
    // SIGHUP's default action would end the process; the relay must handle it and keep running.
    QCOMPARE(relay.process.state(), QProcess::Running);

    const QByteArray second = "<ID01><PZ>SECOND";
    QVERIFY(pty.send(second));
    QCOMPARE(pty.receive(9, 15000), SignProtocol::serialAcknowledgement());
    QVERIFY2(!relay.waitFor(QStringLiteral("Delivered to 2 of 2 signs"), 30000).isEmpty(),
             qPrintable(relay.console()));
    // QTRY_VERIFY keeps checking until its timeout, because the relay's line and the simulator's
    // record come from separate processes.
    QTRY_VERIFY(dock.received().contains("SECOND"));
    // The dock sign joined after FIRST was delivered, so it must never have seen it.
    QVERIFY(!dock.received().contains("FIRST"));

    // Asked again with nothing changed: said so, once.
    ::kill(static_cast<pid_t>(relay.process.processId()), SIGHUP);
    QCOMPARE(relay.waitFor(QStringLiteral("Files read again (SIGHUP): ")),
             QStringLiteral("Files read again (SIGHUP): nothing changed."));
}

// Runs in-process on the fixture's clock: a silent sign keeps the automatic delivery open, a
// reload requested meanwhile must wait, and the group changes only after the delivery's result is
// published.
void TestServiceReload::waitsForTheDeliveryUnderWay()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    DeliveryFixture f;
    SignSim &silent
        = f.addSign(QStringLiteral("127.0.18.4"), { QStringLiteral("--reply"), QStringLiteral("silent") });
    QVERIFY(f.startSigns());
    // FileReload works on the fixture's core directly; its reloaded signal carries the change
    // lines as a string list, read at the end.
    FileReload reload(*f.core);
    QSignalSpy reloaded(&reload, &FileReload::reloaded);
    QSignalSpy notices(f.core.get(), &Core::noticeReported);
    f.dispatchTo({ silent.address() }, QStringLiteral("<ID01><PZ>HELD\r\n"));
    // One connection to the silent sign and a delivering status mean the reload below meets a
    // delivery under way.
    QVERIFY(silent.waitForConnections(1));
    QVERIFY(f.core->relayStatus().isDelivering());

    f.root.write(QStringLiteral("MVAutomatic1.txt"), "#Yard;127.0.18.5*\r\n\r\n");
    // While delivering, request() only marks the reload pending: no reloaded signal yet, and a
    // notice says when it will happen.
    reload.request();
    QVERIFY(reload.isPending());
    QCOMPARE(reloaded.size(), 0);
    QVERIFY(
        notices.last().at(0).toString().contains(QStringLiteral("once the delivery under way has ended")));
    // The walk keeps the group it started with.
    QCOMPARE(f.core->relayStatus().signBoard().tiles().first().address, silent.address());

    // resultPublished marks the end of the delivery; the loop advances the fixture's clock a
    // second at a time, up to 120 s, so the silent sign's wait and retry play out.
    QSignalSpy ended(&f.core->automaticDelivery.path, &DeliveryPath::resultPublished);
    for (qint64 waited = 0; ended.isEmpty() && waited < 120000; waited += 1000)
        QVERIFY(f.advance(1000));
    QCOMPARE(ended.size(), 1);
    // The pending reload runs once the result is out; its change list, joined with spaces, names
    // the added Yard sign and the removed silent one.
    QVERIFY(reloaded.wait(5000));
    QVERIFY(!reload.isPending());
    QCOMPARE(f.core->relayStatus().signBoard().tiles().size(), 1);
    QCOMPARE(f.core->relayStatus().signBoard().tiles().first().address, QStringLiteral("127.0.18.5"));
    QVERIFY2(reloaded.first()
                 .at(0)
                 .toStringList()
                 .join(QLatin1Char(' '))
                 .contains(QStringLiteral("added 127.0.18.5 (Yard); removed 127.0.18.4")),
             qPrintable(reloaded.first().at(0).toStringList().join(QLatin1Char(' '))));
}

// Only dotted IPv4 addresses are taken in the group; a host name and an IPv6 address must each
// give an error, the IPv4 row none.
void TestServiceReload::hostNameInTheGroupIsAnError_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("refused");
    QTest::newRow("host name") << "dock.example" << true;
    QTest::newRow("IPv6") << "::1" << true;
    QTest::newRow("IPv4") << "127.0.18.6" << false;
}

void TestServiceReload::hostNameInTheGroupIsAnError()
{
    QFETCH(QString, address);
    QFETCH(bool, refused);
    // An unstarted core is enough: the check happens when the entry is appended, with no relay
    // process or sign.
    test::BareCore bare;
    FileReload reload(bare.core);
    QSignalSpy notices(&bare.core, &Core::noticeReported);
    // The entry has the files' form "#name;address*", followed by an empty entry as the written
    // files end with an empty line.
    bare.core.automaticList.append({ QStringLiteral("#Dock;") + address + QLatin1Char('*'), QString() });
    QStringList errors;
    // Only error-priority notices naming this sign count, so other errors do not decide the test.
    for (const QList<QVariant> &notice : std::as_const(notices)) {
        // (An unstarted core has no folder for its error log, and says so too.)
        if (notice.at(1).value<LogPriority>() == LogPriority::Error
            && notice.at(0).toString().contains(QLatin1String("sign \"Dock\"")))
            errors.append(notice.at(0).toString());
    }
    if (!refused) {
        QCOMPARE(errors, QStringList());
        return;
    }
    // A refused address must be reported exactly once, quoting the address and advising an IPv4
    // address.
    QVERIFY2(errors.size() == 1, qPrintable(errors.join(QLatin1Char('\n'))));
    QVERIFY2(
        errors.first().contains(QStringLiteral("sign \"Dock\" has \"%1\", which is no IPv4 address: use an "
                                               "IPv4 address")
                                    .arg(address)),
        qPrintable(errors.first()));
}

// Runs the slots under a QCoreApplication, giving the event loop that the waits and spies need
// without a display.
QTEST_GUILESS_MAIN(TestServiceReload)
#include "tst_service_reload.moc"
