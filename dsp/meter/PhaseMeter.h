#pragma once

#include <cstdint>
#include <vector>

#include "dsp/framework/ElementDispatcher.h"

namespace DSP {
namespace Meter {
namespace Phase {

// The correlation and balance meter behind the correlation meter, the balance meter and the
// vectorscope's correlation trace. It never writes its input. Until result delivery exists it
// holds its switches, its rate-dependent constants and its statistics, and publishes nothing.
class Phase : public ElementDispatcher {
public:
    // Mean squares and mean product of one channel pair (r <= c).
    struct PairStats {
        float meanSquareR = 0.0f;
        float meanSquareC = 0.0f;
        float meanProduct = 0.0f;
        uint32_t counter = 0;
    };

    // [ui-thread] With smoothStream the meter also streams the per-sample correlation and the
    // input's minimum and maximum ("Phase Smooth Data Stream").
    Phase(ElementHost* host, float sampleRate, ChannelConfig config, String name, bool smoothStream);
    ~Phase() override;

    bool HasSmoothStream() const { return smoothStream_; }
    // 50 ms one-pole coefficient of the correlation averages.
    float GetCorrelationCoefficient() const { return alpha_; }
    // Samples per decimated correlation value: 50 values per second.
    uint32_t GetDecimation() const { return decimation_; }
    float GetBalance() const { return balance_; }
    // Processing-side values.
    bool IsBalanceEnabled() const { return balanceEnabled_; }
    bool IsCorrelationEnabled() const { return correlationEnabled_; }
    bool IsTraceEnabled() const { return traceEnabled_; }

protected:
    void OnReset() override;
    // [processing-thread] Reads the block; never writes it, never allocates.
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    const bool smoothStream_;
    bool correlationEnabled_ = true;
    bool balanceEnabled_ = true;
    bool traceEnabled_ = true;
    // C x C, of which the entries (r, c) with r <= c are used.
    std::vector<PairStats> pairStats_;
    std::vector<float> decimatedValues_;
    std::vector<float> sampleValues_;
    float alpha_ = 0.0f;
    uint32_t decimation_ = 0;
    float balance_ = 0.0f;
    double balanceLeft_ = 0.0;
    double balanceRight_ = 0.0;
};

}  // namespace Phase
}  // namespace Meter
}  // namespace DSP
