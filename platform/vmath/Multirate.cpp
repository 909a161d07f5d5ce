#include "platform/vmath/Multirate.h"

#include <algorithm>
#include <cstring>

#include "platform/vmath/ArgumentCheck.h"
#include "platform/vmath/TargetClones.h"

namespace VMath {
namespace {

// Inputs per pass: their gathered copy and the outputs being written stay in the first-level cache.
constexpr int kChunk = 256;
// Outputs of one phase computed together: they stay in registers across the taps.
constexpr int kBlock = 16;

void Report(Status* status, Status value)
{
    if (status != nullptr)
        *status = value;
}

// Eight floats in one value of the compiler's vector extension: kept in registers (two of them
// where the processor's vectors hold four), loaded and stored unaligned through memcpy.
using Vec8 = float __attribute__((vector_size(32)));

// One phase's outputs for `count` inputs: out[i * stride] = sum of taps[j] * g[i + j] over
// j < length. Sixteen outputs at a time stay in registers across the taps; the clones let the
// processor's widest vectors (and fused multiply-adds) take the loop where they exist.
QX_TARGET_CLONES_V3 void DotPhase(const float* taps, int length, const float* g, int count, float* out, int stride)
{
    int i = 0;
    for (; count - i >= kBlock; i += kBlock) {
        Vec8 low = {};
        Vec8 high = {};
        const float* x = g + i;
        for (int j = 0; j < length; ++j) {
            const float c = taps[j];
            const Vec8 tap = {c, c, c, c, c, c, c, c};
            Vec8 a, b;
            std::memcpy(&a, x + j, sizeof a);
            std::memcpy(&b, x + j + 8, sizeof b);
            low += tap * a;
            high += tap * b;
        }
        float acc[kBlock];
        std::memcpy(acc, &low, sizeof low);
        std::memcpy(acc + 8, &high, sizeof high);
        for (int q = 0; q < kBlock; ++q)
            out[(i + q) * stride] = acc[q];
    }
    for (; i < count; ++i) {
        float acc = 0.0f;
        for (int j = 0; j < length; ++j)
            acc += taps[j] * g[i + j];
        out[i * stride] = acc;
    }
}

}  // namespace

std::unique_ptr<MultirateFIRState32f> MultirateFIRState32f::Create(const float* taps, int tapCount, int upFactor,
                                                                   int upPhase, int downFactor, int downPhase,
                                                                   const float* delayLine, Status* status)
{
    if (const Status check = CheckArguments(tapCount, taps); check != Status::kNoError) {
        Report(status, check);
        return nullptr;
    }
    if (upFactor < 1 || downFactor != 1) {
        Report(status, kFIRMRFactorError);
        return nullptr;
    }
    if (upPhase != 0 || downPhase != 0) {
        Report(status, kFIRMRPhaseError);
        return nullptr;
    }
    std::unique_ptr<MultirateFIRState32f> state(new MultirateFIRState32f);
    state->tapCount_ = tapCount;
    state->upFactor_ = upFactor;
    const int length = (tapCount + upFactor - 1) / upFactor;
    state->delayLength_ = length;
    state->reversed_.assign(static_cast<size_t>(length) * upFactor, 0.0f);
    for (int p = 0; p < upFactor; ++p) {
        for (int j = 0; j < length; ++j) {
            const int tap = (length - 1 - j) * upFactor + p;
            if (tap < tapCount)
                state->reversed_[static_cast<size_t>(p * length + j)] = taps[tap];
        }
    }
    state->delayLine_.assign(static_cast<size_t>(length), 0.0f);
    state->nextDelayLine_.assign(static_cast<size_t>(length), 0.0f);
    state->gather_.assign(static_cast<size_t>(length - 1 + kChunk), 0.0f);
    if (delayLine != nullptr)
        state->SetDelayLine(delayLine);
    Report(status, Status::kNoError);
    return state;
}

Status MultirateFIRState32f::SetDelayLine(const float* delayLine)
{
    if (delayLine == nullptr)
        return Status::kNullPointerError;
    std::copy_n(delayLine, delayLength_, delayLine_.begin());
    return Status::kNoError;
}

void MultirateFIRState32f::ZeroDelayLine()
{
    std::fill(delayLine_.begin(), delayLine_.end(), 0.0f);
}

Status MultirateFIRState32f::GetDelayLine(float* delayLine) const
{
    if (delayLine == nullptr)
        return Status::kNullPointerError;
    std::copy(delayLine_.begin(), delayLine_.end(), delayLine);
    return Status::kNoError;
}

void MultirateFIRState32f::Gather(const float* source, int start, int count)
{
    const int history = delayLength_ - 1;
    float* g = gather_.data();
    int m = start - history;
    for (; m < 0 && m < start + count; ++m)
        *g++ = delayLine_[static_cast<size_t>(delayLength_ + m)];
    std::copy(source + m, source + start + count, g);
}

void MultirateFIRState32f::FilterGathered(int count, float* destination) const
{
    for (int p = 0; p < upFactor_; ++p)
        DotPhase(reversed_.data() + static_cast<size_t>(p * delayLength_), delayLength_, gather_.data(), count,
                 destination + p, upFactor_);
}

void MultirateFIRState32f::AdvanceDelayLine(const float* source, int iterations)
{
    const int fromSource = std::min(iterations, delayLength_);
    const int kept = delayLength_ - fromSource;
    std::copy(delayLine_.end() - kept, delayLine_.end(), nextDelayLine_.begin());
    std::copy(source + iterations - fromSource, source + iterations, nextDelayLine_.begin() + kept);
}

Status MultirateFIRState32f::Filter(const float* source, float* destination, int iterations)
{
    if (const Status check = CheckArguments(iterations, source, destination); check != Status::kNoError)
        return check;
    AdvanceDelayLine(source, iterations);
    for (int start = 0; start < iterations; start += kChunk) {
        const int count = std::min(kChunk, iterations - start);
        Gather(source, start, count);
        FilterGathered(count, destination + static_cast<size_t>(start) * upFactor_);
    }
    delayLine_.swap(nextDelayLine_);
    return Status::kNoError;
}

// Chunks run from the last to the first: the outputs of a chunk land at or behind its own
// inputs' end, so every input that an earlier chunk still needs is read before it is overwritten.
Status MultirateFIRState32f::FilterInPlace(float* sourceDestination, int iterations)
{
    if (const Status check = CheckArguments(iterations, sourceDestination); check != Status::kNoError)
        return check;
    AdvanceDelayLine(sourceDestination, iterations);
    for (int start = (iterations - 1) / kChunk * kChunk; start >= 0; start -= kChunk) {
        const int count = std::min(kChunk, iterations - start);
        Gather(sourceDestination, start, count);
        FilterGathered(count, sourceDestination + static_cast<size_t>(start) * upFactor_);
    }
    delayLine_.swap(nextDelayLine_);
    return Status::kNoError;
}

}  // namespace VMath
