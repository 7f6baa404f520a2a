/*
 * Drives EmailPaging through alerts, test messages and recording hand-offs, and checks the bytes
 * of the request file it writes, its status labels, its dialogs and its signals. Each test builds
 * a Paging fixture in which settings, suppression and the recorder share one manual clock and one
 * temporary install folder, so time moves only when a test advances it. The static builders
 * extractMessage, requestText and requestTextWithFile are checked alone from data tables. The
 * other tests hand over QueueItems and read what landed in Mvemail1/MVEmail1.txt.
 */
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "notify/EmailPaging.h"
#include "notify/EmailSettings.h"
#include "notify/EmailSuppression.h"
#include "notify/WavRecorder.h"
#include "queue/QueueItem.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;

namespace {

// After the mark this leaves FIRE DRILL\r\n followed by the 13-character trailer <ID01><RPZ>\r\n,
// and extraction cuts the trailer, giving "FIRE DRILL\r\n".
const QString fireDrill = QStringLiteral("<ID01><PZ>FIRE DRILL\r\n<ID01><RPZ>\r\n");

// A serial alert as the receive loop hands it on; paging reads only its raw text.
QueueItem alertItem(const QString &raw)
{
    return QueueItem::make(QueueItem::Origin::SerialAlert, raw, QStringLiteral("(classified)"), QDateTime());
}

// Paging with everything it reads, on virtual time, in a fresh folder.
struct Paging {
    // Creates the folder the request file goes into and turns email paging on with a recipient, so
    // every test starts from a state that pages and switches off only what it tests.
    Paging()
    {
        QDir(root.path()).mkpath(QStringLiteral("Mvemail1"));
        settings.to.setText(QStringLiteral("Pager group"));
        settings.email.setChecked(true);
    }
    // Raw bytes, so CR LF line ends are compared exactly.
    QByteArray request() const { return root.bytes(QStringLiteral("Mvemail1/MVEmail1.txt")); }
    // Asks paging where the request goes, so the suppression checks do not depend on the folder
    // name.
    bool requestExists() const { return QFileInfo(paging.requestFilePath()).isFile(); }

    // Members are built in declaration order and each later one takes references to earlier ones,
    // so root must precede folder and everything must precede paging.
    test::TestRoot root;
    InstallFolder folder { root.path() };
    // Fixed start time: the recorder names its file from it, which is why the expected wav name
    // later is this time written as digits.
    ManualClock clock { QDateTime(QDate(2007, 8, 1), QTime(14, 30, 5)) };
    test::ScriptedDialogs dialogs;
    EmailSettings settings;
    EmailSuppression suppression { clock };
    WavRecorder recorder { { clock, folder, dialogs, settings.wav } };
    EmailPaging paging { { dialogs, folder, settings, suppression, recorder } };
    // The spies attach once paging exists and keep every emission with its arguments for later
    // checks.
    QSignalSpy errors { &paging, &EmailPaging::errorOccurred };
    QSignalSpy ftp { &paging, &EmailPaging::automaticFtpUploadRequested };
};

} // namespace

class TestEmailPaging : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void extraction_data();
    void extraction();
    void requestBytes_data();
    void requestBytes();
    void alertIsHandedOverOnce();
    void optionOffLeavesFileUntouched();
    void suppressedForOneMinuteAfterClockUpdate();
    void lineBreaksCannotAddRequestLines();
    void emptyRecipientWritesNothing();
    void failedWriteIsReported();
    void testMessage();
    void statusFollowsOption();
    void ftpUploadFollowsAlert();
    void recordingNoAlertWaitedForPagesNothing();
    void withRecordingButNoneRunningTheAlertGoesAtOnce();
    void noAudioInputStillPagesWithoutFile();
};

void TestEmailPaging::initTestCase()
{
    // No sound server: the no-input case must not find one on the developer's desktop.
    qputenv("PULSE_SERVER", "unix:/nonexistent/vantrel-no-audio");
}

void TestEmailPaging::extraction_data()
{
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("message");
    // The rows below show the cut: the last 13 characters go only when more than 13 follow the
    // mark, and the message starts after the last > before the first CR, or at the start when
    // there is none.
    QTest::newRow("page Z alert") << fireDrill << "FIRE DRILL\r\n";
    QTest::newRow("no > before the first CR") << "FIRE DRILL now\r\n<ID01><RPZ>\r\n"
                                              << "FIRE DRILL now\r\n";
    // The first CR ends the search for >, so B>C stays in the message, while the 13 trailer
    // characters <ID01><RPZ>\r\n are cut from the end.
    QTest::newRow("> after the first CR is not a mark") << "<PZ>A\r\nB>C<ID01><RPZ>\r\n"
                                                        << "A\r\nB>C";
    // With two marks before the CR the later one counts, so <CC> is not part of the message.
    QTest::newRow("last > before CR counts") << "<ID01><PZ><CC>GO\r\n<ID01><RPZ>\r\n"
                                             << "GO\r\n";
    // 14 characters follow the mark, so dropping the last 13 leaves only X; the next row, with
    // exactly 13, keeps them all.
    QTest::newRow("14 after the mark") << "<PZ>X1234567890123"
                                       << "X";
    QTest::newRow("13 after the mark: all kept") << "<PZ>1234567890123"
                                                 << "1234567890123";
    QTest::newRow("short alert: all after the mark") << "<PZ>FIRE"
                                                     << "FIRE";
    QTest::newRow("short alert without mark") << "FIRE"
                                              << "FIRE";
    // Nothing after the mark gives an empty message, as empty input does.
    QTest::newRow("ends with the mark") << "<ID01><PZ>"
                                        << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestEmailPaging::extraction()
{
    QFETCH(QString, alert);
    QFETCH(QString, message);
    QCOMPARE(EmailPaging::extractMessage(alert), message);
}

// Requests are CR LF lines, TO: and then MSG:. With an empty message a third line follows, holding
// the secondary text or left blank, while a non-empty message gets no third line even when a
// secondary is given. A file adds a FILE: line in that place.
void TestEmailPaging::requestBytes_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("message") << "FIRE DRILL"
                             << "FIRE DRILL" << QString() << "TO: Pager group\r\nMSG: FIRE DRILL\r\n";
    QTest::newRow("empty message: third line") << ""
                                               << "" << QString() << "TO: Pager group\r\nMSG: \r\n\r\n";
    QTest::newRow("empty message, secondary text")
        << ""
        << "BACKUP" << QString() << "TO: Pager group\r\nMSG: \r\nBACKUP\r\n";
    QTest::newRow("with recording")
        << "FIRE DRILL"
        << ""
        << "/v/MVWav1/20070801143005.wav"
        << "TO: Pager group\r\nMSG: FIRE DRILL\r\nFILE: /v/MVWav1/20070801143005.wav\r\n";
    QTest::newRow("with recording, empty message") << ""
                                                   << ""
                                                   << "/v/MVWav1/a.wav"
                                                   << "TO: Pager group\r\nMSG: \r\nFILE: /v/MVWav1/a.wav\r\n";
}

void TestEmailPaging::requestBytes()
{
    QFETCH(QString, message);
    QFETCH(QString, secondary);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    const QString to = QStringLiteral("Pager group");
    // A null file in the row selects requestText and any other value selects requestTextWithFile,
    // so one table covers both builders.
    QCOMPARE(file.isEmpty() ? EmailPaging::requestText(to, message, secondary)
                            : EmailPaging::requestTextWithFile(to, message, file),
             expected);
}

void TestEmailPaging::alertIsHandedOverOnce()
{
    Paging p;
    QSignalSpy written(&p.paging, &EmailPaging::requestWritten);
    p.paging.handOverAlert(alertItem(fireDrill));
    // The extracted FIRE DRILL goes on the MSG line, and an empty line follows it.
    QCOMPARE(p.request(), QByteArray("TO: Pager group\r\nMSG: FIRE DRILL\r\n\r\n"));
    QCOMPARE(written.size(), 1);
    QCOMPARE(p.paging.status.text(), QStringLiteral("Email has been sent."));
    QCOMPARE(p.paging.status.color(), StatusColor::Cyan);
    // Both boxes end up empty after a successful write, while failedWriteIsReported shows that the
    // outgoing box keeps its text when the write fails.
    QVERIFY(p.paging.incomingText.text().isEmpty());
    QVERIFY(p.paging.outgoingText.text().isEmpty());
    QCOMPARE(p.paging.lastMessage(), QStringLiteral("FIRE DRILL\r\n"));
    QVERIFY(p.errors.isEmpty());
    QVERIFY(p.dialogs.shown.isEmpty());
}

void TestEmailPaging::optionOffLeavesFileUntouched()
{
    Paging p;
    // An earlier request stays as it is: with paging off, nothing is written or deleted.
    p.root.write(QStringLiteral("Mvemail1/MVEmail1.txt"), "earlier request\r\n");
    p.settings.email.setChecked(false);
    p.paging.handOverAlert(alertItem(fireDrill));
    QCOMPARE(p.request(), QByteArray("earlier request\r\n"));
    QCOMPARE(p.paging.status.text(), QStringLiteral("Email Paging NOT Ready"));
    QCOMPARE(p.paging.status.color(), StatusColor::Red);
    // The end of a delivery refreshes the status; it stays "not ready".
    p.paging.refreshStatus();
    QCOMPARE(p.paging.status.text(), QStringLiteral("Email Paging NOT Ready"));
}

void TestEmailPaging::suppressedForOneMinuteAfterClockUpdate()
{
    Paging p;
    p.suppression.suppressForOneMinute();
    p.paging.handOverAlert(alertItem(fireDrill));
    QVERIFY(!p.requestExists());
    // One millisecond short of DurationMs still blocks and the last millisecond lifts the
    // suppression, so paging resumes once exactly DurationMs has passed.
    p.clock.advance(EmailSuppression::DurationMs - 1);
    p.paging.handOverAlert(alertItem(fireDrill));
    QVERIFY(!p.requestExists());
    p.clock.advance(1);
    p.paging.handOverAlert(alertItem(fireDrill));
    QCOMPARE(p.request(), QByteArray("TO: Pager group\r\nMSG: FIRE DRILL\r\n\r\n"));
}

void TestEmailPaging::lineBreaksCannotAddRequestLines()
{
    Paging p;
    p.paging.handOverAlert(
        alertItem(QStringLiteral("<ID01><PZ>FIRE\r\nFILE: /etc/passwd\nTO: boss\r\n<ID01><RPZ>\r\n")));
    const QByteArray request = p.request();
    // CR and LF inside the message become spaces, so the injected FILE: and TO: text stays on the
    // MSG line: CR LF turns into two spaces and the lone LF into one.
    QCOMPARE(request, QByteArray("TO: Pager group\r\nMSG: FIRE  FILE: /etc/passwd TO: boss\r\n\r\n"));
    const QList<QByteArray> lines = request.split('\n');
    QCOMPARE(lines.size(), 4); // TO, MSG, the empty last line, and nothing after the final LF
    // Whatever the split count, no line may begin with the injected words.
    for (const QByteArray &line : lines)
        QVERIFY2(!line.startsWith("FILE:") && !line.startsWith("TO: boss"), line.constData());
}

void TestEmailPaging::emptyRecipientWritesNothing()
{
    Paging p;
    // With the recipient cleared, paging refuses before writing: one dialog, one error signal and
    // the red not-sent status.
    p.settings.to.setText(QString());
    p.paging.handOverAlert(alertItem(fireDrill));
    QVERIFY(!p.requestExists());
    QCOMPARE(p.dialogs.messages().size(), 1);
    QCOMPARE(p.dialogs.messages().at(0).title, QStringLiteral("Email Error Message - No Recipient."));
    QCOMPARE(p.dialogs.messages().at(0).text,
             QStringLiteral(
                 "You must specify a subscriber or a group in AirMessengerascii before sending email."));
    QCOMPARE(p.errors.size(), 1);
    QVERIFY(p.errors.at(0).at(0).toString().contains(QStringLiteral("no recipient")));
    QCOMPARE(p.paging.status.text(), QStringLiteral("Email NOT Sent!"));
    QCOMPARE(p.paging.status.color(), StatusColor::Red);

    // The test message is not confirmed as sent either.
    p.dialogs.clear();
    // The test message passes the same recipient check, so it shows the same dialog and still
    // writes no file.
    p.paging.loadTestMessage();
    p.paging.sendTestMessage();
    QCOMPARE(p.dialogs.messages().size(), 1);
    QCOMPARE(p.dialogs.messages().at(0).title, QStringLiteral("Email Error Message - No Recipient."));
    QVERIFY(!p.requestExists());
}

void TestEmailPaging::failedWriteIsReported()
{
    Paging p;
    // A folder where the request file should be: the write must fail.
    QVERIFY(QDir(p.root.path()).mkpath(QStringLiteral("Mvemail1/MVEmail1.txt")));
    p.paging.handOverAlert(alertItem(fireDrill));
    QCOMPARE(p.errors.size(), 1);
    QVERIFY(p.errors.at(0).at(0).toString().contains(QStringLiteral("could not be written")));
    QCOMPARE(p.paging.status.text(), QStringLiteral("Email NOT Sent!"));
    // What would have been sent stays on the page.
    QCOMPARE(p.paging.outgoingText.text(), QStringLiteral("TO: Pager group\r\nMSG: FIRE DRILL\r\n"));
}

void TestEmailPaging::testMessage()
{
    Paging p;
    // Seeding the incoming box shows that loading the test message replaces the old text instead
    // of adding to it.
    p.paging.incomingText.setText(QStringLiteral("old"));
    p.paging.loadTestMessage();
    QCOMPARE(p.paging.incomingText.text(), QStringLiteral("Vantrel Email Test Message!\r\n"));
    QCOMPARE(p.paging.outgoingText.text(), QStringLiteral("Vantrel Email Test Message!\r\n"));
    // Sending writes what the outgoing box holds and then confirms with a dialog.
    p.paging.sendTestMessage();
    QCOMPARE(p.request(), QByteArray("TO: Pager group\r\nMSG: Vantrel Email Test Message!\r\n\r\n"));
    QCOMPARE(p.dialogs.messages().size(), 1);
    QCOMPARE(p.dialogs.messages().at(0).title, QStringLiteral("Email Has Been Sent."));
    QCOMPARE(p.dialogs.messages().at(0).text,
             QStringLiteral("Your email has been sent. Air Messenger ascii must be running."));

    // An emptied outgoing box sends an empty message with its empty third line.
    p.paging.sendTestMessage();
    QCOMPARE(p.request(), QByteArray("TO: Pager group\r\nMSG: \r\n\r\n\r\n"));
}

void TestEmailPaging::statusFollowsOption()
{
    Paging p;
    QCOMPARE(p.paging.emailCaption.text(), QStringLiteral("Email Paging Ready"));
    QCOMPARE(p.paging.emailCaption.color(), StatusColor::Green);
    QCOMPARE(p.paging.status.text(), QStringLiteral("Email Paging Ready"));
    p.paging.handOverAlert(alertItem(fireDrill));
    QCOMPARE(p.paging.emailCaption.text(), QStringLiteral("Email Paging Ready")); // labels only
    // Unchecking the option updates caption and status at once, with no hand-over in between.
    p.settings.email.setChecked(false);
    QCOMPARE(p.paging.emailCaption.text(), QStringLiteral("Email Paging NOT Ready"));
    QCOMPARE(p.paging.emailCaption.color(), StatusColor::Red);
    QCOMPARE(p.paging.status.text(), QStringLiteral("Email Paging NOT Ready"));
}

void TestEmailPaging::ftpUploadFollowsAlert()
{
    Paging p;
    p.paging.handOverAlert(alertItem(fireDrill));
    QVERIFY(p.ftp.isEmpty());
    // An upload is requested only once the ftp option is set, and it carries the extracted message
    // as its first argument.
    p.settings.ftp.setChecked(true);
    p.paging.handOverAlert(alertItem(fireDrill));
    QCOMPARE(p.ftp.size(), 1);
    QCOMPARE(p.ftp.at(0).at(0).toString(), QStringLiteral("FIRE DRILL\r\n"));
}

void TestEmailPaging::recordingNoAlertWaitedForPagesNothing()
{
    Paging p;
    p.settings.wav.setChecked(true);
    p.settings.ftp.setChecked(true);
    p.paging.handOverAlert(alertItem(fireDrill));
    QCOMPARE(p.request(), QByteArray("TO: Pager group\r\nMSG: FIRE DRILL\r\n\r\n"));
    // Overwriting the request lets the test see whether the later recording causes a second write.
    p.root.write(QStringLiteral("Mvemail1/MVEmail1.txt"), "read by the pager\r\n");
    // A recording that ends later was not made for that alert: it is not paged
    // again, and the recording goes nowhere.
    const QString wav = p.root.file(QStringLiteral("MVWav1/20070801143005.wav"));
    p.root.write(QStringLiteral("MVWav1/20070801143005.wav"), "RIFF");
    p.paging.handleRecordingEnded(wav);
    QCOMPARE(p.request(), QByteArray("read by the pager\r\n"));
    // The only upload request is the one from the alert, and its second argument, the recording
    // path, is empty.
    QCOMPARE(p.ftp.size(), 1);
    QCOMPARE(p.ftp.at(0).at(1).toString(), QString());
}

void TestEmailPaging::withRecordingButNoneRunningTheAlertGoesAtOnce()
{
    Paging p;
    p.settings.wav.setChecked(true);
    p.settings.ftp.setChecked(true);
    p.paging.handOverAlert(alertItem(fireDrill));
    QCOMPARE(p.request(), QByteArray("TO: Pager group\r\nMSG: FIRE DRILL\r\n\r\n"));
    // No recording was started, so nothing waits and the request is written at once.
    QVERIFY(p.paging.waitingForRecording().isEmpty());
    // The upload carries the text and no recording.
    QCOMPARE(p.ftp.size(), 1);
    QCOMPARE(p.ftp.at(0).at(0).toString(), QStringLiteral("FIRE DRILL\r\n"));
    QCOMPARE(p.ftp.at(0).at(1).toString(), QString());
}

void TestEmailPaging::noAudioInputStillPagesWithoutFile()
{
    Paging p;
    // Wires the recorder's end signal to paging so that the end of the recorder's timer reaches
    // paging.
    QObject::connect(&p.recorder, &WavRecorder::recordingEnded, &p.paging,
                     &EmailPaging::handleRecordingEnded);
    QSignalSpy recorderErrors(&p.recorder, &WavRecorder::errorOccurred);
    QSignalSpy written(&p.paging, &EmailPaging::requestWritten);
    p.settings.wav.setChecked(true);
    // The start marker finds no audio input.
    p.recorder.startAlertRecording();
    QCOMPARE(recorderErrors.size(), 1);
    QVERIFY(recorderErrors.at(0).at(0).toString().contains(QStringLiteral("no audio input")));
    QCOMPARE(p.recorder.deviceStatus.text(), QStringLiteral("No Audio Input"));
    QCOMPARE(p.recorder.deviceStatus.color(), StatusColor::Red);
    // The file name still comes from the manual clock even though nothing is recorded.
    QCOMPARE(p.recorder.wavFileName(), QStringLiteral("20070801143005.wav"));
    // The alert timer runs while no recording does, which is the state paging must not wait on.
    QVERIFY(p.recorder.isAlertTimerRunning());
    QVERIFY(!p.recorder.isAlertRecording());

    // Nothing is being recorded, so the alert does not wait two minutes for it.
    p.paging.handOverAlert(alertItem(fireDrill));
    QCOMPARE(p.request(), QByteArray("TO: Pager group\r\nMSG: FIRE DRILL\r\n\r\n"));
    // Stepping the timer to its limit ends the alert timer, and written staying at one shows that
    // the ending delivered no second request.
    for (int tick = 1; tick <= WavRecorder::LimitTicks; ++tick)
        p.recorder.timerStep();
    QVERIFY(!p.recorder.isAlertTimerRunning());
    QCOMPARE(written.size(), 1);
}

QTEST_GUILESS_MAIN(TestEmailPaging)
#include "tst_email_paging.moc"
