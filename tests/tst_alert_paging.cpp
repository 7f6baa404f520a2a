// Each alert reaches the pagers once, with its own text: the hand-over to
// e-mail paging and the FTP upload follow the alert, not the dispatches of
// the queue that deliver it to the signs.

#include "DeliveryFixture.h"
#include "PyFtpServer.h"
#include "SerialRig.h"
#include "SignSim.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::PyFtpServer;
using vantrel::test::SerialRig;
using vantrel::test::SignSim;

namespace {

QByteArray request(const QString &message)
{
    return "TO: Pager group\r\nMSG: " + message.toLatin1() + "\r\n\r\n";
}

// The text of each request file written, in order.
QList<QByteArray> requests(const QSignalSpy &written)
{
    QList<QByteArray> texts;
    for (const QList<QVariant> &args : written)
        texts.append(args.at(0).toString().toLatin1());
    return texts;
}

// Moves time on until the queue is empty; false if it is not within `seconds`.
bool drain(DeliveryFixture &f, int seconds)
{
    for (int n = 0; n < seconds && !f.core->incomingBuffer.isEmpty(); ++n) {
        if (!f.advance(1000))
            return false;
    }
    return f.core->incomingBuffer.isEmpty();
}

enum class HandOver { Redispatch, HoldOff, ClosingCommand, ClockUpdate, PageAAlert, WavOnNoRecording };

} // namespace

Q_DECLARE_METATYPE(HandOver)

class TestAlertPaging : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void eachAlertPagedAndUploadedOnce();
    void handOver_data();
    void handOver();
};

void TestAlertPaging::initTestCase()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
}

void TestAlertPaging::eachAlertPagedAndUploadedOnce()
{
    if (!PyFtpServer::available())
        QSKIP("python3-pyftpdlib is not installed for /usr/bin/python3 (scripts/install-deps.sh --test)");
    PyFtpServer server(QStringLiteral("127.0.0.22"));
    QVERIFY(server.start());
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    SignSim a(QStringLiteral("127.0.14.1")), b(QStringLiteral("127.0.14.2")),
        silent(QStringLiteral("127.0.14.3"), { "--reply", "silent" });
    QVERIFY(a.start() && b.start() && silent.start());
    rig.root.write(QStringLiteral("MVAutomatic1.txt"),
                   "#Lobby;127.0.14.1*\r\n#Gate;127.0.14.2*\r\n#Yard;127.0.14.3*\r\n\r\n");
    rig.root.write(QStringLiteral("MV/MVEmailSettings1.txt"),
                   ("AutoActivateEmail1;TRUE*\r\nAutoActivateWav1;FALSE*\r\nAutoActivateFtp1;TRUE*\r\n"
                    "AutoActivateNetSend1;FALSE*\r\nTO1: Pager group*\r\nToFTP: "
                    + server.site() + "*\r\nFtpID: user*\r\nFtpPW: pass*\r\n")
                       .toLatin1());
    Core &core = *rig.core;
    QVERIFY(core.start());
    QVERIFY(core.emailSettings.email.isChecked() && core.emailSettings.ftp.isChecked());
    QVERIFY(!core.emailSettings.wav.isChecked());
    core.serialLink.chooseReceivePort(0);
    QSignalSpy written(&core.emailPaging, &EmailPaging::requestWritten);

    const QByteArray fire = "<ID01><PZ>FIRE ALARM Hall 3\r\n<ID01><RPZ>\r\n";
    const QByteArray flood = "<ID01><PZ>FLOOD Basement\r\n<ID01><RPZ>\r\n";
    QVERIFY(rig.sendAndSettle(fire));
    QVERIFY(rig.runUntilAlerts(1));
    QVERIFY(a.waitForReplies(1) && b.waitForReplies(1) && silent.waitForReceived(rig.items.at(0).toLatin1()));
    QCOMPARE(requests(written), QList<QByteArray> { request(QStringLiteral("FIRE ALARM Hall 3")) });

    // The second alert four seconds later waits behind the first.
    rig.run(4000);
    QVERIFY(rig.sendAndSettle(flood));
    QVERIFY(rig.runUntilAlerts(2));
    // Both go through the retry of the silent sign, the hold-off between them.
    for (int step = 0; step < 240 && !core.incomingBuffer.isEmpty(); ++step) {
        rig.run(500);
        QTest::qWait(5);
    }
    QVERIFY(core.incomingBuffer.isEmpty());
    QVERIFY(a.waitForReplies(2) && b.waitForReplies(2));
    // Each alert once to each answering sign; the silent one also has each retry.
    QCOMPARE(a.connectionCount(), 2);
    QCOMPARE(b.connectionCount(), 2);
    QVERIFY(silent.connectionCount() >= 4);

    QCOMPARE(requests(written),
             (QList<QByteArray> { request(QStringLiteral("FIRE ALARM Hall 3")),
                                  request(QStringLiteral("FLOOD Basement")) }));
    // The server holds each alert's text once, and no recording.
    QTRY_COMPARE_WITH_TIMEOUT(server.fileNames().size(), 2, PyFtpServer::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!core.ftpClient.automaticUploadUnderWay() && core.ftpClient.queuedUploads() == 0,
                             PyFtpServer::WaitMs);
    QByteArray uploaded;
    for (const QString &name : server.fileNames()) {
        QVERIFY2(name.endsWith(QStringLiteral(".txt")), qPrintable(name));
        uploaded += server.bytes(name);
    }
    QCOMPARE(uploaded.count("FIRE ALARM Hall 3"), 1);
    QCOMPARE(uploaded.count("FLOOD Basement"), 1);
    QCOMPARE(server.fileNames().size(), 2);
}

void TestAlertPaging::handOver_data()
{
    QTest::addColumn<HandOver>("how");
    // The request files written, in order.
    QTest::addColumn<QList<QByteArray>>("expected");
    const QByteArray storm = request(QStringLiteral("STORM Duration: 00Hrs 01Min"));
    const QByteArray fire = request(QStringLiteral("FIRE Hall 3"));
    const QByteArray flood = request(QStringLiteral("FLOOD Basement"));
    QTest::newRow("alert during a delivery") << HandOver::Redispatch << QList<QByteArray> { fire, flood };
    QTest::newRow("dispatch after the hold-off") << HandOver::HoldOff << QList<QByteArray> { fire, flood };
    QTest::newRow("closing command") << HandOver::ClosingCommand << QList<QByteArray> { storm };
    QTest::newRow("clock update") << HandOver::ClockUpdate << QList<QByteArray> {};
    // The alert before it must not be paged in its place.
    QTest::newRow("alert that runs page A")
        << HandOver::PageAAlert << QList<QByteArray> { fire, request(QStringLiteral("EVACUATE NOW")) };
    // No recording runs: paged at once, no FILE line.
    QTest::newRow("WAV on, no recording") << HandOver::WavOnNoRecording << QList<QByteArray> { fire };
}

void TestAlertPaging::handOver()
{
    QFETCH(HandOver, how);
    QFETCH(QList<QByteArray>, expected);

    DeliveryFixture f;
    const bool holdsDelivery = how == HandOver::Redispatch;
    SignSim &sim = f.addSign(QStringLiteral("127.0.14.10"),
                             holdsDelivery ? QStringList { "--reply", "silent" } : QStringList {});
    QVERIFY(f.startSigns());
    f.setGroup({ sim.address() });
    QDir(f.root.path()).mkpath(QStringLiteral("Mvemail1"));
    Core &core = *f.core;
    core.emailSettings.to.setText(QStringLiteral("Pager group"));
    core.emailSettings.email.setChecked(true);
    core.mainClock.start();
    QSignalSpy written(&core.emailPaging, &EmailPaging::requestWritten);
    QSignalSpy paged(&core.automaticDelivery, &AutomaticDelivery::alertDispatched);
    QSignalSpy dispatched(&core.automaticDelivery, &AutomaticDelivery::headDispatched);

    const QString fire = DeliveryFixture::alertText(QStringLiteral("FIRE Hall 3"));
    switch (how) {
    case HandOver::Redispatch:
        f.alertArrives(fire);
        QVERIFY(sim.waitForConnections(1));
        QVERIFY(f.advance(4000));
        f.alertArrives(DeliveryFixture::alertText(QStringLiteral("FLOOD Basement")));
        // Paged at its arrival; the head's delivery goes on without a second send.
        QVERIFY(f.settle());
        QTest::qWait(200);
        QCOMPARE(sim.connectionCount(), 1);
        QCOMPARE(dispatched.size(), 1);
        QCOMPARE(core.incomingBuffer.inProcess().command, core.incomingBuffer.head());
        QVERIFY(core.incomingBuffer.head().contains(QStringLiteral("FIRE")));
        break;
    case HandOver::HoldOff:
        f.alertArrives(fire);
        f.alertArrives(DeliveryFixture::alertText(QStringLiteral("FLOOD Basement")));
        // The first completes; the second follows after the hold-off and completes too.
        QVERIFY(drain(f, 120));
        QVERIFY(sim.waitForReplies(2));
        // One dispatch each: the second's arrival did not dispatch the first again.
        QCOMPARE(dispatched.size(), 2);
        break;
    case HandOver::ClosingCommand:
        core.durationTimer.pageLetterList.choose(2);
        f.alertArrives(DeliveryFixture::alertText(QStringLiteral("STORM Duration: 00Hrs 01Min")));
        QVERIFY(sim.waitForReplies(1));
        QVERIFY(f.advance(61000));
        QVERIFY(QTest::qWaitFor([&] { return sim.received().endsWith("<ID01><RPC>\r\n"); }));
        break;
    case HandOver::ClockUpdate:
        core.signClockUpdate.testButton.trigger();
        QVERIFY(sim.waitForReplies(1));
        // The clock-set command completes; the run-page command is dispatched
        // after the hold-off, like an alert, and completes too.
        QVERIFY(drain(f, 120));
        QCOMPARE(dispatched.size(), 1);
        break;
    case HandOver::PageAAlert:
        f.alertArrives(fire);
        f.alertArrives(QStringLiteral("<ID01><PA>EVACUATE NOW\r\n<ID01><RPA>\r\n"));
        break;
    case HandOver::WavOnNoRecording:
        core.emailSettings.wav.setChecked(true);
        f.alertArrives(fire);
        break;
    }
    QCOMPARE(requests(written), expected);
    QCOMPARE(paged.size(), how == HandOver::ClockUpdate ? 0 : static_cast<int>(expected.size()));
    for (const QByteArray &text : requests(written))
        QVERIFY2(!text.contains("FILE:"), text.constData());
}

QTEST_GUILESS_MAIN(TestAlertPaging)
#include "tst_alert_paging.moc"
