#include "dsp/crossover/BandCascade.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include "platform/vmath/Cpu.h"

namespace DSP::CrossOver {

namespace {

// Two lanes of doubles: two channels filtered in one instruction stream.
typedef double Lanes __attribute__((vector_size(16)));

constexpr unsigned kStatePerSection = 4;  // s1 and s2 of two lanes

// One band of a joint run: its sections and state, where it writes, its gain.
struct BandRun {
    const std::array<double, 5>* sections = nullptr;
    double* state = nullptr;
    float* out0 = nullptr;
    float* out1 = nullptr;
    double gain = 1.0;
};

// Bands of SA and SB sections (SB 0: one band) from the same input in one pass, the offset and
// gain after each band's second section. The recursions of all sections are independent of
// each other from sample to sample, so one loop lets them overlap instead of waiting on one
// another.
template <int SA, int SB>
void RunJoint(const BandRun& a, const BandRun& b, unsigned n, const float* in0, const float* in1, double offset,
              uint8_t counter)
{
    constexpr int S = SA + SB;
    Lanes b0[S], b1[S], b2[S], a1[S], a2[S], s1[S], s2[S];
    for (int k = 0; k < S; ++k) {
        const std::array<double, 5>& c = k < SA ? a.sections[k] : b.sections[k - SA];
        const double* st = k < SA ? a.state + kStatePerSection * k : b.state + kStatePerSection * (k - SA);
        b0[k] = Lanes{c[0], c[0]};
        b1[k] = Lanes{c[1], c[1]};
        b2[k] = Lanes{c[2], c[2]};
        a1[k] = Lanes{c[3], c[3]};
        a2[k] = Lanes{c[4], c[4]};
        s1[k] = Lanes{st[0], st[1]};
        s2[k] = Lanes{st[2], st[3]};
    }
    const Lanes ga = {a.gain, a.gain};
    const Lanes gb = {b.gain, b.gain};
    for (unsigned t = 0; t < n; ++t) {
        const Lanes x = {in0[t], in1 != nullptr ? in1[t] : 0.0f};
        const double o = ((counter + t) & 0x80) != 0 ? -offset : offset;
        const Lanes off = {o, o};
        Lanes ya = x;
        Lanes yb = x;
        for (int k = 0; k < S; ++k) {
            Lanes& v = k < SA ? ya : yb;
            const Lanes y = b0[k] * v + s1[k];
            s1[k] = (b1[k] * v + s2[k]) - a1[k] * y;
            s2[k] = b2[k] * v - a2[k] * y;
            v = y;
            if (k == 1)
                ya = (ya + off) * ga;
            if (k == SA + 1)
                yb = (yb + off) * gb;
        }
        a.out0[t] = static_cast<float>(ya[0]);
        if (a.out1 != nullptr)
            a.out1[t] = static_cast<float>(ya[1]);
        if constexpr (SB > 0) {
            b.out0[t] = static_cast<float>(yb[0]);
            if (b.out1 != nullptr)
                b.out1[t] = static_cast<float>(yb[1]);
        }
    }
    for (int k = 0; k < S; ++k) {
        double* st = k < SA ? a.state + kStatePerSection * k : b.state + kStatePerSection * (k - SA);
        st[0] = s1[k][0];
        st[1] = s1[k][1];
        st[2] = s2[k][0];
        st[3] = s2[k][1];
    }
}

// ---- the four-lane pass ----

constexpr int kQuadLanes = 4;

// Two bands of one channel pair in a four-lane vector: band A in lanes 0 and 1, band B in lanes
// 2 and 3. A band with fewer sections than the quad, and a missing band, run pass-through
// sections (b0 = 1, every other tap and state 0, which gives back its input exactly) on a state
// that is thrown away, so that a band's unused second pair keeps its own state untouched.
struct QuadRun {
    alignas(32) double taps[2 * BandCascade::kPairs][5][kQuadLanes];
    alignas(32) double state[2 * BandCascade::kPairs][2][kQuadLanes];
    alignas(32) double gain[kQuadLanes];
    // Per band: its state of this channel pair, and how many of its sections it runs.
    double* bandState[2] = {nullptr, nullptr};
    int bandSections[2] = {0, 0};
    // Lane outputs. A lane without one writes to lane 0's output before lane 0 does, so that
    // the block loop stores every lane without a test.
    float* out[kQuadLanes] = {nullptr, nullptr, nullptr, nullptr};
};

// Fills a quad from up to two bands of the channel pair starting at channel c.
void SetUpQuad(QuadRun& quad, const BandCascade::Job* a, const BandCascade::Job* b,
               const std::array<double, 5>* const* sections, double* const* states, unsigned c, bool both)
{
    const BandCascade::Job* jobs[2] = {a, b};
    for (int half = 0; half < 2; ++half) {
        const BandCascade::Job* job = jobs[half];
        const int count = job == nullptr ? 0 : job->withSecondPair ? 4 : 2;
        quad.bandSections[half] = count;
        quad.bandState[half] = job == nullptr ? nullptr : states[half];
        for (int lane = 2 * half; lane < 2 * half + 2; ++lane) {
            const bool present = job != nullptr && (lane % 2 == 0 || both);
            quad.out[lane] = present ? job->destinations[c + lane % 2] : nullptr;
            quad.gain[lane] = job == nullptr ? 1.0 : job->gain;
            for (int k = 0; k < 2 * static_cast<int>(BandCascade::kPairs); ++k) {
                const bool runs = k < count;
                for (int t = 0; t < 5; ++t)
                    quad.taps[k][t][lane] = runs ? sections[half][k][t] : (t == 0 ? 1.0 : 0.0);
                const double* st = runs ? states[half] + kStatePerSection * k : nullptr;
                quad.state[k][0][lane] = runs ? st[lane % 2] : 0.0;
                quad.state[k][1][lane] = runs ? st[2 + lane % 2] : 0.0;
            }
        }
    }
    for (float*& out : quad.out)
        out = out != nullptr ? out : quad.out[0];
}

void StoreQuadState(const QuadRun& quad)
{
    for (int half = 0; half < 2; ++half) {
        for (int k = 0; k < quad.bandSections[half]; ++k) {
            double* st = quad.bandState[half] + kStatePerSection * k;
            st[0] = quad.state[k][0][2 * half];
            st[1] = quad.state[k][0][2 * half + 1];
            st[2] = quad.state[k][1][2 * half];
            st[3] = quad.state[k][1][2 * half + 1];
        }
    }
}

// Lane 0 last: it wins where a lane without an output of its own wrote too.
__attribute__((target("avx2"), always_inline)) inline void StoreLanes(float* const* out, unsigned t, __m128 f)
{
    out[3][t] = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 3));
    out[2][t] = _mm_cvtss_f32(_mm_movehl_ps(f, f));
    out[1][t] = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
    out[0][t] = _mm_cvtss_f32(f);
}

// GCC 12's eight-lane headers build their "undefined" vectors from themselves, which its own
// uninitialised-use warnings report wherever they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// One section of four lanes on v, its taps b0 b1 b2 a1 a2 four lanes each from `taps`; the
// recursion as RunJoint's, with fused multiply-adds.
__attribute__((target("avx2,fma"), always_inline)) inline void QuadSection(const double* taps, __m256d& v, __m256d& s1,
                                                                           __m256d& s2)
{
    const __m256d y = _mm256_fmadd_pd(_mm256_load_pd(taps), v, s1);
    s1 = _mm256_fnmadd_pd(_mm256_load_pd(taps + 12), y, _mm256_fmadd_pd(_mm256_load_pd(taps + 4), v, s2));
    s2 = _mm256_fnmadd_pd(_mm256_load_pd(taps + 16), y, _mm256_mul_pd(_mm256_load_pd(taps + 8), v));
    v = y;
}

// Four samples of four lanes, rows[u] the lanes of sample t + u, as one store per lane; lane 0
// last as in StoreLanes.
__attribute__((target("avx2"), always_inline)) inline void StoreLaneGroups(float* const* out, unsigned t,
                                                                           const __m128* rows)
{
    __m128 r0 = rows[0], r1 = rows[1], r2 = rows[2], r3 = rows[3];
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(out[3] + t, r3);
    _mm_storeu_ps(out[2] + t, r2);
    _mm_storeu_ps(out[1] + t, r1);
    _mm_storeu_ps(out[0] + t, r0);
}

// Four lanes of `low` and four of `high` as one eight-lane vector.
__attribute__((target("avx512f,avx512vl,avx2,fma"), always_inline)) inline __m512d Join(const double* low,
                                                                                        const double* high)
{
    alignas(64) double lanes[2 * kQuadLanes];
    std::copy_n(low, kQuadLanes, lanes);
    std::copy_n(high, kQuadLanes, lanes + kQuadLanes);
    return _mm512_load_pd(lanes);
}

// Q2 quads of two sections and Q4 quads of four (in that order in `quads`) in one pass over the
// block. The offset and gain follow every band's second section, as in RunJoint; the taps are
// read from memory, the states stay in registers.
template <int Q2, int Q4>
__attribute__((target("avx2,fma"))) void RunQuads(QuadRun* quads, unsigned n, const float* in0, const float* in1,
                                                  double offset, uint8_t counter)
{
    constexpr int Q = Q2 + Q4;
    constexpr int V = 2 * Q2 + 4 * Q4;
    __m256d s1[V], s2[V], gain[Q];
    const double* taps[V];
    {
        int k = 0;
        for (int q = 0; q < Q; ++q) {
            gain[q] = _mm256_load_pd(quads[q].gain);
            for (int j = 0; j < (q < Q2 ? 2 : 4); ++j, ++k) {
                taps[k] = &quads[q].taps[j][0][0];
                s1[k] = _mm256_load_pd(quads[q].state[j][0]);
                s2[k] = _mm256_load_pd(quads[q].state[j][1]);
            }
        }
    }
    const __m256d plus = _mm256_set1_pd(offset);
    const __m256d minus = _mm256_set1_pd(-offset);
    float* out[Q][kQuadLanes];
    for (int q = 0; q < Q; ++q)
        for (int lane = 0; lane < kQuadLanes; ++lane)
            out[q][lane] = quads[q].out[lane];
    // Four samples at a time, as RunQuadPair.
    for (unsigned t = 0; t < n; t += 4) {
        const unsigned count = std::min(4u, n - t);
        __m128 rows[Q][4];
#pragma GCC unroll 4
        for (unsigned u = 0; u < 4; ++u) {
            for (int q = 0; q < Q; ++q)
                rows[q][u] = _mm_setzero_ps();
            if (u >= count)
                continue;
            const float l = in0[t + u];
            const float r = in1 != nullptr ? in1[t + u] : 0.0f;
            const __m256d x = _mm256_cvtps_pd(_mm_setr_ps(l, r, l, r));
            const __m256d off = ((counter + t + u) & 0x80) != 0 ? minus : plus;
            __m256d v[Q];
#pragma GCC unroll 12
            for (int k = 0; k < V; ++k) {
                // Section j of quad q: the two-section quads first, then the four-section ones.
                const int q = k < 2 * Q2 ? k / 2 : Q2 + (k - 2 * Q2) / 4;
                const int j = k < 2 * Q2 ? k % 2 : (k - 2 * Q2) % 4;
                const int last = q < Q2 ? 1 : 3;
                if (j == 0)
                    v[q] = x;
                QuadSection(taps[k], v[q], s1[k], s2[k]);
                if (j == 1)
                    v[q] = _mm256_mul_pd(_mm256_add_pd(v[q], off), gain[q]);
                if (j == last)
                    rows[q][u] = _mm256_cvtpd_ps(v[q]);
            }
        }
        for (int q = 0; q < Q; ++q) {
            if (count == 4) {
                StoreLaneGroups(out[q], t, rows[q]);
            } else {
                for (unsigned u = 0; u < count; ++u)
                    StoreLanes(out[q], t + u, rows[q][u]);
            }
        }
    }
    {
        int k = 0;
        for (int q = 0; q < Q; ++q) {
            for (int j = 0; j < (q < Q2 ? 2 : 4); ++j, ++k) {
                _mm256_store_pd(quads[q].state[j][0], s1[k]);
                _mm256_store_pd(quads[q].state[j][1], s2[k]);
            }
        }
    }
}

// One quad of two sections and one of four, the common shape of three and four bands, with
// eight-lane vectors: the first pair of both quads in one vector, the second pair of the long
// quad in a four-lane one. The same arithmetic as RunQuads<1, 1>, lane for lane.
template <bool Stereo>
__attribute__((target("avx512f,avx512vl,avx2,fma"))) void RunQuadPair(QuadRun* quads, unsigned n, const float* in0,
                                                                      const float* in1, double offset, uint8_t counter)
{
    QuadRun& a = quads[0];
    QuadRun& b = quads[1];
    __m512d taps[2][5], s1[2], s2[2];
    __m256d s1b[2], s2b[2];
    for (int k = 0; k < 2; ++k) {
        for (int t = 0; t < 5; ++t)
            taps[k][t] = Join(a.taps[k][t], b.taps[k][t]);
        s1[k] = Join(a.state[k][0], b.state[k][0]);
        s2[k] = Join(a.state[k][1], b.state[k][1]);
        s1b[k] = _mm256_load_pd(b.state[k + 2][0]);
        s2b[k] = _mm256_load_pd(b.state[k + 2][1]);
    }
    const __m512d gain = Join(a.gain, b.gain);
    const __m512d plus = _mm512_set1_pd(offset);
    const __m512d minus = _mm512_set1_pd(-offset);
    float* out[2][kQuadLanes];
    for (int lane = 0; lane < kQuadLanes; ++lane) {
        out[0][lane] = a.out[lane];
        out[1][lane] = b.out[lane];
    }
    // Four samples at a time, so that each lane's outputs go out as one store; the samples
    // beyond the block in its last group are not computed.
    for (unsigned t = 0; t < n; t += 4) {
        const unsigned count = std::min(4u, n - t);
        __m128 low[4], high[4];
#pragma GCC unroll 4
        for (unsigned u = 0; u < 4; ++u) {
            low[u] = high[u] = _mm_setzero_ps();
            if (u >= count)
                continue;
            const float l = in0[t + u];
            const float r = Stereo ? in1[t + u] : 0.0f;
            const __m512d x = _mm512_broadcast_f64x4(_mm256_cvtps_pd(_mm_setr_ps(l, r, l, r)));
            const __m512d off = ((counter + t + u) & 0x80) != 0 ? minus : plus;
            __m512d v = x;
            for (int k = 0; k < 2; ++k) {
                const __m512d y = _mm512_fmadd_pd(taps[k][0], v, s1[k]);
                s1[k] = _mm512_fnmadd_pd(taps[k][3], y, _mm512_fmadd_pd(taps[k][1], v, s2[k]));
                s2[k] = _mm512_fnmadd_pd(taps[k][4], y, _mm512_mul_pd(taps[k][2], v));
                v = y;
            }
            v = _mm512_mul_pd(_mm512_add_pd(v, off), gain);
            __m256d w = _mm512_extractf64x4_pd(v, 1);
            for (int k = 0; k < 2; ++k)
                QuadSection(&b.taps[k + 2][0][0], w, s1b[k], s2b[k]);
            low[u] = _mm256_cvtpd_ps(_mm512_castpd512_pd256(v));
            high[u] = _mm256_cvtpd_ps(w);
        }
        if (count == 4) {
            StoreLaneGroups(out[0], t, low);
            StoreLaneGroups(out[1], t, high);
        } else {
            for (unsigned u = 0; u < count; ++u) {
                StoreLanes(out[0], t + u, low[u]);
                StoreLanes(out[1], t + u, high[u]);
            }
        }
    }
    for (int k = 0; k < 2; ++k) {
        _mm256_store_pd(a.state[k][0], _mm512_castpd512_pd256(s1[k]));
        _mm256_store_pd(b.state[k][0], _mm512_extractf64x4_pd(s1[k], 1));
        _mm256_store_pd(a.state[k][1], _mm512_castpd512_pd256(s2[k]));
        _mm256_store_pd(b.state[k][1], _mm512_extractf64x4_pd(s2[k], 1));
        _mm256_store_pd(b.state[k + 2][0], s1b[k]);
        _mm256_store_pd(b.state[k + 2][1], s2b[k]);
    }
}

#pragma GCC diagnostic pop

using QuadKernel = void (*)(QuadRun*, unsigned, const float*, const float*, double, uint8_t);
// By the number of two-section and of four-section quads.
constexpr QuadKernel kQuadKernels[3][3] = {{nullptr, &RunQuads<0, 1>, &RunQuads<0, 2>},
                                           {&RunQuads<1, 0>, &RunQuads<1, 1>, &RunQuads<1, 2>},
                                           {&RunQuads<2, 0>, &RunQuads<2, 1>, &RunQuads<2, 2>}};

const bool kWideLanes = VMath::HasAVX2();
const bool kEightLanes = VMath::HasAVX512();

}  // namespace

BandCascade::BandCascade(unsigned channels)
    : channels_(channels), state_(static_cast<size_t>((channels + 1) / 2) * 2 * kPairs * kStatePerSection, 0.0)
{
    for (auto& section : sections_)
        section = {1.0, 0.0, 0.0, 0.0, 0.0};
}

void BandCascade::SetPair(unsigned pair, const double* taps, bool keepState)
{
    if (pair >= kPairs || taps == nullptr)
        return;
    for (unsigned k = 0; k < 2; ++k) {
        const double* s = taps + 6 * k;
        if (s[3] == 0.0)
            continue;
        sections_[2 * pair + k] = {s[0] / s[3], s[1] / s[3], s[2] / s[3], s[4] / s[3], s[5] / s[3]};
    }
    if (keepState)
        return;
    const unsigned stride = 2 * kPairs * kStatePerSection;
    for (size_t p = 0; p < state_.size() / stride; ++p)
        std::fill_n(state_.begin() + p * stride + 2 * pair * kStatePerSection, 2 * kStatePerSection, 0.0);
}

void BandCascade::Reset()
{
    std::fill(state_.begin(), state_.end(), 0.0);
}

void BandCascade::ZeroStateIfNotFinite()
{
    // A channel is one lane of its pair's state: s1 and s2 of every section. A NaN or an
    // infinity makes the lane's sum non-finite; the other lane is a channel of its own and keeps
    // its state.
    const unsigned stride = 2 * kPairs * kStatePerSection;
    for (size_t p = 0; p < state_.size() / stride; ++p) {
        double* pair = state_.data() + p * stride;
        for (unsigned lane = 0; lane < 2; ++lane) {
            double sum = 0.0;
            for (unsigned k = 0; k < 2 * kPairs; ++k)
                sum += pair[kStatePerSection * k + lane] + pair[kStatePerSection * k + 2 + lane];
            if (std::isfinite(sum))
                continue;
            for (unsigned k = 0; k < 2 * kPairs; ++k)
                pair[kStatePerSection * k + lane] = pair[kStatePerSection * k + 2 + lane] = 0.0;
        }
    }
}

}  // namespace DSP::CrossOver

namespace DSP::CrossOver {

uint8_t BandCascade::ProcessBand(unsigned n, const float* const* sources, float* const* destinations, float gain,
                                 float offset, uint8_t counter, bool withSecondPair)
{
    return ProcessBands(n, sources, {this, destinations, gain, withSecondPair}, {}, offset, counter);
}

uint8_t BandCascade::ProcessBands(unsigned n, const float* const* sources, const Job& first, const Job& second,
                                  float offset, uint8_t counter)
{
    const unsigned stride = 2 * kPairs * kStatePerSection;
    const unsigned channels = first.band->channels_;
    for (unsigned c = 0; c < channels; c += 2) {
        const bool both = c + 1 < channels;
        const auto run = [&](const Job& job) {
            BandRun band;
            if (job.band == nullptr)
                return band;
            band.sections = job.band->sections_.data();
            band.state = job.band->state_.data() + (c / 2) * stride;
            band.out0 = job.destinations[c];
            band.out1 = both ? job.destinations[c + 1] : nullptr;
            band.gain = job.gain;
            return band;
        };
        const BandRun a = run(first);
        const BandRun b = run(second);
        const float* in0 = sources[c];
        const float* in1 = both ? sources[c + 1] : nullptr;
        const int sa = first.withSecondPair ? 4 : 2;
        const int sb = second.band == nullptr ? 0 : second.withSecondPair ? 4 : 2;
        if (sa == 2 && sb == 0)
            RunJoint<2, 0>(a, b, n, in0, in1, offset, counter);
        else if (sa == 4 && sb == 0)
            RunJoint<4, 0>(a, b, n, in0, in1, offset, counter);
        else if (sa == 2 && sb == 2)
            RunJoint<2, 2>(a, b, n, in0, in1, offset, counter);
        else if (sa == 4 && sb == 4)
            RunJoint<4, 4>(a, b, n, in0, in1, offset, counter);
        else if (sa == 4 && sb == 2)
            RunJoint<4, 2>(a, b, n, in0, in1, offset, counter);
        else
            RunJoint<2, 4>(a, b, n, in0, in1, offset, counter);
    }
    first.band->ZeroStateIfNotFinite();
    if (second.band != nullptr)
        second.band->ZeroStateIfNotFinite();
    return static_cast<uint8_t>(counter + n);
}

}  // namespace DSP::CrossOver

namespace DSP::CrossOver {

unsigned BandCascade::WidestLanes()
{
    return kEightLanes ? 8 : kWideLanes ? 4 : 2;
}

uint8_t BandCascade::ProcessBandSet(unsigned n, const float* const* sources, const Job* jobs, unsigned count,
                                    float offset, uint8_t counter, unsigned maxLanes)
{
    const uint8_t after = static_cast<uint8_t>(counter + n);
    // The bands that take part; those of two sections share quads, and so do those of four.
    const Job* present[kMaxJobs];
    const Job* shortJobs[kMaxJobs];
    const Job* longJobs[kMaxJobs];
    int presentCount = 0;
    int shortCount = 0;
    int longCount = 0;
    for (unsigned j = 0; j < std::min(count, kMaxJobs); ++j) {
        if (jobs[j].band == nullptr)
            continue;
        present[presentCount++] = &jobs[j];
        if (jobs[j].withSecondPair)
            longJobs[longCount++] = &jobs[j];
        else
            shortJobs[shortCount++] = &jobs[j];
    }
    if (presentCount == 0)
        return after;
    if (maxLanes < 4 || !kWideLanes) {
        // Two bands a pass: the first with the last, then the ones between.
        const int last = presentCount - 1;
        ProcessBands(n, sources, *present[0], last > 0 ? *present[last] : Job{}, offset, counter);
        if (presentCount > 2)
            ProcessBands(n, sources, *present[1], presentCount > 3 ? *present[2] : Job{}, offset, counter);
        return after;
    }
    const int q2 = (shortCount + 1) / 2;
    const int q4 = (longCount + 1) / 2;
    const unsigned stride = 2 * kPairs * kStatePerSection;
    const unsigned channels = present[0]->band->channels_;
    QuadRun quads[kMaxJobs];
    for (unsigned c = 0; c < channels; c += 2) {
        const bool both = c + 1 < channels;
        const auto setUp = [&](QuadRun& quad, const Job* a, const Job* b) {
            const std::array<double, 5>* sections[2] = {a->band->sections_.data(),
                                                        b != nullptr ? b->band->sections_.data() : nullptr};
            double* states[2] = {a->band->state_.data() + (c / 2) * stride,
                                 b != nullptr ? b->band->state_.data() + (c / 2) * stride : nullptr};
            SetUpQuad(quad, a, b, sections, states, c, both);
        };
        int q = 0;
        for (int j = 0; j < shortCount; j += 2, ++q)
            setUp(quads[q], shortJobs[j], j + 1 < shortCount ? shortJobs[j + 1] : nullptr);
        for (int j = 0; j < longCount; j += 2, ++q)
            setUp(quads[q], longJobs[j], j + 1 < longCount ? longJobs[j + 1] : nullptr);
        const float* in0 = sources[c];
        const float* in1 = both ? sources[c + 1] : nullptr;
        const QuadKernel pair = both ? &RunQuadPair<true> : &RunQuadPair<false>;
        const QuadKernel kernel = q2 == 1 && q4 == 1 && kEightLanes && maxLanes >= 8 ? pair : kQuadKernels[q2][q4];
        kernel(quads, n, in0, in1, offset, counter);
        for (int k = 0; k < q; ++k)
            StoreQuadState(quads[k]);
    }
    for (int j = 0; j < presentCount; ++j)
        present[j]->band->ZeroStateIfNotFinite();
    return after;
}

}  // namespace DSP::CrossOver
