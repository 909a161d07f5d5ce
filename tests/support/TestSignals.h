#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace DSPTest {

// Uniform white noise in [-amplitude, amplitude]; the same seed gives the same samples within a
// build (the distribution's algorithm is the standard library's), so tests compare within a run.
inline std::vector<float> Noise(std::size_t count, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-amplitude, amplitude);
    std::vector<float> samples(count);
    for (float& s : samples)
        s = distribution(generator);
    return samples;
}

}  // namespace DSPTest
