/*
 * Runs the block arithmetic of the processing code. Routines that answer a status have their
 * arguments checked before a buffer is touched, and hand a failing status straight back. Most
 * element-wise ones then give a small lambda to Map, which works in blocks of kBlock and finishes
 * with a scalar tail; in-place forms pass their destination as one of the sources. The one piece
 * of shared state is an atomic observer pointer, which Fill reads on each call.
 */
#include "platform/vmath/VMath.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

#include "platform/vmath/ArgumentCheck.h"

namespace VMath {
namespace {
std::atomic<Probe::FillObserver> g_fillObserver{nullptr};

// The loop shape that -O2 vectorises: GCC's cheap cost model takes no variable-length loop that
// needs an alias check, but it does turn a block of a fixed count, loaded whole before anything
// is stored, into vector instructions. Destinations may therefore equal a source, but must not
// overlap one partially.
constexpr int kBlock = 8;

// Since op is a template parameter, the compiler can inline each lambda into the block loop. With
// length 19 the blocks start at 0 and 8, and the tail handles 16 to 18; below 8 only the tail
// runs.
template <typename Op>
void Map(const float* a, const float* b, float* destination, int length, Op op)
{
    int i = 0;
    for (; length - i >= kBlock; i += kBlock) {
        float x[kBlock], y[kBlock];
        for (int k = 0; k < kBlock; ++k) {
            x[k] = a[i + k];
            y[k] = b[i + k];
        }
        for (int k = 0; k < kBlock; ++k)
            destination[i + k] = op(x[k], y[k]);
    }
    for (; i < length; ++i)
        destination[i] = op(a[i], b[i]);
}

// Element-wise conversion in the same vectorisable block shape as Map.
template <typename From, typename To>
void Convert(const From* source, To* destination, int length)
{
    int i = 0;
    for (; length - i >= kBlock; i += kBlock) {
        From x[kBlock];
        for (int k = 0; k < kBlock; ++k)
            x[k] = source[i + k];
        for (int k = 0; k < kBlock; ++k)
            destination[i + k] = static_cast<To>(x[k]);
    }
    for (; i < length; ++i)
        destination[i] = static_cast<To>(source[i]);
}

}  // namespace

Status NormL2(const float* source, int length, float* norm)
{
    if (const Status status = CheckArguments(length, source, norm); status != Status::kNoError)
        return status;
    // Summed in double: a meter block of a few thousand squares would lose the quiet samples'
    // share in a float sum.
    __m128d low = _mm_setzero_pd();
    __m128d high = _mm_setzero_pd();
    int i = 0;
    for (; length - i >= 4; i += 4) {
        const __m128 values = _mm_loadu_ps(source + i);
        const __m128d a = _mm_cvtps_pd(values);
        // The conversion widens only the low pair of its argument, so movehl first brings the
        // upper two floats down.
        const __m128d b = _mm_cvtps_pd(_mm_movehl_ps(values, values));
        low = _mm_add_pd(low, _mm_mul_pd(a, a));
        high = _mm_add_pd(high, _mm_mul_pd(b, b));
    }
    // The running pairs are folded into one, then its two lanes into sum. For the values 3, 4, 0,
    // 0, 12 low holds 9 and 16 and high holds zeros, so sum is 25; the tail adds 144, and the root
    // of 169 is 13.
    double lanes[2];
    _mm_storeu_pd(lanes, _mm_add_pd(low, high));
    double sum = lanes[0] + lanes[1];
    for (; i < length; ++i) {
        // Widened before squaring, as in the vector part: the square of a float fits a double
        // exactly, so rounding comes only from the additions.
        const double value = source[i];
        sum += value * value;
    }
    *norm = static_cast<float>(std::sqrt(sum));
    return Status::kNoError;
}

Status Fill(double value, double* destination, int length)
{
    // Runs ahead of the argument check, so the observer also sees calls about to be refused and
    // must not count on a non-null destination or a positive length. The pointer is loaded once
    // into a local, so a concurrent removal cannot turn it null between the test and the call.
    if (Probe::FillObserver observer = g_fillObserver.load(std::memory_order_acquire)) {
        observer(value, destination, length);
    }
    if (const Status status = CheckArguments(length, destination); status != Status::kNoError)
        return status;
    for (int i = 0; i < length; ++i)
        destination[i] = value;
    return Status::kNoError;
}

float* Malloc32f(int length)
{
    if (length <= 0)
        return nullptr;
    // Rounded up to the alignment, as aligned_alloc asks for a multiple of it.
    const size_t bytes = (static_cast<size_t>(length) * sizeof(float) + 63) & ~static_cast<size_t>(63);
    // For length 17 the 68 bytes become (68 + 63) & ~63 = 128, while 16 floats are exactly 64
    // bytes and stay so. The contents are uninitialised.
    return static_cast<float*>(std::aligned_alloc(64, bytes));
}

void Free(void* block)
{
    // Blocks of aligned_alloc go back through plain free; another allocator in Malloc32f would
    // need its own counterpart here.
    std::free(block);
}

Status Copy32f(const float* source, float* destination, int length)
{
    if (const Status status = CheckArguments(length, source, destination); status != Status::kNoError)
        return status;
    // The length is known to be positive here, so the cast cannot turn a negative count into a
    // huge one.
    std::memcpy(destination, source, static_cast<size_t>(length) * sizeof(float));
    return Status::kNoError;
}

Status Move32f(const float* source, float* destination, int length)
{
    if (const Status status = CheckArguments(length, source, destination); status != Status::kNoError)
        return status;
    // Moving four values from buffer + 2 to buffer turns 0 1 2 3 4 5 into 2 3 4 5 4 5: the last
    // two keep their old contents until the caller overwrites them.
    std::memmove(destination, source, static_cast<size_t>(length) * sizeof(float));
    return Status::kNoError;
}

Status Set32f(float value, float* destination, int length)
{
    if (const Status status = CheckArguments(length, destination); status != Status::kNoError)
        return status;
    for (int i = 0; i < length; ++i)
        destination[i] = value;
    return Status::kNoError;
}

Status Zero32f(float* destination, int length)
{
    return Set32f(0.0f, destination, length);
}

Status Add32fInPlace(const float* source, float* sourceDestination, int length)
{
    if (const Status status = CheckArguments(length, source, sourceDestination); status != Status::kNoError)
        return status;
    // The destination goes in as Map's first source, so d is the value already held and x the
    // incoming one.
    Map(sourceDestination, source, sourceDestination, length, [](float d, float x) { return d + x; });
    return Status::kNoError;
}

Status Mul32fInPlace(const float* source, float* sourceDestination, int length)
{
    if (const Status status = CheckArguments(length, source, sourceDestination); status != Status::kNoError)
        return status;
    Map(sourceDestination, source, sourceDestination, length, [](float d, float x) { return d * x; });
    return Status::kNoError;
}

Status Add32f(const float* a, const float* b, float* destination, int length)
{
    if (const Status status = CheckArguments(length, a, b, destination); status != Status::kNoError)
        return status;
    Map(a, b, destination, length, [](float x, float y) { return x + y; });
    return Status::kNoError;
}

Status Sub32f(const float* a, const float* b, float* destination, int length)
{
    if (const Status status = CheckArguments(length, a, b, destination); status != Status::kNoError)
        return status;
    Map(a, b, destination, length, [](float x, float y) { return x - y; });
    return Status::kNoError;
}

Status Sub32fInPlace(const float* source, float* sourceDestination, int length)
{
    // The operands swap places against the parameter list, because the held value is the one
    // subtracted from: 5 held and 2 in source leave 3.
    return Sub32f(sourceDestination, source, sourceDestination, length);
}

Status MulC32f(const float* source, float value, float* destination, int length)
{
    if (const Status status = CheckArguments(length, source, destination); status != Status::kNoError)
        return status;
    // Map wants two sources, so the single one is passed twice and the lambda ignores its second
    // argument.
    Map(source, source, destination, length, [value](float x, float) { return x * value; });
    return Status::kNoError;
}

Status MulC32fInPlace(float value, float* sourceDestination, int length)
{
    return MulC32f(sourceDestination, value, sourceDestination, length);
}

Status AddProductC32fInPlace(const float* source, float value, float* sourceDestination, int length)
{
    if (const Status status = CheckArguments(length, source, sourceDestination); status != Status::kNoError)
        return status;
    Map(sourceDestination, source, sourceDestination, length, [value](float d, float x) { return d + x * value; });
    return Status::kNoError;
}

Status StereoWidth32fInPlace(float* left, float* right, float width, int length)
{
    if (const Status status = CheckArguments(length, left, right); status != Status::kNoError)
        return status;
    // One pass over both channels: the mid/side round trip is what a stereo block spends most on.
    const auto block = [width](float& l, float& r) {
        // Both m and s must be taken before l is overwritten. For l = 3 and r = 1, width 0 gives 2
        // and 2 (mono), width 1 gives 3 and 1 back, and width 2 gives 4 and 0.
        const float m = l + r;
        const float s = (l - r) * width;
        l = (m + s) * 0.5f;
        r = (m - s) * 0.5f;
    };
    int i = 0;
    for (; length - i >= kBlock; i += kBlock) {
        // Map writes one destination, so its block shape is repeated here for two: both channels
        // are copied out before either is stored.
        float x[kBlock], y[kBlock];
        for (int k = 0; k < kBlock; ++k) {
            x[k] = left[i + k];
            y[k] = right[i + k];
        }
        for (int k = 0; k < kBlock; ++k)
            block(x[k], y[k]);
        for (int k = 0; k < kBlock; ++k) {
            left[i + k] = x[k];
            right[i + k] = y[k];
        }
    }
    for (; i < length; ++i)
        block(left[i], right[i]);
    return Status::kNoError;
}

Status Convert32f64f(const float* source, double* destination, int length)
{
    if (const Status status = CheckArguments(length, source, destination); status != Status::kNoError)
        return status;
    Convert(source, destination, length);
    return Status::kNoError;
}

Status Convert64f32f(const double* source, float* destination, int length)
{
    if (const Status status = CheckArguments(length, source, destination); status != Status::kNoError)
        return status;
    Convert(source, destination, length);
    return Status::kNoError;
}

namespace Probe {
void SetFillObserver(FillObserver observer)
{
    // Pairs with the acquire load in Fill: what was written before this call is visible to the
    // observer when it runs. A Fill that has already loaded the previous observer may still call
    // it after this returns.
    g_fillObserver.store(observer, std::memory_order_release);
}
}  // namespace Probe

}  // namespace VMath
