#include "dsp/crossover/CrossoverAdaptation.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

#include "dsp/crossover/CrossOver.h"

namespace DSP::CrossoverAdaptation {

namespace {

// The shortest frame that still resolves the lowest search range (70 Hz) into a few bins.
constexpr double kFrameSeconds = 0.14;
constexpr double kTiltStartHz = 800.0;
// Analysed audio after which the owner may consider the result settled.
constexpr double kIdleSeconds = 6.0;
// Mean power per sample and channel below which a block is silence and not a frame.
constexpr double kSilentPower = 1e-8;
constexpr unsigned kMaxSearchedCutoffs = 3;

struct SearchRange {
    float lo;
    float hi;
    float width;
};

// By cut-off count K (row K - 1), per cut-off: range and smoothing width in Hz.
constexpr SearchRange kRanges[kMaxSearchedCutoffs][kMaxSearchedCutoffs] = {
    {{250.0f, 5000.0f, 100.0f}, {}, {}},
    {{80.0f, 250.0f, 20.0f}, {3000.0f, 6000.0f, 100.0f}, {}},
    {{70.0f, 200.0f, 10.0f}, {600.0f, 4000.0f, 70.0f}, {5000.0f, 12000.0f, 200.0f}},
};

uint32_t NearestBin(double hz, uint32_t frameSize, double sampleRate)
{
    return static_cast<uint32_t>(std::floor(frameSize * hz / sampleRate + 0.5));
}

}  // namespace

void SmoothWithHannWindow(const float* src, float* dst, uint32_t m, uint32_t h)
{
    if (m <= 2 || h == 0) {
        std::memmove(dst, src, m * sizeof(float));
        return;
    }
    h = std::min(h, m / 2 - 1);
    // A window of one sample would weigh it twice: too short to smooth, so copied.
    if (h == 0) {
        std::memmove(dst, src, m * sizeof(float));
        return;
    }
    const auto count = static_cast<int64_t>(m);
    const auto half = static_cast<int64_t>(h);
    // Mirrored about the half-sample points; h < m / 2 keeps every index inside once mirrored.
    auto at = [src, count](int64_t i) {
        if (i < 0)
            i = -1 - i;
        else if (i >= count)
            i = 2 * count - 1 - i;
        return static_cast<double>(src[i]);
    };
    const double w = 2.0 * static_cast<double>(h) + 1.0;
    const double theta = 2.0 * std::numbers::pi / w;
    // plain = sum of the window's samples, rotated = sum of x[i + k] e^{j theta k}; moving the
    // window one sample on rotates the sum by e^{-j theta}, and e^{j theta (h + 1)} = e^{-j theta h}.
    double plain = 0.0;
    std::complex<double> rotated = 0.0;
    for (int64_t k = -half; k <= half; ++k) {
        plain += at(k);
        rotated += at(k) * std::polar(1.0, theta * static_cast<double>(k));
    }
    const std::complex<double> step = std::polar(1.0, -theta);
    const std::complex<double> edge = std::polar(1.0, -theta * static_cast<double>(h));
    for (int64_t i = 0; i < count; ++i) {
        dst[i] = static_cast<float>((plain + rotated.real()) / w);
        const double entering = at(i + half + 1);
        const double leaving = at(i - half);
        plain += entering - leaving;
        rotated = step * (rotated + (entering - leaving) * edge);
    }
}

CrossoverAdaptation::CrossoverAdaptation(ElementHost* host, float sampleRate, ChannelConfig config,
                                         std::shared_ptr<DSP::CrossOver::CrossOver> crossover, unsigned bandCount)
    : ElementDispatcher(host, "CrossoverAdaptation", sampleRate, config), crossover_(std::move(crossover)),
      bandCount_(std::max(bandCount, 1u))
{
    learned_.assign(bandCount_ - 1, 0.0f);
    AddBoolParam(kEnable, "Enable", false, &enabled_, &CrossoverAdaptation::OnEnableChanged).SetAttribute(2);
    AddFloatParam(kGlidingTime, "Gliding time", {0.5f, 10.0f}, 4.0f, &glidingTime_);
    const unsigned defaultCount = crossover_ ? crossover_->Values(kDSPSide).bandCount - 1 : bandCount_;
    AddEnumParam(kNumCutoffs, "Num Cutoffs", {0u, bandCount_}, std::min(defaultCount, bandCount_), nullptr,
                 &cutoffCountParam_, &CrossoverAdaptation::OnCutoffCountChanged)
        .SetAttribute(2);
    FinishParamRegistration();
    Prepare();
}

CrossoverAdaptation::~CrossoverAdaptation() = default;

void CrossoverAdaptation::Prepare()
{
    const double rate = GetSampleRate();
    frameSize_ = 8;
    while (kFrameSeconds * rate > frameSize_)
        frameSize_ *= 2;
    binCount_ = frameSize_ / 2 + 1;
    const unsigned channels = GetNumChannels();

    filterbank_.SetChannelCount(channels);
    filterbank_.SetSampleRate(static_cast<int>(std::lround(rate)));
    filterbank_.Reset();
    filterbank_.SetFrame(frameSize_, frameSize_ / 2, OversampledFilterbank::kHann);

    frameCount_ = 0;
    // Idle while disabled, so an editor polling before the first switch-on sees a settled state.
    idle_.store(!enabled_, std::memory_order_release);
    frames_.assign(channels, std::vector<float>(frameSize_ + 2, 0.0f));
    framePointers_.resize(channels);
    for (unsigned c = 0; c < channels; ++c)
        framePointers_[c] = frames_[c].data();
    power_.assign(binCount_, 0.0);
    average_.assign(binCount_, 0.0f);
    smoothed_.assign(binCount_, 0.0f);

    tiltStart_ = std::max(NearestBin(kTiltStartHz, frameSize_, rate), 1u);
    weighting_.resize(binCount_);
    for (uint32_t k = 0; k < binCount_; ++k)
        weighting_[k] = k < tiltStart_ ? 1.0f : static_cast<float>(k) / static_cast<float>(tiltStart_);
    // With one band there is no cut-off to search, whatever the parameters say later: the element
    // never analyses, so it takes the host's blocks as they come instead of gathering hops that
    // nothing reads.
    SetFixedBlockSize(bandCount_ > 1 ? GetHop() : 0);
}

unsigned CrossoverAdaptation::GetCutoffCount() const
{
    const unsigned count = crossover_ ? crossover_->Values(kDSPSide).bandCount - 1 : cutoffCountParam_;
    return std::min({count, bandCount_ - 1, kMaxSearchedCutoffs});
}

double CrossoverAdaptation::GetGlideFactor() const
{
    return 1.0 + 4.0 * (GetHop() / static_cast<double>(GetSampleRate())) / glidingTime_;
}

void CrossoverAdaptation::LoadCrossoverCutoffs()
{
    const DSP::CrossOver::CrossOverValues values = crossover_->Values(kDSPSide);
    const unsigned count = GetCutoffCount();
    for (unsigned i = 0; i < count; ++i)
        learned_[i] = values.cutoffs[i];
}

void CrossoverAdaptation::Restart()
{
    filterbank_.Reset();
    std::fill(power_.begin(), power_.end(), 0.0);
    if (crossover_)
        LoadCrossoverCutoffs();
    frameCount_ = 0;
    idle_.store(!enabled_, std::memory_order_release);
    hasResult_ = false;
}

void CrossoverAdaptation::OnEnableChanged(bool enabled)
{
    if (enabled)
        Restart();
    idle_.store(!enabled, std::memory_order_release);
}

void CrossoverAdaptation::OnCutoffCountChanged(unsigned)
{
    Restart();
}

void CrossoverAdaptation::ProcessInPlace(unsigned frames, float* const* channels)
{
    const unsigned count = GetCutoffCount();
    if (!enabled_ || !crossover_ || count == 0 || frames != GetHop())
        return;
    const double rate = GetSampleRate();
    filterbank_.Analyze(channels, frames, framePointers_.data());
    ++frameCount_;
    if (frameCount_ * static_cast<double>(frames) > kIdleSeconds * rate)
        idle_.store(true, std::memory_order_release);

    const auto power = [](const float* bin) {
        const double re = bin[0];
        const double im = bin[1];
        return re * re + im * im;
    };
    double blockSum = 0.0;
    for (const std::vector<float>& frame : frames_) {
        for (uint32_t k = 0; k < binCount_; ++k)
            blockSum += power(frame.data() + 2 * k);
    }
    hasResult_ = true;
    // A frame that saw a NaN or an infinite sample counts as silence: in the running sums it
    // would stay for good and steer every later search.
    if (!std::isfinite(blockSum)) {
        --frameCount_;
        return;
    }
    for (const std::vector<float>& frame : frames_) {
        for (uint32_t k = 0; k < binCount_; ++k)
            power_[k] += power(frame.data() + 2 * k);
    }
    if (blockSum < frames * static_cast<double>(frames_.size()) * kSilentPower) {
        --frameCount_;
        return;
    }
    for (uint32_t k = 0; k < binCount_; ++k)
        average_[k] = static_cast<float>(power_[k] / frameCount_) * weighting_[k];

    LoadCrossoverCutoffs();
    const double glide = GetGlideFactor();
    for (unsigned j = 0; j < count; ++j) {
        const SearchRange& range = kRanges[count - 1][j];
        const uint32_t a = std::min(NearestBin(range.lo, frameSize_, rate), binCount_ - 1);
        const uint32_t b = std::min(NearestBin(range.hi, frameSize_, rate), binCount_ - 1);
        const uint32_t m = b - a + 1;
        const uint32_t h = std::max(NearestBin(range.width, frameSize_, rate), 1u);
        SmoothWithHannWindow(average_.data() + a, smoothed_.data() + a, m, h);
        const auto lowest = std::min_element(smoothed_.begin() + a, smoothed_.begin() + b + 1);
        const double target =
            static_cast<double>(a + static_cast<uint32_t>(lowest - (smoothed_.begin() + a))) * rate / frameSize_;
        const double current = learned_[j];
        learned_[j] = static_cast<float>(std::clamp(target, current / glide, current * glide));
    }
    // Insertion sort: at most three values, and std::sort may not be free of allocation.
    for (unsigned i = 1; i < count; ++i)
        for (unsigned k = i; k > 0 && learned_[k] < learned_[k - 1]; --k)
            std::swap(learned_[k], learned_[k - 1]);
}

}  // namespace DSP::CrossoverAdaptation
