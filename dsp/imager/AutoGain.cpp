#include "dsp/imager/AutoGain.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <type_traits>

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

// The sums of the channels' magnitudes per frame: one frame, as the recursion takes it, and
// frames i to i + 3 and i + 4 to i + 7 four lanes at a time by the same operations. kChannels
// is 1 or 2, or 0 for `count` channels.
template <uint32_t kChannels>
struct ChannelSums {
    const float* const* channels;
    uint32_t count;

    float At(size_t i) const
    {
        if constexpr (kChannels == 1)
            return std::fabs(channels[0][i]);
        if constexpr (kChannels == 2)
            return std::fabs(channels[0][i]) + std::fabs(channels[1][i]);
        float s = 0.0f;
        for (uint32_t c = 0; c < count; ++c)
            s += std::fabs(channels[c][i]);
        return s;
    }
    void Group(size_t i, __m128& low, __m128& high) const
    {
        if constexpr (kChannels == 1) {
            low = Magnitudes(channels[0] + i);
            high = Magnitudes(channels[0] + i + 4);
        } else if constexpr (kChannels == 2) {
            low = _mm_add_ps(Magnitudes(channels[0] + i), Magnitudes(channels[1] + i));
            high = _mm_add_ps(Magnitudes(channels[0] + i + 4), Magnitudes(channels[1] + i + 4));
        } else {
            low = high = _mm_setzero_ps();
            for (uint32_t c = 0; c < count; ++c) {
                low = _mm_add_ps(low, Magnitudes(channels[c] + i));
                high = _mm_add_ps(high, Magnitudes(channels[c] + i + 4));
            }
        }
    }
};

// One follower over a block: its level and the next frame.
template <uint32_t kChannels>
struct Follower {
    ChannelSums<kChannels> sums;
    float value;
    size_t i = 0;
};

// What the blocked form needs, loaded once per block.
struct Blocked {
    const AutoGain::GroupWeights& group;
    __m128 lowWeights;
    __m128 highWeights;
};

// One frame by the recursion. The floor keeps a decaying follower out of the denormal range and
// lets silence read as 0.
template <uint32_t kChannels>
[[gnu::always_inline]] inline void Step(const ChannelSums<kChannels>& sums, float coefficient, float& value, size_t& i)
{
    value += (sums.At(i) - value) * coefficient;
    if (value < AutoGain::kLevelFloor)
        value = 0.0f;
    ++i;
}

// A group's terms, each frame's sum times its weight, added in pairs: (t0 + t1), (t2 + t3),
// (t4 + t5), (t6 + t7), the first level of the blocked form's fixed tree.
template <uint32_t kChannels>
[[gnu::always_inline]] inline __m128 WeightedPairs(const ChannelSums<kChannels>& sums, size_t i, const Blocked& blocked)
{
    __m128 low, high;
    sums.Group(i, low, high);
    low = _mm_mul_ps(low, blocked.lowWeights);
    high = _mm_mul_ps(high, blocked.highWeights);
    return _mm_add_ps(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)),
                      _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Eight frames in the blocked form, with a fixed tree so that the additions need not wait for
// one another: ((t0 + t1) + (t2 + t3)) + ((t4 + t5) + (t6 + t7)).
template <uint32_t kChannels>
[[gnu::always_inline]] inline void Group(const ChannelSums<kChannels>& sums, const Blocked& blocked, float& value,
                                         size_t& i)
{
    const __m128 pairs = WeightedPairs(sums, i, blocked);
    const __m128 halves = _mm_add_ps(_mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(3, 3, 2, 0)),
                                     _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(3, 3, 3, 1)));
    const float input = _mm_cvtss_f32(halves) + _mm_cvtss_f32(_mm_shuffle_ps(halves, halves, 1));
    value = blocked.group.decay * value + input;
    i += kGroup;
}

// Groups of both followers, as long as both levels stay clear of the floor and both have a whole
// group left: the two levels side by side in one register, each lane by Group's operations,
// the two trees sharing their last additions.
template <uint32_t kChannels>
[[gnu::always_inline]] inline void GroupPairs(const ChannelSums<kChannels>& a, const ChannelSums<kChannels>& b,
                                              const Blocked& blocked, unsigned frames, float& va, size_t& ia, float& vb,
                                              size_t& ib)
{
    const __m128 decay = _mm_set1_ps(blocked.group.decay);
    const __m128 guard = _mm_set1_ps(blocked.group.guard);
    __m128 values = _mm_setr_ps(va, vb, 0.0f, 0.0f);
    do {
        const __m128 pairsA = WeightedPairs(a, ia, blocked);
        const __m128 pairsB = WeightedPairs(b, ib, blocked);
        // The halves of a, then of b; then each group's sum.
        const __m128 halves = _mm_add_ps(_mm_shuffle_ps(pairsA, pairsB, _MM_SHUFFLE(2, 0, 2, 0)),
                                         _mm_shuffle_ps(pairsA, pairsB, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128 inputs = _mm_add_ps(_mm_shuffle_ps(halves, halves, _MM_SHUFFLE(3, 3, 2, 0)),
                                         _mm_shuffle_ps(halves, halves, _MM_SHUFFLE(3, 3, 3, 1)));
        values = _mm_add_ps(_mm_mul_ps(decay, values), inputs);
        ia += kGroup;
        ib += kGroup;
    } while ((_mm_movemask_ps(_mm_cmpge_ps(values, guard)) & 3) == 3 && ia + kGroup <= frames && ib + kGroup <= frames);
    va = _mm_cvtss_f32(values);
    vb = _mm_cvtss_f32(_mm_shuffle_ps(values, values, 1));
}

// The rest of a follower's block: groups while its level is clear of the floor and a whole
// group is left, else one frame at a time; then the last frames one by one.
template <uint32_t kChannels>
void Finish(Follower<kChannels>& f, unsigned frames, float coefficient, const Blocked* blocked)
{
    float value = f.value;
    size_t i = f.i;
    if (blocked != nullptr) {
        while (i + kGroup <= frames) {
            if (!(value >= blocked->group.guard))
                Step(f.sums, coefficient, value, i);
            else
                Group(f.sums, *blocked, value, i);
        }
    }
    while (i < frames)
        Step(f.sums, coefficient, value, i);
    // A NaN or inf in the block would hold the follower, and the ratio at 1, for good: the
    // follower starts again from silence instead.
    f.value = std::isfinite(value) ? value : 0.0f;
    f.i = i;
}

// Two followers over the same frames, each taking the steps it would alone. While both take
// groups they go side by side, so that the processor works on one while the other waits for
// its level.
template <uint32_t kChannels>
void FinishPair(Follower<kChannels>& a, Follower<kChannels>& b, unsigned frames, float coefficient,
                const Blocked* blocked)
{
    if (blocked != nullptr) {
        float va = a.value, vb = b.value;
        size_t ia = a.i, ib = b.i;
        const float guard = blocked->group.guard;
        while (ia + kGroup <= frames && ib + kGroup <= frames) {
            if (!(va >= guard)) {
                Step(a.sums, coefficient, va, ia);
            } else if (!(vb >= guard)) {
                Step(b.sums, coefficient, vb, ib);
            } else {
                GroupPairs(a.sums, b.sums, *blocked, frames, va, ia, vb, ib);
            }
        }
        a.value = va, a.i = ia;
        b.value = vb, b.i = ib;
    }
    Finish(a, frames, coefficient, blocked);
    Finish(b, frames, coefficient, blocked);
}

// The blocked form's weights for `run`, or null where a block takes no group (shorter than one,
// or a coefficient of 1). `cached`: the coefficient's weights when known.
template <typename Run>
void WithBlocked(unsigned frames, float coefficient, const AutoGain::GroupWeights* cached, Run run)
{
    if (frames < kGroup || !(coefficient < 1.0f)) {
        run(nullptr);
        return;
    }
    std::optional<AutoGain::GroupWeights> made;
    const AutoGain::GroupWeights& group = cached != nullptr ? *cached : made.emplace(coefficient);
    static_assert(kGroup == 8);
    const Blocked blocked{group, _mm_loadu_ps(group.weights), _mm_loadu_ps(group.weights + 4)};
    run(&blocked);
}

// The followers for the channel count: each count its own loop.
template <typename Run>
void ForChannelCount(uint32_t channelCount, Run run)
{
    if (channelCount == 1)
        run(std::integral_constant<uint32_t, 1>{});
    else if (channelCount == 2)
        run(std::integral_constant<uint32_t, 2>{});
    else
        run(std::integral_constant<uint32_t, 0>{});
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
    ForChannelCount(channelCount, [&](auto kind) {
        Follower<kind()> follower{{channels, channelCount}, level};
        WithBlocked(frames, coefficient, group,
                    [&](const Blocked* blocked) { Finish(follower, frames, coefficient, blocked); });
        level = follower.value;
    });
}

void AutoGain::FollowBoth(unsigned frames, const float* const* input, const float* const* output)
{
    if (input == nullptr || output == nullptr || channelCount_ == 0) {
        FollowInput(frames, input);
        FollowOutput(frames, output);
        return;
    }
    ForChannelCount(channelCount_, [&](auto kind) {
        Follower<kind()> in{{input, channelCount_}, inputLevel_};
        Follower<kind()> out{{output, channelCount_}, outputLevel_};
        WithBlocked(frames, coefficient_, &group_,
                    [&](const Blocked* blocked) { FinishPair(in, out, frames, coefficient_, blocked); });
        inputLevel_ = in.value;
        outputLevel_ = out.value;
    });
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
