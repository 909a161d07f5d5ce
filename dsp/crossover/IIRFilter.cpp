/*
 * Filters float channels in double precision, through either one section of any order or a cascade
 * of biquads. The channels share one coefficient array, but each has its own state with its own
 * delay line. Processing converts a chunk into scratch_, filters it there and converts it back, so
 * the chunk size does not limit the block length. The scratch is shared between channels and
 * calls, so calls on one object must not run at the same time.
 */
#include "dsp/crossover/IIRFilter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/vmath/VMath.h"

namespace DSP {
namespace {

// Chunks shorter than this would spend more on the call overhead than on filtering.
constexpr uint32_t kMinChunk = 16;

}  // namespace

void IIRFilter::Init(uint32_t order, const double* coefficients, uint32_t sectionCount, uint32_t channelCount)
{
    order_ = order;
    sectionCount_ = sectionCount;
    channelCount_ = channelCount;
    coefficients_.assign(CoefficientCount(), 0.0);
    // Clearing before resizing drops the old states and their delay lines. The new entries are
    // null, and they stay so for an invalid layout, which makes ProcessChannel copy its input.
    states_.clear();
    states_.resize(channelCount);

    // A cascade needs sections of order 2; a single section may have any order from 1 and uses the
    // direct form, even at order 2.
    const bool valid = order >= 1 && channelCount >= 1 && sectionCount >= 1 && (sectionCount == 1 || order == 2);
    if (valid) {
        // Made as pass-through and then given the coefficients: a set with a section of A0 = 0
        // is refused and leaves the channels passing their input, with states that a later
        // UpdateCoefficients can still set.
        SetPassThrough();
        for (auto& state : states_) {
            state = sectionCount == 1
                        ? VMath::IIRState64f::CreateDirect(coefficients_.data(), static_cast<int>(order))
                        : VMath::IIRState64f::CreateBiquad(coefficients_.data(), static_cast<int>(sectionCount));
        }
        if (coefficients != nullptr) {
            std::copy_n(coefficients, CoefficientCount(), coefficients_.begin());
            for (auto& state : states_) {
                if (state)
                    state->SetTaps(coefficients_.data());
            }
        }
    }
    // Exactly the standard chunk: a larger scratch is given back.
    chunk_ = kScratchCapacity;
    // assign alone never reduces a vector's capacity, so the memory is released by swapping with
    // an empty vector.
    if (scratch_.capacity() > 2 * kScratchCapacity)
        std::vector<double>().swap(scratch_);
    // Room for two chunks, one for each channel of a pair.
    scratch_.assign(2 * kScratchCapacity, 0.0);
}

void IIRFilter::UpdateCoefficients(const double* coefficients, bool keepState)
{
    if (!IsValid())
        return;
    // Null coefficients select pass-through.
    if (coefficients != nullptr)
        std::copy_n(coefficients, CoefficientCount(), coefficients_.begin());
    else
        SetPassThrough();
    // A section holds order + 1 numerator values followed by order + 1 denominator values. For
    // biquads the stride is 6, so section 1 starts at 6 and its A0 is at 9.
    const uint32_t stride = 2 * (order_ + 1);
    for (uint32_t s = 0; s < sectionCount_; ++s) {
        double* section = coefficients_.data() + s * stride;
        // A copy is needed because the loop also divides A0 itself, turning it into 1; reading it
        // from the array would leave the later denominators undivided. With A0 = 2, a B0 of 1
        // becomes 0.5.
        const double a0 = section[order_ + 1];
        if (a0 != 0.0) {
            for (uint32_t k = 0; k < stride; ++k)
                section[k] /= a0;
        }
    }
    // A refused set (a section with A0 = 0) leaves a channel's previous coefficients.
    for (auto& state : states_) {
        if (state)
            state->SetTaps(coefficients_.data());
    }
    // Keeping the delay lines lets a running signal continue through a coefficient change without
    // restarting from silence.
    if (!keepState)
        Reset();
}

void IIRFilter::Reset()
{
    for (auto& state : states_) {
        if (state)
            state->ZeroDelayLine();
    }
}

void IIRFilter::SetPassThrough()
{
    const uint32_t stride = 2 * (order_ + 1);
    std::fill(coefficients_.begin(), coefficients_.end(), 0.0);
    for (uint32_t s = 0; s < sectionCount_; ++s) {
        // B0 = A0 = 1 with all else zero gives y = x. Two biquads have their ones at 0, 3, 6 and
        // 9.
        coefficients_[s * stride] = 1.0;
        coefficients_[s * stride + order_ + 1] = 1.0;
    }
}

void IIRFilter::SetMaxBlockSize(uint32_t n)
{
    // A request of 0 or 5 becomes 16, and one above kScratchCapacity is cut to it; longer blocks
    // simply take more chunks. The scratch may be reallocated here, so this must not run during
    // processing.
    chunk_ = std::max(kMinChunk, std::min(n, kScratchCapacity));
    if (scratch_.capacity() > 2 * chunk_)
        std::vector<double>().swap(scratch_);
    scratch_.assign(2 * chunk_, 0.0);
}

namespace {

bool Overlap(const float* a, const float* b, uint32_t n)
{
    // Compared as integers, since ordering pointers into unrelated arrays is not defined by the
    // language. The ranges are half-open, so buffers that merely touch do not overlap.
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    const uintptr_t bytes = uintptr_t{n} * sizeof(float);
    return x < y + bytes && y < x + bytes;
}

}  // namespace

void IIRFilter::Process(uint32_t n, const float* const* sources, float* const* destinations)
{
    const uint32_t channels = std::min<uint32_t>(channelCount_, static_cast<uint32_t>(states_.size()));
    uint32_t c = 0;
    // Five channels run as pairs 0-1 and 2-3, with channel 4 left to the loop below. Writing c + 1
    // < channels avoids the unsigned wrap of channels - 1 at zero channels.
    for (; c + 1 < channels; c += 2) {
        // Two channels at a time where neither writes what the other reads or writes: the same
        // results as one after the other.
        const bool apart = !Overlap(destinations[c], sources[c + 1], n) &&
                           !Overlap(sources[c], destinations[c + 1], n) &&
                           !Overlap(destinations[c], destinations[c + 1], n);
        // A channel filtered in place does not prevent pairing, nor do two channels reading the
        // same source. Both states must exist because the pair call dereferences them.
        if (apart && states_[c] != nullptr && states_[c + 1] != nullptr && n != 0) {
            ProcessPair(c, n, sources, destinations);
        } else {
            ProcessChannel(c, n, sources[c], destinations[c]);
            ProcessChannel(c + 1, n, sources[c + 1], destinations[c + 1]);
        }
    }
    for (; c < channels; ++c)
        ProcessChannel(c, n, sources[c], destinations[c]);
}

void IIRFilter::ProcessPair(uint32_t c, uint32_t n, const float* const* sources, float* const* destinations)
{
    // The scratch holds two chunks.
    const uint32_t chunk = std::min<uint32_t>(chunk_, static_cast<uint32_t>(scratch_.size() / 2));
    double* first = scratch_.data();
    double* second = scratch_.data() + chunk;
    // The states carry the delay lines from chunk to chunk, so the split cannot be heard: 100
    // samples in chunks of 16 run as six full chunks and one of 4.
    for (uint32_t done = 0; done < n;) {
        const int length = static_cast<int>(std::min(chunk, n - done));
        VMath::Convert32f64f(sources[c] + done, first, length);
        VMath::Convert32f64f(sources[c + 1] + done, second, length);
        VMath::IIRState64f::FilterPair(*states_[c], first, *states_[c + 1], second, length);
        VMath::Convert64f32f(first, destinations[c] + done, length);
        VMath::Convert64f32f(second, destinations[c + 1] + done, length);
        done += static_cast<uint32_t>(length);
    }
}

void IIRFilter::ProcessSingleTo(uint32_t n, const float* source, float* destination)
{
    // Uses channel 0's state, so these samples advance the same delay line as channel 0 in
    // Process.
    if (!states_.empty())
        ProcessChannel(0, n, source, destination);
}

void IIRFilter::ProcessSingle(uint32_t n, float* buffer)
{
    if (!states_.empty())
        ProcessChannel(0, n, buffer, buffer);
}

void IIRFilter::ProcessChannel(uint32_t channel, uint32_t n, const float* source, float* destination)
{
    if (n == 0)
        return;
    VMath::IIRState64f* state = states_[channel].get();
    if (state == nullptr) {
        // memmove rather than memcpy, since the two buffers may partly overlap.
        if (source != destination)
            std::memmove(destination, source, static_cast<size_t>(n) * sizeof(float));
        return;
    }
    const uint32_t chunk = std::min<uint32_t>(chunk_, static_cast<uint32_t>(scratch_.size()));
    double* scratch = scratch_.data();
    for (uint32_t done = 0; done < n;) {
        const int length = static_cast<int>(std::min(chunk, n - done));
        // The chunk is read in full before its output is written, which is what makes source ==
        // destination work.
        VMath::Convert32f64f(source + done, scratch, length);
        state->Filter(scratch, length);
        VMath::Convert64f32f(scratch, destination + done, length);
        done += static_cast<uint32_t>(length);
    }
}

}  // namespace DSP
