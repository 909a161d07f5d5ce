#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/crossover/OversampledFilterbank.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP::CrossOver {
class CrossOver;
}

namespace DSP::CrossoverAdaptation {

// dst[i] = (1 / W) sum over k = -h..h of src[i + k] (1 + cos(2 pi k / W)), W = 2h + 1 with h at
// most m / 2 - 1, the signal mirrored about its half-sample end points; m <= 2 or h = 0 copies.
// The sums run recursively, so the cost per sample does not depend on h.
void SmoothWithHannWindow(const float* src, float* dst, uint32_t m, uint32_t h);

// Listens to the audio in front of the crossover and glides proposed cut-offs towards the
// minima of the long-term, 3 dB/octave tilted power spectrum, each by at most a factor per block
// that follows from the gliding time. It never changes the audio; the owner reads the results
// and decides when they reach the crossover.
class CrossoverAdaptation : public ElementDispatcher {
public:
    enum ParamIndex : unsigned {
        kEnable = 0,
        kGlidingTime = 1,
        kNumCutoffs = 2,
    };

    // [ui-thread] bandCount B bounds the cut-offs to B - 1; crossover may be null.
    CrossoverAdaptation(ElementHost* host, float sampleRate, ChannelConfig config,
                        std::shared_ptr<DSP::CrossOver::CrossOver> crossover, unsigned bandCount);
    ~CrossoverAdaptation() override;

    // [processing-thread] Clears the measurement and reloads the crossover's current cut-offs.
    void Restart();

    // [processing-thread, or the owner while not processed] Results, ascending.
    const std::vector<float>& GetLearnedCutoffs() const { return learned_; }
    bool HasResult() const { return hasResult_; }
    // [any-thread] True while disabled and after six seconds of analysed audio.
    bool IsIdle() const { return idle_.load(std::memory_order_acquire); }

    // Cut-offs searched: the crossover's bands - 1 when one is attached, else "Num Cutoffs";
    // never more than B - 1 or the three the search table knows.
    unsigned GetCutoffCount() const;
    uint32_t GetFrameSize() const { return frameSize_; }
    uint32_t GetHop() const { return frameSize_ / 2; }
    uint32_t GetFrameCount() const { return frameCount_; }
    // The first bin of the tilt: the weighting is k / k800 from it on.
    uint32_t GetTiltStartBin() const { return tiltStart_; }
    // The factor a cut-off may change by at most per block.
    double GetGlideFactor() const;

protected:
    unsigned DoGetLatency(int) override { return 0; }
    unsigned DoGetMaxLatency() override { return 0; }
    bool ModifiesAudio() override { return false; }
    void OnSetup() override { Prepare(); }
    // [processing-thread]
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    // [ui-thread] Sizes everything for the element's rate and channels.
    void Prepare();
    void OnEnableChanged(bool enabled);
    void OnCutoffCountChanged(unsigned);
    // The crossover's processing-side cut-offs 1..K into the learned list.
    void LoadCrossoverCutoffs();

    std::shared_ptr<DSP::CrossOver::CrossOver> crossover_;
    const unsigned bandCount_;
    bool enabled_ = false;
    float glidingTime_ = 4.0f;
    unsigned cutoffCountParam_ = 0;

    uint32_t frameSize_ = 8;
    uint32_t binCount_ = 5;
    uint32_t tiltStart_ = 1;
    OversampledFilterbank filterbank_;
    std::vector<std::vector<float>> frames_;
    std::vector<float*> framePointers_;
    std::vector<double> power_;
    std::vector<float> average_;
    std::vector<float> smoothed_;
    std::vector<float> weighting_;
    std::vector<float> learned_;
    uint32_t frameCount_ = 0;
    bool hasResult_ = false;
    std::atomic<bool> idle_{true};
};

}  // namespace DSP::CrossoverAdaptation
