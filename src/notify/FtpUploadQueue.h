#pragma once

#include "notify/FtpSession.h"

#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

// The automatic uploads, one at a time: an alert's text file, then on a
// second connection the recording made for the alert. An upload asked for
// while one is under way waits its turn, with its text file already written.
class FtpUploadQueue final {
public:
    enum class Stage {
        Idle,
        Text, // the text file; the control connection closes when it is through
        Recording, // the recording, on a connection of its own
    };

    struct Upload {
        QString text;
        FtpFile file; // the text file, written when the upload was asked for
        QString wavPath; // empty for none
    };

    void add(const Upload &upload) { m_waiting.append(upload); }
    // The next upload, now under way; nullopt while one is, or none waits.
    std::optional<Upload> startNext();
    // The text went through: the recording of the upload under way follows.
    QString startRecording();
    void finish() { m_stage = Stage::Idle; }

    Stage stage() const { return m_stage; }
    bool isUnderWay() const { return m_stage != Stage::Idle; }
    int waiting() const { return static_cast<int>(m_waiting.size()); }

private:
    Stage m_stage = Stage::Idle;
    QList<Upload> m_waiting;
    QString m_wavPath; // the recording of the upload under way
};

} // namespace vantrel
