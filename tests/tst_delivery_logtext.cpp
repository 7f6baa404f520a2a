// The logs of a walk, character for character: which lines, in which order,
// with which words, whatever is done to make the walk faster.

#include "DeliveryFixture.h"
#include "SignSim.h"
#include "delivery/SignSocket.h"
#include "logs/StatusLog.h"

#include <QTest>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::SignSim;

namespace {

// The alert holds two CR LF line ends, so in the expected logs it spans three entries: the command
// line, "<ID01><RPZ>" and an empty entry.
const QString alertItem = QStringLiteral("<ID01><PZ><CB>FIRE Hall 3\r\n<ID01><RPZ>\r\n");

// Maps a position in the group (1 to 3) to the loopback address its simulated sign listens on.
QString signAddress(int position)
{
    return QStringLiteral("127.0.3.%1").arg(10 + position);
}

} // namespace

// One data-driven test whose three rows differ only in which of the three signs refuses the
// connection.
class TestDeliveryLogText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walkToThreeSigns_data();
    // Runs one walk to the three signs, then compares the status, replies, errors and second-view
    // texts whole against the row's expected lines.
    void walkToThreeSigns();

private:
    // The expected text: lines joined by CR LF, "{tN}" the time stamp N seconds
    // after the start, "{n}" the address of the sign at position n.
    static QString expand(const QStringList &lines, const QDateTime &start);
    // Names the first line that differs before the texts are compared whole.
    static void checkText(const QString &log, const QString &actual, const QString &expected);
};

void TestDeliveryLogText::checkText(const QString &log, const QString &actual, const QString &expected)
{
    // Both texts are split on CR LF, the same separator expand() joins with. Entries therefore
    // line up one to one with the lines in the data table.
    const QStringList got = actual.split(QStringLiteral("\r\n"));
    const QStringList want = expected.split(QStringLiteral("\r\n"));
    // Only the common length is compared line by line. A text that is longer or shorter but
    // matches up to there falls through to the whole-text check below.
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i) {
        if (got.at(i) != want.at(i))
            QFAIL(qPrintable(QStringLiteral("%1 line %2: \"%3\", expected \"%4\"")
                                 .arg(log)
                                 .arg(i + 1)
                                 .arg(got.at(i), want.at(i))));
    }
    // Catches differences in line count, which the loop above cannot see.
    QVERIFY2(actual == expected, qPrintable(log));
}

QString TestDeliveryLogText::expand(const QStringList &lines, const QDateTime &start)
{
    // Each trailing empty entry in a data row adds one more CR LF to the end of the expected text.
    QString text = lines.join(QStringLiteral("\r\n"));
    // Covers "{t0}" to "{t30}", which is enough for the 26.5 s the walk is advanced. The closing
    // brace keeps "{t2}" from matching inside "{t26}". For example, "{t23}" becomes
    // logTimeStamp(start + 23 s).
    for (int seconds = 0; seconds <= 30; ++seconds)
        text.replace(QStringLiteral("{t%1}").arg(seconds), logTimeStamp(start.addSecs(seconds)));
    // Runs after the time stamps, so only the bare "{n}" address markers are left to replace.
    for (int position = 1; position <= 3; ++position)
        text.replace(QStringLiteral("{%1}").arg(position), signAddress(position));
    return text;
}

// refusing is the position of the sign started with --refuse. The three lists are the expected
// lines of the status, replies and error logs, with the latest time stamps first, as the rows
// show.
void TestDeliveryLogText::walkToThreeSigns_data()
{
    QTest::addColumn<int>("refusing");
    QTest::addColumn<QStringList>("status");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("errors");
    // With the first sign refusing, the rows show no other sign connected at t0. The other two are
    // opened at t3, after the refusal is judged, and reopened at t26.
    QTest::newRow("first refuses")
        << 1
        << QStringList {
               "{t26} - {3} - Connected - ",
               "{t26} {3} Default Closed",
               "{t26} {3} Default Closed",
               "{t26} - {2} - Connected - ",
               "{t26} {2} Default Closed",
               "{t26} {2} Default Closed",
               "{t26} -  - Not Connected - ",
               "{t26}  Error",
               "{t26} -  - <ID01><PZ><CB>FIRE Hall 3",
               "<ID01><RPZ>",
               "",
               "{t26}  Error",
               "{t26}  Error",
               "{t26} {1}",
               " **ERROR-**ERROR-UNable to make connection.",
               "{t23}  Error",
               "{t23}  Default Closed",
               "{t3} - {3}",
               " - OK",
               "{t3} - {2}",
               " - OK",
               "{t3} - {3} - Connected - ",
               "{t3} {3} Connected",
               "{t3} - {3} - <ID01><PZ><CB>FIRE Hall 3",
               "<ID01><RPZ>",
               "",
               "{t3} {3} Connected",
               "{t3} {3} Connected",
               "{t3}  Default Closed",
               "{t3} - {2} - Connected - ",
               "{t3} {2} Connected",
               "{t3} - {2} - <ID01><PZ><CB>FIRE Hall 3",
               "<ID01><RPZ>",
               "",
               "{t3} {2} Connected",
               "{t3} {2} Connected",
               "{t3}  Default Closed",
               "{t3} -  - Not Connected - ",
               "{t3}  Error",
               "{t3} -  - <ID01><PZ><CB>FIRE Hall 3",
               "<ID01><RPZ>",
               "",
               "{t3}  Error",
               "{t3}  Error",
               "{t3} {1}",
               " **ERROR-**ERROR-UNable to make connection.",
               "{t0}  Error",
               "{t0}  Default Closed",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
           }
        << QStringList {
               "{t3} - {3} - OK - ",
               "{t3} - {2} - OK - ",
               "",
               "",
               "",
           }
        << QStringList {
               "{t26} {1}",
               " **ERROR-UNable to make connection.",
               "{t3} {1}",
               " **ERROR-UNable to make connection.",
               "",
           };
    // With the middle sign refusing, sign 1 is sent to at t0 before the walk stops. Sign 3 follows
    // at t3.
    QTest::newRow("middle refuses")
        << 2
        << QStringList {
               "{t26} - {3} - Connected - ",
               "{t26} {3} Default Closed",
               "{t26} {3} Default Closed",
               "{t26} -  - Not Connected - ",
               "{t26}  Error",
               "{t26} -  - <ID01><PZ><CB>FIRE Hall 3",
               "<ID01><RPZ>",
               "",
               "{t26}  Error",
               "{t26}  Error",
               "{t26} {2}",
               " **ERROR-**ERROR-UNable to make connection.",
               "{t23}  Error",
               "{t23}  Default Closed",
               "{t23} - {1} - Connected - ",
               "{t23} {1} Default Closed",
               "{t23} {1} Default Closed",
               "{t3} - {3}",
               " - OK",
               "{t3} - {3} - Connected - ",
               "{t3} {3} Connected",
               "{t3} - {3} - <ID01><PZ><CB>FIRE Hall 3",
               "<ID01><RPZ>",
               "",
               "{t3} {3} Connected",
               "{t3} {3} Connected",
               "{t3}  Default Closed",
               "{t3} -  - Not Connected - ",
               "{t3}  Error",
               "{t3} -  - <ID01><PZ><CB>FIRE Hall 3",
               "<ID01><RPZ>",
               "",
               "{t3}  Error",
               "{t3}  Error",
               "{t3} {2}",
               " **ERROR-**ERROR-UNable to make connection.",
               "{t0} - {1}",
               " - OK",
               "{t0}  Error",
               "{t0}  Default Closed",
               "{t0} - {1} - Connected - ",
               "{t0} {1} Connected",
               "{t0} - {1} - <ID01><PZ><CB>FIRE Hall 3",
               "<ID01><RPZ>",
               "",
               "{t0} {1} Connected",
               "{t0} {1} Connected",
               "{t0}  Default Closed",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
           }
        << QStringList {
               "{t3} - {3} - OK - ",
               "{t0} - {1} - OK - ",
               "",
               "",
               "",
           }
        << QStringList {
               "{t26} {2}",
               " **ERROR-UNable to make connection.",
               "{t3} {2}",
               " **ERROR-UNable to make connection.",
               "",
           };
    // With the last sign refusing, signs 1 and 2 are both sent to at t0. Only the refused slot
    // appears at t3 and t26.
    QTest::newRow("last refuses")
        << 3
        << QStringList {
               "{t26} -  - Not Connected - ",
               "{t26}  Error",
               "{t26} -  - <ID01><PZ><CB>FIRE Hall 3",
               "<ID01><RPZ>",
               "",
               "{t26}  Error",
               "{t26}  Error",
               "{t26} {3}",
               " **ERROR-**ERROR-UNable to make connection.",
               "{t23}  Error",
               "{t23}  Default Closed",
               "{t23} - {2} - Connected - ",
               "{t23} {2} Default Closed",
               "{t23} {2} Default Closed",
               "{t23} - {1} - Connected - ",
               "{t23} {1} Default Closed",
               "{t23} {1} Default Closed",
               "{t3} -  - Not Connected - ",
               "{t3}  Error",
               "{t3} -  - <ID01><PZ><CB>FIRE Hall 3",
               "<ID01><RPZ>",
               "",
               "{t3}  Error",
               "{t3}  Error",
               "{t3} {3}",
               " **ERROR-**ERROR-UNable to make connection.",
               "{t0} - {2}",
               " - OK",
               "{t0} - {1}",
               " - OK",
               "{t0}  Error",
               "{t0}  Default Closed",
               "{t0} - {2} - Connected - ",
               "{t0} {2} Connected",
               "{t0} - {2} - <ID01><PZ><CB>FIRE Hall 3",
               "<ID01><RPZ>",
               "",
               "{t0} {2} Connected",
               "{t0} {2} Connected",
               "{t0}  Default Closed",
               "{t0} - {1} - Connected - ",
               "{t0} {1} Connected",
               "{t0} - {1} - <ID01><PZ><CB>FIRE Hall 3",
               "<ID01><RPZ>",
               "",
               "{t0} {1} Connected",
               "{t0} {1} Connected",
               "{t0}  Default Closed",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
               "",
           }
        << QStringList {
               "{t0} - {2} - OK - ",
               "{t0} - {1} - OK - ",
               "",
               "",
               "",
           }
        << QStringList {
               "{t26} {3}",
               " **ERROR-UNable to make connection.",
               "{t3} {3}",
               " **ERROR-UNable to make connection.",
               "",
           };
}

void TestDeliveryLogText::walkToThreeSigns()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    // The other kind reports its connection only from the event loop, which
    // adds state lines of its own.
    if (QLatin1String(SignSocketMaker::kind()) != QLatin1String("epoll"))
        QSKIP("the texts are those of the epoll sign sockets");
    QFETCH(int, refusing);
    QFETCH(QStringList, status);
    QFETCH(QStringList, replies);
    QFETCH(QStringList, errors);

    // Each simulator is held by pointer and stays alive until the test ends, so the signs keep
    // listening through the whole walk and its retries.
    std::vector<std::unique_ptr<SignSim>> signs;
    // The refusing position gets --refuse. The others get delays of 0, 150 or 300 ms, depending on
    // position.
    for (int position = 1; position <= 3; ++position) {
        // Each sign answers a little later than the one before it, so the
        // replies of signs walked back to back come in list order.
        const QStringList options = position == refusing
            ? QStringList { QStringLiteral("--refuse") }
            : QStringList { QStringLiteral("--delay"), QString::number(150 * (position - 1)) };
        // Each sign is started before the fixture exists, so every address is already listening or
        // refusing when the walk begins.
        signs.push_back(std::make_unique<SignSim>(signAddress(position), options));
        QVERIFY(signs.back()->start());
    }
    DeliveryFixture f;
    // The fixture's clock time before the dispatch is the zero for every "{tN}" marker.
    const QDateTime start = f.clock.now();
    auto &path = f.core->automaticDelivery.path;
    // The group order sets the walk order, and so the meaning of "{1}" to "{3}".
    f.setGroup({ signAddress(1), signAddress(2), signAddress(3) });
    f.core->incomingBuffer.append(alertItem);
    // The item is put in the incoming buffer first and then dispatched directly, with no serial
    // receive involved.
    f.core->automaticDelivery.dispatchBufferHead();

    // Every reply is in before time moves on, so the order of the lines is fixed.
    QTRY_COMPARE(path.waitingSlot(), refusing);
    // A walk that waits has written what it did so far, and the indicator
    // shows the state it waits in.
    QCOMPARE(f.countLines(f.core->logs.autoStatus.text(), QStringLiteral(" - Connected - ")), refusing - 1);
    // Only the signs before the refusing one have been connected and sent the alert. For refusing
    // 3 that is two lines of each kind.
    QCOMPARE(f.countLines(f.core->logs.autoStatus.text(), QStringLiteral(" - <ID01><PZ><CB>FIRE Hall 3")),
             refusing - 1);
    // While the walk waits on the refused slot, the indicator shows "Error".
    QCOMPARE(path.indicator.text(), QStringLiteral("Error"));
    // Replies come in on real sockets, so they are polled for without moving virtual time.
    QTRY_COMPARE(f.countLines(f.core->logs.autoReplies.text(), QStringLiteral(" - OK - ")), refusing - 1);
    // Three virtual seconds judge the refused connection, which the data shows as the "{t3}" error
    // lines. The walk then continues with any later signs.
    QVERIFY(f.advance(3000));
    QTRY_VERIFY(!path.isWalking());
    // Both accepting signs have replied by now, whichever position refused.
    QTRY_COMPARE(f.countLines(f.core->logs.autoReplies.text(), QStringLiteral(" - OK - ")), 2);
    // The close timers judge every session, the retry walk reopens the one
    // that refused, and its no-connect timer gives it up.
    QVERIFY(f.advance(23500));
    // 3 s + 23.5 s brings virtual time to 26.5 s, past the "{t26}" retry lines in every row.
    QTRY_VERIFY(!path.isWalking());

    const Logs &logs = f.core->logs;
    // Each log is compared against its own list, and each failure names the log.
    checkText(QStringLiteral("status"), logs.autoStatus.text(), expand(status, start));
    checkText(QStringLiteral("replies"), logs.autoReplies.text(), expand(replies, start));
    checkText(QStringLiteral("errors"), logs.errorText.text(), expand(errors, start));
    // The second view follows the log at its session and no-connect lines.
    checkText(QStringLiteral("second view"), logs.autoStatusSecondView.text(), expand(status, start));
}

// Runs the test class with a non-GUI application object, which the event-driven sockets and timers
// need.
QTEST_GUILESS_MAIN(TestDeliveryLogText)
#include "tst_delivery_logtext.moc"
