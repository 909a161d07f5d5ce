#include "dsp/spectrum/FrameAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include <immintrin.h>

#include "dsp/crossover/KaiserWindow.h"
#include "dsp/spectrum/AntiDenormal.h"
#include "platform/vmath/Cpu.h"
#include "platform/vmath/VMath.h"
#include "platform/vmath/Windows.h"

namespace DSP {
namespace Meter {
namespace SpectrumMeter {

namespace {

constexpr uint32_t kLinearType = 0;
constexpr uint32_t kRealTimeAverage = 0;
constexpr uint32_t kInfiniteAverage = 5;
constexpr uint32_t kLargestWindow = 8192;
constexpr size_t kMostBands = 32;
constexpr double kLongestAveragingMs = 10000.0;

enum WindowType : uint32_t { kHamming = 0, kBlackman = 1, kBartlett = 2, kKaiser = 3, kHann = 4 };

constexpr std::array<float, 26> kCriticalEdges = {20,   100,  200,  300,  400,  510,   630,   770,  920,
                                                  1080, 1270, 1480, 1720, 2000, 2320,  2700,  3150, 3700,
                                                  4400, 5300, 6400, 7700, 9500, 12000, 15500, 20000};

// 20 x 2^(k / step) for k = 0 .. count - 1, rounded once to float.
template <size_t Count>
std::array<float, Count> OctaveEdges(double perOctave)
{
    std::array<float, Count> edges{};
    for (size_t k = 0; k < Count; ++k)
        edges[k] = static_cast<float>(20.0 * std::pow(2.0, static_cast<double>(k) / perOctave));
    return edges;
}

const std::array<float, 32> kThirdOctaveEdges = OctaveEdges<32>(3.0);
const std::array<float, 11> kOctaveEdges = OctaveEdges<11>(1.0);

uint32_t OutputCount(uint32_t type, uint32_t windowLength)
{
    const size_t bands = BandEdges(type).size();
    return bands == 0 ? windowLength / 2 + 1 : static_cast<uint32_t>(bands);
}

// Ring slots of sub-averages for an averaging time: a quarter of the frames it spans.
uint32_t RingSize(double averagingMs, double sampleRate, uint32_t hop)
{
    return static_cast<uint32_t>(std::ceil(std::max(0.0, averagingMs * 0.001 * sampleRate / hop * 0.25)));
}

bool IsTimed(uint32_t averageIndex)
{
    return averageIndex != kRealTimeAverage && averageIndex < kInfiniteAverage;
}

// Frames per sub-average of a timed mode: 1, 2, 2 and 4 for 1, 3, 5 and 10 s.
uint32_t FramesPerSubAverage(uint32_t averageIndex)
{
    return static_cast<uint32_t>(std::ceil(Spectrum::kAveragingTimesMs[averageIndex] * 4.0 / 10000.0));
}

// Runs op<kBlock>(j) on whole blocks, then op<1>(j) on the rest. An op loads its block into
// locals before it stores anything: a fixed trip count without an alias check is the loop shape
// that -O2 vectorises.
constexpr size_t kBlock = 8;
template <typename Op>
[[gnu::always_inline]] inline void InBlocks(size_t count, Op op)
{
    size_t j = 0;
    for (; count - j >= kBlock; j += kBlock)
        op.template operator()<kBlock>(j);
    for (; j < count; ++j)
        op.template operator()<1>(j);
}

// target[i] = op(target[i], source[i]) for i below count, in vectorisable blocks.
template <typename Op>
[[gnu::always_inline]] inline void Combine(float* target, const float* source, size_t count, Op op)
{
    InBlocks(count, [=]<size_t W>(size_t j) {
        float t[W], s[W];
        for (size_t k = 0; k < W; ++k) {
            t[k] = target[j + k];
            s[k] = source[j + k];
        }
        for (size_t k = 0; k < W; ++k)
            target[j + k] = op(t[k], s[k]);
    });
}

// The anti-denormal offset of AddAntiDenormalOffset at `position` of its counter: +1e-10 in the
// first 128 of every 256, -1e-10 in the others. The passes below add it in runs over which it
// stays the same, as a constant.
inline float AntiDenormalOffset(uint32_t position)
{
    return (position & 0x80) != 0 ? -1e-10f : 1e-10f;
}

// Positions from `position` on before the offset changes sign.
inline uint32_t OffsetRun(uint32_t position)
{
    return 128 - (position & 127);
}

// Bins from the one whose real value sits at `position` on before the offset of either of a
// bin's two values changes sign.
inline uint32_t BinOffsetRun(uint32_t position)
{
    return std::min((OffsetRun(position) + 1) / 2, (OffsetRun(position + 1) + 1) / 2);
}

// The frame times the window, plus the time offsets, into `windowed`, which the frame does not
// overlap: the same two roundings per sample as multiplying and adding in passes of their own.
// The frame is left as it is, so that its retained samples need no copy of their own.
void WindowWithOffsetsBaseline(const float* frame, float* windowed, const float* window, uint32_t n, uint8_t* counter)
{
    const uint32_t start = *counter;
    for (uint32_t i = 0; i < n;) {
        const uint32_t end = i + std::min(n - i, OffsetRun(start + i));
        const float offset = AntiDenormalOffset(start + i);
        const __m128 offsets = _mm_set1_ps(offset);
        for (; end - i >= 4; i += 4)
            _mm_storeu_ps(windowed + i,
                          _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(frame + i), _mm_loadu_ps(window + i)), offsets));
        for (; i < end; ++i)
            windowed[i] = frame[i] * window[i] + offset;
    }
    *counter = static_cast<uint8_t>(start + n);
}

// The magnitudes of the first `bins` CCS pairs, times `scale`, packed to the front of the same
// buffer: bin j lands at index j, which its own pair or an earlier one held. Each value first
// takes the spectrum offset that a pass over all `length` values of the transform would add (the
// counter moves on by all of them; the values past the bins are not read again). Four bins at a
// time with the platform's vector square root (the library call's error handling keeps the
// compiler from vectorising std::sqrt).
void PackMagnitudesWithOffsetsBaseline(float* ccs, uint32_t bins, float scale, uint32_t length, uint8_t* counter)
{
    const uint32_t start = *counter;
    const __m128 factor = _mm_set1_ps(scale);
    for (uint32_t j = 0; j < bins;) {
        const uint32_t end = j + std::min(bins - j, BinOffsetRun(start + 2 * j));
        const float reOffset = AntiDenormalOffset(start + 2 * j);
        const float imOffset = AntiDenormalOffset(start + 2 * j + 1);
        const __m128 offsets = _mm_setr_ps(reOffset, imOffset, reOffset, imOffset);
        for (; end - j >= 4; j += 4) {
            const __m128 low = _mm_add_ps(_mm_loadu_ps(ccs + 2 * j), offsets);
            const __m128 high = _mm_add_ps(_mm_loadu_ps(ccs + 2 * j + 4), offsets);
            const __m128 re = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 im = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
            const __m128 power = _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
            _mm_storeu_ps(ccs + j, _mm_mul_ps(_mm_sqrt_ps(power), factor));
        }
        for (; j < end; ++j) {
            const float re = ccs[2 * j] + reOffset;
            const float im = ccs[2 * j + 1] + imOffset;
            ccs[j] = std::sqrt(re * re + im * im) * scale;
        }
    }
    *counter = static_cast<uint8_t>(start + length);
}

// Both passes eight values at a time where the processor has AVX2 (the crossover's choice, made
// once per process): the same operations, each correctly rounded, so the same values.
__attribute__((target("avx2"))) void WindowWithOffsetsWide(const float* frame, float* windowed, const float* window,
                                                           uint32_t n, uint8_t* counter)
{
    const uint32_t start = *counter;
    for (uint32_t i = 0; i < n;) {
        const uint32_t end = i + std::min(n - i, OffsetRun(start + i));
        const float offset = AntiDenormalOffset(start + i);
        const __m256 offsets = _mm256_set1_ps(offset);
        for (; end - i >= 8; i += 8)
            _mm256_storeu_ps(
                windowed + i,
                _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(frame + i), _mm256_loadu_ps(window + i)), offsets));
        for (; i < end; ++i)
            windowed[i] = frame[i] * window[i] + offset;
    }
    *counter = static_cast<uint8_t>(start + n);
}

// The ring's new mean from eight sub-averages, values = (filled x values - drop x oldest + mean)
// x inverse, with the means entering the slot.
struct RingEntry {
    float* values;
    float* slot;
    float filled;
    float drop;
    float inverse;
};

__attribute__((target("avx2"))) inline void EnterEight(const RingEntry& ring, uint32_t j, __m256 mean)
{
    const __m256 kept = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(ring.filled), _mm256_loadu_ps(ring.values + j)),
                                      _mm256_mul_ps(_mm256_set1_ps(ring.drop), _mm256_loadu_ps(ring.slot + j)));
    _mm256_storeu_ps(ring.values + j, _mm256_mul_ps(_mm256_add_ps(kept, mean), _mm256_set1_ps(ring.inverse)));
    _mm256_storeu_ps(ring.slot + j, mean);
}

inline void EnterOne(const RingEntry& ring, uint32_t j, float mean)
{
    ring.values[j] = (ring.filled * ring.values[j] - ring.drop * ring.slot[j] + mean) * ring.inverse;
    ring.slot[j] = mean;
}

// The magnitudes as PackMagnitudesWithOffsetsBaseline gives them, eight bins at a time: packed
// to the front of the buffer, or, with a ring, entered into it in the same pass (the front is
// then left as it is).
template <bool kRing>
__attribute__((target("avx2"))) void PackMagnitudesWide(float* ccs, uint32_t bins, float scale, uint32_t length,
                                                        uint8_t* counter, const RingEntry* ring)
{
    const uint32_t start = *counter;
    const __m256 factor = _mm256_set1_ps(scale);
    for (uint32_t j = 0; j < bins;) {
        const uint32_t end = j + std::min(bins - j, BinOffsetRun(start + 2 * j));
        const float reOffset = AntiDenormalOffset(start + 2 * j);
        const float imOffset = AntiDenormalOffset(start + 2 * j + 1);
        const __m256 offsets =
            _mm256_setr_ps(reOffset, imOffset, reOffset, imOffset, reOffset, imOffset, reOffset, imOffset);
        for (; end - j >= 8; j += 8) {
            // Pairs 0-3 and 4-7 in the two loads; the shuffles split each 128-bit half, so the
            // lanes come out as bins 0 1 4 5 | 2 3 6 7 and the permute puts them in order.
            const __m256 low = _mm256_add_ps(_mm256_loadu_ps(ccs + 2 * j), offsets);
            const __m256 high = _mm256_add_ps(_mm256_loadu_ps(ccs + 2 * j + 8), offsets);
            const __m256 re = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
            const __m256 im = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
            const __m256 power = _mm256_add_ps(_mm256_mul_ps(re, re), _mm256_mul_ps(im, im));
            const __m256 magnitude = _mm256_permutevar8x32_ps(_mm256_mul_ps(_mm256_sqrt_ps(power), factor),
                                                              _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
            if constexpr (kRing)
                EnterEight(*ring, j, magnitude);
            else
                _mm256_storeu_ps(ccs + j, magnitude);
        }
        for (; j < end; ++j) {
            const float re = ccs[2 * j] + reOffset;
            const float im = ccs[2 * j + 1] + imOffset;
            const float magnitude = std::sqrt(re * re + im * im) * scale;
            if constexpr (kRing)
                EnterOne(*ring, j, magnitude);
            else
                ccs[j] = magnitude;
        }
    }
    *counter = static_cast<uint8_t>(start + length);
}

void PackMagnitudesWithOffsetsWide(float* ccs, uint32_t bins, float scale, uint32_t length, uint8_t* counter)
{
    PackMagnitudesWide<false>(ccs, bins, scale, length, counter, nullptr);
}

void WindowWithOffsets(bool wide, const float* frame, float* windowed, const float* window, uint32_t n,
                       uint8_t* counter)
{
    (wide ? WindowWithOffsetsWide : WindowWithOffsetsBaseline)(frame, windowed, window, n, counter);
}

void PackMagnitudesWithOffsets(bool wide, float* ccs, uint32_t bins, float scale, uint32_t length, uint8_t* counter)
{
    (wide ? PackMagnitudesWithOffsetsWide : PackMagnitudesWithOffsetsBaseline)(ccs, bins, scale, length, counter);
}

// The ring's new mean of `count` sub-averages, eight values at a time, in the same order of
// operations as the baseline's blocks.
__attribute__((target("avx2"))) void EnterRingWide(const RingEntry& ring, const float* means, uint32_t count)
{
    uint32_t j = 0;
    for (; count - j >= 8; j += 8)
        EnterEight(ring, j, _mm256_loadu_ps(means + j));
    for (; j < count; ++j)
        EnterOne(ring, j, means[j]);
}

// A NaN or an infinity in either sample makes the sum one, and times 0 it is then NaN, else 0.
bool MidOfTwoBaseline(const float* first, const float* second, float* mid, unsigned count, float inverse)
{
    const __m128 factor = _mm_set1_ps(inverse);
    __m128 seen = _mm_setzero_ps();
    unsigned i = 0;
    for (; count - i >= 4; i += 4) {
        const __m128 sum = _mm_add_ps(_mm_loadu_ps(first + i), _mm_loadu_ps(second + i));
        seen = _mm_or_ps(seen, _mm_mul_ps(sum, _mm_setzero_ps()));
        _mm_storeu_ps(mid + i, _mm_mul_ps(sum, factor));
    }
    float seenRest = 0.0f;
    for (; i < count; ++i) {
        const float sum = first[i] + second[i];
        seenRest += sum * 0.0f;
        mid[i] = sum * inverse;
    }
    seen = _mm_or_ps(seen, _mm_set1_ps(seenRest));
    return _mm_movemask_ps(_mm_cmpunord_ps(seen, seen)) == 0;
}

// Eight at a time where the analyses run their passes in AVX2.
__attribute__((target("avx2"))) bool MidOfTwoWide(const float* first, const float* second, float* mid, unsigned count,
                                                  float inverse)
{
    const __m256 factor = _mm256_set1_ps(inverse);
    __m256 seen = _mm256_setzero_ps();
    unsigned i = 0;
    for (; count - i >= 8; i += 8) {
        const __m256 sum = _mm256_add_ps(_mm256_loadu_ps(first + i), _mm256_loadu_ps(second + i));
        seen = _mm256_or_ps(seen, _mm256_mul_ps(sum, _mm256_setzero_ps()));
        _mm256_storeu_ps(mid + i, _mm256_mul_ps(sum, factor));
    }
    float seenRest = 0.0f;
    for (; i < count; ++i) {
        const float sum = first[i] + second[i];
        seenRest += sum * 0.0f;
        mid[i] = sum * inverse;
    }
    seen = _mm256_or_ps(seen, _mm256_set1_ps(seenRest));
    return _mm256_movemask_ps(_mm256_cmp_ps(seen, seen, _CMP_UNORD_Q)) == 0;
}

// Merges new magnitudes into an analysis's values by its averaging mode; one per frame.
class Averager {
public:
    Averager(Spectrum::Analysis& analysis, uint32_t averageIndex)
        : a_(analysis), mode_(std::min(averageIndex, kInfiniteAverage)),
          perSubAverage_(IsTimed(mode_) ? FramesPerSubAverage(mode_) : 1),
          closing_(a_.m_frameCount + 1 == perSubAverage_), ringSize_(static_cast<uint32_t>(a_.m_historySlots.size())),
          slot_(ringSize_ != 0 ? a_.m_historySlots[std::min(a_.m_historyWrite, ringSize_ - 1)] : nullptr)
    {
    }

    void Update(uint32_t k, float m)
    {
        float* values = a_.m_values.data();
        if (mode_ == kRealTimeAverage) {
            values[k] = std::max(values[k], m);
        } else if (mode_ == kInfiniteAverage) {
            values[k] = (a_.m_infiniteCount * values[k] + m) / (a_.m_infiniteCount + 1.0f);
        } else {
            a_.m_accumulator[k] += m;
            accumulated_ = true;
            if (closing_)
                CloseSubAverage(k);
        }
    }

    // The Linear spectrum: every bin's magnitude, with the mode's loop chosen once.
    void UpdateAll(const float* magnitudes, uint32_t count)
    {
        float* values = a_.m_values.data();
        if (mode_ == kRealTimeAverage) {
            Combine(values, magnitudes, count, [](float v, float m) { return std::max(v, m); });
        } else if (mode_ == kInfiniteAverage) {
            const float weight = a_.m_infiniteCount;
            const float inverse = 1.0f / (weight + 1.0f);
            Combine(values, magnitudes, count, [=](float v, float m) { return (weight * v + m) * inverse; });
        } else if (perSubAverage_ == 1 && slot_ != nullptr) {
            // A sub-average of one frame is the frame: the accumulator would only pass it through.
            EnterRing(magnitudes, count);
        } else {
            accumulated_ = true;
            VMath::Add32fInPlace(magnitudes, a_.m_accumulator.data(), static_cast<int>(count));
            if (closing_)
                CloseSubAverages(count);
        }
    }

    // The Linear spectrum straight from the transform's CCS pairs (PackMagnitudesWithOffsets's
    // arguments): where a sub-average is one frame and the passes run in AVX2, the magnitudes
    // enter the ring in the pass that computes them, with the values UpdateAll would give. False,
    // having done nothing, elsewhere.
    bool PackIntoRing(float* ccs, uint32_t bins, float scale, uint32_t length, uint8_t* counter)
    {
        if (!a_.m_wideLanes || !IsTimed(mode_) || perSubAverage_ != 1 || slot_ == nullptr)
            return false;
        const RingEntry ring = Ring();
        PackMagnitudesWide<true>(ccs, bins, scale, length, counter, &ring);
        return true;
    }

    // Entry `to` of the current ring slot takes entry `from` (a band without bins of its own).
    void CopySlotEntry(uint32_t to, uint32_t from)
    {
        if (slot_ != nullptr)
            slot_[to] = slot_[from];
    }

    // After all values of the frame.
    void Finish()
    {
        if (mode_ == kInfiniteAverage) {
            a_.m_infiniteCount += 1.0f;
            return;
        }
        if (mode_ == kRealTimeAverage)
            return;
        if (closing_ && ringSize_ != 0) {
            if (a_.m_historyFilled < ringSize_)
                ++a_.m_historyFilled;
            a_.m_historyWrite = a_.m_historyWrite + 1 >= ringSize_ ? 0 : a_.m_historyWrite + 1;
        }
        if (++a_.m_frameCount >= perSubAverage_) {
            if (accumulated_)
                std::fill(a_.m_accumulator.begin(), a_.m_accumulator.end(), 0.0f);
            a_.m_frameCount = 0;
        }
    }

private:
    // The last frame of a sub-average: its mean enters the ring, and the values are the mean of
    // the ring, kept as a running mean that drops the slot being overwritten once the ring is full.
    void CloseSubAverage(uint32_t k)
    {
        const float v = a_.m_accumulator[k] / static_cast<float>(perSubAverage_);
        a_.m_accumulator[k] = v;
        float& value = a_.m_values[k];
        if (slot_ == nullptr) {
            value = v;
            return;
        }
        const auto filled = static_cast<float>(a_.m_historyFilled);
        if (a_.m_historyFilled == ringSize_)
            value = (filled * value - slot_[k] + v) / filled;
        else
            value = (filled * value + v) / (filled + 1.0f);
        slot_[k] = v;
    }

    // CloseSubAverage for values 0 .. count - 1, with the ring's state looked at once.
    void CloseSubAverages(uint32_t count)
    {
        if (slot_ == nullptr) {
            for (uint32_t k = 0; k < count; ++k)
                CloseSubAverage(k);
            return;
        }
        float* accumulator = a_.m_accumulator.data();
        VMath::MulC32fInPlace(1.0f / static_cast<float>(perSubAverage_), accumulator, static_cast<int>(count));
        EnterRing(accumulator, count);
    }

    // The current ring slot and the weights of the ring's mean as a sub-average enters it.
    RingEntry Ring() const
    {
        const auto filled = static_cast<float>(a_.m_historyFilled);
        const bool full = a_.m_historyFilled == ringSize_;
        // Full: the oldest slot leaves the mean as the new one enters; else the mean grows by one.
        const float drop = full ? 1.0f : 0.0f;
        const float inverse = 1.0f / (full ? filled : filled + 1.0f);
        return {a_.m_values.data(), slot_, filled, drop, inverse};
    }

    // The sub-averages `means` enter the current ring slot, and the values become the ring's mean.
    void EnterRing(const float* means, uint32_t count)
    {
        const RingEntry ring = Ring();
        float* values = ring.values;
        float* slot = ring.slot;
        const float filled = ring.filled;
        const float drop = ring.drop;
        const float inverse = ring.inverse;
        if (a_.m_wideLanes) {
            EnterRingWide(ring, means, count);
            return;
        }
        InBlocks(count, [=]<size_t W>(size_t j) {
            float mean[W], v[W], old[W];
            for (size_t k = 0; k < W; ++k) {
                mean[k] = means[j + k];
                v[k] = values[j + k];
                old[k] = slot[j + k];
            }
            for (size_t k = 0; k < W; ++k)
                v[k] = (filled * v[k] - drop * old[k] + mean[k]) * inverse;
            // One array at a time: interleaved stores to two arrays would need an alias check.
            for (size_t k = 0; k < W; ++k)
                values[j + k] = v[k];
            for (size_t k = 0; k < W; ++k)
                slot[j + k] = mean[k];
        });
    }

    Spectrum::Analysis& a_;
    const uint32_t mode_;
    const uint32_t perSubAverage_;
    const bool closing_;
    const uint32_t ringSize_;
    float* const slot_;
    // The accumulator holds this frame's sums and must be emptied with its sub-average.
    bool accumulated_ = false;
};

void BuildWindow(Spectrum::Analysis& analysis, uint32_t type, uint32_t n)
{
    analysis.m_window.assign(n, 1.0f);
    float* w = analysis.m_window.data();
    const int length = static_cast<int>(n);
    switch (type) {
    case kHamming:
        VMath::WinHamming32fInPlace(w, length);
        break;
    case kBlackman:
        VMath::WinBlackman32fInPlace(w, length, 0.16f);
        break;
    case kBartlett:
        VMath::WinBartlett32fInPlace(w, length);
        break;
    case kKaiser: {
        // The shape is given per sample, 24 / N; over the half-length it is beta.
        const double alpha = 24.0f / static_cast<float>(n);
        ApplyKaiserWindow(w, length, alpha * (n - 1) * 0.5, 2);
        break;
    }
    default:
        VMath::WinHann32fInPlace(w, length);
        break;
    }
    // Scaled so that the sum of its squares is N: the window keeps the frame's power.
    float norm = 0.0f;
    VMath::NormL2(w, length, &norm);
    if (norm > 0.0f)
        VMath::MulC32fInPlace(std::sqrt(static_cast<float>(n)) / norm, w, length);
    analysis.m_cachedWindowType = type;
}

void BandSpectrum(Spectrum::Analysis& analysis, std::span<const float> edges, uint32_t n, float sampleRate,
                  Averager& averager)
{
    const auto bands = static_cast<uint32_t>(edges.size());
    if (bands > analysis.m_values.size())
        return;
    // The spacing divides by N / 2 + 1 bins, not N / 2.
    const float spacing = (sampleRate * 0.5f) / (static_cast<float>(n) * 0.5f + 1.0f);
    const float powerScale = 4.0f / (static_cast<float>(n) * static_cast<float>(n));
    analysis.m_bandSums.assign(bands, 0.0f);
    analysis.m_bandCounts.assign(bands, 0u);
    float* sums = analysis.m_bandSums.data();
    uint32_t* counts = analysis.m_bandCounts.data();
    float* values = analysis.m_values.data();
    const float* transform = analysis.m_transform.data();
    const uint32_t last = n / 2;
    bool started = false;
    uint32_t i = 0;
    for (uint32_t j = 0; j <= last; ++j) {
        const float frequency = static_cast<float>(j) * spacing;
        if (!started) {
            if (!(frequency > edges[0]))
                continue;
            started = true;
        }
        while (i + 1 < bands && frequency > edges[i + 1])
            ++i;
        const float re = transform[2 * j];
        const float im = transform[2 * j + 1];
        // The end bins are real: their power is half that of a bin pair.
        const float power = j == 0 || j == last ? re * re * 0.25f * powerScale : (re * re + im * im) * powerScale;
        sums[i] = (static_cast<float>(counts[i]) * sums[i] + power) / static_cast<float>(counts[i] + 1);
        ++counts[i];
        // A band too narrow for a bin of its own takes a neighbour's.
        bool borrowed = false;
        uint32_t source = 0;
        if (i > 0 && counts[i - 1] == 0) {
            source = i >= 2 ? i - 2 : i;
            sums[i - 1] = sums[source];
            counts[i - 1] = counts[source];
            borrowed = true;
        }
        const bool complete = i + 1 < bands ? edges[i + 1] <= static_cast<float>(j + 1) * spacing : j == last;
        if (!complete)
            continue;
        const float amplitude = std::sqrt(sums[i]);
        sums[i] = amplitude;
        averager.Update(i, amplitude);
        if (borrowed) {
            values[i - 1] = values[source];
            averager.CopySlotEntry(i - 1, source);
        }
    }
}

}  // namespace

std::span<const float> BandEdges(uint32_t spectrumType)
{
    switch (spectrumType) {
    case 1:
        return kThirdOctaveEdges;
    case 2:
        return kCriticalEdges;
    case 3:
        return kOctaveEdges;
    default:
        return {};
    }
}

bool MidOfTwo(bool wide, const float* first, const float* second, float* mid, unsigned count, float inverse)
{
    return (wide ? MidOfTwoWide : MidOfTwoBaseline)(first, second, mid, count, inverse);
}

void ReserveAnalysis(Spectrum::Analysis& analysis, float sampleRate)
{
    analysis.m_wideLanes = VMath::HasAVX2();
    analysis.m_frame.reserve(kLargestWindow);
    analysis.m_transform.reserve(kLargestWindow + 2);
    analysis.m_windowed.reserve(kLargestWindow);
    analysis.m_window.reserve(kLargestWindow);
    analysis.m_values.reserve(Spectrum::kMostValues);
    analysis.m_accumulator.reserve(Spectrum::kMostValues);
    analysis.m_bandSums.reserve(kMostBands);
    analysis.m_bandCounts.reserve(kMostBands);
    // The longest averaging with the shortest hop (N / 8) of every window length.
    size_t slots = 0;
    size_t storage = 0;
    for (uint32_t n : Spectrum::kWindowLengths) {
        const size_t ring = RingSize(kLongestAveragingMs, sampleRate, n / 8);
        slots = std::max(slots, ring);
        storage = std::max(storage, ring * (n / 2 + 1));
    }
    analysis.m_historySlots.reserve(slots);
    analysis.m_historyStorage.reserve(storage);
}

void SwapAnalysisStorage(Spectrum::Analysis& analysis, Spectrum::Analysis& prepared)
{
    std::swap(analysis.m_wideLanes, prepared.m_wideLanes);
    analysis.m_frame.swap(prepared.m_frame);
    analysis.m_transform.swap(prepared.m_transform);
    analysis.m_windowed.swap(prepared.m_windowed);
    analysis.m_window.swap(prepared.m_window);
    std::swap(analysis.m_cachedWindowType, prepared.m_cachedWindowType);
    analysis.m_values.swap(prepared.m_values);
    analysis.m_accumulator.swap(prepared.m_accumulator);
    analysis.m_historyStorage.swap(prepared.m_historyStorage);
    analysis.m_historySlots.swap(prepared.m_historySlots);
    analysis.m_bandSums.swap(prepared.m_bandSums);
    analysis.m_bandCounts.swap(prepared.m_bandCounts);
}

void ConfigureAnalysis(Spectrum::Analysis& analysis, const AnalysisSettings& settings)
{
    const uint32_t n = std::min(settings.windowLength, kLargestWindow);
    const uint32_t outputCount = OutputCount(settings.spectrumType, n);
    analysis.m_frame.assign(n, 0.0f);
    analysis.m_fillPosition = 0;
    analysis.m_outputCount = outputCount;
    analysis.m_values.assign(outputCount, 0.0f);
    analysis.m_accumulator.assign(outputCount, 0.0f);
    analysis.m_frameCount = 0;
    analysis.m_pendingCopy = true;
    analysis.m_infiniteCount = 0.0f;
    analysis.m_retained = static_cast<uint32_t>(static_cast<float>(n) * settings.overlap);
    analysis.m_windowed.resize(n);
    if (!IsTimed(settings.averageIndex)) {
        // No ring in these modes; the storage keeps its room.
        analysis.m_historySlots.clear();
        return;
    }
    const auto hop = static_cast<uint32_t>((1.0f - settings.overlap) * static_cast<float>(n));
    const uint32_t ring =
        hop != 0 ? RingSize(Spectrum::kAveragingTimesMs[settings.averageIndex], settings.sampleRate, hop) : 0;
    analysis.m_historySlots.resize(ring);
    analysis.m_historyStorage.assign(size_t{ring} * outputCount, 0.0f);
    for (uint32_t slot = 0; slot < ring; ++slot)
        analysis.m_historySlots[slot] = analysis.m_historyStorage.data() + size_t{slot} * outputCount;
    analysis.m_historyWrite = 0;
    analysis.m_historyFilled = 0;
}

void AnalyseFrame(Spectrum::Analysis& analysis, const AnalysisSettings& settings, const VMath::RealFFTSetup* fft,
                  uint8_t* work, DitherCounters& dither)
{
    const auto n = static_cast<uint32_t>(analysis.m_frame.size());
    float* frame = analysis.m_frame.data();
    if (fft == nullptr || static_cast<uint32_t>(fft->Length()) != n || work == nullptr ||
        analysis.m_values.size() < analysis.m_outputCount) {
        analysis.m_fillPosition = analysis.m_retained;
        return;
    }
    const uint32_t hop = n - analysis.m_retained;
    // A "Real Time" peak falls once per copied result, by the fall rate over one hop.
    if (analysis.m_decayPending && settings.averageIndex == kRealTimeAverage) {
        const float fall =
            std::pow(10.0f, -0.05f * analysis.m_fallRate * static_cast<float>(hop) / settings.sampleRate);
        VMath::MulC32fInPlace(fall, analysis.m_values.data(), static_cast<int>(analysis.m_values.size()));
    }
    analysis.m_decayPending = false;

    if (analysis.m_cachedWindowType != settings.windowType || analysis.m_window.size() != n)
        BuildWindow(analysis, settings.windowType, n);
    if (analysis.m_windowed.size() != n)
        analysis.m_windowed.resize(n);
    float* windowed = analysis.m_windowed.data();
    WindowWithOffsets(analysis.m_wideLanes, frame, windowed, analysis.m_window.data(), n, &dither.time);

    if (analysis.m_transform.size() < n + 2)
        analysis.m_transform.resize(n + 2);
    float* transform = analysis.m_transform.data();
    fft->ForwardToCCS(windowed, transform, work);
    const auto transformLength = static_cast<uint32_t>(analysis.m_transform.size());

    Averager averager(analysis, settings.averageIndex);
    const std::span<const float> edges = BandEdges(settings.spectrumType);
    if (edges.empty()) {
        // The transform is not read again: its front takes the magnitudes.
        const uint32_t bins = std::min(n / 2 + 1, analysis.m_outputCount);
        const float scale = 2.0f / static_cast<float>(n);
        if (!averager.PackIntoRing(transform, bins, scale, transformLength, &dither.spectrum)) {
            PackMagnitudesWithOffsets(analysis.m_wideLanes, transform, bins, scale, transformLength, &dither.spectrum);
            averager.UpdateAll(transform, bins);
        }
    } else {
        AddAntiDenormalOffset(static_cast<int>(transformLength), transform, &dither.spectrum, true);
        BandSpectrum(analysis, edges, n, settings.sampleRate, averager);
    }
    averager.Finish();

    analysis.m_pendingCopy = true;
    // The next frame starts with the last samples of this one; with overlaps above 50 % the
    // two ranges overlap.
    if (analysis.m_retained != 0)
        std::memmove(frame, frame + hop, size_t{analysis.m_retained} * sizeof(float));
    analysis.m_fillPosition = analysis.m_retained;
}

}  // namespace SpectrumMeter
}  // namespace Meter
}  // namespace DSP
