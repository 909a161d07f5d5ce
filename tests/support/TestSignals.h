#pragma once

#include <cmath>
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

// n values of pink noise (-3 dB per octave) with the given RMS: seeded Gaussian white noise
// through Paul Kellet's sum of seven one-pole filters, made here and not by anything under test,
// so that it can stand for material from outside.
inline std::vector<float> PinkNoise(std::size_t n, unsigned seed, double rms = 0.05)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> white(0.0, 1.0);
    double b[7] = {};
    std::vector<double> pink(n);
    double energy = 0.0;
    for (double& p : pink) {
        const double w = white(random);
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        p = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
        energy += p * p;
    }
    const double scale = n > 0 && energy > 0.0 ? rms / std::sqrt(energy / static_cast<double>(n)) : 0.0;
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(pink[i] * scale);
    return x;
}

}  // namespace DSPTest
