#include "dsp/meter/WeightingFilters.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <compare>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>

#include "dsp/crossover/Fir.h"

namespace DSP {
namespace Meter {
namespace {

constexpr double kPi = std::numbers::pi;
// The FFT size of the minimum-phase designs: eight times the impulse length, so that the
// cepstrum's time aliasing stays far below the fit's accuracy.
constexpr uint32_t kDesignFFTSize = 131072;
constexpr float kFitWindow = 9.0f;

// The ITU-R 468 curve: frequency (Hz) and weighting (dB) of its table points.
struct CurvePoint {
    double frequency;
    double gain;
};
constexpr CurvePoint kItu468[] = {
    {31.5, -29.9}, {63, -23.9},  {100, -19.8}, {200, -13.8},  {400, -7.8},    {800, -1.9},    {1000, 0.0},
    {2000, 5.6},   {3150, 9.0},  {4000, 10.5}, {5000, 11.7},  {6300, 12.2},   {7100, 12.0},   {8000, 11.4},
    {9000, 10.1},  {10000, 8.1}, {12500, 0.0}, {14000, -5.3}, {16000, -11.7}, {20000, -22.2}, {31500, -42.7},
};
constexpr int kItu468Points = static_cast<int>(std::size(kItu468));
// The table is 0 dB at 1 kHz; the meter's reference is 2 kHz.
constexpr double kItu468Offset = -5.6;

// The curve is interpolated in dB over ln(f + 10); where the argument is next to zero the
// logarithm is pinned far down instead of diverging.
double LogFrequency(double frequency)
{
    const double x = frequency + 10.0;
    return std::fabs(x) < 1e-36 ? -1e35 : std::log(x);
}

std::vector<double> ShelfStage(double fs)
{
    if (fs / 2.0 < 1490.0)
        return {1, 0, 0, 1, 0, 0};
    const double v = std::pow(10.0, 0.101);
    const double w = 2.0 * kPi * 1490.0 / fs;
    const double s = std::sin(w);
    const double c = std::cos(w);
    const double a = s * std::sqrt((v * v + 1.0) / 0.99 - (v - 1.0) * (v - 1.0));
    const double d = (v + 1.0) - (v - 1.0) * c + a;
    return {v * ((v + 1.0) + (v - 1.0) * c + a) / d, -2.0 * v * ((v - 1.0) + (v + 1.0) * c) / d,
            v * ((v + 1.0) + (v - 1.0) * c - a) / d, 1.0,
            2.0 * ((v - 1.0) - (v + 1.0) * c) / d,   ((v + 1.0) - (v - 1.0) * c - a) / d};
}

std::vector<double> HighPassStage(double fs)
{
    // Below the corner's rate the stage passes nothing rather than a meaningless filter.
    if (fs / 2.0 < 38.0)
        return {0, 0, 0, 1, 0, 0};
    const double w = 2.0 * kPi * 38.0 / fs;
    const double s = std::sin(w);
    const double c = std::cos(w);
    const double b0 = (1.0 + c) / 2.0 / (1.0 + s);
    return {b0, -(1.0 + c) / (1.0 + s), b0, 1.0, -2.0 * c / (1.0 + s), (1.0 - s) / (1.0 + s)};
}

std::vector<float> TargetGrid(double fs, double (*target)(double))
{
    std::vector<float> magnitudes(kWeightingGridPoints);
    for (uint32_t k = 0; k < kWeightingGridPoints; ++k)
        magnitudes[k] = static_cast<float>(target(k * fs / (2.0 * (kWeightingGridPoints - 1))));
    return magnitudes;
}

}  // namespace

double AWeightingTarget(double frequency)
{
    const double f2 = frequency * frequency;
    return std::pow(10.0, 0.1) * 1.4884e8 * f2 * f2 /
           ((f2 + 424.36) * std::sqrt((f2 + 11599.29) * (f2 + 544496.41)) * (f2 + 1.4884e8));
}

double Itu468Target(double frequency)
{
    int j = 1;
    while (j < kItu468Points - 1 && !(kItu468[j].frequency > frequency))
        ++j;
    // At or above the second-to-last point the last segment is extrapolated.
    if (frequency >= kItu468[kItu468Points - 2].frequency)
        j = kItu468Points - 1;
    const CurvePoint& lo = kItu468[j - 1];
    const CurvePoint& hi = kItu468[j];
    const double x = LogFrequency(frequency);
    const double x0 = LogFrequency(lo.frequency);
    const double x1 = LogFrequency(hi.frequency);
    const double db = lo.gain + (hi.gain - lo.gain) * (x - x0) / (x1 - x0) + kItu468Offset;
    return db < -400.0 ? 0.0 : std::pow(10.0, db / 20.0);
}

void FitIirToMagnitude(const float* magnitudes, float beta, double* out, Fir* designer)
{
    std::unique_ptr<Fir> own;
    if (designer == nullptr) {
        own = std::make_unique<Fir>(kDesignFFTSize);
        designer = own.get();
    }
    constexpr int kLength = static_cast<int>(kWeightingImpulseLength);
    constexpr int kOrder = static_cast<int>(kWeightingOrder);
    std::vector<float> kernel(kWeightingImpulseLength);
    designer->MakeMinimumPhaseKernel(magnitudes, kWeightingImpulseLength, beta, kernel.data(), kDesignFFTSize);
    std::vector<double> h(kernel.begin(), kernel.end());
    h[kLength - 1] = 0.0;
    // Magnitudes that are not numbers give a response that is none either, and the decomposition
    // does not survive NaNs: such a curve gets the filter that passes nothing.
    if (!std::all_of(h.begin(), h.end(), [](double v) { return std::isfinite(v); })) {
        std::fill(out, out + kWeightingCoefficients, 0.0);
        out[kOrder + 1] = 1.0;
        return;
    }

    // The predictor of h[n] from its 12 predecessors over n = 13 .. 16382, by least squares.
    constexpr int kFirstRow = kOrder + 1;
    const int rows = kLength - 1 - kFirstRow;
    Eigen::MatrixXd a(rows, kOrder);
    Eigen::VectorXd b(rows);
    for (int row = 0; row < rows; ++row) {
        const int n = kFirstRow + row;
        b(row) = h[static_cast<size_t>(n)];
        for (int j = 1; j <= kOrder; ++j)
            a(row, j - 1) = h[static_cast<size_t>(n - j)];
    }
    const Eigen::VectorXd p = a.jacobiSvd(Eigen::ComputeThinU | Eigen::ComputeThinV).solve(b);

    for (int n = 0; n <= kOrder; ++n) {
        double residual = h[static_cast<size_t>(n)];
        for (int j = 1; j <= n; ++j)
            residual -= p(j - 1) * h[static_cast<size_t>(n - j)];
        out[n] = residual;
    }
    out[kOrder + 1] = 1.0;
    for (int j = 1; j <= kOrder; ++j)
        out[kOrder + 1 + j] = -p(j - 1);
}

void DesignWeightingFilters(WeightingFilters& set, float sampleRate)
{
    const double fs = sampleRate;
    set.order = kWeightingOrder;
    set.impulseLength = kWeightingImpulseLength;
    set.aWeighting.assign(kWeightingCoefficients, 0.0);
    set.itu468.assign(kWeightingCoefficients, 0.0);
    // A rate that is no rate lies outside every stage's range: identity shelf, silent filters.
    if (!(std::isfinite(fs) && fs > 0.0)) {
        set.kShelf = {1, 0, 0, 1, 0, 0};
        set.kHighPass = {0, 0, 0, 1, 0, 0};
        set.aWeighting[kWeightingOrder + 1] = 1.0;
        set.itu468[kWeightingOrder + 1] = 1.0;
        return;
    }
    set.kShelf = ShelfStage(fs);
    set.kHighPass = HighPassStage(fs);
    Fir designer(kDesignFFTSize);
    FitIirToMagnitude(TargetGrid(fs, AWeightingTarget).data(), kFitWindow, set.aWeighting.data(), &designer);
    FitIirToMagnitude(TargetGrid(fs, Itu468Target).data(), kFitWindow, set.itu468.data(), &designer);
}

// Rates are keys by their exact value in the IEEE total order, so that even a NaN rate is one key of
// its own: under operator< a NaN would be equivalent to every key and find another rate's set.
struct ExactRateOrder {
    bool operator()(float a, float b) const { return std::strong_order(a, b) < 0; }
};

const WeightingFilters& GetWeightingFilters(float sampleRate)
{
    // Built on first use and never freed before exit: meters keep pointers into the sets.
    static std::mutex mutex;
    static std::map<float, std::unique_ptr<WeightingFilters>, ExactRateOrder> cache;
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<WeightingFilters>& entry = cache[sampleRate];
    if (!entry) {
        entry = std::make_unique<WeightingFilters>();
        DesignWeightingFilters(*entry, sampleRate);
    }
    return *entry;
}

}  // namespace Meter
}  // namespace DSP
