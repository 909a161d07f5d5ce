#pragma once

#include <cstdint>
#include <map>

#include "QxBase/Util/String.h"
#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/meter/MeterResult.h"
#include "dsp/layouts/MultichannelBufferView.h"

namespace DSP {
namespace Meter {

// Named blocks of multichannel audio: one buffer per stream index, each named in the stream names.
class DataStreamResult : public ResultBase {
public:
    // Frames per stream buffer.
    static constexpr uint32_t kBlockFrames = 1024;

    // Samples, not bytes: the sum over the buffers of channels x frames.
    uint32_t GetSize() const override;

    // [ui-thread, on a pooled result the processing side does not hold] Takes the names over, and
    // makes a zeroed buffer of kBlockFrames frames for each index of the channel counts that has
    // none yet (an index that has one keeps it: a repeated set-up changes only the names).
    void Setup(std::map<int, String> names, const std::map<int, int>& channelCounts);
    // [ui-thread, on a delivered result] The buffers by stream name. Throws std::out_of_range for a
    // buffer whose index has no name.
    std::map<String, MultichannelBufferView<float>> StreamViews();

    std::map<int, String> streamNames;
    std::map<int, MultichannelBuffer> buffers;
    // The tap's reset count when the block was captured: blocks from before and after a reset
    // tell apart by it.
    uint64_t resetGeneration = 0;
};

}  // namespace Meter
}  // namespace DSP
