/*
 * Reads the process's open-file limits, lifts the soft limit to the hard one when they differ, and
 * reports both; on platforms other than Unix, or when getrlimit fails, both stay -1.
 */
#include "base/DescriptorLimit.h"

#include <limits>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

namespace vantrel {

DescriptorLimit raiseDescriptorLimit()
{
    DescriptorLimit result;
#if defined(Q_OS_UNIX)
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return result;
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = raised.rlim_max;
        // If setrlimit fails, the values read before are reported unchanged.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    const auto value = [](rlim_t v) {
        // An unlimited value maps to the largest qint64, so tooLow() treats it as ample.
        return v == RLIM_INFINITY ? std::numeric_limits<qint64>::max() : static_cast<qint64>(v);
    };
    result.soft = value(limit.rlim_cur);
    result.hard = value(limit.rlim_max);
#endif
    return result;
}

} // namespace vantrel
