#include "dsp/meter/SmoothAudioStreamer.h"

namespace DSP {
namespace Meter {

SmoothAudioStreamer::SmoothAudioStreamer(ElementHost* host, String name, float sampleRate, ChannelConfig config)
    : ElementDispatcher(host, std::move(name), sampleRate, config)
{
    RegisterParams();
}

SmoothAudioStreamer::~SmoothAudioStreamer() = default;

void SmoothAudioStreamer::RegisterParams()
{
    FinishParamRegistration();
}

// Without a subscriber the tap is not touched.
void SmoothAudioStreamer::ProcessInPlace(unsigned, float* const*)
{
}

}  // namespace Meter
}  // namespace DSP
