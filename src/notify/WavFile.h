#pragma once

#include <QByteArray>

namespace vantrel {

// The 44-byte header of a RIFF/WAVE file holding `dataBytes` of samples.
// Format tag 1 is integer PCM, 3 is IEEE float.
struct WavFormat {
    int sampleRate = 22050;
    int channels = 1;
    int bitsPerSample = 16;
    int formatTag = 1;

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    int bytesPerSecond() const { return sampleRate * bytesPerFrame(); }
};

QByteArray wavHeader(const WavFormat &format, quint32 dataBytes);

} // namespace vantrel
