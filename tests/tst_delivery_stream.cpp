// Alerts that keep coming while the ones before them are being delivered: one
// alert every 5 s, each handed on as the receive loop does 4 s after it was
// written (its settle), simulated signs take them, time is virtual. Each alert
// reaches every sign once, in order, and no later than the items before it and
// one hold-off each allow. The same again with the alert receiver writing on a
// pty pair into the program's port, so the receive loop's own settle, read and
// acknowledgement are in the way.

#include "DeliveryFixture.h"
#include "PtyPair.h"
#include "SignSim.h"

#include <QScopeGuard>
#include <QtTest>
#include <memory>
#include <vector>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::PtyPair;
using vantrel::test::SignSim;

namespace {

constexpr int WriteGapMs = 5000;
constexpr int SettleMs = 4000;
// How much later than the settle a sign may have it: the reply's way back and
// the 100 ms between looks.
constexpr int SlackMs = 2000;

// What the receiver writes; the number survives the classifier's colouring.
QByteArray alertNumber(int k)
{
    return "TEST " + QByteArray::number(k).rightJustified(2, '0');
}

} // namespace

class TestDeliveryStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void alertsFiveSecondsApart_data();
    void alertsFiveSecondsApart();
};

void TestDeliveryStream::initTestCase()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
}

void TestDeliveryStream::alertsFiveSecondsApart_data()
{
    QTest::addColumn<int>("alerts");
    QTest::addColumn<bool>("withSilentSign");
    // What each item before alert k may cost it: one hold-off of 15 ticks with
    // every sign answering at once; with a silent sign also the pass that
    // waits for its close timer (15 s), the retry delay (5 s) and the retry's
    // own close timer (15 s).
    QTest::addColumn<int>("perItemMs");
    // Written by the alert receiver on the port instead of handed to the queue.
    QTest::addColumn<bool>("throughPort");
    QTest::newRow("every sign answers OK") << 12 << false << 15000 << false;
    QTest::newRow("one sign silent") << 5 << true << 50000 << false;
    QTest::newRow("through the port, every sign answers OK") << 12 << false << 15000 << true;
    QTest::newRow("through the port, one sign silent") << 5 << true << 50000 << true;
}

void TestDeliveryStream::alertsFiveSecondsApart()
{
    QFETCH(int, alerts);
    QFETCH(bool, withSilentSign);
    QFETCH(int, perItemMs);
    QFETCH(bool, throughPort);
    std::unique_ptr<PtyPair> pty;
    if (throughPort) {
        pty = std::make_unique<PtyPair>();
        REQUIRE_PTY(*pty);
        qputenv("VANTREL_COMM1", QFile::encodeName(pty->portPath()));
    }
    const auto unsetPort = qScopeGuard([] { qunsetenv("VANTREL_COMM1"); });
    DeliveryFixture f;
    SignSim &a = f.addSign(QStringLiteral("127.0.40.2")), &b = f.addSign(QStringLiteral("127.0.40.3")),
            &c = f.addSign(QStringLiteral("127.0.40.4"),
                           withSilentSign ? QStringList { "--reply", "silent" } : QStringList {});
    QVERIFY(f.startSigns());
    f.setGroup({ a.address(), b.address(), c.address() });
    Core &core = *f.core;
    // The hold-off counts the main clock's ticks.
    core.mainClock.start();
    QStringList items;
    if (throughPort) {
        QObject::connect(&core.receiveLoop, &ReceiveLoop::alertReceived, &core,
                         [&items](const QueueItem &alert) { items.append(alert.command); });
        core.serialLink.chooseReceivePort(0);
        QVERIFY2(!core.serialLink.isReopening(), "the port did not open");
    }

    std::vector<SignSim *> answering { &a, &b };
    if (!withSilentSign)
        answering.push_back(&c);
    // Virtual time each alert was written, and when the last answering sign had it.
    std::vector<qint64> written(static_cast<size_t>(alerts), -1);
    std::vector<qint64> arrived(static_cast<size_t>(alerts), -1);
    const qint64 start = f.clock.monotonicMs();
    const auto now = [&] { return f.clock.monotonicMs() - start; };
    const qint64 cap = SettleMs + qint64(perItemMs) * alerts + SlackMs + qint64(WriteGapMs) * alerts;
    int next = 0;
    int reached = 0;
    while (now() <= cap) {
        if (throughPort && next < alerts && now() >= qint64(next) * WriteGapMs) {
            written[static_cast<size_t>(next)] = now();
            ++next;
            const QString raw = DeliveryFixture::alertText(QString::fromLatin1("FLOOD " + alertNumber(next)));
            // On the port's line before virtual time moves on.
            QVERIFY(pty->send(raw.toLatin1()) && pty->settle());
        } else if (!throughPort && next < alerts && now() >= qint64(next) * WriteGapMs + SettleMs) {
            written[static_cast<size_t>(next)] = now() - SettleMs;
            ++next;
            items.append(
                f.alertArrives(DeliveryFixture::alertText(QString::fromLatin1("FLOOD " + alertNumber(next))))
                    .command);
        }
        QVERIFY(f.advance(100, 100));
        // Virtual time must not run ahead of the signs' answers on the wire.
        QTest::qWait(2);
        for (int k = reached; k < next; ++k) {
            const QByteArray body = alertNumber(k + 1);
            bool all = true;
            for (SignSim *sign : answering)
                all = all && sign->received().contains(body);
            if (!all)
                break;
            arrived[static_cast<size_t>(k)] = now();
            ++reached;
        }
        if (reached == alerts && core.incomingBuffer.isEmpty())
            break;
    }
    const auto bound = [perItemMs](int k) { return SettleMs + qint64(perItemMs) * (k - 1) + SlackMs; };
    for (int k = 1; k <= alerts; ++k) {
        const qint64 w = written[static_cast<size_t>(k - 1)];
        const qint64 r = arrived[static_cast<size_t>(k - 1)];
        qInfo("alert %d written at %lld ms, on every answering sign %lld ms later (bound %lld ms)", k, w,
              r < 0 ? -1 : r - w, bound(k));
    }
    for (int k = 1; k <= alerts; ++k) {
        const qint64 w = written[static_cast<size_t>(k - 1)];
        const qint64 r = arrived[static_cast<size_t>(k - 1)];
        QVERIFY2(r >= 0,
                 qPrintable(QStringLiteral(
                                "alert %1 never reached every sign; %2 read, %3 ms gone; first sign has: %4")
                                .arg(k)
                                .arg(items.size())
                                .arg(now())
                                .arg(QString::fromLatin1(a.received()))));
        QVERIFY2(r - w <= bound(k), qPrintable(QStringLiteral("alert %1 took %2 ms").arg(k).arg(r - w)));
    }
    QVERIFY(core.incomingBuffer.isEmpty());
    QCOMPARE(items.size(), alerts);
    // Each read held one alert, its own.
    for (int k = 1; k <= alerts; ++k)
        QVERIFY2(items.at(k - 1).contains(QString::fromLatin1(alertNumber(k))), qPrintable(items.at(k - 1)));
    // The receiver has one acknowledgement per alert, and nothing else.
    if (throughPort)
        QCOMPARE(pty->receive(9 * alerts), QByteArray("<ID01>S \0", 9).repeated(alerts));

    // Exactly once each and in order; the silent sign has each twice, the
    // first pass and its retry, and nothing more.
    const QByteArray inOrder = items.join(QString()).toLatin1();
    for (SignSim *sign : answering)
        QCOMPARE(sign->received(), inOrder);
    if (withSilentSign) {
        QByteArray twice;
        for (const QString &item : std::as_const(items))
            twice += item.toLatin1().repeated(2);
        QTRY_COMPARE(c.received(), twice);
    }
}

QTEST_GUILESS_MAIN(TestDeliveryStream)
#include "tst_delivery_stream.moc"
