#pragma once

#include "base/ControlState.h"
#include "notify/WavFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <memory>

namespace vantrel {

class AudioCapture;
class AudioPlayer;
class Clock;
class InstallFolder;
class UserDialogs;

// Records the default audio input into MVWav1\YYYYMMddHHmmss.wav as PCM and
// plays a chosen WAV file. Alert-driven recordings are timed in main clock
// ticks and end after 120 of them, or on the tick after a stop marker.
class WavRecorder final : public QObject {
    Q_OBJECT
public:
    // The audio device's mode, as the status label shows it.
    enum class Mode { Stopped, Playing, Recording, Seeking, Paused, Ready, Other };

    struct Config {
        Clock &clock;
        const InstallFolder &folder;
        UserDialogs &dialogs;
        const FlagState &wavOption;
    };

    // An alert-driven recording stops once its tick count passes this.
    static constexpr int LimitTicks = 120;
    // Set by a stop marker: past the limit, so the next tick stops it.
    static constexpr int StopTicks = 150;

    explicit WavRecorder(const Config &config, QObject *parent = nullptr);
    ~WavRecorder() override;
    Q_DISABLE_COPY_MOVE(WavRecorder)

    static QString folderName() { return QStringLiteral("MVWav1"); }
    QString folderPath() const;
    // Start-up: the folder exists, the labels show the idle state.
    void prepare();

    // "Record Wav File" and the start marker. False when nothing is being recorded.
    bool startRecording();
    // "Stop": saves the file.
    void stopRecording();
    // The alert receiver's markers; ignored with the WAV option off.
    void startAlertRecording();
    void requestAlertStop();
    // One main clock tick.
    void timerStep();
    // "Open Wav File" and "Play".
    void openWavFile();
    void play();
    void refreshOptionColor();

    bool isRecording() const { return m_capture != nullptr; }
    // The latest recording, kept for the e-mail request and the FTP upload.
    QString wavFilePath() const { return m_wavFilePath; }
    QString wavFileName() const;
    // An alert-driven recording runs (until its ticks run out, even when
    // "Stop" saved the file early).
    // A recording that could not be started is none.
    bool isAlertRecording() const { return m_alertRecording && !m_alertRecordingPath.isEmpty(); }
    // A start marker was taken: the ticks count, whether or not sound is recorded.
    bool isAlertTimerRunning() const { return m_alertRecording; }
    int alertTicks() const { return m_alertTicks; }

    void showMode(Mode mode);
    static QString modeText(Mode mode);

    TextState timerLabel; // shown on the send automatic, main and e-mail pages
    TextState deviceStatus;
    TextState optionCaption; // the WAV switch's caption

Q_SIGNALS:
    // An alert-driven recording ended: its file, saved; empty when it could
    // not be made.
    void recordingEnded(const QString &wavPath);
    void errorOccurred(const QString &line);

private:
    void handleReadyRead();
    void handleSourceStateChanged();
    void append(QByteArray chunk);
    void finishFile();
    void fail(const QString &label, const QString &line);

    Config m_config;
    bool m_alertRecording = false;
    int m_alertTicks = 0;
    QString m_alertRecordingPath;
    QString m_wavFilePath;
    QFile m_file;
    std::unique_ptr<AudioCapture> m_capture;
    WavFormat m_format;
    qint64 m_dataBytes = 0;
    QElapsedTimer m_elapsed;
    std::unique_ptr<AudioPlayer> m_player;
};

} // namespace vantrel
