#include "dsp/crossover/OversampledFilterbank.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "dsp/crossover/KaiserWindow.h"
#include "platform/vmath/VMath.h"

namespace DSP {
namespace {

constexpr double kKaiserBeta = 14.0;

}  // namespace

OversampledFilterbank::OversampledFilterbank() = default;
OversampledFilterbank::~OversampledFilterbank() = default;

bool OversampledFilterbank::SetFrame(uint32_t frameSize, uint32_t hop, int windowKind)
{
    if (frameSize < 2 || !std::has_single_bit(frameSize) || hop < 1 || hop > frameSize)
        return false;
    if (windowKind != kHann && windowKind != kSincHannKaiser)
        return false;
    if (frameSize != frameSize_ || !fft_) {
        const int order = std::countr_zero(frameSize);
        std::unique_ptr<VMath::RealFFTSetup> fft =
            VMath::RealFFTSetup::Create(order, VMath::kFFTDivInverseByN, VMath::kAlgHintFast);
        if (!fft)
            return false;
        fftWork_.assign(static_cast<size_t>(fft->WorkBufferSize()), 0);
        fft_ = std::move(fft);
    }
    frameSize_ = frameSize;
    hop_ = hop;
    time_.assign(frameSize, 0.0f);
    MakeWindows(windowKind);
    if (channelCount_ > 0)
        Prepare();
    return true;
}

void OversampledFilterbank::MakeWindows(int windowKind)
{
    const uint32_t n = frameSize_;
    const double pi = std::numbers::pi;
    analysis_.assign(n, 0.0f);
    synthesis_.assign(n, 0.0f);
    const double toHop = static_cast<double>(hop_) / (0.5 * n);
    for (uint32_t i = 0; i < n; ++i) {
        const double t = i + 0.5;
        const double hann = 0.5 - 0.5 * std::cos(2.0 * pi * t / n);
        if (windowKind == kHann) {
            analysis_[i] = static_cast<float>(hann);
            synthesis_[i] = static_cast<float>(hann);
        } else {
            const double u = (t - 0.5 * (n - 1.0)) * 4.0 * pi / n;
            analysis_[i] = static_cast<float>(u == 0.0 ? hann : hann * std::sin(u) / u);
        }
    }
    if (windowKind == kSincHannKaiser) {
        std::fill(synthesis_.begin(), synthesis_.end(), 1.0f);
        ApplyKaiserWindow(synthesis_.data(), static_cast<int>(n), kKaiserBeta, 1);
        for (float& w : synthesis_)
            w = static_cast<float>(w * toHop);
    }
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i)
        sum += static_cast<double>(analysis_[i]) * synthesis_[i];
    const double toHalf = sum != 0.0 ? 0.5 * n / sum : 1.0;
    for (uint32_t i = 0; i < n; ++i) {
        analysis_[i] = static_cast<float>(analysis_[i] * toHalf);
        synthesis_[i] = static_cast<float>(synthesis_[i] * toHop);
    }
}

void OversampledFilterbank::Prepare()
{
    if (frameSize_ == 0)
        return;
    const uint32_t overlap = GetOverlap();
    history_.assign(channelCount_, std::vector<float>(overlap, 0.0f));
    overlap_.assign(channelCount_, std::vector<float>(overlap, 0.0f));
    const uint32_t bins = frameSize_ / 2 + 1;
    lowerEdges_.resize(bins);
    upperEdges_.resize(bins);
    const double binWidth = static_cast<double>(sampleRate_) / frameSize_;
    for (uint32_t k = 0; k < bins; ++k) {
        lowerEdges_[k] = static_cast<float>((k - 0.5) * binWidth);
        upperEdges_[k] = static_cast<float>((k + 0.5) * binWidth);
    }
    lowerEdges_[0] = 0.0f;
    upperEdges_[bins - 1] = static_cast<float>(0.5 * sampleRate_);
    latency_ = overlap;
}

void OversampledFilterbank::Reset()
{
    for (auto& samples : history_)
        std::fill(samples.begin(), samples.end(), 0.0f);
    for (auto& samples : overlap_)
        std::fill(samples.begin(), samples.end(), 0.0f);
}

void OversampledFilterbank::Analyze(const float* const* inputs, uint32_t n, float* const* frames)
{
    if (!fft_ || n == 0)
        return;
    const int64_t size = frameSize_;
    const int64_t overlap = GetOverlap();
    const uint32_t count = n / hop_;
    const uint32_t channels = std::min<uint32_t>(channelCount_, static_cast<uint32_t>(history_.size()));
    for (uint32_t c = 0; c < channels; ++c) {
        const float* input = inputs[c];
        std::vector<float>& history = history_[c];
        for (uint32_t j = 0; j < count; ++j) {
            // Positions below 0 are the history's: position -m is history[overlap - m].
            const int64_t start = static_cast<int64_t>(j + 1) * hop_ - size;
            const int64_t fromHistory = std::clamp<int64_t>(-start, 0, size);
            for (int64_t i = 0; i < fromHistory; ++i)
                time_[i] = history[overlap + start + i] * analysis_[i];
            for (int64_t i = fromHistory; i < size; ++i)
                time_[i] = input[start + i] * analysis_[i];
            fft_->ForwardToCCS(time_.data(), frames[c] + static_cast<size_t>(j) * FrameStride(), fftWork_.data());
        }
        if (overlap == 0)
            continue;
        if (n < overlap) {
            VMath::Move32f(history.data() + n, history.data(), static_cast<int>(overlap - n));
            VMath::Copy32f(input, history.data() + (overlap - n), static_cast<int>(n));
        } else {
            VMath::Copy32f(input + (n - overlap), history.data(), static_cast<int>(overlap));
        }
    }
}

void OversampledFilterbank::Synthesize(const float* const* frames, uint32_t n, float* const* outputs)
{
    if (!fft_ || n == 0)
        return;
    const uint32_t size = frameSize_;
    const uint32_t overlap = GetOverlap();
    const uint32_t count = n / hop_;
    const uint32_t channels = std::min<uint32_t>(channelCount_, static_cast<uint32_t>(overlap_.size()));
    for (uint32_t c = 0; c < channels; ++c) {
        float* output = outputs[c];
        float* pending = overlap_[c].data();
        const uint32_t k = std::min(n, overlap);
        VMath::Copy32f(pending, output, static_cast<int>(k));
        VMath::Zero32f(output + k, static_cast<int>(n - k));
        if (n < overlap)
            VMath::Move32f(pending + n, pending, static_cast<int>(overlap - n));
        VMath::Zero32f(pending + (overlap - k), static_cast<int>(k));
        for (uint32_t j = 0; j < count; ++j) {
            fft_->InverseFromCCS(frames[c] + static_cast<size_t>(j) * FrameStride(), time_.data(), fftWork_.data());
            const uint32_t e = j * hop_;
            const uint32_t m = std::min(n - e, size);
            float* out = output + e;
            for (uint32_t i = 0; i < m; ++i)
                out[i] += time_[i] * synthesis_[i];
            // What runs past the block waits in the overlap buffer for the next one.
            for (uint32_t i = m; i < size; ++i)
                pending[i - m] += time_[i] * synthesis_[i];
        }
    }
}

}  // namespace DSP
