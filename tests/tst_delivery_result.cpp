// The result a delivery leaves for the operator, on both paths, once the
// retry has had its say.

#include "DeafSign.h"
#include "DeliveryFixture.h"
#include "SignSim.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::SignSim;

namespace {

// The one text every case delivers; each started simulator must receive exactly these bytes, as
// Latin-1, before acknowledgements are checked.
const QString payload = QStringLiteral("<ID01><PZ><CB>FIRE Hall 3\r\n<ID01><RPZ>\r\n");
// The second sign's line has no description.
const QStringList descriptions { QStringLiteral("Lobby"), QString(), QStringLiteral("Hall") };

QString simAddress(int n)
{
    return QStringLiteral("127.0.8.%1").arg(n + 2);
}

// Nothing listens here: connections are refused at once.
QString refusedAddress(int n)
{
    return QStringLiteral("127.0.8.%1").arg(n + 102);
}

// One of the two paths, driven as the program drives it.
class Road {
public:
    // Any name other than "automatic" selects the manual path, so the data rows' "manual" works by
    // falling through.
    Road(DeliveryFixture &f, const QString &name)
        : m_f(f)
        , m_automatic(name == QLatin1String("automatic"))
    {
    }

    bool isAutomatic() const { return m_automatic; }
    // The path whose signals and result the test watches; it is chosen by the same flag that
    // chooses the list and the way of sending.
    DeliveryPath &path() const
    {
        return m_automatic ? m_f.core->automaticDelivery.path : m_f.core->manualDelivery.path;
    }
    // Takes the lines by value, so the trailing empty line added for the automatic path never
    // reaches the caller's list.
    void setLines(QStringList lines) const
    {
        if (m_automatic)
            lines.append(QString()); // as a saved group file ends
        m_f.setList(m_automatic ? m_f.core->automaticList : m_f.core->outgoingList, lines);
    }
    // Each path is started the way the program starts it: the automatic one by queuing the payload
    // and dispatching the buffer head, the manual one by putting the payload in the composer and
    // triggering its send action.
    void deliver() const
    {
        if (m_automatic) {
            m_f.core->incomingBuffer.append(payload);
            m_f.core->automaticDelivery.dispatchBufferHead();
        } else {
            m_f.core->composer.outgoingText.setText(payload);
            m_f.core->manualDelivery.sendAction.trigger();
        }
    }

private:
    DeliveryFixture &m_f;
    bool m_automatic;
};

} // namespace

// Every scenario runs once per path, and init skips each case on its own when the simulator is not
// available.
class TestDeliveryResult : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void resultOfDelivery_data();
    void judgementSaysWhy_data();
    void judgementSaysWhy();
    void resultOfDelivery();
    void newDeliveryClearsResult_data();
    void newDeliveryClearsResult();
    void timeOutLeavesOpenSessionFailed();
};

void TestDeliveryResult::init()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
}

void TestDeliveryResult::resultOfDelivery_data()
{
    // One word per sign of the list: "ok" acknowledges, "silent" never does,
    // "late" is silent until the retry, "refused" does not listen, "none" is
    // a line without an address.
    QTest::addColumn<QString>("road");
    QTest::addColumn<QStringList>("signs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<StatusColor>("color");
    // The shared text for the rows where both listed signs acknowledge.
    const QString all2 = QStringLiteral("Delivered to 2 of 2 signs");
    for (const QString &road : { QStringLiteral("automatic"), QStringLiteral("manual") }) {
        // Names each row "<road>: <name>" and fills in the road column; returning the row lets the
        // remaining columns be chained onto it.
        const auto row = [&road](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(road), name) << road;
        };
        row("all acknowledge") << QStringList { "ok", "ok" } << all2 << StatusColor::Green;
        // The second line has no description, so its failure is named by address alone.
        row("silent after the retry")
            << QStringList { "ok", "silent" }
            << QStringLiteral("Failed: 127.0.8.3 \u2014 1 of 2 signs have it") << StatusColor::Red;
        row("the retry succeeds") << QStringList { "ok", "late" } << all2 << StatusColor::Green;
        // The refused sign at position 0 is described as "Lobby"; the silent one at position 1 has
        // no description; only the third sign acknowledges, giving 1 of 3.
        row("refused and silent") << QStringList { "refused", "silent", "ok" }
                                  << QStringLiteral(
                                         "Failed: 127.0.8.102 (Lobby), 127.0.8.3 \u2014 1 of 3 signs have it")
                                  << StatusColor::Red;
        // A line commented out with '#' is not counted, so one acknowledging sign gives 1 of 1.
        row("a line without address is no sign")
            << QStringList { "ok", "none" } << QStringLiteral("Delivered to 1 of 1 signs")
            << StatusColor::Green;
        row("no sign to send to") << QStringList { "none" } << QStringLiteral("Failed: no sign to send to")
                                  << StatusColor::Red;
    }
}

void TestDeliveryResult::resultOfDelivery()
{
    QFETCH(QString, road);
    QFETCH(QStringList, signs);
    QFETCH(QString, text);
    QFETCH(StatusColor, color);
    // One entry per list position; refused and address-less positions stay null and are skipped by
    // the wait below. Being declared before the fixture, the simulators outlive it.
    std::vector<std::unique_ptr<SignSim>> sims(signs.size());
    QStringList lines;
    QList<int> acknowledging;
    for (int n = 0; n < signs.size(); ++n) {
        const QString &sign = signs.at(n);
        // '#' followed by the description makes a line without an address.
        if (sign == QLatin1String("none")) {
            lines.append(QLatin1Char('#') + descriptions.at(n));
        } else if (sign == QLatin1String("refused")) {
            lines.append(DeliveryFixture::recipient(descriptions.at(n), refusedAddress(n)));
        } else {
            // "late" starts with the same silent reply mode as "silent"; it is switched to answer
            // just before the retry.
            const QStringList options = sign == QLatin1String("ok")
                ? QStringList()
                : QStringList { QStringLiteral("--reply"), QStringLiteral("silent") };
            sims[n] = std::make_unique<SignSim>(simAddress(n), options);
            QVERIFY(sims[n]->start());
            lines.append(DeliveryFixture::recipient(descriptions.at(n), simAddress(n)));
            // Acknowledging slots are counted from 1, so the list "ok", "late" yields {1}.
            if (sign == QLatin1String("ok"))
                acknowledging.append(n + 1);
        }
    }
    DeliveryFixture f;
    const Road r(f, road);
    DeliveryPath &path = r.path();
    r.setLines(lines);
    QSignalSpy published(&path, &DeliveryPath::resultPublished);
    QSignalSpy notices(f.core.get(), &Core::noticeReported);
    r.deliver();

    // A refused sign holds the walk until its connection is given up.
    QVERIFY(f.advance(3000));
    for (const auto &sim : sims) {
        if (sim)
            QVERIFY(sim->waitForReceived(payload.toLatin1()));
    }
    QVERIFY(f.waitAcknowledged(path, acknowledging));
    QVERIFY(f.advance(15000)); // the first pass is judged
    // This is -1 unless a row has a "late" sign, so the switch and the extra wait below only
    // happen in "the retry succeeds".
    const int late = static_cast<int>(signs.indexOf(QStringLiteral("late")));
    if (late >= 0)
        QVERIFY(sims[late]->command(QStringLiteral("reply ok")));
    QVERIFY(f.advance(5000)); // the retry reopens the failed signs
    if (late >= 0) {
        QVERIFY(sims[late]->waitForReplies(1));
        // The late sign's slot is its position plus one.
        QVERIFY(f.waitAcknowledged(path, { late + 1 }));
    }
    // Advances fixture time 1 s at a time, for at most 120 s, and stops as soon as a result is
    // published.
    for (qint64 waited = 0; published.isEmpty() && waited < 120000; waited += 1000)
        QVERIFY(f.advance(1000));

    // Exactly one result per delivery, published only after the retry has been judged.
    QCOMPARE(published.size(), 1);
    QCOMPARE(path.result.text(), text);
    QCOMPARE(path.result.color(), color);
    // An unattended run tells the automatic path's result on its console.
    int told = 0;
    for (const QList<QVariant> &notice : notices)
        told += notice.at(0).toString() == text ? 1 : 0;
    QCOMPARE(told, r.isAutomatic() ? 1 : 0);
}

void TestDeliveryResult::newDeliveryClearsResult_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("automatic") << QStringLiteral("automatic");
    QTest::newRow("manual") << QStringLiteral("manual");
}

void TestDeliveryResult::newDeliveryClearsResult()
{
    QFETCH(QString, road);
    DeliveryFixture f;
    SignSim &sim = f.addSign(simAddress(0));
    QVERIFY(f.startSigns());
    const Road r(f, road);
    DeliveryPath &path = r.path();
    r.setLines({ QStringLiteral("#Lobby") });
    r.deliver();
    // With no addressable line, the failure is set at once, without any time passing.
    QCOMPARE(path.result.text(), QStringLiteral("Failed: no sign to send to"));
    QCOMPARE(path.result.color(), StatusColor::Red);

    r.setLines({ DeliveryFixture::recipient(QStringLiteral("Lobby"), sim.address()) });
    // Starting a new delivery clears the previous result straight away.
    r.deliver();
    // Under way: neither the old red nor any colour.
    QVERIFY(path.result.text().isEmpty());
    QCOMPARE(path.result.color(), StatusColor::None);
    QVERIFY(sim.waitForReplies(1));
    QVERIFY(f.waitAcknowledged(path, { 1 }));
    // Judged at the reply.
    QCOMPARE(path.result.text(), QStringLiteral("Delivered to 1 of 1 signs"));
    QCOMPARE(path.result.color(), StatusColor::Green);
}

void TestDeliveryResult::timeOutLeavesOpenSessionFailed()
{
    // The silent sign's retried session is kept from ever being judged (its
    // timers stopped from outside), so the master time-out cuts the delivery
    // off while that session is still open and unacknowledged.
    DeliveryFixture f;
    SignSim &silent = f.addSign(simAddress(0), { QStringLiteral("--reply"), QStringLiteral("silent") });
    QVERIFY(f.startSigns());
    const Road r(f, QStringLiteral("manual"));
    DeliveryPath &path = r.path();
    r.setLines({ DeliveryFixture::recipient(QStringLiteral("S1"), refusedAddress(1)),
                 DeliveryFixture::recipient(QStringLiteral("Last"), silent.address()) });
    QStringList results;
    QSignalSpy timedOut(&path.retries(), &RetryCoordinator::masterTimedOut);
    connect(&path, &DeliveryPath::resultPublished, this, [&] { results.append(path.result.text()); });
    r.deliver();
    // First pass judged at 15 s, the retry walk at 20 s: its session to the
    // silent sign is then open and waiting for its close timer.
    QVERIFY(f.advance(26500));
    // Two connections: the first pass plus the retry's.
    QVERIFY(silent.waitForConnections(2));
    QVERIFY(results.isEmpty());
    // Stops the timers of slot 2, the silent sign, so its session can never be judged.
    path.stopSlotTimers(2);
    // Waits at most 200 s of fixture time, in 500 ms steps, for the master time-out to publish.
    for (qint64 waited = 0; results.isEmpty() && waited < 200000; waited += 500)
        QVERIFY(f.advance(500));
    QCOMPARE(results.size(), 1);
    QCOMPARE(timedOut.size(), 1);
    // The session still open when cut off counts as failed along with the refused one, giving 0 of
    // 2.
    QCOMPARE(results.last(),
             QStringLiteral("Failed: %1 (S1), %2 (Last) \u2014 0 of 2 signs have it")
                 .arg(refusedAddress(1), silent.address()));
    // The master time-out leaves no master count behind.
    QVERIFY(path.retries().masterCount() == 0);
}

void TestDeliveryResult::judgementSaysWhy_data()
{
    QTest::addColumn<QString>("road");
    // How the one sign behaves: a simulator's reply mode, "refused" or "deaf".
    QTest::addColumn<QString>("sign");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("reason");
    for (const QString &road : { QStringLiteral("automatic"), QStringLiteral("manual") }) {
        const auto row = [&road](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(road), name) << road;
        };
        row("acknowledged") << QStringLiteral("ok") << int(SignJudgement::Failure::None)
                            << QStringLiteral("acknowledged");
        row("refused") << QStringLiteral("refused") << int(SignJudgement::Failure::Refused)
                       << QStringLiteral("refused");
        row("connection never taken") << QStringLiteral("deaf") << int(SignJudgement::Failure::NoConnection)
                                      << QStringLiteral("no connection within 3 s");
        row("silent") << QStringLiteral("silent") << int(SignJudgement::Failure::NoAnswer)
                      << QStringLiteral("no answer within 15 s");
        row("asks to resend") << QStringLiteral("resend") << int(SignJudgement::Failure::OtherAnswer)
                              << QStringLiteral("answered something else: Resend");
        row("resend and OK in one piece")
            << QStringLiteral("resend-ok") << int(SignJudgement::Failure::OtherAnswer)
            << QStringLiteral("answered something else: Resend OK");
    }
}

void TestDeliveryResult::judgementSaysWhy()
{
    QFETCH(QString, road);
    QFETCH(QString, sign);
    QFETCH(int, failure);
    QFETCH(QString, reason);
    DeliveryFixture f;
    const Road r(f, road);
    // Refused is the default; any simulator or deaf sign replaces this address.
    QString address = refusedAddress(20);
    std::unique_ptr<test::DeafSign> deaf;
    if (sign == QLatin1String("deaf")) {
        address = simAddress(20);
        // The deaf sign is the "connection never taken" case, and the fixture is told that this
        // address will hang.
        deaf = std::make_unique<test::DeafSign>(qPrintable(address));
        QVERIFY(deaf->isOk());
        f.expectHanging(address);
    } else if (sign != QLatin1String("refused")) {
        address = simAddress(21);
        QVERIFY(f.addSign(address, { QStringLiteral("--reply"), sign }).start());
    }
    QSignalSpy judged(&r.path(), &DeliveryPath::signJudged);
    r.setLines({ DeliveryFixture::recipient(QStringLiteral("Lobby"), address) });
    r.deliver();
    // Steps 100 ms at a time for up to 20 s, which covers the 15 s no-answer judgement; the short
    // wait lets socket events through between steps.
    for (qint64 waited = 0; judged.isEmpty() && waited < 20000; waited += 100) {
        QVERIFY(f.advance(100, 100));
        QTest::qWait(2);
    }
    QVERIFY(!judged.isEmpty());
    // Only the first judgement is checked: slot 1 of the first pass, before any retry.
    const auto first = judged.first().at(0).value<SignJudgement>();
    QCOMPARE(first.slot, 1);
    QCOMPARE(first.address, address);
    QCOMPARE(first.description, QStringLiteral("Lobby"));
    QVERIFY(!first.retry);
    QCOMPARE(int(first.failure), failure);
    // acknowledged() must be true exactly when there is no failure.
    QCOMPARE(first.acknowledged(), failure == int(SignJudgement::Failure::None));
    QCOMPARE(first.reasonText(), reason);
}

QTEST_GUILESS_MAIN(TestDeliveryResult)
#include "tst_delivery_result.moc"
