/*
 * Tests PortAlarm on a ManualClock: the text durationText makes from a count of seconds, the red
 * banner raised while a watched receive port is not open, and the moment since() hands to
 * RelayStatus for the health JSON and status page. raisedWhileNotOpen runs each data row as a
 * script of steps that set the port's state, move the clock and check the banner, so a row reads
 * as a timeline of one outage or more.
 */
#include "app/PortAlarm.h"
#include "app/RelayStatus.h"
#include "app/StatusReport.h"
#include "base/Clock.h"
#include "serial/CommPort.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using State = SerialLink::PortState;

class TestPortAlarm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void durationText_data();
    void durationText();
    void raisedWhileNotOpen_data();
    void raisedWhileNotOpen();
    void statusOutputSaysSinceWhen();
};

void TestPortAlarm::durationText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    // Under a minute only seconds are shown, under an hour minutes with two-digit seconds, and
    // from an hour on hours with two-digit minutes with the seconds dropped, so 3725 s shows "1 h
    // 02 min"; a negative count shows "0 s".
    QTest::newRow("none") << 0 << "0 s";
    QTest::newRow("last second before a minute") << 59 << "59 s";
    QTest::newRow("a minute") << 60 << "1 min 00 s";
    QTest::newRow("minutes and seconds") << 125 << "2 min 05 s";
    QTest::newRow("last second before an hour") << 3599 << "59 min 59 s";
    QTest::newRow("an hour") << 3600 << "1 h 00 min";
    QTest::newRow("hours and minutes") << 3725 << "1 h 02 min";
    QTest::newRow("a day") << 86400 << "24 h 00 min";
    QTest::newRow("a clock set back") << -5 << "0 s";
}

void TestPortAlarm::durationText()
{
    QFETCH(int, seconds);
    QTEST(PortAlarm::durationText(seconds), "text");
}

void TestPortAlarm::raisedWhileNotOpen_data()
{
    // Steps: "watch", "open", "failing", "closed", "port:N", "wait:ms", then what
    // the banner shows: "banner:-" hidden, else its text after "banner:".
    QTest::addColumn<QStringList>("steps");
    // Port 1 in the text is index 0 for deviceName.
    const QString gone = "banner:NO ALERTS CAN BE RECEIVED: receive port Port 1 (" + CommPort::deviceName(0)
        + ") has been gone for ";
    const QString closed = "banner:NO ALERTS CAN BE RECEIVED: receive port Port 1 (" + CommPort::deviceName(0)
        + ") has been closed for ";
    // A port closed before watch is called raises nothing.
    QTest::newRow("closed during the splash second is no alarm")
        << QStringList { "closed", "wait:900", "banner:-", "open", "watch", "banner:-" };
    // The closed time counts from watch, not from when the clock started, so 5000 ms before watch
    // still shows 0 s.
    QTest::newRow("never opened at start: closed from then on")
        << QStringList { "wait:5000", "watch", closed + "0 s.", "wait:3000", closed + "3 s." };
    // Whole seconds only: 999 ms still shows 0 s, the next millisecond 1 s, and 124000 ms more
    // makes 125 s, shown as 2 min 05 s.
    QTest::newRow("device gone, counted by the clock, then back")
        << QStringList { "watch",   "open",        "wait:60000",  "banner:-",
                         "failing", gone + "0 s.", "wait:999",    gone + "0 s.",
                         "wait:1",  gone + "1 s.", "wait:124000", gone + "2 min 05 s.",
                         "open",    "banner:-",    "wait:5000",   "banner:-" };
    // Going from closed to failing keeps the outage's start: only the word changes, and the count
    // goes on from 2 s.
    QTest::newRow("closed by the program, then failing: one outage")
        << QStringList { "watch",   "open",        "closed",    "wait:2000",  closed + "2 s.",
                         "failing", gone + "2 s.", "wait:1000", gone + "3 s." };
    QTest::newRow("another port named")
        << QStringList { "watch", "open", "port:4", "failing",
                         "banner:NO ALERTS CAN BE RECEIVED: receive port Port 4 (" + CommPort::deviceName(3)
                             + ") has been gone for 0 s." };
    // After the port was open again, a new failure counts from 0 s, not from the first outage's 10
    // s.
    QTest::newRow("a second outage counts from its own start")
        << QStringList { "watch", "failing", "wait:10000", "open", "wait:20000", "failing", gone + "0 s." };
}

void TestPortAlarm::raisedWhileNotOpen()
{
    QFETCH(QStringList, steps);
    ManualClock clock;
    PortAlarm alarm(clock);
    int port = 0;
    State state = State::Closed;
    for (const QString &step : steps) {
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        // section from index 1 takes everything after the first colon, so banner text holding
        // colons stays whole.
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("watch"))
            alarm.watch();
        else if (verb == QLatin1String("open"))
            alarm.setPort(port, state = State::Open);
        else if (verb == QLatin1String("failing"))
            alarm.setPort(port, state = State::Failing);
        else if (verb == QLatin1String("closed"))
            alarm.setPort(port, state = State::Closed);
        else if (verb == QLatin1String("port"))
            port = arg.toInt() - 1;
        else if (verb == QLatin1String("wait"))
            clock.advance(arg.toInt());
        else if (verb == QLatin1String("banner")) {
            const bool shown = arg != QLatin1String("-");
            QVERIFY2(alarm.banner.isVisible() == shown, qPrintable(step));
            QCOMPARE(alarm.isRaised(), shown);
            // since() is valid only while the alarm is raised.
            QCOMPARE(alarm.since().isValid(), shown);
            if (shown) {
                QCOMPARE(alarm.banner.text(), arg);
                QCOMPARE(alarm.banner.color(), StatusColor::Red);
            }
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }
}

void TestPortAlarm::statusOutputSaysSinceWhen()
{
    ManualClock clock;
    PortAlarm alarm(clock);
    RelayStatus status;
    // Each change of the alarm passes its since() into the status.
    connect(&alarm, &PortAlarm::changed, &status, [&] { status.setPortNotOpenSince(alarm.since()); });
    alarm.watch();
    alarm.setPort(0, State::Open);
    status.setPort(0, State::Open);
    QVERIFY(!StatusReport::healthJson(status, clock.now())["port"].toObject().contains("notOpenSince"));

    const QDateTime lost = clock.now();
    alarm.setPort(0, State::Failing);
    status.setPort(0, State::Failing);
    clock.advance(125000);
    const QJsonObject port = StatusReport::healthJson(status, clock.now())["port"].toObject();
    QCOMPARE(port["state"].toString(), QStringLiteral("failing"));
    // The 125000 ms advance shows as 125 seconds not open.
    QCOMPARE(port["secondsNotOpen"].toDouble(), 125.0);
    // The moment the port began failing, in UTC ISO form.
    QCOMPARE(port["notOpenSince"].toString(), lost.toUTC().toString(Qt::ISODate));
    const QByteArray page = StatusReport::page(status, clock.now());
    QVERIFY2(page.contains("Port 1: failing, not open since "), page.constData());

    alarm.setPort(0, State::Open);
    status.setPort(0, State::Open);
    // Once the port is open, the health JSON has no notOpenSince key again.
    QVERIFY(!StatusReport::healthJson(status, clock.now())["port"].toObject().contains("notOpenSince"));
}

QTEST_GUILESS_MAIN(TestPortAlarm)
#include "tst_port_alarm.moc"
