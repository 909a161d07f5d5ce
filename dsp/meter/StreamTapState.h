#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/meter/DataStreamResult.h"
#include "dsp/meter/DoubleBlockBuffer.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/layouts/MultichannelBufferView.h"

namespace DSP {
namespace Meter {

// How a data-stream tap is built.
struct StreamTapConfig {
    // Stream index -> channels; the tap's channels are the streams' laid end to end, in index order.
    std::map<int, int> channelCounts;
    uint32_t blockLength = DataStreamResult::kBlockFrames;
    // Receives the blocks; not owned.
    MeterResultDelegate<DataStreamResult>* delegate = nullptr;
};

// The shared state of a data-stream tap: the block buffer that regroups the audio into blocks of
// the block length, and the staging buffer into which several writers put their streams' channels
// of one process block before it is pushed. Every completed block is copied into a result of the
// tap's stream and published. Everything but creation and ReserveStaging runs on the processing
// thread and allocates nothing.
class StreamTapState {
public:
    struct Stream {
        int index = 0;
        uint32_t channels = 0;
        uint32_t firstChannel = 0;
    };

    // [ui-thread] Throws std::bad_alloc when the memory is not there.
    explicit StreamTapState(StreamTapConfig config);

    // [processing-thread] Discards the block in progress; later results carry the new generation.
    void Reset();
    // [ui-thread, while the tap is built] Room for process blocks of up to `frames` frames.
    void ReserveStaging(uint32_t frames);
    // [processing-thread] Opens a process block of n frames for the writers, at most the reserved
    // frames (the staging buffer never grows here).
    void Stage(uint32_t frames);
    // [processing-thread] Pushes a view of all the tap's channels; with a sample position the
    // results are stamped from it, otherwise from the element host.
    void Push(const MultichannelBufferView<float>& view, std::optional<uint64_t> samplePosition);

    const std::vector<Stream>& GetStreams() const { return streams_; }
    uint32_t GetTotalChannels() const { return totalChannels_; }
    const DoubleBlockBuffer& GetBlockBuffer() const { return blockBuffer_; }
    MultichannelBuffer& GetStagingBuffer() { return staging_; }
    uint32_t GetStagedFrames() const { return stagedFrames_; }
    bool IsStaged() const { return staged_; }
    void ClearStaged() { staged_ = false; }
    uint64_t GetResetGeneration() const { return resetGeneration_; }

private:
    void DeliverBlock(const MultichannelBufferView<float>& block, uint32_t end, int64_t offset,
                      std::optional<uint64_t> samplePosition);

    MeterResultDelegate<DataStreamResult>* const delegate_;
    std::vector<Stream> streams_;
    uint32_t totalChannels_ = 0;
    DoubleBlockBuffer blockBuffer_;
    MultichannelBuffer staging_{0, 0};
    uint32_t stagedFrames_ = 0;
    bool staged_ = false;
    uint64_t resetGeneration_ = 0;
};

// An open write window on a tap state for one process call: the writers reach their streams'
// channels of the staged block through it, and releasing it pushes the block.
class BufferScope {
public:
    // [processing-thread] Releases the scope first when it is open.
    void Open(StreamTapState& state, std::optional<uint64_t> samplePosition = std::nullopt);
    bool IsOpen() const { return state_ != nullptr; }
    // [processing-thread] The stream's channels of the staged block (by its place among the tap's
    // streams); an empty view when the scope is closed or there is no such stream.
    MultichannelBufferView<float> GetView(size_t stream) const;
    // [processing-thread] Pushes the staged block and closes the scope; nothing while nothing is
    // staged.
    void Release();

private:
    StreamTapState* state_ = nullptr;
    bool staging_ = true;
    std::optional<uint64_t> samplePosition_;
};

}  // namespace Meter
}  // namespace DSP
