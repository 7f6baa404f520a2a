/*
 * Runs FtpClient against FTP servers on a loopback address: a pyftpdlib server for normal
 * sessions, a Python script that misbehaves in one chosen way, and a scripted QTcpServer that
 * answers only the commands a test lists. The Rig fixture builds the client with a manual clock,
 * scripted dialogs, a temporary install folder and logs, and records each reply code, send-status
 * change and data arrival. Socket waits run in real time through QTRY and qWaitFor, while the
 * client's own timeouts run on the manual clock, so tests fire them by advancing it by exactly
 * FtpClient::WaitMs.
 */
#include "PyFtpServer.h"
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "app/Core.h"
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "logs/Logs.h"
#include "notify/FtpClient.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using namespace vantrel;

namespace {

using test::PyFtpServer;

// Every server here binds this address, so the client's logs and state texts name it and tests can
// assert on it.
const QString serverAddress = QStringLiteral("127.0.0.21");
// Real-time limit for waiting on sockets and server output, shared with the pyftpdlib helper.
constexpr int ServerWaitMs = PyFtpServer::WaitMs;

// A server of our own for what pyftpdlib will not do: answer nothing, answer in
// odd pieces, or name a data port where nobody listens.
class ScriptedFtpServer : public QObject {
public:
    // Listens on an ephemeral port, and each new connection becomes the peer. Every complete line
    // the peer sends is recorded in commands and answered with the canned reply for its first
    // word, if there is one; a line without an answer gets none, which is how this server stays
    // silent.
    ScriptedFtpServer()
    {
        m_server.listen(QHostAddress(serverAddress));
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_peer = m_server.nextPendingConnection();
            QObject::connect(m_peer, &QTcpSocket::readyRead, this, [this] {
                while (m_peer->canReadLine()) {
                    const QByteArray line = m_peer->readLine().trimmed();
                    commands.append(QString::fromLatin1(line));
                    // The verb is looked up exactly as sent, so the keys in answers must match the
                    // client's spelling, such as USER.
                    const QByteArray verb = line.split(' ').first();
                    if (answers.contains(verb))
                        m_peer->write(answers.value(verb));
                }
            });
        });
    }

    // Address and port joined by a colon, the text FtpSite::fromText takes.
    QString site() const { return serverAddress + QLatin1Char(':') + QString::number(m_server.serverPort()); }
    QTcpSocket *peer() const { return m_peer; }

    // Lets the client log in and names `dataPort` (on the control address) for the upload.
    template<typename Rig> bool logInAndSendTo(Rig &rig, quint16 dataPort)
    {
        // The PASV reply gives the port as two numbers, high then low: port 40000 gives 156 and
        // 64, since 156*256+64 = 40000.
        answers = { { "USER", "331 Password please\r\n" },
                    { "PASS", "230 Welcome\r\n" },
                    { "TYPE", "200 Binary\r\n" },
                    { "PASV",
                      QStringLiteral("227 Entering Passive Mode (127,0,0,21,%1,%2)\r\n")
                          .arg(dataPort / 256)
                          .arg(dataPort % 256)
                          .toLatin1() } };
        // Choosing a file first gives Connect something to upload, so after login the client goes
        // on to TYPE and PASV.
        rig.chooseFile(QStringLiteral("x.txt"), "x\r\n");
        rig.ftp.press(FtpClient::ConnectButton);
        // Returns false when no connection arrives within the wait, so the caller can fail through
        // QVERIFY.
        if (!QTest::qWaitFor([this] { return m_peer != nullptr; }, ServerWaitMs))
            return false;
        // The greeting goes out only once the peer exists, and the client's login starts from it.
        m_peer->write("220 Ready\r\n");
        return true;
    }
    int count(const QString &verb) const
    {
        int n = 0;
        for (const QString &command : commands)
            n += command.startsWith(verb) ? 1 : 0;
        return n;
    }

    QHash<QByteArray, QByteArray> answers;
    QStringList commands;

private:
    QTcpServer m_server;
    QTcpSocket *m_peer = nullptr;
};

// tests/hostile-ftp.py: a server that misbehaves in one way, telling what it saw.
class HostileFtpServer {
public:
    // Kills the script if it still runs and waits up to five seconds, so no server outlives its
    // test.
    ~HostileFtpServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Starts the script with a mode and the bind address. Once it listens it prints a line
    // starting with "port ", and the number after those five characters becomes the port; a
    // missing line or an unreadable number leaves 0, so start returns false.
    bool start(const QString &mode)
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        { QStringLiteral(VANTREL_TEST_DATA "/../hostile-ftp.py"), mode, serverAddress });
        const QString line = waitFor(QStringLiteral("port "));
        m_port = line.mid(5).toUShort();
        return m_port != 0;
    }
    QString site() const { return serverAddress + QLatin1Char(':') + QString::number(m_port); }
    // The first line it printed from now on that starts with `prefix`.
    QString waitFor(const QString &prefix, int timeoutMs = ServerWaitMs)
    {
        QString found;
        const bool seen = QTest::qWaitFor(
            [&] {
                // Output collects across polls, and m_from marks how far lines were consumed, so
                // each call sees only lines printed after the previous match; a line not yet ended
                // by LF waits for a later poll.
                m_output += QString::fromLatin1(m_process.readAllStandardOutput());
                for (;;) {
                    const qsizetype end = m_output.indexOf(QLatin1Char('\n'), m_from);
                    if (end < 0)
                        return false;
                    const QString line = m_output.mid(m_from, end - m_from);
                    m_from = end + 1;
                    if (line.startsWith(prefix)) {
                        found = line;
                        return true;
                    }
                }
            },
            timeoutMs);
        // On timeout the result is empty, which callers test with isEmpty.
        return seen ? found : QString();
    }

private:
    QProcess m_process;
    // Everything read from stdout so far; consumed lines are not removed, only skipped through
    // m_from.
    QString m_output;
    qsizetype m_from = 0;
    quint16 m_port = 0;
};

// Repeatable content that takes every byte value: i*7 mod 256 runs through all 256 values because
// 7 and 256 share no factor, and the first bytes are 0, 7, 14 and 21.
QByteArray everyByte(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 256);
    return bytes;
}

// The client with everything it needs, as the program builds it.
struct Rig {
    // Fixes the time that names automatic upload files, and the expected remote names below are
    // this time written as digits; advancing one second changes the name.
    ManualClock clock { QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)) };
    test::ScriptedDialogs dialogs;
    test::TestRoot root;
    InstallFolder folder { root.path() };
    Logs logs { clock, folder, dialogs };
    // The activation flag the client shows on its labels; activationShowsOnBothLabels toggles it.
    FlagState activation;
    // Declared after everything it is given, since members are built in declaration order.
    FtpClient ftp { { clock, dialogs, folder, logs, activation } };
    // Every reply code the client reports, in order, including intermediate ones such as 331.
    QList<int> codes;
    // Each text and colour the send status takes, so a test can pick out the yellow per-piece
    // progress.
    QList<QPair<QString, StatusColor>> progress;
    // Counts dataReceived emissions, one for each finished listing or retrieval.
    int received = 0;

    // Sets the site with user name user and the given password and prepares the client; the three
    // connections then feed codes, progress and received.
    explicit Rig(const QString &siteText, const QString &passwordText = QStringLiteral("pass"))
    {
        ftp.setSite(FtpSite::fromText(siteText, QStringLiteral("user"), passwordText));
        ftp.prepare();
        QObject::connect(&ftp, &FtpClient::replyReceived, [this](int code) { codes.append(code); });
        QObject::connect(&ftp.page.sendStatus, &TextState::changed, [this] {
            progress.append({ ftp.page.sendStatus.text(), ftp.page.sendStatus.color() });
        });
        QObject::connect(&ftp, &FtpClient::dataReceived, [this] { ++received; });
    }

    // The manual-replies box of Logs serves as the control log, where commands and replies are
    // written.
    QString controlLog() const { return logs.manualReplies.text(); }

    // Writes the file under DataFiles, queues its path as the answer to the next file dialog, then
    // presses Select File so the client opens that dialog and takes the queued path.
    void chooseFile(const QString &name, const QByteArray &bytes)
    {
        root.write(QStringLiteral("DataFiles/") + name, bytes);
        dialogs.fileAnswers.enqueue(root.file(QStringLiteral("DataFiles/") + name));
        ftp.press(FtpClient::SelectFileButton);
    }
};

} // namespace

class TestFtpClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void uploadsTheChosenFileInPieces_data();
    void uploadsTheChosenFileInPieces();
    void listsRetrievesDeletesAndQuits();
    void largeRetrievalIsShownTruncated();
    void automaticUploadSendsTextThenRecording();
    void dataGoesToTheControlPeer();
    void wrongPasswordLeavesTheClientWaiting();
    void silentServerEndsInErrorAfterTheWait();
    void refusedDataConnectionIsDropped();
    void dataConnectionNotUpIsDroppedAfterTheWait();
    void repliesInOddPiecesActOnce();
    void hostileServerEndsWithOneErrorLine_data();
    void hostileServerEndsWithOneErrorLine();
    void automaticUploadsWaitTheirTurn();
    void activationShowsOnBothLabels();
    void startUpPreparesTheClientWithoutWindows();
};

void TestFtpClient::initTestCase()
{
    // Skipping in initTestCase skips every test here, including those that use only the scripted
    // or hostile servers.
    if (!PyFtpServer::available())
        QSKIP("python3-pyftpdlib is not installed for /usr/bin/python3 (scripts/install-deps.sh --test)");
}

void TestFtpClient::uploadsTheChosenFileInPieces_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("pieces"); // the progress shown after each piece

    // Files go out in 4000-byte pieces with progress after each: 4001 bytes is one piece of 4000
    // and one of 1, hence two yellow lines.
    QTest::newRow("4000 bytes: one piece") << 4000 << QStringList { "Bytes Sent: 4000of 4000" };
    QTest::newRow("4001 bytes: two pieces")
        << 4001 << QStringList { "Bytes Sent: 4000of 4001", "Bytes Sent: 4001of 4001" };
    QTest::newRow("10 bytes") << 10 << QStringList { "Bytes Sent: 10of 10" };
}

void TestFtpClient::uploadsTheChosenFileInPieces()
{
    QFETCH(int, size);
    QFETCH(QStringList, pieces);
    PyFtpServer server;
    QVERIFY(server.start());
    Rig rig(server.site());

    const QByteArray content = everyByte(size);
    rig.chooseFile(QStringLiteral("upload.txt"), content);
    // The last dialog shown is the file chooser opened by chooseFile.
    const auto box = rig.dialogs.shown.last();
    QCOMPARE(box.startFolder, rig.folder.path(QStringLiteral("DataFiles")));
    QCOMPARE(box.filter, QStringLiteral("Text  or Wav files (*.txt)(*.wav)|*.txt;*.wav|All(*.*)|*.*"));
    QCOMPARE(box.preselectedEntry, 2);
    QCOMPARE(rig.ftp.remoteName(), QStringLiteral("upload.txt"));
    QCOMPARE(rig.ftp.page.fileSize.text(), QStringLiteral("File Length in bytes:  %1").arg(size));
    QCOMPARE(rig.ftp.page.fileName.text(), rig.root.file(QStringLiteral("DataFiles/upload.txt")));

    // Connecting logs in and uploads the file to send.
    rig.ftp.press(FtpClient::ConnectButton);
    // 226 marks the end of the transfer; waiting for it before comparing ensures the server holds
    // the whole file.
    QTRY_VERIFY_WITH_TIMEOUT(rig.codes.contains(226), ServerWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(server.bytes(QStringLiteral("upload.txt")), content, ServerWaitMs);
    // The first four codes are the login sequence: greeting, password wanted, logged in, type set.
    QCOMPARE(rig.codes.mid(0, 4), (QList<int> { 220, 331, 230, 200 }));

    // Only yellow entries are per-piece progress; the final status keeps the last text but turns
    // green.
    QStringList yellow;
    for (const auto &[text, color] : rig.progress) {
        if (color == StatusColor::Yellow)
            yellow.append(text);
    }
    QCOMPARE(yellow, pieces);
    QCOMPARE(rig.ftp.page.sendStatus.text(), pieces.last());
    QCOMPARE(rig.ftp.page.sendStatus.color(), StatusColor::Green);

    // The password is never written where it can be read.
    const QString log = rig.controlLog();
    QVERIFY(log.contains(" USER user\r\n"));
    QVERIFY(log.contains(" PASS ********\r\n"));
    QVERIFY(!log.contains("PASS pass"));
    QVERIFY(log.contains(" - 127.0.0.21 - 226 Transfer complete.\r\n - \r\n"));
    QVERIFY(rig.ftp.page.lastReply.text().startsWith("226 "));
    QVERIFY(rig.ftp.page.actionList.isEnabled());
    QVERIFY(!rig.ftp.sendPending());
    // State 7 goes with the Connected label text checked just below.
    QCOMPARE(rig.ftp.controlStateNumber(), 7);
    QVERIFY(rig.ftp.page.controlState.text().endsWith(" 127.0.0.21 Connected\r\n"));
    QCOMPARE(rig.ftp.page.controlState.color(), StatusColor::Green);
    QCOMPARE(rig.logs.errorText.text(), QString());
}

void TestFtpClient::listsRetrievesDeletesAndQuits()
{
    PyFtpServer server;
    QVERIFY(server.start());
    // The non-ASCII bytes check that the data log shows retrieved bytes as Latin-1, matching
    // fromLatin1 below.
    const QByteArray remote("remote content\r\n\xe9t\xe9\r\n");
    server.put(QStringLiteral("remote.txt"), remote);
    Rig rig(server.site());
    rig.chooseFile(QStringLiteral("first.txt"), "first\r\n");
    rig.ftp.press(FtpClient::ConnectButton);
    QTRY_COMPARE_WITH_TIMEOUT(server.bytes(QStringLiteral("first.txt")), QByteArray("first\r\n"),
                              ServerWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig.codes.contains(226), ServerWaitMs);

    // List, from the action list.
    rig.ftp.page.actionList.choose(0);
    QCOMPARE(rig.ftp.page.sendCommand.text(), QStringLiteral("LIST *"));
    QCOMPARE(rig.dialogs.shown.last().title, QStringLiteral("Get File List From Server"));
    QCOMPARE(rig.dialogs.shown.last().text, QStringLiteral("Click Send Command To Server Button."));
    QCOMPARE(rig.dialogs.shown.last().icon, MessageIcon::Exclamation);
    // pyftpdlib takes no wildcard ("550 No such file or directory."): the operator edits the box.
    rig.ftp.page.sendCommand.setText(QStringLiteral("LIST"));
    rig.ftp.press(FtpClient::SendCommandButton);
    // received counts finished data transfers, so 1 means the listing arrived, and the control log
    // is printed if it never does.
    QTRY_VERIFY2_WITH_TIMEOUT(rig.received == 1, qPrintable(rig.controlLog()), ServerWaitMs);
    QString data = rig.ftp.page.dataLog.text();
    QVERIFY2(data.contains("remote.txt") && data.contains("first.txt"), qPrintable(data));
    QVERIFY(data.contains(" - 127.0.0.21 - "));
    QVERIFY(data.contains("-rw")); // a long listing

    // Name list.
    rig.ftp.page.actionList.choose(1);
    QCOMPARE(rig.ftp.page.sendCommand.text(), QStringLiteral("NLST *"));
    QCOMPARE(rig.dialogs.shown.last().title, QStringLiteral("Get File Name List From Server"));
    rig.ftp.page.sendCommand.setText(QStringLiteral("NLST"));
    rig.ftp.press(FtpClient::SendCommandButton);
    QTRY_COMPARE_WITH_TIMEOUT(rig.received, 2, ServerWaitMs);
    data = rig.ftp.page.dataLog.text();
    // The data log puts the newest entry first and ends each with a separator line, so the text
    // before the first separator is the name list alone.
    const QString newest = data.left(data.indexOf(" - \r\n"));
    QVERIFY2(newest.contains("remote.txt\r\n") && newest.contains("first.txt\r\n") && !newest.contains("-rw"),
             qPrintable(newest));

    // Retrieve: shown, never written.
    rig.ftp.page.retrieveName.setText(QStringLiteral("remote.txt"));
    rig.ftp.press(FtpClient::RetrieveFileButton);
    QTRY_COMPARE_WITH_TIMEOUT(rig.received, 3, ServerWaitMs);
    QVERIFY(rig.ftp.page.dataLog.text().startsWith(rig.logs.timeStamp() + " - 127.0.0.21 - "
                                                   + QString::fromLatin1(remote) + " - \r\n"));
    QCOMPARE(rig.ftp.page.sendCommand.text(), QString());
    // Both the test root and the working folder are searched recursively, so a copy written
    // anywhere in them fails the test.
    for (const QString &folder : { rig.root.path(), QDir::currentPath() }) {
        QDirIterator it(folder, { "remote.txt" }, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!it.hasNext(), qPrintable(folder));
    }

    // Delete.
    rig.ftp.page.actionList.choose(2);
    // Delete fills in only the verb and a space, and the operator adds the name.
    QCOMPARE(rig.ftp.page.sendCommand.text(), QStringLiteral("DELE "));
    QCOMPARE(rig.dialogs.shown.last().text,
             QStringLiteral("Enter File Name In Send Command Box. Then Click Send Command To Server.Button"));
    rig.ftp.page.sendCommand.setText(QStringLiteral("DELE first.txt"));
    rig.ftp.press(FtpClient::SendCommandButton);
    // 250 is the server's success reply to DELE.
    QTRY_VERIFY_WITH_TIMEOUT(rig.codes.contains(250), ServerWaitMs);
    QVERIFY(!QFile::exists(server.file(QStringLiteral("first.txt"))));
    QTRY_COMPARE_WITH_TIMEOUT(rig.ftp.dataStateNumber(), 0, ServerWaitMs);

    // Quit.
    rig.ftp.press(FtpClient::QuitButton);
    QVERIFY(rig.controlLog().contains(" QUIT\r\n"));
    QVERIFY(!rig.ftp.page.actionList.isEnabled());
    // Either end state is accepted, since the test has no say in how the server closes after QUIT.
    QTRY_VERIFY_WITH_TIMEOUT(rig.ftp.controlStateNumber() == 0 || rig.ftp.controlStateNumber() == 8,
                             ServerWaitMs);
    QCOMPARE(rig.logs.errorText.text(), QString());
}

void TestFtpClient::largeRetrievalIsShownTruncated()
{
    PyFtpServer server;
    QVERIFY(server.start());
    // The file is 500000 bytes over the display limit, so only the first MaxShownBytes may reach
    // the signal and the log.
    const QByteArray big = everyByte(FtpClient::MaxShownBytes + 500000);
    server.put(QStringLiteral("big.bin"), big);
    Rig rig(server.site());
    rig.chooseFile(QStringLiteral("first.txt"), "first\r\n");
    QSignalSpy data(&rig.ftp, &FtpClient::dataReceived);
    rig.ftp.press(FtpClient::ConnectButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig.codes.contains(226), ServerWaitMs);

    rig.ftp.page.retrieveName.setText(QStringLiteral("big.bin"));
    rig.ftp.press(FtpClient::RetrieveFileButton);
    QTRY_COMPARE_WITH_TIMEOUT(data.count(), 1, ServerWaitMs);
    // dataReceived carries the shown bytes and the full size apart, so the size stays true after
    // the cut.
    QCOMPARE(data.at(0).at(0).toByteArray(), big.left(FtpClient::MaxShownBytes));
    QCOMPARE(data.at(0).at(1).toLongLong(), qint64(big.size()));
    const QString log = rig.ftp.page.dataLog.text();
    // The log holds the shown bytes plus a short stamp and note, which the 200 allows for.
    QVERIFY(log.size() < FtpClient::MaxShownBytes + 200);
    QVERIFY(log.contains(QStringLiteral("[truncated: %1 bytes, only the first %2 shown]")
                             .arg(big.size())
                             .arg(FtpClient::MaxShownBytes)));
    // The transfer still ends normally.
    QTRY_COMPARE_WITH_TIMEOUT(rig.codes.count(226), 2, ServerWaitMs);
    QVERIFY(!rig.ftp.retrievePending());
}

void TestFtpClient::automaticUploadSendsTextThenRecording()
{
    PyFtpServer server;
    QVERIFY(server.start());
    Rig rig(server.site());
    // The folder for automatic upload texts exists as soon as the rig is built.
    QVERIFY(QFileInfo(rig.root.file("MVFtp1")).isDir());
    const QByteArray wav = QByteArray("RIFF") + everyByte(9000);
    rig.root.write(QStringLiteral("MVWav1/20260304050600.wav"), wav);
    // The Latin-1 character checks that the text file is written byte for byte as Latin-1.
    rig.ftp.startAutomaticFtpUpload(QString::fromLatin1("FIRE DRILL \xc4 Hall 2"),
                                    rig.root.file(QStringLiteral("MVWav1/20260304050600.wav")));
    // The text file is named from the clock's time to the second, and CR LF is added to the alert
    // text.
    QCOMPARE(rig.root.bytes("MVFtp1/20260304050607.txt"), QByteArray("FIRE DRILL \xc4 Hall 2\r\n"));
    QCOMPARE(rig.ftp.remoteName(), QStringLiteral("20260304050607.txt"));
    QCOMPARE(rig.ftp.page.autoText.text(), QString::fromLatin1("FIRE DRILL \xc4 Hall 2"));

    // Two 226 replies: one for the text and one for the recording.
    QTRY_COMPARE_WITH_TIMEOUT(rig.codes.count(226), 2, ServerWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(server.bytes(QStringLiteral("20260304050600.wav")), wav, ServerWaitMs);
    QCOMPARE(server.bytes(QStringLiteral("20260304050607.txt")), QByteArray("FIRE DRILL \xc4 Hall 2\r\n"));
    QCOMPARE(QDir(server.file(".")).entryList(QDir::Files).size(), 2);
    // Two logins: the text on the first connection, the recording on the second.
    QCOMPARE(rig.controlLog().count(" USER user\r\n"), 2);
    QCOMPARE(rig.codes.count(220), 2);
    // Both flags are cleared once the sequence ends, and the remote name stays that of the last
    // file sent.
    QVERIFY(!rig.ftp.automaticSequence());
    QVERIFY(!rig.ftp.closeAfterTransfer());
    QCOMPARE(rig.ftp.remoteName(), QStringLiteral("20260304050600.wav"));
    // The second connection stays open.
    QCOMPARE(rig.ftp.controlStateNumber(), 7);
    QCOMPARE(rig.logs.errorText.text(), QString());
}

void TestFtpClient::dataGoesToTheControlPeer()
{
    // The server names 127.0.0.99 in its passive reply, where nothing listens.
    PyFtpServer server;
    // -n makes the server name another address in its passive reply.
    QVERIFY(server.start(QStringLiteral("pass"), { "-n", "127.0.0.99" }));
    Rig rig(server.site());
    rig.chooseFile(QStringLiteral("aimed.txt"), "where does this go\r\n");
    rig.ftp.press(FtpClient::ConnectButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig.codes.contains(227), ServerWaitMs);
    QVERIFY(rig.controlLog().contains("(127,0,0,99,"));
    QTRY_COMPARE_WITH_TIMEOUT(server.bytes(QStringLiteral("aimed.txt")), QByteArray("where does this go\r\n"),
                              ServerWaitMs);
    // The data channel went to the address of the control connection, not the one in the 227
    // reply, and the file still arrived.
    QCOMPARE(rig.ftp.page.remoteDataIp.text(), QStringLiteral("127.0.0.21"));
    QCOMPARE(rig.ftp.dataPeerAddress(), QStringLiteral("127.0.0.21"));
    QVERIFY(rig.ftp.page.remoteDataPort.text().toInt() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.codes.contains(226), ServerWaitMs);
}

void TestFtpClient::wrongPasswordLeavesTheClientWaiting()
{
    PyFtpServer server;
    QVERIFY(server.start());
    Rig rig(server.site(), QStringLiteral("wrong-secret"));
    rig.chooseFile(QStringLiteral("never.txt"), "never\r\n");
    rig.ftp.press(FtpClient::ConnectButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig.codes.contains(530), ServerWaitMs);
    QVERIFY2(rig.ftp.page.lastReply.text().startsWith("530 "), qPrintable(rig.ftp.page.lastReply.text()));
    QVERIFY(rig.controlLog().contains(rig.ftp.page.lastReply.text()));
    // Neither password appears in the log, since PASS is written masked.
    QVERIFY(!rig.controlLog().contains("wrong-secret"));
    QVERIFY(rig.controlLog().contains(" PASS ********\r\n"));
    QVERIFY(!rig.ftp.sendPending());

    // The refusal leaves one error line naming the server and the step; the
    // connection stays for the operator, and no wait ends it.
    rig.clock.advance(5 * FtpClient::WaitMs);
    // The real pause lets any queued timer or socket event run before the state is read.
    QTest::qWait(200);
    QCOMPARE(rig.ftp.controlStateNumber(), 7);
    QVERIFY(!rig.codes.contains(226));
    QVERIFY(!QFile::exists(server.file(QStringLiteral("never.txt"))));
    // Exactly one error line, naming the server, the refused command and the reply.
    QCOMPARE(rig.logs.errorText.text().count(QStringLiteral("FTP ERROR-")), 1);
    QVERIFY2(
        rig.logs.errorText.text().contains(QStringLiteral("The FTP server 127.0.0.21 refused PASS: 530 ")),
        qPrintable(rig.logs.errorText.text()));
}

void TestFtpClient::silentServerEndsInErrorAfterTheWait()
{
    ScriptedFtpServer server; // accepts and never answers
    Rig rig(server.site());
    QSignalSpy failed(&rig.ftp, &FtpClient::failed);
    rig.ftp.press(FtpClient::ConnectButton);
    QTRY_VERIFY_WITH_TIMEOUT(server.peer() != nullptr, ServerWaitMs);
    // State 7 is reached once the TCP connection is up, even with no greeting.
    QTRY_COMPARE_WITH_TIMEOUT(rig.ftp.controlStateNumber(), 7, ServerWaitMs);

    // A millisecond before WaitMs nothing has failed; the last millisecond ends the wait, moving
    // to state 9 and emitting failed once.
    rig.clock.advance(FtpClient::WaitMs - 1);
    QCOMPARE(rig.ftp.controlStateNumber(), 7);
    QCOMPARE(failed.count(), 0);
    rig.clock.advance(1);
    QCOMPARE(rig.ftp.controlStateNumber(), 9);
    QVERIFY(rig.ftp.page.controlState.text().endsWith(" 127.0.0.21 Error\r\n"));
    QCOMPARE(rig.ftp.page.controlState.color(), StatusColor::Red);
    QCOMPARE(failed.count(), 1);
    QVERIFY2(rig.logs.errorText.text().contains("FTP ERROR-No answer from the FTP server 127.0.0.21"),
             qPrintable(rig.logs.errorText.text()));
    // The client closes its socket after the timeout, which the server side sees as unconnected.
    QTRY_COMPARE_WITH_TIMEOUT(server.peer()->state(), QAbstractSocket::UnconnectedState, ServerWaitMs);
    QCOMPARE(rig.ftp.controlStateNumber(), 9);

    // A server that is not there at all fails at once, also with state 9.
    rig.ftp.setSite(
        FtpSite::fromText(QStringLiteral("127.0.0.21:1"), QStringLiteral("user"), QStringLiteral("pass")));
    // The failure counts against the same spy, hence 2.
    rig.ftp.press(FtpClient::ConnectButton);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, ServerWaitMs);
    QCOMPARE(rig.ftp.controlStateNumber(), 9);
}

void TestFtpClient::refusedDataConnectionIsDropped()
{
    ScriptedFtpServer server;
    // Binding and then closing a listener yields a port on the server address where nobody
    // listens, so the data connection is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress(serverAddress)));
    const quint16 port = closed.serverPort();
    closed.close();
    Rig rig(server.site());
    QSignalSpy failed(&rig.ftp, &FtpClient::failed);
    // The scripted server names that port in its PASV reply.
    QVERIFY(server.logInAndSendTo(rig, port));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, ServerWaitMs);
    QCOMPARE(rig.ftp.dataStateNumber(), 9);
    QVERIFY(rig.ftp.page.dataState.text().endsWith(" 127.0.0.21 Error\r\n"));
    QVERIFY(rig.logs.errorText.text().contains("FTP ERROR-FTP data connection to 127.0.0.21 port"));
    QVERIFY(!rig.ftp.sendPending());
    // No STOR reaches the server once the data connection failed, while the control connection
    // stays in state 7.
    QCOMPARE(server.count("STOR"), 0);
    QCOMPARE(rig.ftp.controlStateNumber(), 7);
}

void TestFtpClient::dataConnectionNotUpIsDroppedAfterTheWait()
{
    // A listener whose accept queue is full: the data connection's handshake never completes.
    QTcpServer sink;
    // Backlog 0 with accepting paused, plus one filler connection, leaves no room for a further
    // handshake on this port.
    sink.setListenBacklogSize(0);
    QVERIFY(sink.listen(QHostAddress(serverAddress)));
    sink.pauseAccepting();
    QTcpSocket filler;
    filler.connectToHost(QHostAddress(serverAddress), sink.serverPort());
    QVERIFY(filler.waitForConnected(5000));
    const quint16 port = sink.serverPort();

    ScriptedFtpServer server;
    Rig rig(server.site());
    QSignalSpy failed(&rig.ftp, &FtpClient::failed);
    QVERIFY(server.logInAndSendTo(rig, port));
    QTRY_VERIFY_WITH_TIMEOUT(rig.codes.contains(227), ServerWaitMs);
    QTest::qWait(300);
    // When the kernel completed the connection anyway the data state is not 6, and the wait cannot
    // be exercised.
    if (rig.ftp.dataStateNumber() != 6)
        QSKIP("this kernel completes connections beyond a full accept queue");

    // The data wait ends exactly at WaitMs, as the control wait does.
    rig.clock.advance(FtpClient::WaitMs - 1);
    QCOMPARE(rig.ftp.dataStateNumber(), 6);
    QCOMPARE(failed.count(), 0);
    rig.clock.advance(1);
    QCOMPARE(rig.ftp.dataStateNumber(), 9);
    QVERIFY(rig.ftp.page.dataState.text().endsWith(" 127.0.0.21 Error\r\n"));
    QCOMPARE(failed.count(), 1);
    QVERIFY(rig.logs.errorText.text().contains("did not come up within 15 seconds"));
    QVERIFY(!rig.ftp.sendPending());
    // A short real wait checks that no late STOR follows the failure.
    QTest::qWait(100);
    QCOMPARE(server.count("STOR"), 0);
}

void TestFtpClient::repliesInOddPiecesActOnce()
{
    ScriptedFtpServer server;
    // 331 Pass has no CR LF: the rest of the reply arrives with a later write, so the client must
    // not act on the partial line.
    server.answers = { { "USER", "331 Pass" } }; // the rest of this reply comes later
    Rig rig(server.site());
    rig.ftp.press(FtpClient::ConnectButton);
    QTRY_VERIFY_WITH_TIMEOUT(server.peer() != nullptr, ServerWaitMs);
    // The greeting arrives in three writes, including a 220- continuation line, and the client may
    // send USER only once the final 220 line is whole.
    for (const char *piece : { "22", "0-Hello\r\n220 rea", "dy\r\n" }) {
        server.peer()->write(piece);
        server.peer()->flush();
        QTest::qWait(50);
    }
    QTRY_COMPARE_WITH_TIMEOUT(server.count("USER"), 1, ServerWaitMs);
    // The end of 331 and a whole 230 in one segment: PASS once, TYPE once.
    server.peer()->write("word please\r\n230-Logged\r\n230 in\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(server.count("TYPE I"), 1, ServerWaitMs);
    QTest::qWait(200);
    QCOMPARE(server.count("USER"), 1);
    QCOMPARE(server.count("PASS"), 1);
    QCOMPARE(server.count("TYPE"), 1);
    QCOMPARE(rig.codes, (QList<int> { 220, 331, 230 }));
    QCOMPARE(rig.ftp.page.lastReply.text(), QStringLiteral("230-Logged\r\n230 in\r\n"));
}

void TestFtpClient::hostileServerEndsWithOneErrorLine_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reached"); // what the server prints once the client waits on it; "" for none
    QTest::addColumn<QString>("said"); // in the one error line
    // Each row names the script mode, the output line that shows the client has reached the
    // stalled step, and text expected in the one error line; rows with no such line fail without
    // the clock.
    QTest::newRow("endless multi-line reply")
        << "endless-multiline"
        << ""
        << "sent more than 1048576 bytes of reply text without a whole reply while the client waited for the "
           "connection and its greeting; the session was closed.";
    QTest::newRow("huge single line")
        << "huge-line"
        << ""
        << "without a whole reply while the client waited for the connection and its greeting (an over-long "
           "reply line was skipped)";
    QTest::newRow("530 on PASS") << "refuse-pass"
                                 << ""
                                 << "The FTP server 127.0.0.21 refused PASS: 530 Login incorrect.";
    QTest::newRow("silence after greeting") << "silent-after-greeting"
                                            << "cmd USER"
                                            << "to USER user within 15 seconds; connection dropped.";
    QTest::newRow("STOR never answered")
        << "stor-unanswered"
        << "cmd STOR"
        << "to STOR 20260304050607.txt within 15 seconds; connection dropped.";
    QTest::newRow("data never closed")
        << "data-never-closed"
        << "data "
        << "to the end of the transfer of 20260304050607.txt within 15 seconds; connection dropped.";
}

void TestFtpClient::hostileServerEndsWithOneErrorLine()
{
    QFETCH(QString, mode);
    QFETCH(QString, reached);
    QFETCH(QString, said);
    HostileFtpServer server;
    QVERIFY(server.start(mode));
    Rig rig(server.site());
    QSignalSpy failed(&rig.ftp, &FtpClient::failed);
    QSignalSpy sent(&rig.ftp, &FtpClient::fileSent);
    // An automatic upload starts the session by itself, and its remote text name comes from the
    // rig clock.
    rig.ftp.startAutomaticFtpUpload(QStringLiteral("HOSTILE"));
    if (!reached.isEmpty()) {
        // The client waits on a stalled step: its wait, on the injected clock, ends it.
        QVERIFY(!server.waitFor(reached).isEmpty());
        // In this mode the file goes out before the stall, so fileSent is awaited before the clock
        // moves.
        if (mode == QLatin1String("data-never-closed"))
            QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, ServerWaitMs);
        // Real pauses around the clock steps let socket events settle, so the test checks failure
        // exactly at WaitMs and not a millisecond before.
        QTest::qWait(200);
        rig.clock.advance(FtpClient::WaitMs - 1);
        QTest::qWait(100);
        QCOMPARE(failed.count(), 0);
        rig.clock.advance(1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, ServerWaitMs);
    const QString errors = rig.logs.errorText.text();
    QVERIFY2(errors.contains(said), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("127.0.0.21")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("The automatic upload of 20260304050607.txt did not complete.")),
             qPrintable(errors));
    QVERIFY(!rig.ftp.automaticUploadUnderWay());

    // Nothing more comes of it, and the reply text kept stayed small.
    QTest::qWait(300);
    rig.clock.advance(3 * FtpClient::WaitMs);
    QTest::qWait(300);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(rig.logs.errorText.text().count(QStringLiteral("FTP ERROR-")), 1);
    // The control log must stay under 64 KiB, far below the megabyte the endless mode can send.
    QVERIFY(rig.controlLog().size() < 64 * 1024);
    if (mode == QLatin1String("endless-multiline")) {
        // The client stopped reading soon after its bound: the server could not go on.
        const QString end = server.waitFor(QStringLiteral("sent "));
        // The script prints its total after "sent ", and it must stay below 16 MiB.
        QVERIFY2(!end.isEmpty() && end.mid(5).toLongLong() < 16 * 1024 * 1024, qPrintable(end));
    }
}

void TestFtpClient::automaticUploadsWaitTheirTurn()
{
    PyFtpServer server;
    QVERIFY(server.start());
    Rig rig(server.site());
    QSignalSpy failed(&rig.ftp, &FtpClient::failed);
    rig.ftp.startAutomaticFtpUpload(QStringLiteral("FIRST ALERT"));
    QVERIFY(rig.ftp.automaticUploadUnderWay());
    // Moving the clock one second makes the second upload's name differ from the first's.
    rig.clock.advance(1000);
    // The second alert comes while the first is under way: it waits, and the
    // file being sent stays the first one.
    rig.ftp.startAutomaticFtpUpload(QStringLiteral("SECOND ALERT"));
    // The second alert is queued, not started.
    QCOMPARE(rig.ftp.queuedUploads(), 1);
    QCOMPARE(rig.ftp.remoteName(), QStringLiteral("20260304050607.txt"));
    QCOMPARE(rig.ftp.content(), QByteArray("FIRST ALERT\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.codes.count(226), 2, ServerWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.ftp.automaticUploadUnderWay(), ServerWaitMs);
    QCOMPARE(server.bytes(QStringLiteral("20260304050607.txt")), QByteArray("FIRST ALERT\r\n"));
    // The queued upload is named from the manual clock, which stands one second later than for the
    // first.
    QCOMPARE(server.bytes(QStringLiteral("20260304050608.txt")), QByteArray("SECOND ALERT\r\n"));
    QCOMPARE(rig.ftp.queuedUploads(), 0);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(rig.logs.errorText.text(), QString());
}

void TestFtpClient::activationShowsOnBothLabels()
{
    // A site without a port is enough here, as nothing connects.
    Rig rig(QStringLiteral("127.0.0.21"));
    QCOMPARE(rig.ftp.page.sendAutomaticStatus.text(), QStringLiteral("FTP Is Not Active"));
    QCOMPARE(rig.ftp.page.mainStatus.color(), StatusColor::Red);
    QCOMPARE(rig.ftp.page.activationBox.color(), StatusColor::Red);
    // Checking the flag updates the send-page and main labels at once, without connecting.
    rig.activation.setChecked(true);
    QCOMPARE(rig.ftp.page.sendAutomaticStatus.text(), QStringLiteral("FTP Is Active"));
    QCOMPARE(rig.ftp.page.mainStatus.text(), QStringLiteral("FTP Is Active"));
    QCOMPARE(rig.ftp.page.mainStatus.color(), StatusColor::Green);
    QCOMPARE(rig.ftp.page.activationBox.color(), StatusColor::Green);
    QVERIFY(!rig.ftp.page.actionList.isEnabled());
    QCOMPARE(rig.ftp.page.retrieveName.text(), QStringLiteral("Enter Filename to Retrieve HERE"));
}

void TestFtpClient::startUpPreparesTheClientWithoutWindows()
{
    PyFtpServer server;
    QVERIFY(server.start());
    ManualClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    test::ScriptedDialogs dialogs;
    test::TestRoot root;
    // Settings in the layout the core reads, each value ended by * and CR LF; AutoActivateFtp1
    // turns FTP on at start.
    root.write("MV/MVEmailSettings1.txt",
               ("AutoActivateFtp1;TRUE*\r\nToFTP: " + server.site() + "*\r\nFtpID: user*\r\nFtpPW: pass*\r\n")
                   .toLatin1());
    // Core builds its own client from that settings file and the injected clock and dialogs.
    Core core(clock, dialogs, root.path());
    QVERIFY(core.start());
    QVERIFY(QFileInfo(root.file("MVFtp1")).isDir());
    QCOMPARE(core.ftpClient.page.mainStatus.text(), QStringLiteral("FTP Is Active"));
    QVERIFY(!core.ftpClient.page.actionList.isEnabled());

    // The upload is named from this test's clock, not the rig's.
    core.ftpClient.startAutomaticFtpUpload(QStringLiteral("TORNADO WARNING"));
    QTRY_COMPARE_WITH_TIMEOUT(server.bytes(QStringLiteral("20260506070809.txt")),
                              QByteArray("TORNADO WARNING\r\n"), ServerWaitMs);
    // The control log is the send page's reply box.
    QTRY_VERIFY_WITH_TIMEOUT(core.logs.manualReplies.text().contains("226 Transfer complete."), ServerWaitMs);
    QVERIFY(!core.logs.manualReplies.text().contains("PASS pass"));
}

QTEST_GUILESS_MAIN(TestFtpClient)
#include "tst_ftp_client.moc"
