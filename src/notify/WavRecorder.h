#pragma once

#include "base/ControlState.h"
#include "notify/WavFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>

class QAudioSource;
class QIODevice;
class QSoundEffect;

namespace vantrel {

class Clock;
class InstallFolder;
class UserDialogs;
struct WavRecordFlags;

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
        const FlagState &wavOption; // chkTab9Wav1
        WavRecordFlags &flags; // set by the receive loop's markers
    };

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
    // One main clock tick.
    void timerStep();
    // "Open Wav File" and "Play".
    void openWavFile();
    void play();
    void refreshOptionColor();

    bool isRecording() const { return m_source != nullptr; }
    // The latest recording, kept for the e-mail request and the FTP upload.
    QString wavFilePath() const { return m_wavFilePath; }
    QString wavFileName() const;
    const WavRecordFlags &flags() const { return m_config.flags; }
    // Samples written to the file in progress or the last one saved.
    qint64 recordedBytes() const { return m_dataBytes; }
    WavFormat recordedFormat() const { return m_format; }

    void showMode(Mode mode);
    static QString modeText(Mode mode);

    TextState timerLabel; // lblTab5WavTimer1, lblTab7WavTimer1, lblTab9WavTimer1
    TextState deviceStatus; // lblTab9MCIStatus1
    TextState optionCaption; // chkTab9Wav1's caption

Q_SIGNALS:
    // An alert-driven recording ended and its file is saved (or could not be made).
    void recordingEnded();
    void errorOccurred(const QString &line);

private:
    void handleReadyRead();
    void handleSourceStateChanged();
    void append(QByteArray chunk);
    void finishFile();
    void fail(const QString &label, const QString &line);

    Config m_config;
    QString m_wavFilePath;
    QFile m_file;
    QAudioSource *m_source = nullptr;
    QIODevice *m_input = nullptr;
    WavFormat m_format;
    qint64 m_dataBytes = 0;
    QElapsedTimer m_elapsed;
    QSoundEffect *m_player = nullptr;
};

} // namespace vantrel
