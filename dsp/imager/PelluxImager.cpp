/*
 * Turns the user parameters of the stereo imager into settings of its children and runs the audio
 * through them. The constructor creates the wrapper and the adaptation, then declares the
 * parameters, most of which hand their changes straight to a child. Crossover type and buffer size
 * take a longer way: the handler stores a request and triggers a fade switcher, whose callback
 * applies the request and releases the hold. A block goes through the adaptation, the wrapper and
 * both switchers, in that order.
 */
#include "dsp/imager/PelluxImager.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "dsp/crossover/CrossOver.h"
#include "dsp/imager/ImagerCrossoverWrapper.h"
#include "product/DSPEnums.h"

namespace DSP {

namespace {

// In these tables the position of a name is the value of the parameter, so reordering entries
// changes what a stored value means.
const char* const kVisibleMeterNames[] = {"Crossover View", "Stereo Width Spectrum", "Correlation Trace"};
const char* const kCrossoverTypeNames[] = {"Analog", "Digital", "Hybrid"};
// Entry n stands for 128 shifted left by n: the default 3 is 1024, the last value 6 is 8192.
const char* const kBufferSizeNames[] = {"128", "256", "512", "1024", "2048", "4096", "8192"};
const char* const kActiveBandNames[] = {"Band 1", "Band 2", "Band 3", "Band 4"};

// The crossover's initial cut-offs, in Hz.
constexpr float kDefaultCutoffs[] = {140.0f, 2000.0f, 10000.0f};
// The Velvet decorrelator's density as this module runs it, in impulses per second.
constexpr float kVelvetDensity = 2100.0f;
// The stereoizer's output gain per mode: Haas adds a delayed copy at full level, Velvet's
// decorrelated copy is much denser and is mixed in lower.
constexpr float kHaasGain = 1.0f;
constexpr float kVelvetGain = 0.25f;
// The fade around a crossover change, in milliseconds.
constexpr double kSwitchFadeOutMs = 30.0;
// With both ramps added, a change dims or mutes the output for at least 30 + 350 + 150 = 530 ms.
constexpr double kSwitchHoldMs = 350.0;
constexpr double kSwitchFadeInMs = 150.0;
// Display codes of the crossover's own parameters, which these mirror.
constexpr int kCutoffDisplayCode = 16;
constexpr int kQDisplayCode = 22;

// Brings any request into the supported range: 0 becomes 1 and 9 becomes 4. Both base classes are
// given the clamped count, so they agree on the parameter layout.
unsigned ClampBands(unsigned bandCount)
{
    return std::clamp(bandCount, 1u, PelluxImager::kMaxBands);
}

PelluxChainElement::ChainSettings ImagerChainSettings(unsigned bandCount)
{
    PelluxChainElement::ChainSettings settings;
    // The chain parameters follow the last band's block without a gap: three bands fill 17 to 31,
    // so "Solo" lands on 32.
    settings.firstParamIndex = PelluxImager::FirstChainParamIndex(bandCount);
    settings.bandCount = bandCount;
    settings.registerParams = true;
    return settings;
}

}  // namespace

PelluxImager::PelluxImager(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                           unsigned requestedBands, std::optional<unsigned> stereoizerModeDefault)
    : PelluxChainElement(host, std::move(name), sampleRate, config, ImagerChainSettings(ClampBands(requestedBands))),
      MultibandParamMapper{ClampBands(requestedBands), kFirstBandSlot, 2}
{
    wrapper_ = Imager::MakeImagerCrossoverWrapper(host, sampleRate, config, bandCount);
    AddChild(wrapper_.get());
    wrapper_->Changed().ConnectToSignal(ChangedSignal);
    // The module owns the wrapper and destroys the adaptation first, so the crossover it follows
    // outlives it without a share of its ownership.
    auto& crossover = static_cast<CrossOver::CrossOver&>(wrapper_->GetCrossover());
    // The aliasing constructor over an empty shared_ptr yields a pointer without a control block,
    // so dropping its last copy deletes nothing. That makes the destruction order in the
    // destructor binding.
    adaptation_ = std::make_unique<CrossoverAdaptation::CrossoverAdaptation>(
        host, sampleRate, config, std::shared_ptr<CrossOver::CrossOver>(std::shared_ptr<void>(), &crossover),
        bandCount);
    AddChild(adaptation_.get());
    // OnStereoizerModeChanged subscripts both vectors for every band, so they must be filled
    // before the registration, which can run that handler with its default.
    for (unsigned b = 0; b < bandCount; ++b) {
        stereoizeModeIndices_.push_back(BandImagerParam(b, "Sterioze Mode"));
        stereoizeGainIndices_.push_back(BandImagerParam(b, "Sterioze Gain"));
    }

    // No default given means 0, and a value above 1 is cut to 1, since the parameter has just two
    // modes.
    DeclareModuleParams(std::min(stereoizerModeDefault.value_or(0), 1u));
    FinishParamRegistration();
    // The children's editor sides follow the values the declarations gave their processing sides.
    wrapper_->DispatchParamChanges();
    adaptation_->DispatchParamChanges();
    SizePreMeterDelays();
    // Through the editor's path, as a user's change would come: it reaches the imagers with the
    // first block.
    for (unsigned b = 0; b < bandCount; ++b)
        wrapper_->SetParamValue(kUISide, String("Band %1 Velvet Density").Arg(b), ElementParamValue(kVelvetDensity));
}

PelluxImager::~PelluxImager()
{
    // The order matters. The switchers' callbacks reach into the wrapper and the adaptation holds
    // an unowned pointer to the wrapper's crossover, so the wrapper goes last. Left to the
    // compiler, members would go in reverse order of declaration, which suits this too, but the
    // explicit resets do not depend on how the header is arranged.
    typeSwitcher_.reset();
    bufferSizeSwitcher_.reset();
    adaptation_.reset();
    wrapper_.reset();
}

unsigned PelluxImager::BandImagerParam(unsigned band, const char* name) const
{
    // Bands count from 0 here, and the name must match the wrapper's spelling exactly, "Sterioze"
    // included. Band 2 with "Band 1 Width Percent" looks up "Band 2 Band 1 Width Percent".
    return wrapper_->GetParamIndex(String("Band %1 ").Arg(band) + String(name));
}

template <typename T>
void PelluxImager::Forward(ParamHandle handle, unsigned wrapperIndex, T defaultValue)
{
    // Without a matching wrapper parameter the module's own one stays registered and simply drives
    // nothing, so the index layout is the same either way.
    if (wrapperIndex == kNoParamIndex)
        return;
    // Every type other than float takes the bool branch, so T must be float or bool. The default's
    // literal decides: 6.0f picks float, while a plain 6 would end up as a bool.
    if constexpr (std::is_same_v<T, float>) {
        handle.AddFloatHandler(wrapper_.get(), wrapperIndex);
        // The child starts at the module's default on its processing side; the constructor later
        // brings its editor side in line through DispatchParamChanges.
        wrapper_->SetFloatParamValue(kDSPSide, wrapperIndex, defaultValue);
    } else {
        handle.AddBoolHandler(wrapper_.get(), wrapperIndex);
        wrapper_->SetBoolParamValue(kDSPSide, wrapperIndex, defaultValue);
    }
}

template <typename T>
void PelluxImager::ForwardToEveryBand(ParamHandle handle, const char* imagerName, T defaultValue)
{
    // One handle collects a handler per band, so with four bands a single change of the module
    // parameter reaches four imagers.
    for (unsigned b = 0; b < bandCount; ++b)
        Forward(handle, BandImagerParam(b, imagerName), defaultValue);
}

void PelluxImager::DeclareModuleParams(unsigned stereoizerModeDefault)
{
    const unsigned bands = bandCount;
    AddEnumParam(kSmoothVectorscopeMode, "SmoothVectorscope Mode", value_range<unsigned>(0, 2), 1,
                 EnumReflection<UI::SmoothVectorscopeConstants::Mode>::Names().data(), &smoothVectorscopeMode_);
    AddEnumParam(kCurrentlyVisibleMeter, "Currently Visible Meter", value_range<unsigned>(0, 2), 2, kVisibleMeterNames,
                 &currentlyVisibleMeter_);
    ParamHandle learn = AddBoolParam(kEnableCrossoverLearn, "Enable Crossover Learn", false, NewBoolVariable());
    // Connected by hand because Forward only targets the wrapper, while learning belongs to the
    // adaptation.
    learn.AddBoolHandler(adaptation_.get(), CrossoverAdaptation::CrossoverAdaptation::kEnable);
    adaptation_->SetBoolParamValue(kDSPSide, CrossoverAdaptation::CrossoverAdaptation::kEnable, false);
    ForwardToEveryBand(AddBoolParam(kEnableStereoizer, "Enable Stereoizer", false, NewBoolVariable()),
                       "Enable Stereoizer", false);
    AddEnumParam(kStereoizerMode, "Stereoizer Mode", value_range<unsigned>(0, 1), stereoizerModeDefault,
                 EnumReflection<StereoizerMode>::Names().data(), &stereoizerMode_,
                 &PelluxImager::OnStereoizerModeChanged);
    ForwardToEveryBand(AddBoolParam(kPreventAntiphase, "Prevent Antiphase", false, NewBoolVariable()),
                       "Prevent Antiphase", false);
    ForwardToEveryBand(
        AddFloatParam(kStereoizerDelay, "Stereoizer Delay", value_range<float>(1.0f, 20.0f), 6.0f, NewFloatVariable())
            .SetName2("ms"),
        "Stereoizer Delay", 6.0f);
    ForwardToEveryBand(
        AddFloatParam(kModuleAmount, "Module Amount", value_range<float>(0.0f, 200.0f), 100.0f, NewFloatVariable()),
        "Module Amount", 100.0f);
    // All three cut-offs are declared whatever the band count, because indices 8 to 10 may not
    // stay empty. Forward skips those the wrapper does not have.
    for (unsigned i = 0; i < 3; ++i) {
        const String cutoffName = GetCrossoverParamName(i);
        Forward(AddFloatParam(kCrossoverCutoff1 + i, cutoffName, value_range<float>(20.0f, 20000.0f),
                              kDefaultCutoffs[i], NewFloatVariable())
                    .SetName2("Hz")
                    .SetAttribute2(kCutoffDisplayCode),
                wrapper_->GetParamIndex(cutoffName), kDefaultCutoffs[i]);
    }
    for (unsigned b = 1; b <= bands; ++b)
        bandCountNames_.push_back(String("Band %1").Arg(b));
    // A second loop on purpose: growing the vector in the first one can move the strings, and
    // pointers taken along the way could dangle. From here on bandCountNames_ must not change
    // while the pointers are in use.
    for (const String& bandName : bandCountNames_)
        bandCountNamePointers_.push_back(bandName.CString());
    AddEnumParam(kNumBands, "Num Bands", value_range<unsigned>(1, bands), bands, bandCountNamePointers_.data(),
                 &numBands_);
    AddEnumParam(kCrossoverType, "Crossover Type", value_range<unsigned>(0, 2), 2, kCrossoverTypeNames, &crossoverType_,
                 &PelluxImager::OnCrossoverTypeChanged);
    AddEnumParam(kCrossoverBufferSize, "Crossover Buffer Size", value_range<unsigned>(0, 6), 3, kBufferSizeNames,
                 &bufferSize_, &PelluxImager::OnCrossoverBufferSizeChanged);
    // Both switchers exist before the registration runs the two handlers with their defaults;
    // still disabled then, they apply the defaults at once.
    const double rate = GetSampleRate();
    // Both switchers differ only in the method they call at the switch point. At 48000 Hz the
    // three times come to about 1440, 16800 and 7200 samples. The callback captures this, so a
    // switcher must not outlive the module.
    const auto makeSwitcher = [this, rate](void (PelluxImager::*apply)()) {
        std::unique_ptr<FadeSwitcher> switcher =
            FadeSwitcher::Create(GetNumChannels(), FadeLengthSamples(kSwitchFadeOutMs, rate),
                                 FadeLengthSamples(kSwitchHoldMs, rate), FadeLengthSamples(kSwitchFadeInMs, rate));
        switcher->SetSwitchCallback([this, apply](FadeSwitcher&) { (this->*apply)(); });
        return switcher;
    };
    typeSwitcher_ = makeSwitcher(&PelluxImager::ApplyCrossoverType);
    bufferSizeSwitcher_ = makeSwitcher(&PelluxImager::ApplyCrossoverBufferSize);
    Forward(AddFloatParam(kCrossoverQ, "Crossover Q", value_range<float>(1.0f, 40.0f), 5.0f, NewFloatVariable())
                .SetAttribute2(kQDisplayCode),
            wrapper_->GetParamIndex("Crossover Crossover Q"), 5.0f);
    // Width and delay name their band from 1, bypass, solo and active from 0: the layouts
    // address the bands by exactly these names.
    for (unsigned b = 0; b < bands; ++b) {
        // Each band's imager is a one-band imager: its own band is always its "Band 1".
        Forward(AddFloatParam(BandParamIndex(kWidthPercentSlot, b), String("Band %1 Width Percent").Arg(b + 1),
                              value_range<float>(-100.0f, 100.0f), 0.0f, NewFloatVariable())
                    .SetName2("%"),
                BandImagerParam(b, "Band 1 Width Percent"), 0.0f);
        Forward(AddFloatParam(BandParamIndex(kBandDelaySlot, b), String("Band %1 Band Delay").Arg(b + 1),
                              value_range<float>(-30.0f, 30.0f), 0.0f, NewFloatVariable())
                    .SetName2("ms"),
                BandImagerParam(b, "Band 1 Band Delay"), 0.0f);
        // Bypass, solo and active carry the same name in the module and in the wrapper, so one
        // string serves for both the declaration and the lookup.
        const String bypassName = String("Band %1 Bypass").Arg(b);
        Forward(AddBoolParam(BandParamIndex(kBandBypassSlot, b), bypassName, false, NewBoolVariable()),
                wrapper_->GetParamIndex(bypassName), false);
        const String soloName = String("Band %1 Solo").Arg(b);
        Forward(AddBoolParam(BandParamIndex(kBandSoloSlot, b), soloName, false, NewBoolVariable()),
                wrapper_->GetParamIndex(soloName), false);
        const String activeName = String("Band %1 Active").Arg(b);
        // Only the first band starts active. The value is stored in bandActive_, which the handler
        // recounts as a whole.
        Forward(AddBoolParam(BandParamIndex(kBandActiveSlot, b), activeName, b == 0, &bandActive_[b],
                             &PelluxImager::OnBandActiveChanged),
                wrapper_->GetParamIndex(activeName), b == 0);
    }
    AddBoolParam(kLinkAllBands, "Link All Bands", false, &linkAllBands_);
    AddEnumParam(kActiveBand, "Active Band", value_range<unsigned>(0, 3), 0, kActiveBandNames, &activeBand_);
}

unsigned PelluxImager::DoGetLatency(int side)
{
    // Adaptation and wrapper process the block one after the other, so their latencies add up; the
    // switchers are not counted.
    return adaptation_->GetLatency(side) + wrapper_->GetLatency(side);
}

unsigned PelluxImager::DoGetMaxLatency()
{
    return adaptation_->GetMaxLatency() + wrapper_->GetMaxLatency();
}

void PelluxImager::ResetModule()
{
    wrapper_->Reset();
    adaptation_->Reset();
    typeSwitcher_->Reset();
    bufferSizeSwitcher_->Reset();
}

void PelluxImager::ProcessModule(unsigned frames, float* const* channels)
{
    // The adaptation comes first so that it sees the signal before the wrapper has split and
    // widened it. The switchers come last because they have to fade the finished output.
    ProcessChild(*adaptation_, frames, channels);
    ProcessChild(*wrapper_, frames, channels);
    typeSwitcher_->Process(frames, channels);
    bufferSizeSwitcher_->Process(frames, channels);
}

void PelluxImager::OnStereoizerModeChanged(unsigned mode)
{
    // Mode and gain are set together, so no imager keeps the level of the other mode: 0 gives 1.0,
    // 1 gives 0.25.
    const float gain = mode == 0 ? kHaasGain : kVelvetGain;
    for (unsigned b = 0; b < bandCount; ++b) {
        wrapper_->SetEnumParamValue(kDSPSide, stereoizeModeIndices_[b], mode);
        wrapper_->SetFloatParamValue(kDSPSide, stereoizeGainIndices_[b], gain);
    }
}

// The handlers only record the request: the switch callback applies it once the output has
// faded out, and several requests before then apply only the last one.
void PelluxImager::OnCrossoverTypeChanged(unsigned value)
{
    // Choosing 0 and then 1 during one fade-out leaves 1 here, and 0 never reaches the crossover.
    crossoverTypeRequested_ = value;
    crossoverTypePending_ = true;
    typeSwitcher_->Trigger();
}

void PelluxImager::OnCrossoverBufferSizeChanged(unsigned value)
{
    bufferSizeRequested_ = value;
    bufferSizePending_ = true;
    bufferSizeSwitcher_->Trigger();
}

void PelluxImager::ApplyCrossoverType()
{
    // With no request pending, the type already in force is simply written again.
    if (crossoverTypePending_) {
        crossoverTypeInForce_ = crossoverTypeRequested_;
        crossoverTypePending_ = false;
    }
    wrapper_->GetCrossover().SetEnumParamValue(kDSPSide, CrossOver::CrossOver::kType, crossoverTypeInForce_);
    // The wrapper's latency is part of what DoGetLatency reports and can differ between types, so
    // the host is told after the new type is set, not before.
    GetHost()->NotifyLatencyChanged(0);
    // The crossover's editor side must learn the type before it next posts a filter set, which
    // carries the type along.
    GetHost()->RequestDeferredRefresh();
    // The hold counts from here: the crossover has its new filters.
    typeSwitcher_->ReleaseHold();
}

void PelluxImager::ApplyCrossoverBufferSize()
{
    if (bufferSizePending_) {
        bufferSizeInForce_ = bufferSizeRequested_;
        bufferSizePending_ = false;
    }
    // The crossover receives the position in kBufferSizeNames, not a sample count: 3 for 1024.
    wrapper_->GetCrossover().SetEnumParamValue(kDSPSide, CrossOver::CrossOver::kBufferSize, bufferSizeInForce_);
    GetHost()->NotifyLatencyChanged(0);
    GetHost()->RequestDeferredRefresh();
    bufferSizeSwitcher_->ReleaseHold();
}

void PelluxImager::OnBandActiveChanged(bool)
{
    // Recounts all bands instead of using the argument, so it needs bandActive_ to hold the new
    // value already. Entries past bandCount are left out.
    const unsigned active =
        static_cast<unsigned>(std::count(bandActive_.begin(), bandActive_.begin() + bandCount, true));
    // Two active bands need one cut-off between them. With no active band the result stays 0,
    // where an unsigned subtraction would wrap to a huge number.
    activeCutoffCount_ = active > 0 ? active - 1 : 0;
    adaptation_->SetEnumParamValue(kDSPSide, CrossoverAdaptation::CrossoverAdaptation::kNumCutoffs, activeCutoffCount_);
    GetHost()->RequestDeferredRefresh();
}

}  // namespace DSP
