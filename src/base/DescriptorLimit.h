#pragma once

#include <QtGlobal>

namespace vantrel {

// Every delivery path may have a connection in flight to each of its 250
// slots, besides the FTP and serial handles: the default soft limit of open
// files (often 1024) is too tight, the hard limit usually is not.
struct DescriptorLimit {
    // Below this hard limit a full walk on both paths may run out of descriptors.
    static constexpr qint64 Needed = 1024;
    qint64 soft = -1; // -1: the platform sets no such limit
    qint64 hard = -1;
    bool tooLow() const { return hard >= 0 && hard < Needed; }
};

// Raises the soft limit of open files to the hard limit, and tells what they are now.
DescriptorLimit raiseDescriptorLimit();

} // namespace vantrel
