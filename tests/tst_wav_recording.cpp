/*
 * Drives the whole core over a pty with a real audio input: serial markers start and stop alert
 * recordings, and each resulting WAV file is parsed chunk by chunk and checked against the ticks
 * and the real time that passed. While a message settles, ticks run on a virtual clock with no
 * sound behind them. tickAfterRealSecond waits one real second and then runs virtual time up to
 * the next tick, and m_pacing marks those ticks so that only they are counted. The tests also
 * check the paging request written when a recording ends, and the upload request left when paging
 * is switched off meanwhile.
 */
#include "SerialRig.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <functional>

using namespace vantrel;
using vantrel::test::SerialRig;

namespace {

// What the RIFF header of a WAV file says, read the long way round: chunk by chunk.
struct WavInfo {
    // Empty when the file parsed. Otherwise it gives the reason, and the other fields may be only
    // partly filled.
    QString problem;
    int formatTag = 0;
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
    QByteArray data;
    // Data bytes divided by bytes per second. For example, 176400 bytes at 44100 Hz with
    // blockAlign 4 gives 1.0 s. readWav sets problem when sampleRate or blockAlign is not
    // positive, so check problem before calling this.
    double seconds() const { return double(data.size()) / (sampleRate * blockAlign); }
    // Largest absolute sample, reading data as 16-bit little-endian values whatever the channel
    // count; an odd last byte is skipped. This only has meaning once bitsPerSample is 16, which
    // the test checks first.
    int peak() const
    {
        int peak = 0;
        for (int i = 0; i + 1 < data.size(); i += 2)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(data.constData() + i))));
        return peak;
    }
};

// Walks every chunk after the 12-byte RIFF header instead of assuming fixed offsets, so extra
// chunks before or between fmt and data are passed over. If there are several data chunks, the
// last one seen is kept.
WavInfo readWav(const QString &path)
{
    WavInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        info.problem = QStringLiteral("cannot open ") + path;
        return info;
    }
    const QByteArray bytes = file.readAll();
    const auto u32 = [&bytes](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    const auto u16 = [&bytes](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    // The 12-byte minimum covers the reads of the RIFF size at offset 4 and the form type at
    // offset 8.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        info.problem = QStringLiteral("not RIFF/WAVE");
        return info;
    }
    // The RIFF size counts everything after its own 8 bytes, so a 44-byte file must say 36. A
    // header whose size was never patched after recording fails here.
    if (u32(4) != quint32(bytes.size() - 8)) {
        info.problem = QStringLiteral("RIFF size %1 for a file of %2 bytes").arg(u32(4)).arg(bytes.size());
        return info;
    }
    bool haveFormat = false;
    // Stops once fewer than 8 bytes remain, since each chunk needs an id and a size.
    for (int at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const int size = int(u32(at + 4));
        // Inside the chunk: the format tag is at +8, channels at +10, the rate at +12 and block
        // align at +20, skipping the byte rate at +16, and the bits per sample at +22.
        if (id == "fmt " && size >= 16) {
            info.formatTag = u16(at + 8);
            info.channels = u16(at + 10);
            info.sampleRate = int(u32(at + 12));
            info.blockAlign = u16(at + 20);
            info.bitsPerSample = u16(at + 22);
            haveFormat = true;
        } else if (id == "data") {
            // A data chunk that claims more bytes than the file holds means the writer stopped
            // early.
            if (at + 8 + size > bytes.size()) {
                info.problem = QStringLiteral("data chunk runs past the end");
                return info;
            }
            info.data = bytes.mid(at + 8, size);
        }
        // Chunks are padded to an even length, so a chunk of size 7 moves the cursor on by 16, not
        // 15.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat || info.sampleRate <= 0 || info.blockAlign <= 0)
        info.problem = QStringLiteral("no usable fmt chunk");
    return info;
}

} // namespace

class TestWavRecording : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void alertRecordingLastsItsTicks();
    void startAndStopInOneMessage();
    void pagingSwitchedOffMeanwhileStillUploads();

private:
    // Real milliseconds from the start request to recordingEnded, written by the connection in
    // alertRecordingLastsItsTicks.
    qint64 recordedMs = 0;
    // True only while tickAfterRealSecond steps to the next tick. The tick counter reads it to
    // ignore ticks that pass while a message settles.
    bool m_pacing = false;
    // The whole core on a pty, paging and recording switched on.
    void prepare(SerialRig &rig);
    // Runs virtual time in 10 ms steps until `done`; false after `maxMs`.
    static bool runUntil(SerialRig &rig, const std::function<bool()> &done, int maxMs = 20000);
    // One main clock tick per real second, so the sound and the ticks can be compared.
    void tickAfterRealSecond(SerialRig &rig);
    // The far end sends a message and the loop takes it in (`handled` says when).
    static bool sendMessage(SerialRig &rig, const QByteArray &bytes, const std::function<bool()> &handled);
};

void TestWavRecording::initTestCase()
{
    QElapsedTimer waited;
    waited.start();
    // The audio server may still be starting, so this polls every 100 ms for up to 5 s.
    while (QMediaDevices::defaultAudioInput().isNull() && waited.elapsed() < 5000)
        QTest::qWait(100);
    if (QMediaDevices::defaultAudioInput().isNull()) {
        // With VANTREL_REQUIRE_AUDIO=1 a missing input fails the run instead of skipping it.
        if (qEnvironmentVariable("VANTREL_REQUIRE_AUDIO") == QLatin1String("1"))
            QFAIL("no audio input, though this run requires one (tests/audio-env.sh starts it)");
        QSKIP("no audio input on this machine: run under tests/audio-env.sh with PulseAudio installed");
    }
}

// Starts the core, switches on email paging with the WAV attachment and a recipient, and opens the
// serial monitor so that bytes from the pty are received. A failing QVERIFY returns only from this
// helper, and the calling test then goes on.
void TestWavRecording::prepare(SerialRig &rig)
{
    Core &core = *rig.core;
    QVERIFY(core.start());
    core.emailSettings.email.setChecked(true);
    core.emailSettings.wav.setChecked(true);
    core.emailSettings.to.setText(QStringLiteral("Pager group"));
    core.serialLink.openMonitor.setEnabled(true);
    core.serialLink.openMonitor.trigger();
}

// Tests done before each 10 ms step and once more after the last. The default of 20000 ms allows
// up to 2000 steps.
bool TestWavRecording::runUntil(SerialRig &rig, const std::function<bool()> &done, int maxMs)
{
    for (int elapsed = 0; elapsed < maxMs; elapsed += 10) {
        if (done())
            return true;
        rig.run(10);
    }
    return done();
}

void TestWavRecording::tickAfterRealSecond(SerialRig &rig)
{
    // The real second gives the audio input sound to capture before the tick is let through.
    QTest::qWait(1000);
    m_pacing = true;
    // Up to the next tick and no further, wherever the clock's phase lies.
    QSignalSpy tick(&rig.core->wavRecorder.timerLabel, &TextState::changed);
    // The result is not checked: if no tick arrives within 1000 virtual ms, the caller goes on,
    // and the later counts show the gap.
    runUntil(
        rig, [&tick] { return !tick.isEmpty(); }, 1000);
    m_pacing = false;
}

bool TestWavRecording::sendMessage(SerialRig &rig, const QByteArray &bytes,
                                   const std::function<bool()> &handled)
{
    // The settle passes on the virtual clock, its ticks with it.
    return rig.sendAndSettle(bytes) && runUntil(rig, handled);
}

void TestWavRecording::alertRecordingLastsItsTicks()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    prepare(rig);
    Core &core = *rig.core;
    // A fixed start time makes the file name predictable.
    rig.clock.setNow(QDateTime(QDate(2007, 8, 1), QTime(14, 30, 5)));

    QString expectedName;
    connect(&core.receiveLoop, &ReceiveLoop::wavRecordRequested, this,
            [&] { expectedName = rig.clock.now().toString(QStringLiteral("yyyyMMddHHmmss")) + ".wav"; });
    // Ticks with a real second of sound behind them. The ticks of a message's
    // settle pass on the virtual clock with no sound between: not counted.
    QElapsedTimer recording;
    int ticks = 0;
    // Counts only ticks reached while pacing whose label shows a running timer.
    connect(&core.wavRecorder.timerLabel, &TextState::changed, this, [&] {
        if (m_pacing && core.wavRecorder.timerLabel.text().startsWith(QStringLiteral("Wav File Timer: ")))
            ++ticks;
    });
    QSignalSpy ended(&core.wavRecorder, &WavRecorder::recordingEnded);
    connect(&core.receiveLoop, &ReceiveLoop::wavRecordRequested, this, [&] { recording.start(); });
    connect(&core.wavRecorder, &WavRecorder::recordingEnded, this, [&] { recordedMs = recording.elapsed(); });

    // The start marker ends in "WavRecord}". The wait ends when the request has been handled and
    // the name is known.
    QVERIFY(sendMessage(rig, "StartWavRecord WavRecord}", [&] { return !expectedName.isEmpty(); }));
    QVERIFY(core.wavRecorder.isRecording());
    QVERIFY(expectedName.startsWith(QStringLiteral("20070801143")));
    QCOMPARE(core.wavRecorder.wavFileName(), expectedName);
    QCOMPARE(core.wavRecorder.deviceStatus.text(), QStringLiteral("Recording"));
    // The marker is used up by the receive loop and leaves nothing behind in the incoming buffer.
    QVERIFY(core.incomingBuffer.isEmpty());

    // Two real seconds of sound before the alert arrives.
    tickAfterRealSecond(rig);
    tickAfterRealSecond(rig);
    // The alert that goes with the sound: paged when the recording ends.
    const bool waits = sendMessage(rig, "<ID01><PZ>FIRE DRILL\r\n<ID01><RPZ>\r\n", [&] {
        return core.emailPaging.waitingForRecording().contains(QStringLiteral("FIRE DRILL\r\n"));
    });
    QVERIFY2(waits,
             qPrintable(QStringLiteral("recording %1, alerts %2, request %3, held %4, waiting bytes %5, "
                                       "line %6, errors: %7")
                            .arg(core.wavRecorder.isAlertRecording())
                            .arg(rig.items.size())
                            .arg(QFile::exists(core.emailPaging.requestFilePath()))
                            .arg(core.receiveLoop.isHeld())
                            .arg(core.commPort.rxQue(0))
                            .arg(rig.pty.lineHolds())
                            .arg(core.logs.errorText.text())));
    QVERIFY(!QFile::exists(core.emailPaging.requestFilePath()));
    tickAfterRealSecond(rig);
    // A stop marker takes effect on the next tick. This waits until the tick count is set to
    // StopTicks, or until the recording has already ended.
    const bool stopped = sendMessage(rig, "StopWavRecord WavRecord}", [&] {
        return core.wavRecorder.alertTicks() == WavRecorder::StopTicks || !ended.isEmpty();
    });
    QVERIFY2(stopped,
             qPrintable(QStringLiteral("ticks %1, timer %2, held %3, waiting bytes %4, line %5, items %6")
                            .arg(core.wavRecorder.alertTicks())
                            .arg(core.wavRecorder.isAlertTimerRunning())
                            .arg(core.receiveLoop.isHeld())
                            .arg(core.commPort.rxQue(0))
                            .arg(rig.pty.lineHolds())
                            .arg(rig.items.join(QLatin1Char('|')))));
    // Up to three more real seconds for the ending tick to arrive.
    for (int i = 0; i < 3 && ended.isEmpty(); ++i)
        tickAfterRealSecond(rig);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!core.wavRecorder.isRecording());
    QCOMPARE(core.wavRecorder.timerLabel.text(), QStringLiteral("Wav File Timer Stopped"));

    const QString path = core.wavRecorder.wavFilePath();
    QCOMPARE(QFileInfo(path).fileName(), expectedName);
    QCOMPARE(QFileInfo(path).dir().dirName(), QStringLiteral("MVWav1"));
    const WavInfo wav = readWav(path);
    QVERIFY2(wav.problem.isEmpty(), qPrintable(wav.problem));
    QCOMPARE(wav.formatTag, 1);
    QCOMPARE(wav.bitsPerSample, 16);
    qInfo("recorded %.2f s over %d ticks and %lld ms", wav.seconds(), ticks, recordedMs);
    // The sound length must be within one second of the paced ticks.
    QVERIFY2(std::abs(wav.seconds() - ticks) <= 1.0, qPrintable(QString::number(wav.seconds())));
    // The file holds the time it ran, not more (buffered sound from before) and not much less.
    QVERIFY(std::abs(wav.seconds() * 1000 - recordedMs) <= 300);
    // A peak above 1000 shows the file holds real input and not silence.
    QVERIFY2(wav.peak() > 1000, "the recording holds no sound");

    QFile request(core.emailPaging.requestFilePath());
    QVERIFY(request.open(QIODevice::ReadOnly));
    // Lines end in CRLF, and a blank line ends the request; FILE names the finished recording.
    QCOMPARE(request.readAll(),
             "TO: Pager group\r\nMSG: FIRE DRILL\r\nFILE: " + path.toLatin1() + "\r\n\r\n");
}

// With both markers in one message the stop is already set, so the first paced tick ends a
// recording of about one real second.
void TestWavRecording::startAndStopInOneMessage()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    prepare(rig);
    Core &core = *rig.core;
    QSignalSpy ended(&core.wavRecorder, &WavRecorder::recordingEnded);

    QVERIFY(sendMessage(rig, "StartWavRecord StopWavRecord WavRecord}",
                        [&] { return core.wavRecorder.alertTicks() == WavRecorder::StopTicks; }));
    tickAfterRealSecond(rig); // the next tick stops it
    QCOMPARE(ended.size(), 1);
    const WavInfo wav = readWav(core.wavRecorder.wavFilePath());
    QVERIFY2(wav.problem.isEmpty(), qPrintable(wav.problem));
    qInfo("recorded %.2f s", wav.seconds());
    QVERIFY2(wav.seconds() >= 0.5 && wav.seconds() <= 1.5, qPrintable(QString::number(wav.seconds())));

    // No alert waited for this recording: nobody is paged about it.
    QCOMPARE(ended.at(0).at(0).toString(), core.wavRecorder.wavFilePath());
    // No alert waited for this recording, so no request file is written.
    QVERIFY(!QFile::exists(core.emailPaging.requestFilePath()));
}

void TestWavRecording::pagingSwitchedOffMeanwhileStillUploads()
{
    SerialRig rig;
    REQUIRE_PTY(rig.pty);
    prepare(rig);
    Core &core = *rig.core;
    // With FTP on, an alert whose recording ends is handed on for upload.
    core.emailSettings.ftp.setChecked(true);
    // The upload is looked at as it leaves paging: no server is needed for that.
    QObject::disconnect(&core.emailPaging, &EmailPaging::automaticFtpUploadRequested, &core.ftpClient,
                        nullptr);
    QSignalSpy uploads(&core.emailPaging, &EmailPaging::automaticFtpUploadRequested);
    QSignalSpy ended(&core.wavRecorder, &WavRecorder::recordingEnded);

    QVERIFY(
        sendMessage(rig, "StartWavRecord WavRecord}", [&] { return core.wavRecorder.isAlertRecording(); }));
    QVERIFY(sendMessage(rig, "<ID01><PZ>FIRE DRILL\r\n<ID01><RPZ>\r\n", [&] {
        return core.emailPaging.waitingForRecording().contains(QStringLiteral("FIRE DRILL\r\n"));
    }));
    QVERIFY(uploads.isEmpty());
    // The operator switches paging off while the alert waits for its recording.
    core.emailSettings.email.setChecked(false);
    // Paging is now off, but the alert that was already waiting is still settled by the stop.
    QVERIFY(sendMessage(rig, "StopWavRecord WavRecord}", [&] {
        return core.wavRecorder.alertTicks() == WavRecorder::StopTicks || !ended.isEmpty();
    }));
    for (int i = 0; i < 3 && ended.isEmpty(); ++i)
        tickAfterRealSecond(rig);
    QCOMPARE(ended.size(), 1);

    // Paging is off, so there is no request file. The upload is still requested with the alert
    // text and the recording's path.
    QVERIFY(!QFile::exists(core.emailPaging.requestFilePath()));
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.at(0).at(0).toString(), QStringLiteral("FIRE DRILL\r\n"));
    QCOMPARE(uploads.at(0).at(1).toString(), core.wavRecorder.wavFilePath());
}

QTEST_GUILESS_MAIN(TestWavRecording)
#include "tst_wav_recording.moc"
