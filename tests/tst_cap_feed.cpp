// CAP feeds polled from a real HTTP server on loopback (Python's http.server):
// an Atom feed whose entries hold or link alerts, the feed's area codes, the
// conditional request that finds nothing new, and a feed that stops answering
// and comes back, said once each way, asked again after a growing pause.

#include "CapSample.h"
#include "PushedCore.h"
#include "TestRoot.h"
#include "app/CommissionCheck.h"
#include "base/Clock.h"
#include "cap/CapFeedPoller.h"
#include "cap/CapIntake.h"
#include "queue/IncomingBuffer.h"
#include "queue/QueueJournal.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace vantrel;
using vantrel::test::CapSample;

namespace {

// Path used both to run the feed server and, in initTestCase, to check that http.server can be
// imported; the whole test is skipped when that check fails.
const QString python = QStringLiteral("/usr/bin/python3");
// Every server, port probe, closed port and test certificate here uses this one loopback address,
// so the certificate's name and the URLs agree.
const QString address = QStringLiteral("127.0.42.1");

// Listening on port 0 lets the system pick an unused port. The number is read back, and the probe
// closes when it leaves scope, so the Python server can bind that port.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(address), 0);
    return probe.serverPort();
}

// python3 -m http.server on a folder of its own; stopped and started again on the same port.
class FeedServer {
public:
    // The port is chosen once and kept for the object's life. A stop() followed by start()
    // therefore serves on the same URL the poller already holds.
    FeedServer()
        : m_port(freePort())
    {
    }
    // Kills a running server, so a test that returns early on a failed check leaves no Python
    // process behind.
    ~FeedServer() { stop(); }
    Q_DISABLE_COPY_MOVE(FeedServer)

    // Over TLS with this certificate and key when given.
    bool start(const QString &certificate = QString(), const QString &key = QString())
    {
        // Counts the banners already logged. After a restart the log still holds the first run's
        // banner, so only a rising count shows that the new process has bound the port.
        const qsizetype before = log().count("Serving HTTP");
        // Merged so that the request lines http.server writes to stderr reach log() together with
        // the banner.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // With -u and flush the banner arrives as soon as the socket is bound. The arguments
        // arrive as sys.argv[1:6], and an empty certificate and key leave the server on plain
        // HTTP.
        m_process.start(python,
                        { QStringLiteral("-u"), QStringLiteral("-c"), QStringLiteral(R"(
import functools, http.server, ssl, sys
address, port, folder, certificate, key = sys.argv[1:6]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
server = http.server.ThreadingHTTPServer((address, int(port)), handler)
if certificate:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print("Serving HTTP", flush=True)
server.serve_forever()
)"),
                          address, QString::number(m_port), m_dir.path(), certificate, key });
        // Waits up to 10 s and returns false when no new banner comes, for example when the port
        // cannot be bound.
        return QTest::qWaitFor([&] { return log().count("Serving HTTP") > before; }, 10000);
    }
    void stop()
    {
        // Stopping a server that was never started, or is already stopped, does nothing; the
        // destructor relies on this.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Killed outright, so the next poll finds the port closed, which is the failing feed the
        // tests want.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Writes into the served folder. A file that cannot be opened is silently not written, and the
    // test then fails on what the server serves.
    void put(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(bytes);
        // Flushed before the time is set, so no buffered write at close moves the time again.
        // Worked: the first put is dated now plus 10 s, the second now plus 20 s.
        file.flush();
        // Each version a later second, or a conditional request could not tell them apart.
        file.setFileTime(QDateTime::currentDateTime().addSecs(++m_versions * 10),
                         QFileDevice::FileModificationTime);
    }
    QString url(const QString &name, const QString &scheme = QStringLiteral("http")) const
    {
        return QStringLiteral("%1://%2:%3/%4").arg(scheme, address).arg(m_port).arg(name);
    }
    // Everything it logged, requests included ("GET /feed.xml HTTP/1.1" 200).
    QByteArray log()
    {
        // readAll drains the process, so output is appended to m_log and kept. Counts over the log
        // therefore span every run of the server, restarts included.
        if (m_process.isOpen())
            m_log += m_process.readAll();
        return m_log;
    }

private:
    // Served folder, removed together with the object.
    QTemporaryDir m_dir;
    QProcess m_process;
    // All output read so far, across every start.
    QByteArray m_log;
    quint16 m_port;
    // Number of puts so far; it sets how far ahead each file's modification time goes.
    int m_versions = 0;
};

// All entries share one id and one updated time. The test below still expects two alerts queued
// from one feed, so entries are not told apart by these fields.
QByteArray atomFeed(const QList<QByteArray> &entries)
{
    QByteArray feed
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">"
          "<title>Lake County alerts</title><id>urn:lake</id><updated>2026-12-14T10:00:00Z</updated>";
    for (const QByteArray &entry : entries)
        feed += "<entry><id>urn:entry</id><title>alert</title><updated>2026-12-14T10:00:00Z</updated>" + entry
            + "</entry>";
    return feed + "</feed>\n";
}

QByteArray inlineEntry(const CapSample &sample)
{
    QByteArray xml = sample.xml();
    // Drops everything before the alert element, the XML declaration included, because a
    // declaration may only open a document and cannot sit inside content.
    xml = xml.mid(xml.indexOf("<alert"));
    return "<content type=\"text/xml\">" + xml + "</content>";
}

// Changes only the first info block. Everything else keeps CapSample's defaults, among them the
// instruction that command() expects.
CapSample sample(const char *identifier, const char *headline, const char *geocode)
{
    CapSample s;
    s.identifier = QLatin1String(identifier);
    s.infos[0].headline = QLatin1String(headline);
    s.infos[0].geocodes = { QLatin1String(geocode) };
    return s;
}

// The command queued for a default-severity sample with this headline. Example: "Flood Warning"
// gives the text "Flood Warning: Take shelter now." before the closing line.
QString command(const char *headline)
{
    return QStringLiteral("<ID01><PZ><CC>") + QLatin1String(headline)
        + QStringLiteral(": Take shelter now.\r\n<ID01><RPZ>\r\n");
}

// Members are built in declaration order: clock, buffer and root come before the intake that uses
// them, the intake before the poller, and the poller before the spies on it.
struct Polling {
    // Made before any alert is taken, since the intake keeps its list of taken alerts in
    // MV/MVCapSeen1.txt.
    Polling() { QDir(root.path()).mkpath(QStringLiteral("MV")); }
    // Polls the feed of this line ("URL;seconds;codes*") once; false when the
    // line is not taken or the poll does not end.
    bool firstPoll(const QString &line)
    {
        // setFeeds returns the problems it found in the text; any problem counts as the line not
        // being taken.
        if (!poller.setFeeds(line).isEmpty())
            return false;
        poller.start();
        // Waits up to 15 s for the first pollEnded.
        return QTest::qWaitFor([&] { return ended.size() == 1; }, 15000);
    }
    // Moves time on by `seconds` and waits for the poll that brings.
    bool pollAfter(int seconds)
    {
        const qsizetype before = ended.size();
        // The poller times its polls by this manual clock, so advancing it stands in for waiting.
        // The LL keeps seconds times 1000 in 64 bits.
        clock.advance(seconds * 1000LL);
        return QTest::qWaitFor([&] { return ended.size() > before; }, 15000);
    }
    ManualClock clock;
    IncomingBuffer buffer;
    test::TestRoot root;
    CapIntake intake { clock, buffer, root.file(QStringLiteral("MV/MVCapSeen1.txt")) };
    CapFeedPoller poller { intake, clock };
    // Spies count signals from their construction on, so every count in the tests includes the
    // first poll.
    QSignalSpy ended { &poller, &CapFeedPoller::pollEnded };
    QSignalSpy errors { &poller, &CapFeedPoller::errorLine };
    QSignalSpy status { &poller, &CapFeedPoller::statusLine };
    QSignalSpy intakeLines { &intake, &CapIntake::statusLine };
};

} // namespace

class TestCapFeed : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void feedLines_data();
    void feedLines();
    void feedEntriesQueuedOnceAndFailureSaidOnce();
    void singleAlertAsFeed();
    void checkReportsTokenAndFeeds();
    void alertNotKeptIsAskedForAgain();
    void oversizedEntryIsNotRead();
    void feedFileIsReadByTheProgramsWiring();
    void httpsFeedIsTakenOnlyFromATrustedServer();
};

void TestCapFeed::initTestCase()
{
    // Exit code 0 only when python3 runs and can import http.server.
    if (QProcess::execute(python, { QStringLiteral("-c"), QStringLiteral("import http.server") }) != 0)
        QSKIP("python3 with http.server is needed for the feed server");
}

void TestCapFeed::feedLines_data()
{
    // Feed file text, one "URL;seconds;codes*" per line, with CRLF line ends.
    QTest::addColumn<QString>("text");
    // "url seconds codes" per feed taken.
    QTest::addColumn<QStringList>("feeds");
    // How many lines are said to be wrong.
    QTest::addColumn<int>("problems");
    // Example: the codes after the second semicolon are split at commas and the trailing star
    // dropped, giving "039085|039035" once joined.
    QTest::newRow("codes, star at the end") << "http://a.example/feed;60;039085,039035*\r\n"
                                            << QStringList { "http://a.example/feed 60 039085|039035" } << 0;
    // With no codes the joined list is empty, which leaves a trailing space; the star is optional,
    // as the next row shows.
    QTest::newRow("no codes") << "https://b.example/cap.xml;300;*\r\n"
                              << QStringList { "https://b.example/cap.xml 300 " } << 0;
    QTest::newRow("no codes, no star") << "https://b.example/cap.xml;300\r\n"
                                       << QStringList { "https://b.example/cap.xml 300 " } << 0;
    // Blank lines and lines opening with # are neither taken nor said.
    QTest::newRow("blank lines and comments") << "\r\n# state feed\r\nhttp://a.example/f;10;1*\r\n\r\n"
                                              << QStringList { "http://a.example/f 10 1" } << 0;
    // The refused ftp line does not stop the http line after it from being taken.
    QTest::newRow("not http") << "ftp://a.example/feed;60;*\r\nhttp://a.example/f;10;*\r\n"
                              << QStringList { "http://a.example/f 10 " } << 1;
    // An empty interval and a non-numeric one: two lines, two problems, no feed taken.
    QTest::newRow("no interval") << "http://a.example/feed;;*\r\nhttp://a.example/feed;soon;*\r\n"
                                 << QStringList() << 2;
    // An interval of zero is refused like a missing one.
    QTest::newRow("zero interval") << "http://a.example/feed;0;*\r\n" << QStringList() << 1;
}

void TestCapFeed::feedLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, feeds);
    QFETCH(int, problems);
    QStringList said;
    QStringList taken;
    // readFeeds is static; it appends one message to said for each refused line.
    for (const CapFeedPoller::Feed &feed : CapFeedPoller::readFeeds(text, &said))
        taken.append(feed.url.toString() + QLatin1Char(' ') + QString::number(feed.seconds) + QLatin1Char(' ')
                     + feed.codes.join(QLatin1Char('|')));
    QCOMPARE(taken, feeds);
    QCOMPARE(said.size(), problems);
}

void TestCapFeed::feedEntriesQueuedOnceAndFailureSaidOnce()
{
    FeedServer server;
    // Written first, and so dated earlier than feed.xml, which links to it by name.
    server.put(QStringLiteral("alert2.xml"), sample("LK-2", "Flood Warning", "039085").xml());
    server.put(QStringLiteral("feed.xml"),
               atomFeed({ inlineEntry(sample("LK-1", "Tornado Warning", "039085")),
                          "<link rel=\"alternate\" type=\"application/cap+xml\" href=\"alert2.xml\"/>",
                          inlineEntry(sample("OTHER-1", "Ice Warning", "039035")) }));
    QVERIFY(server.start());
    Polling p;
    // The code 039085 keeps only alerts whose areas include it, which leaves OTHER-1, coded
    // 039035, out.
    QVERIFY(p.firstPoll(server.url(QStringLiteral("feed.xml")) + QStringLiteral(";60;039085*\r\n")));

    // Two of the three: the third is for another county.
    QCOMPARE(p.buffer.items(), (QStringList { command("Tornado Warning"), command("Flood Warning") }));
    QStringList lines;
    // Lines from the intake's own status signal, not the poller's, hold the per-alert results.
    for (const QList<QVariant> &line : p.intakeLines)
        lines.append(line.at(0).toString());
    QCOMPARE(lines.filter(QStringLiteral("CAP alert queued")).size(), 2);
    QCOMPARE(lines.filter(QStringLiteral("OTHER-1): none of its areas is in the feed's codes.")).size(), 1);
    // An alert outside the area is a status line, not an error.
    QCOMPARE(p.errors.size(), 0);
    // pauseSeconds(0) is the first feed's wait; while the feed answers it equals the 60 s of its
    // line.
    QCOMPARE(p.poller.pauseSeconds(0), 60);

    // The next poll asks with the date it was given: nothing new, nothing fetched again.
    QVERIFY(p.pollAfter(60));
    QCOMPARE(p.buffer.count(), 2);
    // The conditional GET for the feed was answered 304.
    QCOMPARE(server.log().count("GET /feed.xml HTTP/1.1\" 304"), 1);
    // alert2.xml was fetched by the first poll only, since the unchanged feed is not read again.
    QCOMPARE(server.log().count("GET /alert2.xml"), 1);
    // results() counts polls by outcome: one ok and one not_modified so far.
    QCOMPARE(p.poller.results().value(QStringLiteral("ok")), 1U);
    QCOMPARE(p.poller.results().value(QStringLiteral("not_modified")), 1U);

    // The server goes: one error line, and the pause grows to eight intervals.
    server.stop();
    // The poll at 60 s meets a closed port and counts as one failed poll.
    QVERIFY(p.pollAfter(60));
    QCOMPARE(p.errors.size(), 1);
    // Only the head is checked; the failure text after "fails: " comes from the network layer.
    QVERIFY2(p.errors.at(0).at(0).toString().startsWith(QStringLiteral("**ERROR-CAP feed ")
                                                        + server.url(QStringLiteral("feed.xml"))
                                                        + QStringLiteral(" fails: ")),
             qPrintable(p.errors.at(0).at(0).toString()));
    // Worked: after the first failure the pause is 120 s. Each further failure doubles it to 240,
    // then 480, where it stays, eight times the 60 s interval. All three polls in this loop fail,
    // so with the one above, failed reaches 4.
    for (const int pause : { 120, 240, 480 }) {
        QCOMPARE(p.poller.pauseSeconds(0), pause);
        // Not asked before its pause is over.
        const qsizetype polls = p.ended.size();
        // One second short of the pause. The 50 ms wait gives the event loop time to run a poll
        // that must not come.
        p.clock.advance((pause - 1) * 1000LL);
        QTest::qWait(50);
        QCOMPARE(p.ended.size(), polls);
        QVERIFY(p.pollAfter(1));
    }
    // Capped: the failure at a 480 s pause left the pause at 480.
    QCOMPARE(p.poller.pauseSeconds(0), 480);
    QCOMPARE(p.errors.size(), 1);
    // Repeated failures add no error lines, and no status line is sent while the feed keeps
    // failing.
    QCOMPARE(p.status.size(), 0);

    // Back: one line, the usual interval again, and still nothing queued twice.
    QVERIFY(server.start());
    // The next poll comes only after the full capped pause.
    QVERIFY(p.pollAfter(480));
    QCOMPARE(p.status.size(), 1);
    QCOMPARE(p.status.at(0).at(0).toString(),
             QStringLiteral("CAP feed %1 answers again.").arg(server.url(QStringLiteral("feed.xml"))));
    QCOMPARE(p.poller.pauseSeconds(0), 60);
    QCOMPARE(p.errors.size(), 1);
    QCOMPARE(p.buffer.count(), 2);
    // The first failure plus the three in the loop.
    QCOMPARE(p.poller.results().value(QStringLiteral("failed")), 4U);
}

void TestCapFeed::singleAlertAsFeed()
{
    FeedServer server;
    server.put(QStringLiteral("cap.xml"), sample("LK-9", "Tornado Warning", "039085").xml());
    QVERIFY(server.start());
    Polling p;
    // A 30 s interval and no codes, so any area is accepted.
    QVERIFY(p.firstPoll(server.url(QStringLiteral("cap.xml")) + QStringLiteral(";30;*\r\n")));
    // A URL that returns a single CAP alert rather than a feed is read as a feed of that one
    // alert.
    QCOMPARE(p.buffer.items(), QStringList { command("Tornado Warning") });
    // A page that is neither feed nor alert is a failing feed.
    server.put(QStringLiteral("cap.xml"), "<html><body>moved</body></html>");
    // put() dated the page later than the alert, so the poll fetches it instead of getting a 304.
    QVERIFY(p.pollAfter(30));
    QCOMPARE(p.errors.size(), 1);
    QVERIFY2(p.errors.at(0).at(0).toString().contains(QStringLiteral("neither an Atom feed nor a CAP alert")),
             qPrintable(p.errors.at(0).at(0).toString()));
    // Nothing is added to the queue by the failed poll.
    QCOMPARE(p.buffer.count(), 1);
}

void TestCapFeed::checkReportsTokenAndFeeds()
{
    FeedServer server;
    // A feed with no entries is still reported as an Atom feed.
    server.put(QStringLiteral("feed.xml"), atomFeed({}));
    server.put(QStringLiteral("cap.xml"), sample("LK-9", "Tornado Warning", "039085").xml());
    QVERIFY(server.start());
    // A port nobody listens on.
    const quint16 closed
        = FeedServer().url(QString()).section(QLatin1Char(':'), 2).section(QLatin1Char('/'), 0, 0).toUShort();
    test::TestRoot root;
    // Four lines: three feeds and an ftp line that the report says is left out, hence the count of
    // 3.
    root.write(QStringLiteral("MV/MVCapFeeds1.txt"),
               (server.url(QStringLiteral("feed.xml")) + QStringLiteral(";60;*\r\n")
                + server.url(QStringLiteral("cap.xml")) + QStringLiteral(";60;039085*\r\nhttp://") + address
                + QLatin1Char(':') + QString::number(closed)
                + QStringLiteral("/gone.xml;60;*\r\nftp://x/y;60;*\r\n"))
                   .toLatin1());
    root.write(QStringLiteral("MV/MVCapToken1.txt"), "abc\r\n");
    // Owner read and write plus read for others; the read-for-others bit is what the report flags.
    QFile::setPermissions(root.file(QStringLiteral("MV/MVCapToken1.txt")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // The check runs on the real clock; nothing here advances time by hand.
    SystemClock clock;
    CommissionCheck check(clock, root.path());
    // Spy made before start() so an early finish is not missed.
    QSignalSpy finished(&check, &CommissionCheck::finished);
    check.start();
    QVERIFY(finished.wait(15000));
    const QString report = check.report().join(QLatin1Char('\n'));
    for (const QString &line : {
             QStringLiteral("CAP feeds of MV/MVCapFeeds1.txt: 3"),
             QStringLiteral("  ") + server.url(QStringLiteral("feed.xml"))
                 + QStringLiteral(": ok, HTTP 200, an Atom feed"),
             QStringLiteral("  ") + server.url(QStringLiteral("cap.xml"))
                 + QStringLiteral(": ok, HTTP 200, a CAP alert"),
             QStringLiteral("CAP push token: MV/MVCapToken1.txt readable by others"),
             QStringLiteral("  MV/MVCapToken1.txt may be read by others than its owner (chmod 600 it)."),
             QStringLiteral("  MV/MVCapFeeds1.txt: 'ftp://x/y;60;*' names no http or https address; the line "
                            "is left out"),
         })
        QVERIFY2(check.report().contains(line), qPrintable(report));
    // The reason after "NOT REACHED: " varies with the system, so only the head is checked.
    QVERIFY2(report.contains(QStringLiteral("/gone.xml: NOT REACHED: ")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("/gone.xml cannot be read: ")), qPrintable(report));
    // The one unreachable feed sets the exit status.
    QCOMPARE(check.exitStatus(), int(CommissionCheck::NotReachable));
    // The token is not shown.
    QVERIFY(!report.contains(QStringLiteral("abc")));
}

void TestCapFeed::alertNotKeptIsAskedForAgain()
{
    FeedServer server;
    server.put(QStringLiteral("alert2.xml"), sample("LK-2", "Flood Warning", "039085").xml());
    server.put(QStringLiteral("feed.xml"), atomFeed({ "<link href=\"alert2.xml\"/>" }));
    QVERIFY(server.start());
    Polling p;
    // A folder in the journal's place: nothing can be kept on disk.
    const QString journalPath = p.root.file(QStringLiteral("MV/MVQueue1.txt"));
    QVERIFY(QDir().mkpath(journalPath));
    // The journal at a folder's path makes the buffer's write fail when the alert is appended.
    QueueJournal journal(journalPath);
    p.buffer.setJournal(&journal);
    // The poll still ends; its one linked alert cannot be kept, so the buffer stays empty and the
    // poller gives one error line.
    QVERIFY(p.firstPoll(server.url(QStringLiteral("feed.xml")) + QStringLiteral(";60;*\r\n")));
    QCOMPARE(p.buffer.count(), 0);
    QCOMPARE(p.errors.size(), 1);
    QVERIFY2(p.errors.at(0).at(0).toString().contains(QStringLiteral("the queue cannot be kept on disk")),
             qPrintable(p.errors.at(0).at(0).toString()));

    // The disk is back: the feed and its alert are asked for again, not answered 304.
    QVERIFY(QDir(journalPath).removeRecursively());
    // 120 s, because after the failed poll the pause for a 60 s feed has doubled, as in the test
    // above.
    QVERIFY(p.pollAfter(120));
    QCOMPARE(p.buffer.items(), QStringList { command("Flood Warning") });
    // A fresh journal on the same path reads the command back, so it reached disk.
    QCOMPARE(QueueJournal(journalPath).read(), QStringList { command("Flood Warning") });
    // alert2.xml was fetched once per poll.
    QCOMPARE(server.log().count("GET /alert2.xml HTTP/1.1\" 200"), 2);
    // One status line as the feed comes good again.
    QCOMPARE(p.status.size(), 1);
}

void TestCapFeed::oversizedEntryIsNotRead()
{
    FeedServer server;
    CapSample big = sample("LK-BIG", "Tornado Warning", "039085");
    // 300 KiB of instruction takes the document past the 256 KiB bound: 307,200 characters against
    // 262,144.
    big.infos[0].instruction = QString(300 * 1024, QLatin1Char('x'));
    server.put(QStringLiteral("big.xml"), big.xml());
    server.put(QStringLiteral("feed.xml"), atomFeed({ "<link href=\"big.xml\"/>" }));
    QVERIFY(server.start());
    Polling p;
    QVERIFY(p.firstPoll(server.url(QStringLiteral("feed.xml")) + QStringLiteral(";60;*\r\n")));
    QCOMPARE(p.buffer.count(), 0);
    QCOMPARE(p.errors.size(), 1);
    // The error names the linked document, not the feed.
    QVERIFY2(
        p.errors.at(0).at(0).toString().contains(QStringLiteral("big.xml: the document is over 256 KiB")),
        qPrintable(p.errors.at(0).at(0).toString()));
}

void TestCapFeed::feedFileIsReadByTheProgramsWiring()
{
    FeedServer server;
    server.put(QStringLiteral("feed.xml"),
               atomFeed({ inlineEntry(sample("LK-1", "Tornado Warning", "039085")) }));
    QVERIFY(server.start());
    test::PushedCore f({});
    // The five-digit code 39085 matches alerts coded 039085, as areaCodes shows. The second line
    // is refused without stopping the first.
    f.root.write(
        QStringLiteral("MV/MVCapFeeds1.txt"),
        (server.url(QStringLiteral("feed.xml")) + QStringLiteral(";60;39085*\r\nnot a feed\r\n")).toLatin1());
    QVERIFY(f.start());
    // Waits for the program's own wiring to poll and queue the alert, up to 15 s.
    QVERIFY(QTest::qWaitFor([&] { return f.core.incomingBuffer.count() == 1; }, 15000));
    // The source reads "CAP: " followed by the sender and the alert's identifier.
    QCOMPARE(f.core.incomingBuffer.queuedItems().at(0).source,
             QStringLiteral("CAP: warnings@lake.example LK-1"));
    QCOMPARE(f.core.relayStatus().lastAlertOrigin(), QStringLiteral("CAP: warnings@lake.example LK-1"));
    QVERIFY(f.statusLog().contains(QStringLiteral("CAP alert queued (CAP: warnings@lake.example LK-1).")));
    QVERIFY2(f.errorLog().contains(
                 QStringLiteral("**ERROR-MV/MVCapFeeds1.txt: 'not a feed' names no http or https address")),
             qPrintable(f.errorLog()));
    // QTRY retries, since the metrics may be updated after the item is already queued.
    QTRY_VERIFY(f.cap.metrics().contains("vantrel_cap_feed_polls_total{result=\"ok\"} 1\n"));
}

void TestCapFeed::httpsFeedIsTakenOnlyFromATrustedServer()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("Qt has no TLS backend here");
    // A certificate of its own for the server's address, trusted by no one yet.
    QTemporaryDir keys;
    const QString certificate = keys.filePath(QStringLiteral("cert.pem"));
    const QString key = keys.filePath(QStringLiteral("key.pem"));
    // Makes a self-signed certificate valid for one day. The IP is both its name and its
    // subjectAltName, so it matches the URL's host, and -nodes leaves the key unencrypted so
    // Python loads it without a pass phrase.
    const int made
        = QProcess::execute(QStringLiteral("openssl"),
                            { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                              QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=") + address,
                              QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:") + address,
                              QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate });
    if (made != 0)
        QSKIP("openssl cannot make a test certificate here");
    FeedServer server;
    server.put(QStringLiteral("feed.xml"),
               atomFeed({ inlineEntry(sample("LK-TLS", "Tornado Warning", "039085")) }));
    // Given a certificate, the server wraps its socket in TLS on the same port.
    QVERIFY(server.start(certificate, key));

    const QString line
        = server.url(QStringLiteral("feed.xml"), QStringLiteral("https")) + QStringLiteral(";60;*\r\n");
    {
        // Not a certificate authority of the system: refused, nothing queued.
        Polling untrusting;
        // The refused handshake still ends the poll, as a failed one; its Polling is gone at the
        // end of this block, before trust changes.
        QVERIFY(untrusting.firstPoll(line));
        QCOMPARE(untrusting.buffer.count(), 0);
        QCOMPARE(untrusting.errors.size(), 1);
        QVERIFY2(untrusting.errors.at(0).at(0).toString().contains(QStringLiteral("SSL handshake failed")),
                 qPrintable(untrusting.errors.at(0).at(0).toString()));
    }
    // Trusted as the system's authorities are: taken.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    // A copy of the default configuration that also trusts the test certificate as an authority.
    trusting.addCaCertificates(certificate);
    // The new default applies to network connections made after this point.
    QSslConfiguration::setDefaultConfiguration(trusting);
    Polling p;
    const bool polled = p.firstPoll(line);
    // Restored before any QVERIFY, because a failing check returns at once and would leave later
    // tests trusting the certificate.
    QSslConfiguration::setDefaultConfiguration(before);
    QVERIFY(polled);
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.value(0).value(0).toString()));
    // Once trusted, the same feed is queued as over plain HTTP.
    QCOMPARE(p.buffer.items(), QStringList { command("Tornado Warning") });
}

QTEST_GUILESS_MAIN(TestCapFeed)
#include "tst_cap_feed.moc"
