/*
 * Builds the 44-byte RIFF/WAVE header, with every number little-endian as the format requires.
 */
#include "notify/WavFile.h"

#include <QtEndian>

namespace vantrel {

namespace {

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

QByteArray wavHeader(const WavFormat &format, quint32 dataBytes)
{
    QByteArray out;
    out.reserve(44);
    out.append("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the remaining 36 header bytes plus
    // the samples.
    put32(out, 36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    // A 16-byte fmt chunk is the plain layout with no extension bytes.
    put32(out, 16);
    put16(out, static_cast<quint16>(format.formatTag));
    put16(out, static_cast<quint16>(format.channels));
    put32(out, static_cast<quint32>(format.sampleRate));
    // For 22050 Hz mono 16-bit this gives 44100 bytes per second and a block align of 2.
    put32(out, static_cast<quint32>(format.bytesPerSecond()));
    put16(out, static_cast<quint16>(format.bytesPerFrame()));
    put16(out, static_cast<quint16>(format.bitsPerSample));
    out.append("data", 4);
    put32(out, dataBytes);
    return out;
}

} // namespace vantrel
