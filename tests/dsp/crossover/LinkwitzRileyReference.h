#pragma once

#include <cmath>
#include <numbers>

namespace DSPTest {

// An independent Linkwitz-Riley band: the textbook bilinear Butterworth section (Q = 1/sqrt 2)
// with its taps rounded to single precision, run twice in plain double precision.
struct ReferenceSection {
    double b[3];
    double a[3];
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    ReferenceSection(double rate, bool high, double hz)
    {
        const double k = std::tan(std::numbers::pi * hz / rate);
        const double norm = 1.0 / (1.0 + std::numbers::sqrt2 * k + k * k);
        const double g = high ? norm : k * k * norm;
        const double mid = high ? -2.0 : 2.0;
        const double taps[] = {g, mid * g, g, 2.0 * (k * k - 1.0) * norm,
                               (1.0 - std::numbers::sqrt2 * k + k * k) * norm};
        for (int i = 0; i < 3; ++i)
            b[i] = static_cast<float>(taps[i]);
        a[0] = 1.0;
        a[1] = static_cast<float>(taps[3]);
        a[2] = static_cast<float>(taps[4]);
    }
    double Run(double x)
    {
        const double y = b[0] * x + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace DSPTest
