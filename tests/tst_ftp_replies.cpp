/*
 * Tests the FTP reply reader and the passive-reply parser with data-driven Qt tests. Each byte
 * stream goes to a fresh FtpReplyReader in pieces of several sizes, and the replies gathered over
 * all feed calls must match the expected list, so results may not depend on where segments break.
 * The bounds tests also check the over-long line count, the notice taken through
 * takeOverlongNotice, the overrun flag, and that reset gives back a working reader.
 * parsePassiveReply is checked on its own against single 227 reply strings.
 */
#include "notify/FtpReplyReader.h"

#include <QTest>

using namespace vantrel;

// Registers the reply list type so it can be used as a QTest column and read back with QFETCH.
Q_DECLARE_METATYPE(QList<vantrel::FtpReply>)

class TestFtpReplies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWholeRepliesAtEverySplit_data();
    void readsWholeRepliesAtEverySplit();
    void boundsHoldAtEverySplit_data();
    void boundsHoldAtEverySplit();
    void passiveReply_data();
    void passiveReply();
};

namespace {

// Renders replies as "code|text" joined by " ; ", with CRLF shown as an escaped \r\n, so failure
// messages and the one-byte comparison print readable text.
QString replyList(const QList<FtpReply> &replies)
{
    QStringList lines;
    for (const FtpReply &reply : replies)
        lines.append(QString::number(reply.code) + QLatin1Char('|')
                     + QString(reply.text).replace("\r\n", "\\r\\n"));
    return lines.join(QLatin1String(" ; "));
}

} // namespace

void TestFtpReplies::readsWholeRepliesAtEverySplit_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<FtpReply>>("expected");

    // Each row pairs a raw stream with the replies expected from it; a reply's text keeps its code
    // and its line ends.
    QTest::newRow("one reply") << QByteArray("220 pyftpdlib 1.5.7 ready.\r\n")
                               << QList<FtpReply> { { 220, "220 pyftpdlib 1.5.7 ready.\r\n" } };
    QTest::newRow("two replies in one segment")
        << QByteArray("226 Transfer complete.\r\n221 Goodbye.\r\n")
        << QList<FtpReply> { { 226, "226 Transfer complete.\r\n" }, { 221, "221 Goodbye.\r\n" } };
    // A "230-" reply ends only at a line that starts with the same code and a space; the indented
    // "  230" line does not start with the code, so it stays text.
    QTest::newRow("multi-line login")
        << QByteArray(
               "230-Welcome\r\n230-Second line\r\n  230 indented, still text\r\n230 Login successful.\r\n")
        << QList<FtpReply> { { 230,
                               "230-Welcome\r\n230-Second line\r\n  230 indented, still text\r\n"
                               "230 Login successful.\r\n" } };
    QTest::newRow("another code inside a multi-line reply")
        << QByteArray("220-Hello\r\n331 not the end\r\n220-nor this\r\n220 ready\r\n331 Username ok\r\n")
        << QList<FtpReply> { { 220, "220-Hello\r\n331 not the end\r\n220-nor this\r\n220 ready\r\n" },
                             { 331, "331 Username ok\r\n" } };
    // A code with nothing after it still ends a reply.
    QTest::newRow("code alone on its line")
        << QByteArray("200\r\n") << QList<FtpReply> { { 200, "200\r\n" } };
    // Lines ending in a bare LF are accepted, and their text comes back with CRLF line ends.
    QTest::newRow("bare line feeds") << QByteArray("220 a\n331 b\n")
                                     << QList<FtpReply> { { 220, "220 a\r\n" }, { 331, "331 b\r\n" } };
    // Lines without a leading three-digit code are dropped; "2270" has four digits, so it is no
    // code.
    QTest::newRow("a line without a code is no reply")
        << QByteArray("hello there\r\n2270 not a code\r\n227 Entering passive mode (127,0,0,1,4,1).\r\n")
        << QList<FtpReply> { { 227, "227 Entering passive mode (127,0,0,1,4,1).\r\n" } };
    // Bytes are read as Latin-1, so the 0xFC byte becomes one character.
    QTest::newRow("Latin-1 text") << QByteArray("550 Datei f\xfcr immer weg\r\n")
                                  << QList<FtpReply> {
                                         { 550, QString::fromLatin1("550 Datei f\xfcr immer weg\r\n") }
                                     };
}

void TestFtpReplies::readsWholeRepliesAtEverySplit()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<FtpReply>, expected);

    // Two segments, cut at every byte boundary.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        // A new reader for each cut keeps state from one cut out of the next.
        FtpReplyReader reader;
        QList<FtpReply> got = reader.feed(stream.left(cut));
        got += reader.feed(stream.mid(cut));
        QVERIFY2(got == expected, qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(replyList(got))));
        // After the whole stream, an empty feed must return nothing: no reply is held back or
        // given twice.
        QVERIFY(reader.feed(QByteArray()).isEmpty());
    }
    // One byte per segment.
    FtpReplyReader reader;
    QList<FtpReply> got;
    for (char byte : stream)
        got += reader.feed(QByteArray(1, byte));
    // Comparing the rendered strings lets QCOMPARE print both sides on failure.
    QCOMPARE(replyList(got), replyList(expected));
}

void TestFtpReplies::boundsHoldAtEverySplit_data()
{
    // Ten bytes over MaxLineBytes and with no line end of its own, so each use makes exactly one
    // over-long line.
    const QByteArray longLine(FtpReplyReader::MaxLineBytes + 10, 'A');
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<FtpReply>>("expected");
    QTest::addColumn<int>("overlongLines");
    QTest::addColumn<bool>("overrun");
    // The over-long line is left out of the reply's text, but the reply goes on and ends at "220
    // end".
    QTest::newRow("over-long line inside a multi-line reply")
        << QByteArray("220-start\r\n" + longLine + "\r\n220 end\r\n")
        << QList<FtpReply> { { 220, "220-start\r\n220 end\r\n" } } << 1 << false;
    // Its end is skipped, never read as a line of its own.
    QTest::newRow("the rest of an over-long line is no reply")
        << QByteArray("220 " + longLine + "331 fake\r\n230 ok\r\n")
        << QList<FtpReply> { { 230, "230 ok\r\n" } } << 1 << false;
    // Over-long lines ending in LF and in CRLF are both counted, three in all, with one notice.
    QTest::newRow("several over-long lines")
        << QByteArray(longLine + "\n" + longLine + "\r\n" + longLine + "\r\n200 ok\r\n")
        << QList<FtpReply> { { 200, "200 ok\r\n" } } << 3 << false;
    // Each "220-more\r\n" is 10 bytes, and MaxReplyBytes / 10 + 1 copies push the unfinished reply
    // past MaxReplyBytes before its end line, so nothing is returned and overrun is set.
    QTest::newRow("endless multi-line reply") << QByteArray(
        "220-hello\r\n" + QByteArray("220-more\r\n").repeated(FtpReplyReader::MaxReplyBytes / 10 + 1)
        + "220 end\r\n") << QList<FtpReply>() << 0
                                              << true;
    // The 220 reply holds (MaxReplyBytes / 10 - 2) lines of 10 bytes plus 9 bytes of end line,
    // which stays under MaxReplyBytes; the short 331 reply before it must not count toward that
    // bound.
    QTest::newRow("a reply just inside the bound")
        << QByteArray("331 x\r\n"
                      + QByteArray("220-more\r\n").repeated(FtpReplyReader::MaxReplyBytes / 10 - 2)
                      + "220 end\r\n")
        << QList<FtpReply> { { 331, "331 x\r\n" },
                             { 220,
                               QString::fromLatin1(
                                   QByteArray("220-more\r\n").repeated(FtpReplyReader::MaxReplyBytes / 10 - 2)
                                   + "220 end\r\n") } }
        << 0 << false;
}

void TestFtpReplies::boundsHoldAtEverySplit()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<FtpReply>, expected);
    QFETCH(int, overlongLines);
    QFETCH(bool, overrun);
    // Piece sizes: the whole stream at once, single bytes, 7 bytes, so that cuts fall at many
    // spots within CRLF pairs and codes, and 4096 bytes.
    for (const qsizetype piece : { stream.size(), qsizetype(1), qsizetype(7), qsizetype(4096) }) {
        FtpReplyReader reader;
        QList<FtpReply> got;
        int notices = 0;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            got += reader.feed(stream.mid(at, piece));
            // The notice is polled after every feed, so one raised by any piece is counted.
            notices += reader.takeOverlongNotice() ? 1 : 0;
        }
        QVERIFY2(got == expected,
                 qPrintable(QStringLiteral("pieces of %1: %2").arg(piece).arg(replyList(got).left(300))));
        QCOMPARE(reader.overlongLines(), overlongLines);
        // One report for the session, however many lines were skipped.
        QCOMPARE(notices, overlongLines > 0 ? 1 : 0);
        QCOMPARE(reader.overrun(), overrun);
        // An overrun reader takes nothing more; a reset starts afresh.
        if (overrun)
            QVERIFY(reader.feed("221 Goodbye.\r\n").isEmpty());
        // Every reader is reset, overrun or not, and must then read a plain reply as if new.
        reader.reset();
        QCOMPARE(reader.feed("221 Goodbye.\r\n"), (QList<FtpReply> { { 221, "221 Goodbye.\r\n" } }));
    }
}

void TestFtpReplies::passiveReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    // Port is the last two numbers as high and low bytes: 19 * 256 + 136 = 5000.
    QTest::newRow("classic") << "227 Entering Passive Mode (10,0,0,5,19,136)\r\n"
                             << true << "10.0.0.5" << 5000;
    QTest::newRow("lower case, full stop") << "227 Entering passive mode (127,0,0,21,195,80).\r\n"
                                           << true << "127.0.0.21" << 50000;
    // The six numbers are found even without brackets, here after an "=".
    QTest::newRow("no brackets") << "227 =127,0,0,1,4,1\r\n" << true << "127.0.0.1" << 1025;
    // 255 * 256 + 255 = 65535, the largest port.
    QTest::newRow("highest port") << "227 Entering Passive Mode (1,2,3,4,255,255)\r\n"
                                  << true << "1.2.3.4" << 65535;
    QTest::newRow("port number over 255") << "227 Entering Passive Mode (10,0,0,5,256,1)\r\n"
                                          << false << "" << 0;
    QTest::newRow("host number over 255") << "227 Entering Passive Mode (10,0,300,5,19,136)\r\n"
                                          << false << "" << 0;
    QTest::newRow("five numbers") << "227 Entering Passive Mode (10,0,0,5,19)\r\n" << false << "" << 0;
    // A run of seven digits is refused even though its value, 136, would fit.
    QTest::newRow("long digit run") << "227 Entering Passive Mode (10,0,0,5,19,0000136)\r\n"
                                    << false << "" << 0;
    // With no numbers at all there is no address.
    QTest::newRow("nothing") << "227 Entering Passive Mode\r\n" << false << "" << 0;
}

void TestFtpReplies::passiveReply()
{
    QFETCH(QString, reply);
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(int, port);

    // The result is optional; host and port are read only for rows that expect a valid address.
    const auto address = parsePassiveReply(reply);
    QCOMPARE(address.has_value(), valid);
    if (valid) {
        QCOMPARE(address->host, host);
        // The port is converted to int to match the column type.
        QCOMPARE(int(address->port), port);
    }
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFtpReplies)
#include "tst_ftp_replies.moc"
