/*
 * Records the audio input into a time-named WAV file in the MVWav1 folder and plays back a WAV
 * file the operator picks. A start opens the capture first, because it settles the format, then
 * writes a header naming zero samples. Incoming chunks are appended, trimmed so the file never
 * holds more sound than the time elapsed, and finishFile rewrites the header with the real size.
 * Alert recordings use the same path but are ended by timerStep on a tick count, which reports the
 * saved path in recordingEnded. Failures show on deviceStatus and go out as errorOccurred lines.
 */
#include "notify/WavRecorder.h"

#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/UserDialogs.h"
#include "notify/AudioDevice.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace vantrel {

namespace {

// Only a request: the capture reports the format it actually uses in m_format, and that is what
// the header names.
constexpr int PreferredRate = 22050;

} // namespace

WavRecorder::WavRecorder(const Config &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
{
    // Keeps the caption's colour in step with the WAV switch whenever it changes.
    connect(&m_config.wavOption, &FlagState::changed, this, &WavRecorder::refreshOptionColor);
    timerLabel.set(QStringLiteral("Wav File Timer Stopped"), StatusColor::Red);
    refreshOptionColor();
}

WavRecorder::~WavRecorder()
{
    // A recording cut short by the end of the program is still a valid file.
    finishFile();
}

QString WavRecorder::folderPath() const
{
    return m_config.folder.path(folderName());
}

QString WavRecorder::wavFileName() const
{
    return QFileInfo(m_wavFilePath).fileName();
}

void WavRecorder::prepare()
{
    // Without the folder every recording would be lost without a word.
    QDir().mkpath(folderPath());
    timerLabel.set(QStringLiteral("Wav File Timer Stopped"), StatusColor::Red);
    refreshOptionColor();
}

void WavRecorder::refreshOptionColor()
{
    optionCaption.set(QStringLiteral("Activate Wav Record  attached to email"),
                      m_config.wavOption.isChecked() ? StatusColor::Green : StatusColor::Red);
}

bool WavRecorder::startRecording()
{
    // A new start saves the recording under way first.
    finishFile();
    // The path is replaced before the capture is tried, so after a failed start wavFilePath()
    // names a file that was never made.
    const QString name
        = m_config.clock.now().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".wav");
    m_wavFilePath = m_config.folder.path(folderName() + QLatin1Char('/') + name);
    m_dataBytes = 0;

    // The input first: it decides the format the header names.
    m_capture = makeAudioCapture();
    // The capture fills m_format here; every size written later is derived from it.
    const AudioCapture::Failure failure = m_capture->start(PreferredRate, &m_format);
    if (failure != AudioCapture::Failure::None) {
        // Dropping the capture leaves isRecording false and makes finishFile a no-op for this
        // attempt.
        m_capture.reset();
        switch (failure) {
        case AudioCapture::Failure::NoInput:
            fail(QStringLiteral("No Audio Input"),
                 QStringLiteral("**WAV recording failed: no audio input is available for ") + name
                     + QStringLiteral("."));
            break;
        case AudioCapture::Failure::NotInThisBuild:
            fail(QStringLiteral("No Audio Input"),
                 QStringLiteral("**WAV recording failed: this program is built without sound (the headless "
                                "package); ")
                     + name + QStringLiteral(" is not made."));
            break;
        case AudioCapture::Failure::NoPcmFormat:
            fail(QStringLiteral("Audio Device Error"),
                 QStringLiteral("**WAV recording failed: the audio input offers no PCM format."));
            break;
        case AudioCapture::Failure::OpenFailed:
        // None cannot arrive here; it shares the generic message so the switch covers every value.
        case AudioCapture::Failure::None:
            fail(QStringLiteral("Audio Device Error"),
                 QStringLiteral("**WAV recording failed: the audio input could not be opened."));
            break;
        }
        return false;
    }

    m_file.setFileName(m_wavFilePath);
    // The header goes out with a data size of 0 and is rewritten with the real size by finishFile;
    // anything other than all 44 bytes counts as a failed start.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || m_file.write(wavHeader(m_format, 0)) != 44) {
        m_file.close();
        m_capture.reset();
        fail(QStringLiteral("Audio Device Error"),
             QStringLiteral("**WAV recording failed: ") + InstallFolder::display(m_wavFilePath)
                 + QStringLiteral(" could not be written."));
        return false;
    }
    // Connected only once the file is open, so no chunk can arrive before there is a file to write
    // it to.
    connect(m_capture.get(), &AudioCapture::dataReady, this, &WavRecorder::handleReadyRead);
    connect(m_capture.get(), &AudioCapture::failed, this, &WavRecorder::handleSourceStateChanged);
    // Starts the clock that append uses to cap how much sound the file may hold.
    m_elapsed.start();
    showMode(Mode::Recording);
    return true;
}

void WavRecorder::stopRecording()
{
    finishFile();
    showMode(Mode::Stopped);
}

void WavRecorder::startAlertRecording()
{
    // With the option off no tick counting starts, so timerStep never ends anything for this
    // marker.
    if (!m_config.wavOption.isChecked())
        return;
    m_alertRecording = true;
    m_alertTicks = 0;
    // An empty path marks a start that failed: the ticks still count, but isAlertRecording is
    // false and recordingEnded will carry an empty path.
    m_alertRecordingPath = startRecording() ? m_wavFilePath : QString();
}

void WavRecorder::requestAlertStop()
{
    // 150 is past the 120-tick limit, so the next timerStep stops the recording whatever count it
    // had reached.
    if (m_config.wavOption.isChecked())
        m_alertTicks = StopTicks;
}

void WavRecorder::timerStep()
{
    if (m_alertRecording) {
        ++m_alertTicks;
        timerLabel.set(QStringLiteral("Wav File Timer: ") + QString::number(m_alertTicks),
                       StatusColor::Green);
    }
    // Reached at tick 120 of an alert recording, or on the first tick after a stop marker. A stop
    // marker with no start marker also lands here, stops any recording under way and emits an
    // empty path.
    if (m_alertTicks < LimitTicks)
        return;
    m_alertTicks = 0;
    m_alertRecording = false;
    timerLabel.set(QStringLiteral("Wav File Timer Stopped"), StatusColor::Red);
    stopRecording();
    // A stop marker with no recording of its own ends nothing that an alert waits for.
    Q_EMIT recordingEnded(std::exchange(m_alertRecordingPath, QString()));
}

void WavRecorder::openWavFile()
{
    // The filter is in the "description|pattern" form that UserDialogs takes; an empty path means
    // the dialog was cancelled.
    const QString path = m_config.dialogs.openFileName(QStringLiteral("Open Wav File"), folderPath(),
                                                       QStringLiteral("Wav (*.wav)|*.wav"));
    if (path.isEmpty())
        return;
    // The player is made once and kept, so its signals are connected only once and later files
    // reuse it.
    if (m_player == nullptr) {
        m_player = makeAudioPlayer();
        connect(m_player.get(), &AudioPlayer::ready, this, [this] { showMode(Mode::Ready); });
        connect(m_player.get(), &AudioPlayer::loadFailed, this, [this](const QString &file) {
            fail(QStringLiteral("Audio Device Error"),
                 QStringLiteral("**The WAV file ") + InstallFolder::display(file)
                     + QStringLiteral(" could not be opened."));
        });
        connect(m_player.get(), &AudioPlayer::playingChanged, this,
                [this](bool playing) { showMode(playing ? Mode::Playing : Mode::Stopped); });
    }
    // The outcome arrives later, through ready or loadFailed.
    m_player->load(path);
}

void WavRecorder::play()
{
    // Does nothing until a file has been opened.
    if (m_player != nullptr)
        m_player->play();
}

QString WavRecorder::modeText(Mode mode)
{
    switch (mode) {
    case Mode::Stopped:
        return QStringLiteral("Stopped");
    case Mode::Playing:
        return QStringLiteral("Playing");
    case Mode::Recording:
        return QStringLiteral("Recording");
    case Mode::Seeking:
        return QStringLiteral("Seeking");
    case Mode::Paused:
        return QStringLiteral("Paused");
    case Mode::Ready:
        return QStringLiteral("Ready");
    // Other has no text, so the label is cleared.
    case Mode::Other:
        break;
    }
    return QString();
}

void WavRecorder::showMode(Mode mode)
{
    deviceStatus.setText(modeText(mode));
    switch (mode) {
    case Mode::Stopped:
        deviceStatus.setColor(StatusColor::Red);
        break;
    case Mode::Playing:
        deviceStatus.setColor(StatusColor::Green);
        break;
    case Mode::Recording:
        deviceStatus.setColor(StatusColor::Magenta);
        break;
    case Mode::Paused:
        deviceStatus.setColor(StatusColor::Yellow);
        break;
    case Mode::Ready:
        deviceStatus.setColor(StatusColor::Cyan);
        break;
    // Seeking and Other keep whatever colour the label already had.
    case Mode::Seeking:
    case Mode::Other:
        break;
    }
}

void WavRecorder::handleReadyRead()
{
    if (m_capture != nullptr)
        append(m_capture->takeData());
}

void WavRecorder::handleSourceStateChanged()
{
    // finishFile empties m_capture before it stops the device, so a failure reported after the
    // file was finished is ignored.
    if (m_capture == nullptr)
        return;
    // What was captured up to the failure is saved with a correct header before the error is
    // shown.
    finishFile();
    fail(QStringLiteral("Audio Device Error"),
         QStringLiteral("**WAV recording stopped: the audio input failed; ") + wavFileName()
             + QStringLiteral(" keeps what was recorded."));
}

void WavRecorder::append(QByteArray chunk)
{
    // A recording cannot hold more sound than the time it ran: whatever the
    // device hands over beyond that is sound from before the start, still in
    // its buffers, so the oldest part goes.
    const int frame = m_format.bytesPerFrame();
    // Rounded down to whole frames so samples stay aligned. At 22050 Hz mono 16-bit (2 bytes a
    // frame), 500 ms gives due = 22050; with 20000 bytes already written, room is 2050, and a
    // 4000-byte chunk keeps its last 2050 bytes.
    const qint64 due = m_elapsed.elapsed() * m_format.bytesPerSecond() / 1000 / frame * frame;
    const qint64 room = std::max<qint64>(0, due - m_dataBytes);
    if (chunk.size() > room)
        chunk = chunk.right(room);
    if (chunk.isEmpty())
        return;
    // Only a chunk written in full is counted, so the header's size follows complete writes.
    if (m_file.write(chunk) == chunk.size())
        m_dataBytes += chunk.size();
}

void WavRecorder::finishFile()
{
    // A no-op when nothing records, which lets the destructor, a stop and a new start all call it.
    if (m_capture == nullptr)
        return;
    // Moving the capture out first makes isRecording false and the handlers inert while the file
    // is closed; disconnecting keeps late signals from reaching this object.
    std::unique_ptr<AudioCapture> capture = std::move(m_capture);
    capture->disconnect(this);
    // Collects what the device still buffers before it is stopped, subject to the same
    // elapsed-time cap.
    append(capture->takeData());
    capture->stop();

    // Rewrites the header in place with the final byte count.
    const bool headerWritten
        = m_file.seek(0) && m_file.write(wavHeader(m_format, quint32(m_dataBytes))) == 44;
    m_file.close();
    // Any error the file recorded, not only a failed header write, leads to the message; the file
    // is closed either way.
    if (!headerWritten || m_file.error() != QFileDevice::NoError)
        Q_EMIT errorOccurred(QStringLiteral("**WAV recording: ") + InstallFolder::display(m_wavFilePath)
                             + QStringLiteral(" could not be saved."));
}

void WavRecorder::fail(const QString &label, const QString &line)
{
    // The status label turns red with the short label, and the full line goes to errorOccurred.
    deviceStatus.set(label, StatusColor::Red);
    Q_EMIT errorOccurred(line);
}

} // namespace vantrel
