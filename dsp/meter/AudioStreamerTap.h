#pragma once

#include <memory>
#include <optional>

#include "dsp/framework/ElementImpl.h"
#include "dsp/meter/DataStreamResult.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/StreamTapState.h"

namespace DSP {
namespace Meter {
namespace AudioStreamer {

// The N-stream data-stream tap of an audio streamer ("SmoothNDimAudioDataStream", whose streams
// are "SmoothNDimAudioDataStream 0" ...): each of the N streams carries the streamer's channels.
// Its owner runs it after the streamer's children processed a block; the block fills stream 0.
class StreamTap {
public:
    // [ui-thread] Throws std::bad_alloc when the tap cannot be built.
    StreamTap(ElementImpl* streamer, int streamCount);
    // [ui-thread, while nothing processes]
    ~StreamTap();
    StreamTap(const StreamTap&) = delete;
    StreamTap& operator=(const StreamTap&) = delete;

    // [processing-thread] Stages the block, writes it into stream 0 while the stream has
    // subscribers, and pushes it. Never allocates.
    void Process(unsigned frames, float* const* channels);
    // [processing-thread] Drops the block in progress.
    void Reset();

    MeterResultDelegate<DataStreamResult>& GetResultDelegate() { return *delegate_; }
    const StreamTapState& GetState() const { return *state_; }
    int GetStreamCount() const { return streamCount_; }

private:
    void ReleaseScope();

    ElementImpl* const streamer_;
    const int streamCount_;
    std::unique_ptr<MeterResultDelegate<DataStreamResult>> delegate_;
    std::optional<StreamTapState> state_;
    bool scopeOpen_ = false;
    BufferScope scope_;
};

}  // namespace AudioStreamer
}  // namespace Meter
}  // namespace DSP
