#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "dsp/meter/Level.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "tests/support/TestElementHost.h"

namespace LevelTest {

using DSP::Meter::Level::Level;
using DSP::Meter::Level::LevelConfig;
using DSP::Meter::Level::StreamState;

// The product's configuration: two streams, machine-wide parameters, clip counting, LUFS on.
inline LevelConfig MachineWideConfig()
{
    LevelConfig config;
    config.streamCount = 2;
    config.parameterKind = true;
    config.countClips = true;
    config.enableLUFS = true;
    return config;
}

inline LevelConfig PlainConfig()
{
    LevelConfig config = MachineWideConfig();
    config.enableLUFS = false;
    return config;
}

// A meter on a host of its own, with a subscriber to its first level stream (a meter measures
// only for subscribers), fed whole channel signals in blocks.
struct LevelFixture {
    explicit LevelFixture(LevelConfig config = MachineWideConfig(), float rate = 48000.0f,
                          DSP::ChannelConfig layout = 1)
        : meter(&Initializing(host), rate, layout, "Meter", config)
    {
        host.SetInitializing(false);
        // The host is idle: the subscription's set-up and first shuttle trip run at once.
        sentry = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&meter.GetLevelDelegate(0));
    }
    // The host takes the meter's scratch reservation only while it initializes.
    static DSPTest::TestHost& Initializing(DSPTest::TestHost& host)
    {
        host.SetInitializing(true);
        return host;
    }

    // One signal per channel (missing ones silent), all of the first one's length.
    void Feed(const std::vector<std::vector<float>>& signals, unsigned block = 512)
    {
        const unsigned channels = meter.GetNumChannels();
        const size_t length = signals.empty() ? 0 : signals.front().size();
        buffers.assign(channels, std::vector<float>(block, 0.0f));
        std::vector<float*> pointers(channels);
        for (size_t done = 0; done < length; done += block) {
            const unsigned n = static_cast<unsigned>(std::min<size_t>(block, length - done));
            for (unsigned c = 0; c < channels; ++c) {
                std::fill(buffers[c].begin(), buffers[c].end(), 0.0f);
                if (c < signals.size())
                    std::copy_n(signals[c].begin() + static_cast<std::ptrdiff_t>(done), n, buffers[c].begin());
                pointers[c] = buffers[c].data();
            }
            meter.Process(n, pointers.data());
        }
    }
    // Left carries the samples, the other channels silence.
    void Run(const std::vector<float>& samples) { Feed({samples}, static_cast<unsigned>(samples.size())); }
    void RunSilence(unsigned frames, int blocks = 1)
    {
        for (int b = 0; b < blocks; ++b)
            Run(std::vector<float>(frames, 0.0f));
    }
    void SetBool(const char* name, bool value) { meter.SetBoolParamValue(0, meter.GetParamIndex(name), value); }
    void SetEnum(const char* name, unsigned value) { meter.SetEnumParamValue(0, meter.GetParamIndex(name), value); }
    void SetFloat(const char* name, float value) { meter.SetFloatParamValue(0, meter.GetParamIndex(name), value); }
    const StreamState& Stream(uint32_t index = 0) const { return meter.GetStream(index); }

    DSPTest::TestHost host;
    Level meter;
    std::shared_ptr<DSP::Meter::MeterSubscriberSentry> sentry;
    std::vector<std::vector<float>> buffers;
};

// A sine of `seconds` at `frequency` with peak amplitude 10^(dB/20).
inline std::vector<float> Sine(double seconds, double frequency, double decibels, double rate = 48000.0)
{
    const size_t n = static_cast<size_t>(std::llround(seconds * rate));
    const double amplitude = std::pow(10.0, decibels / 20.0);
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    return x;
}

inline void Append(std::vector<float>& to, const std::vector<float>& piece)
{
    to.insert(to.end(), piece.begin(), piece.end());
}

// Loudness powers read in LUFS.
inline double Lufs(double power)
{
    return power < 1e-20 ? -400.0 : 10.0 * std::log10(power);
}

}  // namespace LevelTest
