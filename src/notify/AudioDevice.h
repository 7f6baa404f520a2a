#pragma once

#include "notify/WavFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace vantrel {

// The sound card as the WAV recorder uses it: the default input, recorded as
// PCM, and a player for a chosen file. Built on Qt Multimedia where the build
// has it; a build without it (the headless package) has neither, and says so.
class AudioCapture : public QObject {
    Q_OBJECT
public:
    enum class Failure { None, NoInput, NoPcmFormat, OpenFailed, NotInThisBuild };

    using QObject::QObject;
    // Starts recording the default input, mono 16-bit at `preferredRate` where
    // it can, else in its own PCM format, which `format` receives.
    virtual Failure start(int preferredRate, WavFormat *format) = 0;
    // What was recorded since the last call.
    virtual QByteArray takeData() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void dataReady();
    // The input failed while recording.
    void failed();
};

class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void load(const QString &path) = 0;
    // Plays what load() made ready; nothing otherwise.
    virtual void play() = 0;

Q_SIGNALS:
    void ready();
    void loadFailed(const QString &path);
    void playingChanged(bool playing);
};

std::unique_ptr<AudioCapture> makeAudioCapture();
std::unique_ptr<AudioPlayer> makeAudioPlayer();

} // namespace vantrel
