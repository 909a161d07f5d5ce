/*
 * Cuts blocks of samples into overlapping windowed spectra and adds spectra back up into a signal.
 * SetFrame must succeed before either direction does anything; it builds the transform and windows
 * and, once there are channels, has Prepare size the buffers. Analyze keeps the end of its input
 * in history_ and Synthesize keeps its unfinished output in overlap_, which joins consecutive
 * blocks. Both work in time_ and fftWork_, so they must not run at the same time on one object.
 */
#include "dsp/crossover/OversampledFilterbank.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <tuple>

#include "dsp/crossover/KaiserWindow.h"
#include "dsp/framework/SharedTable.h"
#include "platform/vmath/VMath.h"

namespace DSP {
namespace {

constexpr double kKaiserBeta = 14.0;

// The analysis and synthesis windows of a frame of n with hop `hop`.
OversampledFilterbank::Windows MakeWindows(uint32_t n, uint32_t hop, int windowKind)
{
    OversampledFilterbank::Windows windows;
    std::vector<float>& analysis = windows.analysis;
    std::vector<float>& synthesis = windows.synthesis;
    const double pi = std::numbers::pi;
    analysis.assign(n, 0.0f);
    synthesis.assign(n, 0.0f);
    const double toHop = static_cast<double>(hop) / (0.5 * n);
    for (uint32_t i = 0; i < n; ++i) {
        // The half-sample offset makes the Hann window symmetric, with no zero at either end.
        const double t = i + 0.5;
        const double hann = 0.5 - 0.5 * std::cos(2.0 * pi * t / n);
        if (windowKind == OversampledFilterbank::kHann) {
            analysis[i] = static_cast<float>(hann);
            synthesis[i] = static_cast<float>(hann);
        } else {
            const double u = (t - 0.5 * (n - 1.0)) * 4.0 * pi / n;
            // At i = n / 2 - 1, u is exactly 0 and sin(u) / u would be 0 / 0; its limit is 1,
            // which leaves the Hann value.
            analysis[i] = static_cast<float>(u == 0.0 ? hann : hann * std::sin(u) / u);
        }
    }
    if (windowKind == OversampledFilterbank::kSincHannKaiser) {
        std::fill(synthesis.begin(), synthesis.end(), 1.0f);
        ApplyKaiserWindow(synthesis.data(), static_cast<int>(n), kKaiserBeta, 1);
        for (float& w : synthesis)
            w = static_cast<float>(w * toHop);
    }
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i)
        sum += static_cast<double>(analysis[i]) * synthesis[i];
    // Brings the sum of the window products to n / 2, and toHop then turns that into the hop: for
    // n = 1024 and hop 256, 512 x 0.5 = 256. Frames one hop apart therefore overlap-add to a gain
    // of 1 on average. Any constant factor already in the synthesis window cancels here.
    const double toHalf = sum != 0.0 ? 0.5 * n / sum : 1.0;
    for (uint32_t i = 0; i < n; ++i) {
        analysis[i] = static_cast<float>(analysis[i] * toHalf);
        synthesis[i] = static_cast<float>(synthesis[i] * toHop);
    }
    return windows;
}

}  // namespace

OversampledFilterbank::OversampledFilterbank() = default;
OversampledFilterbank::~OversampledFilterbank() = default;

bool OversampledFilterbank::SetFrame(uint32_t frameSize, uint32_t hop, int windowKind)
{
    // Every refusal comes before the members change, so a false return leaves the previous set-up
    // in place.
    if (frameSize < 2 || !std::has_single_bit(frameSize) || hop < 1 || hop > frameSize)
        return false;
    if (windowKind != kHann && windowKind != kSincHannKaiser)
        return false;
    if (frameSize != frameSize_ || !fft_) {
        // For a power of two the trailing zeros are its base-2 logarithm: 1024 gives 10.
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
    // The key holds everything MakeWindows depends on; a new input to the windows has to join it.
    windows_ = SharedTable<Windows>(std::make_tuple(frameSize, hop, windowKind),
                                    [&] { return MakeWindows(frameSize, hop, windowKind); });
    if (channelCount_ > 0)
        Prepare();
    return true;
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
    // The outer bins would reach half a bin beyond the range, so their edges are pinned to 0 and
    // Nyquist. At 48000 Hz and 1024 samples, bin 1 spans 23.4375 to 70.3125 Hz.
    lowerEdges_[0] = 0.0f;
    upperEdges_[bins - 1] = static_cast<float>(0.5 * sampleRate_);
    // Frame j reads input from (j + 1) * hop - size but is written from j * hop, so the output
    // trails by size - hop samples.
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
    // One frame per full hop: n has to be a multiple of the hop, or the frames of consecutive
    // blocks are no longer evenly spaced.
    const uint32_t count = n / hop_;
    const uint32_t channels = std::min<uint32_t>(channelCount_, static_cast<uint32_t>(history_.size()));
    const float* analysis = windows_->analysis.data();
    for (uint32_t c = 0; c < channels; ++c) {
        const float* input = inputs[c];
        std::vector<float>& history = history_[c];
        for (uint32_t j = 0; j < count; ++j) {
            // Positions below 0 are the history's: position -m is history[overlap - m].
            const int64_t start = static_cast<int64_t>(j + 1) * hop_ - size;
            // With size 8 and hop 2, frame 0 starts at -6 and takes 6 samples from the history and
            // 2 from the input; frame 3 starts at 0 and needs no history.
            const int64_t fromHistory = std::clamp<int64_t>(-start, 0, size);
            for (int64_t i = 0; i < fromHistory; ++i)
                time_[i] = history[overlap + start + i] * analysis[i];
            for (int64_t i = fromHistory; i < size; ++i)
                time_[i] = input[start + i] * analysis[i];
            fft_->ForwardToCCS(time_.data(), frames[c] + static_cast<size_t>(j) * FrameStride(), fftWork_.data());
        }
        if (overlap == 0)
            continue;
        // The history moves on only after the frames have read it. With an overlap of 6 and n = 2,
        // the newest 4 samples slide to the front and the 2 new ones follow.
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
    const float* synthesis = windows_->synthesis.data();
    for (uint32_t c = 0; c < channels; ++c) {
        float* output = outputs[c];
        float* pending = overlap_[c].data();
        // The tail of earlier blocks has to be copied out and shifted before new frames are added.
        // With an overlap of 6 and n = 4, 4 samples go out, 2 move to the front and the last 4
        // become zero.
        const uint32_t k = std::min(n, overlap);
        VMath::Copy32f(pending, output, static_cast<int>(k));
        VMath::Zero32f(output + k, static_cast<int>(n - k));
        if (n < overlap)
            VMath::Move32f(pending + n, pending, static_cast<int>(overlap - n));
        VMath::Zero32f(pending + (overlap - k), static_cast<int>(k));
        for (uint32_t j = 0; j < count; ++j) {
            fft_->InverseFromCCS(frames[c] + static_cast<size_t>(j) * FrameStride(), time_.data(), fftWork_.data());
            const uint32_t e = j * hop_;
            // The part of the frame inside this block: with n = 4, hop 2 and size 8, frame 1
            // starts at 2, adds 2 samples here and leaves 6 in pending, where index 0 is the next
            // block's first sample.
            const uint32_t m = std::min(n - e, size);
            float* out = output + e;
            for (uint32_t i = 0; i < m; ++i)
                out[i] += time_[i] * synthesis[i];
            // What runs past the block waits in the overlap buffer for the next one.
            for (uint32_t i = m; i < size; ++i)
                pending[i - m] += time_[i] * synthesis[i];
        }
    }
}

}  // namespace DSP
