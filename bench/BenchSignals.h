#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace Bench {

// A sum of three tones, so that every filter works on a signal that never settles.
inline std::vector<float> Tones(size_t n, double phase)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i);
        x[i] = static_cast<float>(0.4 * std::sin(0.01 * t + phase) + 0.3 * std::sin(0.37 * t) +
                                  0.2 * std::sin(2.1 * t + phase));
    }
    return x;
}

}  // namespace Bench
