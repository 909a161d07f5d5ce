#pragma once

#include <cmath>
#include <cstddef>
#include <random>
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

// n uniform values in [low, high), the same for the same seed.
inline std::vector<float> Noise(size_t n, unsigned seed, float low = -1.0f, float high = 1.0f)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> value(low, high);
    std::vector<float> x(n);
    for (float& v : x)
        v = value(generator);
    return x;
}

// Stereo noise in [-0.8, 0.8), as two channels and interleaved, for a meter and a reference
// library that reads interleaved frames.
struct StereoNoise {
    explicit StereoNoise(size_t frames) : left(Noise(frames, 1, -0.8f, 0.8f)), right(Noise(frames, 2, -0.8f, 0.8f))
    {
        interleaved.reserve(2 * frames);
        for (size_t i = 0; i < frames; ++i) {
            interleaved.push_back(left[i]);
            interleaved.push_back(right[i]);
        }
    }
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> interleaved;
};

}  // namespace Bench
