#include "notify/FtpReplyReader.h"

#include <QTest>

using namespace vantrel;

Q_DECLARE_METATYPE(QList<vantrel::FtpReply>)

class TestFtpReplies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWholeRepliesAtEverySplit_data();
    void readsWholeRepliesAtEverySplit();
    void overLongReplyIsDropped();
    void passiveReply_data();
    void passiveReply();
};

namespace {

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

    QTest::newRow("one reply") << QByteArray("220 pyftpdlib 1.5.7 ready.\r\n")
                               << QList<FtpReply> { { 220, "220 pyftpdlib 1.5.7 ready.\r\n" } };
    QTest::newRow("two replies in one segment")
        << QByteArray("226 Transfer complete.\r\n221 Goodbye.\r\n")
        << QList<FtpReply> { { 226, "226 Transfer complete.\r\n" }, { 221, "221 Goodbye.\r\n" } };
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
    QTest::newRow("code alone on its line")
        << QByteArray("200\r\n") << QList<FtpReply> { { 200, "200\r\n" } };
    QTest::newRow("bare line feeds") << QByteArray("220 a\n331 b\n")
                                     << QList<FtpReply> { { 220, "220 a\r\n" }, { 331, "331 b\r\n" } };
    QTest::newRow("a line without a code is shown, not acted on")
        << QByteArray("hello there\r\n227 Entering passive mode (127,0,0,1,4,1).\r\n")
        << QList<FtpReply> { { 0, "hello there\r\n" },
                             { 227, "227 Entering passive mode (127,0,0,1,4,1).\r\n" } };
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
        FtpReplyReader reader;
        QList<FtpReply> got = reader.feed(stream.left(cut));
        got += reader.feed(stream.mid(cut));
        QVERIFY2(got == expected, qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(replyList(got))));
        QVERIFY(reader.feed(QByteArray()).isEmpty());
    }
    // One byte per segment.
    FtpReplyReader reader;
    QList<FtpReply> got;
    for (char byte : stream)
        got += reader.feed(QByteArray(1, byte));
    QCOMPARE(replyList(got), replyList(expected));
}

void TestFtpReplies::overLongReplyIsDropped()
{
    FtpReplyReader reader;
    QVERIFY(reader.feed("220-start\r\n").isEmpty());
    const QByteArray endless(FtpReplyReader::MaxPendingBytes + 1, 'x');
    QVERIFY(reader.feed(endless).isEmpty());
    QVERIFY(reader.overflowed());
    reader.reset();
    QVERIFY(!reader.overflowed());
    // A fresh reply reads normally afterwards.
    const QList<FtpReply> got = reader.feed("221 Goodbye.\r\n");
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.at(0).code, 221);
}

void TestFtpReplies::passiveReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("classic") << "227 Entering Passive Mode (10,0,0,5,19,136)\r\n"
                             << true << "10.0.0.5" << 5000;
    QTest::newRow("lower case, full stop") << "227 Entering passive mode (127,0,0,21,195,80).\r\n"
                                           << true << "127.0.0.21" << 50000;
    QTest::newRow("no brackets") << "227 =127,0,0,1,4,1\r\n" << true << "127.0.0.1" << 1025;
    QTest::newRow("highest port") << "227 Entering Passive Mode (1,2,3,4,255,255)\r\n"
                                  << true << "1.2.3.4" << 65535;
    QTest::newRow("port number over 255") << "227 Entering Passive Mode (10,0,0,5,256,1)\r\n"
                                          << false << "" << 0;
    QTest::newRow("host number over 255") << "227 Entering Passive Mode (10,0,300,5,19,136)\r\n"
                                          << false << "" << 0;
    QTest::newRow("five numbers") << "227 Entering Passive Mode (10,0,0,5,19)\r\n" << false << "" << 0;
    QTest::newRow("long digit run") << "227 Entering Passive Mode (10,0,0,5,19,0000136)\r\n"
                                    << false << "" << 0;
    QTest::newRow("nothing") << "227 Entering Passive Mode\r\n" << false << "" << 0;
}

void TestFtpReplies::passiveReply()
{
    QFETCH(QString, reply);
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(int, port);

    const auto address = parsePassiveReply(reply);
    QCOMPARE(address.has_value(), valid);
    if (valid) {
        QCOMPARE(address->host, host);
        QCOMPARE(int(address->port), port);
    }
}

QTEST_GUILESS_MAIN(TestFtpReplies)
#include "tst_ftp_replies.moc"
