#pragma once

#include <vector>

#include "dsp/framework/ElementDispatcher.h"

namespace DSP {
namespace Meter {
namespace AudioStreamer {

// Lets the UI side see the audio passing through it as raw blocks and per-chunk minima and
// maxima. The audio passes through unchanged. Until result delivery exists the element keeps
// its chunk buffers and fill position but publishes nothing.
class AudioStreamer : public ElementDispatcher {
public:
    // Frames per raw block and per minimum/maximum chunk.
    static constexpr unsigned kBlockFrames = 256;
    // Samples per chunk buffer; only the first kBlockFrames are used.
    static constexpr unsigned kChunkBufferSamples = 1024;

    // [ui-thread] No parameters.
    AudioStreamer(ElementHost* host, float sampleRate, ChannelConfig config, String name);
    ~AudioStreamer() override;

    const std::vector<std::vector<float>>& GetChunkBuffers() const { return chunkBuffers_; }
    unsigned GetRawFillPosition() const { return rawFillPosition_; }

protected:
    void OnReset() override;
    // [processing-thread] Reads the block; never writes it, never allocates.
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    unsigned rawFillPosition_ = 0;
    std::vector<std::vector<float>> chunkBuffers_;
};

}  // namespace AudioStreamer
}  // namespace Meter
}  // namespace DSP
