#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace Bench {

// One plain biquad: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, in doubles.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    Biquad(bool high, double hz, double rate = 48000.0)
    {
        const double k = std::tan(std::numbers::pi * hz / rate);
        const double norm = 1.0 / (1.0 + std::numbers::sqrt2 * k + k * k);
        b0 = high ? norm : k * k * norm;
        b1 = (high ? -2.0 : 2.0) * b0;
        b2 = b0;
        a1 = 2.0 * (k * k - 1.0) * norm;
        a2 = (1.0 - std::numbers::sqrt2 * k + k * k) * norm;
    }
    double Run(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The sections of four parallel Linkwitz-Riley bands at three cutoffs, per channel: the lowest
// band two low-pass sections, the middle bands two low-pass and two high-pass sections, the
// highest band two high-pass sections. Section is built from (high-pass, cutoff Hz).
template <typename Section>
std::vector<std::vector<std::vector<Section>>> FourLinkwitzRileyBands(unsigned channels, const double (&cutoffs)[3])
{
    std::vector<std::vector<std::vector<Section>>> bands(channels);
    for (auto& channel : bands) {
        channel.push_back({{false, cutoffs[0]}, {false, cutoffs[0]}});
        for (int j = 1; j < 3; ++j)
            channel.push_back(
                {{false, cutoffs[j]}, {false, cutoffs[j]}, {true, cutoffs[j - 1]}, {true, cutoffs[j - 1]}});
        channel.push_back({{true, cutoffs[2]}, {true, cutoffs[2]}});
    }
    return bands;
}

}  // namespace Bench
