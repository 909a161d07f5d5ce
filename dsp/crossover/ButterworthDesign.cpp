#include "dsp/crossover/ButterworthDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using Complex = std::complex<double>;

// The monic polynomial with the given roots, lowest power first, multiplied out one factor at
// a time from the constant 1.
std::vector<Complex> Expand(const std::vector<Complex>& roots)
{
    std::vector<Complex> poly{Complex(1.0)};
    for (const Complex& root : roots) {
        std::vector<Complex> next(poly.size() + 1, Complex(0.0));
        for (size_t k = 0; k < poly.size(); ++k) {
            next[k + 1] += poly[k];
            next[k] -= root * poly[k];
        }
        poly = std::move(next);
    }
    return poly;
}

Complex Evaluate(const std::vector<Complex>& poly, Complex z)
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
    std::vector<Complex> poles;
    for (int i = 0; i < 4; ++i) {
        const double theta = (i + 0.5) * pi / 2.0;
        if (std::cos(theta) < 0.0)
            poles.push_back(std::polar(1.0, theta));
    }
    // Prewarped so that the bilinear transform puts the cut-off where it was asked for.
    const double w = 2.0 * pi * std::tan(pi * ratio) / pi;
    std::vector<Complex> zeros;
    for (Complex& p : poles) {
        if (kind == ButterworthKind::HighPass) {
            p = w / p;
            zeros.emplace_back(0.0);
        } else {
            p *= w;
        }
    }
    const auto bilinear = [](Complex s) { return (2.0 + s) / (2.0 - s); };
    for (Complex& p : poles)
        p = bilinear(p);
    for (Complex& z : zeros)
        z = bilinear(z);
    while (zeros.size() < poles.size())
        zeros.emplace_back(-1.0);

    const std::vector<Complex> numerator = Expand(zeros);
    const std::vector<Complex> denominator = Expand(poles);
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
