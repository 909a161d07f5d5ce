#include "dsp/meter/AudioStreamer.h"

#include <algorithm>

namespace DSP {
namespace Meter {
namespace AudioStreamer {

AudioStreamer::AudioStreamer(ElementHost* host, float sampleRate, ChannelConfig config, String name)
    : ElementDispatcher(host, std::move(name), sampleRate, config)
{
    FinishParamRegistration();
    chunkBuffers_.assign(GetNumChannels(), std::vector<float>(kChunkBufferSamples, 0.0f));
}

AudioStreamer::~AudioStreamer() = default;

void AudioStreamer::OnReset()
{
    for (std::vector<float>& buffer : chunkBuffers_)
        std::fill(buffer.begin(), buffer.end(), 0.0f);
    rawFillPosition_ = 0;
}

// Nothing subscribes to either stream until result delivery exists, and without a subscriber no
// frame is streamed.
void AudioStreamer::ProcessInPlace(unsigned, float* const*)
{
}

}  // namespace AudioStreamer
}  // namespace Meter
}  // namespace DSP
