/*
 * Splits the main channels into frequency bands on the side outputs, by biquad cascades (Analog),
 * a partitioned convolver (Digital) or a chain of two-way stages (Hybrid). A UI edit goes through
 * PostParams into a command whose constructor designs filters and draws curves on the caller's
 * side; ExecuteLocked then installs the result for processing. Parameter changes that arrive on
 * the processing side redesign there instead. Analog and Hybrid keep two filter sets: changes go
 * into one while the other is faded out by ProcessInPlace. Latency has to be updated after
 * installing, because the Hybrid figure is read from the installed stages.
 */
#include "dsp/crossover/CrossOver.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/crossover/Crossover2band.h"
#include "dsp/crossover/Fir.h"
#include "dsp/crossover/PartConvNoLock.h"
#include "dsp/framework/ElementHost.h"
#include "dsp/framework/SharedTable.h"

namespace DSP::CrossOver {

namespace {

// Indexed by the type parameter's value, which is also cast straight to CrossOverType, so the
// order here has to follow that enum.
const char* const kTypeNames[] = {"Analog", "Digital", "Hybrid"};
const char* const kBandCountNames[] = {"1", "2", "3", "4"};
const char* const kBufferSizeNames[] = {"128", "256", "512", "1024", "2048", "4096", "8192"};

constexpr float kCutoffDefaults[kMaxCutoffs] = {120.0f, 2000.0f, 10000.0f};
constexpr float kAntiDenormal = 1e-10f;
// Floats between the starts of two band channel buffers beyond the largest block: 512 bytes.
constexpr size_t kBandBufferSkew = 128;
// The largest fixed block of the Digital type.
constexpr unsigned kLargestDigitalBlock = 8192;
// The largest fixed block plus the Digital type's extra delay; DoGetMaxLatency uses it as a floor
// whatever type is active.
constexpr unsigned kMaxLatency = kLargestDigitalBlock + kDigitalExtraLatency;

// Adds +-1e-10 to every channel from the same counter value (twice as much on odd channels),
// flipping sign every 128 samples on bit 7 of a counter that steps per sample.
void AddAntiDenormalOffsetMulti(unsigned frames, unsigned channels, float* const* samples, uint8_t& counter)
{
    // Each channel starts again from the incoming counter, which moves on once after the loop, so
    // the sign flips at the same sample in all channels.
    for (unsigned k = 0; k < channels; ++k) {
        const float offset = kAntiDenormal * static_cast<float>(1 + k % 2);
        // Runs of one sign, up to the next step of bit 7, each a loop the compiler vectorises.
        uint8_t c = counter;
        for (unsigned i = 0; i < frames;) {
            // Worked through with counter 100 and 300 frames: runs of 28 (+), 128 (-), 128 (+) and
            // 16 (-). The counter ends at 400 mod 256 = 144, just where c stopped.
            const unsigned run = std::min(frames - i, 128u - (c & 0x7Fu));
            const float value = (c & 0x80) != 0 ? -offset : offset;
            float* __restrict p = samples[k] + i;
            // The multiple of eight within the run, so a run of 28 is done as 24 and then 4.
            const unsigned whole = run & ~7u;
            for (unsigned j = 0; j < whole; ++j)
                p[j] += value;
            for (unsigned j = whole; j < run; ++j)
                p[j] += value;
            i += run;
            c = static_cast<uint8_t>(c + run);
        }
    }
    if (channels > 0)
        counter = static_cast<uint8_t>(counter + frames);
}

}  // namespace

// ---- FilterSet ----

CrossOver::FilterSet::FilterSet(unsigned channelCount, float sampleRate, unsigned maxBlock, unsigned flags)
{
    for (auto& band : bands)
        band = std::make_unique<BandCascade>(channelCount);
    // Until a stage is installed, a Reset configures it as the pass-through split it was built as.
    for (HybridStage& design : stageDesigns)
        for (unsigned k : {0u, 3u, 6u, 9u})
            design.taps[k] = 1.0;
    // With kNoHybrid the stage list stays empty; HybridLatency, Reset and InstallHybridStage all
    // rely on its size rather than on the flag.
    if ((flags & kNoHybrid) == 0) {
        for (unsigned s = 0; s < kMaxCutoffs; ++s)
            stages.push_back(std::make_unique<Crossover2band>(channelCount, sampleRate, maxBlock));
    }
}

CrossOver::FilterSet::~FilterSet() = default;

// Stages are reset by configuring them again from stageDesigns, so whoever configures a stage must
// store its design there too, or a reset would bring back an older filter.
void CrossOver::FilterSet::Reset()
{
    for (auto& band : bands)
        band->Reset();
    for (size_t s = 0; s < stages.size(); ++s) {
        const HybridStage& d = stageDesigns[s];
        stages[s]->Configure(d.taps.data(), d.directDelay, d.inputDelay, d.outputDelay);
    }
}

// Sums the three delays of the first stage alone, however many stages are in use; 0 when the set
// was built without stages.
uint32_t CrossOver::FilterSet::HybridLatency() const
{
    if (stages.empty())
        return 0;
    const Crossover2band& first = *stages.front();
    return first.GetDirectDelay() + first.GetInputDelay() + first.GetOutputDelay();
}

// ---- construction ----

CrossOver::CrossOver(ElementHost* host, float sampleRate, ChannelConfig config, const CrossOverSettings& settings)
    : ElementDispatcher(host, "CrossOver", sampleRate, config,
                        Settings{0.01f, 0, std::clamp(settings.maxBands, 1u, kMaxBands),
                                 std::clamp(settings.maxBands, 1u, kMaxBands), false}),
      settings_(settings), channels_(GetChannelCount(config)), busCount_(std::clamp(settings.maxBands, 1u, kMaxBands)),
      maxBlock_(std::max(host->GetMaxBlockSize(), (settings.flags & kNoDigital) == 0 ? kLargestDigitalBlock : 0u))
{
    const bool digital = (settings_.flags & kNoDigital) == 0;
    if (digital) {
        // Either shared Fir may be missing; each one that is gets replaced by an instance of this
        // element's own. Both pointers are therefore set whenever the Digital type is available.
        if (settings_.sharedFir != nullptr) {
            uiFir_ = settings_.sharedFir->ui;
            processingFir_ = settings_.sharedFir->processing;
        }
        if (!uiFir_)
            uiFir_ = std::make_shared<Fir>(nullptr, nullptr);
        if (!processingFir_)
            processingFir_ = std::make_shared<Fir>(host, host);
        // Transform sizes are prepared ahead for the processing side. The UI side prepares its
        // own, larger list on first use in UIFir.
        for (uint32_t n : {1024u, 2048u})
            processingFir_->PrepareRealFFT(n);
        convolver_ = std::make_unique<PartConvNoLock>(kDigitalKernelLength, channels_, busCount_, 10, 10, host, true);
        // Capacity is taken here so that the resize in RedesignKernelsProcessing does not allocate
        // while audio runs.
        for (std::vector<float>& kernel : kernels_)
            kernel.reserve(kDigitalKernelLength);
        convolverOutputs_.assign(busCount_, nullptr);
    }
    uiMagnitudes_.assign(kDigitalMagnitudeCount, 0.0f);
    processingMagnitudes_.assign(kDigitalMagnitudeCount, 0.0f);
    // The same display grid for every crossover of the process, made once.
    frequencies_ = *SharedTable<std::vector<float>>(kCurvePoints, [] {
        // Logarithmic grid: the first point is 20 Hz, the last 20 * 1000 = 20000 Hz, and
        // neighbouring points keep a constant ratio.
        std::vector<float> frequencies(kCurvePoints);
        for (unsigned m = 0; m < kCurvePoints; ++m)
            frequencies[m] = static_cast<float>(20.0 * std::pow(1000.0, m / (kCurvePoints - 1.0)));
        return frequencies;
    });
    // -400 dB stands for a silent band, the same value that FillSilentCurves writes.
    for (std::vector<float>& curve : curves_)
        curve.assign(kCurvePoints, -400.0f);

    for (auto& set : filterSets_)
        set = std::make_shared<FilterSet>(channels_, sampleRate, host->GetMaxBlockSize(), settings_.flags);

    analogCurvesChanged_.ConnectToSignal(curvesChanged_);
    digitalCurvesChanged_.ConnectToSignal(curvesChanged_);
    // Channel buffers of a whole number of pages would all start on the same cache sets, and a
    // block writes and reads every one of them at once: each starts an eighth of a page further.
    const size_t stride = maxBlock_ + kBandBufferSkew;
    // Sized for kMaxBands rather than busCount_, with the same layout in both buffers: channel c
    // of band b is entry b * channels_ + c.
    const size_t bandFloats = static_cast<size_t>(kMaxBands) * channels_ * stride;
    bandBuffer_ = ZeroBuffer(bandFloats);
    // Takes the outgoing filter set's bands during a crossfade, and in the Digital type the
    // convolver outputs that nobody is to hear.
    previousBuffer_ = ZeroBuffer(bandFloats);
    busPointers_.resize(static_cast<size_t>(kMaxBands) * channels_);
    previousPointers_.resize(busPointers_.size());
    for (size_t i = 0; i < busPointers_.size(); ++i) {
        busPointers_[i] = bandBuffer_.data() + i * stride;
        previousPointers_[i] = previousBuffer_.data() + i * stride;
    }
    if ((settings_.flags & kNoHybrid) == 0) {
        // Two remainder buffers are enough for any number of stages, since a stage reads one and
        // writes the other.
        for (unsigned r = 0; r < 2; ++r) {
            remainderBuffer_[r] = ZeroBuffer(static_cast<size_t>(channels_) * maxBlock_);
            remainderPointers_[r].resize(channels_);
            for (unsigned c = 0; c < channels_; ++c)
                remainderPointers_[r][c] = remainderBuffer_[r].data() + static_cast<size_t>(c) * maxBlock_;
        }
    }

    // Each parameter is bound to the member that holds its processing value. The UI value lives in
    // the dispatch table, and Values chooses between the two.
    AddFloatParam(kQ, "Crossover Q", {1.0f, 40.0f}, 5.0f, &q_, &CrossOver::OnQChangedProcessing, &CrossOver::OnQChanged)
        .SetAttribute2(22);
    for (unsigned i = 0; i < kMaxCutoffs; ++i) {
        AddFloatParamFn(
            kCutoff1 + i, String("Cutoff %1").Arg(i + 1), {20.0f, 20000.0f}, kCutoffDefaults[i], &cutoffs_[i],
            [this](float value) { OnCutoffChangedProcessing(value); },
            [this, i](float value) { OnCutoffChanged(i, value); })
            .SetAttribute2(16);
    }
    for (unsigned b = 0; b < kMaxBands; ++b)
        AddBoolParam(kBandBypass1 + b, String("Band %1 Bypass").Arg(b + 1), false, &bypass_[b]);
    for (unsigned b = 0; b < kMaxBands; ++b) {
        ParamHandle handle = AddBoolParam(kBandMute1 + b, String("Band %1 Mute").Arg(b + 1), false, &mute_[b]);
        if (!settings_.saveMute)
            handle.SetAttribute(2);
    }
    ParamHandle type = AddEnumParam(kType, "Type", {0u, 2u}, std::min(settings_.defaultType, 2u), kTypeNames, &type_,
                                    &CrossOver::OnTypeChangedProcessing, &CrossOver::OnTypeChanged);
    if ((settings_.flags & (kNoDigital | kNoHybrid)) != 0)
        type.SetAttribute(2);
    // Clamped to the buses that exist: a default of 4 with maxBands 2 becomes 2, and a default of
    // 0 becomes 1.
    const auto defaultBands = static_cast<unsigned>(std::clamp(settings_.defaultBands, 1, static_cast<int>(busCount_)));
    AddEnumParam(kBandCount, "Number of Bands", {1u, busCount_}, defaultBands, kBandCountNames, &bandCount_,
                 &CrossOver::OnBandCountChangedProcessing, &CrossOver::OnBandCountChanged);
    // The parameter holds an index, not a size: the default 3 is the entry "1024".
    AddEnumParam(kBufferSize, "Buffer Size", {0u, kBufferSizeCount - 1}, 3u, kBufferSizeNames, &bufferSize_,
                 &CrossOver::OnBufferSizeChangedProcessing)
        .SetAttribute(1);
    FinishParamRegistration();

    // 64 samples at 44.1 kHz, scaled to keep the same duration: at 48 kHz 69.66 rounds to 70. At
    // least 1, so a started fade has a length and the division below is valid.
    crossfadeLength_ = std::max(1u, static_cast<unsigned>(std::lround(sampleRate * 64.0 / 44100.0)));
    fadeIn_.resize(crossfadeLength_);
    fadeOut_.resize(crossfadeLength_);
    for (unsigned i = 0; i < crossfadeLength_; ++i) {
        // Raised cosine sampled at half steps, which makes it symmetric. The two gains add up to 1
        // at each sample, so a signal that is equal in both filter sets passes the fade unchanged.
        fadeIn_[i] = static_cast<float>(0.5 * (1.0 - std::cos((i + 0.5) * std::numbers::pi / crossfadeLength_)));
        fadeOut_[i] = 1.0f - fadeIn_[i];
    }

    // Has to follow the parameter registration, which supplies the values, and the fade length,
    // because installing a band starts a fade of crossfadeLength_ samples.
    RebuildFromProcessingValues();
    if (digital) {
        if (ActiveType(kDSPSide) == CrossOverType::Digital)
            RedesignKernelsProcessing(true);
        ResizeFixedBlockAdapters(kLargestDigitalBlock);
    }
    // The block size and latency are settled while constructed_ is still false, so UpdateLatency
    // stores the first figure without notifying the host.
    UpdateFixedBlockSize();
    UpdateLatency();
    constructed_ = true;
    SetLatencyReporting(true);
}

CrossOver::~CrossOver() = default;

String CrossOver::GetCrossoverParamName(unsigned index)
{
    return String("Cutoff %1").Arg(index + 1);
}

// Depends on the convolver's largest partition; without the Digital type there is no convolver and
// nothing extra is needed.
unsigned CrossOver::GetExtraScratchBytes() const
{
    if (!convolver_)
        return 0;
    return 16 * convolver_->GetMaxPartitionSize() + 16;
}

// ---- side reads ----

CrossOverValues CrossOver::Values(unsigned side) const
{
    // The processing side reads plain members, while any other side reads the dispatch table's UI
    // values. The two can differ while an edit command is on its way, so a calculation has to stay
    // with one side throughout.
    CrossOverValues values;
    if (side == kDSPSide) {
        values.type = static_cast<CrossOverType>(type_);
        values.bandCount = bandCount_;
        values.cutoffs = cutoffs_;
        values.q = q_;
        return values;
    }
    auto& table = const_cast<CrossOver*>(this)->GetDispatchTable();
    values.type = static_cast<CrossOverType>(table.GetRecord<unsigned>(kType)->GetUIValue());
    values.bandCount = table.GetRecord<unsigned>(kBandCount)->GetUIValue();
    for (unsigned i = 0; i < kMaxCutoffs; ++i)
        values.cutoffs[i] = table.GetRecord<float>(kCutoff1 + i)->GetUIValue();
    values.q = table.GetRecord<float>(kQ)->GetUIValue();
    return values;
}

unsigned CrossOver::EffectiveBandCount(unsigned side) const
{
    return DSP::CrossOver::EffectiveBandCount(Values(side), GetSampleRate());
}

bool CrossOver::CutoffsValid(unsigned side) const
{
    return DSP::CrossOver::CutoffsValid(Values(side));
}

// A type that the settings flags rule out runs as Analog. Code that depends on the convolver, the
// Fir objects or the hybrid stages must branch on this and not on the raw type value.
CrossOverType CrossOver::ActiveType(unsigned side) const
{
    const CrossOverType type = Values(side).type;
    if (type == CrossOverType::Digital && (settings_.flags & kNoDigital) != 0)
        return CrossOverType::Analog;
    if (type == CrossOverType::Hybrid && (settings_.flags & kNoHybrid) != 0)
        return CrossOverType::Analog;
    return type;
}

unsigned CrossOver::GetBufferSizeIndex(unsigned side) const
{
    if (side == kDSPSide)
        return bufferSize_;
    return const_cast<CrossOver*>(this)->GetDispatchTable().GetRecord<unsigned>(kBufferSize)->GetUIValue();
}

// ---- latency ----

uint32_t CrossOver::ComputeLatency(unsigned side) const
{
    const CrossOverValues values = Values(side);
    // One band is a plain copy in each processing path, so it has no delay whatever the type.
    if (values.bandCount <= 1)
        return 0;
    switch (ActiveType(side)) {
    case CrossOverType::Digital:
        return DigitalLatency(values, GetBufferSizeIndex(side));
    case CrossOverType::Hybrid: {
        const unsigned effective = EffectiveBandCount(side);
        // The processing side reports what is installed in the active set, so this is right only
        // after the stages are configured. The UI side may be ahead of that and works its figure
        // out from a fresh design below.
        if (side == kDSPSide)
            return effective > 1 ? filterSets_[activeSet_]->HybridLatency() : 0;
        HybridDesign stages{};
        DesignHybridStages(values, effective, GetSampleRate(), stages);
        return HybridLatency(stages, effective);
    }
    case CrossOverType::Analog:
        break;
    }
    return 0;
}

unsigned CrossOver::DoGetLatency(int side)
{
    // The processing figure is the one stored by UpdateLatency; the UI figure is computed anew on
    // each call.
    return side == kDSPSide ? latency_.load() : ComputeLatency(kUISide);
}

unsigned CrossOver::DoGetMaxLatency()
{
    // The hybrid delay depends on the design and may exceed the Digital bound, so the larger of
    // the two is given.
    return std::max(kMaxLatency, activeHybridLatency_.load());
}

void CrossOver::UpdateLatency()
{
    // Stored before the early return, because the maximum depends on it even when the current
    // latency has not changed, for example while Analog is active.
    activeHybridLatency_ = filterSets_[activeSet_]->HybridLatency();
    const uint32_t latency = ComputeLatency(kDSPSide);
    if (latency == latency_)
        return;
    latency_ = latency;
    if (constructed_ && ReportsLatencyOnPath())
        GetHost()->NotifyLatencyChanged(0);
}

void CrossOver::UpdateFixedBlockSize()
{
    // Fixed blocks are needed only where the convolver actually runs; 0 is passed for everything
    // else, including Digital with a single band.
    const bool fixed = ActiveType(kDSPSide) == CrossOverType::Digital && bandCount_ > 1;
    SetFixedBlockSize(fixed ? DigitalBufferSize(bufferSize_) : 0);
}

// ---- installing designs ----

void CrossOver::StartFilterSetChange(unsigned hold)
{
    // Switches sets only when no fade is running. Installing four bands in a row therefore flips
    // once and writes all four into the same set. A change during a fade also goes into the set
    // already fading in, and the fade starts again at full length against the same outgoing set.
    if (crossfadeRemaining_ == 0)
        activeSet_ ^= 1;
    crossfadeRemaining_ = crossfadeLength_;
    crossfadeHold_ = hold;
}

// Writes one band into the set being faded in, starting the change itself. Only bands 1 and 2 can
// receive a second pair, which needs more than 12 taps; ProcessWithFilterSet runs a second pair
// under the same index condition, so the two must be kept in step.
void CrossOver::InstallAnalogBand(const BiquadTaps& band, float displayGain, float appliedGain, unsigned index,
                                  bool keepState)
{
    // Checked before the change starts, so that an empty design or a bad index neither flips the
    // sets nor starts a fade.
    if (band.count == 0 || index >= kMaxBands)
        return;
    StartFilterSetChange(0);
    FilterSet& set = *filterSets_[activeSet_];
    set.bands[index]->SetPair(0, band.data(), keepState);
    if (band.count > 12 && (index == 1 || index == 2))
        set.bands[index]->SetPair(1, band.data() + 12, keepState);
    set.displayGain[index] = displayGain;
    set.appliedGain[index] = appliedGain;
}

void CrossOver::InstallHybridStage(const HybridStage& stage, unsigned index)
{
    if (index >= filterSets_[activeSet_]->stages.size())
        return;
    StartFilterSetChange(0);
    FilterSet& set = *filterSets_[activeSet_];
    // Kept beside the configured stage for FilterSet::Reset.
    set.stageDesigns[index] = stage;
    set.stages[index]->Configure(stage.taps.data(), stage.directDelay, stage.inputDelay, stage.outputDelay);
    // Read after Configure, since it is the new design's delay. For that many samples the outgoing
    // set is still heard in full while the new stages' delay lines fill; the fade comes after.
    crossfadeHold_ = set.HybridLatency();
}

// Designs the Analog and Hybrid filters whichever type is active, into analog_ and hybrid_, which
// belong to the processing side. A hybrid stage splits two neighbouring bands, so there is one
// stage fewer than bands: 4 bands use stages 0 to 2, and 1 band uses none.
void CrossOver::RebuildFromProcessingValues()
{
    const CrossOverValues values = Values(kDSPSide);
    effectiveBands_ = DSP::CrossOver::EffectiveBandCount(values, GetSampleRate());
    DesignAnalogBands(values, GetSampleRate(), analog_);
    for (unsigned b = 0; b < effectiveBands_; ++b)
        InstallAnalogBand(analog_.bands[b], analog_.displayGains[b], analog_.appliedGains[b], b, true);
    if ((settings_.flags & kNoHybrid) == 0) {
        DesignHybridStages(values, effectiveBands_, GetSampleRate(), hybrid_);
        for (unsigned s = 0; s + 1 < effectiveBands_; ++s)
            InstallHybridStage(hybrid_[s], s);
    }
}

// Hands one kernel per band to the convolver and optionally clears its history. The pointers must
// lead to kDigitalKernelLength samples each.
void CrossOver::InstallKernels(const float* const* kernels, bool keepConvolverState)
{
    if (!convolver_)
        return;
    const uint32_t length = kDigitalKernelLength;
    if (length != convolver_->GetPlannedLength()) {
        convolver_->Plan(length);
        // A new plan leaves no history worth keeping, so the caller's wish is overridden and the
        // convolver is reset below.
        keepConvolverState = false;
    }
    convolver_->SetImpulseResponses(length, kernels, true);
    if (!keepConvolverState) {
        convolver_->Reset();
        // Lets OnReset skip a second clearing until ProcessDigital has run the convolver again.
        convolverClean_ = true;
    }
}

void CrossOver::RedesignKernelsProcessing(bool keepConvolverState)
{
    if (!convolver_)
        return;
    const CrossOverValues values = Values(kDSPSide);
    const float* pointers[kMaxBands];
    // All kMaxBands kernels are designed, not just those in use, so each pointer handed on is
    // valid.
    for (unsigned b = 0; b < kMaxBands; ++b) {
        kernels_[b].resize(kDigitalKernelLength);
        DesignDigitalBand(*processingFir_, values, b, GetSampleRate(), processingMagnitudes_.data(),
                          kernels_[b].data());
        pointers[b] = kernels_[b].data();
    }
    InstallKernels(pointers, keepConvolverState);
}

// ---- processing callbacks ----

void CrossOver::OnCutoffChangedProcessing(float)
{
    // Starts the change even if no band gets installed below. The installs that follow find a fade
    // running and stay in the same set.
    StartFilterSetChange(0);
    RebuildFromProcessingValues();
    const CrossOverType type = ActiveType(kDSPSide);
    if (type == CrossOverType::Digital)
        RedesignKernelsProcessing(true);
    // The rebuild may have installed hybrid stages and left their delay as the hold even when
    // another type is active. Only Hybrid has delay lines to fill, so the hold is set again by
    // type.
    crossfadeHold_ = type == CrossOverType::Hybrid ? filterSets_[activeSet_]->HybridLatency() : 0;
    UpdateLatency();
}

void CrossOver::OnQChangedProcessing(float)
{
    // Q is used here for the Digital kernels alone; the biquads and hybrid stages are left as they
    // are, so no crossfade starts.
    if (ActiveType(kDSPSide) == CrossOverType::Digital)
        RedesignKernelsProcessing(false);
    UpdateLatency();
}

void CrossOver::OnBandCountChangedProcessing(unsigned)
{
    RebuildFromProcessingValues();
    if (ActiveType(kDSPSide) == CrossOverType::Digital)
        RedesignKernelsProcessing(false);
    // Block size and latency come last: the hybrid latency is read from the set that the rebuild
    // has just made active.
    UpdateFixedBlockSize();
    UpdateLatency();
}

void CrossOver::OnTypeChangedProcessing(unsigned)
{
    UpdateFixedBlockSize();
    RebuildFromProcessingValues();
    if (ActiveType(kDSPSide) == CrossOverType::Digital)
        RedesignKernelsProcessing(false);
    UpdateLatency();
}

void CrossOver::OnBufferSizeChangedProcessing(unsigned)
{
    // The kernels do not depend on the block size, so nothing is redesigned; only the block and
    // the resulting delay change.
    UpdateFixedBlockSize();
    UpdateLatency();
}

// ---- UI callbacks ----

void CrossOver::OnQChanged(float value)
{
    // The UI snapshot supplies the other parameters. The changed value is put in explicitly, so
    // the command carries it whether or not the table already does.
    CrossOverValues values = Values(kUISide);
    values.q = value;
    PostParams(values, true);
}

void CrossOver::OnCutoffChanged(unsigned index, float value)
{
    CrossOverValues values = Values(kUISide);
    values.cutoffs[index] = value;
    PostParams(values, true);
}

void CrossOver::OnTypeChanged(unsigned value)
{
    CrossOverValues values = Values(kUISide);
    values.type = static_cast<CrossOverType>(value);
    PostParams(values, false);
}

void CrossOver::OnBandCountChanged(unsigned value)
{
    if (value == 0)
        return;
    CrossOverValues values = Values(kUISide);
    values.bandCount = value;
    if (value >= 3) {
        // At most three values: an insertion sort in place.
        const unsigned count = std::min(value - 1, kMaxCutoffs);
        for (unsigned i = 1; i < count; ++i)
            for (unsigned j = i; j > 0 && values.cutoffs[j] < values.cutoffs[j - 1]; --j)
                std::swap(values.cutoffs[j], values.cutoffs[j - 1]);
    }
    PostParams(values, false);
}

void CrossOver::PostParams(const CrossOverValues& values, bool keepConvolverState)
{
    // Without processing there is nothing to install, so only the curves are brought up to date.
    if (settings_.uiOnly) {
        RefreshDisplayCurves();
        return;
    }
    // The constructor does the design and drawing right here, on the calling thread, and raises
    // the pending counts that ExecuteLocked lowers again.
    auto* command = new CrossOverSetParamsCommand(this, values, keepConvolverState);
    // A refused command was deleted unrun: its pending counts would never come down.
    if (!PostCommand(command)) {
        for (unsigned index : kCommandParams)
            RemovePendingUpdate(index);
    }
}

void CrossOver::OnParamsChanged(bool changed)
{
    if (!changed)
        return;
    // Q is not drawn: only the other carried values decide whether the curves are behind.
    for (unsigned index : kCommandParams) {
        // A parameter with a pending update belongs to a posted command, whose constructor has
        // already drawn its curves. One without was changed some other way, and a single refresh
        // covers them all.
        if (index != kQ && !HasPendingUpdate(index)) {
            RefreshDisplayCurves();
            return;
        }
    }
}

// ---- display curves ----

void CrossOver::FillSilentCurves(unsigned from, unsigned to)
{
    // The upper bound is cut to kMaxBands; nothing is written when from is not below to.
    for (unsigned b = from; b < std::min(to, kMaxBands); ++b)
        std::fill(curves_[b].begin(), curves_[b].end(), -400.0f);
}

void CrossOver::DrawAnalogCurves(const AnalogDesign& design, unsigned effective)
{
    for (unsigned b = 0; b < effective; ++b) {
        AnalogBandCurve(design.bands[b], design.displayGains[b], frequencies_.data(), kCurvePoints, GetSampleRate(),
                        curves_[b].data());
        analogCurvesChanged_.Emit();
    }
}

void CrossOver::DrawHybridCurves(const HybridDesign& stages, unsigned effective)
{
    float* curves[kMaxBands];
    for (unsigned b = 0; b < kMaxBands; ++b)
        curves[b] = curves_[b].data();
    // The stages form a chain, so the curves are worked out together and announced once instead of
    // band by band.
    HybridBandCurves(stages, effective, frequencies_.data(), kCurvePoints, GetSampleRate(), curves);
    analogCurvesChanged_.Emit();
}

// Prepares the transforms on first use, so an element that never shows Digital curves does not pay
// for them. Call it only when the active type is Digital, which guarantees that uiFir_ exists.
Fir& CrossOver::UIFir()
{
    if (!uiFirPrepared_) {
        uiFirPrepared_ = true;
        for (uint32_t n : {1024u, 2048u, 4096u, 8192u})
            uiFir_->PrepareRealFFT(n);
    }
    return *uiFir_;
}

void CrossOver::DrawDigitalCurves(const std::array<std::vector<float>, kMaxBands>& kernels)
{
    if (!uiFir_)
        return;
    for (unsigned b = 0; b < kMaxBands; ++b) {
        DigitalBandCurve(UIFir(), kernels[b].data(), frequencies_.data(), kCurvePoints, GetSampleRate(),
                         uiMagnitudes_.data(), curves_[b].data());
        digitalCurvesChanged_.Emit();
    }
}

void CrossOver::RefreshDisplayCurves()
{
    // Works from UI values into local designs. The members analog_ and hybrid_ are filled on the
    // processing side and must not be touched from here.
    const CrossOverValues values = Values(kUISide);
    const unsigned effective = EffectiveBandCount(kUISide);
    switch (ActiveType(kUISide)) {
    case CrossOverType::Digital: {
        std::array<std::vector<float>, kMaxBands> kernels;
        for (unsigned b = 0; b < kMaxBands; ++b) {
            kernels[b].resize(kDigitalKernelLength);
            DesignDigitalBand(UIFir(), values, b, GetSampleRate(), uiMagnitudes_.data(), kernels[b].data());
        }
        DrawDigitalCurves(kernels);
        break;
    }
    case CrossOverType::Hybrid: {
        HybridDesign stages{};
        DesignHybridStages(values, effective, GetSampleRate(), stages);
        DrawHybridCurves(stages, effective);
        break;
    }
    case CrossOverType::Analog: {
        AnalogDesign design;
        DesignAnalogBands(values, GetSampleRate(), design);
        DrawAnalogCurves(design, effective);
        break;
    }
    }
}

// ---- processing ----

void CrossOver::ProcessInPlace(unsigned frames, float* const* channels)
{
    // Without side outputs there is nowhere to put the bands. A pending reset then stays pending
    // for the next block that is processed.
    float* const* side = GetCurrentSideOutputs();
    if (side == nullptr || frames == 0)
        return;
    // The side outputs begin with the main channels; band k follows the bands before it.
    float* const* bands = side + channels_;
    if (ActiveType(kDSPSide) == CrossOverType::Digital) {
        ProcessDigital(frames, channels, bands);
        resetPending_ = false;
        return;
    }
    // OnReset already dropped the fade, but a parameter change since then may have started
    // another. After a reset there is no earlier sound to fade from.
    if (resetPending_) {
        crossfadeRemaining_ = 0;
        crossfadeHold_ = 0;
    }
    // The active set runs over the whole block even while it is held back, since that is what
    // fills its delays and filter states.
    ProcessWithFilterSet(*filterSets_[activeSet_], frames, channels, bands);
    if (crossfadeRemaining_ > 0) {
        // m samples of hold, then n of fade. With a hold of 100, a fade of 64 and blocks of 128,
        // the first block has m = 100 and n = 28; the next has m = 0 and n = 36.
        const unsigned m = std::min(frames, crossfadeHold_);
        const unsigned n = std::min(frames - m, crossfadeRemaining_);
        // The outgoing set is run only as far as it is heard, m + n samples.
        ProcessWithFilterSet(*filterSets_[activeSet_ ^ 1], m + n, channels, previousPointers_.data());
        const unsigned count = std::min(bandCount_, busCount_);
        // Resumes where the last block stopped: in the example above 36 samples remain, so the
        // second block starts at fadeOut_[28].
        const float* fade = fadeOut_.data() + (crossfadeLength_ - crossfadeRemaining_);
        for (unsigned b = 0; b < count; ++b) {
            for (unsigned c = 0; c < channels_; ++c) {
                float* out = bands[b * channels_ + c];
                const float* previous = previousPointers_[b * channels_ + c];
                std::copy_n(previous, m, out);
                for (unsigned j = 0; j < n; ++j)
                    out[m + j] += (previous[m + j] - out[m + j]) * fade[j];
            }
        }
        crossfadeHold_ -= m;
        crossfadeRemaining_ -= n;
    }
    resetPending_ = false;
}

void CrossOver::ProcessWithFilterSet(FilterSet& set, unsigned frames, float* const* input, float* const* bands)
{
    const unsigned e = effectiveBands_;
    const unsigned count = std::min(bandCount_, busCount_);
    // Written into the input buffers themselves, so the caller's main channels carry the offset
    // afterwards.
    AddAntiDenormalOffsetMulti(frames, channels_, input, inputCounter_);
    // Bands that are selected but not effective must be silent: with 4 selected and 3 effective,
    // band 3 is zeroed. Buses from count upwards are left untouched.
    const auto zeroRest = [&](unsigned c) {
        for (unsigned b = e; b < count; ++b)
            std::fill_n(bands[b * channels_ + c], frames, 0.0f);
    };

    if (ActiveType(kDSPSide) == CrossOverType::Hybrid) {
        if (e <= 1) {
            for (unsigned c = 0; c < channels_; ++c)
                std::copy_n(input[c], frames, bands[c]);
        }
        const float* const* source = input;
        // Each stage splits off band i and passes the remainder on; the last one also fills the
        // top band. With e = 4, stage 0 writes band 0, stage 1 writes band 1, and stage 2 writes
        // bands 2 and 3. Written as i + 1 < e because e - 1 would wrap around for e = 0.
        for (unsigned i = 0; i + 1 < e; ++i) {
            // Alternating by i keeps a stage from writing over the remainder it is still reading.
            float* const* rest = remainderPointers_[i % 2].data();
            const bool last = i + 2 == e;
            set.stages[i]->Process(source, frames, bands + i * channels_, last ? bands + (e - 1) * channels_ : nullptr,
                                   rest);
            source = rest;
        }
        for (unsigned c = 0; c < channels_; ++c)
            zeroRest(c);
        return;
    }

    if (e <= 1) {
        for (unsigned c = 0; c < channels_; ++c)
            std::copy_n(input[c], frames, bands[c]);
    } else {
        // Every band and channel starts from the same output counter; it moves on once per block.
        const auto job = [&](unsigned j) {
            // The offset goes in before the gain and the second pair, so that silence never drives
            // the recursion into denormal numbers.
            const bool second = j + 1 < e && (j == 1 || j == 2);
            // Inner bands lie between two cutoffs and need both pairs; the lowest and the top band
            // need one. With e = 4 bands 1 and 2 run two pairs, with e = 3 only band 1 does.
            return BandCascade::Job{set.bands[j].get(), bands + j * channels_, set.appliedGain[j], second};
        };
        BandCascade::Job jobs[kMaxBands];
        for (unsigned j = 0; j < e; ++j)
            jobs[j] = job(j);
        outputCounter_ = BandCascade::ProcessBandSet(frames, input, jobs, e, kAntiDenormal, outputCounter_);
    }
    for (unsigned c = 0; c < channels_; ++c)
        zeroRest(c);
}

void CrossOver::ProcessDigital(unsigned frames, float* const* input, float* const* bands)
{
    const unsigned count = std::min(bandCount_, busCount_);
    // No convolution for a single band, which matches the zero latency that ComputeLatency gives
    // for it.
    if (count <= 1) {
        for (unsigned c = 0; c < channels_; ++c)
            std::copy_n(input[c], frames, bands[c]);
        return;
    }
    const unsigned e = std::min(effectiveBands_, count);
    // The convolver takes its input from the band buffers, so each effective band first gets a
    // copy of the main channel and is then filtered in place.
    for (unsigned c = 0; c < channels_; ++c) {
        for (unsigned b = 0; b < e; ++b)
            std::copy_n(input[c], frames, bands[b * channels_ + c]);
    }
    // Kernels of bands that must stay silent, or of buses above the band count that must stay
    // untouched, write into the discard buffer.
    for (unsigned k = 0; k < busCount_; ++k)
        convolverOutputs_[k] = k < e ? bands + k * channels_ : previousPointers_.data() + k * channels_;
    convolver_->Process(frames, bands, convolverOutputs_.data());
    // There is now history in the convolver, so the next OnReset has to clear it.
    convolverClean_ = false;
    for (unsigned c = 0; c < channels_; ++c) {
        for (unsigned b = e; b < count; ++b)
            std::fill_n(bands[b * channels_ + c], frames, 0.0f);
    }
}

void CrossOver::OnReset()
{
    resetPending_ = true;
    crossfadeRemaining_ = 0;
    crossfadeHold_ = 0;
    // Clearing the active set is enough: with the fade dropped, the other one is not run until a
    // later change makes it active.
    filterSets_[activeSet_]->Reset();
    if (convolver_ && !convolverClean_) {
        convolver_->Reset();
        convolverClean_ = true;
    }
    inputCounter_ = 0;
    outputCounter_ = 0;
}

// ---- the UI edit command ----

CrossOverSetParamsCommand::CrossOverSetParamsCommand(CrossOver* element, const CrossOverValues& values,
                                                     bool keepConvolverState)
    : element_(element), type_(values.type), bandCount_(values.bandCount), q_(values.q),
      keepConvolverState_(keepConvolverState), cutoffs_(values.cutoffs.begin(), values.cutoffs.end()), values_(values)
{
    // Each count raised here is lowered once, either at the end of ExecuteLocked or in PostParams
    // if the command is refused.
    for (unsigned index : CrossOver::kCommandParams)
        element->AddPendingUpdate(index);
    using Index = CrossOver::ParamIndex;
    DispatchTable& table = element->GetDispatchTable();
    // The table is updated before the switch below, because ActiveType(kUISide) reads the type
    // from it and would otherwise pick the old one.
    table.UpdateUIValue<unsigned>(Index::kBandCount, values.bandCount);
    for (unsigned i = 0; i < kMaxCutoffs; ++i)
        table.UpdateUIValue<float>(Index::kCutoff1 + i, values.cutoffs[i]);
    table.UpdateUIValue<unsigned>(Index::kType, static_cast<unsigned>(values.type));
    table.UpdateUIValue<float>(Index::kQ, values.q);

    const float rate = element->GetSampleRate();
    effectiveBands_ = DSP::CrossOver::EffectiveBandCount(values, rate);
    // Only the active type's design is made and stored; the command's members for the other two
    // types stay unused. The design work is done here so that ExecuteLocked merely has to install
    // it.
    switch (element->ActiveType(kUISide)) {
    case CrossOverType::Digital:
        for (unsigned b = 0; b < kMaxBands; ++b) {
            kernels_[b].resize(kDigitalKernelLength);
            DesignDigitalBand(element->UIFir(), values, b, rate, element->uiMagnitudes_.data(), kernels_[b].data());
        }
        element->DrawDigitalCurves(kernels_);
        break;
    case CrossOverType::Hybrid:
        DesignHybridStages(values, effectiveBands_, rate, hybrid_);
        element->DrawHybridCurves(hybrid_, effectiveBands_);
        break;
    case CrossOverType::Analog:
        DesignAnalogBands(values, rate, analog_);
        element->DrawAnalogCurves(analog_, effectiveBands_);
        break;
    }
    // Bands selected but not effective are drawn silent: 4 selected and 3 effective blanks curve
    // 3. This comes after drawing, because the Digital case draws all bands.
    element->FillSilentCurves(effectiveBands_, bandCount_);
}

bool CrossOverSetParamsCommand::ExecuteLocked()
{
    CrossOver& e = *element_;
    // The values go in first, since UpdateFixedBlockSize, ActiveType and UpdateLatency all read
    // these members. With type_ in place, the switch below takes the branch whose design the
    // constructor made.
    e.type_ = static_cast<unsigned>(type_);
    e.bandCount_ = bandCount_;
    e.effectiveBands_ = effectiveBands_;
    std::copy(cutoffs_.begin(), cutoffs_.end(), e.cutoffs_.begin());
    e.q_ = q_;
    e.UpdateFixedBlockSize();
    switch (e.ActiveType(kDSPSide)) {
    case CrossOverType::Digital: {
        const float* pointers[kMaxBands];
        for (unsigned b = 0; b < kMaxBands; ++b)
            pointers[b] = kernels_[b].data();
        e.InstallKernels(pointers, keepConvolverState_);
        break;
    }
    case CrossOverType::Hybrid:
        for (unsigned s = 0; s + 1 < effectiveBands_; ++s)
            e.InstallHybridStage(hybrid_[s], s);
        break;
    case CrossOverType::Analog:
        // Unlike RebuildFromProcessingValues, this clears the sections' state, so the new filters
        // start from silence under the crossfade.
        for (unsigned b = 0; b < effectiveBands_; ++b)
            e.InstallAnalogBand(analog_.bands[b], analog_.displayGains[b], analog_.appliedGains[b], b, false);
        break;
    }
    // After the installs, for the hybrid figure comes from the set they made active; the pending
    // marks are taken away only when everything is in place.
    e.UpdateLatency();
    for (unsigned index : CrossOver::kCommandParams)
        e.RemovePendingUpdate(index);
    return false;
}

}  // namespace DSP::CrossOver
