#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "tools/host/InstanceOptions.h"

namespace Host {
class PluginLibrary;
}

namespace HostTool {

struct ProcessOptions {
    std::string input;
    std::string output;
    // Frames of each block the host sends.
    uint32_t blockSize = 512;
    // Read the written file back and compare its rate and length with the input's.
    bool rateCheck = false;
    // State to load and host parameters to set before the first block; state to save after the last.
    InstanceOptions instance;
};

// Largest --block the host accepts.
constexpr uint32_t kMaxBlockSize = 65536;

// [ui-thread] Runs the stereo file `options.input` through one instance of the library, in blocks
// of `options.blockSize` frames on a processing thread of its own while this thread pumps the
// timers, and writes the result in the input's format and rate. The reported latency is
// compensated, so that output frame i belongs to input frame i. The output appears only when it is
// complete. A summary on `out`; one line on `err` for a failure (and the progress bar for long
// files). The exit code: 0 done, 1 failed, 2 an option the library cannot serve (see
// ApplyInstanceOptions).
int ProcessFile(const Host::PluginLibrary& library, const ProcessOptions& options, std::ostream& out,
                std::ostream& err);

}  // namespace HostTool
