/*
 * Measures audio block by block and publishes peaks, RMS, clip counts, loudness and optional
 * sample statistics. ProcessInPlace drives it: it chooses the samples to measure, runs the
 * detectors over the whole block, walks the block in chunks that update the current stream's
 * state, and then passes the state to the delegates as results. Setup builds the streams, buffers,
 * parameters and derived coefficients before the first block. Parameter handlers recompute those
 * coefficients or clear the state through Settle, which returns early while settled_ is set, so
 * code that changes the state has to drop that flag.
 */
#include "dsp/meter/Level.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "dsp/framework/PooledBuffer.h"
#include "dsp/framework/SharedTable.h"
#include "dsp/meter/FiniteSamples.h"
#include "dsp/meter/PeakUpsampler.h"

namespace DSP {
namespace Meter {
namespace Level {

namespace {

// A name's index is the parameter's value, so the order in these tables matters: "Mid/Side" is 1,
// as kMeterSourceMidSide expects, and the sine wave standard is 0, as kRMSStandardSine expects.
const char* const kScaleNames[] = {"dB (linear)", "dB (non-linear)", "BS.1771", "EBU +9", "EBU +18"};
const char* const kKSystemNames[] = {"K-20", "K-14", "K-12"};
const char* const kMeterSourceNames[] = {"Stereo", "Mid/Side"};
const char* const kRMSTimeNames[] = {"10 (PPM)", "50", "300 (VU)", "1475", "2650", "3825", "5000"};
const char* const kRMSStandardNames[] = {"0 dB is a full-scale sine wave (AES-17)", "0 dB is a full-scale square wave"};
const char* const kPeakHoldNames[] = {"5", "250", "500", "1000", "5000", "10000", "Infinite"};
const char* const kReadoutNames[] = {"Max Peak", "Current"};
// Without loudness only the first five are offered.
const char* const kDisplayTypeNames[] = {
    "RMS",       "Peak",       "RMS + Peak", "K-System",         "Single Peak",
    "Momentary", "Short Term", "Integrated", "Integrated (Dia)", "Short Term + Max Peak"};
const char* const kLeqWeightingNames[] = {"Leq(A)", "Leq(M)"};
const char* const kLUFSTargetNames[] = {"Absolute", "Relative"};
const char* const kTruePeakNames[] = {"Minimal BS.1770-3", "High-quality", "Safest"};

// Matches kRMSTimeNames entry by entry, so the two tables have to change together.
const float kRMSTimesMs[] = {10.0f, 50.0f, 300.0f, 1475.0f, 2650.0f, 3825.0f, 5000.0f};
// "Infinite" holds for 0 ms: a hold of 0 chunks never expires.
const float kPeakHoldMs[] = {5.0f, 250.0f, 500.0f, 1000.0f, 5000.0f, 10000.0f, 0.0f};
const float kKSystemDecibels[] = {20.0f, 14.0f, 12.0f};

// Peaks and held values below this snap to 0.
constexpr float kPeakFloor = 1e-12f;
// e^-0.1: a chunk peak above it lights the over indicator while loudness is measured.
constexpr float kOverThreshold = 0.9048374f;
constexpr uint32_t kMeterSourceMidSide = 1;
constexpr uint32_t kRMSStandardSine = 0;

// round(x), half away from zero, as an unsigned count.
uint32_t RoundCount(double x)
{
    // 2.5 gives 3 and 0.4 gives 0. Negative values are caught first because converting one to an
    // unsigned type is undefined.
    return x <= 0.0 ? 0u : static_cast<uint32_t>(std::floor(x + 0.5));
}

// Hold counters keep counting while a hold lasts; at the top they stay, where a plain increment
// would overflow after some months of metering.
template <typename T>
void CountUp(T& counter)
{
    if (counter < std::numeric_limits<T>::max())
        ++counter;
}

// The largest of n values and the index of its first occurrence (0 for no values).
float MaxWithIndex(const float* values, unsigned n, unsigned& index)
{
    index = 0;
    float largest = n > 0 ? values[0] : 0.0f;
    for (unsigned i = 1; i < n; ++i) {
        if (values[i] > largest) {
            largest = values[i];
            index = i;
        }
    }
    return largest;
}

template <typename T>
void Resize(std::vector<T>& values, size_t n, T value)
{
    values.assign(n, value);
}

}  // namespace

Level::Level(ElementHost* host, float sampleRate, ChannelConfig config, String name, const LevelConfig& levelConfig)
    : ElementDispatcher(host, std::move(name), sampleRate, config, ElementImpl::Settings{})
{
    Setup(levelConfig);
}

Level::~Level() = default;

void Level::Setup(const LevelConfig& levelConfig)
{
    config_ = levelConfig;
    settled_ = false;
    consumerCount_ = config_.consumerCount;
    currentStream_ = 0;
    integrationMask_ = 15;
    const unsigned channels = GetNumChannels();
    const int largestBlock = static_cast<int>(GetHost()->GetMaxBlockSize());
    const double rate = GetSampleRate();

    // The result streams exist from the start, so that subscribers can find them by name.
    if (levelDelegates_.empty()) {
        for (uint32_t i = 0; i < config_.streamCount; ++i) {
            const String name = String("LevelMeter Stream Level ") + String::Number(i);
            levelDelegates_.push_back(std::make_shared<MeterResultDelegate<LevelResult>>(this, name));
            // The delegates share one subscriber count, the one ShouldProcess reads, so a
            // subscriber to any of these results wakes the whole meter.
            levelDelegates_.back()->SetSubscribedStreamCount(subscribedStreams_);
        }
        loudnessDelegate_ = std::make_unique<MeterResultDelegate<LoudnessHistoryResult>>(this, "LevelMeter Loudness");
        surroundDelegate_ = std::make_unique<MeterResultDelegate<SurroundResult>>(this, "LevelMeter Surround Level");
        loudnessDelegate_->SetSubscribedStreamCount(subscribedStreams_);
        surroundDelegate_->SetSubscribedStreamCount(subscribedStreams_);
    }

    // Made anew in place: a stream holds buffers that neither copy nor move.
    std::vector<StreamState>(config_.streamCount).swap(streams_);
    for (StreamState& stream : streams_) {
        stream.fullResetRequested = false;
        stream.updateFlags.assign(consumerCount_, true);
        Resize(stream.peakHoldCounters, channels, 0);
        Resize(stream.currentPeak, channels, 0.0f);
        Resize(stream.heldPeak, channels, 0.0f);
        Resize(stream.largestPeak, channels, 0.0f);
        Resize(stream.currentRMS, channels, 0.0f);
        Resize(stream.heldRMS, channels, 0.0f);
        Resize(stream.largestRMS, channels, 0.0f);
        Resize(stream.rmsHoldCounters, channels, 0);
        Resize(stream.overCounters, channels, 0);
        stream.rmsAverages.Configure(channels, 1.0f, 1.0f, 0.0f);
        stream.clipFlags.assign(channels, false);
        stream.overFlags.assign(channels, false);
        Resize(stream.clipCounts, channels, 0);
        for (auto* positions : {&stream.samplePeakPositions, &stream.truePeakPositions, &stream.targetTruePeakPositions,
                                &stream.powerMinimumPositions, &stream.powerMaximumPositions})
            positions->assign(channels, SamplePosition{});
        Resize(stream.sumOfSquares, channels, 0.0);
        Resize(stream.sumOfSamples, channels, 0.0);
        Resize(stream.largestSampleMagnitude, channels, 0.0f);
        Resize(stream.largestTruePeak, channels, 0.0f);
        Resize(stream.powerMinimum, channels, 1e12);
        Resize(stream.powerMaximum, channels, 0.0);
        stream.magnitudes.Configure(static_cast<int>(channels), largestBlock, 0);
        stream.truePeak = std::make_unique<PeakUpsampler>();
        stream.truePeak->Setup(static_cast<int>(channels), largestBlock, !config_.basicTruePeak);
    }

    if (!config_.noLoudness) {
        // The two windows are counted in samples, 14400 and 96000 at 48 kHz. The half-widths below
        // are counted in chunks, hence the division by the chunk length.
        momentaryWindow_ = RoundCount(rate * 0.3);
        shortTermWindow_ = RoundCount(rate * 2.0);
        momentaryHalfWidth_ = RoundCount(rate * 0.07 / kChunkLength);
        shortTermHalfWidth_ = RoundCount(rate * 0.7 / kChunkLength);
        for (StreamState& stream : streams_)
            SetupLoudness(stream);
        weighted_.Configure(static_cast<int>(channels), largestBlock, 0);
        leqWeighted_.Configure(static_cast<int>(channels), largestBlock, 0);
    }
    if (config_.sampleStatistics) {
        for (StreamState& stream : streams_)
            stream.powerSmoother.Setup(channels, RoundCount(rate * 0.05), 0.0f);
    }

    // Has room for all the channels and not just a pair, because a block cleaned of NaN and
    // infinite samples is written here too.
    midSide_.Configure(static_cast<int>(channels), largestBlock, 0);
    binPowers_ = SharedTable<std::vector<float>>(kHistogramBins, [] {
        std::vector<float> powers(kHistogramBins);
        // Bin k stands for k / 40 - 70 dB, in steps of 0.025 dB, and the table holds its power:
        // bin 0 is 1e-7, bin 400 is -60 dB or 1e-6.
        for (uint32_t k = 0; k < kHistogramBins; ++k)
            powers[k] = static_cast<float>(std::pow(10.0, (k / 40.0 - 70.0) / 10.0));
        return powers;
    });
    overHoldBlocks_ = RoundCount(rate * 0.2 / kChunkLength);

    // ProcessInPlace takes one float per channel and frame from this memory, so the reservation is
    // made here for the largest block.
    GetHost()->ReserveProcessingMemory(GetScratchBytes());
    // The calls below read the parameter variables, so registration has to give these their
    // defaults first. The handlers also loop over the streams, which is why the streams are built
    // before this point.
    RegisterParams();

    // The derived values follow the registered defaults before the first block.
    OnRMSTime(enums_[kRMSTime - kPeakRMSScaleType]);
    OnPeakHoldTime(enums_[kPeakHoldTime - kPeakRMSScaleType]);
    OnKSystemScaleType(enums_[kKSystemScaleType - kPeakRMSScaleType]);
    OnLUFSTarget();
    OnTruePeakMode(enums_[kTruePeakDetectionMode - kPeakRMSScaleType]);
}

uint32_t Level::GetScratchBytes() const
{
    // Multiplied in 64 bits so that the product cannot wrap. Two channels of 512 frames are 1024
    // floats, which gives 4096 + 4 = 4100 bytes.
    const uint64_t samples = static_cast<uint64_t>(GetNumChannels()) * GetHost()->GetMaxBlockSize();
    return samples == 0 ? 0u : static_cast<uint32_t>(samples * sizeof(float) + 4);
}

bool Level::ShouldProcess()
{
    if (!bools_[kEnable] || bools_[kBypass])
        return false;
    // Without a subscriber nobody would see a measurement: the meter rests. The streams keep the
    // count as subscribers come and go.
    return subscribedStreams_->load() > 0;
}

void Level::OnReset()
{
    // With "Skip Settle" on, a reset leaves the measurements as they are.
    if (bools_[kSkipSettle])
        return;
    // Clears the running values at once but keeps the largest ones. The request set below makes
    // the next block of the first stream start with a full settle, which clears those as well.
    Settle(false);
    if (!streams_.empty()) {
        streams_.front().fullResetRequested = true;
        // Settle returns early while the flag is set and then leaves the request standing. The
        // next block would be measured without the clear, and the block after it would carry out
        // the request and wipe that measurement.
        settled_ = false;
    }
}

void Level::OnRMSTime(unsigned index)
{
    const double rate = GetSampleRate();
    // An index past the table takes the last entry. Half the named time is the time constant in
    // seconds: "300 (VU)" gives 0.15.
    const double tau = kRMSTimesMs[std::min<size_t>(index, std::size(kRMSTimesMs) - 1)] * 0.5 / 1000.0;
    // The share of each new sample in the average. With 0.15 s at 48 kHz it is 1 - exp(-1 / 7200),
    // about 0.000139. A time constant of 0 would divide by zero, so it gives 1: the average is
    // then the latest sample.
    const double c = tau <= 0.0 ? 1.0 : 1.0 - std::exp(-1.0 / (tau * rate));
    rmsCoefficient_ = static_cast<float>(c);
    // What is left of a power after one chunk without input: the per-sample factor 1 - c raised to
    // the chunk length. It lets UpdateRMS lower a held value once per chunk.
    rmsChunkDecay_ = static_cast<float>(std::pow(1.0 - c, double(kChunkLength)));
    // Peaks are amplitudes while the RMS averages are powers, so the peak factor is the square
    // root of the power factor. Both then fall by the same number of decibels per chunk.
    peakCoefficient_ = static_cast<float>(std::sqrt(1.0 - c));
    peakChunkDecay_ = static_cast<float>(std::pow(static_cast<double>(peakCoefficient_), double(kChunkLength)));
    for (StreamState& stream : streams_)
        stream.rmsAverages.Configure(GetNumChannels(), static_cast<float>(tau), GetSampleRate(), 0.0f);
    settled_ = false;
}

void Level::OnPeakHoldTime(unsigned index)
{
    const double ms = kPeakHoldMs[std::min<size_t>(index, std::size(kPeakHoldMs) - 1)];
    // Goes from milliseconds to samples to chunks, since the holds are counted once per chunk:
    // 1000 ms at 48 kHz is 48000 samples. Nothing is settled here, so a hold in progress runs on
    // against the new limit.
    peakHoldSamples_ = RoundCount(ms * GetSampleRate() / 1000.0);
    peakHoldChunks_ = RoundCount(static_cast<double>(peakHoldSamples_) / kChunkLength);
}

void Level::OnKSystemScaleType(unsigned index)
{
    const float k = kKSystemDecibels[std::min<size_t>(index, std::size(kKSystemDecibels) - 1)];
    // K-14 gives 10^(14 / 20), about 5.01, so a level of -14 dB comes out as 1, which is 0 dB on
    // that scale.
    kSystemGain_ = std::pow(10.0f, k / 20.0f);
    Settle(true);
}

void Level::OnLUFSTarget()
{
    const bool relative = enums_[kLUFSTargetType - kPeakRMSScaleType] == 1;
    // A relative target of -23 gives 10^(23 / 20), about 14.1, which lifts a level at the target
    // to 1. An absolute target leaves the gain at 1.
    lufsTargetGain_ = relative ? std::pow(10.0f, -floats_[kLoudnessTarget - kIntegratedLoudnessValue] / 20.0f) : 1.0f;
}

void Level::OnTruePeakMode(unsigned mode)
{
    // "Minimal BS.1770-3" searches the standard's interpolation, "High-quality" the sinc
    // interpolation, "Safest" both.
    for (StreamState& stream : streams_) {
        stream.truePeak->SetUseBs1770Path(mode == 0 || mode == 2);
        stream.truePeak->SetUseSincPath(mode == 1 || mode == 2);
    }
    settled_ = false;
}

void Level::OnLUFSGate()
{
    settled_ = false;
    if (!streams_.empty())
        std::fill(streams_.front().updateFlags.begin(), streams_.front().updateFlags.end(), true);
    UpdateIntegrated();
}

void Level::Settle(bool full)
{
    // Set even when the rest is skipped: the next posted results have to carry the reset mark and
    // count their frames from 0, whether or not there was anything to clear.
    resultsReset_ = true;
    totalFrames_ = 0;
    if (settled_)
        return;
    for (StreamState& stream : streams_)
        SettleStream(stream, full);
    // A partial settle leaves the largest values and clip flags standing. Recording it as settled
    // would make a later full settle return early and keep them.
    settled_ = full;
}

void Level::SettleStream(StreamState& stream, bool full)
{
    // Clears what describes the present: current and held levels, counters, smoothed power
    // extremes and loudness. The largest peaks and loudness, the clip flags and the peak positions
    // survive unless `full` is set.
    const unsigned channels = GetNumChannels();
    stream.truePeak->Reset();
    for (unsigned c = 0; c < channels; ++c) {
        stream.currentRMS[c] = 0.0f;
        stream.currentPeak[c] = 0.0f;
        stream.heldPeak[c] = 0.0f;
        stream.peakHoldCounters[c] = 0;
        stream.heldRMS[c] = 0.0f;
        stream.rmsHoldCounters[c] = 0;
        // The over flag goes with its counter: a flag left set with the counter at 0 would never
        // clear itself.
        stream.overCounters[c] = 0;
        stream.overFlags[c] = false;
        // Far above any real power, so the first smoothed value replaces it; the maximum starts at
        // 0 for the same reason.
        stream.powerMinimum[c] = 1e30;
        stream.powerMaximum[c] = 0.0;
        stream.powerMinimumPositions[c] = {};
        stream.powerMaximumPositions[c] = {};
        if (full) {
            stream.largestPeak[c] = 0.0f;
            stream.largestRMS[c] = 0.0f;
            stream.clipFlags[c] = false;
            stream.samplePeakPositions[c] = {};
            stream.truePeakPositions[c] = {};
            stream.targetTruePeakPositions[c] = {};
            stream.clipCounts[c] = 0;
            stream.largestTruePeak[c] = 0.0f;
            stream.largestSampleMagnitude[c] = 0.0f;
            stream.sumOfSquares[c] = 0.0;
            stream.sumOfSamples[c] = 0.0;
        }
    }
    stream.singlePeak = 0.0f;
    stream.rangeLow = stream.rangeHigh = -400.0f;
    stream.dialogueRangeLow = stream.dialogueRangeHigh = -400.0f;
    stream.momentary = stream.shortTerm = stream.integrated = stream.dialogueIntegrated = 0.0f;
    stream.heldMomentary = 0.0f;
    stream.momentaryHoldCounter = 0;
    if (full) {
        stream.largestMomentary = stream.largestShortTerm = stream.largestIntegrated = 0.0f;
        stream.largestDialogueIntegrated = 0.0f;
        stream.largestMomentaryPosition = {};
        stream.largestShortTermPosition = {};
    }
    stream.chunkCount = 0;
    if (!config_.noLoudness)
        SettleLoudness(stream);
    stream.rmsAverages.Reset();
    for (uint32_t c = 0; c < stream.powerSmoother.Size(); ++c)
        stream.powerSmoother[c].Prime();
    // Sample positions are formed by adding to this count, so the positions found from here on are
    // relative to this settle.
    stream.sampleCount = 0;
    stream.fullResetRequested = false;
    std::fill(stream.updateFlags.begin(), stream.updateFlags.end(), true);
}

void Level::ResetChannel(uint32_t row, uint32_t channel, bool full)
{
    // An unknown stream or channel is ignored, so callers may pass indices that a new
    // configuration no longer has.
    if (row >= streams_.size() || channel >= GetNumChannels())
        return;
    // The lock is recursive: a caller that holds it already (as the windows do) loses nothing,
    // one that forgot cannot tear a block's measurement.
    Atomic::CriticalSection::ScopedLock lock(GetHost()->GetProcessingLock());
    StreamState& stream = streams_[row];
    settled_ = false;
    stream.heldPeak[channel] = 0.0f;
    stream.largestPeak[channel] = 0.0f;
    stream.heldRMS[channel] = 0.0f;
    stream.largestRMS[channel] = 0.0f;
    // These belong to the stream and not to a channel, so resetting one channel starts them again
    // for its neighbours too.
    stream.largestMomentary = stream.largestShortTerm = stream.largestIntegrated = 0.0f;
    stream.largestDialogueIntegrated = 0.0f;
    if (full)
        stream.fullResetRequested = true;
    std::fill(stream.updateFlags.begin(), stream.updateFlags.end(), true);
}

void Level::ClearClip(uint32_t row, uint32_t channel)
{
    if (row >= streams_.size() || channel >= GetNumChannels())
        return;
    Atomic::CriticalSection::ScopedLock lock(GetHost()->GetProcessingLock());
    StreamState& stream = streams_[row];
    settled_ = false;
    stream.clipFlags[channel] = false;
    // The over counter may still be running. When it expires it clears the flag once more, which
    // does no harm.
    stream.overFlags[channel] = false;
    stream.clipCounts[channel] = 0;
    std::fill(stream.updateFlags.begin(), stream.updateFlags.end(), true);
}

void Level::ResetAll(bool full)
{
    // Each ResetChannel call takes the lock for itself and drops settled_, so the full settle
    // below is not skipped. That settle also clears the requests that `full` has just set.
    for (uint32_t row = 0; row < streams_.size(); ++row) {
        for (uint32_t channel = 0; channel < GetNumChannels(); ++channel)
            ResetChannel(row, channel, full);
    }
    Atomic::CriticalSection::ScopedLock lock(GetHost()->GetProcessingLock());
    Settle(true);
}

// Measures one block for the current stream and only reads the caller's audio. The order of the
// steps matters: the samples to measure are settled first, then the detectors see the whole block,
// then the statistics and the chunks draw on them, and last the results are posted.
void Level::ProcessInPlace(unsigned frames, float* const* channels)
{
    // An empty block, or a current stream that does not exist, changes nothing; a pending full
    // reset then waits for the next block.
    if (currentStream_ >= streams_.size() || frames == 0)
        return;
    StreamState& stream = streams_[currentStream_];
    // Has to come before the block is measured, or the clear would take this block's values with
    // it.
    if (stream.fullResetRequested)
        Settle(true);
    settled_ = false;
    const unsigned channelCount = GetNumChannels();

    // Starts at the caller's samples. Both substitutions below write into midSide_ and move this
    // pointer there, so the audio passing through the meter is not altered.
    float* const* measured = channels;
    float* const* midSide = midSide_.ChannelPointers(0);
    if (!AllFinite(channels, channelCount, frames)) {
        // A NaN or infinite sample counts as silence: it would stay in the filters, windows and
        // averages until the next settle, and turn the loudness it reaches into NaN. Such a block
        // is measured from a copy with 0 in its place.
        for (unsigned c = 0; c < channelCount; ++c)
            CopyFinite(channels[c], midSide[c], frames);
        measured = midSide;
    }
    // Mid and side are formed only for two or more channels and only while loudness is off; with
    // loudness on, the block is measured channel by channel as it came.
    if (enums_[kMeterSource - kPeakRMSScaleType] == kMeterSourceMidSide && channelCount > 1 && !IsLUFSOn()) {
        const float* left = measured[0];
        const float* right = measured[1];
        // In place when the block was cleaned into the same buffers.
        for (unsigned i = 0; i < frames; ++i) {
            // Both samples are read before either is written, because source and destination can
            // be the same buffers. 0.8 and 0.2 become a mid of 0.5 and a side of 0.3.
            const float l = left[i];
            const float r = right[i];
            midSide[0][i] = (l + r) * 0.5f;
            midSide[1][i] = (l - r) * 0.5f;
        }
        // The layout names no mid and side beyond the first pair: the rest is measured as it is.
        if (measured != midSide) {
            for (unsigned c = 2; c < channelCount; ++c)
                std::copy_n(measured[c], frames, midSide[c]);
        }
        measured = midSide;
    }

    // While loudness is on the detector runs even if its own switch is off, unless the parameter
    // that allows disabling it is set.
    const bool truePeak = bools_[kDetectIntersamplePeaks] || (IsLUFSOn() && !bools_[kAllowDisabling]);
    if (truePeak)
        stream.truePeak->Process(measured, frames);
    if (IsLUFSOn() || IsLeqOn())
        WeightBlock(stream, measured, frames);

    if (channelCount > kMaxMeasuredChannels)
        return;
    PooledFloatBuffer scratch(GetHost(), frames * channelCount);
    // Without scratch memory the block is given up: no result is posted, the frame and sample
    // counts stay, and a pending reset mark waits for the next block that does get posted.
    if (scratch.GetData() == nullptr)
        return;

    // Needed only without the detector: where it runs, the chunks take their peaks and clip counts
    // from it and do not look at these buffers.
    if (!truePeak) {
        float* const* magnitudes = stream.magnitudes.ChannelPointers(0);
        for (unsigned c = 0; c < channelCount; ++c) {
            const float* x = measured[c];
            float* m = magnitudes[c];
            for (unsigned i = 0; i < frames; ++i)
                m[i] = std::fabs(x[i]);
        }
    }

    // The small addition lifts the limit just above the target. At 0 dB it is about 1.000001, so a
    // sample of exactly 1.0 does not count as a clip; at -6 dB it is about 0.50119.
    const float target = std::pow(10.0f, floats_[kPeakTarget - kIntegratedLoudnessValue] / 20.0f) + 0.000001f;
    // Runs before the chunks, because MeasureChunk advances sampleCount. The statistics add their
    // index within the block to that count and need its value at the block's start.
    if (config_.sampleStatistics)
        MeasureSampleStatistics(stream, measured, frames, truePeak, target, scratch.GetData());

    for (unsigned offset = 0; offset < frames; offset += kChunkLength) {
        // A block that is no multiple of the chunk length ends in a shorter chunk. It still counts
        // as one chunk for the holds and decays.
        const unsigned length = std::min(kChunkLength, frames - offset);
        MeasureChunk(stream, measured, offset, length, target, truePeak);
    }

    std::fill(stream.updateFlags.begin(), stream.updateFlags.end(), true);
    PostResults(stream, frames);
    UpdateAutomation(stream);
    // Cleared only now, after the results have carried the mark, so one settle marks one posted
    // block.
    resultsReset_ = false;
}

void Level::PostResults(const StreamState& stream, unsigned frames)
{
    const unsigned channels = GetNumChannels();
    // A delegate may have no result to give. That result is then left out for this block, and the
    // other delegates are still served.
    if (LoudnessHistoryResult* result = loudnessDelegate_->AcquireResult()) {
        result->values[kIntegratedPower] = stream.integrated;
        result->values[kMomentaryPower] = stream.momentary;
        result->values[kShortTermPower] = stream.shortTerm;
        result->values[kDialogueIntegratedPower] = stream.dialogueIntegrated;
        // currentRMS holds mean squares, so this is a mean of powers and not of levels. With 0.5
        // and 0.1 in two channels it is 0.3.
        double sum = 0.0;
        for (unsigned c = 0; c < channels; ++c)
            sum += stream.currentRMS[c];
        result->values[kMeanRMSPower] = channels > 0 ? static_cast<float>(sum / channels) : 0.0f;
        result->stream = currentStream_;
        result->frameCount = frames;
        result->reset = resultsReset_;
        result->firstFrame = totalFrames_;
        loudnessDelegate_->SubmitResult(result);
    }
    // Counted even when no result could be had, so that firstFrame stays true: after three blocks
    // of 512 the next one starts at 1536, whether or not the three were delivered.
    totalFrames_ += frames;

    const float k = RMSScale();
    if (SurroundResult* result = surroundDelegate_->AcquireResult()) {
        // Bounded by the result's own size as well, so channels beyond it are left out.
        for (unsigned c = 0; c < channels && c < result->levels.size(); ++c) {
            const float level = std::sqrt(stream.currentRMS[c]) * k;
            result->levels[c] = std::isfinite(level) ? level : 0.0f;
        }
        result->frameCount = frames;
        result->reset = resultsReset_;
        surroundDelegate_->SubmitResult(result);
    }

    // Covers each stream that has a delegate and not just the one this block was measured for; the
    // others repeat the levels they last had.
    for (uint32_t i = 0; i < levelDelegates_.size(); ++i) {
        MeterResultDelegate<LevelResult>& delegate = *levelDelegates_[i];
        if (LevelResult* result = delegate.AcquireResult()) {
            FillLevels(i, result->records);
            result->frameCount = frames;
            result->channelCount = channels;
            delegate.SubmitResult(result);
        }
    }
}

// Updates the figures kept since the last settle: the sums, the extremes of the smoothed power,
// and the largest sample and true peak with their positions. `squares` is scratch space with room
// for `frames` values per channel; its contents are of no use afterwards.
void Level::MeasureSampleStatistics(StreamState& stream, float* const* measured, unsigned frames, bool truePeak,
                                    float target, float* squares)
{
    float* const* magnitudes = stream.magnitudes.ChannelPointers(0);
    for (unsigned c = 0; c < GetNumChannels(); ++c) {
        const float* x = measured[c];
        // Each channel has its own stretch of the scratch space: with 512 frames, channel 1 starts
        // at 512.
        float* slice = squares + static_cast<size_t>(c) * frames;
        for (unsigned i = 0; i < frames; ++i)
            slice[i] = x[i] * x[i];
        if (bools_[kEnableRMS] || config_.rmsStatistics) {
            // Summed before the smoother runs, because that overwrites the slice with the smoothed
            // values.
            double sum = 0.0;
            for (unsigned i = 0; i < frames; ++i)
                sum += slice[i];
            stream.sumOfSquares[c] += sum;
            RunningHann<float>& smoother = stream.powerSmoother[c];
            smoother.SmoothBlock(slice, slice, frames, 0.0f);
            // The first 2h values after a settle come from a partly filled window.
            const int64_t h = smoother.halfWidth;
            // With h = 2400 and a block of 512 frames that starts at sample 4608, this is 4801 -
            // 4608 = 193, so the search starts at value 193. It stays between 0 and the block's
            // length: early blocks are skipped whole, later ones not at all.
            const int64_t skip =
                std::max<int64_t>(0, std::min<int64_t>(frames, 2 * h + 1 - static_cast<int64_t>(stream.sampleCount)));
            if (skip < frames) {
                const unsigned rest = frames - static_cast<unsigned>(skip);
                unsigned lowest = 0, highest = 0;
                // The search starts from a real value, which exists because skip is below frames.
                // `lowest` and `highest` count from skip and not from the block's start.
                float minimum = slice[skip], maximum = slice[skip];
                for (unsigned j = 1; j < rest; ++j) {
                    const float v = slice[skip + j];
                    if (v < minimum) {
                        minimum = v;
                        lowest = j;
                    }
                    if (v > maximum) {
                        maximum = v;
                        highest = j;
                    }
                }
                // The smoothed value stands for the sample h back, at the window's centre.
                const auto at = [&](unsigned j) {
                    // With h = 2400, a block starting at sample 4608 and a skip of 193, j = 0
                    // gives 4608 + 193 - 2400 = 2401.
                    const int64_t position = static_cast<int64_t>(stream.sampleCount) + j + skip - h;
                    return SamplePosition{static_cast<uint64_t>(std::max<int64_t>(0, position)), true};
                };
                if (minimum < stream.powerMinimum[c]) {
                    stream.powerMinimum[c] = minimum;
                    stream.powerMinimumPositions[c] = at(lowest);
                }
                if (maximum > stream.powerMaximum[c]) {
                    stream.powerMaximum[c] = maximum;
                    stream.powerMaximumPositions[c] = at(highest);
                }
            }
        }
        double sum = 0.0;
        for (unsigned i = 0; i < frames; ++i)
            sum += x[i];
        stream.sumOfSamples[c] += sum;

        if (truePeak) {
            for (unsigned j = 0; j < frames; ++j) {
                // The largest sample is tracked beside the detector's peak, because a peak between
                // samples can be higher than any sample and lie elsewhere.
                const float magnitude = std::fabs(x[j]);
                if (magnitude > stream.largestSampleMagnitude[c]) {
                    stream.largestSampleMagnitude[c] = magnitude;
                    stream.samplePeakPositions[c] = {stream.sampleCount + j, true};
                }
            }
            float q = 0.0f;
            const float peak = stream.truePeak->GetPeak(c, 0, frames, &q);
            if (peak > stream.largestTruePeak[c]) {
                stream.largestTruePeak[c] = peak;
                // The detector's position may lie in the previous block (negative).
                const int64_t position = static_cast<int64_t>(stream.sampleCount) + std::llround(q);
                const SamplePosition found{static_cast<uint64_t>(std::max<int64_t>(0, position)), true};
                stream.truePeakPositions[c] = found;
                // Moves only when a new largest peak also reaches the target, so it stays unset
                // while the peaks remain below the target.
                if (peak >= target)
                    stream.targetTruePeakPositions[c] = found;
            }
        } else {
            unsigned j = 0;
            const float largest = MaxWithIndex(magnitudes[c], frames, j);
            // Strictly greater: a later sample that merely equals the largest does not move the
            // position, which stays at the first one.
            if (largest > stream.largestSampleMagnitude[c]) {
                stream.largestSampleMagnitude[c] = largest;
                stream.samplePeakPositions[c] = {stream.sampleCount + j, true};
            }
        }
    }
}

void Level::MeasureChunk(StreamState& stream, float* const* measured, unsigned offset, unsigned length, float target,
                         bool truePeak)
{
    const bool peak = bools_[kEnablePeak];
    const bool rms = bools_[kEnableRMS];
    // With every measurement switched off the work is skipped, but the chunk and sample counts
    // after this block still advance.
    if (peak || rms || IsLUFSOn() || bools_[kEnableLeq]) {
        float* const* magnitudes = stream.magnitudes.ChannelPointers(0);
        if (rms)
            UpdateRMSAverages(stream, measured, offset, length);
        // Every channel's loudness windows before the channels' other steps, which read only
        // their own channel's.
        if (IsLUFSOn())
            LoudnessPerSample(stream, offset, length);
        for (unsigned e = 0; e < GetNumChannels(); ++e) {
            // UpdateRMSAverages has already run for the chunk, so this is the average after the
            // chunk's last sample. It is still a power; FillLevels takes the root.
            const float meanSquare = rms ? stream.rmsAverages[e].current : 0.0f;
            const float* m = magnitudes[e] + offset;
            unsigned index = 0;
            // The detector's peak covers exactly this chunk, since it has processed the whole
            // block beforehand and is asked here for a stretch of it.
            const float chunkPeak =
                truePeak ? stream.truePeak->GetPeak(e, offset, length) : MaxWithIndex(m, length, index);
            if (config_.countClips) {
                int32_t clips = 0;
                if (truePeak) {
                    clips = stream.truePeak->CountAtOrAbove(e, offset, length, target);
                } else {
                    for (unsigned i = 0; i < length; ++i)
                        clips += m[i] >= target ? 1 : 0;
                }
                if (clips > 0) {
                    // Stays set through later chunks without clips, until ClearClip or a full
                    // settle clears it.
                    stream.clipFlags[e] = true;
                    // Saturates: hours of clipping must not wrap the count to a negative one.
                    stream.clipCounts[e] += std::min(clips, std::numeric_limits<int32_t>::max() - stream.clipCounts[e]);
                }
            }
            if (peak)
                UpdatePeak(stream, e, chunkPeak);
            if (rms)
                UpdateRMS(stream, e, meanSquare);
            LoudnessAfterChannel(stream, e, offset, length);
        }
    }
    ++stream.chunkCount;
    // Adds the real length and not the nominal one, so positions stay exact after a short last
    // chunk.
    stream.sampleCount += length;
    LoudnessAfterChunk(stream);
}

// Each average is a recursion whose every step waits for the last: two channels' run side by
// side in one loop, each by its own operations.
void Level::UpdateRMSAverages(StreamState& stream, float* const* measured, unsigned offset, unsigned length)
{
    const unsigned channels = GetNumChannels();
    unsigned e = 0;
    // Written as e + 1 < channels because channels - 1 would wrap to a huge number if there were
    // no channels.
    for (; e + 1 < channels; e += 2) {
        RunningExp<float>& first = stream.rmsAverages[e];
        RunningExp<float>& second = stream.rmsAverages[e + 1];
        const float* x = measured[e] + offset;
        const float* y = measured[e + 1] + offset;
        // In locals: the samples could alias the averages, which would keep them in memory.
        RunningExp<float> a = first;
        RunningExp<float> b = second;
        for (unsigned i = 0; i < length; ++i) {
            a.Update(x[i] * x[i]);
            b.Update(y[i] * y[i]);
        }
        first.current = a.current;
        second.current = b.current;
    }
    // Takes the channel left over from an odd count: of five channels, 0 to 3 run as two pairs and
    // 4 runs here.
    for (; e < channels; ++e) {
        RunningExp<float>& average = stream.rmsAverages[e];
        const float* x = measured[e] + offset;
        for (unsigned i = 0; i < length; ++i)
            average.Update(x[i] * x[i]);
    }
}

// Updates one channel's peak figures from one chunk. The calls for a chunk have to run in
// ascending order from channel 0, because that channel restarts singlePeak and the others raise
// it.
void Level::UpdatePeak(StreamState& stream, unsigned e, float chunkPeak)
{
    float& current = stream.currentPeak[e];
    // The old peak falls by one chunk's decay and the new chunk's peak takes over if it is higher.
    // From 0.8 with a decay of 0.9, a chunk peaking at 0.5 leaves 0.72.
    current = current > kPeakFloor ? current * peakChunkDecay_ : 0.0f;
    current = std::max(current, chunkPeak);

    // The counter is 1 on a chunk that goes over, rises with each quiet one, and is 0 when nothing
    // is held. With a hold of 3, the flag stays lit for the chunk that went over and the two after
    // it, and the third quiet chunk clears it.
    int32_t& overCounter = stream.overCounters[e];
    if (IsLUFSOn() && chunkPeak > kOverThreshold) {
        stream.overFlags[e] = true;
        overCounter = 1;
    } else if (overCounter != 0 && ++overCounter > static_cast<int32_t>(overHoldBlocks_)) {
        overCounter = 0;
        stream.overFlags[e] = false;
    }

    float& held = stream.heldPeak[e];
    int32_t& holdCounter = stream.peakHoldCounters[e];
    // A new high starts the hold again at 1. With 3 hold chunks the value stands for the chunk
    // that set it and the next two, and starts to fall on the one after.
    if (current > held) {
        held = current;
        holdCounter = 1;
    } else {
        // With "Infinite" (0 hold chunks) the counter never expires and so need not count.
        if (holdCounter != 0 && peakHoldChunks_ != 0 && ++holdCounter > static_cast<int32_t>(peakHoldChunks_))
            holdCounter = 0;
        // A counter of 0 means the hold has run out: the value falls once per chunk until the
        // current peak overtakes it, and a hold then starts anew.
        if (holdCounter == 0)
            held = held > kPeakFloor ? held * peakChunkDecay_ : 0.0f;
        held = std::max(held, current);
    }
    stream.largestPeak[e] = std::max(stream.largestPeak[e], current);
    // Channel 0 restarts the maximum, so after the last channel singlePeak is the largest held
    // peak over the channels of this chunk.
    if (e == 0)
        stream.singlePeak = 0.0f;
    stream.singlePeak = std::max(stream.singlePeak, held);
}

// Works on mean squares throughout. It uses the same hold time as the peaks, as there is no
// separate one for RMS.
void Level::UpdateRMS(StreamState& stream, unsigned e, float meanSquare)
{
    stream.currentRMS[e] = meanSquare;
    stream.largestRMS[e] = std::max(stream.largestRMS[e], meanSquare);
    float& held = stream.heldRMS[e];
    int32_t& counter = stream.rmsHoldCounters[e];
    if (meanSquare > held) {
        held = meanSquare;
        // Counting starts at 0 on the chunk that set the value. With 3 hold chunks the counter
        // reaches 1, 2 and 3 while the value stands, and the fall starts on the fourth chunk, when
        // it reaches 4.
        counter = 0;
        return;
    }
    CountUp(counter);
    if (peakHoldChunks_ != 0 && counter > static_cast<int32_t>(peakHoldChunks_)) {
        // The held value falls no lower than the present mean square, so it cannot read below the
        // current level.
        const float decayed = std::max(held * rmsChunkDecay_, meanSquare);
        held = decayed > kPeakFloor ? decayed : 0.0f;
    }
}

float Level::RMSScale() const
{
    // A full-scale sine has a mean square of 0.5 and a root of 0.707; times 1.414 it reads 1,
    // which is 0 dB. A full-scale square wave reads 1 without any factor.
    return enums_[kRMSStandard - kPeakRMSScaleType] == kRMSStandardSine ? std::sqrt(2.0f) : 1.0f;
}

// Turns one stream's state into a record per channel, taking the root of stored powers to give
// levels. An unknown stream or too few records returns false and leaves the records untouched.
bool Level::FillLevels(uint32_t streamIndex, std::vector<ChannelLevels>& records) const
{
    const unsigned channels = GetNumChannels();
    if (streamIndex >= streams_.size() || records.size() < channels)
        return false;
    const StreamState& s = streams_[streamIndex];
    const float k = RMSScale();
    const auto root = [](float power) { return std::sqrt(power); };
    for (unsigned c = 0; c < channels; ++c) {
        ChannelLevels& r = records[c];
        // A disabled measurement writes the record's constructed values (0, so their K-System
        // copies are 0 as well): a pooled result must not carry what an earlier block left in it.
        const ChannelLevels fresh;
        const bool peak = bools_[kEnablePeak];
        r.peak = peak ? s.currentPeak[c] : fresh.peak;
        r.heldPeak = peak ? s.heldPeak[c] : fresh.heldPeak;
        r.largestPeak = peak ? s.largestPeak[c] : fresh.largestPeak;
        r.singlePeak = peak ? s.singlePeak : fresh.singlePeak;
        // The K-System copies come from the record and not from the state, so a measurement that
        // is switched off shows 0 in both.
        r.kPeak = r.peak * kSystemGain_;
        r.kHeldPeak = r.heldPeak * kSystemGain_;
        r.kLargestPeak = r.largestPeak * kSystemGain_;
        const bool rms = bools_[kEnableRMS];
        const float currentRMS = std::sqrt(s.currentRMS[c]) * k;
        r.rms = rms && std::isfinite(currentRMS) ? currentRMS : fresh.rms;
        r.heldRMS = rms ? std::sqrt(s.heldRMS[c]) * k : fresh.heldRMS;
        r.largestRMS = rms ? std::sqrt(s.largestRMS[c]) * k : fresh.largestRMS;
        r.kRMS = r.rms * kSystemGain_;
        r.kHeldRMS = r.heldRMS * kSystemGain_;
        // The range and loudness figures belong to the stream, so each channel's record repeats
        // the same values.
        r.rangeLow = s.rangeLow;
        r.rangeHigh = s.rangeHigh;
        r.dialogueRangeLow = s.dialogueRangeLow;
        r.dialogueRangeHigh = s.dialogueRangeHigh;
        r.momentary = root(s.momentary);
        r.shortTerm = root(s.shortTerm);
        r.integrated = root(s.integrated);
        r.dialogueIntegrated = root(s.dialogueIntegrated);
        r.heldMomentary = root(s.heldMomentary);
        r.largestMomentary = root(s.largestMomentary);
        r.largestShortTerm = root(s.largestShortTerm);
        r.largestIntegrated = root(s.largestIntegrated);
        r.largestDialogueIntegrated = root(s.largestDialogueIntegrated);
        // Doubling the power before the root raises these levels by about 3.01 dB, whatever RMS
        // standard is selected.
        r.leqMomentary = root(2.0f * s.leqMomentary);
        r.leqShortTerm = root(2.0f * s.leqShortTerm);
        r.leqLongTerm = root(2.0f * s.leqLongTerm);
        r.targetGain = lufsTargetGain_;
        r.clip = s.clipFlags[c];
        r.over = s.overFlags[c];
        r.clipCount = s.clipCounts[c];
        r.samplePeakPosition = s.samplePeakPositions[c];
        r.truePeakPosition = s.truePeakPositions[c];
        r.largestMomentaryPosition = s.largestMomentaryPosition;
        r.largestShortTermPosition = s.largestShortTermPosition;
        r.targetTruePeakPosition = s.targetTruePeakPositions[c];
        r.powerMaximumPosition = s.powerMaximumPositions[c];
        r.powerMinimumPosition = s.powerMinimumPositions[c];
        r.largestSampleMagnitude = s.largestSampleMagnitude[c];
        r.largestTruePeak = s.largestTruePeak[c];
        // No samples since the settle (or a stream that is not measured): no mean to speak of.
        const double samples = static_cast<double>(s.sampleCount);
        // This figure stays a power, so the level factor is squared: with the sine standard, a
        // full-scale sine gives 2 x 0.5 = 1.
        r.meanSquare = samples > 0 ? static_cast<float>(k * k * s.sumOfSquares[c] / samples) : 0.0f;
        r.powerMaximum = static_cast<float>(std::sqrt(s.powerMaximum[c])) * k;
        r.powerMinimum = static_cast<float>(std::sqrt(s.powerMinimum[c])) * k;
        r.dc = samples > 0 ? static_cast<float>(s.sumOfSamples[c] / samples) : 0.0f;
    }
    return true;
}

void Level::RegisterParams()
{
    // Rows without a fixed kind take the configuration's.
    const int kind = config_.parameterKind ? 1 : 0;
    // Shared by the switches of the single measurements: a change drops what was measured so far,
    // the largest values included, so that old and new figures do not mix.
    const boost::function<void(bool)> settleFully = [this](bool) { Settle(true); };
    struct BoolRow {
        const char* name;
        bool defaultValue;
        std::optional<int> fixedKind;
        boost::function<void(bool)> onChange;
    };
    // Row i is registered as parameter i and writes bools_[i], which the other methods read
    // through constants such as kEnable. The rows have to keep the order of those constants, so a
    // row added in the middle shifts the ones after it.
    const BoolRow boolRows[] = {
        {"Enable",
         true,
         {},
         [this](bool value) {
             // Only switching off resets the meter; switching on carries on from the cleared
             // state.
             if (!value)
                 OnReset();
         }},
        {"Show Peak Hold", true, {}, {}},
        {"Detect Intersample Peaks", config_.detectIntersamplePeaks.value_or(false), {}, {}},
        {"Enable cubic interpolation for intersample peak detection", config_.cubicInterpolation.value_or(true), 0, {}},
        {"Enable RMS", config_.enableRMS.value_or(true), {}, settleFully},
        {"Enable Peak", config_.enablePeak.value_or(true), {}, settleFully},
        {"Enable LUFS", config_.enableLUFS.value_or(false), {}, settleFully},
        {"Enable Leq", false, {}, settleFully},
        {"Enable LUFS gate", true, {}, [this](bool) { OnLUFSGate(); }},
        {"Loudness Overflow", false, 0, {}},
        {"Allow disabling intersample peak detection in LUFS", config_.allowDisabling.value_or(false), 1, {}},
        {"Bypass", false, {}, {}},
        {"Skip Settle", false, {}, {}},
        {"Enable Loudness Automation Output", false, {}, {}},
    };
    for (unsigned i = 0; i < std::size(boolRows); ++i) {
        // Without loudness the parameter keeps its number, but its value goes to a spare variable.
        // Setup has prepared no loudness state in that case, so the switch must not reach
        // bools_[kEnableLUFS].
        bool* variable = i == kEnableLUFS && config_.noLoudness ? &spareLUFS_ : &bools_[i];
        AddBoolParamWithHandler(i, boolRows[i].name, boolRows[i].defaultValue, variable, boolRows[i].onChange)
            .SetAttribute(boolRows[i].fixedKind.value_or(kind));
    }

    struct EnumRow {
        const char* name;
        const char* const* names;
        unsigned count;
        unsigned defaultValue;
        boost::function<void(unsigned)> onChange;
    };
    // Row i becomes parameter kPeakRMSScaleType + i and writes enums_[i], which is why readers
    // subtract kPeakRMSScaleType. The defaults are indices into the name tables: RMS Time 2 is
    // "300 (VU)" and Peak Hold Time 3 is "1000".
    const EnumRow enumRows[] = {
        {"Peak/RMS Scale Type", kScaleNames, 5, 1, {}},
        {"K-System Scale Type", kKSystemNames, 3, 1, [this](unsigned value) { OnKSystemScaleType(value); }},
        {"LUFS Scale Type", kScaleNames, 5, 1, {}},
        {"Meter Source", kMeterSourceNames, 2, 0, [this](unsigned) { Settle(true); }},
        {"RMS Time", kRMSTimeNames, 7, 2, [this](unsigned value) { OnRMSTime(value); }},
        {"RMS Standard", kRMSStandardNames, 2, 0, {}},
        {"Peak Hold Time", kPeakHoldNames, 7, 3, [this](unsigned value) { OnPeakHoldTime(value); }},
        {"Readout Type", kReadoutNames, 2, 0, {}},
        {"Display Type", kDisplayTypeNames, config_.noLoudness ? 5u : 10u, 2, {}},
        {"Leq Weighting Filter", kLeqWeightingNames, 2, 0, {}},
        {"LUFS Target Type", kLUFSTargetNames, 2, 0, [this](unsigned) { OnLUFSTarget(); }},
        {"True peak detection mode", kTruePeakNames, 3, std::min<unsigned>(config_.truePeakMode.value_or(2), 2),
         [this](unsigned value) { OnTruePeakMode(value); }},
    };
    for (unsigned i = 0; i < std::size(enumRows); ++i) {
        const EnumRow& row = enumRows[i];
        // The range includes both ends, so the last value is count - 1. The counts are written by
        // hand in the rows and have to match the name tables.
        AddEnumParamWithHandler(kPeakRMSScaleType + i, row.name, value_range<unsigned>(0, row.count - 1),
                                row.defaultValue, row.names, &enums_[i], row.onChange)
            .SetAttribute(kind);
    }

    struct FloatRow {
        const char* name;
        value_range<float> range;
        float defaultValue;
        std::optional<int> fixedKind;
        boost::function<void(float)> onChange;
    };
    // Numbered like the rows above, from kIntegratedLoudnessValue on and into floats_[i]. Peak
    // Target has no handler because ProcessInPlace reads it anew for each block, while Loudness
    // Target has to refresh the stored gain.
    const FloatRow floatRows[] = {
        {"Integrated Loudness Value", value_range<float>(-180.0f, 0.0f), 0.0f, 0, {}},
        {"Peak Target", value_range<float>(-20.0f, 0.0f), 0.0f, {}, {}},
        {"Loudness Target",
         value_range<float>(-46.0f, 0.0f),
         config_.loudnessTarget.value_or(-23.0f),
         {},
         [this](float) { OnLUFSTarget(); }},
        {"Loudness Tolerance", value_range<float>(0.0f, 10.0f), 0.0f, 0, {}},
    };
    for (unsigned i = 0; i < std::size(floatRows); ++i) {
        const FloatRow& row = floatRows[i];
        AddFloatParamWithHandler(kIntegratedLoudnessValue + i, row.name, row.range, row.defaultValue, &floats_[i],
                                 row.onChange)
            .SetAttribute(row.fixedKind.value_or(kind));
    }
    FinishParamRegistration();
}

}  // namespace Level
}  // namespace Meter
}  // namespace DSP
