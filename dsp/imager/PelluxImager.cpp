#include "dsp/imager/PelluxImager.h"

#include <algorithm>
#include <utility>

#include "product/DSPEnums.h"

namespace DSP {

namespace {

const char* const kVisibleMeterNames[] = {"Crossover View", "Stereo Width Spectrum", "Correlation Trace"};
const char* const kCrossoverTypeNames[] = {"Analog", "Digital", "Hybrid"};
const char* const kBufferSizeNames[] = {"128", "256", "512", "1024", "2048", "4096", "8192"};
const char* const kActiveBandNames[] = {"Band 1", "Band 2", "Band 3", "Band 4"};

// The crossover's initial cut-offs, in Hz.
constexpr float kDefaultCutoffs[] = {140.0f, 2000.0f, 10000.0f};
// Display codes of the crossover's own parameters, which these mirror.
constexpr int kCutoffDisplayCode = 16;
constexpr int kQDisplayCode = 22;

unsigned ClampBands(unsigned bandCount)
{
    return std::clamp(bandCount, 1u, PelluxImager::kMaxBands);
}

PelluxChainElement::ChainSettings ImagerChainSettings(unsigned bandCount)
{
    PelluxChainElement::ChainSettings settings;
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
    DeclareModuleParams(std::min(stereoizerModeDefault.value_or(0), 1u));
    FinishParamRegistration();
    SizePreMeterDelays();
}

PelluxImager::~PelluxImager() = default;

void PelluxImager::DeclareModuleParams(unsigned stereoizerModeDefault)
{
    const unsigned bands = bandCount;
    AddEnumParam(kSmoothVectorscopeMode, "SmoothVectorscope Mode", value_range<unsigned>(0, 2), 1,
                 EnumReflection<UI::SmoothVectorscopeConstants::Mode>::Names().data(), &smoothVectorscopeMode_);
    AddEnumParam(kCurrentlyVisibleMeter, "Currently Visible Meter", value_range<unsigned>(0, 2), 2, kVisibleMeterNames,
                 &currentlyVisibleMeter_);
    AddBoolParam(kEnableCrossoverLearn, "Enable Crossover Learn", false, NewBoolVariable());
    AddBoolParam(kEnableStereoizer, "Enable Stereoizer", false, NewBoolVariable());
    AddEnumParam(kStereoizerMode, "Stereoizer Mode", value_range<unsigned>(0, 1), stereoizerModeDefault,
                 EnumReflection<StereoizerMode>::Names().data(), &stereoizerMode_,
                 &PelluxImager::OnStereoizerModeChanged);
    AddBoolParam(kPreventAntiphase, "Prevent Antiphase", false, NewBoolVariable());
    AddFloatParam(kStereoizerDelay, "Stereoizer Delay", value_range<float>(1.0f, 20.0f), 6.0f, NewFloatVariable())
        .SetName2("ms");
    AddFloatParam(kModuleAmount, "Module Amount", value_range<float>(0.0f, 200.0f), 100.0f, NewFloatVariable());
    for (unsigned i = 0; i < 3; ++i) {
        AddFloatParam(kCrossoverCutoff1 + i, GetCrossoverParamName(i), value_range<float>(20.0f, 20000.0f),
                      kDefaultCutoffs[i], NewFloatVariable())
            .SetName2("Hz")
            .SetAttribute2(kCutoffDisplayCode);
    }
    for (unsigned b = 1; b <= bands; ++b)
        bandCountNames_.push_back(String("Band %1").Arg(b));
    for (const String& bandName : bandCountNames_)
        bandCountNamePointers_.push_back(bandName.CString());
    AddEnumParam(kNumBands, "Num Bands", value_range<unsigned>(1, bands), bands, bandCountNamePointers_.data(),
                 &numBands_);
    AddEnumParam(kCrossoverType, "Crossover Type", value_range<unsigned>(0, 2), 2, kCrossoverTypeNames, &crossoverType_,
                 &PelluxImager::OnCrossoverTypeChanged);
    AddEnumParam(kCrossoverBufferSize, "Crossover Buffer Size", value_range<unsigned>(0, 6), 3, kBufferSizeNames,
                 &bufferSize_, &PelluxImager::OnCrossoverBufferSizeChanged);
    AddFloatParam(kCrossoverQ, "Crossover Q", value_range<float>(1.0f, 40.0f), 5.0f, NewFloatVariable())
        .SetAttribute2(kQDisplayCode);
    // Width and delay name their band from 1, bypass, solo and active from 0: the layouts
    // address the bands by exactly these names.
    for (unsigned b = 0; b < bands; ++b) {
        AddFloatParam(BandParamIndex(kWidthPercentSlot, b), String("Band %1 Width Percent").Arg(b + 1),
                      value_range<float>(-100.0f, 100.0f), 0.0f, NewFloatVariable())
            .SetName2("%");
        AddFloatParam(BandParamIndex(kBandDelaySlot, b), String("Band %1 Band Delay").Arg(b + 1),
                      value_range<float>(-30.0f, 30.0f), 0.0f, NewFloatVariable())
            .SetName2("ms");
        AddBoolParam(BandParamIndex(kBandBypassSlot, b), String("Band %1 Bypass").Arg(b), false, NewBoolVariable());
        AddBoolParam(BandParamIndex(kBandSoloSlot, b), String("Band %1 Solo").Arg(b), false, NewBoolVariable());
        AddBoolParam(BandParamIndex(kBandActiveSlot, b), String("Band %1 Active").Arg(b), b == 0, &bandActive_[b],
                     &PelluxImager::OnBandActiveChanged);
    }
    AddBoolParam(kLinkAllBands, "Link All Bands", false, &linkAllBands_);
    AddEnumParam(kActiveBand, "Active Band", value_range<unsigned>(0, 3), 0, kActiveBandNames, &activeBand_);
}

void PelluxImager::ResetModule()
{
}

void PelluxImager::ProcessModule(unsigned, float* const*)
{
    // No band processing yet: the block leaves the module as it came in.
}

void PelluxImager::OnStereoizerModeChanged(unsigned mode)
{
    stereoizerMode_ = mode;
}

// With no fade running, a requested change applies at once; several requests before it runs
// apply only the last one.
void PelluxImager::OnCrossoverTypeChanged(unsigned value)
{
    crossoverTypeRequested_ = value;
    crossoverTypePending_ = true;
    ApplyCrossoverType();
}

void PelluxImager::OnCrossoverBufferSizeChanged(unsigned value)
{
    bufferSizeRequested_ = value;
    bufferSizePending_ = true;
    ApplyCrossoverBufferSize();
}

void PelluxImager::ApplyCrossoverType()
{
    if (crossoverTypePending_) {
        crossoverTypeInForce_ = crossoverTypeRequested_;
        crossoverTypePending_ = false;
    }
    GetHost()->NotifyLatencyChanged(0);
}

void PelluxImager::ApplyCrossoverBufferSize()
{
    if (bufferSizePending_) {
        bufferSizeInForce_ = bufferSizeRequested_;
        bufferSizePending_ = false;
    }
    GetHost()->NotifyLatencyChanged(0);
}

void PelluxImager::OnBandActiveChanged(bool)
{
    const unsigned active =
        static_cast<unsigned>(std::count(bandActive_.begin(), bandActive_.begin() + bandCount, true));
    activeCutoffCount_ = active > 0 ? active - 1 : 0;
    GetHost()->RequestDeferredRefresh();
}

}  // namespace DSP
