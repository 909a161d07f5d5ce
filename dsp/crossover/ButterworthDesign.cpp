#include "dsp/crossover/ButterworthDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

using Complex = std::complex<double>;

// The roots of one design: order 2, so at most two poles and two zeros. Fixed arrays, so that a
// design on the processing thread (automation of a cut-off) allocates nothing.
struct Roots {
    std::array<Complex, 2> values{};
    size_t count = 0;

    void Add(Complex root) { values[count++] = root; }
};

// The monic polynomial with the given roots, lowest power first, multiplied out one factor at
// a time from the constant 1.
std::array<Complex, 3> Expand(const Roots& roots)
{
    std::array<Complex, 3> poly{Complex(1.0)};
    size_t size = 1;
    for (size_t r = 0; r < roots.count; ++r) {
        std::array<Complex, 3> next{};
        for (size_t k = 0; k < size; ++k) {
            next[k + 1] += poly[k];
            next[k] -= roots.values[r] * poly[k];
        }
        poly = next;
        ++size;
    }
    return poly;
}

Complex Evaluate(const std::array<Complex, 3>& poly, Complex z)
{
    Complex sum(0.0);
    for (size_t k = poly.size(); k-- > 0;)
        sum = sum * z + poly[k];
    return sum;
}

}  // namespace

std::array<double, 6> ButterworthCoefficients::Section(double scale) const
{
    return {scale * numerator[2], scale * numerator[1], scale * numerator[0], 1.0, -feedback[1], -feedback[0]};
}

ButterworthCoefficients DesignButterworthBiquad(ButterworthKind kind, double ratio)
{
    ButterworthCoefficients result;
    if (!(ratio > 0.0 && ratio < 0.5))
        return result;
    const double pi = std::numbers::pi;

    // The prototype's left-half-plane poles on the unit circle.
    Roots poles;
    for (int i = 0; i < 4; ++i) {
        const double theta = (i + 0.5) * pi / 2.0;
        if (std::cos(theta) < 0.0)
            poles.Add(std::polar(1.0, theta));
    }
    // Prewarped so that the bilinear transform puts the cut-off where it was asked for.
    const double w = 2.0 * pi * std::tan(pi * ratio) / pi;
    Roots zeros;
    for (size_t i = 0; i < poles.count; ++i) {
        Complex& p = poles.values[i];
        if (kind == ButterworthKind::HighPass) {
            p = w / p;
            zeros.Add(0.0);
        } else {
            p *= w;
        }
    }
    const auto bilinear = [](Complex s) { return (2.0 + s) / (2.0 - s); };
    for (size_t i = 0; i < poles.count; ++i)
        poles.values[i] = bilinear(poles.values[i]);
    for (size_t i = 0; i < zeros.count; ++i)
        zeros.values[i] = bilinear(zeros.values[i]);
    while (zeros.count < poles.count)
        zeros.Add(-1.0);

    const std::array<Complex, 3> numerator = Expand(zeros);
    const std::array<Complex, 3> denominator = Expand(poles);
    const Complex at = kind == ButterworthKind::HighPass ? Complex(-1.0) : Complex(1.0);
    const double gain = std::abs(Evaluate(numerator, at) / Evaluate(denominator, at));

    const double lead = denominator[2].real();
    for (int k = 0; k <= 2; ++k)
        result.numerator[k] = numerator[k].real() / lead;
    for (int k = 0; k < 2; ++k)
        result.feedback[k] = -denominator[k].real() / lead;
    result.gainFactor = 1.0 / (gain * gain);
    result.poleCount = 2;
    result.zeroCount = 2;
    return result;
}

std::array<double, 12> LinkwitzRileyBiquads(ButterworthKind kind, double ratio)
{
    const ButterworthCoefficients design = DesignButterworthBiquad(kind, ratio);
    std::array<double, 6> section = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    if (design.poleCount > 0)
        section = design.Section(std::sqrt(design.gainFactor));
    std::array<double, 12> pair{};
    std::copy(section.begin(), section.end(), pair.begin());
    std::copy(section.begin(), section.end(), pair.begin() + 6);
    return pair;
}
