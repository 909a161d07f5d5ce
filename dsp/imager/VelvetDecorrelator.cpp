#include "dsp/imager/VelvetDecorrelator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "platform/vmath/Cpu.h"
#include "platform/vmath/VMath.h"

namespace DSP {
namespace Imager {
namespace {

// Room past the history, the input's copy and the list sums for a vector's reach beyond a range.
constexpr uint32_t kVectorRoom = 8;
// Pieces up to this many frames go list by list (RunLists) rather than by stretches: a short
// piece cuts the span into many stretches of a few samples, each a pass over every list.
constexpr uint32_t kListPassFrames = 256;

// Add 0.5 away from zero, then truncate toward zero, in single precision.
float Nearest(float x)
{
    return std::trunc(x + (x >= 0.0f ? 0.5f : -0.5f));
}

// One 32-bit draw per value; the single-precision conversion may round up to 1.
float Uniform(std::mt19937& generator)
{
    return static_cast<float>(generator()) / 4294967296.0f;
}

// Filter length in samples, as the generator and the block processing both count it.
uint32_t FilterSamples(float lengthMs, float sampleRate)
{
    const float samples = std::trunc(lengthMs / 1000.0f * sampleRate);
    return samples > 0.0f ? static_cast<uint32_t>(samples) : 0u;
}

}  // namespace

VelvetDecorrelator::VelvetDecorrelator(ProcessingMemoryPool*, float sampleRate, uint32_t channels, float maxLengthMs,
                                       float maxDensity, uint32_t maxBlock)
    : maxBlock_(std::max<uint32_t>(maxBlock, 1)),
      historyLength_(FilterSamples(maxLengthMs, sampleRate) + maxBlock_ - 1),
      history_(channels, historyLength_ + kVectorRoom), input_(maxBlock_ + kVectorRoom, 0.0f),
      sum_(std::min(historyLength_, std::max(FilterSamples(maxLengthMs, sampleRate), 1u) - 1 + kListPassFrames) +
               kVectorRoom,
           0.0f),
      wide_(VMath::HasAVX2()), sampleRate_(sampleRate)
{
    // The count for the longest, densest filter, one spare for the rounding of other settings.
    const float most = std::trunc((maxLengthMs / 1000.0f) / (1.0f / maxDensity));
    const size_t capacity = static_cast<size_t>(std::max(most, 1.0f)) + 1;
    impulses_.reserve(capacity);
    for (VelvetSegment& segment : segments_) {
        segment.positive.reserve(capacity);
        segment.negative.reserve(capacity);
    }
    // The taps, then up to two edges per list and per tap; between each two edges a stretch with
    // at most every list and every tap.
    const size_t edges = 2 * capacity + 4 * kMaxSegments;
    // List by list takes no more: a stretch, a run and a tap per tap at most, and the list's taps
    // sorted past the taps, where the edges go.
    plan_.edges.reserve(capacity + edges);
    plan_.stretches.reserve(edges);
    plan_.runs.reserve(edges * 2 * kMaxSegments);
    plan_.taps.reserve(edges * capacity);
    Rebuild();
}

void VelvetDecorrelator::GenerateImpulses(float density, float sampleRate, float lengthMs)
{
    std::mt19937 generator(42);
    const float lengthSeconds = lengthMs / 1000.0f;
    float count = std::trunc(lengthSeconds / (1.0f / density));
    if (!(count >= 1.0f))
        count = 1.0f;
    const size_t m = static_cast<size_t>(count);
    impulses_.resize(m);

    // Intervals 10^(2i/M) x unit add up to the filter length, the last about 100 times the first.
    const float filterSamples = std::trunc(lengthSeconds * sampleRate);
    const float ratio = std::pow(10.0f, 2.0f / count);
    const float unit = filterSamples / (-99.0f / (1.0f - ratio));
    float start = 0.0f;
    for (size_t i = 0; i < m; ++i) {
        const float u1 = Uniform(generator);
        impulses_[i].sign = static_cast<int32_t>(2.0f * Nearest(u1) - 1.0f);
        const float interval = std::pow(10.0f, 2.0f * static_cast<float>(i) / count) * unit;
        const float span = interval > 1.0f ? std::trunc(interval) : 1.0f;
        const float u2 = Uniform(generator);
        impulses_[i].position = static_cast<int64_t>(std::trunc(Nearest(u2 * (span - 1.0f)) + start));
        start += interval;
    }
}

void VelvetDecorrelator::Rebuild()
{
    plan_.valid = false;
    GenerateImpulses(density_, sampleRate_, lengthMs_);
    for (VelvetSegment& segment : segments_) {
        segment.positive.clear();
        segment.negative.clear();
    }
    const uint32_t count = std::clamp<uint32_t>(segmentCount_, 1, kMaxSegments);
    const float segmentLength = static_cast<float>(impulses_.size()) / static_cast<float>(count);
    for (size_t i = 0; i < impulses_.size(); ++i) {
        const uint32_t k =
            std::min(static_cast<uint32_t>(std::trunc(static_cast<float>(i) / segmentLength)), count - 1);
        VelvetSegment& segment = segments_[k];
        (impulses_[i].sign == 1 ? segment.positive : segment.negative).push_back(impulses_[i].position);
    }
}

void VelvetDecorrelator::ZeroHistory()
{
    float* const* channels = history_.GetChannelPointers();
    for (uint32_t c = 0; c < history_.GetNumChannels(); ++c)
        VMath::Zero32f(channels[c], static_cast<int>(historyLength_));
    historyUsed_ = 0;
}

void VelvetDecorrelator::UseWidePass(bool wide)
{
    wide_ = wide && VMath::HasAVX2();
}

void VelvetDecorrelator::UseListPass(bool lists)
{
    listPass_ = lists;
}

void VelvetDecorrelator::Process(uint32_t frames, float* const* channels, uint32_t channelCount)
{
    // The history holds the longest filter plus the largest block: a longer block goes through in
    // pieces, which gives what one pass would.
    for (uint32_t done = 0; done < frames;) {
        const uint32_t piece = std::min(frames - done, maxBlock_);
        float* pointers[16];
        const uint32_t count = std::min<uint32_t>(std::min(channelCount, history_.GetNumChannels()), 16);
        for (uint32_t c = 0; c < count; ++c)
            pointers[c] = channels[c] + done;
        ProcessPiece(piece, pointers, count);
        done += piece;
    }
}

namespace {

using Float4 = float __attribute__((vector_size(16)));
using Float8 = float __attribute__((vector_size(32)));

// Through a reference, not a return: an eight-float vector may not cross a call of the baseline
// ABI even where it is inlined.
template <class V>
[[gnu::always_inline]] inline void Load(V& v, const float* p)
{
    std::memcpy(&v, p, sizeof v);
}

// kCount vectors of sizeof(V) / 4 samples from `at` on, with one stretch's lists. Every lane
// takes the scalar operations of its sample: the list's sum starts at 0 and adds its taps' inputs
// in order, then the history adds the sum times the gain. Vectors side by side keep the
// processor busy while each waits for its chain of additions.
template <class V, unsigned kCount>
[[gnu::always_inline]] inline void AddLists(V (&value)[kCount], uint32_t at, const float* x, const uint32_t* taps,
                                            const uint32_t* runs, uint32_t runCount, const float* gains)
{
    constexpr uint32_t kWidth = sizeof(V) / sizeof(float);
    for (const uint32_t* run = runs; run != runs + 3 * size_t{runCount}; run += 3) {
        const uint32_t* tap = taps + run[1];
        V sum[kCount];
        for (unsigned v = 0; v < kCount; ++v)
            sum[v] = V{} + 0.0f;
        for (uint32_t t = 0; t < run[2]; ++t) {
            const float* input = x + (at - tap[t]);
            for (unsigned v = 0; v < kCount; ++v) {
                V in;
                Load(in, input + v * kWidth);
                sum[v] = sum[v] + in;
            }
        }
        for (unsigned v = 0; v < kCount; ++v)
            value[v] = value[v] + sum[v] * gains[run[0]];
    }
}

// The stretches one after the other. A stretch's last samples that fill no whole vector go as
// one vector whose lanes past the stretch keep their history: the lanes cost less than the
// samples one by one, and they read at most a vector past the input and the history, which
// both have that room.
template <class V>
[[gnu::always_inline]] inline void RunStretches(const uint32_t* stretches, uint32_t count, const uint32_t* runs,
                                                const uint32_t* taps, const float* gains, const float* x,
                                                float* history)
{
    constexpr uint32_t kWidth = sizeof(V) / sizeof(float);
    V lane;
    for (uint32_t k = 0; k < kWidth; ++k)
        lane[k] = static_cast<float>(k);
    for (const uint32_t* stretch = stretches; stretch != stretches + 4 * size_t{count}; stretch += 4) {
        const uint32_t end = stretch[1];
        const uint32_t* run = runs + 3 * size_t{stretch[2]};
        const uint32_t runCount = stretch[3];
        uint32_t at = stretch[0];
        for (; end - at >= 2 * kWidth; at += 2 * kWidth) {
            V value[2];
            std::memcpy(value, history + at, sizeof value);
            AddLists(value, at, x, taps, run, runCount, gains);
            std::memcpy(history + at, value, sizeof value);
        }
        if (at == end)
            continue;
        V value[1];
        Load(value[0], history + at);
        const V before = value[0];
        AddLists(value, at, x, taps, run, runCount, gains);
        const V after = lane < static_cast<float>(end - at) ? value[0] : before;
        std::memcpy(history + at, &after, sizeof after);
        if (end - at > kWidth) {
            at += kWidth;
            Load(value[0], history + at);
            const V rest = value[0];
            AddLists(value, at, x, taps, run, runCount, gains);
            const V last = lane < static_cast<float>(end - at) ? value[0] : rest;
            std::memcpy(history + at, &last, sizeof last);
        }
    }
}

__attribute__((target("avx2"))) void RunStretchesWide(const uint32_t* stretches, uint32_t count, const uint32_t* runs,
                                                      const uint32_t* taps, const float* gains, const float* x,
                                                      float* history)
{
    RunStretches<Float8>(stretches, count, runs, taps, gains, x, history);
}

void RunStretchesBaseline(const uint32_t* stretches, uint32_t count, const uint32_t* runs, const uint32_t* taps,
                          const float* gains, const float* x, float* history)
{
    RunStretches<Float4>(stretches, count, runs, taps, gains, x, history);
}

// The lists one after the other, each over the stretches of samples its taps reach (their reaches
// merged): the list's sum starts at +0 there and adds each tap's inputs over the tap's reach, the
// taps in the list's order, then the history adds the sum times the gain. Every sample takes the
// operations of the one-pass stretches in their order, and no sample outside a list's reach is
// touched (a -0 that flushing to zero left in the history keeps its sign). The last vector of a
// range leaves its lanes past the range as they were; `sum` has room for a vector past the span.
template <class V>
[[gnu::always_inline]] inline void RunLists(const uint32_t* reaches, uint32_t count, const uint32_t* runs,
                                            const uint32_t* taps, const float* gains, const float* x, float* history,
                                            float* sum, uint32_t frames)
{
    constexpr uint32_t kWidth = sizeof(V) / sizeof(float);
    V lane;
    for (uint32_t k = 0; k < kWidth; ++k)
        lane[k] = static_cast<float>(k);
    const V zero = V{} + 0.0f;
    for (const uint32_t* reach = reaches; reach != reaches + 4 * size_t{count}; reach += 4) {
        const uint32_t begin = reach[0];
        const uint32_t length = reach[1] - begin;
        const uint32_t* run = runs + 3 * size_t{reach[2]};
        for (uint32_t i = 0; i < length; i += kWidth)
            std::memcpy(sum + i, &zero, sizeof zero);
        const uint32_t* tap = taps + run[1];
        for (uint32_t t = 0; t < run[2]; ++t) {
            float* s = sum + (tap[t] - begin);
            uint32_t i = 0;
            for (; frames - i >= kWidth; i += kWidth) {
                V a, in;
                Load(a, s + i);
                Load(in, x + i);
                a = a + in;
                std::memcpy(s + i, &a, sizeof a);
            }
            if (i == frames)
                continue;
            V a, in;
            Load(a, s + i);
            Load(in, x + i);
            const V added = lane < static_cast<float>(frames - i) ? a + in : a;
            std::memcpy(s + i, &added, sizeof added);
        }
        const float gain = gains[run[0]];
        float* h = history + begin;
        uint32_t i = 0;
        for (; length - i >= kWidth; i += kWidth) {
            V value, total;
            Load(value, h + i);
            Load(total, sum + i);
            value = value + total * gain;
            std::memcpy(h + i, &value, sizeof value);
        }
        if (i == length)
            continue;
        V value, total;
        Load(value, h + i);
        Load(total, sum + i);
        const V kept = lane < static_cast<float>(length - i) ? value + total * gain : value;
        std::memcpy(h + i, &kept, sizeof kept);
    }
}

__attribute__((target("avx2"))) void RunListsWide(const uint32_t* reaches, uint32_t count, const uint32_t* runs,
                                                  const uint32_t* taps, const float* gains, const float* x,
                                                  float* history, float* sum, uint32_t frames)
{
    RunLists<Float8>(reaches, count, runs, taps, gains, x, history, sum, frames);
}

void RunListsBaseline(const uint32_t* reaches, uint32_t count, const uint32_t* runs, const uint32_t* taps,
                      const float* gains, const float* x, float* history, float* sum, uint32_t frames)
{
    RunLists<Float4>(reaches, count, runs, taps, gains, x, history, sum, frames);
}

}  // namespace

const VelvetDecorrelator::Plan& VelvetDecorrelator::PlanFor(uint32_t frames, uint32_t span, uint32_t segments,
                                                            bool sparse, bool byLists)
{
    Plan& plan = plan_;
    if (plan.valid && plan.frames == frames && plan.span == span && plan.segments == segments &&
        plan.sparse == sparse && plan.byLists == byLists)
        return plan;
    plan.edges.clear();
    plan.stretches.clear();
    plan.runs.clear();
    plan.taps.clear();
    // Each list's reach and its taps, clamped as the taps' reach allows; the taps first go to the
    // back of `taps` and are dealt to the stretches from there.
    std::array<Reach, 2 * kMaxSegments> reaches;
    uint32_t lists = 0;
    const int64_t last = static_cast<int64_t>(span) - frames;
    std::vector<uint32_t>& clamped = plan.edges;
    for (uint32_t list = 0; list < 2 * segments; ++list) {
        const VelvetSegment& segment = segments_[list / 2];
        const std::vector<int64_t>& positions = list % 2 == 0 ? segment.positive : segment.negative;
        if (positions.empty())
            continue;
        Reach reach{list, static_cast<uint32_t>(last), 0, static_cast<uint32_t>(clamped.size()),
                    static_cast<uint32_t>(positions.size())};
        uint32_t high = 0;
        for (int64_t p : positions) {
            const auto at = static_cast<uint32_t>(std::clamp<int64_t>(p, 0, last));
            clamped.push_back(at);
            reach.low = std::min(reach.low, at);
            high = std::max(high, at);
        }
        reach.end = high + frames;
        reaches[lists++] = reach;
    }
    const size_t tapCount = clamped.size();
    if (byLists) {
        // By lists: each list's taps, in the list's order, grouped by the stretches of samples
        // their reaches cover when merged; in the list order, so that every sample takes the
        // lists in turn.
        for (uint32_t l = 0; l < lists; ++l) {
            const Reach& reach = reaches[l];
            // The merged reaches, from the list's taps in the order of their positions (sorted
            // past the end of `clamped`, whose room was reserved for the edges).
            const size_t firstStretch = plan.stretches.size();
            const size_t sorted = clamped.size();
            for (uint32_t t = reach.first; t < reach.first + reach.count; ++t)
                clamped.push_back(clamped[t]);
            std::sort(clamped.begin() + static_cast<std::ptrdiff_t>(sorted), clamped.end());
            for (size_t t = sorted; t < clamped.size(); ++t) {
                if (plan.stretches.size() > firstStretch && clamped[t] <= plan.stretches.back().end)
                    plan.stretches.back().end = std::max(plan.stretches.back().end, clamped[t] + frames);
                else
                    plan.stretches.push_back(Stretch{clamped[t], clamped[t] + frames, 0, 1});
            }
            clamped.resize(sorted);
            for (size_t k = firstStretch; k < plan.stretches.size(); ++k) {
                Stretch& stretch = plan.stretches[k];
                TapRun run{reach.list, static_cast<uint32_t>(plan.taps.size()), 0};
                for (uint32_t t = reach.first; t < reach.first + reach.count; ++t) {
                    if (stretch.begin <= clamped[t] && clamped[t] + frames <= stretch.end) {
                        plan.taps.push_back(clamped[t]);
                        ++run.tapCount;
                    }
                }
                stretch.firstRun = static_cast<uint32_t>(plan.runs.size());
                plan.runs.push_back(run);
            }
        }
    } else {
        MakeStretches(plan, reaches.data(), lists, tapCount, frames, sparse);
    }
    plan.frames = frames;
    plan.span = span;
    plan.segments = segments;
    plan.sparse = sparse;
    plan.byLists = byLists;
    plan.valid = true;
    return plan;
}

void VelvetDecorrelator::MakeStretches(Plan& plan, const Reach* reaches, uint32_t lists, size_t tapCount,
                                       uint32_t frames, bool sparse)
{
    std::vector<uint32_t>& clamped = plan.edges;
    // Where a list's reach or a tap's begins or ends.
    for (uint32_t l = 0; l < lists; ++l) {
        clamped.push_back(reaches[l].low);
        clamped.push_back(reaches[l].end);
    }
    for (size_t t = 0; t < tapCount; ++t) {
        clamped.push_back(clamped[t]);
        clamped.push_back(clamped[t] + frames);
    }
    const auto edges = clamped.begin() + static_cast<std::ptrdiff_t>(tapCount);
    std::sort(edges, clamped.end());
    const auto edgesEnd = std::unique(edges, clamped.end());
    for (auto edge = edges; edge != edgesEnd && edge + 1 != edgesEnd; ++edge) {
        const uint32_t begin = *edge;
        const uint32_t end = *(edge + 1);
        Stretch stretch{begin, end, static_cast<uint32_t>(plan.runs.size()), 0};
        for (uint32_t l = 0; l < lists; ++l) {
            const Reach& reach = reaches[l];
            if (begin < reach.low || end > reach.end)
                continue;
            TapRun run{reach.list, static_cast<uint32_t>(plan.taps.size()), 0};
            for (uint32_t t = reach.first; t < reach.first + reach.count; ++t) {
                if (clamped[t] <= begin && end <= clamped[t] + frames) {
                    plan.taps.push_back(clamped[t]);
                    ++run.tapCount;
                }
            }
            // Where none of the list's taps reaches, its sum is +0 and, with a finite gain, adding
            // the sum times the gain (+0 or -0) leaves every history value as it is: the history
            // never holds -0, since it starts at +0 and a sum is -0 only of two -0. Such a stretch
            // of the list is left out, so that a short block costs the taps' reach, not the
            // filter's length, per list. An infinite gain makes NaN of the +0 there.
            if (sparse && run.tapCount == 0)
                continue;
            plan.runs.push_back(run);
            ++stretch.runCount;
        }
        if (stretch.runCount > 0)
            plan.stretches.push_back(stretch);
    }
}

void VelvetDecorrelator::ProcessPiece(uint32_t frames, float* const* channels, uint32_t channelCount)
{
    if (frames == 0)
        return;
    // Taps lie in [0, filter length): the sums reach filter length - 1 + frames samples.
    const uint32_t filterSamples = std::min(FilterSamples(lengthMs_, sampleRate_), historyLength_ + 1 - frames);
    const uint32_t span = std::max(filterSamples, 1u) - 1 + frames;
    const uint32_t segments = std::clamp<uint32_t>(segmentCount_, 1, kMaxSegments);
    std::array<float, 2 * kMaxSegments> gains;
    bool finite = true;
    for (uint32_t k = 0; k < segments; ++k) {
        gains[2 * k] = segmentGains_[k];
        gains[2 * k + 1] = -segmentGains_[k];
        finite = finite && std::isfinite(segmentGains_[k]);
    }
    // By lists for finite gains only: with an infinite one a list's sum of +0 makes NaN
    // wherever the list reaches, between its taps' reaches too, which only the stretches give.
    const bool byLists = listPass_ && finite && frames <= kListPassFrames && span + kVectorRoom <= sum_.size();
    const Plan& plan = PlanFor(frames, span, segments, finite, byLists);
    static_assert(sizeof(Stretch) == 4 * sizeof(uint32_t) && sizeof(TapRun) == 3 * sizeof(uint32_t));
    const auto* stretches = reinterpret_cast<const uint32_t*>(plan.stretches.data());
    const auto* runs = reinterpret_cast<const uint32_t*>(plan.runs.data());
    const auto count = static_cast<uint32_t>(plan.stretches.size());
    float* const* history = history_.GetChannelPointers();
    float* x = input_.data();
    for (uint32_t c = 0; c < channelCount; ++c) {
        VMath::Copy32f(channels[c], x, static_cast<int>(frames));
        if (!byLists)
            (wide_ ? RunStretchesWide : RunStretchesBaseline)(stretches, count, runs, plan.taps.data(), gains.data(), x,
                                                              history[c]);
        else
            (wide_ ? RunListsWide : RunListsBaseline)(stretches, count, runs, plan.taps.data(), gains.data(), x,
                                                      history[c], sum_.data(), frames);
        VMath::Copy32f(history[c], channels[c], static_cast<int>(frames));
    }
    historyUsed_ = std::max(historyUsed_, span);
    // Slide the history by the block; past what is in use it is zero already.
    for (uint32_t c = 0; c < history_.GetNumChannels(); ++c) {
        float* h = history[c];
        if (historyUsed_ > frames)
            VMath::Move32f(h + frames, h, static_cast<int>(historyUsed_ - frames));
        const uint32_t clearFrom = historyUsed_ > frames ? historyUsed_ - frames : 0;
        VMath::Zero32f(h + clearFrom, static_cast<int>(historyUsed_ - clearFrom));
    }
    historyUsed_ = historyUsed_ > frames ? historyUsed_ - frames : 0;
}

}  // namespace Imager
}  // namespace DSP
