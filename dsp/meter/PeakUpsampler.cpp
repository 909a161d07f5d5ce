#include "dsp/meter/PeakUpsampler.h"

#include <immintrin.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/vmath/TargetClones.h"

namespace DSP {
namespace {

// The 4x interpolation filter of the loudness standard's true-peak meter (its Annex 2): 48 taps,
// the four phases interleaved (tap k of phase p at index 4k + p). Symmetric, so its delay is 23.5
// output samples.
constexpr float kBs1770Taps[48] = {
    0.0017089843750f,  -0.0291748046875f, -0.0189208984375f, -0.0083007812500f, 0.0109863281250f,  0.0292968750000f,
    0.0330810546875f,  0.0148925781250f,  -0.0196533203125f, -0.0517578125000f, -0.0582275390625f, -0.0266113281250f,
    0.0332031250000f,  0.0891113281250f,  0.1015625000000f,  0.0476074218750f,  -0.0594482421875f, -0.1665039062500f,
    -0.2003173828125f, -0.1022949218750f, 0.1373291015625f,  0.4650878906250f,  0.7797851562500f,  0.9721679687500f,
    0.9721679687500f,  0.7797851562500f,  0.4650878906250f,  0.1373291015625f,  -0.1022949218750f, -0.2003173828125f,
    -0.1665039062500f, -0.0594482421875f, 0.0476074218750f,  0.1015625000000f,  0.0891113281250f,  0.0332031250000f,
    -0.0266113281250f, -0.0582275390625f, -0.0517578125000f, -0.0196533203125f, 0.0148925781250f,  0.0330810546875f,
    0.0292968750000f,  0.0109863281250f,  -0.0083007812500f, -0.0189208984375f, -0.0291748046875f, 0.0017089843750f,
};

// Eight floats in one value of the compiler's vector extension, loaded and stored unaligned
// through memcpy. The clones below let the processor's widest vectors take the loops where they
// exist.
using Vec8 = float __attribute__((vector_size(32)));
using Mask8 = int __attribute__((vector_size(32)));
constexpr int kLanes = 8;

QX_TARGET_CLONES_V3 void Magnitudes(const float* source, float* destination, int n)
{
    int i = 0;
    for (; n - i >= kLanes; i += kLanes) {
        Vec8 x;
        std::memcpy(&x, source + i, sizeof x);
        x = x < 0 ? -x : x;
        std::memcpy(destination + i, &x, sizeof x);
    }
    for (; i < n; ++i)
        destination[i] = std::fabs(source[i]);
}

// The largest of n values and the index of its first occurrence; false for n <= 0. The maximum
// is found in vector blocks, then the first stretch that holds it and its place there. NaNs are
// passed over, as std::max passes them.
QX_TARGET_CLONES_V3 bool FindMax(const float* values, int n, float* maximum, int* index)
{
    if (n <= 0)
        return false;
    float best = values[0];
    int i = 0;
    if (n >= kLanes) {
        Vec8 lanes;
        std::memcpy(&lanes, values, sizeof lanes);
        for (i = kLanes; n - i >= kLanes; i += kLanes) {
            Vec8 x;
            std::memcpy(&x, values + i, sizeof x);
            lanes = lanes < x ? x : lanes;
        }
        for (int k = 0; k < kLanes; ++k)
            best = std::max(best, lanes[k]);
    }
    for (; i < n; ++i)
        best = std::max(best, values[i]);
    *maximum = best;
    // The first stretch of 64 whose maximum is the best holds its first occurrence.
    constexpr int kStretch = 8 * kLanes;
    int block = 0;
    for (; n - block >= kStretch; block += kStretch) {
        Vec8 lanes;
        std::memcpy(&lanes, values + block, sizeof lanes);
        for (int k = kLanes; k < kStretch; k += kLanes) {
            Vec8 x;
            std::memcpy(&x, values + block + k, sizeof x);
            lanes = lanes < x ? x : lanes;
        }
        float stretchMax = lanes[0];
        for (int k = 1; k < kLanes; ++k)
            stretchMax = std::max(stretchMax, lanes[k]);
        if (stretchMax == best)
            break;
    }
    // A NaN maximum (a NaN first value) is found nowhere: its place is then the start.
    const int found = static_cast<int>(std::find(values + block, values + n, best) - values);
    *index = found < n ? found : 0;
    return true;
}

// Marks in `marks` (bit k of word k / 64) every group of `group` values, group k holding values
// k x group to k x group + group - 1, in which a value is at or above the threshold (a NaN never
// is). Eight values to a test; the groups are found only where one is, which over most blocks is
// nowhere.
void MarkAtOrAbove(const float* values, int n, float threshold, int group, uint64_t* marks)
{
    const __m128 t = _mm_set1_ps(threshold);
    const auto mark = [&](int k) {
        const int g = k / group;
        marks[g >> 6] |= uint64_t{1} << (g & 63);
    };
    int i = 0;
    for (; n - i >= 8; i += 8) {
        const int low = _mm_movemask_ps(_mm_cmpge_ps(_mm_loadu_ps(values + i), t));
        const int high = _mm_movemask_ps(_mm_cmpge_ps(_mm_loadu_ps(values + i + 4), t));
        for (unsigned found = static_cast<unsigned>(low | high << 4); found != 0; found &= found - 1)
            mark(i + std::countr_zero(found));
    }
    for (; i < n; ++i) {
        if (values[i] >= threshold)
            mark(i);
    }
}

float MaxOrZero(const float* values, int n)
{
    float maximum = 0.0f;
    int index = 0;
    return FindMax(values, n, &maximum, &index) ? maximum : 0.0f;
}

// MaxOrZero of one input sample's few oversampled values, inline: FindMax takes fewer than two
// vectors one by one from the first value (its vector pass folds into the same sequence), and a
// call per input sample cost more than the comparisons.
inline float GroupMax(const float* values, int n)
{
    if (n >= 2 * kLanes || n <= 0)
        return MaxOrZero(values, n);
    float best = values[0];
    for (int k = 0; k < n; ++k)
        best = std::max(best, values[k]);
    return best;
}

}  // namespace

// The stationary points of the cubic solve g t^2 + 2f t + s = 0. The two roots are taken as
// q / g and s / q with q = -(f + sign(f) r): the same pair as (-f -+ r) / g, without the
// cancellation that the smaller root suffers in that form when the cubic term is small. A vanishing
// cubic term so leaves the quadratic's peak s / q rather than the larger sample, which would
// miss the peak between two equal samples.
float CubicPeak(float a, float b, float c, float d)
{
    const float e = 3.0f * (b - c) + d - a;
    const float f = 2.0f * a - 5.0f * b + 4.0f * c - d;
    const float g = 3.0f * e;
    const float s = c - a;
    const float h = std::max(f * f - g * s, 0.0f);
    const float r = std::sqrt(h);
    const float q = -(f + std::copysign(r, f));
    if (std::fabs(q) < 1e-30f)
        return std::max(b, c);
    const float t2 = s / q;
    float t = t2;
    if (std::fabs(e) >= 1e-30f) {
        const float t1 = q / g;
        t = std::fabs(t1 - 0.5f) > std::fabs(t2 - 0.5f) ? t2 : t1;
    }
    return ((t * e + f) * t + s) * 0.5f * t + b;
}

void PeakUpsampler::Setup(int channels, int maxBlockFrames, bool highQuality)
{
    channels_ = channels;
    maxBlockFrames_ = maxBlockFrames;
    factor_ = highQuality ? 9 : 4;
    useBs1770Path_ = true;
    useSincPath_ = true;

    sinc_ = std::make_shared<ResampleInt>();
    bs1770_ = std::make_shared<ResampleInt>();
    sinc_->SetChannels(channels, maxBlockFrames);
    bs1770_->SetChannels(channels, maxBlockFrames);
    const uint32_t q = highQuality ? 1 : 0;
    sinc_->Design(factor_, factor_ * 16 * (q + 1) + q, highQuality ? 9.0f : 4.5f);
    bs1770_->LoadTaps(kBs1770Taps, 48, 4, 1);

    // The sinc path is delayed so that its total delay is a multiple of the factor plus
    // (factor - 1) / 2, the BS.1770 path to match it at the 4x rate, the input to match both.
    const float factor = static_cast<float>(factor_);
    const float dS = sinc_->GetDelay() / static_cast<float>(sinc_->GetDownFactor());
    const float dB = bs1770_->GetDelay() / static_cast<float>(bs1770_->GetDownFactor());
    const auto alignRemainder = static_cast<uint32_t>(std::round(dS - (factor - 1.0f) / 2.0f)) % factor_;
    const int alignHistory = static_cast<int>(factor_ - alignRemainder);
    const int w = static_cast<int>(std::round((dS + static_cast<float>(alignHistory)) * 4.0f / factor - dB));
    const int sincRoom = static_cast<int>(factor_) * maxBlockFrames;
    sincAlign_.Configure(channels, sincRoom, alignHistory);
    bs1770Scratch_.Configure(channels, 4 * maxBlockFrames, 0);
    sincMagnitudes_.Configure(channels, sincRoom, static_cast<int>(factor_) + 2);
    bs1770Magnitudes_.Configure(channels, 4 * maxBlockFrames, w > 0 ? w + 4 : 4);
    inputMagnitudes_.Configure(channels, maxBlockFrames,
                               static_cast<int>(std::round((dS + static_cast<float>(alignHistory)) / factor)) + 1);
    lastFrames_ = 0;
}

void PeakUpsampler::Reset()
{
    if (sinc_)
        sinc_->Reset();
    if (bs1770_)
        bs1770_->Reset();
    // Configuring again at the same sizes zeroes the buffers and refills the history; the room is
    // there, so nothing is allocated.
    for (DataTail* tail : {&sincAlign_, &sincMagnitudes_, &bs1770Magnitudes_, &inputMagnitudes_})
        tail->Configure(tail->GetChannels(), tail->GetBlockCapacity(), tail->GetHistoryLength());
    lastFrames_ = 0;
}

void PeakUpsampler::Process(const float* const* channels, uint32_t n)
{
    // Every buffer has room for one block of the set-up size: a longer block is cut there rather
    // than written past them.
    n = std::min(n, static_cast<uint32_t>(std::max(maxBlockFrames_, 0)));
    const int frames = static_cast<int>(n);
    const int last = static_cast<int>(lastFrames_);
    const int factor = static_cast<int>(factor_);

    if (last > 0)
        inputMagnitudes_.Consume(last);
    const int inputAt = inputMagnitudes_.GetFill();
    inputMagnitudes_.Append(channels, frames);
    for (int ch = 0; ch < channels_; ++ch) {
        float* magnitudes = inputMagnitudes_.Channel(ch) + inputAt;
        Magnitudes(magnitudes, magnitudes, frames);
    }

    if (useSincPath_) {
        if (last > 0) {
            sincAlign_.Consume(last * factor);
            sincMagnitudes_.Consume(last * factor);
        }
        sinc_->Process(channels, n, sincAlign_.ChannelPointers(sincAlign_.GetFill()));
        sincAlign_.Commit(frames * factor);
        const int at = sincMagnitudes_.GetHistoryLength();
        for (int ch = 0; ch < channels_; ++ch)
            Magnitudes(sincAlign_.Channel(ch), sincMagnitudes_.Channel(ch) + at, frames * factor);
        sincMagnitudes_.Commit(frames * factor);
    }

    if (useBs1770Path_) {
        if (last > 0)
            bs1770Magnitudes_.Consume(last * 4);
        bs1770_->Process(channels, n, bs1770Scratch_.ChannelPointers(0));
        const int at = bs1770Magnitudes_.GetHistoryLength();
        for (int ch = 0; ch < channels_; ++ch)
            Magnitudes(bs1770Scratch_.Channel(ch), bs1770Magnitudes_.Channel(ch) + at, frames * 4);
        bs1770Magnitudes_.Commit(frames * 4);
    }
    lastFrames_ = n;
}

float PeakUpsampler::GetPeak(uint32_t channel, uint32_t start, uint32_t count, float* position) const
{
    const int ch = static_cast<int>(channel);
    const float delay = static_cast<float>(inputMagnitudes_.GetHistoryLength());
    const float* input = inputMagnitudes_.Channel(ch);
    float peak = 0.0f;
    int index = 0;
    if (!FindMax(input + start, static_cast<int>(count), &peak, &index)) {
        index = 0;
        peak = input[start];
    }
    float where = static_cast<float>(start + static_cast<uint32_t>(index)) - delay;

    if (useSincPath_) {
        const float* sinc = sincMagnitudes_.Channel(ch);
        const uint32_t from = start * factor_;
        float m = 0.0f;
        int offset = 0;
        if (!FindMax(sinc + 2 + from, static_cast<int>(count * factor_), &m, &offset))
            offset = 0;
        const uint32_t j = from + static_cast<uint32_t>(offset);
        m = sinc[2 + j];
        const float left = sinc[1 + j];
        const float right = sinc[3 + j];
        // A local maximum of the oversampled magnitudes: the cubic through its neighbours finds
        // the peak between the samples, on the side of the larger neighbour. A left neighbour
        // equal to the maximum lies before the window (the search takes the first maximum) and
        // forms a plateau whose peak lies between the two, so it counts as well: a symmetric
        // peak that straddles the window's start would otherwise go unrefined and read low.
        if (m >= left && m >= right) {
            const uint32_t k = 2 + j - (left > right ? 1 : 0);
            m = std::max(m, CubicPeak(sinc[k - 1], sinc[k], sinc[k + 1], sinc[k + 2]));
        }
        if (m > peak) {
            peak = m;
            where = static_cast<float>(j) / static_cast<float>(factor_) - delay;
        }
    }

    if (useBs1770Path_) {
        const float* bs1770 = bs1770Magnitudes_.Channel(ch);
        float m = 0.0f;
        int offset = 0;
        if (!FindMax(bs1770 + start * 4, static_cast<int>(count * 4), &m, &offset)) {
            offset = 0;
            m = bs1770[start * 4];
        }
        if (m > peak) {
            peak = m;
            where = static_cast<float>(start * 4 + static_cast<uint32_t>(offset)) / 4.0f - delay;
        }
    }
    if (position != nullptr)
        *position = where;
    return peak;
}

int PeakUpsampler::CountAtOrAbove(uint32_t channel, uint32_t start, uint32_t count, float threshold) const
{
    const int ch = static_cast<int>(channel);
    const float* input = inputMagnitudes_.Channel(ch);
    const float* sinc = sincMagnitudes_.Channel(ch);
    const float* bs1770 = bs1770Magnitudes_.Channel(ch);
    const int factor = static_cast<int>(factor_);
    const int sincFrom = sincMagnitudes_.GetHistoryLength() - factor;
    // Each sample's test: a maximum that GroupMax takes from its first value on (a NaN later on
    // is passed over, a NaN first stays) is at or above the threshold exactly when its first value
    // is no NaN and one of its values is at or above it. The larger of the sample's value and the
    // 4x maximum then is when the sample's value is no NaN and one of the two is. Only the samples
    // with a value at or above the threshold can count, and are looked at one by one.
    const int n = static_cast<int>(count);
    constexpr int kPiece = 128;
    constexpr int kWidestGroup = 9;
    if (factor <= kWidestGroup) {
        int counted = 0;
        for (int done = 0; done < n; done += kPiece) {
            const int m = std::min(kPiece, n - done);
            const int first = static_cast<int>(start) + done;
            const float* s = sinc + sincFrom + first * factor;
            const float* b = bs1770 + 4 * first;
            uint64_t reaching[kPiece / 64] = {};
            uint64_t reaching4x[kPiece / 64] = {};
            if (useSincPath_)
                MarkAtOrAbove(s, m * factor, threshold, factor, reaching);
            else
                MarkAtOrAbove(input + first, m, threshold, 1, reaching);
            if (useBs1770Path_)
                MarkAtOrAbove(b, 4 * m, threshold, 4, reaching4x);
            for (int word = 0; word < kPiece / 64; ++word) {
                for (uint64_t candidates = reaching[word] | reaching4x[word]; candidates != 0;
                     candidates &= candidates - 1) {
                    const int bit = std::countr_zero(candidates);
                    const int i = 64 * word + bit;
                    const bool valid = useSincPath_ ? !std::isnan(s[i * factor]) : !std::isnan(input[first + i]);
                    const bool reaches = ((reaching[word] >> bit) & 1) != 0 || !std::isnan(b[4 * i]);
                    counted += valid && reaches ? 1 : 0;
                }
            }
        }
        return counted;
    }
    int counted = 0;
    for (uint32_t i = start; i < start + count; ++i) {
        float v = input[i];
        // The oversampled maximum replaces the input magnitude even where it is lower: it is the
        // better estimate of the signal between and at the samples.
        if (useSincPath_)
            v = GroupMax(sinc + sincFrom + static_cast<int>(i) * factor, factor);
        if (useBs1770Path_)
            v = std::max(v, GroupMax(bs1770 + 4 * i, 4));
        if (v >= threshold)
            ++counted;
    }
    return counted;
}

}  // namespace DSP
