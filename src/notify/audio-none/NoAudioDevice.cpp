#include "notify/AudioDevice.h"

namespace vantrel {

namespace {

// A build without Qt Multimedia (the headless package) has no sound card to
// record from or play on: every recording meets "no audio input".
class NoAudioCapture final : public AudioCapture {
public:
    using AudioCapture::AudioCapture;
    Failure start(int, WavFormat *) override { return Failure::NotInThisBuild; }
    QByteArray takeData() override { return {}; }
    void stop() override { }
};

class NoAudioPlayer final : public AudioPlayer {
public:
    using AudioPlayer::AudioPlayer;
    void load(const QString &path) override { Q_EMIT loadFailed(path); }
    void play() override { }
};

} // namespace

std::unique_ptr<AudioCapture> makeAudioCapture()
{
    return std::make_unique<NoAudioCapture>();
}

std::unique_ptr<AudioPlayer> makeAudioPlayer()
{
    return std::make_unique<NoAudioPlayer>();
}

} // namespace vantrel
