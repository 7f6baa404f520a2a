// The WAV recorder of a build without sound (the headless package): an alert
// that asks for a recording gets an error line that says why, no file, and
// the alert's hand-on to paging still happens, with no recording.

#include "TestRoot.h"
#include "base/Clock.h"
#include "base/ControlState.h"
#include "base/InstallFolder.h"
#include "base/UserDialogs.h"
#include "notify/WavRecorder.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;

class TestWavNoSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void alertRecordingSaysWhyAndMakesNoFile();
};

void TestWavNoSound::alertRecordingSaysWhyAndMakesNoFile()
{
    test::TestRoot root;
    ManualClock clock;
    HeadlessDialogs dialogs;
    FlagState wavOption;
    wavOption.setChecked(true);
    const InstallFolder folder(root.path());
    WavRecorder recorder({ clock, folder, dialogs, wavOption });
    recorder.prepare();
    QSignalSpy errors(&recorder, &WavRecorder::errorOccurred);
    QSignalSpy ended(&recorder, &WavRecorder::recordingEnded);

    recorder.startAlertRecording();
    QVERIFY(!recorder.isRecording());
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().at(0).toString().startsWith(
                 QStringLiteral("**WAV recording failed: this program is built without sound")),
             qPrintable(errors.first().at(0).toString()));
    QCOMPARE(recorder.deviceStatus.text(), QStringLiteral("No Audio Input"));
    // The ticks still run out, and paging is told there is no recording.
    for (int tick = 0; tick < WavRecorder::LimitTicks; ++tick)
        recorder.timerStep();
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().at(0).toString(), QString());
    QCOMPARE(QDir(recorder.folderPath()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestWavNoSound)
#include "tst_wav_nosound.moc"
