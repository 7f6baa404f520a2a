// What a watcher reads of the running relay: the sign board, the port, the
// alerts and the deliveries, fed by the subsystems as they work.

#include "DeliveryFixture.h"
#include "SerialRig.h"
#include "SignSim.h"
#include "delivery/SignBoard.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::SerialRig;
using vantrel::test::SignSim;

namespace {

SignTile tile(const QString &address, const QString &description = {})
{
    SignTile t;
    t.address = address;
    t.description = description;
    return t;
}

// "a+" is up, "b-" down, "c?" unknown, "d." being sent, "e~" waiting for its
// retry: one mark per address.
QString boardText(const SignBoard &board)
{
    QString text;
    for (const SignTile &t : board.tiles()) {
        text += t.address;
        text += t.state == SignTile::State::Up     ? QLatin1Char('+')
            : t.state == SignTile::State::Down     ? QLatin1Char('-')
            : t.state == SignTile::State::Sending  ? QLatin1Char('.')
            : t.state == SignTile::State::Retrying ? QLatin1Char('~')
                                                   : QLatin1Char('?');
    }
    return text;
}

} // namespace

class TestRelayStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boardKeepsSignsThatStay_data();
    void boardKeepsSignsThatStay();
    void boardLeavesOutSignsItDoesNotShow();
    void portAndAlertsFollowTheSerialLink();
    void automaticDeliveryFillsTheBoard();
    void boardFollowsEachJudgement();
};

void TestRelayStatus::boardKeepsSignsThatStay_data()
{
    // Before: a up, b down, c unknown. The new group in list order.
    QTest::addColumn<QStringList>("group");
    QTest::addColumn<QString>("board");
    QTest::newRow("same group") << QStringList { "a", "b", "c" } << QStringLiteral("a+b-c?");
    QTest::newRow("reordered") << QStringList { "c", "a", "b" } << QStringLiteral("c?a+b-");
    QTest::newRow("one gone, one new") << QStringList { "b", "d" } << QStringLiteral("b-d?");
    QTest::newRow("emptied") << QStringList {} << QString();
}

void TestRelayStatus::boardKeepsSignsThatStay()
{
    QFETCH(QStringList, group);
    QFETCH(QString, board);
    SignBoard signs;
    signs.setSigns({ tile("a"), tile("b"), tile("c") });
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    signs.recordOutcome("a", true, at);
    signs.recordOutcome("b", true, at.addSecs(-60));
    signs.recordOutcome("b", false, at);
    QVector<SignTile> tiles;
    for (const QString &address : group)
        tiles.append(tile(address, address.toUpper()));
    QSignalSpy changed(&signs, &SignBoard::changed);
    signs.setSigns(tiles);

    QCOMPARE(changed.size(), 1);
    QCOMPARE(boardText(signs), board);
    for (const SignTile &t : signs.tiles()) {
        // The new line's description counts; the last acknowledgement stays
        // with its sign, also when its last session failed.
        QCOMPARE(t.description, t.address.toUpper());
        const QDateTime expected = t.address == QLatin1String("a") ? at
            : t.address == QLatin1String("b")                      ? at.addSecs(-60)
                                                                   : QDateTime();
        QCOMPARE(t.lastAcknowledged, expected);
    }
}

void TestRelayStatus::boardLeavesOutSignsItDoesNotShow()
{
    SignBoard signs;
    signs.setSigns({ tile("a"), tile("b"), tile("a") });
    QSignalSpy changed(&signs, &SignBoard::changed);
    signs.recordOutcome("z", true, QDateTime::currentDateTime());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(boardText(signs), QStringLiteral("a?b?a?"));
    // An address on two lines is one sign: both show it.
    signs.recordOutcome("a", true, QDateTime::currentDateTime());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(boardText(signs), QStringLiteral("a+b?a+"));
}

void TestRelayStatus::portAndAlertsFollowTheSerialLink()
{
    SerialRig rig(3);
    REQUIRE_PTY(rig.pty);
    const RelayStatus &status = rig.core->relayStatus();
    QCOMPARE(status.portState(), RelayStatus::PortState::Closed);
    QVERIFY(!status.lastAlertAt().isValid());

    rig.core->serialLink.chooseReceivePort(2);
    QCOMPARE(status.portName(), QStringLiteral("Port 3"));
    QCOMPARE(status.portState(), RelayStatus::PortState::Open);

    QVERIFY(rig.sendAndSettle("<ID01><PZ>TEST ALERT"));
    const QDateTime sent = rig.clock.now();
    QVERIFY(rig.runUntilAlerts(1));
    QCOMPARE(status.alertsReceived(), 1u);
    QCOMPARE(status.alertsAcknowledged(), 1u);
    // Read once the settle time has passed; the rig's clock steps before the
    // loop hears of the bytes may add a step or two.
    const qint64 readAfter = sent.msecsTo(status.lastAlertAt());
    QVERIFY2(readAfter >= ReceiveLoop::SettleMs && readAfter <= ReceiveLoop::SettleMs + 30,
             qPrintable(QString::number(readAfter)));
    // No automatic group: the alert waits.
    QCOMPARE(status.queueLength(), 1);

    // The device goes: wanted but not open, until it comes back.
    rig.pty.unplug();
    for (int i = 0; i < 200 && status.portState() == RelayStatus::PortState::Open; ++i) {
        QTest::qWait(5);
        rig.run(10);
    }
    QCOMPARE(status.portState(), RelayStatus::PortState::Failing);
    QVERIFY(rig.pty.replug());
    rig.run(SerialLink::ReopenCheckMs + 100);
    QCOMPARE(status.portState(), RelayStatus::PortState::Open);

    rig.core->serialLink.closeFromMonitor();
    QCOMPARE(status.portState(), RelayStatus::PortState::Closed);
}

void TestRelayStatus::automaticDeliveryFillsTheBoard()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    SignSim ok(QStringLiteral("127.0.9.2"));
    SignSim silent(QStringLiteral("127.0.9.3"), { QStringLiteral("--reply"), QStringLiteral("silent") });
    QVERIFY(ok.start());
    QVERIFY(silent.start());
    DeliveryFixture f;
    const RelayStatus &status = f.core->relayStatus();
    f.setGroup({ ok.address(), silent.address() });
    QCOMPARE(status.groupSize(), 2);
    QCOMPARE(boardText(status.signBoard()), ok.address() + "?" + silent.address() + "?");
    QVERIFY(!status.lastAutomaticResult());

    f.core->incomingBuffer.append(QStringLiteral("<ID01><PZ>FIRE\r\n"));
    f.core->automaticDelivery.dispatchBufferHead();
    QVERIFY(ok.waitForReplies(1));
    QVERIFY(f.waitAcknowledged(f.core->automaticDelivery.path, { 1 }));
    // Virtual time stands still until advanced: this is when the OK came.
    const QDateTime acknowledged = f.clock.now();
    QDateTime ended;
    connect(&f.core->automaticDelivery.path, &DeliveryPath::resultPublished, this,
            [&] { ended = f.clock.now(); });
    for (qint64 waited = 0; !ended.isValid() && waited < 120000; waited += 1000)
        QVERIFY(f.advance(1000));
    QVERIFY(ended.isValid());
    // The silent sign was tried again before it was judged down.
    QVERIFY(silent.waitForConnections(2));

    QCOMPARE(boardText(status.signBoard()), ok.address() + "+" + silent.address() + "-");
    // The sign's own acknowledgement, not the end of the delivery the silent one held open.
    QVERIFY(acknowledged < ended);
    QCOMPARE(status.signBoard().tiles().at(0).lastAcknowledged, acknowledged);
    QVERIFY(!status.signBoard().tiles().at(1).lastAcknowledged.isValid());
    QVERIFY(status.lastAutomaticResult());
    QCOMPARE(status.lastAutomaticResult()->outcome(), DeliveryResult::Outcome::Partial);
    QCOMPARE(status.deliveries(RelayStatus::Path::Automatic, DeliveryResult::Outcome::Partial), 1u);
    QCOMPARE(status.deliveries(RelayStatus::Path::Automatic, DeliveryResult::Outcome::Delivered), 0u);
    QCOMPARE(status.deliveries(RelayStatus::Path::Manual, DeliveryResult::Outcome::Partial), 0u);
}

void TestRelayStatus::boardFollowsEachJudgement()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    SignSim a(QStringLiteral("127.0.9.4")), b(QStringLiteral("127.0.9.5"));
    SignSim silent(QStringLiteral("127.0.9.6"), { QStringLiteral("--reply"), QStringLiteral("silent") });
    QVERIFY(a.start() && b.start() && silent.start());
    DeliveryFixture f;
    const RelayStatus &status = f.core->relayStatus();
    DeliveryPath &path = f.core->automaticDelivery.path;
    f.setGroup({ a.address(), b.address(), silent.address() });
    QSignalSpy judged(&path, &DeliveryPath::signJudged);
    const QString retrying
        = QStringLiteral("2 of 3 signs have it; retrying ") + silent.address() + QStringLiteral(" (Sign 3)");
    const auto board = [&](char first, char second, char third) {
        return a.address() + QLatin1Char(first) + b.address() + QLatin1Char(second) + silent.address()
            + QLatin1Char(third);
    };

    f.core->incomingBuffer.append(QStringLiteral("<ID01><PZ>FIRE\r\n"));
    f.core->automaticDelivery.dispatchBufferHead();
    QCOMPARE(boardText(status.signBoard()), board('.', '.', '.'));
    QVERIFY(path.result.text().isEmpty());
    // Both answering signs are green at their answers, long before the retry is due.
    QVERIFY(a.waitForReplies(1) && b.waitForReplies(1));
    QVERIFY(f.waitAcknowledged(path, { 1, 2 }));
    QCOMPARE(f.clock.monotonicMs(), 0);
    QCOMPARE(boardText(status.signBoard()), board('+', '+', '.'));
    QCOMPARE(path.result.text(), QStringLiteral("2 of 3 signs have it"));
    QCOMPARE(path.result.color(), StatusColor::Yellow);
    QCOMPARE(status.deliveryProgress(), path.result.text());
    QCOMPARE(status.signBoard().tiles().at(0).lastAcknowledged, f.clock.now());

    // The silent sign's close timer: amber while its retry is due.
    QVERIFY(f.advance(15000));
    QCOMPARE(boardText(status.signBoard()), board('+', '+', '~'));
    QCOMPARE(path.result.text(), retrying);
    QCOMPARE(status.deliveryProgress(), retrying);
    QVERIFY(f.advance(5000));
    QVERIFY(silent.waitForConnections(2));
    QCOMPARE(boardText(status.signBoard()), board('+', '+', '~'));
    QCOMPARE(path.result.text(), retrying);

    // It stays silent: red, and the end says how many have it.
    QVERIFY(f.advance(15000));
    QCOMPARE(boardText(status.signBoard()), board('+', '+', '-'));
    const QString failed = QStringLiteral("Failed: ") + silent.address()
        + QStringLiteral(" (Sign 3) \u2014 2 of 3 signs have it");
    QCOMPARE(path.result.text(), failed);
    QCOMPARE(path.result.color(), StatusColor::Red);
    QVERIFY(status.deliveryProgress().isEmpty());
    QCOMPARE(status.lastAutomaticResult()->text(), failed);

    // Each judgement with its reason, as it came.
    QStringList reasons;
    for (const QList<QVariant> &signal : std::as_const(judged)) {
        const auto j = signal.at(0).value<SignJudgement>();
        reasons.append(j.address + (j.retry ? QStringLiteral(" retry: ") : QStringLiteral(": "))
                       + j.reasonText());
    }
    reasons.sort();
    QCOMPARE(reasons,
             (QStringList { a.address() + QStringLiteral(": acknowledged"),
                            b.address() + QStringLiteral(": acknowledged"),
                            silent.address() + QStringLiteral(" retry: no answer within 15 s"),
                            silent.address() + QStringLiteral(": no answer within 15 s") }));
}

QTEST_GUILESS_MAIN(TestRelayStatus)
#include "tst_relay_status.moc"
