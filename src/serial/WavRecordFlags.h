#pragma once

#include <QString>

namespace vantrel {

// The recording state the receive loop sets when a recording marker arrives and
// the WAV recorder and e-mail paging read. Flags are "0" or "1".
struct WavRecordFlags {
    // The recorder stops a recording once its seconds counter passes this.
    static constexpr int LimitSeconds = 120;
    // Set by a stop marker: past the limit, so the next timer tick stops it.
    static constexpr int StopSeconds = 150;

    QString recordingActive = QStringLiteral("0");
    QString recordingMade = QStringLiteral("0");
    int seconds = 0;
};

} // namespace vantrel
