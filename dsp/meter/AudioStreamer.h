#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/framework/ElementDispatcher.h"
#include "dsp/meter/MeterResult.h"
#include "dsp/meter/MeterResultDelegate.h"

namespace DSP {
namespace Meter {
namespace AudioStreamer {

// One block of 256 frames per channel.
struct AudioResult : ResultBase {
    uint32_t GetSize() const override;

    uint32_t frames = 0;
    std::vector<std::vector<float>> channels;
};

// The smallest and the largest sample of each channel over 256 frames.
struct MinMaxResult : ResultBase {
    uint32_t GetSize() const override;

    std::vector<float> minima;
    std::vector<float> maxima;
    uint32_t frames = 0;
};

// Lets the UI side see the audio passing through it, in two streams: raw blocks of 256 frames
// ("Raw Audio Stream") and each 256-frame chunk's minima and maxima (the element's name followed by
// "MinMax Stream"). The audio passes through unchanged; nothing is copied for a stream nobody
// subscribes to.
class AudioStreamer : public ElementDispatcher {
public:
    // Frames per raw block and per minimum/maximum chunk.
    static constexpr unsigned kBlockFrames = 256;
    // Samples per chunk buffer; only the first kBlockFrames are used.
    static constexpr unsigned kChunkBufferSamples = 1024;

    // [ui-thread] No parameters.
    AudioStreamer(ElementHost* host, float sampleRate, ChannelConfig config, String name);
    ~AudioStreamer() override;

    // [ui-thread, on pooled results the processing side does not hold] Size a result's payload for
    // this element's channels, so that filling it never allocates.
    virtual void SetupAudioResult(AudioResult* result);
    virtual void SetupMinMaxResult(MinMaxResult* result);

    MeterResultDelegate<AudioResult>& GetRawDelegate() { return *rawDelegate_; }
    MeterResultDelegate<MinMaxResult>& GetMinMaxDelegate() { return *minMaxDelegate_; }
    const std::vector<std::vector<float>>& GetChunkBuffers() const { return chunkBuffers_; }
    unsigned GetRawFillPosition() const { return rawFillPosition_; }
    // [processing-thread] The raw result being filled across blocks, if any.
    const AudioResult* GetHeldRawResult() const { return heldRaw_; }

protected:
    // [processing-thread] Clears the chunk and the held block; the held result stays held.
    void OnReset() override;
    // [processing-thread] Reads the block; never writes it, never allocates.
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    void StreamRawAudio(unsigned frames, float* const* channels);
    void StreamMinMax(unsigned frames, float* const* channels);

    std::unique_ptr<MeterResultDelegate<AudioResult>> rawDelegate_;
    std::unique_ptr<MeterResultDelegate<MinMaxResult>> minMaxDelegate_;
    unsigned rawFillPosition_ = 0;
    // From the raw stream's pool; dropped whenever the stream takes its pool back.
    AudioResult* heldRaw_ = nullptr;
    std::vector<std::vector<float>> chunkBuffers_;
    // Frames of the current min/max chunk gathered so far: a chunk may span several calls.
    unsigned chunkFill_ = 0;
};

}  // namespace AudioStreamer
}  // namespace Meter
}  // namespace DSP
