// The loudness side of the level meter: K-weighting, momentary and short-term windows, gating
// histograms, integrated loudness and range, and Leq.
#include <algorithm>
#include <cmath>
#include <limits>

#include "dsp/meter/Level.h"
#include "dsp/meter/LevelWeighting.h"
#include "dsp/meter/LoudnessChannels.h"

namespace DSP {
namespace Meter {
namespace Level {

namespace {

// Powers below this are taken as silence.
constexpr double kPowerFloor = 1e-30;
// Histograms start here; bins are 1/40 dB wide.
constexpr double kHistogramFloorDb = -70.0;
// Fixes the resolution of gates and range ends: a level rounded to its bin is off by at most 1/80
// dB.
constexpr double kBinsPerDb = 40.0;
// Below this 10 log10 reads -400 ("no level").
constexpr double kDecibelFloorPower = 1e-20;
// A marker rather than a limit of the scale: the smallest power still converted, 1e-20, reads -200
// dB, so nothing lies between that and -400.
constexpr double kNoLevelDb = -400.0;
constexpr double kEndWeight = 0.999;
// Gates below the mean of the absolutely gated blocks: for integrated loudness and for the range.
constexpr double kIntegratedRelativeGateDb = -10.0;
// In power terms the range gate sits at a hundredth of the mean, the integrated one at a tenth.
constexpr double kRangeRelativeGateDb = -20.0;

// The squares of a chunk's weighted samples into both windows of a channel; their sum, added in
// sample order, out.
double PushSquares(const float* y, unsigned length, RunningSum<double>& momentary, RunningSum<double>& shortTerm)
{
    // The product is formed in double, where the square of a float is exact, so quiet samples are
    // not lost before they are summed. The loop cuts the input to pieces that fit the stack
    // buffer; with length 0 nothing is pushed and the energy is 0.
    double energy = 0.0;
    double squares[kChunkLength];
    for (unsigned done = 0; done < length;) {
        const unsigned n = std::min(length - done, kChunkLength);
        for (unsigned i = 0; i < n; ++i) {
            squares[i] = static_cast<double>(y[done + i]) * y[done + i];
            energy += squares[i];
        }
        RunningSum<double>::PushBoth(momentary, shortTerm, squares, n);
        done += n;
    }
    return energy;
}

// PushSquares of two channels, their four windows' recursions side by side; each channel's energy
// into energy[0] and energy[1].
void PushSquaresOfTwo(const float* y0, const float* y1, unsigned length, RunningSum<double>& momentary0,
                      RunningSum<double>& shortTerm0, RunningSum<double>& momentary1, RunningSum<double>& shortTerm1,
                      double* energy)
{
    // Cleared first, so that a length of 0 still gives defined results. Each channel's squares are
    // added in the same order as in PushSquares, so its energy does not depend on whether it was
    // handled in a pair or alone.
    energy[0] = energy[1] = 0.0;
    double squares0[kChunkLength];
    double squares1[kChunkLength];
    for (unsigned done = 0; done < length;) {
        const unsigned n = std::min(length - done, kChunkLength);
        for (unsigned i = 0; i < n; ++i) {
            squares0[i] = static_cast<double>(y0[done + i]) * y0[done + i];
            energy[0] += squares0[i];
        }
        for (unsigned i = 0; i < n; ++i) {
            squares1[i] = static_cast<double>(y1[done + i]) * y1[done + i];
            energy[1] += squares1[i];
        }
        RunningSum<double>::PushBothOfTwo(momentary0, shortTerm0, squares0, momentary1, shortTerm1, squares1, n);
        done += n;
    }
}

// A power of 0.01 gives -20 dB. Zero and negative powers give -400 instead of reaching the
// logarithm; NaN fails the comparison and comes out as NaN, so callers must cope with it.
double PowerToDecibels(double power)
{
    return power < kDecibelFloorPower ? kNoLevelDb : 10.0 * std::log10(power);
}

// The first bin at or above a gate in dB (0 for gates below the floor). A NaN must not reach the
// conversion to an integer, which is undefined for it: it gives bin 0.
uint32_t GateBin(double gateDb)
{
    // Rounds to the nearest bin: a gate of -33 dB gives (-33 + 70) * 40 = 1480, and -32.99 dB
    // gives the same bin.
    const double bin = std::rint((gateDb - kHistogramFloorDb) * kBinsPerDb);
    // A gate beyond the top gives kHistogramBins, one past the last bin, so that a loop starting
    // there finds nothing. Code that indexes with the result must clamp it first. The negated
    // comparison is what sends NaN to 0.
    return !(bin > 0.0) ? 0u : bin >= kHistogramBins ? kHistogramBins : static_cast<uint32_t>(bin);
}

template <typename T>
void CountUp(T& counter)
{
    // The counter stays at its maximum; wrapping to 0 would start a hold period over again.
    if (counter < std::numeric_limits<T>::max())
        ++counter;
}

}  // namespace

// Sizes the loudness state for the current channel count and sample rate and ends in a settled
// state. The window lengths count samples, since the sums are pushed per sample, while the
// smoother half-widths count chunks, so those members must hold their values before this runs.
void Level::SetupLoudness(StreamState& stream)
{
    const unsigned channels = GetNumChannels();
    const WeightingFilters& set = ChooseWeightingFilters(GetSampleRate());
    LoudnessState& l = stream.loudness;
    // Both K-weighting stages run over all channels with a filter order of 2, whereas the A and M
    // filters take their order from the chosen set.
    l.kShelf.Init(2, set.kShelf.data(), 1, channels);
    l.kHighPass.Init(2, set.kHighPass.data(), 1, channels);
    l.aFilter.Init(set.order, set.aWeighting.data(), 1, channels);
    l.mFilter.Init(set.order, set.itu468.data(), 1, channels);
    l.momentarySums.Setup(channels, momentaryWindow_, 0.0, kEndWeight);
    l.shortTermSums.Setup(channels, shortTermWindow_, 0.0, kEndWeight);
    l.momentarySmoothers.Setup(channels, momentaryHalfWidth_, 0.0);
    l.shortTermSmoothers.Setup(channels, shortTermHalfWidth_, 0.0);
    l.channelMomentary.assign(channels, 0.0f);
    l.channelShortTerm.assign(channels, 0.0f);
    // Made anew rather than grown: a grown one would keep old counts in its new room.
    l.momentaryHistogram = LoudnessState::Histogram(kHistogramBins);
    l.shortTermHistogram = LoudnessState::Histogram(kHistogramBins);
    l.dialogueHistogram = LoudnessState::Histogram(kHistogramBins);
    // Must be false before SettleLoudness is called below: the new histograms are zero already,
    // and clearing them would write to every page.
    l.histogramsFilled = false;
    l.channelEnergy.assign(channels, 0.0);
    l.leqMomentarySums.Setup(channels, momentaryWindow_, 0.0, kEndWeight);
    l.leqShortTermSums.Setup(channels, shortTermWindow_, 0.0, kEndWeight);
    // One smoother is enough for Leq because its channels are added up before smoothing. Loudness
    // smooths per channel, as the channel weights come in afterwards.
    l.leqMomentarySmoother.Setup(1, momentaryHalfWidth_, 0.0);
    l.leqShortTermSmoother.Setup(1, shortTermHalfWidth_, 0.0);
    SettleLoudness(stream);
}

// Starts the loudness measurement afresh without allocating. The stream's maxima, held values,
// range and sampleCount are left alone here. The energies cleared here are later divided by
// sampleCount, so the two must start from the same moment for the means to be right.
void Level::SettleLoudness(StreamState& stream)
{
    LoudnessState& l = stream.loudness;
    for (RunningSums<double>* sums : {&l.momentarySums, &l.shortTermSums, &l.leqMomentarySums, &l.leqShortTermSums})
        sums->Reset();
    // Skipping histograms that took no chunk saves writing all their bins at each settle.
    if (l.histogramsFilled) {
        std::fill(l.momentaryHistogram.begin(), l.momentaryHistogram.end(), 0);
        std::fill(l.shortTermHistogram.begin(), l.shortTermHistogram.end(), 0);
        l.histogramsFilled = false;
    }
    for (RunningHanns<double>* smoothers :
         {&l.momentarySmoothers, &l.shortTermSmoothers, &l.leqMomentarySmoother, &l.leqShortTermSmoother}) {
        for (uint32_t c = 0; c < smoothers->Size(); ++c)
            (*smoothers)[c].Prime();
    }
    // Without this the filters' memory would carry the end of the earlier signal into the new
    // measurement.
    for (IIRFilter* filter : {&l.kShelf, &l.kHighPass, &l.aFilter, &l.mFilter})
        filter->Reset();
    // These sums and counts describe the histograms' content and give the relative gates, so they
    // have to be cleared along with the bins.
    l.gatedMomentarySum = l.gatedShortTermSum = 0.0;
    l.gatedMomentaryCount = l.gatedShortTermCount = 0;
    l.momentaryFullChunks = l.shortTermFullChunks = 0;
    l.dialogueSum = 0.0;
    l.dialogueCount = 0;
    std::fill(l.channelMomentary.begin(), l.channelMomentary.end(), 0.0f);
    std::fill(l.channelShortTerm.begin(), l.channelShortTerm.end(), 0.0f);
    std::fill(l.channelEnergy.begin(), l.channelEnergy.end(), 0.0);
    l.leqEnergy = 0.0;
    l.leqMomentaryChunk = l.leqShortTermChunk = 0.0;
    stream.chunkCount = 0;
    stream.leqMomentary = stream.leqShortTerm = stream.leqLongTerm = 0.0f;
}

// Filters a whole block ahead of the per-chunk steps, which read the results at their offset. The
// weighted buffers belong to the meter and not to the stream, so a stream's chunks must be worked
// off before another stream's block is weighted.
void Level::WeightBlock(StreamState& stream, float* const* measured, unsigned frames)
{
    LoudnessState& l = stream.loudness;
    if (IsLUFSOn()) {
        float* const* weighted = weighted_.ChannelPointers(0);
        l.kShelf.Process(frames, measured, weighted);
        // The second stage works in place on the output of the first, which leaves the measured
        // input untouched for the Leq filter below.
        l.kHighPass.Process(frames, weighted, weighted);
    }
    if (IsLeqOn()) {
        // Setting 0 selects A-weighting and any other value the M filter. The subtraction is
        // needed because enums_ starts at kPeakRMSScaleType.
        IIRFilter& filter = enums_[kLeqWeightingFilter - kPeakRMSScaleType] == 0 ? l.aFilter : l.mFilter;
        filter.Process(frames, measured, leqWeighted_.ChannelPointers(0));
    }
}

// First loudness step of a chunk: pushes every channel's K-weighted squares and leaves raw window
// sums in channelMomentary and channelShortTerm. LoudnessAfterChannel turns these into means, and
// LoudnessAfterChunk then combines the channels. Whether loudness is on is not tested here, so the
// caller has to know that weighted_ is filled.
void Level::LoudnessPerSample(StreamState& stream, unsigned offset, unsigned length)
{
    LoudnessState& l = stream.loudness;
    const unsigned channels = GetNumChannels();
    double energy[2] = {};
    // The window sums after the chunk and the energy since the settle, for the ungated
    // integrated value.
    const auto finish = [&](unsigned e, double chunkEnergy) {
        l.channelMomentary[e] = length > 0 ? static_cast<float>(l.momentarySums[e].Current()) : 0.0f;
        l.channelShortTerm[e] = length > 0 ? static_cast<float>(l.shortTermSums[e].Current()) : 0.0f;
        double& total = l.channelEnergy[e];
        total += chunkEnergy;
        // A total under the floor returns to exactly zero, so near-silence does not build up as
        // tiny numbers.
        if (total < kPowerFloor)
            total = 0.0;
    };
    unsigned e = 0;
    // Written as e + 1 < channels because channels - 1 would wrap round for zero channels. With
    // five channels the pairs are 0 and 1, then 2 and 3, and the loop below takes channel 4.
    for (; e + 1 < channels; e += 2) {
        PushSquaresOfTwo(weighted_.Channel(static_cast<int>(e)) + offset,
                         weighted_.Channel(static_cast<int>(e + 1)) + offset, length, l.momentarySums[e],
                         l.shortTermSums[e], l.momentarySums[e + 1], l.shortTermSums[e + 1], energy);
        finish(e, energy[0]);
        finish(e + 1, energy[1]);
    }
    for (; e < channels; ++e) {
        const float* y = weighted_.Channel(static_cast<int>(e)) + offset;
        finish(e, PushSquares(y, length, l.momentarySums[e], l.shortTermSums[e]));
    }
}

// Second step, to be called once per channel and chunk after LoudnessPerSample. It overwrites the
// window sums with smoothed means in the same vectors, so a second call would divide by the window
// again and also push the Leq samples twice.
void Level::LoudnessAfterChannel(StreamState& stream, unsigned e, unsigned offset, unsigned length)
{
    LoudnessState& l = stream.loudness;
    if (IsLUFSOn()) {
        const auto smoothed = [](RunningHann<double>& smoother, double windowSum, uint32_t window) {
            // The divisor is the full window even while the window is still filling, so the mean
            // climbs from zero after a settle.
            double mean = windowSum / window;
            if (mean < kPowerFloor)
                mean = 0.0;
            return static_cast<float>(smoother.FlooredMean(mean));
        };
        l.channelMomentary[e] = smoothed(l.momentarySmoothers[e], l.channelMomentary[e], momentaryWindow_);
        l.channelShortTerm[e] = smoothed(l.shortTermSmoothers[e], l.channelShortTerm[e], shortTermWindow_);
    }
    if (IsLeqOn()) {
        const float* y = leqWeighted_.Channel(static_cast<int>(e)) + offset;
        RunningSum<double>& momentary = l.leqMomentarySums[e];
        RunningSum<double>& shortTerm = l.leqShortTermSums[e];
        const double energy = PushSquares(y, length, momentary, shortTerm);
        // Adds this channel to the chunk's totals, which LoudnessAfterChunk smooths and then sets
        // back to zero for the next chunk.
        l.leqMomentaryChunk += momentary.Current();
        l.leqShortTermChunk += shortTerm.Current();
        l.leqEnergy += energy;
    }
}

// Applies the absolute gate and files one chunk's loudness. sum and count must belong to the given
// histogram, since their quotient is the mean from which the relative gate is later derived.
void Level::AddToHistogram(LoudnessState::Histogram& histogram, double& sum, uint64_t& count, float power) const
{
    const double level = PowerToDecibels(power);
    // A NaN level (which the cleaned input should never give) is no level either.
    if (!(level > kHistogramFloorDb))
        return;
    // GateBin may answer one past the end for very loud chunks; the clamp counts those in the top
    // bin.
    const uint32_t bin = std::min<uint32_t>(GateBin(level), kHistogramBins - 1);
    ++histogram[bin];
    // Adds the bin's table power instead of the measured one, so the running sum agrees with what
    // UpdateIntegrated gets by summing over the bins.
    sum += (*binPowers_)[bin];
    ++count;
}

// Last step of a chunk, run once all channels are through LoudnessAfterChannel: it joins them into
// the stream's values, tracks maxima and holds, and feeds the histograms.
void Level::LoudnessAfterChunk(StreamState& stream)
{
    LoudnessState& l = stream.loudness;
    const ChannelConfig config = GetChannelConfig();
    if (IsLUFSOn()) {
        stream.momentary = WeightedChannelSum(config, l.channelMomentary.data());
        stream.shortTerm = WeightedChannelSum(config, l.channelShortTerm.data());

        // A maximum is dated back by the windows' delay: half the window and the smoother's
        // centre, and half a chunk.
        const auto dated = [&](uint32_t halfWidth, uint32_t window) {
            // With 128-sample chunks, a half-width of 2 and a window of 19200 this is 256 + 9600 +
            // 64 = 9920 samples. The arithmetic is signed so that a maximum soon after a settle is
            // held at position 0 instead of wrapping.
            const int64_t back = static_cast<int64_t>(kChunkLength) * halfWidth + window / 2 + kChunkLength / 2;
            const int64_t position = static_cast<int64_t>(stream.sampleCount) - back;
            return SamplePosition{static_cast<uint64_t>(std::max<int64_t>(0, position)), true};
        };
        // The strict comparison keeps the earliest position when the same maximum comes again.
        if (stream.momentary > stream.largestMomentary) {
            stream.largestMomentary = stream.momentary;
            stream.largestMomentaryPosition = dated(momentaryHalfWidth_, momentaryWindow_);
        }
        if (stream.shortTerm > stream.largestShortTerm) {
            stream.largestShortTerm = stream.shortTerm;
            stream.largestShortTermPosition = dated(shortTermHalfWidth_, shortTermWindow_);
        }

        if (stream.heldMomentary < stream.momentary) {
            stream.heldMomentary = stream.momentary;
            stream.momentaryHoldCounter = 0;
        } else {
            CountUp(stream.momentaryHoldCounter);
            // A hold length of 0 means the held value does not decay. With 10, decay starts at the
            // eleventh chunk without a new maximum and goes on every chunk, but not below the
            // current momentary value.
            if (peakHoldChunks_ != 0 && stream.momentaryHoldCounter > peakHoldChunks_) {
                const float decayed = std::max(stream.heldMomentary * rmsChunkDecay_, stream.momentary);
                stream.heldMomentary = decayed > 1e-12f ? decayed : 0.0f;
            }
        }

        // While a window fills after a settle its value is part silence: in the histograms it would
        // widen the range and lower the integrated loudness of every measurement's start. It counts
        // once the window sum has filled (sampleCount includes this chunk) and the smoother then
        // holds nothing but full sums, 2h + 1 chunks later.
        const auto filled = [&](uint32_t& fullChunks, uint32_t window, uint32_t halfWidth) {
            const uint32_t needed = 2 * halfWidth + 1;
            // Counting stops at needed, so the counter cannot overflow. For a window of 19200,
            // 128-sample chunks and a half-width of 2, chunk 150 is the first to count and chunk
            // 154 the first to enter the histogram.
            if (stream.sampleCount >= window && fullChunks < needed)
                ++fullChunks;
            return fullChunks >= needed;
        };
        if (filled(l.momentaryFullChunks, momentaryWindow_, momentaryHalfWidth_)) {
            // Set before the gate is applied, so a chunk that is then rejected costs at most a
            // needless clearing, while a filled histogram is not missed.
            l.histogramsFilled = true;
            AddToHistogram(l.momentaryHistogram, l.gatedMomentarySum, l.gatedMomentaryCount, stream.momentary);
        }
        if (filled(l.shortTermFullChunks, shortTermWindow_, shortTermHalfWidth_)) {
            l.histogramsFilled = true;
            AddToHistogram(l.shortTermHistogram, l.gatedShortTermSum, l.gatedShortTermCount, stream.shortTerm);
        }
        // Walking the histograms is costly, so it happens just on chunks whose masked count is
        // zero; a mask of 3 would pick chunks 0, 4, 8 and so on.
        if ((stream.chunkCount & integrationMask_) == 0)
            UpdateIntegrated();
    }
    if (IsLeqOn()) {
        // The channels' powers are added without weights and not averaged, so the same signal on
        // two channels reads about 3 dB higher than on one.
        stream.leqMomentary =
            static_cast<float>(l.leqMomentarySmoother[0].FlooredMean(l.leqMomentaryChunk / momentaryWindow_));
        stream.leqShortTerm =
            static_cast<float>(l.leqShortTermSmoother[0].FlooredMean(l.leqShortTermChunk / shortTermWindow_));
        stream.leqLongTerm =
            stream.sampleCount > 0 ? static_cast<float>(l.leqEnergy / static_cast<double>(stream.sampleCount)) : 0.0f;
        l.leqMomentaryChunk = l.leqShortTermChunk = 0.0;
    }
    // The ungated value needs no histogram and is therefore refreshed on every chunk, unlike the
    // gated one.
    if (IsLUFSOn() && !bools_[kEnableLUFSGate]) {
        stream.integrated = stream.sampleCount > 0
                                ? static_cast<float>(WeightedChannelSum(config, l.channelEnergy.data()) /
                                                     static_cast<double>(stream.sampleCount))
                                : 0.0f;
        stream.largestIntegrated = std::max(stream.largestIntegrated, stream.integrated);
    }
}

// Recomputes integrated loudness and range of the stream chosen by currentStream_. Both use two
// gates: the absolute one was applied when chunks were filed, the relative one is applied here by
// starting at a later bin. With gating on and no chunk filed yet, the integrated value stays as it
// was.
void Level::UpdateIntegrated()
{
    if (config_.noLoudness || currentStream_ >= streams_.size())
        return;
    settled_ = false;
    StreamState& stream = streams_[currentStream_];
    LoudnessState& l = stream.loudness;
    if (bools_[kEnableLUFSGate] && l.gatedMomentaryCount > 0) {
        // The mean is taken over powers and converted afterwards: a mean of 0.01 is -20 dB, so the
        // gate is -30 dB and the first bin (-30 + 70) * 40 = 1600.
        const double gate = PowerToDecibels(l.gatedMomentarySum / static_cast<double>(l.gatedMomentaryCount)) +
                            kIntegratedRelativeGateDb;
        const uint32_t first = GateBin(gate);
        double power = 0.0;
        uint64_t count = 0;
        for (uint32_t k = first; k < kHistogramBins; ++k) {
            // Each bin contributes its table power times its count, which makes the result a mean
            // of powers, not of decibels.
            power += static_cast<double>(l.momentaryHistogram[k]) * (*binPowers_)[k];
            count += l.momentaryHistogram[k];
        }
        stream.integrated = count > 0 ? static_cast<float>(power / static_cast<double>(count)) : 0.0f;
        stream.largestIntegrated = std::max(stream.largestIntegrated, stream.integrated);
    } else if (IsLUFSOn() && !bools_[kEnableLUFSGate]) {
        stream.integrated = stream.sampleCount > 0
                                ? static_cast<float>(WeightedChannelSum(GetChannelConfig(), l.channelEnergy.data()) /
                                                     static_cast<double>(stream.sampleCount))
                                : 0.0f;
        stream.largestIntegrated = std::max(stream.largestIntegrated, stream.integrated);
    }

    // The range comes from short-term values and does not depend on the LUFS gate switch.
    if (l.gatedShortTermCount > 0) {
        const double gate =
            PowerToDecibels(l.gatedShortTermSum / static_cast<double>(l.gatedShortTermCount)) + kRangeRelativeGateDb;
        const uint32_t first = GateBin(gate);
        // Both ends read as no level unless some chunk lies at or above the gate.
        stream.rangeLow = stream.rangeHigh = static_cast<float>(kNoLevelDb);
        if (first < kHistogramBins) {
            const uint64_t* bins = l.shortTermHistogram.data() + first;
            const uint32_t n = kHistogramBins - first;
            const uint64_t total = HistogramTotal(bins, n);
            if (total > 0) {
                const auto level = [&](float percent) {
                    // The percentile counts from the gated part's start, so first is added back:
                    // position 200 with first at 1200 is bin 1400, or 1400 / 40 - 70 = -35 dB.
                    return static_cast<float>((HistogramPercentile(bins, n, percent, total) + first) / kBinsPerDb +
                                              kHistogramFloorDb);
                };
                stream.rangeLow = level(10.0f);
                stream.rangeHigh = level(95.0f);
            }
        }
    }
}

void Level::UpdateAutomation(const StreamState& stream)
{
    // Uses the same mask as the integrated update, so parameters are not written on every chunk.
    if (!bools_[kEnableLoudnessAutomationOutput] || (stream.chunkCount & integrationMask_) != 0)
        return;
    const float value = static_cast<float>(PowerToDecibels(stream.integrated));
    SetFloatParamValue(0, kIntegratedLoudnessValue, value);
    // A value exactly on the target is not an overflow. Silence is sent as -400.
    SetBoolParamValue(0, kLoudnessOverflow, value > floats_[kLoudnessTarget - kIntegratedLoudnessValue]);
}

}  // namespace Level
}  // namespace Meter
}  // namespace DSP
