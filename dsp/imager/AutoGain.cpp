#include "dsp/imager/AutoGain.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace DSP {

AutoGain::AutoGain(uint32_t channelCount, float sampleRate)
    : channelCount_(channelCount), sampleRate_(sampleRate), coefficient_(Coefficient(sampleRate, kTimeConstant)),
      group_(coefficient_)
{
}

AutoGain::~AutoGain() = default;

float AutoGain::Coefficient(float sampleRate, float timeConstant)
{
    const float seconds = std::clamp(timeConstant, 0.0f, 4.0f);
    if (!(seconds > 0.0f))
        return 1.0f;
    // The product in single precision, as the rate and the time are kept.
    const float samples = sampleRate * seconds;
    return static_cast<float>(1.0 - std::exp(-1.0 / static_cast<double>(samples)));
}

// L(n) = a L(n - 1) + c s(n) with a = 1 - c, G = 8 frames at once:
//   L(n + G - 1) = a^G L(n - 1) + sum over k of c a^(G - 1 - k) s(n + k).
// The sum does not depend on the level, so only one multiply-add per group lies on the chain
// from frame to frame, where the frame-by-frame form has three operations per frame. Every
// intermediate level is at least a^G L(n - 1), the sample sums being positive: while that stays
// above the floor no frame of the group would have been snapped to 0, and the group's result is
// the frame-by-frame one up to rounding. Below it the frames go one by one.
AutoGain::GroupWeights::GroupWeights(float coefficient)
{
    const double c = coefficient;
    const double a = 1.0 - c;
    double power = 1.0;
    for (size_t k = kGroup; k-- > 0;) {
        weights[k] = static_cast<float>(c * power);
        power *= a;
    }
    decay = static_cast<float>(power);
    // Twice the floor leaves room for the rounding of the blocked form.
    guard = decay > 0.0f ? 2.0f * AutoGain::kLevelFloor / decay : std::numeric_limits<float>::infinity();
}

namespace {

constexpr size_t kGroup = AutoGain::kGroup;

// |x| of four frames, as std::fabs: the sign bit cleared.
__m128 Magnitudes(const float* x)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_loadu_ps(x));
}

// `sum(i)` is frame i's sample sum; `sums(i, low, high)` the same of frames i to i + 3 and i + 4
// to i + 7, four lanes at a time by the same operations.
template <typename Sum, typename Sums>
void Smooth(unsigned frames, float coefficient, const AutoGain::GroupWeights* cached, float& level, Sum sum, Sums sums)
{
    float value = level;
    // Indices as size_t: an unsigned one may wrap, which keeps the compiler from seeing the
    // frames of a group side by side.
    size_t i = 0;
    if (frames >= kGroup && coefficient < 1.0f) {
        std::optional<AutoGain::GroupWeights> made;
        const AutoGain::GroupWeights& group = cached != nullptr ? *cached : made.emplace(coefficient);
        static_assert(kGroup == 8);
        const __m128 lowWeights = _mm_loadu_ps(group.weights);
        const __m128 highWeights = _mm_loadu_ps(group.weights + 4);
        while (i + kGroup <= frames) {
            if (!(value >= group.guard)) {
                // One frame at a time until the level is clear of the floor.
                value += (sum(i) - value) * coefficient;
                if (value < AutoGain::kLevelFloor)
                    value = 0.0f;
                ++i;
                continue;
            }
            __m128 low, high;
            sums(i, low, high);
            low = _mm_mul_ps(low, lowWeights);
            high = _mm_mul_ps(high, highWeights);
            // A fixed tree, so that the additions need not wait for one another:
            // ((t0 + t1) + (t2 + t3)) + ((t4 + t5) + (t6 + t7)).
            const __m128 pairs = _mm_add_ps(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)),
                                            _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
            const __m128 halves = _mm_add_ps(_mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(3, 3, 2, 0)),
                                             _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(3, 3, 3, 1)));
            const float input = _mm_cvtss_f32(halves) + _mm_cvtss_f32(_mm_shuffle_ps(halves, halves, 1));
            value = group.decay * value + input;
            i += kGroup;
        }
    }
    for (; i < frames; ++i) {
        value += (sum(i) - value) * coefficient;
        // The floor keeps a decaying follower out of the denormal range and lets silence read as 0.
        if (value < AutoGain::kLevelFloor)
            value = 0.0f;
    }
    // A NaN or inf in the block would hold the follower, and the ratio at 1, for good: the
    // follower starts again from silence instead.
    if (!std::isfinite(value))
        value = 0.0f;
    level = value;
}

}  // namespace

void AutoGain::Follow(unsigned frames, uint32_t channelCount, const float* const* channels, float coefficient,
                      float& level)
{
    Follow(frames, channelCount, channels, coefficient, nullptr, level);
}

void AutoGain::Follow(unsigned frames, uint32_t channelCount, const float* const* channels, float coefficient,
                      const GroupWeights* group, float& level)
{
    if (channels == nullptr || channelCount == 0)
        return;
    if (channelCount == 1) {
        const float* x0 = channels[0];
        Smooth(
            frames, coefficient, group, level, [x0](size_t i) { return std::fabs(x0[i]); },
            [x0](size_t i, __m128& low, __m128& high) {
                low = Magnitudes(x0 + i);
                high = Magnitudes(x0 + i + 4);
            });
    } else if (channelCount == 2) {
        const float* x0 = channels[0];
        const float* x1 = channels[1];
        Smooth(
            frames, coefficient, group, level, [x0, x1](size_t i) { return std::fabs(x0[i]) + std::fabs(x1[i]); },
            [x0, x1](size_t i, __m128& low, __m128& high) {
                low = _mm_add_ps(Magnitudes(x0 + i), Magnitudes(x1 + i));
                high = _mm_add_ps(Magnitudes(x0 + i + 4), Magnitudes(x1 + i + 4));
            });
    } else {
        Smooth(
            frames, coefficient, group, level,
            [channels, channelCount](size_t i) {
                float s = 0.0f;
                for (uint32_t c = 0; c < channelCount; ++c)
                    s += std::fabs(channels[c][i]);
                return s;
            },
            [channels, channelCount](size_t i, __m128& low, __m128& high) {
                low = high = _mm_setzero_ps();
                for (uint32_t c = 0; c < channelCount; ++c) {
                    low = _mm_add_ps(low, Magnitudes(channels[c] + i));
                    high = _mm_add_ps(high, Magnitudes(channels[c] + i + 4));
                }
            });
    }
}

void AutoGain::FollowInput(unsigned frames, const float* const* channels)
{
    Follow(frames, channelCount_, channels, coefficient_, &group_, inputLevel_);
}

void AutoGain::FollowOutput(unsigned frames, const float* const* channels)
{
    Follow(frames, channelCount_, channels, coefficient_, &group_, outputLevel_);
}

float AutoGain::GetRatio() const
{
    if (!(inputLevel_ > 0.0f) || !(outputLevel_ > 0.0f))
        return 1.0f;
    const float ratio = (inputLevel_ + kLevelFloor) / (outputLevel_ + kLevelFloor);
    return std::clamp(ratio, kMinimumRatio, kMaximumRatio);
}

void AutoGain::Reset()
{
    inputLevel_ = 0.0f;
    outputLevel_ = 0.0f;
}

}  // namespace DSP
