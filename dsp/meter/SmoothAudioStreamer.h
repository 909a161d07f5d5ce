#pragma once

#include <memory>
#include <optional>

#include "dsp/framework/ElementDispatcher.h"
#include "dsp/meter/DataStreamResult.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/StreamTapState.h"

namespace DSP {
namespace Meter {

// Streams all its input channels as one stream, "SmoothAudioDataStream", in blocks of 1024
// frames, through a result stream of the same name that sibling plug-ins read. The audio passes
// through unchanged; nothing is buffered while nobody subscribes.
class SmoothAudioStreamer : public ElementDispatcher {
public:
    // The data-stream tap: the stream's delegate, then the state that regroups the audio.
    struct StreamTap {
        std::unique_ptr<MeterResultDelegate<DataStreamResult>> delegate;
        std::optional<StreamTapState> state;
    };

    // [ui-thread] The DSP set names it "Smooth Audio Streamer". Throws std::bad_alloc when the tap
    // cannot be built.
    SmoothAudioStreamer(ElementHost* host, String name, float sampleRate, ChannelConfig config);
    ~SmoothAudioStreamer() override;

    MeterResultDelegate<DataStreamResult>& GetResultDelegate() { return *tap_.delegate; }
    const StreamTapState& GetTapState() const { return *tap_.state; }

protected:
    // [processing-thread] Reads the block; never writes it, never allocates.
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    // It has no parameters: the registration is finished with none declared.
    void RegisterParams();

    StreamTap tap_;
};

}  // namespace Meter
}  // namespace DSP
