#include "dsp/meter/PhaseMeter.h"

#include <immintrin.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <span>

#include "dsp/crossover/BandCascade.h"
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

float Correlation(float meanSquareR, float meanSquareC, float meanProduct)
{
    const float rmsC = std::sqrt(meanSquareC);
    const float rmsR = std::sqrt(meanSquareR);
    return rmsC > kRmsFloor && rmsR > kRmsFloor ? meanProduct / (rmsC * rmsR) : 0.0f;
}

// The fused pass's running values: lanes 0 to 2 the mean square of channel 0, that of channel 1
// and their mean product (lane 3 stays 0); the balance averages of channels 0 and 1; the block
// maxima of the balance averages (lanes 0 and 1).
struct Lanes {
    __m128 averages;
    __m128d balance;
    __m128 peaks;
};

// Frames [begin, end) of the averages, each lane by the scalar loop's own operations in its
// order, so that they agree bit for bit. The three averages and the two balance averages are
// five independent recursions, which the processor runs side by side. Without kFlush the floors
// stay off that chain: the run answers false if any value fell under its floor (other than to
// 0), and the caller runs those frames again with kFlush.
template <bool kFlush>
[[gnu::always_inline]] inline bool RunLanes(Lanes& run, unsigned begin, unsigned end, const float* left,
                                            const float* right, float alpha, double beta, float* states,
                                            float* correlation)
{
    const __m128 coefficient = _mm_set1_ps(alpha);
    const __m128d balanceCoefficient = _mm_set1_pd(beta);
    const __m128 floor = _mm_set1_ps(kAverageFloor);
    const __m128d balanceFloor = _mm_set1_pd(kBalanceFloor);
    // The mean squares are compared as they are, the product by its magnitude.
    const __m128 magnitude = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0x7FFFFFFF, -1));
    const __m128 zero = _mm_setzero_ps();
    const __m128d zeroes = _mm_setzero_pd();
    __m128 under = zero;
    __m128d balanceUnder = zeroes;
    __m128 y = run.averages;
    __m128d m = run.balance;
    __m128 peaks = run.peaks;
    for (unsigned i = begin; i < end; ++i) {
        const float b = Flushed(left[i]);
        const float a = Flushed(right[i]);
        y = _mm_add_ps(y, _mm_mul_ps(coefficient, _mm_sub_ps(_mm_setr_ps(b * b, a * a, a * b, 0.0f), y)));
        const __m128 low = _mm_cmplt_ps(_mm_and_ps(y, magnitude), floor);
        const double xL = left[i];
        const double xR = right[i];
        m = _mm_add_pd(m, _mm_mul_pd(balanceCoefficient, _mm_sub_pd(_mm_setr_pd(xL * xL, xR * xR), m)));
        const __m128d balanceLow = _mm_cmplt_pd(m, balanceFloor);
        if constexpr (kFlush) {
            y = _mm_andnot_ps(low, y);
            m = _mm_andnot_pd(balanceLow, m);
        } else {
            under = _mm_or_ps(under, _mm_and_ps(low, _mm_cmpneq_ps(y, zero)));
            balanceUnder = _mm_or_pd(balanceUnder, _mm_and_pd(balanceLow, _mm_cmpneq_pd(m, zeroes)));
        }
        peaks = _mm_max_ps(_mm_cvtpd_ps(m), peaks);
        _mm_storeu_ps(states + 4 * size_t{i}, y);
        // The main pair's correlation, off the recursions' chain.
        const __m128 rms = _mm_sqrt_ps(y);
        const float rmsR = _mm_cvtss_f32(rms);
        const float rmsC = _mm_cvtss_f32(_mm_shuffle_ps(rms, rms, 1));
        const float product = _mm_cvtss_f32(_mm_shuffle_ps(y, y, 2));
        correlation[i] = rmsC > kRmsFloor && rmsR > kRmsFloor ? product / (rmsC * rmsR) : 0.0f;
    }
    if constexpr (!kFlush) {
        if (_mm_movemask_ps(under) != 0 || _mm_movemask_pd(balanceUnder) != 0)
            return false;
    }
    run = {y, m, peaks};
    return true;
}

// Frames that decay into the floors are rare; a chunk that meets one runs again with the floors.
template <unsigned kChunk = 64>
[[gnu::always_inline]] inline void RunLaneChunks(Lanes& run, unsigned frames, const float* left, const float* right,
                                                 float alpha, double beta, float* states, float* correlation)
{
    for (unsigned at = 0; at < frames; at += kChunk) {
        const unsigned end = std::min(frames, at + kChunk);
        if (!RunLanes<false>(run, at, end, left, right, alpha, beta, states, correlation))
            RunLanes<true>(run, at, end, left, right, alpha, beta, states, correlation);
    }
}

void RunLanesBaseline(Lanes& run, unsigned frames, const float* left, const float* right, float alpha, double beta,
                      float* states, float* correlation)
{
    RunLaneChunks(run, frames, left, right, alpha, beta, states, correlation);
}

// The same operations in AVX2's encoding (no fused multiply-add: it would round differently).
__attribute__((target("avx2"))) void RunLanesWide(Lanes& run, unsigned frames, const float* left, const float* right,
                                                  float alpha, double beta, float* states, float* correlation)
{
    RunLaneChunks(run, frames, left, right, alpha, beta, states, correlation);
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
    if (channels_ <= 2) {
        laneStates_.assign(size_t{4} * cleanFrames_, 0.0f);
        laneCorrelation_.assign(cleanFrames_, 0.0f);
    }
    // The crossover's choice of lanes, made once per process.
    wideLanes_ = CrossOver::BandCascade::WidestLanes() >= 4;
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
    if (!scalarReference_ && MeasureLanes(frames, channels))
        return;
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
        const float rho = Correlation(stats.meanSquareR, stats.meanSquareC, stats.meanProduct);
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

bool Phase::MeasureLanes(unsigned frames, const float* const* channels)
{
    if (channels_ > 2 || frames > cleanFrames_ || laneStates_.empty())
        return false;
    const bool stereo = channels_ == 2;
    const bool balance = balanceEnabled_ && stereo;
    if (!correlationEnabled_ && !balance) {
        if (balanceEnabled_)
            balance_ = 0.0f;
        return true;
    }
    // Every pair runs the same averages from the same start, so a pair of a channel with itself
    // holds that channel's mean square three times, and the counters agree. Anything else (never
    // seen) is left to the scalar loops.
    const PairStats& first = pairStats_[0];
    const PairStats& main = pairStats_[stereo ? 1 : 0];
    const PairStats& last = pairStats_[stereo ? 3 : 0];
    const auto same = [](const PairStats& s, float ms) {
        return s.meanSquareR == ms && s.meanSquareC == ms && s.meanProduct == ms;
    };
    if (!same(first, main.meanSquareR) || !same(last, main.meanSquareC) || first.counter != main.counter ||
        last.counter != main.counter)
        return false;

    const float* left = channels[0];
    const float* right = channels[stereo ? 1 : 0];
    Lanes run{_mm_setr_ps(main.meanSquareR, main.meanSquareC, main.meanProduct, 0.0f),
              _mm_setr_pd(balanceAverages_[0].current, balanceAverages_[stereo ? 1 : 0].current), _mm_setzero_ps()};
    const double beta = balanceAverages_[0].coefficient;
    float* const states = laneStates_.data();
    float* const rho = laneCorrelation_.data();
    (wideLanes_ ? RunLanesWide : RunLanesBaseline)(run, frames, left, right, alpha_, beta, states, rho);

    if (correlationEnabled_) {
        if (smoothTap_) {
            smoothTap_->Stage(frames);
            scope_.Open(*smoothTap_);
            StageMinMax(frames, channels);
        }
        // The frames at which the pairs emit, as the per-sample counter would find them.
        uint32_t counter = main.counter;
        const auto forEachEmission = [&](auto emit) {
            uint32_t count = main.counter;
            for (unsigned i = 0; i < frames;) {
                const unsigned step = count >= decimation_ ? 1u : decimation_ - count;
                if (step > frames - i) {
                    count += frames - i;
                    break;
                }
                i += step;
                count = 0;
                emit(i - 1);
            }
            counter = count;
        };
        // Lanes of (msR, msC, mp) per pair, in the order of the scalar loops.
        struct PairLanes {
            unsigned r, c, squareR, squareC, product;
        };
        constexpr PairLanes kStereoPairs[3] = {{0, 0, 0, 0, 0}, {0, 1, 0, 1, 2}, {1, 1, 1, 1, 1}};
        constexpr PairLanes kMonoPairs[1] = {{0, 0, 0, 0, 0}};
        for (const PairLanes& pair :
             stereo ? std::span<const PairLanes>(kStereoPairs) : std::span<const PairLanes>(kMonoPairs)) {
            decimatedValues_.clear();
            const bool isMain = IsMainPair(pair.r, pair.c);
            forEachEmission([&](unsigned i) {
                const float* s = states + 4 * size_t{i};
                const float value = isMain ? rho[i] : Correlation(s[pair.squareR], s[pair.squareC], s[pair.product]);
                if (decimatedValues_.size() < decimatedValues_.capacity())
                    decimatedValues_.push_back(value);
                if (isMain) {
                    const ResultTiming timing{i + decimation_, true};
                    Post(*correlationTrace_, timing, [&](TraceResult& result) {
                        result.value = value;
                        result.samplesPerPoint = decimation_;
                    });
                    Post(*correlation_, timing, [&](SingleValueResult& result) {
                        result.value = value;
                        result.sampleFrames = decimation_;
                    });
                }
            });
            if (isMain && smoothStream_) {
                const MultichannelBufferView<float> trace = scope_.GetView(kCorrelationStream);
                if (trace.GetNumChannels() == 1)
                    std::copy_n(rho, std::min<size_t>({frames, sampleValues_.capacity(), trace.GetNumFrames()}),
                                trace.GetChannel(0));
            }
            for (float value : decimatedValues_) {
                Post(*correlationResults_, {}, [&](CorrelationResult& result) {
                    result.correlation = value;
                    result.firstChannel = pair.r;
                    result.secondChannel = pair.c;
                    result.samplesPerValue = decimation_;
                });
            }
        }
        alignas(16) float last4[4];
        _mm_store_ps(last4, run.averages);
        pairStats_[0] = {last4[0], last4[0], last4[0], counter};
        if (stereo) {
            pairStats_[1] = {last4[0], last4[1], last4[2], counter};
            pairStats_[3] = {last4[1], last4[1], last4[1], counter};
        }
        scope_.Release();
    }
    if (balanceEnabled_) {
        if (!stereo) {
            balance_ = 0.0f;
            return true;
        }
        alignas(16) double averages[2];
        _mm_store_pd(averages, run.balance);
        balanceAverages_[0].current = averages[0];
        balanceAverages_[1].current = averages[1];
        alignas(16) float peaks[4];
        _mm_store_ps(peaks, run.peaks);
        const float rmsLeft = std::sqrt(peaks[0]);
        const float rmsRight = std::sqrt(peaks[1]);
        balance_ = (rmsRight - rmsLeft) / (std::fabs(rmsRight) + std::fabs(rmsLeft) + 1e-5f);
        PostBalance();
    }
    return true;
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
    // Restrict-qualified, so that -O2 vectorises the two loops (the views never overlap the input).
    const auto fold = [n](float* __restrict lo, float* __restrict hi, const float* __restrict x) {
        for (unsigned i = 0; i < n; ++i)
            lo[i] = std::min(lo[i], x[i]);
        for (unsigned i = 0; i < n; ++i)
            hi[i] = std::max(hi[i], x[i]);
    };
    for (unsigned ch = 1; ch < channels_; ++ch)
        fold(minimum, maximum, channels[ch]);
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
    PostBalance();
}

void Phase::PostBalance()
{
    const float balance = balance_;
    Post(*balanceResults_, {}, [balance](BalanceResult& result) { result.balance = balance; });
    Post(*stereoBalance_, {}, [balance](SingleValueResult& result) { result.value = balance; });
}

}  // namespace Phase
}  // namespace Meter
}  // namespace DSP
