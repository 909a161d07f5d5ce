#include "dsp/meter/PhaseMeter.h"

#include <algorithm>
#include <cmath>

namespace DSP {
namespace Meter {
namespace Phase {
namespace {

// Inputs below this count as silence, and averages below the squared floors are flushed to 0, so
// that the averages of a decaying signal never run into denormals.
constexpr float kSampleFloor = 1e-12f;
constexpr float kAverageFloor = 1e-20f;
constexpr double kBalanceFloor = 1e-30;
// Below this RMS a channel has no meaningful phase: the correlation is 0.
constexpr float kRmsFloor = 1e-4f;

float Flushed(float x)
{
    return std::fabs(x) < kSampleFloor ? 0.0f : x;
}

}  // namespace

Phase::Phase(ElementHost* host, float sampleRate, ChannelConfig config, String name, bool smoothStream)
    : ElementDispatcher(host, std::move(name), sampleRate, config, 0, 0, 1), smoothStream_(smoothStream),
      channels_(GetNumChannels())
{
    pairStats_.assign(size_t{channels_} * channels_, PairStats{});
    decimatedValues_.reserve(host->GetMaxBlockSize());
    if (smoothStream_)
        sampleValues_.reserve(host->GetMaxBlockSize());
    AddBoolParam(0, "PhaseMeter Enable Balance Meter", true, &balanceEnabled_);
    AddBoolParam(1, "PhaseMeter Enable Correlation Meter", true, &correlationEnabled_);
    AddBoolParam(2, "PhaseMeter Enable Correlation Trace Meter", true, &traceEnabled_);
    FinishParamRegistration();
    const double fs = sampleRate;
    alpha_ = static_cast<float>(1.0 - std::exp(-1.0 / (0.05 * fs)));
    decimation_ = static_cast<uint32_t>(std::lround(fs / 50.0));
    balanceAverages_.Configure(2, 0.03f, sampleRate, 0.0);
}

Phase::~Phase() = default;

// Only the balance state starts over; the correlation statistics run on.
void Phase::OnReset()
{
    balanceAverages_.Reset();
    balance_ = 0.0f;
}

bool Phase::IsMainPair(unsigned r, unsigned c) const
{
    return (channels_ == 2 && r == 0 && c == 1) || (channels_ == 1 && r == 0 && c == 0);
}

void Phase::ProcessInPlace(unsigned frames, float* const* channels)
{
    if (correlationEnabled_) {
        for (unsigned r = 0; r < channels_; ++r) {
            for (unsigned c = r; c < channels_; ++c)
                ProcessPair(frames, channels, r, c);
        }
    }
    if (balanceEnabled_)
        ProcessBalance(frames, channels);
}

void Phase::ProcessPair(unsigned frames, const float* const* channels, unsigned r, unsigned c)
{
    decimatedValues_.clear();
    sampleValues_.clear();
    const bool main = IsMainPair(r, c);
    const bool collectSamples = smoothStream_ && main;
    PairStats& stats = pairStats_[r * channels_ + c];
    const float* first = channels[r];
    const float* second = channels[c];
    for (unsigned i = 0; i < frames; ++i) {
        const float b = Flushed(first[i]);
        const float a = Flushed(second[i]);
        stats.meanSquareR += alpha_ * (b * b - stats.meanSquareR);
        if (stats.meanSquareR < kAverageFloor)
            stats.meanSquareR = 0.0f;
        stats.meanSquareC += alpha_ * (a * a - stats.meanSquareC);
        if (stats.meanSquareC < kAverageFloor)
            stats.meanSquareC = 0.0f;
        stats.meanProduct += alpha_ * (a * b - stats.meanProduct);
        if (std::fabs(stats.meanProduct) < kAverageFloor)
            stats.meanProduct = 0.0f;
        const float rmsC = std::sqrt(stats.meanSquareC);
        const float rmsR = std::sqrt(stats.meanSquareR);
        const float rho = rmsC > kRmsFloor && rmsR > kRmsFloor ? stats.meanProduct / (rmsC * rmsR) : 0.0f;
        if (collectSamples && sampleValues_.size() < sampleValues_.capacity())
            sampleValues_.push_back(rho);
        ++stats.counter;
        if (stats.counter >= decimation_ || stats.counter == 0) {
            stats.counter = 0;
            if (decimatedValues_.size() < decimatedValues_.capacity())
                decimatedValues_.push_back(rho);
        }
    }
}

void Phase::ProcessBalance(unsigned frames, const float* const* channels)
{
    if (channels_ <= 1) {
        balance_ = 0.0f;
        return;
    }
    RunningExp<double>& left = balanceAverages_[0];
    RunningExp<double>& right = balanceAverages_[1];
    float maxLeft = 0.0f;
    float maxRight = 0.0f;
    for (unsigned i = 0; i < frames; ++i) {
        const double xL = channels[0][i];
        const double xR = channels[1][i];
        left.Update(xL * xL);
        if (left.current < kBalanceFloor)
            left.current = 0.0;
        right.Update(xR * xR);
        if (right.current < kBalanceFloor)
            right.current = 0.0;
        maxLeft = std::max(maxLeft, static_cast<float>(left.current));
        maxRight = std::max(maxRight, static_cast<float>(right.current));
    }
    const float rmsLeft = std::sqrt(maxLeft);
    const float rmsRight = std::sqrt(maxRight);
    balance_ = (rmsRight - rmsLeft) / (std::fabs(rmsRight) + std::fabs(rmsLeft) + 1e-5f);
}

}  // namespace Phase
}  // namespace Meter
}  // namespace DSP
