/*
 * Turns two cut-offs into magnitudes per bin, those into kernels, and the kernels into two
 * convolvers that blocks then run through. MakeEdge and Magnitude work on a log-frequency axis and
 * serve only DesignBands. Process and ProcessInto differ in where the band rows point: each fills
 * bandRows_ and leaves the filtering to Split. Setup has to come before DesignBands, which takes
 * the channel count and block size from it; a later Setup may regrow the buffers or repeat the
 * design.
 */
#include "dsp/crossover/ReadaheadBandSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/crossover/Fir.h"
#include "dsp/crossover/PartConvNoLock.h"

namespace {

// The largest power of two below this is 524288; 1048576 is already refused.
constexpr uint32_t kMaxTransformLength = 1000000;
// Cut-offs are raised to this before their logarithm is taken, since log(0) is minus infinity and
// would spoil the centres.
constexpr double kLowestCutoff = 0.001;
// Log-frequency of bin 0, and of an edge at the lowest cut-off: far below any audible bin.
constexpr double kBinZeroLog = -10.0;
constexpr double kVanishedEdgeLog = -20.0;

// Covers at - spread to at + spread in natural-log Hz; a spread of 0 is a hard step.
struct Edge {
    double at = 0.0;
    double spread = 0.0;
};

// An edge at log(cutoff) whose transition spreads s times its distance to the nearer centre.
Edge MakeEdge(double cutoff, double below, double above, double s, double nyquist, double fs)
{
    // A c0 of 0 arrives here raised to exactly the limit, hence <=. Band 0 then ends at -20, below
    // bin 0 at -10, and passes nothing, while band 1 starts there and takes bin 0 too.
    if (cutoff <= kLowestCutoff)
        return {kVanishedEdgeLog, 0.0};
    // log(fs) lies above the last bin, log(fs / 2), so the band below this edge runs up to Nyquist
    // and the one above it stays empty.
    if (cutoff >= nyquist)
        return {std::log(fs), 0.0};
    const double at = std::log(cutoff);
    // With cut-offs 200 and 800 Hz and width 0.5, s is 0.5 and the nearer centre is log(2) away,
    // so the 200 Hz transition runs from about 141 to 283 Hz.
    return {at, s * std::min(at - below, above - at)};
}

double Magnitude(double t, const Edge& lower, const Edge& upper)
{
    // This test and the next settle every t at an edge of spread 0, so the divisions further down
    // never see a zero spread.
    if (lower.at + lower.spread <= t && t <= upper.at - upper.spread)
        return 1.0;
    if (t <= lower.at - lower.spread || t >= upper.at + upper.spread)
        return 0.0;
    if (t < lower.at + lower.spread)
        return 0.5 - 0.5 * std::cos(M_PI * (t - (lower.at - lower.spread)) / (2.0 * lower.spread));
    // The falling half mirrors the rising one: two bands that share an edge add up to 1 across it,
    // with 0.5 each at the cut-off.
    return 0.5 + 0.5 * std::cos(M_PI * (t - (upper.at - upper.spread)) / (2.0 * upper.spread));
}

}  // namespace

Crossover::Crossover() : fir_(std::make_unique<Fir>(nullptr, nullptr))
{
    // The pair DesignBands asks for at a transform length of 1024: h and 2 * h.
    fir_->PrepareRealFFT(1024);
    fir_->PrepareRealFFT(2048);
}

Crossover::~Crossover() = default;

void Crossover::Setup(int channels, int sampleRate, int maxBlockSize)
{
    // Compared before the base class overwrites channels_.
    const bool channelsChanged = channels != channels_;
    AudioProcessor::Setup(channels, sampleRate, maxBlockSize);
    inputCopy_.Configure(channels, maxBlockSize, 0);
    // Convolvers and delay line were made for the old channel count: reading them with the new
    // one would run past their buffers.
    if (bandCount_ > 1 && channelsChanged) {
        for (auto& convolver : convolvers_)
            convolver.reset();
        const Design design = design_;
        DesignBands(design.transformLength, design.c0, design.c1, design.fs, design.width, design.beta);
    }
    // A larger block must still fit behind the delay line's history.
    if (bandCount_ > 1 && delayLine_.GetBlockCapacity() != maxBlockSize)
        delayLine_.SetCapacity(maxBlockSize);
    outputTable_.assign(static_cast<size_t>(std::max(channels, 0) * bandCount_), nullptr);
    bandRows_.assign(static_cast<size_t>(bandCount_), nullptr);
}

void Crossover::DesignBands(uint32_t transformLength, double c0, double c1, double fs, double width, double beta)
{
    const uint32_t h = transformLength;
    // Checked before anything is changed, so a refused call leaves the earlier design running. The
    // negated comparison also catches a NaN rate.
    if (h > kMaxTransformLength || h < 8 || (h & (h - 1)) != 0 || !(fs > 0.0))
        return;
    if (bandCount_ != 3) {
        bandCount_ = 3;
        convolvers_.resize(2);
        outputTable_.assign(static_cast<size_t>(std::max(channels_, 0) * bandCount_), nullptr);
        bandRows_.assign(static_cast<size_t>(bandCount_), nullptr);
    }
    design_ = {h, c0, c1, fs, width, beta};
    const double s = 1.0 - std::min(1.0, width);
    c0 = std::max(c0, kLowestCutoff);
    c1 = std::max(c1, kLowestCutoff);
    const double nyquist = fs / 2.0;
    // Geometric means of the neighbouring cut-offs, except the lowest, which sits an octave below
    // c0.
    const double centre[3] = {std::log(c0 / 2.0), (std::log(c0) + std::log(c1)) / 2.0,
                              (std::log(c1) + std::log(nyquist)) / 2.0};
    const double cutoffs[2] = {c0, c1};

    fir_->PrepareRealFFT(h);
    fir_->PrepareRealFFT(2 * h);
    std::vector<float> kernel(h);
    const int block = std::max(maxBlockSize_, 1);
    // The exponent of the power of two nearest the block on a log scale: 700 frames give 9, 800
    // give 10.
    const auto order = static_cast<uint32_t>(std::floor(std::log2(static_cast<double>(block)) + 0.5));
    for (int r = 0; r < 2; ++r) {
        // Band 0 starts exactly at the value bin 0 is given below, so DC belongs to it.
        const Edge lower = r == 0 ? Edge{kBinZeroLog, 0.0} : MakeEdge(c0, centre[0], centre[1], s, nyquist, fs);
        const Edge upper = MakeEdge(cutoffs[r], centre[r], centre[r + 1], s, nyquist, fs);
        std::vector<float>& magnitudes = magnitudes_[static_cast<size_t>(r)];
        magnitudes.resize(h / 2 + 1);
        for (uint32_t k = 0; k <= h / 2; ++k) {
            const double t = k == 0 ? kBinZeroLog : std::log(k * fs / h);
            magnitudes[k] = static_cast<float>(Magnitude(t, lower, upper));
        }
        fir_->MakeLinearPhaseKernel(magnitudes.data(), h, beta, kernel.data());

        auto& convolver = convolvers_[static_cast<size_t>(r)];
        // An existing convolver is reused and keeps the channel count it was built with, which is
        // why Setup drops both when that count changes.
        if (!convolver)
            convolver =
                std::make_unique<DSP::PartConvNoLock>(h, static_cast<uint32_t>(std::max(channels_, 1)), order, order);
        if (convolver->GetPlannedLength() != h)
            convolver->Plan(h);
        const float* kernels[] = {kernel.data()};
        convolver->SetImpulseResponses(h, kernels, false);
        convolver->Reset();
    }

    // The centre of h - 1 symmetric taps: for h = 8 there are 7 taps and the centre is 3, the same
    // value as latency_ below.
    const int history = static_cast<int>((h - 1) / 2);
    if (delayLine_.GetHistoryLength() != history || delayLine_.GetBlockCapacity() != block ||
        delayLine_.GetChannels() != channels_)
        delayLine_.Configure(channels_, block, history);
    latency_ = static_cast<int>(h / 2 - 1);
}

void Crossover::Split(const float* const* inputs, int n, float* const* const* bandOutputs)
{
    delayLine_.Append(inputs, n);
    const auto frames = static_cast<uint32_t>(n);
    for (size_t b = 0; b < convolvers_.size(); ++b)
        convolvers_[b]->Process(frames, inputs, &bandOutputs[b]);
    // Position 0 is the oldest sample held, so it lags the block by the history length; Consume
    // then drops n samples and leaves that history for the next block.
    float* const* delayed = delayLine_.ChannelPointers(0);
    for (int c = 0; c < channels_; ++c) {
        const float* low = bandOutputs[0][c];
        const float* middle = bandOutputs[1][c];
        const float* input = delayed[c];
        float* top = bandOutputs[2][c];
        for (int j = 0; j < n; ++j)
            top[j] = input[j] - low[j] - middle[j];
    }
    delayLine_.Consume(n);
}

void Crossover::Process(const float* const* inputs, int n, float* const* outputs)
{
    if (n <= 0)
        return;
    if (bandCount_ == 1) {
        for (int c = 0; c < channels_; ++c)
            if (outputs[c] != inputs[c])
                std::memmove(outputs[c], inputs[c], static_cast<size_t>(n) * sizeof(float));
        return;
    }
    // Has to come before the tables are filled: growing runs Setup, which resets outputTable_ and
    // bandRows_ to null.
    EnsureMaxBlockSize(n);
    // Band 0 would overwrite the input before the second convolver reads it, so that case works
    // from a copy. Only channel 0 is compared: callers share all channel buffers or none.
    const bool inPlace = channels_ > 0 && inputs[0] == outputs[0];
    const float* const* source = inputs;
    if (inPlace) {
        inputCopy_.Append(inputs, n);
        source = inputCopy_.ChannelPointers(0);
    }
    for (int b = 0; b < bandCount_; ++b) {
        float** row = outputTable_.data() + static_cast<size_t>(b * channels_);
        // For n = 256 the bands start at 0, 256 and 512, so each output channel needs room for 768
        // samples.
        for (int c = 0; c < channels_; ++c)
            row[c] = outputs[c] + static_cast<size_t>(b) * static_cast<size_t>(n);
        bandRows_[static_cast<size_t>(b)] = row;
    }
    Split(source, n, bandRows_.data());
    if (inPlace)
        inputCopy_.Consume(n);
}

void Crossover::ProcessInto(const float* const* inputs, int n, DSP::DataTail* const* bands, int start)
{
    if (n <= 0)
        return;
    if (bandCount_ == 1) {
        float* const* out = bands[0]->ChannelPointers(start);
        for (int c = 0; c < channels_; ++c)
            std::memmove(out[c], inputs[c], static_cast<size_t>(n) * sizeof(float));
        return;
    }
    EnsureMaxBlockSize(n);
    // No input copy is made on this path, so the inputs must not overlap the band buffers.
    for (int b = 0; b < bandCount_; ++b)
        bandRows_[static_cast<size_t>(b)] = bands[b]->ChannelPointers(start);
    Split(inputs, n, bandRows_.data());
}

void Crossover::Reset()
{
    for (auto& convolver : convolvers_)
        convolver->Reset();
    // Configuring the line with its own shape empties it; before a design it has no shape to
    // repeat.
    if (bandCount_ > 1)
        delayLine_.Configure(delayLine_.GetChannels(), delayLine_.GetBlockCapacity(), delayLine_.GetHistoryLength());
}
