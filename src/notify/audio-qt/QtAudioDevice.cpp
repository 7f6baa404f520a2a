/*
 * Wraps Qt Multimedia behind the AudioCapture and AudioPlayer interfaces, and the two factories at
 * the end hand out these implementations. Capture opens the default input in pull mode: start()
 * asks for mono 16-bit samples at the preferred rate, falls back to the device's own format, and
 * reports the WAV layout of what will arrive. Each readyRead is relayed as dataReady, and the
 * caller then drains the bytes with takeData(). The player loads one local file into a
 * QSoundEffect and plays it only once the effect reports Ready.
 */
#include "notify/AudioDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <optional>

namespace vantrel {

namespace {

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
    // Float samples are 32 bits wide, and WAV tag 3 marks them as IEEE float rather than integer
    // PCM.
    case QAudioFormat::Float:
        wav.bitsPerSample = 32;
        wav.formatTag = 3;
        break;
    // Any other sample format, such as Unknown, cannot be written as PCM.
    default:
        return std::nullopt;
    }
    if (wav.sampleRate <= 0 || wav.channels <= 0)
        return std::nullopt;
    return wav;
}

class QtAudioCapture final : public AudioCapture {
public:
    using AudioCapture::AudioCapture;
    ~QtAudioCapture() override { stop(); }
    Q_DISABLE_COPY_MOVE(QtAudioCapture)

    Failure start(int preferredRate, WavFormat *format) override
    {
        // Stopping first lets a second start() release the earlier source before a new one
        // replaces it.
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            return Failure::NoInput;
        QAudioFormat wanted;
        wanted.setSampleRate(preferredRate);
        wanted.setChannelCount(1);
        wanted.setSampleFormat(QAudioFormat::Int16);
        // The device's preferred format may be stereo or float; wavFormatOf() turns whatever it is
        // into the header fields.
        if (!device.isFormatSupported(wanted))
            wanted = device.preferredFormat();
        const std::optional<WavFormat> wav = wavFormatOf(wanted);
        if (!wav)
            return Failure::NoPcmFormat;
        *format = *wav;
        m_source = new QAudioSource(device, wanted, this);
        m_input = m_source->start();
        // No signals are connected yet, so the failed source can be deleted at once.
        if (m_input == nullptr || m_source->error() != QAudio::NoError) {
            delete m_source;
            m_source = nullptr;
            m_input = nullptr;
            return Failure::OpenFailed;
        }
        connect(m_input, &QIODevice::readyRead, this, &AudioCapture::dataReady);
        connect(m_source, &QAudioSource::stateChanged, this, [this] {
            // Every device error except an underrun is raised as failed().
            if (m_source != nullptr && m_source->error() != QAudio::NoError
                && m_source->error() != QAudio::UnderrunError)
                Q_EMIT failed();
        });
        return Failure::None;
    }

    QByteArray takeData() override { return m_input != nullptr ? m_input->readAll() : QByteArray(); }

    void stop() override
    {
        if (m_source == nullptr)
            return;
        // The fields are cleared before the source stops, so takeData() returns empty from here
        // on, and disconnecting first keeps the stateChanged from stop() away from the error
        // handler.
        QAudioSource *source = m_source;
        source->disconnect(this);
        if (m_input != nullptr)
            m_input->disconnect(this);
        m_source = nullptr;
        m_input = nullptr;
        source->stop();
        // deleteLater() defers the deletion to the event loop, so stop() may run from a handler of
        // this source's own signals.
        source->deleteLater();
    }

private:
    QAudioSource *m_source = nullptr;
    QIODevice *m_input = nullptr;
};

class QtAudioPlayer final : public AudioPlayer {
public:
    QtAudioPlayer()
        : m_effect(this)
    {
        // Ready is announced as ready(); Error reports the file that failed to load as a local
        // path.
        connect(&m_effect, &QSoundEffect::statusChanged, this, [this] {
            if (m_effect.status() == QSoundEffect::Ready)
                Q_EMIT ready();
            else if (m_effect.status() == QSoundEffect::Error)
                Q_EMIT loadFailed(m_effect.source().toLocalFile());
        });
        connect(&m_effect, &QSoundEffect::playingChanged, this,
                [this] { Q_EMIT playingChanged(m_effect.isPlaying()); });
    }
    Q_DISABLE_COPY_MOVE(QtAudioPlayer)

    void load(const QString &path) override { m_effect.setSource(QUrl::fromLocalFile(path)); }
    void play() override
    {
        // A play() that arrives before loading has finished is ignored.
        if (m_effect.status() == QSoundEffect::Ready)
            m_effect.play();
    }

private:
    QSoundEffect m_effect;
};

} // namespace

std::unique_ptr<AudioCapture> makeAudioCapture()
{
    return std::make_unique<QtAudioCapture>();
}

std::unique_ptr<AudioPlayer> makeAudioPlayer()
{
    return std::make_unique<QtAudioPlayer>();
}

} // namespace vantrel
