#include "dsp/meter/PhaseMeter.h"

#include <cmath>

namespace DSP {
namespace Meter {
namespace Phase {

Phase::Phase(ElementHost* host, float sampleRate, ChannelConfig config, String name, bool smoothStream)
    : ElementDispatcher(host, std::move(name), sampleRate, config, 0, 0, 1), smoothStream_(smoothStream)
{
    const unsigned channels = GetNumChannels();
    pairStats_.assign(size_t{channels} * channels, PairStats{});
    decimatedValues_.reserve(host->GetMaxBlockSize());
    if (smoothStream_)
        sampleValues_.reserve(host->GetMaxBlockSize());
    AddBoolParam(0, "PhaseMeter Enable Balance Meter", true, &balanceEnabled_);
    AddBoolParam(1, "PhaseMeter Enable Correlation Meter", true, &correlationEnabled_);
    AddBoolParam(2, "PhaseMeter Enable Correlation Trace Meter", true, &traceEnabled_);
    FinishParamRegistration();
    const double fs = sampleRate;
    alpha_ = static_cast<float>(1.0 - std::exp(-1.0 / (0.05 * fs)));
    decimation_ = static_cast<uint32_t>(std::lround(fs / 50.0));
}

Phase::~Phase() = default;

// Only the balance state starts over; the correlation statistics run on.
void Phase::OnReset()
{
    balanceLeft_ = 0.0;
    balanceRight_ = 0.0;
    balance_ = 0.0f;
}

void Phase::ProcessInPlace(unsigned, float* const*)
{
}

}  // namespace Phase
}  // namespace Meter
}  // namespace DSP
