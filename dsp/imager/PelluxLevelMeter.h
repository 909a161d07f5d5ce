#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/framework/DelayLine.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/meter/Level.h"

namespace DSP {

// A level meter of the module DSP set ("Level Meter Input", "Level Meter Output"): an element
// around an inner level meter, sixteen of whose parameters it mirrors. The input meter can
// delay what it measures by the latency of the element chain, so that its reading lines up
// with the output meter's; the audio itself always passes unchanged.
class PelluxLevelMeter : public ElementDispatcher {
public:
    enum Kind : uint32_t { kInputMeter = 0, kOutputMeter = 1 };
    // SetLatency modes.
    enum : int { kApplyNow = 0, kPostCommand = 1 };

    struct MeterSettings {
        uint32_t kind = kInputMeter;
        // Largest compensation in samples.
        uint32_t compensationLimit = 0;
    };

    // [ui-thread] The input meter's delays and scratch are made here, for the limit and the
    // host's largest block, so that processing never allocates.
    PelluxLevelMeter(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                     const MeterSettings& settings);
    ~PelluxLevelMeter() override;

    // Mode kApplyNow: [under the processing lock] applies the compensation, cut to the limit and
    // to each delay's length. Mode kPostCommand: [ui-thread] posts it as a command to this
    // meter's mailbox. Other modes, an output meter or an unchanged value do nothing.
    void SetLatency(int mode, uint32_t samples);
    // [any-thread] The current compensation in samples.
    uint32_t GetLatencyCompensation() const { return record_->compensation; }

    uint32_t GetKind() const { return record_->kind; }
    const std::vector<DelayLine>& GetDelays() const { return record_->delays; }
    Meter::Level::Level& GetInnerMeter() { return *record_->meter; }

    // The inner meter's configuration as this family builds it.
    static Meter::Level::LevelConfig MakeLevelConfig();

protected:
    unsigned DoGetLatency(int mode) override { return record_->meter->GetLatency(mode); }
    unsigned DoGetMaxLatency() override { return record_->meter->GetMaxLatency(); }
    void OnReset() override { record_->meter->Reset(); }
    // [processing-thread]
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    struct Record {
        std::unique_ptr<Meter::Level::Level> meter;
        uint32_t kind = kInputMeter;
        uint32_t compensationLimit = 0;
        uint32_t compensation = 0;
        std::vector<DelayLine> delays;
        std::unique_ptr<MultichannelBuffer> scratch;
    };

    std::unique_ptr<Record> record_;
};

}  // namespace DSP
