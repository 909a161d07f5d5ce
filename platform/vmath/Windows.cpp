/*
 * Weights a frame in place with a window. CheckWindow guards each entry point; the cosine shapes
 * are lambdas of the angle run by ApplyCosineWindow, while the triangle has a loop of its own.
 */
#include "platform/vmath/Windows.h"

#include <cmath>
#include <numbers>

#include "platform/vmath/ArgumentCheck.h"

namespace VMath {
namespace {

// Windows are symmetric and need a centre distance to scale by.
constexpr int kShortestWindow = 3;

Status CheckWindow(const float* values, int length)
{
    if (const Status status = CheckArguments(length, values); status != Status::kNoError)
        return status;
    // Lengths below 1 are refused above, so this turns away 1 and 2.
    return length < kShortestWindow ? Status::kSizeError : Status::kNoError;
}

// Multiplies by w(x) with x = 2 pi n / (length - 1).
template <typename Shape>
Status ApplyCosineWindow(float* values, int length, Shape shape)
{
    if (const Status status = CheckWindow(values, length); status != Status::kNoError)
        return status;
    // Length 5 gives a step of pi / 2, so the Hann weights are 0, 0.5, 1, 0.5, 0. The divisor is
    // at least 2 after the check.
    const double step = 2.0 * std::numbers::pi / (length - 1);
    for (int n = 0; n < length; ++n)
        values[n] = static_cast<float>(values[n] * shape(step * n));
    return Status::kNoError;
}

}  // namespace

Status WinHamming32fInPlace(float* sourceDestination, int length)
{
    return ApplyCosineWindow(sourceDestination, length, [](double x) { return 0.54 - 0.46 * std::cos(x); });
}

Status WinBlackman32fInPlace(float* sourceDestination, int length, float alpha)
{
    const double a = alpha;
    return ApplyCosineWindow(sourceDestination, length, [a](double x) {
        return (a + 1.0) * 0.5 - 0.5 * std::cos(x) - 0.5 * a * std::cos(2.0 * x);
    });
}

Status WinBartlett32fInPlace(float* sourceDestination, int length)
{
    if (const Status status = CheckWindow(sourceDestination, length); status != Status::kNoError)
        return status;
    const double span = length - 1;
    for (int n = 0; n < length; ++n) {
        // For length 5, rise runs 0, 0.5, 1, 1.5, 2 and w becomes 0, 0.5, 1, 0.5, 0. An even
        // length has no sample at the centre: length 4 gives 0, 2/3, 2/3, 0.
        const double rise = 2.0 * n / span;
        const double w = 2.0 * n <= span ? rise : 2.0 - rise;
        sourceDestination[n] = static_cast<float>(sourceDestination[n] * w);
    }
    return Status::kNoError;
}

Status WinHann32fInPlace(float* sourceDestination, int length)
{
    return ApplyCosineWindow(sourceDestination, length, [](double x) { return 0.5 - 0.5 * std::cos(x); });
}

}  // namespace VMath
