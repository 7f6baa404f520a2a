// The real clock run faster: the program's time and its timers move at the
// same rate, so a whole-program run keeps the order of its waits.
// Only lower bounds on the program's time are checked: a busy machine makes
// real time longer, never shorter.

#include "base/Clock.h"

#include <QProcess>
#include <QtTest>
#include <optional>

using namespace vantrel;

class TestClockRate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rateFromText_data();
    void rateFromText();
    void timersAndReadingsKeepTheRate_data();
    void timersAndReadingsKeepTheRate();
    void programReadsTheRate_data();
    void programReadsTheRate();
};

void TestClockRate::rateFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rate"); // 0: no rate
    QTest::newRow("one") << QStringLiteral("1") << 1;
    QTest::newRow("five") << QStringLiteral("5") << 5;
    QTest::newRow("the most") << QStringLiteral("100") << 100;
    QTest::newRow("leading zero") << QStringLiteral("07") << 7;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    QTest::newRow("above the most") << QStringLiteral("101") << 0;
    QTest::newRow("negative") << QStringLiteral("-5") << 0;
    QTest::newRow("plus sign") << QStringLiteral("+5") << 0;
    QTest::newRow("spaces") << QStringLiteral(" 5 ") << 0;
    QTest::newRow("fraction") << QStringLiteral("2.5") << 0;
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << 0;
    QTest::newRow("word") << QStringLiteral("fast") << 0;
    QTest::newRow("overflow") << QStringLiteral("99999999999999999999") << 0;
}

void TestClockRate::rateFromText()
{
    QFETCH(QString, text);
    QFETCH(int, rate);
    const std::optional<int> read = SystemClock::rateFromText(text);
    QCOMPARE(read.has_value(), rate != 0);
    if (rate != 0)
        QCOMPARE(*read, rate);
}

void TestClockRate::timersAndReadingsKeepTheRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("waitMs"); // of the program's time
    QTest::newRow("real time") << 1 << 300 << 200;
    QTest::newRow("ten times") << 10 << 3000 << 2000;
    // A minute of the program's time in under a second: at the real rate the
    // wait below would give up first.
    QTest::newRow("a hundred times") << 100 << 60000 << 15000;
}

void TestClockRate::timersAndReadingsKeepTheRate()
{
    QFETCH(int, rate);
    QFETCH(int, intervalMs);
    QFETCH(int, waitMs);
    SystemClock clock(rate);
    QCOMPARE(clock.rate(), rate);
    // Whole real milliseconds are all a wait or a timer can take: up to one of
    // them is lost to rounding, which is `rate` ms of the program's time.
    const qint64 slack = rate;

    const QDateTime wallBefore = clock.now();
    const qint64 before = clock.monotonicMs();
    // The test waits in real time; the program's readings move `rate` times as far.
    QTest::qSleep(waitMs / rate);
    QVERIFY2(clock.monotonicMs() - before >= waitMs - slack,
             qPrintable(QString::number(clock.monotonicMs())));
    QVERIFY(wallBefore.msecsTo(clock.now()) >= waitMs - slack);

    QObject owner;
    Timer *once = clock.createTimer(&owner);
    once->setSingleShot(true);
    once->setInterval(intervalMs);
    qint64 firedAt = -1;
    int fired = 0;
    connect(once, &Timer::timeout, &owner, [&] {
        ++fired;
        firedAt = clock.monotonicMs();
    });
    const qint64 started = clock.monotonicMs();
    once->start();
    QCOMPARE(once->interval(), intervalMs);
    QTRY_VERIFY_WITH_TIMEOUT(fired == 1, 20000);
    // Never early by the program's own time.
    QVERIFY2(firedAt - started >= intervalMs - slack, qPrintable(QString::number(firedAt - started)));
    QVERIFY(!once->isActive());
}

void TestClockRate::programReadsTheRate_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("unset") << QString() << 0;
    QTest::newRow("five") << QStringLiteral("5") << 0;
    QTest::newRow("zero") << QStringLiteral("0") << 2;
    QTest::newRow("word") << QStringLiteral("fast") << 2;
}

// A rate the program cannot use stops it at once with the reason, before it
// touches anything.
void TestClockRate::programReadsTheRate()
{
    QFETCH(QString, rate);
    QFETCH(int, exitCode);
    QProcess vantrel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VANTREL_CLOCK_RATE"));
    if (!rate.isEmpty())
        environment.insert(QStringLiteral("VANTREL_CLOCK_RATE"), rate);
    vantrel.setProcessEnvironment(environment);
    vantrel.start(QStringLiteral(VANTREL_BINARY_PATH), { QStringLiteral("--version") });
    QVERIFY(vantrel.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(vantrel.readAllStandardError());
    QCOMPARE(vantrel.exitStatus(), QProcess::NormalExit);
    QVERIFY2(vantrel.exitCode() == exitCode, qPrintable(err));
    const QString reason
        = QStringLiteral("vantrel: VANTREL_CLOCK_RATE '%1' is not a whole number 1..100").arg(rate);
    QCOMPARE(err.startsWith(reason), exitCode != 0);
}

QTEST_GUILESS_MAIN(TestClockRate)
#include "tst_clock_rate.moc"
