#include "platform/vmath/Multirate.h"

#include <immintrin.h>
#include <algorithm>
#include <cstring>

#include "platform/vmath/ArgumentCheck.h"
#include "platform/vmath/Cpu.h"

namespace VMath {
namespace {

// Inputs per pass: their gathered copy and the outputs being written stay in the first-level cache.
constexpr int kChunk = 256;
// The gathered copy has room for this many inputs more: the AVX2 body reads a whole register of
// inputs for a pass's last few outputs (and stores only theirs).
constexpr int kReadPast = 8;

void Report(Status* status, Status value)
{
    if (status != nullptr)
        *status = value;
}

// Sixteen floats in one value of the compiler's vector extension: one register of 512-bit
// vectors, two or four of narrower ones; loaded unaligned through memcpy.
using Vec16 = float __attribute__((vector_size(64)));
constexpr int kLanes = 16;

// P phases' outputs for 16 V consecutive inputs: out[i * stride + p] = sum of taps[p * length + j]
// * x[i + j] over j < length. Every output is its own sum, its products added in tap order as in
// the plain loop below, so the lanes, the blocking and the width give the same bits; the blocking
// only keeps enough independent sums in flight to hide the adder's latency, and the phases of a
// block share their input loads.
template <int P, int V>
[[gnu::always_inline]] inline void DotBlock(const float* taps, int length, const float* x, float* out, int stride)
{
    // Unrolled by hand in effect: the sums must live in registers, not in a stack array.
    Vec16 acc[P][V];
#pragma GCC unroll 8
    for (int p = 0; p < P; ++p) {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            acc[p][v] = Vec16{};
    }
    for (int j = 0; j < length; ++j) {
        Vec16 in[V];
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            std::memcpy(&in[v], x + j + kLanes * v, sizeof in[v]);
#pragma GCC unroll 8
        for (int p = 0; p < P; ++p) {
            const float c = taps[p * length + j];
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v)
                acc[p][v] += c * in[v];
        }
    }
#pragma GCC unroll 8
    for (int p = 0; p < P; ++p) {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            float lanes[kLanes];
            std::memcpy(lanes, &acc[p][v], sizeof lanes);
#pragma GCC unroll 16
            for (int q = 0; q < kLanes; ++q)
                out[(kLanes * v + q) * stride + p] = lanes[q];
        }
    }
}

// Every phase's outputs for `count` gathered inputs, interleaved: out[i * phases + p]. Blocks of
// P phases by 16 V inputs, then single phases by 16 inputs, then one output at a time.
template <int P, int V>
[[gnu::always_inline]] inline void FilterBlocks(const float* reversed, int phases, int length, const float* g,
                                                int count, float* out)
{
    constexpr int kWidth = kLanes * V;
    int i = 0;
    for (; count - i >= kWidth; i += kWidth) {
        int p = 0;
        for (; phases - p >= P; p += P)
            DotBlock<P, V>(reversed + p * length, length, g + i, out + i * phases + p, phases);
        for (; p < phases; ++p)
            DotBlock<1, V>(reversed + p * length, length, g + i, out + i * phases + p, phases);
    }
    for (; count - i >= kLanes; i += kLanes) {
        for (int p = 0; p < phases; ++p)
            DotBlock<1, 1>(reversed + p * length, length, g + i, out + i * phases + p, phases);
    }
    for (; i < count; ++i) {
        for (int p = 0; p < phases; ++p) {
            const float* taps = reversed + p * length;
            float acc = 0.0f;
            for (int j = 0; j < length; ++j)
                acc += taps[j] * g[i + j];
            out[i * phases + p] = acc;
        }
    }
}

#if !defined(__SANITIZE_THREAD__)
// The AVX2 body in intrinsics, eight inputs to a register: P phases' outputs for 8 V consecutive
// inputs, each a fused multiply-add per tap in tap order from zero, as the vector-extension
// bodies compile for these processors (so the same bits). Its P x V sums, V inputs and the
// broadcast tap stay within the sixteen registers; the vector-extension form spilled them. Only
// the first `valid` inputs' outputs are stored.
template <int P, int V>
[[gnu::always_inline]] __attribute__((target("arch=x86-64-v3"))) inline void DotBlockV3(const float* taps, int length,
                                                                                        const float* x, float* out,
                                                                                        int stride, int valid)
{
    __m256 acc[P][V];
#pragma GCC unroll 8
    for (int p = 0; p < P; ++p) {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            acc[p][v] = _mm256_setzero_ps();
    }
    for (int j = 0; j < length; ++j) {
        __m256 in[V];
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            in[v] = _mm256_loadu_ps(x + j + 8 * v);
#pragma GCC unroll 8
        for (int p = 0; p < P; ++p) {
            const __m256 c = _mm256_broadcast_ss(taps + p * length + j);
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v)
                acc[p][v] = _mm256_fmadd_ps(c, in[v], acc[p][v]);
        }
    }
    if constexpr (P == 4) {
        if (stride == 4 && valid == 8 * V) {
            // Four phases of eight inputs are eight whole output frames: a transpose in registers.
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                const __m256 t0 = _mm256_unpacklo_ps(acc[0][v], acc[1][v]);
                const __m256 t1 = _mm256_unpackhi_ps(acc[0][v], acc[1][v]);
                const __m256 t2 = _mm256_unpacklo_ps(acc[2][v], acc[3][v]);
                const __m256 t3 = _mm256_unpackhi_ps(acc[2][v], acc[3][v]);
                // Inputs 0 and 4, 1 and 5, 2 and 6, 3 and 7 in the halves of these four.
                const __m256 f04 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
                const __m256 f15 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
                const __m256 f26 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
                const __m256 f37 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
                float* o = out + 32 * v;
                _mm256_storeu_ps(o, _mm256_permute2f128_ps(f04, f15, 0x20));
                _mm256_storeu_ps(o + 8, _mm256_permute2f128_ps(f26, f37, 0x20));
                _mm256_storeu_ps(o + 16, _mm256_permute2f128_ps(f04, f15, 0x31));
                _mm256_storeu_ps(o + 24, _mm256_permute2f128_ps(f26, f37, 0x31));
            }
            return;
        }
    }
#pragma GCC unroll 8
    for (int p = 0; p < P; ++p) {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            alignas(32) float lanes[8];
            _mm256_store_ps(lanes, acc[p][v]);
#pragma GCC unroll 8
            for (int q = 0; q < 8; ++q) {
                if (8 * v + q < valid)
                    out[(8 * v + q) * stride + p] = lanes[q];
            }
        }
    }
}

// FilterBlocks in the AVX2 body's blocks; the rest one register of inputs at a time, the last
// one reading past the inputs into the gathered copy's spare room.
template <int P, int V>
__attribute__((target("arch=x86-64-v3"))) void FilterBlocksV3(const float* reversed, int phases, int length,
                                                              const float* g, int count, float* out)
{
    constexpr int kWidth = 8 * V;
    int i = 0;
    for (; count - i >= kWidth; i += kWidth) {
        int p = 0;
        for (; phases - p >= P; p += P)
            DotBlockV3<P, V>(reversed + p * length, length, g + i, out + i * phases + p, phases, kWidth);
        for (; p < phases; ++p)
            DotBlockV3<1, V>(reversed + p * length, length, g + i, out + i * phases + p, phases, kWidth);
    }
    for (; i < count; i += 8) {
        const int valid = std::min(8, count - i);
        int p = 0;
        for (; phases - p >= P; p += P)
            DotBlockV3<P, 1>(reversed + p * length, length, g + i, out + i * phases + p, phases, valid);
        for (; p < phases; ++p)
            DotBlockV3<1, 1>(reversed + p * length, length, g + i, out + i * phases + p, phases, valid);
    }
}
#endif

// One body per instruction set, picked once per filter from VMath::HasAVX2 / HasAVX512: the
// widest vectors take two phases by four vectors (eight 512-bit sums); AVX2 four phases by two
// registers where the phases come in fours (the true-peak filter), else three by three; the base
// set one by two. A thread-sanitizer build keeps the base set, as the loader-picked clones do
// there.
#if !defined(__SANITIZE_THREAD__)
__attribute__((target("arch=x86-64-v4"))) void FilterV4(const float* reversed, int phases, int length, const float* g,
                                                        int count, float* out)
{
    FilterBlocks<2, 4>(reversed, phases, length, g, count, out);
}

__attribute__((target("arch=x86-64-v3"))) void FilterV3(const float* reversed, int phases, int length, const float* g,
                                                        int count, float* out)
{
    if (phases % 4 == 0)
        FilterBlocksV3<4, 2>(reversed, phases, length, g, count, out);
    else
        FilterBlocksV3<3, 3>(reversed, phases, length, g, count, out);
}

#endif

void FilterBase(const float* reversed, int phases, int length, const float* g, int count, float* out)
{
    FilterBlocks<1, 2>(reversed, phases, length, g, count, out);
}

MultirateFIRState32f::FilterFunction PickFilter()
{
#if defined(__SANITIZE_THREAD__)
    return &FilterBase;
#else
    if (HasAVX512())
        return &FilterV4;
    if (HasAVX2())
        return &FilterV3;
    return &FilterBase;
#endif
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
    state->filter_ = PickFilter();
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
    state->gather_.assign(static_cast<size_t>(length - 1 + kChunk + kReadPast), 0.0f);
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
    filter_(reversed_.data(), upFactor_, delayLength_, gather_.data(), count, destination);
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
