/*
 * Hands out waiting uploads first in, first out, one at a time, and keeps the recording path for
 * the second stage.
 */
#include "notify/FtpUploadQueue.h"

namespace vantrel {

std::optional<FtpUploadQueue::Upload> FtpUploadQueue::startNext()
{
    if (isUnderWay() || m_waiting.isEmpty())
        return std::nullopt;
    Upload next = m_waiting.takeFirst();
    m_stage = Stage::Text;
    m_wavPath = next.wavPath;
    return next;
}

QString FtpUploadQueue::startRecording()
{
    m_stage = Stage::Recording;
    return m_wavPath;
}

} // namespace vantrel
