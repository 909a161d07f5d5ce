#pragma once

#include <utility>
#include <vector>

#include "dsp/framework/ElementDispatcher.h"

namespace DSPTest {

// A band element that scales by "Gain" and delays by a fixed latency; `bands` above 1 makes it
// handle every band itself, adding the band number to each sample so the band is visible.
class ProbeElement : public DSP::ElementDispatcher {
public:
    ProbeElement(DSP::ElementHost* host, const String& name, unsigned latency, unsigned bands)
        : ElementDispatcher(host, name, 48000.0f, 1), latency_(latency), bands_(bands)
    {
        AddFloatParam(0, "Gain", {0.0f, 4.0f}, 1.0f, &gain_);
        AddBoolParam(1, "Flip", false, &flip_);
        FinishParamRegistration();
        for (auto& line : lines_)
            line.assign(latency, 0.0f);
    }
    unsigned GetBandCount() const override { return bands_; }
    void ProcessBand(unsigned band, unsigned frames, float* const* channels) override
    {
        band_ = band;
        Process(frames, channels);
    }
    float gain_ = 1.0f;
    bool flip_ = false;

protected:
    unsigned DoGetLatency(int) override { return latency_; }
    unsigned DoGetMaxLatency() override { return latency_ + 10; }
    void ProcessInPlace(unsigned frames, float* const* channels) override
    {
        for (unsigned c = 0; c < 2; ++c) {
            for (unsigned i = 0; i < frames; ++i) {
                float x = channels[c][i];
                if (latency_ > 0) {
                    std::swap(x, lines_[c][pos_[c]]);
                    pos_[c] = (pos_[c] + 1) % latency_;
                }
                channels[c][i] = x * gain_ + (bands_ > 1 ? static_cast<float>(band_) : 0.0f);
            }
        }
    }

private:
    unsigned latency_;
    unsigned bands_;
    unsigned band_ = 0;
    std::vector<float> lines_[2];
    unsigned pos_[2] = {0, 0};
};

// The element's parameter names in index order.
inline std::vector<String> ParamNames(DSP::ElementDispatcher& element)
{
    std::vector<String> names;
    for (unsigned i = 0; i < element.GetNumParams(); ++i)
        names.push_back(element.GetParamName(i));
    return names;
}

}  // namespace DSPTest
