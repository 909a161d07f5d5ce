#include "dsp/meter/PhaseMeter.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "dsp/meter/FiniteSamples.h"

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

// The smooth data stream's streams, one channel each.
enum SmoothStream { kCorrelationStream = 0, kMinStream = 1, kMaxStream = 2 };
const std::map<int, int> kSmoothChannelCounts{{kCorrelationStream, 1}, {kMinStream, 1}, {kMaxStream, 1}};

float Flushed(float x)
{
    return std::fabs(x) < kSampleFloor ? 0.0f : x;
}

// A result from the stream, filled and handed over; nothing when the stream gives none (nobody
// listens, or its pool is out until the next trip).
template <class R, class Fill>
void Post(MeterResultDelegate<R>& stream, ResultTiming timing, Fill fill)
{
    if (R* result = stream.AcquireResult()) {
        fill(*result);
        stream.SubmitResult(result, timing);
    }
}

}  // namespace

Phase::Phase(ElementHost* host, float sampleRate, ChannelConfig config, String name, bool smoothStream)
    : ElementDispatcher(host, std::move(name), sampleRate, config, 0, 0, 1), smoothStream_(smoothStream),
      channels_(GetNumChannels())
{
    if (smoothStream_) {
        smoothDataStream_ = std::make_unique<MeterResultDelegate<DataStreamResult>>(
            this, "Phase Smooth Data Stream", [](DataStreamResult* result) {
                result->Setup({{kCorrelationStream, "Smooth Correlation Trace"},
                               {kMinStream, "Input Audio Min"},
                               {kMaxStream, "Input Audio Max"}},
                              kSmoothChannelCounts);
            });
        smoothTap_.emplace(
            StreamTapConfig{kSmoothChannelCounts, DataStreamResult::kBlockFrames, smoothDataStream_.get()});
        smoothTap_->ReserveStaging(host->GetMaxBlockSize());
    }
    correlationTrace_ = std::make_unique<MeterResultDelegate<TraceResult>>(this, "Correlation Trace");
    correlationResults_ = std::make_unique<MeterResultDelegate<CorrelationResult>>(this, "Correlation Result");
    balanceResults_ = std::make_unique<MeterResultDelegate<BalanceResult>>(this, "Stereo Balance Result");
    correlation_ = std::make_unique<MeterResultDelegate<SingleValueResult>>(this, "Correlation");
    stereoBalance_ = std::make_unique<MeterResultDelegate<SingleValueResult>>(this, "Stereo Balance");
    // The balance results thin out to one in 50 computations; subscribers re-read the interval
    // on the settings signal.
    balanceResults_->SetResultInterval(50);
    balanceResults_->GetSettingsSignal().Emit();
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
    cleanFrames_ = std::max(host->GetMaxBlockSize(), 1u);
    clean_.assign(size_t{channels_} * cleanFrames_, 0.0f);
    for (unsigned ch = 0; ch < channels_; ++ch)
        cleanChannels_.push_back(clean_.data() + size_t{ch} * cleanFrames_);
}

Phase::~Phase()
{
    scope_.Release();
    smoothTap_.reset();
    smoothDataStream_.reset();
}

// The decimation counters start over too, so that the values fall where a new meter's would.
void Phase::OnReset()
{
    std::fill(pairStats_.begin(), pairStats_.end(), PairStats{});
    balanceAverages_.Reset();
    balance_ = 0.0f;
}

bool Phase::IsMainPair(unsigned r, unsigned c) const
{
    return (channels_ == 2 && r == 0 && c == 1) || (channels_ == 1 && r == 0 && c == 0);
}

void Phase::ProcessInPlace(unsigned frames, float* const* channels)
{
    if (AllFinite(channels, channels_, frames)) {
        Measure(frames, channels);
        return;
    }
    // One NaN would stay in the averages for good (and an infinity turn them into NaN): such a
    // block is measured from a copy that holds silence in their place. The framework never hands
    // over more than the host's largest block; were it to, the copy goes in pieces.
    for (unsigned done = 0; done < frames;) {
        const unsigned piece = std::min(frames - done, cleanFrames_);
        for (unsigned ch = 0; ch < channels_; ++ch)
            CopyFinite(channels[ch] + done, cleanChannels_[ch], piece);
        Measure(piece, cleanChannels_.data());
        done += piece;
    }
}

void Phase::Measure(unsigned frames, const float* const* channels)
{
    if (correlationEnabled_) {
        if (smoothTap_) {
            smoothTap_->Stage(frames);
            scope_.Open(*smoothTap_);
            StageMinMax(frames, channels);
        }
        for (unsigned r = 0; r < channels_; ++r) {
            for (unsigned c = r; c < channels_; ++c) {
                ProcessPair(frames, channels, r, c);
                for (float value : decimatedValues_) {
                    Post(*correlationResults_, {}, [&](CorrelationResult& result) {
                        result.correlation = value;
                        result.firstChannel = r;
                        result.secondChannel = c;
                        result.samplesPerValue = decimation_;
                    });
                }
            }
        }
        // Pushes the staged block into the tap, which hands on every completed 1024 frames.
        scope_.Release();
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
            if (main) {
                const ResultTiming timing{i + decimation_, true};
                Post(*correlationTrace_, timing, [&](TraceResult& result) {
                    result.value = rho;
                    result.samplesPerPoint = decimation_;
                });
                Post(*correlation_, timing, [&](SingleValueResult& result) {
                    result.value = rho;
                    result.sampleFrames = decimation_;
                });
            }
        }
    }
    if (collectSamples) {
        const MultichannelBufferView<float> trace = scope_.GetView(kCorrelationStream);
        if (trace.GetNumChannels() == 1)
            std::copy_n(sampleValues_.begin(), std::min<size_t>(sampleValues_.size(), trace.GetNumFrames()),
                        trace.GetChannel(0));
    }
}

void Phase::StageMinMax(unsigned frames, const float* const* channels)
{
    const MultichannelBufferView<float> low = scope_.GetView(kMinStream);
    const MultichannelBufferView<float> high = scope_.GetView(kMaxStream);
    if (low.GetNumChannels() != 1 || high.GetNumChannels() != 1)
        return;
    // The staging buffer holds at most the host's largest block.
    const unsigned n = std::min(frames, low.GetNumFrames());
    float* const minimum = low.GetChannel(0);
    float* const maximum = high.GetChannel(0);
    std::copy_n(channels[0], n, minimum);
    std::copy_n(channels[0], n, maximum);
    for (unsigned ch = 1; ch < channels_; ++ch) {
        const float* const x = channels[ch];
        for (unsigned i = 0; i < n; ++i) {
            minimum[i] = std::min(minimum[i], x[i]);
            maximum[i] = std::max(maximum[i], x[i]);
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
    const float balance = balance_;
    Post(*balanceResults_, {}, [balance](BalanceResult& result) { result.balance = balance; });
    Post(*stereoBalance_, {}, [balance](SingleValueResult& result) { result.value = balance; });
}

}  // namespace Phase
}  // namespace Meter
}  // namespace DSP
