// Signs that do not answer (their connection hangs, as when a sign's network
// is gone) hold up none of the others: every connection of a walk is started
// at once, each session sends when its own connection is made, and a pass is
// decided when every one of its sessions has been judged.

#include "DeafSign.h"
#include "DeliveryFixture.h"
#include "SignFarm.h"
#include "SignSim.h"
#include "base/DescriptorLimit.h"
#include "delivery/SignSocket.h"

#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

using namespace vantrel;
using vantrel::test::DeafSign;
using vantrel::test::DeliveryFixture;
using vantrel::test::SignSim;

namespace {

const QString alertItem = QStringLiteral("<ID01><PZ><CB>FIRE Hall 3\r\n<ID01><RPZ>\r\n");
const QString unableLine = QStringLiteral("**ERROR-UNable to make connection.");

QString address(int third, int host)
{
    return QStringLiteral("127.0.%1.%2").arg(third).arg(host);
}

// Starts a delivery of the alert to these recipient lines on one path.
void deliver(DeliveryFixture &f, bool manual, const QStringList &lines)
{
    if (manual) {
        f.sendTo(lines, alertItem);
        return;
    }
    QStringList group = lines;
    group.append(QString());
    f.setList(f.core->automaticList, group);
    f.core->incomingBuffer.append(alertItem);
    f.core->automaticDelivery.dispatchBufferHead();
}

// Descriptors of this process run out until the object ends.
class DescriptorDrought final {
public:
    DescriptorDrought()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit tight = m_saved;
        tight.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, 512);
        m_ok = ::setrlimit(RLIMIT_NOFILE, &tight) == 0;
        for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
            m_fillers.push_back(fd);
        m_ok = m_ok && errno == EMFILE;
    }
    ~DescriptorDrought() { end(); }
    Q_DISABLE_COPY_MOVE(DescriptorDrought)

    bool isOk() const { return m_ok; }
    void end()
    {
        for (const int fd : m_fillers)
            ::close(fd);
        m_fillers.clear();
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }

private:
    rlimit m_saved {};
    std::vector<int> m_fillers;
    bool m_ok = false;
};

} // namespace

class TestDeliveryDeadSigns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void deadSignsFirstInGroupOfTen_data();
    void deadSignsFirstInGroupOfTen();
    void tenDeadAmong250_data();
    void tenDeadAmong250();
    void slowSignGetsPayloadWhenConnected();
    void outOfDescriptors();
};

void TestDeliveryDeadSigns::initTestCase()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    // 250 sessions per path, the signs' ends of them and their listeners.
    QVERIFY(!raiseDescriptorLimit().tooLow());
}

void TestDeliveryDeadSigns::deadSignsFirstInGroupOfTen_data()
{
    QTest::addColumn<bool>("manual");
    QTest::newRow("automatic") << false;
    QTest::newRow("manual") << true;
}

void TestDeliveryDeadSigns::deadSignsFirstInGroupOfTen()
{
    QFETCH(bool, manual);
    std::vector<std::unique_ptr<DeafSign>> dead;
    std::vector<SignSim *> live;
    DeliveryFixture f;
    QStringList lines;
    for (int n = 1; n <= 10; ++n) {
        const QString at = address(7, n);
        lines.append(f.recipient(QStringLiteral("Sign %1").arg(n), at));
        if (n <= 3) {
            dead.push_back(std::make_unique<DeafSign>(qPrintable(at)));
            QVERIFY(dead.back()->isOk());
            f.expectHanging(at);
        } else {
            live.push_back(&f.addSign(at));
        }
    }
    QVERIFY(f.startSigns());
    DeliveryPath &path = manual ? f.core->manualDelivery.path : f.core->automaticDelivery.path;
    QSignalSpy results(&path, &DeliveryPath::resultPublished);
    QSignalSpy timedOut(&path.retries(), &RetryCoordinator::masterTimedOut);
    deliver(f, manual, lines);

    // The walk is over and the seven live signs hold the payload before the clock moves.
    QVERIFY(!path.isWalking());
    for (SignSim *sign : live)
        QVERIFY(sign->waitForReceived(alertItem.toLatin1()));
    QVERIFY(f.waitAcknowledged(path, { 4, 5, 6, 7, 8, 9, 10 }));
    QVERIFY(f.advance(2500));
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), unableLine), 0);

    // At 3 s each dead sign's no-connect line names it, and the log shows the walk in list order.
    QVERIFY(f.advance(500));
    const QString errors = f.core->logs.errorText.text();
    QCOMPARE(f.countLines(errors, unableLine), 3);
    for (int n = 1; n <= 3; ++n)
        QVERIFY(errors.contains(address(7, n) + QStringLiteral("\r\n ") + unableLine));
    const QString status = path.statusLog().text();
    // Newest first: each sign's line above the one before it in the list.
    const qsizetype fourth = status.indexOf(address(7, 4) + QStringLiteral(" - Connected - "));
    qsizetype previous = fourth;
    for (int n = 5; n <= 10; ++n) {
        const qsizetype at = status.indexOf(address(7, n) + QStringLiteral(" - Connected - "));
        QVERIFY2(at >= 0 && at < previous, qPrintable(address(7, n)));
        previous = at;
    }
    QVERIFY(status.indexOf(QStringLiteral(" -  - Not Connected - ")) > fourth);

    // The live signs' close timers fire at 15 s; the pass is decided by the
    // dead signs' at 18 s, and only they are retried.
    QVERIFY(f.advance(14500));
    QCOMPARE(path.retries().retryNumber(), qint16(0));
    QVERIFY(!path.retries().retryTimer()->isActive());
    QVERIFY(f.advance(500));
    QVERIFY(path.retries().retryTimer()->isActive());
    QVERIFY(f.advance(5000));
    QCOMPARE(path.retries().retriedCount(), qint16(3));
    QVERIFY(f.advance(3000));
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), unableLine), 6);
    for (SignSim *sign : live)
        QCOMPARE(sign->connectionCount(), 1);

    // The retried sessions are judged at 41 s and end the delivery: no master time-out.
    QVERIFY(f.advance(14500));
    QCOMPARE(results.size(), 0);
    QVERIFY(f.advance(500));
    QCOMPARE(results.size(), 1);
    QCOMPARE(timedOut.size(), 0);
    QVERIFY(!path.retries().masterTimer()->isActive());
    QStringList missed;
    for (int n = 1; n <= 3; ++n)
        missed.append(address(7, n) + QStringLiteral(" (Sign %1)").arg(n));
    QCOMPARE(path.result.text(),
             QStringLiteral("Failed: ") + missed.join(QStringLiteral(", "))
                 + QStringLiteral(" \u2014 7 of 10 signs have it"));
}

void TestDeliveryDeadSigns::tenDeadAmong250_data()
{
    deadSignsFirstInGroupOfTen_data();
}

void TestDeliveryDeadSigns::tenDeadAmong250()
{
    QFETCH(bool, manual);
    // Every 25th sign's connection hangs; the others are served in this process.
    std::vector<std::unique_ptr<DeafSign>> dead;
    std::vector<uint32_t> liveAddresses;
    std::vector<int> livePositions;
    DeliveryFixture f;
    QStringList lines;
    for (int n = 1; n <= 250; ++n) {
        const QString at = address(9, n);
        lines.append(f.recipient(QStringLiteral("S%1").arg(n), at));
        if (n % 25 == 0) {
            dead.push_back(std::make_unique<DeafSign>(qPrintable(at)));
            QVERIFY(dead.back()->isOk());
            f.expectHanging(at);
        } else {
            liveAddresses.push_back((127u << 24) | (9u << 8) | static_cast<uint32_t>(n));
            livePositions.push_back(n);
        }
    }
    test::SignFarm farm(liveAddresses);
    QVERIFY(farm.isOk());
    DeliveryPath &path = manual ? f.core->manualDelivery.path : f.core->automaticDelivery.path;
    QSignalSpy results(&path, &DeliveryPath::resultPublished);
    QSignalSpy timedOut(&path.retries(), &RetryCoordinator::masterTimedOut);
    deliver(f, manual, lines);

    const auto holding = [&] {
        size_t count = 0;
        for (size_t i = 0; i < liveAddresses.size(); ++i)
            count += farm.received(i) >= alertItem.size() ? 1 : 0;
        return count;
    };
    QTRY_COMPARE(holding(), liveAddresses.size());
    QVERIFY(f.waitAcknowledged(path, QList<int>(livePositions.cbegin(), livePositions.cend())));
    QVERIFY(f.advance(3000));
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), unableLine), 10);
    QVERIFY(f.advance(20000));
    QCOMPARE(path.retries().retriedCount(), qint16(10));
    QVERIFY(f.advance(18000));
    QCOMPARE(results.size(), 1);
    QCOMPARE(timedOut.size(), 0);
    QVERIFY(path.result.text().startsWith(QStringLiteral("Failed: ") + address(9, 25)
                                          + QStringLiteral(" (S25)")));
    QCOMPARE(path.result.text().count(QStringLiteral("127.0.9.")), 10);
}

void TestDeliveryDeadSigns::slowSignGetsPayloadWhenConnected()
{
    DeafSign slow("127.0.7.11");
    QVERIFY(slow.isOk());
    DeliveryFixture f;
    SignSim &other = f.addSign(address(7, 12));
    QVERIFY(f.startSigns());
    f.expectHanging(address(7, 11));
    auto &path = f.core->automaticDelivery.path;
    f.dispatchTo({ address(7, 11), other.address() }, alertItem);
    QVERIFY(other.waitForReceived(alertItem.toLatin1()));

    // The sign makes room at 2.9 s: the connection gets through at its next try.
    QVERIFY(f.advance(2900));
    QVERIFY(slow.wake());
    QTRY_COMPARE_WITH_TIMEOUT(path.socket(1)->state(), QAbstractSocket::ConnectedState, 10000);
    QCOMPARE(QByteArray::fromStdString(slow.receive(static_cast<size_t>(alertItem.size()), 5000)),
             alertItem.toLatin1());
    QCOMPARE(path.waitingSlot(), 0);
    QVERIFY(f.advance(100));
    QVERIFY(!path.record(1).notConnected);
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), unableLine), 0);
    QVERIFY(path.statusLog().text().contains(address(7, 11) + QStringLiteral(" - Connected - ")));

    // Judged 15 s after it connected; it never said "OK".
    QVERIFY(f.advance(14800));
    QVERIFY(!path.record(1).notAcknowledged);
    QVERIFY(f.advance(100));
    QVERIFY(path.record(1).notAcknowledged);
}

void TestDeliveryDeadSigns::outOfDescriptors()
{
    DeliveryFixture f;
    SignSim &sign = f.addSign(address(7, 13));
    QVERIFY(f.startSigns());
    auto &path = f.core->automaticDelivery.path;
    f.setGroup({ sign.address() });
    f.core->incomingBuffer.append(alertItem);
    {
        DescriptorDrought drought;
        QVERIFY(drought.isOk());
        f.core->automaticDelivery.dispatchBufferHead();
        QTRY_VERIFY(path.record(1).notConnected);
    }
    // The workstation is named, not the sign.
    const QString errors = f.core->logs.errorText.text();
    QCOMPARE(f.countLines(errors, QStringLiteral("out of file descriptors")), 1);
    QVERIFY(path.statusLog().text().contains(QStringLiteral("out of file descriptors")));
    QVERIFY(f.advance(3000));
    QCOMPARE(f.countLines(f.core->logs.errorText.text(), unableLine), 0);
    QCOMPARE(sign.connectionCount(), 0);

    // With descriptors back, the retry delivers the alert: nothing is lost.
    QVERIFY(f.advance(17000));
    QVERIFY(sign.waitForReceived(alertItem.toLatin1()));
    QVERIFY(f.waitAcknowledged(path, { 1 }));
}

QTEST_GUILESS_MAIN(TestDeliveryDeadSigns)
#include "tst_delivery_deadsigns.moc"
