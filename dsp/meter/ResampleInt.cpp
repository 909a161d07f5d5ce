/*
 * Builds one multirate FIR state per channel and runs audio through them. Taps come from Design or
 * LoadTaps and the channel count from SetChannels; Rebuild joins the two and does nothing until
 * taps exist, so setup works in either order. Process loops over the states, so without them it
 * writes nothing.
 */
#include "dsp/meter/ResampleInt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <tuple>

#include "dsp/crossover/KaiserWindow.h"
#include "dsp/framework/SharedTable.h"

namespace DSP {

void ResampleInt::SetChannels(int channels, int maxBlockFrames)
{
    if (!configured_ || channels != channels_) {
        channels_ = channels;
        maxBlockFrames_ = maxBlockFrames;
        configured_ = true;
        Rebuild();
    }
    Reset();
}

void ResampleInt::Design(uint32_t upFactor, uint32_t tapCount, float kaiserBeta)
{
    // The empty check matters on a new object: Design(1, 2, 0.0f) equals the member defaults and
    // would otherwise return without any taps.
    if (upFactor == upFactor_ && tapCount == tapCount_ && kaiserBeta == kaiserBeta_ && downFactor_ == 1 &&
        !taps_.empty())
        return;
    kaiserBeta_ = kaiserBeta;
    tapCount_ = tapCount;
    upFactor_ = upFactor;
    downFactor_ = 1;
    // Every true-peak meter of the process designs the same few filters.
    const auto taps = SharedTable<std::vector<float>>(std::make_tuple(upFactor, tapCount, kaiserBeta), [&] {
        std::vector<float> designed(tapCount, 0.0f);
        const double divisor = upFactor < 2 ? 1 : upFactor;
        // An even count puts the centre between two taps (48 taps: 23.5). An odd count puts a tap
        // on it (49 taps: 24), where sin(x) / x would be 0 / 0, hence the 1 below.
        const double centre = (static_cast<double>(tapCount) - 1.0) / 2.0;
        for (uint32_t i = 0; i < tapCount; ++i) {
            const double x = (i - centre) * std::numbers::pi / divisor;
            designed[i] = x == 0.0 ? 1.0f : static_cast<float>(std::sin(x) / x);
        }
        ApplyKaiserWindow(designed.data(), static_cast<int>(tapCount), kaiserBeta, 2);
        const float sum = std::accumulate(designed.begin(), designed.end(), 0.0f);
        if (sum != 0.0f) {
            // One output sample meets only every upFactor-th tap, so a total of upFactor leaves
            // each phase adding up to about 1.
            const float scale = static_cast<float>(upFactor) / sum;
            for (float& tap : designed)
                tap *= scale;
        }
        return designed;
    });
    taps_ = *taps;
    Rebuild();
}

void ResampleInt::LoadTaps(const float* taps, uint32_t tapCount, uint32_t upFactor, uint32_t downFactor)
{
    taps_.assign(taps, taps + tapCount);
    tapCount_ = tapCount;
    upFactor_ = upFactor;
    downFactor_ = downFactor;
    Rebuild();
}

void ResampleInt::Rebuild()
{
    if (taps_.empty())
        return;
    states_.clear();
    for (int ch = 0; ch < channels_; ++ch) {
        auto state =
            VMath::MultirateFIRState32f::Create(taps_.data(), static_cast<int>(tapCount_), static_cast<int>(upFactor_),
                                                0, static_cast<int>(downFactor_), 0, nullptr);
        // A factor pair the kit does not make leaves the resampler without states: it then
        // writes nothing, and its owner sees HasStates() false.
        if (state == nullptr) {
            states_.clear();
            break;
        }
        states_.push_back(std::move(state));
    }
    const auto largest = std::max_element(taps_.begin(), taps_.end());
    // max_element gives the first of equal maxima: if taps 23 and 24 of 48 are the equal largest,
    // b is 23 and the delay 23.5; a lone peak at 24 gives 24.
    const size_t b = static_cast<size_t>(largest - taps_.begin());
    if (b > 0 && taps_[b - 1] == taps_[b])
        delay_ = static_cast<float>(b) - 0.5f;
    else if (b + 1 < taps_.size() && taps_[b + 1] == taps_[b])
        delay_ = static_cast<float>(b) + 0.5f;
    else
        delay_ = static_cast<float>(b);
}

void ResampleInt::Reset()
{
    for (auto& state : states_)
        state->ZeroDelayLine();
}

void ResampleInt::Process(const float* const* input, uint32_t n, float* const* output)
{
    // The filter counts iterations, not samples: 256 frames are 256 iterations when interpolating,
    // but 128 with factors 1 and 2, where the integer division drops a remainder.
    const int iterations = static_cast<int>(Iterations(n));
    if (iterations <= 0 || output == nullptr)
        return;
    for (size_t ch = 0; ch < states_.size(); ++ch) {
        if (output[ch] == input[ch])
            // The caller handed this buffer over as the output as well: it is ours to write.
            states_[ch]->FilterInPlace(const_cast<float*>(input[ch]), iterations);
        else
            states_[ch]->Filter(input[ch], output[ch], iterations);
    }
}

void ResampleInt::Process(float* const* channels, uint32_t n)
{
    Process(channels, n, channels);
}

}  // namespace DSP
