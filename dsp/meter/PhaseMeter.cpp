#include "dsp/meter/PhaseMeter.h"

#include <immintrin.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <utility>

#include "dsp/meter/FiniteSamples.h"
#include "platform/vmath/Cpu.h"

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
void RunLanesBaseline(Lanes& run, unsigned frames, const float* left, const float* right, float alpha, double beta,
                      float* states, float* correlation)
{
    constexpr unsigned kChunk = 64;
    for (unsigned at = 0; at < frames; at += kChunk) {
        const unsigned end = std::min(frames, at + kChunk);
        if (!RunLanes<false>(run, at, end, left, right, alpha, beta, states, correlation))
            RunLanes<true>(run, at, end, left, right, alpha, beta, states, correlation);
    }
}

// With AVX2 the work around the recursions moves to passes of eight frames at a time, so that
// the per-frame loop holds little but the two chains: the inputs' products (as four-float and
// two-double records) before it, the floors' check, the balance maxima and the main pair's
// correlation after it. Every value takes the same operations as in the scalar loops.
constexpr unsigned kWideChunk = 64;

__attribute__((target("avx2"))) void WideInputs(unsigned n, const float* left, const float* right, float* products,
                                                double* squares)
{
    const __m256 sampleFloor = _mm256_set1_ps(kSampleFloor);
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 zero = _mm256_setzero_ps();
    unsigned i = 0;
    for (; n - i >= 8; i += 8) {
        const __m256 l = _mm256_loadu_ps(left + i);
        const __m256 r = _mm256_loadu_ps(right + i);
        const __m256 b = _mm256_andnot_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, l), sampleFloor, _CMP_LT_OQ), l);
        const __m256 a = _mm256_andnot_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, r), sampleFloor, _CMP_LT_OQ), r);
        const __m256 bb = _mm256_mul_ps(b, b);
        const __m256 aa = _mm256_mul_ps(a, a);
        const __m256 ab = _mm256_mul_ps(a, b);
        const __m256 t0 = _mm256_unpacklo_ps(bb, aa);
        const __m256 t1 = _mm256_unpackhi_ps(bb, aa);
        const __m256 t2 = _mm256_unpacklo_ps(ab, zero);
        const __m256 t3 = _mm256_unpackhi_ps(ab, zero);
        // Frames 0 and 4, 1 and 5, 2 and 6, 3 and 7 in the halves of these four.
        const __m256 f04 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 f15 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 f26 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 f37 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
        float* out = products + 4 * size_t{i};
        _mm256_storeu_ps(out, _mm256_permute2f128_ps(f04, f15, 0x20));
        _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(f26, f37, 0x20));
        _mm256_storeu_ps(out + 16, _mm256_permute2f128_ps(f04, f15, 0x31));
        _mm256_storeu_ps(out + 24, _mm256_permute2f128_ps(f26, f37, 0x31));
        for (unsigned half = 0; half < 2; ++half) {
            const __m256d dl = _mm256_cvtps_pd(half ? _mm256_extractf128_ps(l, 1) : _mm256_castps256_ps128(l));
            const __m256d dr = _mm256_cvtps_pd(half ? _mm256_extractf128_ps(r, 1) : _mm256_castps256_ps128(r));
            const __m256d ll = _mm256_mul_pd(dl, dl);
            const __m256d rr = _mm256_mul_pd(dr, dr);
            const __m256d even = _mm256_unpacklo_pd(ll, rr);
            const __m256d odd = _mm256_unpackhi_pd(ll, rr);
            double* sq = squares + 2 * size_t{i + 4 * half};
            _mm256_storeu_pd(sq, _mm256_permute2f128_pd(even, odd, 0x20));
            _mm256_storeu_pd(sq + 4, _mm256_permute2f128_pd(even, odd, 0x31));
        }
    }
    for (; i < n; ++i) {
        const float b = Flushed(left[i]);
        const float a = Flushed(right[i]);
        products[4 * i] = b * b;
        products[4 * i + 1] = a * a;
        products[4 * i + 2] = a * b;
        products[4 * i + 3] = 0.0f;
        const double xL = left[i];
        const double xR = right[i];
        squares[2 * i] = xL * xL;
        squares[2 * i + 1] = xR * xR;
    }
}

// Without kFlush the chains leave the floors alone and answer whether a value of the chunk lies
// under its floor without being 0 (the chunk must then run again with the floors). The check
// stays off the chains, so it costs the loop nothing while each frame waits for its averages.
template <bool kFlush>
[[gnu::always_inline]] inline bool WideChains(Lanes& run, unsigned n, const float* products, const double* squares,
                                              float alpha, double beta, float* states, double* balance)
{
    const __m128 coefficient = _mm_set1_ps(alpha);
    const __m128d balanceCoefficient = _mm_set1_pd(beta);
    const __m128 floor = _mm_set1_ps(kAverageFloor);
    const __m128d balanceFloor = _mm_set1_pd(kBalanceFloor);
    const __m128 magnitude = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0x7FFFFFFF, -1));
    const __m128 zero = _mm_setzero_ps();
    const __m128d zeroes = _mm_setzero_pd();
    __m128 under = zero;
    __m128d balanceUnder = zeroes;
    __m128 y = run.averages;
    __m128d m = run.balance;
    for (unsigned i = 0; i < n; ++i) {
        y = _mm_add_ps(y, _mm_mul_ps(coefficient, _mm_sub_ps(_mm_loadu_ps(products + 4 * size_t{i}), y)));
        m = _mm_add_pd(m, _mm_mul_pd(balanceCoefficient, _mm_sub_pd(_mm_loadu_pd(squares + 2 * size_t{i}), m)));
        const __m128 low = _mm_cmplt_ps(_mm_and_ps(y, magnitude), floor);
        const __m128d balanceLow = _mm_cmplt_pd(m, balanceFloor);
        if constexpr (kFlush) {
            y = _mm_andnot_ps(low, y);
            m = _mm_andnot_pd(balanceLow, m);
        } else {
            under = _mm_or_ps(under, _mm_and_ps(low, _mm_cmpneq_ps(y, zero)));
            balanceUnder = _mm_or_pd(balanceUnder, _mm_and_pd(balanceLow, _mm_cmpneq_pd(m, zeroes)));
        }
        _mm_storeu_ps(states + 4 * size_t{i}, y);
        _mm_storeu_pd(balance + 2 * size_t{i}, m);
    }
    run.averages = y;
    run.balance = m;
    return _mm_movemask_ps(under) != 0 || _mm_movemask_pd(balanceUnder) != 0;
}

__attribute__((target("avx2"))) void WideChunk(Lanes& run, unsigned n, const float* products, const double* squares,
                                               float alpha, double beta, float* states, double* balance)
{
    const Lanes start = run;
    if (WideChains<false>(run, n, products, squares, alpha, beta, states, balance)) {
        run = start;
        WideChains<true>(run, n, products, squares, alpha, beta, states, balance);
    }
}

// The balance maxima and the main pair's correlation of n frames.
__attribute__((target("avx2"))) void WideOutputs(Lanes& run, unsigned n, const float* states, const double* balance,
                                                 float* correlation)
{
    // Two frames per step in two running maxima, which the block's maxima of finite values do not
    // depend on the order of.
    __m128 first = run.peaks;
    __m128 second = _mm_setzero_ps();
    unsigned k = 0;
    for (; n - k >= 4; k += 4) {
        first = _mm_max_ps(_mm256_cvtpd_ps(_mm256_loadu_pd(balance + 2 * size_t{k})), first);
        second = _mm_max_ps(_mm256_cvtpd_ps(_mm256_loadu_pd(balance + 2 * size_t{k} + 4)), second);
    }
    for (; k < n; ++k)
        first = _mm_max_ps(_mm_cvtpd_ps(_mm_loadu_pd(balance + 2 * size_t{k})), first);
    // Lanes 0 and 2 hold channel 0, lanes 1 and 3 channel 1.
    const __m128 both = _mm_max_ps(first, second);
    run.peaks = _mm_max_ps(both, _mm_movehl_ps(both, both));
    const __m256 rmsFloor = _mm256_set1_ps(kRmsFloor);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    unsigned i = 0;
    for (; n - i >= 8; i += 8) {
        const float* s = states + 4 * size_t{i};
        const __m256 v0 = _mm256_loadu_ps(s);
        const __m256 v1 = _mm256_loadu_ps(s + 8);
        const __m256 v2 = _mm256_loadu_ps(s + 16);
        const __m256 v3 = _mm256_loadu_ps(s + 24);
        // Lanes hold frames 0 2 4 6 | 1 3 5 7.
        const __m256 lo01 = _mm256_unpacklo_ps(v0, v1);
        const __m256 lo23 = _mm256_unpacklo_ps(v2, v3);
        const __m256 hi01 = _mm256_unpackhi_ps(v0, v1);
        const __m256 hi23 = _mm256_unpackhi_ps(v2, v3);
        const __m256 rmsR = _mm256_sqrt_ps(_mm256_shuffle_ps(lo01, lo23, _MM_SHUFFLE(1, 0, 1, 0)));
        const __m256 rmsC = _mm256_sqrt_ps(_mm256_shuffle_ps(lo01, lo23, _MM_SHUFFLE(3, 2, 3, 2)));
        const __m256 product = _mm256_shuffle_ps(hi01, hi23, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 valid =
            _mm256_and_ps(_mm256_cmp_ps(rmsC, rmsFloor, _CMP_GT_OQ), _mm256_cmp_ps(rmsR, rmsFloor, _CMP_GT_OQ));
        const __m256 rho = _mm256_and_ps(valid, _mm256_div_ps(product, _mm256_mul_ps(rmsC, rmsR)));
        _mm256_storeu_ps(correlation + i, _mm256_permutevar8x32_ps(rho, order));
    }
    for (; i < n; ++i) {
        const float* s = states + 4 * size_t{i};
        correlation[i] = Correlation(s[0], s[1], s[2]);
    }
}

void RunLanesWide(Lanes& run, unsigned frames, const float* left, const float* right, float alpha, double beta,
                  float* states, float* correlation)
{
    alignas(32) float products[4 * kWideChunk];
    alignas(32) double squares[2 * kWideChunk];
    alignas(32) double balance[2 * kWideChunk];
    for (unsigned at = 0; at < frames; at += kWideChunk) {
        const unsigned n = std::min(frames - at, kWideChunk);
        WideInputs(n, left + at, right + at, products, squares);
        WideChunk(run, n, products, squares, alpha, beta, states + 4 * size_t{at}, balance);
        WideOutputs(run, n, states + 4 * size_t{at}, balance, correlation + at);
    }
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
    // Grown from empty, so zero without a write.
    clean_.resize(size_t{channels_} * cleanFrames_);
    for (unsigned ch = 0; ch < channels_; ++ch)
        cleanChannels_.push_back(clean_.data() + size_t{ch} * cleanFrames_);
    if (channels_ <= 2) {
        laneStates_.resize(size_t{4} * cleanFrames_);
        laneCorrelation_.resize(cleanFrames_);
    }
    UsePass(Pass::kWideLanes);
}

void Phase::UsePass(Pass pass)
{
    const bool wide = VMath::HasAVX2();
    pass_ = pass == Pass::kWideLanes && !wide ? Pass::kBaselineLanes : pass;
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

bool Phase::IsRead() const
{
    if (!onDemand_)
        return true;
    return correlationResults_->HasSubscribers() || balanceResults_->HasSubscribers() ||
           correlationTrace_->HasSubscribers() || correlation_->HasSubscribers() || stereoBalance_->HasSubscribers() ||
           (smoothDataStream_ != nullptr && smoothDataStream_->HasSubscribers());
}

void Phase::ProcessInPlace(unsigned frames, float* const* channels)
{
    if (!IsRead()) {
        resting_ = true;
        return;
    }
    if (std::exchange(resting_, false))
        OnReset();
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
    if (pass_ != Pass::kScalarReference && MeasureLanes(frames, channels))
        return;
    if (correlationEnabled_) {
        StageSmooth(frames, channels);
        for (unsigned r = 0; r < channels_; ++r) {
            for (unsigned c = r; c < channels_; ++c) {
                ProcessPair(frames, channels, r, c);
                PostCorrelations(r, c);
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
            if (main)
                PostMainCorrelation(i, rho);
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
    (pass_ == Pass::kWideLanes ? RunLanesWide : RunLanesBaseline)(run, frames, left, right, alpha_, beta, states, rho);

    if (correlationEnabled_) {
        StageSmooth(frames, channels);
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
                if (isMain)
                    PostMainCorrelation(i, value);
            });
            if (isMain && smoothStream_) {
                const MultichannelBufferView<float> trace = scope_.GetView(kCorrelationStream);
                if (trace.GetNumChannels() == 1)
                    std::copy_n(rho, std::min<size_t>({frames, sampleValues_.capacity(), trace.GetNumFrames()}),
                                trace.GetChannel(0));
            }
            PostCorrelations(pair.r, pair.c);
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
        PostBalance(peaks[0], peaks[1]);
    }
    return true;
}

void Phase::PostMainCorrelation(unsigned i, float value)
{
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

void Phase::PostCorrelations(unsigned r, unsigned c)
{
    for (float value : decimatedValues_) {
        Post(*correlationResults_, {}, [&](CorrelationResult& result) {
            result.correlation = value;
            result.firstChannel = r;
            result.secondChannel = c;
            result.samplesPerValue = decimation_;
        });
    }
}

void Phase::StageSmooth(unsigned frames, const float* const* channels)
{
    if (!smoothTap_)
        return;
    smoothTap_->Stage(frames);
    scope_.Open(*smoothTap_);
    StageMinMax(frames, channels);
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
    if (channels_ == 1) {
        std::copy_n(channels[0], n, minimum);
        std::copy_n(channels[0], n, maximum);
        return;
    }
    // Channel 0 against channel 1 straight into the streams, then any further channel against
    // them. Four at a time; minps(x, m) is x < m ? x : m, as std::min(m, x) (and maxps likewise).
    for (unsigned ch = 1; ch < channels_; ++ch) {
        const float* const x = channels[ch];
        const float* const lowSoFar = ch == 1 ? channels[0] : minimum;
        const float* const highSoFar = ch == 1 ? channels[0] : maximum;
        unsigned i = 0;
        for (; n - i >= 4; i += 4) {
            const __m128 v = _mm_loadu_ps(x + i);
            _mm_storeu_ps(minimum + i, _mm_min_ps(v, _mm_loadu_ps(lowSoFar + i)));
            _mm_storeu_ps(maximum + i, _mm_max_ps(v, _mm_loadu_ps(highSoFar + i)));
        }
        for (; i < n; ++i) {
            minimum[i] = std::min(lowSoFar[i], x[i]);
            maximum[i] = std::max(highSoFar[i], x[i]);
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
    PostBalance(maxLeft, maxRight);
}

void Phase::PostBalance(float peakLeft, float peakRight)
{
    const float rmsLeft = std::sqrt(peakLeft);
    const float rmsRight = std::sqrt(peakRight);
    balance_ = (rmsRight - rmsLeft) / (std::fabs(rmsRight) + std::fabs(rmsLeft) + 1e-5f);
    const float balance = balance_;
    Post(*balanceResults_, {}, [balance](BalanceResult& result) { result.balance = balance; });
    Post(*stereoBalance_, {}, [balance](SingleValueResult& result) { result.value = balance; });
}

}  // namespace Phase
}  // namespace Meter
}  // namespace DSP
