#pragma once

#include <random>
#include <vector>

namespace DSPTest {

// n uniformly distributed values in [-1, 1), the same for the same seed: a broadband signal
// whose faults do not hide in symmetry.
template <typename T = float>
std::vector<T> Noise(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<T> value(T(-1), T(1));
    std::vector<T> x(n);
    for (T& v : x)
        v = value(random);
    return x;
}

}  // namespace DSPTest
