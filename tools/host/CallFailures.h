#pragma once

#include <cstdint>
#include <ostream>

#include "protocol/HostProtocol.h"

namespace HostTool {

// The result of a selector the library does not serve; the commands tell it apart from a failure.
inline constexpr int32_t kNotServed = HostProtocol::kOutOfRange;

// The one line on `err` for a library without host parameters, and the exit code 2 that goes with
// it: the command line asked for something this library cannot give.
inline int NoParameters(std::ostream& err)
{
    err << "pellux-host: the library serves no host parameters\n";
    return 2;
}

// The one line on `err` for a call that returned `result`, and the exit code 1 that goes with it.
inline int CallFailed(const char* what, int32_t result, std::ostream& err)
{
    err << "pellux-host: " << what << " failed with code " << result << "\n";
    return 1;
}

}  // namespace HostTool
