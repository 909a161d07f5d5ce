#include "dsp/imager/VelvetDecorrelator.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "dsp/framework/PooledBuffer.h"
#include "platform/vmath/VMath.h"

namespace DSP {
namespace Imager {
namespace {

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

VelvetDecorrelator::VelvetDecorrelator(ProcessingMemoryPool* pool, float sampleRate, uint32_t channels,
                                       float maxLengthMs, float maxDensity, uint32_t maxBlock)
    : pool_(pool), maxBlock_(std::max<uint32_t>(maxBlock, 1)),
      historyLength_(FilterSamples(maxLengthMs, sampleRate) + maxBlock_ - 1), history_(channels, historyLength_),
      sampleRate_(sampleRate)
{
    // The count for the longest, densest filter, one spare for the rounding of other settings.
    const float most = std::trunc((maxLengthMs / 1000.0f) / (1.0f / maxDensity));
    const size_t capacity = static_cast<size_t>(std::max(most, 1.0f)) + 1;
    impulses_.reserve(capacity);
    for (VelvetSegment& segment : segments_) {
        segment.positive.reserve(capacity);
        segment.negative.reserve(capacity);
    }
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

void VelvetDecorrelator::AddTaps(const std::vector<int64_t>& positions, float gain, const float* x, uint32_t frames,
                                 uint32_t span, float* history, float* sum)
{
    if (positions.empty())
        return;
    // Outside the taps' reach the sum of shifted inputs is zero, and adding zero leaves the
    // history as it is: only that reach is summed.
    const int64_t last = static_cast<int64_t>(span) - frames;
    int64_t low = last;
    int64_t high = 0;
    for (int64_t p : positions) {
        const int64_t at = std::clamp<int64_t>(p, 0, last);
        low = std::min(low, at);
        high = std::max(high, at);
    }
    if (positions.size() == 1) {
        // One tap: its sum is 0 + x, added scaled in one pass, as the general path below would
        // (the zero first keeps the sign of a zero input as that path leaves it).
        float* h = history + low;
        for (uint32_t i = 0; i < frames; ++i)
            h[i] = h[i] + (0.0f + x[i]) * gain;
        return;
    }
    const uint32_t reach = static_cast<uint32_t>(high - low) + frames;
    VMath::Zero32f(sum, static_cast<int>(reach));
    for (int64_t p : positions) {
        const int64_t at = std::clamp<int64_t>(p, 0, last);
        VMath::Add32fInPlace(x, sum + (at - low), static_cast<int>(frames));
    }
    // The sum scaled, then added: as scaling the sum in place and adding it would give.
    VMath::AddProductC32fInPlace(sum, gain, history + low, static_cast<int>(reach));
}

void VelvetDecorrelator::ProcessPiece(uint32_t frames, float* const* channels, uint32_t channelCount)
{
    if (frames == 0)
        return;
    // Taps lie in [0, filter length): the sums reach filter length - 1 + frames samples.
    const uint32_t filterSamples = std::min(FilterSamples(lengthMs_, sampleRate_), historyLength_ + 1 - frames);
    const uint32_t span = std::max(filterSamples, 1u) - 1 + frames;
    const uint32_t segments = std::clamp<uint32_t>(segmentCount_, 1, kMaxSegments);
    float* const* history = history_.GetChannelPointers();
    // One scratch for every segment's sums, taken from the pool once per piece.
    PooledFloatBuffer sum(pool_, span);
    for (uint32_t c = 0; c < channelCount; ++c) {
        float* x = channels[c];
        float* h = history[c];
        for (uint32_t k = 0; k < segments; ++k) {
            AddTaps(segments_[k].positive, segmentGains_[k], x, frames, span, h, sum.GetData());
            AddTaps(segments_[k].negative, -segmentGains_[k], x, frames, span, h, sum.GetData());
        }
        VMath::Copy32f(h, x, static_cast<int>(frames));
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
