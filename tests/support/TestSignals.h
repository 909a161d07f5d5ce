#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace DSPTest {

// n values of uniform white noise in [-amplitude, amplitude): a broadband signal whose faults do
// not hide in symmetry. The same seed gives the same samples within a build (the distribution's
// algorithm is the standard library's), so tests compare within a run.
template <typename T = float>
std::vector<T> Noise(std::size_t n, unsigned seed, T amplitude = T(1))
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<T> value(-amplitude, amplitude);
    std::vector<T> x(n);
    for (T& v : x)
        v = value(random);
    return x;
}

}  // namespace DSPTest
