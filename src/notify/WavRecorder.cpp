#include "notify/WavRecorder.h"

#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/UserDialogs.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <optional>
#include <utility>

namespace vantrel {

namespace {

constexpr int PreferredRate = 22050;

// The file format for what the device delivers; nullopt when it cannot be PCM.
std::optional<WavFormat> wavFormatOf(const QAudioFormat &format)
{
    WavFormat wav;
    wav.sampleRate = format.sampleRate();
    wav.channels = format.channelCount();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        wav.bitsPerSample = 8;
        break;
    case QAudioFormat::Int16:
        wav.bitsPerSample = 16;
        break;
    case QAudioFormat::Int32:
        wav.bitsPerSample = 32;
        break;
    case QAudioFormat::Float:
        wav.bitsPerSample = 32;
        wav.formatTag = 3;
        break;
    default:
        return std::nullopt;
    }
    if (wav.sampleRate <= 0 || wav.channels <= 0)
        return std::nullopt;
    return wav;
}

} // namespace

WavRecorder::WavRecorder(const Config &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
{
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
    const QString name
        = m_config.clock.now().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".wav");
    m_wavFilePath = m_config.folder.path(folderName() + QLatin1Char('/') + name);
    m_dataBytes = 0;

    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        fail(QStringLiteral("No Audio Input"),
             QStringLiteral("**WAV recording failed: no audio input is available for ") + name
                 + QStringLiteral("."));
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(PreferredRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    const std::optional<WavFormat> wav = wavFormatOf(format);
    if (!wav) {
        fail(QStringLiteral("Audio Device Error"),
             QStringLiteral("**WAV recording failed: the audio input offers no PCM format."));
        return false;
    }
    m_format = *wav;

    m_file.setFileName(m_wavFilePath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || m_file.write(wavHeader(m_format, 0)) != 44) {
        m_file.close();
        fail(QStringLiteral("Audio Device Error"),
             QStringLiteral("**WAV recording failed: ") + InstallFolder::display(m_wavFilePath)
                 + QStringLiteral(" could not be written."));
        return false;
    }

    m_source = new QAudioSource(device, format, this);
    m_input = m_source->start();
    if (m_input == nullptr || m_source->error() != QAudio::NoError) {
        delete m_source;
        m_source = nullptr;
        m_input = nullptr;
        m_file.close();
        m_file.remove();
        fail(QStringLiteral("Audio Device Error"),
             QStringLiteral("**WAV recording failed: the audio input could not be opened."));
        return false;
    }
    connect(m_input, &QIODevice::readyRead, this, &WavRecorder::handleReadyRead);
    connect(m_source, &QAudioSource::stateChanged, this, &WavRecorder::handleSourceStateChanged);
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
    if (!m_config.wavOption.isChecked())
        return;
    m_alertRecording = true;
    m_alertTicks = 0;
    m_alertRecordingPath = startRecording() ? m_wavFilePath : QString();
}

void WavRecorder::requestAlertStop()
{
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
    const QString path = m_config.dialogs.openFileName(QStringLiteral("Open Wav File"), folderPath(),
                                                       QStringLiteral("Wav (*.wav)|*.wav"));
    if (path.isEmpty())
        return;
    if (m_player == nullptr) {
        m_player = new QSoundEffect(this);
        connect(m_player, &QSoundEffect::statusChanged, this, [this] {
            if (m_player->status() == QSoundEffect::Ready)
                showMode(Mode::Ready);
            else if (m_player->status() == QSoundEffect::Error)
                fail(QStringLiteral("Audio Device Error"),
                     QStringLiteral("**The WAV file ")
                         + InstallFolder::display(m_player->source().toLocalFile())
                         + QStringLiteral(" could not be opened."));
        });
        connect(m_player, &QSoundEffect::playingChanged, this,
                [this] { showMode(m_player->isPlaying() ? Mode::Playing : Mode::Stopped); });
    }
    m_player->setSource(QUrl::fromLocalFile(path));
}

void WavRecorder::play()
{
    if (m_player != nullptr && m_player->status() == QSoundEffect::Ready)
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
    case Mode::Seeking:
    case Mode::Other:
        break;
    }
}

void WavRecorder::handleReadyRead()
{
    if (m_input != nullptr)
        append(m_input->readAll());
}

void WavRecorder::handleSourceStateChanged()
{
    if (m_source == nullptr || m_source->error() == QAudio::NoError
        || m_source->error() == QAudio::UnderrunError)
        return;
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
    const qint64 due = m_elapsed.elapsed() * m_format.bytesPerSecond() / 1000 / frame * frame;
    const qint64 room = std::max<qint64>(0, due - m_dataBytes);
    if (chunk.size() > room)
        chunk = chunk.right(room);
    if (chunk.isEmpty())
        return;
    if (m_file.write(chunk) == chunk.size())
        m_dataBytes += chunk.size();
}

void WavRecorder::finishFile()
{
    if (m_source == nullptr)
        return;
    QAudioSource *source = m_source;
    source->disconnect(this);
    if (m_input != nullptr) {
        m_input->disconnect(this);
        append(m_input->readAll());
    }
    m_source = nullptr;
    m_input = nullptr;
    source->stop();
    source->deleteLater();

    const bool headerWritten
        = m_file.seek(0) && m_file.write(wavHeader(m_format, quint32(m_dataBytes))) == 44;
    m_file.close();
    if (!headerWritten || m_file.error() != QFileDevice::NoError)
        Q_EMIT errorOccurred(QStringLiteral("**WAV recording: ") + InstallFolder::display(m_wavFilePath)
                             + QStringLiteral(" could not be saved."));
}

void WavRecorder::fail(const QString &label, const QString &line)
{
    deviceStatus.set(label, StatusColor::Red);
    Q_EMIT errorOccurred(line);
}

} // namespace vantrel
