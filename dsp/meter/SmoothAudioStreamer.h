#pragma once

#include "dsp/framework/ElementDispatcher.h"

namespace DSP {
namespace Meter {

// Streams all its input channels as one stream, "SmoothAudioDataStream", in blocks of 1024
// frames for sibling plug-ins. The audio passes through unchanged; until the data-stream tap
// exists nothing is published.
class SmoothAudioStreamer : public ElementDispatcher {
public:
    // [ui-thread] The DSP set names it "Smooth Audio Streamer".
    SmoothAudioStreamer(ElementHost* host, String name, float sampleRate, ChannelConfig config);
    ~SmoothAudioStreamer() override;

protected:
    // [processing-thread] Reads the block; never writes it, never allocates.
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    // It has no parameters: the registration is finished with none declared.
    void RegisterParams();
};

}  // namespace Meter
}  // namespace DSP
