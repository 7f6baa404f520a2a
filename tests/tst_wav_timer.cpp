/*
 * Exercises the recorder's tick logic by calling timerStep directly, with a manual clock and no
 * sound server: the 120-tick limit, stop markers that take effect on the next tick, operator
 * recordings that are not counted, the device status text and colour for each mode, the colour of
 * the option caption, and the folder that prepare creates. Each test builds its own Recorder
 * bundle, so no state passes from one test to the next.
 */
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "notify/WavRecorder.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;

namespace {

// The recorder's clock-driven side; no sound server is reached.
struct Recorder {
    test::TestRoot root;
    // Members are set up in the order they are declared, so the folder can use root's path here.
    InstallFolder folder { root.path() };
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    FlagState wavOption;
    // Refers to the clock, folder, dialogs and option declared above it. The spy below must come
    // after it.
    WavRecorder recorder { { clock, folder, dialogs, wavOption } };
    QSignalSpy ended { &recorder, &WavRecorder::recordingEnded };
};

} // namespace

class TestWavTimer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void limitOf120Ticks();
    void stopMarkerEndsOnNextTick();
    void stopMarkerWithoutRecording();
    void operatorRecordingIsNotCounted();
    void deviceModes_data();
    void deviceModes();
    void optionCaptionColour();
    void startUpMakesTheFolder();
};

// Pointing PulseAudio clients at a socket that does not exist leaves them with no server, so the
// recordings that start here capture nothing.
void TestWavTimer::initTestCase()
{
    // Markers start a recording: none may reach the developer's own sound input.
    qputenv("PULSE_SERVER", "unix:/nonexistent/vantrel-no-audio");
}

void TestWavTimer::limitOf120Ticks()
{
    Recorder r;
    r.wavOption.setChecked(true);
    QCOMPARE(r.recorder.timerLabel.text(), QStringLiteral("Wav File Timer Stopped"));
    QCOMPARE(r.recorder.timerLabel.color(), StatusColor::Red);
    r.recorder.startAlertRecording();
    r.recorder.timerStep();
    QCOMPARE(r.recorder.timerLabel.text(), QStringLiteral("Wav File Timer: 1"));
    QCOMPARE(r.recorder.timerLabel.color(), StatusColor::Green);
    // Ticks 2 to 119, leaving the label at 119 with no end yet.
    for (int tick = 2; tick < 120; ++tick)
        r.recorder.timerStep();
    QCOMPARE(r.recorder.timerLabel.text(), QStringLiteral("Wav File Timer: 119"));
    QVERIFY(r.ended.isEmpty());
    // The 120th tick ends the recording: it emits once, turns the label red, resets the tick count
    // to 0 and sets the device status to Stopped.
    r.recorder.timerStep();
    QCOMPARE(r.ended.size(), 1);
    QCOMPARE(r.recorder.timerLabel.text(), QStringLiteral("Wav File Timer Stopped"));
    QCOMPARE(r.recorder.timerLabel.color(), StatusColor::Red);
    QCOMPARE(r.recorder.alertTicks(), 0);
    QCOMPARE(r.recorder.deviceStatus.text(), QStringLiteral("Stopped"));
    // Idle again: further ticks do nothing.
    r.recorder.timerStep();
    QCOMPARE(r.ended.size(), 1);
}

void TestWavTimer::stopMarkerEndsOnNextTick()
{
    Recorder r;
    r.wavOption.setChecked(true);
    r.recorder.startAlertRecording();
    r.recorder.timerStep();
    // The stop is only noted here. The recording ends on the following tick, not at once.
    r.recorder.requestAlertStop();
    r.recorder.timerStep();
    QCOMPARE(r.ended.size(), 1);
    QCOMPARE(r.recorder.timerLabel.text(), QStringLiteral("Wav File Timer Stopped"));
}

void TestWavTimer::stopMarkerWithoutRecording()
{
    Recorder r;
    r.wavOption.setChecked(true);
    // A stop with no recording still ends on the next tick, but with an empty path.
    r.recorder.requestAlertStop();
    r.recorder.timerStep();
    QCOMPARE(r.ended.size(), 1);
    // No recording of its own: nothing for an alert to name.
    QCOMPARE(r.ended.at(0).at(0).toString(), QString());
    QCOMPARE(r.recorder.alertTicks(), 0);
}

void TestWavTimer::operatorRecordingIsNotCounted()
{
    Recorder r;
    // No alert recording was started, so even 200 ticks, past the limit, count nothing and end
    // nothing.
    for (int tick = 0; tick < 200; ++tick)
        r.recorder.timerStep();
    QVERIFY(r.ended.isEmpty());
    QCOMPARE(r.recorder.timerLabel.text(), QStringLiteral("Wav File Timer Stopped"));
}

void TestWavTimer::deviceModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("color");
    using Mode = WavRecorder::Mode;
    // Seeking and Other keep the colour set earlier, and Other also blanks the text. The Yellow
    // preset shows up as unchanged.
    const int unchanged = int(StatusColor::Yellow); // the colour set before
    QTest::newRow("stopped") << int(Mode::Stopped) << "Stopped" << int(StatusColor::Red);
    QTest::newRow("playing") << int(Mode::Playing) << "Playing" << int(StatusColor::Green);
    QTest::newRow("recording") << int(Mode::Recording) << "Recording" << int(StatusColor::Magenta);
    QTest::newRow("seeking") << int(Mode::Seeking) << "Seeking" << unchanged;
    QTest::newRow("paused") << int(Mode::Paused) << "Paused" << int(StatusColor::Yellow);
    QTest::newRow("ready") << int(Mode::Ready) << "Ready" << int(StatusColor::Cyan);
    QTest::newRow("other") << int(Mode::Other) << "" << unchanged;
}

void TestWavTimer::deviceModes()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(int, color);
    Recorder r;
    r.recorder.deviceStatus.set(QStringLiteral("before"), StatusColor::Yellow);
    r.recorder.showMode(WavRecorder::Mode(mode));
    QCOMPARE(r.recorder.deviceStatus.text(), text);
    QCOMPARE(int(r.recorder.deviceStatus.color()), color);
}

void TestWavTimer::optionCaptionColour()
{
    Recorder r;
    QCOMPARE(r.recorder.optionCaption.text(), QStringLiteral("Activate Wav Record  attached to email"));
    QCOMPARE(r.recorder.optionCaption.color(), StatusColor::Red);
    // The caption's colour follows the option at once, with no further call.
    r.wavOption.setChecked(true);
    QCOMPARE(r.recorder.optionCaption.color(), StatusColor::Green);
    r.wavOption.setChecked(false);
    QCOMPARE(r.recorder.optionCaption.color(), StatusColor::Red);
}

void TestWavTimer::startUpMakesTheFolder()
{
    Recorder r;
    // The folder only appears once prepare runs, not when the recorder is built.
    QVERIFY(!QDir(r.root.file(QStringLiteral("MVWav1"))).exists());
    r.recorder.prepare();
    QVERIFY(QDir(r.root.file(QStringLiteral("MVWav1"))).exists());
}

QTEST_GUILESS_MAIN(TestWavTimer)
#include "tst_wav_timer.moc"
