/*
 * Processes one band of a stereo signal per call: the band number is stored, the framework's entry
 * runs, and the block goes to either the Velvet or the Haas path. Parameter hooks turn percentages
 * and milliseconds into width factors and sample delays ahead of time, so the audio path only
 * reads derived values. Haas mode prefers a block form and falls back to a sample loop when the
 * antiphase limit is on or no scratch memory is available. Delay lines, averages and filter
 * histories carry over between blocks, and a reset clears them together.
 */
#include "dsp/imager/Imager.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "QxBase/Util/EnumReflection.h"
#include "dsp/framework/PooledBuffer.h"
#include "platform/vmath/VMath.h"
#include "product/DSPEnums.h"

namespace DSP {
namespace Imager {
namespace {

constexpr const char* kAmountConfigurationNames[] = {"Scale Width"};
constexpr const char* kMeterViewNames[] = {"Mini-Spectrum", "Stereo Width", "Ticker-Tape Correlation"};
constexpr const char* kSegmentCountNames[] = {"1", "2", "4", "6", "8"};
// Runs parallel to the names above: the parameter stores the index, so index 2 shows "4" and
// selects 4 segments. Both tables must change together.
constexpr uint32_t kSegmentCounts[] = {1, 2, 4, 6, 8};

// The decorrelators' settings are bounded by the parameter ranges below.
constexpr float kMaxStereoizerDelayMs = 20.0f;
// Serves both as the parameter's upper limit and as the bound each decorrelator is built with, so
// the two cannot drift apart.
constexpr float kMaxVelvetDensity = 4000.0f;
constexpr float kMaxBandDelayMs = 30.0f;
constexpr float kAverageSeconds = 0.2f;

// Add 0.5 away from zero, then truncate toward zero, in single precision.
float Nearest(float x)
{
    // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::trunc(x + (x >= 0.0f ? 0.5f : -0.5f));
}

uint32_t NearestSamples(float milliseconds, float sampleRate)
{
    // Negative results become 0 before the cast, since converting a negative float to unsigned is
    // undefined. 7 ms at 48 kHz gives 336 samples.
    return static_cast<uint32_t>(std::max(Nearest(milliseconds * 0.001f * sampleRate), 0.0f));
}

unsigned ClampBands(unsigned bands)
{
    // A count of 0 becomes 1 and 9 becomes 4, so at least one band exists.
    return std::clamp(bands, 1u, Imager::kMaxBands);
}

// One average of a bank, updated with x; means this small count as zero, so that silence does
// not leave denormal-sized residues in the limit.
double UpdateMean(RunningExp<double>& mean, double x, bool symmetric)
{
    mean.Update(x);
    // A mean of squares cannot be negative, so one comparison is enough; the mean of L x R can
    // have either sign and needs the window around zero.
    if (symmetric ? (mean.current > -1e-30 && mean.current < 1e-30) : mean.current < 1e-30)
        mean.current = 0.0;
    return mean.current;
}

// Mid/side width in place, as the sample loop computes it: m = L + R, s = (L - R) x width, L =
// (m + s) / 2, R = (m - s) / 2. The whole groups of eight are a loop the compiler vectorises.
void ApplyWidth(float* __restrict left, float* __restrict right, float width, unsigned frames)
{
    // A width of 1 returns the input, since m + s is then 2L; a width of 0 puts (L + R) / 2 on
    // both channels.
    const auto one = [width](float& l, float& r) {
        const float m = l + r;
        const float s = (l - r) * width;
        l = (m + s) * 0.5f;
        r = (m - s) * 0.5f;
    };
    // Rounds down to a multiple of eight: 19 frames give 16 here and leave 3 for the second loop.
    const unsigned whole = frames & ~7u;
    for (unsigned i = 0; i < whole; ++i)
        one(left[i], right[i]);
    for (unsigned i = whole; i < frames; ++i)
        one(left[i], right[i]);
}

// The stereoizer's mid, m = L + R, into `mid`, and the width in place as ApplyWidth gives it, in
// one pass over the pair: the mid is the width's own m.
void MidAndWidth(float* __restrict left, float* __restrict right, float* __restrict mid, float width, unsigned frames)
{
    const __m128 w = _mm_set1_ps(width);
    const __m128 half = _mm_set1_ps(0.5f);
    unsigned i = 0;
    // i never exceeds frames, so the unsigned difference cannot wrap, even for blocks shorter than
    // four. The unaligned loads and stores accept any buffer address.
    for (; frames - i >= 4; i += 4) {
        const __m128 l = _mm_loadu_ps(left + i);
        const __m128 r = _mm_loadu_ps(right + i);
        const __m128 m = _mm_add_ps(l, r);
        const __m128 side = _mm_mul_ps(_mm_sub_ps(l, r), w);
        _mm_storeu_ps(mid + i, m);
        _mm_storeu_ps(left + i, _mm_mul_ps(_mm_add_ps(m, side), half));
        _mm_storeu_ps(right + i, _mm_mul_ps(_mm_sub_ps(m, side), half));
    }
    // The last one to three samples use the same operations in the same order as the vector loop.
    for (; i < frames; ++i) {
        const float l = left[i];
        const float r = right[i];
        const float m = l + r;
        const float side = (l - r) * width;
        mid[i] = m;
        left[i] = (m + side) * 0.5f;
        right[i] = (m - side) * 0.5f;
    }
}

// L + c x amount and R + c x -amount in one pass over the decorrelated mid.
void MixDecorrelated(const float* __restrict c, float amount, float* __restrict left, float* __restrict right,
                     unsigned frames)
{
    // What is added on the left is subtracted on the right, so L + R keeps its value apart from
    // rounding and only the side signal grows.
    const __m128 plus = _mm_set1_ps(amount);
    const __m128 minus = _mm_set1_ps(-amount);
    unsigned i = 0;
    for (; frames - i >= 4; i += 4) {
        const __m128 x = _mm_loadu_ps(c + i);
        _mm_storeu_ps(left + i, _mm_add_ps(_mm_loadu_ps(left + i), _mm_mul_ps(x, plus)));
        _mm_storeu_ps(right + i, _mm_add_ps(_mm_loadu_ps(right + i), _mm_mul_ps(x, minus)));
    }
    for (; i < frames; ++i) {
        left[i] = left[i] + c[i] * amount;
        right[i] = right[i] + c[i] * -amount;
    }
}

}  // namespace

// bandCount_ is declared ahead of the mapper and the per-band vectors in the class, so it is
// already clamped when they are sized from it.
Imager::Imager(ElementHost* host, float sampleRate, ChannelConfig config, bool bypassDefault, unsigned bandCount)
    : ElementDispatcher(host, "Imager", sampleRate, config),
      bandCount_(ClampBands(bandCount)), mapper_{bandCount_, kBandWidthSlot, 2}, widthPercent_(bandCount_, 0.0f),
      delayMs_(bandCount_, 0.0f), widthFactor_(bandCount_, 1.0f), delaySamples_(bandCount_, 0)
{
    const unsigned channels = GetNumChannels();
    // Sized for the longest delay the parameter allows: 30 ms at 48 kHz is 1440 samples in a line
    // of 1442. The stereoizer line gets 961 for its 960.
    const uint32_t bandLineLength = NearestSamples(kMaxBandDelayMs, sampleRate) + 2;
    const uint32_t stereoizerLineLength = NearestSamples(kMaxStereoizerDelayMs, sampleRate) + 1;
    decorrelators_.reserve(bandCount_);
    bandLines_.reserve(static_cast<size_t>(bandCount_) * channels);
    stereoizerLines_.reserve(bandCount_);
    for (unsigned b = 0; b < bandCount_; ++b) {
        // One channel each, because only the mid is ever decorrelated.
        decorrelators_.emplace_back(host, sampleRate, 1, kMaxStereoizerDelayMs, kMaxVelvetDensity,
                                    host->GetMaxBlockSize());
        for (unsigned c = 0; c < channels; ++c)
            bandLines_.emplace_back(bandLineLength);
        stereoizerLines_.emplace_back(stereoizerLineLength);
    }
    // The hooks registered here index the delay lines and decorrelators, which is why those are
    // built first.
    DeclareParams(bypassDefault);
    FinishParamRegistration();
    for (RunningExps<double>* bank : {&meanLeftSquared_, &meanRightSquared_, &meanProduct_})
        bank->Configure(bandCount_, kAverageSeconds, sampleRate, 0.0);
    // The base reserved before this element could say what its blocks borrow.
    ReserveBlockMemory();
}

Imager::~Imager() = default;

void Imager::DeclareParams(bool bypassDefault)
{
    AddBoolParam(kBypass, "Bypass", bypassDefault, &bypass_, &Imager::OnActiveStateChanged);
    AddBoolParam(kSoloMute, "Solo Mute", false, &soloMute_, &Imager::OnActiveStateChanged);
    AddBoolParam(kPreventAntiphase, "Prevent Antiphase", false, &preventAntiphase_, &Imager::OnPreventAntiphaseChanged);
    AddBoolParam(kEnableStereoizer, "Enable Stereoizer", false, &enableStereoizer_);
    AddFloatParam(kStereoizerDelay, "Stereoizer Delay", value_range<float>(1.0f, kMaxStereoizerDelayMs), 7.0f,
                  &stereoizerDelayMs_, &Imager::OnStereoizerDelayChanged);
    AddFloatParam(kModuleAmount, "Module Amount", value_range<float>(0.0f, 200.0f), 100.0f, &moduleAmount_,
                  &Imager::OnModuleAmountChanged);
    AddEnumParam(kModuleAmountConfiguration, "Module Amount Configuration", value_range<unsigned>(0, 0), 0,
                 kAmountConfigurationNames, &moduleAmountConfiguration_, &Imager::OnModuleAmountConfigurationChanged);
    AddEnumParam(kMeterView, "Meter View", value_range<unsigned>(0, 2), 0, kMeterViewNames, &meterView_);
    for (unsigned b = 0; b < bandCount_; ++b) {
        // The handler ignores its argument: SetBandWidth reads the bound variable, which has to
        // hold the new value by then. Bands count from 0 in the code and from 1 in the name.
        AddFloatParamWithHandler(
            BandParamIndex(kBandWidthSlot, b), String("Band %1 Width Percent").Arg(static_cast<int32_t>(b + 1)),
            value_range<float>(-100.0f, 100.0f), 0.0f, &widthPercent_[b], [this, b](float) { SetBandWidth(b); });
    }
    for (unsigned b = 0; b < bandCount_; ++b) {
        AddFloatParamWithHandler(BandParamIndex(kBandDelaySlot, b),
                                 String("Band %1 Band Delay").Arg(static_cast<int32_t>(b + 1)),
                                 value_range<float>(-kMaxBandDelayMs, kMaxBandDelayMs), 0.0f, &delayMs_[b],
                                 [this, b](float) { SetBandDelay(b); });
    }
    AddFloatParam(kStereoizeGain, "Sterioze Gain", value_range<float>(0.1f, 2.0f), 1.0f, &stereoizeGain_);
    AddEnumParam(kStereoizeMode, "Sterioze Mode", value_range<unsigned>(0, 1), 0,
                 EnumReflection<StereoizerMode>::Names().data(), &stereoizeMode_);
    AddEnumParam(kVelvetSegmentCount, "Velvet Segment Count", value_range<unsigned>(0, 4), 2, kSegmentCountNames,
                 &velvetSegmentCount_, &Imager::OnVelvetSegmentCountChanged);
    AddFloatParam(kVelvetDensity, "Velvet Density", value_range<float>(1.0f, kMaxVelvetDensity), 1000.0f,
                  &velvetDensity_, &Imager::OnVelvetDensityChanged);
    // These indices start at 12 and must end before the band slots at 20, which leaves room for
    // eight gains.
    for (unsigned j = 0; j < VelvetDecorrelator::kMaxSegments; ++j) {
        AddFloatParam(kFirstSegmentGain + j, String(fmt::format("s{}", j).c_str()), value_range<float>(0.01f, 0.95f),
                      VelvetDecorrelator::kDefaultSegmentGains[j], &segmentGains_[j], &Imager::OnSegmentGainsChanged);
    }
}

unsigned Imager::GetExtraScratchBytes() const
{
    unsigned bytes = 0;
    for (const VelvetDecorrelator& decorrelator : decorrelators_)
        bytes += decorrelator.GetScratchBytes();
    // The stereoizer's copy of the mid, one PooledFloatBuffer of a block.
    const unsigned block = GetHost()->GetMaxBlockSize();
    // Four bytes per float plus four more: a block of 512 needs 2052. ProcessHaasBlock borrows a
    // single buffer of this kind too, and a block takes only one of the two paths, so one
    // allowance covers both.
    return bytes + 4 * block + 4;
}

float Imager::EffectiveWidthPercent(unsigned band) const
{
    if (band >= bandCount_ || moduleAmountConfiguration_ != 0)
        return 0.0f;
    // The module amount scales the band's own setting: 50 % of 60 gives 30. Amounts above 100 %
    // can overshoot, so 200 % of 80 is held at 100.
    return std::clamp(moduleAmount_ * 0.01f * widthPercent_[band], -100.0f, 100.0f);
}

float Imager::EffectiveDelayMs(unsigned band) const
{
    if (band >= bandCount_ || moduleAmountConfiguration_ != 0)
        return 0.0f;
    // The clamp also keeps the result within the band line's length: 200 % of -20 ms stops at -30
    // ms.
    return std::clamp(moduleAmount_ * 0.01f * delayMs_[band], -kMaxBandDelayMs, kMaxBandDelayMs);
}

void Imager::SetBandWidth(unsigned band)
{
    // Maps -100 % to factor 0 (mono), 0 % to 1 (unchanged) and 100 % to 2.
    widthFactor_[band] = 1.0f + 0.01f * EffectiveWidthPercent(band);
}

void Imager::SetBandDelay(unsigned band)
{
    // Only the magnitude is kept: -10 ms at 44.1 kHz gives 441 samples. ApplyBandDelay takes the
    // direction from the parameter's sign.
    delaySamples_[band] =
        static_cast<uint32_t>(std::trunc(std::fabs(EffectiveDelayMs(band) * 0.001f * GetSampleRate()) + 0.5f));
    ApplyBandDelay(band);
}

void Imager::ApplyBandDelay(unsigned band)
{
    // The indexing below assumes two lines per band, which holds only for a stereo layout.
    if (GetNumChannels() != 2)
        return;
    const uint32_t d = delaySamples_[band];
    // The band's own sign picks the channel: negative delays the left.
    const bool left = delayMs_[band] < 0.0f;
    // Both lines are set every time, so a sign change clears the delay on the channel that had it.
    // The module amount is never negative and cannot flip the sign.
    bandLines_[band * 2].SetDelay(left ? d : 0);
    bandLines_[band * 2 + 1].SetDelay(left ? 0 : d);
}

void Imager::OnModuleAmountChanged(float)
{
    // The amount scales every band's width and delay, so all derived values are recomputed from
    // the stored settings.
    for (unsigned b = 0; b < bandCount_; ++b) {
        SetBandWidth(b);
        SetBandDelay(b);
    }
}

void Imager::OnModuleAmountConfigurationChanged(unsigned)
{
    OnModuleAmountChanged(moduleAmount_);
}

void Imager::OnStereoizerDelayChanged(float delayMs)
{
    const uint32_t samples = NearestSamples(delayMs, GetSampleRate());
    // Both stereoizers follow the parameter whichever mode is selected, so a later mode switch
    // finds its delay already set.
    for (CrossfadeDelayLine<float>& line : stereoizerLines_)
        line.SetDelay(samples);
    for (VelvetDecorrelator& decorrelator : decorrelators_) {
        if (decorrelator.GetLength() == delayMs)
            continue;
        // A longer filter reaches history the shorter one left behind.
        if (delayMs > decorrelator.GetLength())
            decorrelator.ZeroHistory();
        // Set only after the comparison above, which needs the old length.
        decorrelator.SetLength(delayMs);
        decorrelator.Rebuild();
    }
}

void Imager::OnActiveStateChanged(bool)
{
    // Bypass and Solo Mute both decide IsActive, so either one notifies the host and drops the
    // stored audio; otherwise old material could sound when the element becomes active again.
    GetHost()->NotifyLatencyChanged(0);
    Reset();
    for (VelvetDecorrelator& decorrelator : decorrelators_)
        decorrelator.ZeroHistory();
}

void Imager::OnPreventAntiphaseChanged(bool)
{
    // The three means describe the same stretch of signal and are cleared together. With all of
    // them at zero, AntiphaseLimit returns 1.
    meanLeftSquared_.Reset();
    meanRightSquared_.Reset();
    meanProduct_.Reset();
}

void Imager::OnVelvetSegmentCountChanged(unsigned index)
{
    // The index is capped at 4 so that it cannot read past the table.
    const uint32_t count = kSegmentCounts[std::min<unsigned>(index, 4)];
    for (VelvetDecorrelator& decorrelator : decorrelators_) {
        decorrelator.SetSegmentCount(count);
        decorrelator.Rebuild();
    }
}

void Imager::OnVelvetDensityChanged(float density)
{
    for (VelvetDecorrelator& decorrelator : decorrelators_) {
        if (decorrelator.GetDensity() == density)
            continue;
        decorrelator.SetDensity(density);
        decorrelator.Rebuild();
    }
}

void Imager::OnSegmentGainsChanged(float)
{
    // The hook does not learn which gain changed, so all are handed over again. Unlike length,
    // density and segment count, gains are set without a rebuild.
    for (VelvetDecorrelator& decorrelator : decorrelators_) {
        for (unsigned j = 0; j < VelvetDecorrelator::kMaxSegments; ++j)
            decorrelator.SetSegmentGain(j, segmentGains_[j]);
    }
}

void Imager::OnReset()
{
    for (CrossfadeDelayLine<float>& line : bandLines_)
        line.Reset();
    for (CrossfadeDelayLine<float>& line : stereoizerLines_)
        line.Reset();
    for (VelvetDecorrelator& decorrelator : decorrelators_)
        decorrelator.ZeroHistory();
    // Called for its clearing of the averages; the argument is ignored.
    OnPreventAntiphaseChanged(preventAntiphase_);
}

void Imager::ProcessBand(unsigned band, unsigned frames, float* const* channels)
{
    // Process has no band argument, so ProcessInPlace picks the band up from this member. It must
    // be set before each call.
    currentBand_ = band;
    Process(frames, channels);
}

void Imager::ProcessInPlace(unsigned frames, float* const* channels)
{
    // On any of these conditions the audio stays as it came. The band check protects the unchecked
    // per-band indexing that follows.
    if (GetNumChannels() != 2 || !IsActive(0) || channels == nullptr || frames == 0 || currentBand_ >= bandCount_)
        return;
    const float width = widthFactor_[currentBand_];
    if (stereoizeMode_ == static_cast<unsigned>(StereoizerMode::Velvet))
        ProcessVelvet(currentBand_, width, frames, channels[0], channels[1]);
    else
        ProcessHaas(currentBand_, width, frames, channels[0], channels[1]);
}

void Imager::ProcessVelvet(unsigned band, float width, unsigned frames, float* left, float* right)
{
    // At 100 % width or less there is nothing to decorrelate, and the filter's history does not
    // advance. The negated comparison also sends a NaN width this way.
    if (!enableStereoizer_ || !(width > 1.0f)) {
        ApplyWidth(left, right, width, frames);
        return;
    }
    PooledFloatBuffer mid(GetHost(), frames);
    float* c = mid.GetData();
    MidAndWidth(left, right, c, width, frames);
    // Filters the mid in place; c holds the decorrelated signal from here on.
    decorrelators_[band].Process(frames, &c, 1);
    // The mid is the sum L + R, hence the half. With a width of 1.5 and a gain of 1 the mix amount
    // is 0.25.
    const float amount = std::max(width - 1.0f, 0.0f) * 0.5f * stereoizeGain_;
    MixDecorrelated(c, amount, left, right, frames);
}

double Imager::AntiphaseLimit(double meanLL, double meanRR, double meanLR)
{
    // p + c is the mean of (L + R)² and p - c the mean of (L - R)². With u = (mid - side) / (mid +
    // side) in RMS terms, (1 + u) / (1 - u) is mid / side. For means 1, 1 and 0.6: p = 2, c = 1.2,
    // d = 2.56, u = 0.4 / 1.2 = 1/3, and the limit is 2.
    const double p = meanRR + meanLL;
    const double c = 2.0 * meanLR;
    const double d = (p - c) * (c + p);
    // Takes the sign of c, so the sum moves away from zero and never cancels. With c = 0 the
    // numerator is 0 as well and the limit comes out as 1.
    const double epsilon = c > 0.0 ? 1e-18 : -1e-18;
    // Rounding can push d slightly below zero, which would make the square root NaN.
    const double u = (p - std::sqrt(std::max(0.0, d))) / (c + epsilon);
    return std::max(0.5, (u + 1.0) / std::max(1.0 - u, 0.1));
}

void Imager::ProcessHaas(unsigned band, float width, unsigned frames, float* left, float* right)
{
    CrossfadeDelayLine<float>& leftLine = bandLines_[band * 2];
    CrossfadeDelayLine<float>& rightLine = bandLines_[band * 2 + 1];
    CrossfadeDelayLine<float>& stereoizerLine = stereoizerLines_[band];
    const bool stereoize = enableStereoizer_ && width > 1.0f;
    // Taken from the requested width, so the antiphase limit below does not reduce the
    // stereoizer's share.
    const float stereoizeAmount = std::max(width - 1.0f, 0.0f);
    // The block form either does the whole block or returns false before touching anything, so the
    // loop below can start from the first sample.
    if (!preventAntiphase_ && ProcessHaasBlock(band, width, frames, left, right))
        return;
    for (unsigned i = 0; i < frames; ++i) {
        // The lines are fed even at zero delay, which keeps their history ready for a delay set
        // later.
        const float l = leftLine.Process(left[i]);
        const float r = rightLine.Process(right[i]);
        float s = l - r;
        const float m = l + r;
        if (preventAntiphase_) {
            // A NaN or inf passes to the output through m and s, but enters the averages as
            // silence: once in, it would hold them, and the limit with them, for good. The
            // averages then go on exactly as for the same material with zeros in its place.
            const double dl = std::isfinite(l) ? l : 0.0;
            const double dr = std::isfinite(r) ? r : 0.0;
            const double meanLL = UpdateMean(meanLeftSquared_[band], dl * dl, false);
            const double meanRR = UpdateMean(meanRightSquared_[band], dr * dr, false);
            const double meanLR = UpdateMean(meanProduct_[band], dl * dr, true);
            // The limit can only lower the width. A side scaled by mid / side has the same RMS as
            // the mid, the point where the correlation of left and right reaches zero.
            s *= std::min(width, static_cast<float>(AntiphaseLimit(meanLL, meanRR, meanLR)));
        } else {
            s *= width;
        }
        left[i] = (m + s) * 0.5f;
        right[i] = (m - s) * 0.5f;
        if (stereoize) {
            // After the width step left + right equals m again, so the stereoizer delays the mid
            // whatever the width.
            const float delayed = stereoizerLine.Process(left[i] + right[i]);
            const float c = delayed * 0.5f * stereoizeAmount * stereoizeGain_;
            left[i] += c;
            right[i] -= c;
        }
    }
}

bool Imager::ProcessHaasBlock(unsigned band, float width, unsigned frames, float* left, float* right)
{
    // Without the antiphase limit nothing in Haas mode depends on the sample before but the delay
    // lines, and their block forms give exactly what the sample loop gives: the same output, and
    // the same ring, so that a delay set later crossfades from the history it would have had.
    PooledFloatBuffer scratch(GetHost(), frames);
    float* spare = scratch.GetData();
    // Checked before any line or sample changes, because the caller then processes the same block
    // itself.
    if (spare == nullptr)
        return false;
    const auto delay = [frames, spare](CrossfadeDelayLine<float>& line, float* samples) {
        if (line.NeedsCrossfade()) {
            line.ProcessBlockWithCrossfade(frames, samples);
        } else if (line.GetDelay() == 0) {
            // The samples are their own output; the line only has to keep them.
            line.ProcessLongBlock(samples, spare, frames);
        } else {
            // The line needs its undelayed input while the output is written to samples, so the
            // input is moved to the spare buffer first.
            std::copy_n(samples, frames, spare);
            line.ProcessLongBlock(spare, samples, frames);
        }
    };
    delay(bandLines_[band * 2], left);
    delay(bandLines_[band * 2 + 1], right);
    ApplyWidth(left, right, width, frames);
    if (!enableStereoizer_ || !(width > 1.0f))
        return true;
    const float amount = std::max(width - 1.0f, 0.0f);
    const float gain = stereoizeGain_;
    // Both band delays are finished with the spare buffer, so it can now carry the mid.
    VMath::Add32f(left, right, spare, static_cast<int>(frames));
    stereoizerLines_[band].ProcessBlockWithCrossfade(frames, spare);
    for (unsigned i = 0; i < frames; ++i) {
        // The factors are multiplied in the same order as in the sample loop, so that rounding
        // matches too.
        const float c = spare[i] * 0.5f * amount * gain;
        left[i] += c;
        right[i] -= c;
    }
    return true;
}

}  // namespace Imager
}  // namespace DSP
