#include "views/meters/IOLevelMeter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/crossover/CrossoverAdaptation.h"
#include "dsp/meter/Level.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/meters/GlyphText.h"
#include "views/meters/IOReadoutPanel.h"

namespace UI {

namespace {

struct PropertyRow {
    const char* name;
    // The parameter of an attached element for ids 20 to 34 (none for 33 and 34).
    const char* parameter;
};

const PropertyRow kProperties[IOLevelMeter::kPropertyCount] = {
    {"IOLevelMeter Red", nullptr},
    {"IOLevelMeter Yellow", nullptr},
    {"IOLevelMeter Green", nullptr},
    {"IOLevelMeter Inactive Clip", nullptr},
    {"Mid/Side Mid", nullptr},
    {"Mid/Side Side", nullptr},
    {"LUFS Bar", nullptr},
    {"LRA Indicator", nullptr},
    {"KSystem Yellow", nullptr},
    {"KSystem Green", nullptr},
    {"Show Clip Counters", nullptr},
    {"Enable reference line", nullptr},
    {"Draw Peaks in LUFS", nullptr},
    {"Draw Signals in LUFS", nullptr},
    {"Draw Meter Background", nullptr},
    {"Show Loudness Tolerance", nullptr},
    {"Use Warning Colors (Red/Yellow) in LUFS", nullptr},
    {"Clip Light Offset", nullptr},
    {"Clip Light Height", nullptr},
    {"Clip Text Hidden", nullptr},
    {"Enable Controller", "Enable"},
    {"Show Peak Hold Controller", "Show Peak Hold"},
    {"Enable LUFS Controller", "Enable LUFS"},
    {"Readout Type Controller", "Readout Type"},
    {"Peak/RMS Scale Type Controller", "Peak/RMS Scale Type"},
    {"K-System Scale Type Controller", "K-System Scale Type"},
    {"LUFS Scale Type Controller", "LUFS Scale Type"},
    {"Meter Source Controller", "Meter Source"},
    {"LUFS Target Type Controller", "LUFS Target Type"},
    {"Display Type", "Display Type"},
    {"Peak Target Controller", "Peak Target"},
    {"Loudness Target Controller", "Loudness Target"},
    {"Loudness Tolerance Controller", "Loudness Tolerance"},
    {"LRA Target Low Controller", nullptr},
    {"LRA Target High Controller", nullptr},
    {"Signal Border Color", nullptr},
    {"Peak Indicator Height", nullptr},
    {"Peak Bar Alpha", nullptr},
    {"LRA Bar Type", nullptr},
};

constexpr uint32_t kColourDefaults[10] = {0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u, 0xFF414346u, 0xFFF2C585u,
                                          0xFF91CEFAu, 0xFF00FF00u, 0xFF000000u, 0xFFFFFF00u, 0xFF00FF00u};

// A natural log that stands in -1e35 for what has none.
double SafeLog(double x)
{
    return std::fabs(x) <= 1e-36 || x < 0 ? -1e35 : std::log(x);
}

double DecibelLog(double decibels)
{
    return decibels < -400.0 ? -1e35 : decibels / 20.0 * std::log(10.0);
}

// 10^(dB / 20), 0 below -400 dB.
double Amplitude(double decibels)
{
    return decibels < -400.0 ? 0.0 : std::pow(10.0, decibels / 20.0);
}

constexpr float kZoomFloors[3] = {0.00005f, 0.005f, 0.05f};
constexpr float kZoomBottoms[3] = {-90.0f, -60.0f, -30.0f};

}  // namespace

const char* IOLevelMeter::PropertyName(uint32_t id)
{
    return id < kPropertyCount ? kProperties[id].name : nullptr;
}

IOLevelMeter::IOLevelMeter(Frame* frame, Window* parent, const String& name, DSP::ChannelConfig config,
                           Util::ConfigFile* settings, DSP::Meter::Level::Level* element, IOReadoutPanel* readouts,
                           std::pair<float, float> levelRange, uint32_t row)
    : Window(frame, parent, name), MeterUI<LevelResult>(this, nullptr, kResultName), config_(config),
      settings_(settings), element_(element), readouts_(readouts), row_(row), levelRange_(levelRange)
{
    const uint32_t channels = std::min<uint32_t>(DSP::GetChannelCount(config), kStateCount);
    for (uint32_t i = 0; i < channels; ++i)
        channelMap_.push_back(i);
    const size_t shown = std::max<size_t>(2, channelMap_.size());
    positions_.assign(shown, Positions());
    clipLatch_.assign(shown, false);
    second_.assign(shown, false);
    clipCount_.assign(shown, 0);
    xPositions_.assign(shown, 0);
    widths_.assign(shown, 10);
    maxLoudness_.assign(shown, -400.0f);
    maxPeak_.assign(shown, -400.0f);
    maxHold_.assign(shown, -1);
    for (ChannelState& state : states_)
        state = ChannelState();

    RegisterProperties();
    SetZoom(1);
    if (element_ != nullptr)
        ApplySettings();
    BuildClipTexts();
    for (size_t i = 0; i <= shown; ++i) {
        const auto index = static_cast<int32_t>(i);
        strips_.push_back(std::make_unique<MemoryDrawContext>(String("Master Meter Memory Context %1").Arg(index)));
        moduleStrips_.push_back(
            std::make_unique<MemoryDrawContext>(String("Module Meter Memory Context %1").Arg(index)));
    }
    if (readouts_ != nullptr)
        readouts_->GetResetSignal().Connect(*this, [this](unsigned side) { OnResetRequested(side); });
    for (size_t i = 0; i < clipTexts_.size(); ++i)
        clipTexts_[i]->GetPressSignal().Connect(*this, [this, i] { OnClipTextClicked(static_cast<uint32_t>(i)); });
    if (element_ != nullptr)
        ConnectControllers();
}

IOLevelMeter::~IOLevelMeter()
{
    clipTexts_.clear();
}

void IOLevelMeter::RegisterProperties()
{
    const auto on = [this](const PropertyHandle& added, auto effect) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, std::move(effect));
    };
    for (uint32_t id = kRed; id <= kKSystemGreen; ++id) {
        on(AddUIntProperty(kProperties[id].name, "Color", kColourDefaults[id]), [this] {
            UpdateColourZones();
            RenderColourStrips();
            InvalidateWhole();
        });
    }
    on(AddBoolProperty(kProperties[kShowClipCounters].name, "Bool", true), [this] {
        showClipCounters_ = GetBoolProperty(kProperties[kShowClipCounters].name).value_or(true);
        OnClipTextClicked(0);
    });
    const auto flag = [this, on](uint32_t id, bool initial, bool IOLevelMeter::*member) {
        on(AddBoolProperty(kProperties[id].name, "Bool", initial), [this, id, initial, member] {
            this->*member = GetBoolProperty(kProperties[id].name).value_or(initial);
            InvalidateWhole();
        });
    };
    flag(kEnableReferenceLine, false, &IOLevelMeter::referenceLine_);
    flag(kDrawPeaksInLUFS, true, &IOLevelMeter::drawPeaksInLUFS_);
    flag(kDrawSignalsInLUFS, true, &IOLevelMeter::drawSignalsInLUFS_);
    flag(kDrawMeterBackground, true, &IOLevelMeter::drawMeterBackground_);
    flag(kShowLoudnessTolerance, false, &IOLevelMeter::showLoudnessTolerance_);
    on(AddBoolProperty(kProperties[kUseWarningColorsInLUFS].name, "Bool", false), [this] {
        useWarningColours_ = GetBoolProperty(kProperties[kUseWarningColorsInLUFS].name).value_or(false);
        UpdateColourZones();
        RenderColourStrips();
        InvalidateWhole();
    });
    const auto extent = [this, on](uint32_t id, int initial, int32_t IOLevelMeter::*member) {
        on(AddIntProperty(kProperties[id].name, "Int", initial), [this, id, initial, member] {
            this->*member = GetIntProperty(kProperties[id].name).value_or(initial);
            UpdateScaleMapping();
            RenderColourStrips();
            InvalidateWhole();
        });
    };
    extent(kClipLightOffset, 2, &IOLevelMeter::clipLightOffset_);
    extent(kClipLightHeight, 10, &IOLevelMeter::clipLightHeight_);
    on(AddBoolProperty(kProperties[kClipTextHidden].name, "Bool", false), [this] {
        clipTextHidden_ = GetBoolProperty(kProperties[kClipTextHidden].name).value_or(false);
        for (const std::shared_ptr<IOPanelGlyphText>& text : clipTexts_)
            text->SetAlpha(clipTextHidden_ ? 0 : GetOwnAlpha());
    });
    for (uint32_t id = kEnableController; id <= kLRATargetHighController; ++id) {
        const PropertyHandle added = AddStringProperty(kProperties[id].name, "KeyPath", String(""));
        if (id != kEnableLUFSController)
            on(added, [this, id] { BindController(id); });
    }
    on(AddCheckedUIntProperty(kProperties[kSignalBorderColor].name, "Checked Color", checked_value<unsigned int>()),
       [this] { InvalidateWhole(); });
    on(AddUIntProperty(kProperties[kPeakIndicatorHeight].name, "UInt", 1), [this] { InvalidateWhole(); });
    on(AddUIntProperty(kProperties[kPeakBarAlpha].name, "UInt", GetEffectiveAlpha() / 2u),
       [this] { InvalidateWhole(); });
    if (Canvas* const canvas = GetCanvas())
        RegisterCaselessEnumType<LRABarType>(canvas->GetPropertyTypeRegistry(), kLRABarTypeName,
                                             {String("Bracket"), String("Bars"), String("Vertical Line")});
    on(AddTypedProperty(kProperties[kLRABarType].name, kLRABarTypeName, LRABarType::Bars), [this] {
        lraBarType_ = GetTypedProperty<LRABarType>(kProperties[kLRABarType].name).value_or(LRABarType::Bracket);
    });
}

// Lookups by id.

namespace {

template <class Param>
Param* LookUp(const IOLevelMeter& meter, DSP::Meter::Level::Level* element, uint32_t id,
              Param* (Controller::ControllerSet::*byName)(const String&))
{
    if (id < IOLevelMeter::kEnableController || id > IOLevelMeter::kLRATargetHighController)
        return nullptr;
    if (element != nullptr && kProperties[id].parameter != nullptr) {
        if (Param* const found = (element->GetControllerSet().*byName)(String(kProperties[id].parameter)))
            return found;
    }
    const std::optional<String> path = meter.GetStringProperty(kProperties[id].name);
    if (!path || path->IsEmpty() || meter.GetFrame() == nullptr)
        return nullptr;
    return Controller::KeyValueCoding::FindByKeyPath<Param>(meter.GetFrameKeys(), *path);
}

}  // namespace

Controller::BoolParam* IOLevelMeter::FindBoolController(uint32_t id) const
{
    return LookUp<Controller::BoolParam>(*this, element_, id, &Controller::ControllerSet::GetBoolController);
}

Controller::FloatParam* IOLevelMeter::FindFloatController(uint32_t id) const
{
    return LookUp<Controller::FloatParam>(*this, element_, id, &Controller::ControllerSet::GetFloatController);
}

Controller::EnumParam* IOLevelMeter::FindEnumController(uint32_t id) const
{
    return LookUp<Controller::EnumParam>(*this, element_, id, &Controller::ControllerSet::GetEnumController);
}

void IOLevelMeter::BindController(uint32_t id)
{
    switch (id) {
    case kEnableController:
    case kShowPeakHoldController:
        if (Controller::BoolParam* const param = FindBoolController(id))
            param->GetSignal().Connect(*this, [this](bool&) { ApplySettings(); });
        return;
    case kPeakTargetController:
    case kLoudnessTargetController:
    case kLoudnessToleranceController:
    case kLRATargetLowController:
    case kLRATargetHighController:
        if (Controller::FloatParam* const param = FindFloatController(id))
            param->GetSignal().Connect(*this, [this](float&) { OnTargetChanged(); });
        return;
    default:
        break;
    }
    Controller::EnumParam* const param = FindEnumController(id);
    if (id == kMeterSourceController) {
        sourceController_ = param;
        if (param != nullptr)
            param->GetDestroyedSignal().Connect(*this, [this, param] {
                if (sourceController_ == param)
                    sourceController_ = nullptr;
            });
    }
    if (param == nullptr)
        return;
    if (id == kMeterSourceController) {
        param->GetSignal().Connect(*this, [this](unsigned int&) { OnMeterSourceChanged(); });
    } else if (id == kLUFSTargetTypeController) {
        param->GetSignal().Connect(*this, [this](unsigned int&) { OnTargetTypeChanged(); });
    } else if (id == kDisplayTypeController) {
        param->GetSignal().Connect(*this, [this](unsigned int& value) { SetDisplayType(value); });
        SetDisplayType(param->GetValue());
    } else {
        param->GetSignal().Connect(*this, [this](unsigned int&) { ApplySettings(); });
    }
}

void IOLevelMeter::ConnectControllers()
{
    Controller::ControllerSet& set = element_->GetControllerSet();
    for (const char* name : {"Enable", "Show Peak Hold"}) {
        if (Controller::BoolParam* const param = set.GetBoolController(name))
            param->GetSignal().Connect(*this, [this](bool&) { ApplySettings(); });
    }
    for (const char* name : {"Readout Type", "Peak/RMS Scale Type", "K-System Scale Type", "LUFS Scale Type"}) {
        if (Controller::EnumParam* const param = set.GetEnumController(name))
            param->GetSignal().Connect(*this, [this](unsigned int&) { ApplySettings(); });
    }
    if (Controller::EnumParam* const source = set.GetEnumController("Meter Source")) {
        sourceController_ = source;
        source->GetSignal().Connect(*this, [this](unsigned int&) { OnMeterSourceChanged(); });
    }
    if (Controller::EnumParam* const targetType = set.GetEnumController("LUFS Target Type"))
        targetType->GetSignal().Connect(*this, [this](unsigned int&) { OnTargetTypeChanged(); });
    for (const char* name : {"Peak Target", "Loudness Target", "Loudness Tolerance"}) {
        if (Controller::FloatParam* const param = set.GetFloatController(name))
            param->GetSignal().Connect(*this, [this](float&) { OnTargetChanged(); });
    }
}

void IOLevelMeter::BuildClipTexts()
{
    clipTexts_.clear();
    for (size_t i = 0; i < positions_.size(); ++i) {
        auto text = std::make_shared<IOPanelGlyphText>(
            GetFrame(), this, String("Clip Text %1").Arg(static_cast<int32_t>(i)), std::vector<uint32_t>{0xFF000000u},
            IOPanelGlyphText::kSmallest, nullptr);
        // Held by the meter, not by the window tree.
        text->SetOwnedByParent(false);
        text->SetClickable(true);
        text->SetBounds(xPositions_[i] + 1, 0, widths_[i], 5);
        clipTexts_.push_back(std::move(text));
    }
}

// Settings and scale.

std::optional<uint32_t> IOLevelMeter::ScaleType() const
{
    const Controller::EnumParam* const type =
        FindEnumController(IsLoudnessDisplay(displayType_) ? kLUFSScaleTypeController : kPeakRMSScaleTypeController);
    return type != nullptr ? std::optional<uint32_t>(type->GetValue()) : std::nullopt;
}

bool IOLevelMeter::IsAbsoluteTarget() const
{
    const Controller::EnumParam* const type = FindEnumController(kLUFSTargetTypeController);
    return type == nullptr || type->GetValue() == 0;
}

bool IOLevelMeter::IsMidSide() const
{
    return sourceController_ != nullptr && sourceController_->GetValue() == 1;
}

uint32_t IOLevelMeter::Colour(uint32_t id) const
{
    return GetUIntProperty(kProperties[id].name).value_or(id < 10 ? kColourDefaults[id] : 0u);
}

void IOLevelMeter::ApplySettings()
{
    const Controller::BoolParam* const enable = FindBoolController(kEnableController);
    const Controller::BoolParam* const peakHold = FindBoolController(kShowPeakHoldController);
    const Controller::EnumParam* const readout = FindEnumController(kReadoutTypeController);
    const Controller::EnumParam* const kScale = FindEnumController(kKSystemScaleTypeController);
    Cache now;
    now.enable = enable != nullptr && enable->GetValue();
    now.peakHold = peakHold != nullptr && peakHold->GetValue();
    now.readoutMaxPeak = readout != nullptr && readout->GetValue() == 0;
    now.kScale = kScale != nullptr ? kScale->GetValue() : 1u;
    now.scaleType = ScaleType().value_or(1u);
    now.displayType = displayType_;
    if (cache_.enable == now.enable && cache_.peakHold == now.peakHold && cache_.readoutMaxPeak == now.readoutMaxPeak &&
        cache_.kScale == now.kScale && cache_.scaleType == now.scaleType && cache_.displayType == now.displayType)
        return;
    const bool scaleChanged =
        cache_.displayType != now.displayType || cache_.scaleType != now.scaleType || cache_.kScale != now.kScale;
    cache_ = now;
    levelRange_ = {-60.0f, GetScaleTop()};
    if (scaleChanged) {
        UpdateScaleMapping();
        UpdateColourZones();
        RenderColourStrips();
    }
    InvalidateWhole();
}

void IOLevelMeter::SetDisplayType(uint32_t type)
{
    displayType_ = type;
    ApplySettings();
    UpdateColourZones();
    UpdateLevels();
    const bool loudness = IsLoudnessDisplay(type);
    if (loudness && sourceController_ != nullptr && sourceController_->GetValue() == 1) {
        sourceController_->SetValue(0);
        SyncLoudnessControllers(0);
    }
    if (Controller::BoolParam* const lufs = FindBoolController(kEnableLUFSController))
        lufs->SetValue(loudness);
    displayTypeChanged_.Emit();
}

void IOLevelMeter::SetZoom(int zoom)
{
    if (zoom < 0 || zoom > 2)
        zoom = 1;
    zoomFloor_ = kZoomFloors[zoom];
    zoom_ = zoom;
    levelRange_ = {kZoomBottoms[zoom], GetScaleTop()};
    UpdateScaleMapping();
    UpdateColourZones();
    RenderColourStrips();
    InvalidateWhole();
}

float IOLevelMeter::GetScaleTop() const
{
    if (FindEnumController(kLUFSTargetTypeController) == nullptr)
        return 0.0f;
    const bool absolute = IsAbsoluteTarget();
    if (displayType_ == 3) {
        const Controller::EnumParam* const kScale = FindEnumController(kKSystemScaleTypeController);
        const uint32_t k = kScale != nullptr ? kScale->GetValue() : 1u;
        return k == 0 ? 20.0f : k == 1 ? 14.0f : 12.0f;
    }
    const uint32_t type = ScaleType().value_or(1u);
    if (type == 2 || type == 3)
        return absolute ? -14.0f : 9.0f;
    if (type == 4)
        return absolute ? -5.0f : 18.0f;
    return IsLoudnessDisplay(displayType_) && !absolute ? 20.0f : 0.0f;
}

float IOLevelMeter::GetScaleBottom() const
{
    // Without a target type the scale is the absolute one, as its top is.
    const bool absolute = IsAbsoluteTarget();
    if (displayType_ == 3)
        return -400.0f;
    switch (ScaleType().value_or(1u)) {
    case 2:
        return absolute ? -44.0f : -21.0f;
    case 3:
        return absolute ? -41.0f : -18.0f;
    case 4:
        return absolute ? -59.0f : -36.0f;
    default:
        return kZoomBottoms[zoom_];
    }
}

void IOLevelMeter::UpdateScaleMapping()
{
    const int32_t height = GetHeight();
    barHeight_ = height > 10 ? (height - 1) - clipLightHeight_ - clipLightOffset_ : 99;
    const double h = barHeight_;
    const std::optional<uint32_t> type = ScaleType();
    linearScale_ = type && *type != 1 && displayType_ != 3;
    if (linearScale_) {
        const double top = GetScaleTop();
        const double bottom = GetScaleBottom();
        slope_ = static_cast<float>(h / DecibelLog(top - bottom));
        offset_ = static_cast<float>(-slope_ * DecibelLog(bottom));
    } else {
        const double f = zoomFloor_;
        const double t = Amplitude(GetScaleTop());
        slope_ = static_cast<float>(h / SafeLog((f + t) / f));
        offset_ = static_cast<float>(-slope_ * SafeLog(f));
    }
}

int32_t IOLevelMeter::LevelToPixel(float level) const
{
    double y = 0.0;
    if (linearScale_) {
        if (level <= 1e-20f)
            return -10;
        y = std::log(static_cast<double>(level));
    } else {
        y = SafeLog(static_cast<double>(level) + zoomFloor_);
    }
    const double pixel = static_cast<double>(slope_) * y + offset_;
    constexpr double kLimit = 1 << 30;
    const double clamped = std::clamp(pixel, -kLimit, kLimit);
    return static_cast<int32_t>(clamped < 0 ? clamped - 0.5 : clamped + 0.5);
}

void IOLevelMeter::UpdateColourZones()
{
    const Controller::EnumParam* const targetType = FindEnumController(kLUFSTargetTypeController);
    const Controller::FloatParam* const loudnessTarget = FindFloatController(kLoudnessTargetController);
    const Controller::FloatParam* const peakTarget = FindFloatController(kPeakTargetController);
    if (targetType == nullptr || loudnessTarget == nullptr || peakTarget == nullptr)
        return;
    zones_ = ColourZones();
    const bool loudness = IsLoudnessDisplay(displayType_);
    float yellowAt = 0.0f;
    float redAt = 0.0f;
    if (loudness) {
        yellowAt = redAt = targetType->GetValue() == 0 ? loudnessTarget->GetValue() : 0.0f;
    } else if (displayType_ == 3) {
        yellowAt = peakTarget->GetValue();
        redAt = yellowAt + 4.0f;
    } else {
        yellowAt = peakTarget->GetValue() - 3.84f;
        redAt = peakTarget->GetValue() + 0.00000868f;
    }
    const bool warn = displayType_ == 3 || (loudness && useWarningColours_);
    const uint32_t red = Colour(kRed);
    const uint32_t yellow = Colour(displayType_ == 3 ? kKSystemYellow : kYellow);
    const uint32_t green = Colour(displayType_ == 3 ? kKSystemGreen : kGreen);
    const auto start = [this](float decibels) { return LevelToPixel(static_cast<float>(Amplitude(decibels))); };
    const auto [lower, top] = levelRange_;
    if (yellowAt > lower) {
        zones_.base = green;
        if (sourceController_ != nullptr && sourceController_->GetValue() != 0)
            zones_.base = sourceController_->GetValue() == 1 && row_ == 0 ? Colour(kMidSideMid) : Colour(kMidSideSide);
        if (top >= yellowAt) {
            zones_.first = yellow;
            if (warn)
                zones_.firstStart = start(yellowAt);
            if (top >= redAt) {
                zones_.second = red;
                if (warn)
                    zones_.secondStart = start(redAt);
            }
        }
    } else if (redAt > lower) {
        zones_.base = yellow;
        if (top >= redAt) {
            zones_.first = red;
            if (warn)
                zones_.firstStart = start(redAt);
        }
    } else {
        zones_.base = red;
    }
}

void IOLevelMeter::RenderColourStrips()
{
    if (GetHeight() < 10 || strips_.empty())
        return;
    ++stripRenders_;
    const int32_t rows = barHeight_ + 1;
    const uint32_t count = GetDisplayChannelCount();
    const float scale = GetFrameDisplayScale();
    const uint32_t yellow = Colour(displayType_ == 3 ? kKSystemYellow : kYellow);
    const uint32_t red = Colour(kRed);
    std::vector<float> channel(static_cast<size_t>(rows));
    std::vector<float> smoothed(static_cast<size_t>(rows));
    std::array<std::vector<uint8_t>, 3> components;
    for (uint32_t i = 0; i <= count && i < strips_.size(); ++i) {
        uint32_t base = Colour(displayType_ == 3 ? kKSystemGreen : kGreen);
        if (i == count)
            base = Colour(kLUFSBar);
        else if (sourceController_ != nullptr && sourceController_->GetValue() != 0)
            base = i == 0 && sourceController_->GetValue() == 1 ? Colour(kMidSideMid) : Colour(kMidSideSide);
        std::vector<uint32_t> colours(static_cast<size_t>(rows), base);
        const auto fill = [&colours, rows](int32_t from, int32_t to, uint32_t colour) {
            for (int32_t r = std::max(0, from); r < std::min(rows, to); ++r)
                colours[static_cast<size_t>(r)] = colour;
        };
        if (zones_.first && zones_.firstStart)
            fill(*zones_.firstStart, zones_.secondStart.value_or(rows), yellow);
        if (zones_.second && zones_.secondStart)
            fill(*zones_.secondStart, rows, red);
        const uint32_t halfWidth =
            zones_.firstStart && zones_.secondStart
                ? static_cast<uint32_t>(std::max(0, (*zones_.secondStart - *zones_.firstStart) / 2))
                : 5u;
        for (int component = 0; component < 3; ++component) {
            const int shift = 16 - 8 * component;
            for (int32_t r = 0; r < rows; ++r)
                channel[static_cast<size_t>(r)] =
                    static_cast<float>((colours[static_cast<size_t>(r)] >> shift) & 0xFFu);
            DSP::CrossoverAdaptation::SmoothWithHannWindow(channel.data(), smoothed.data(), static_cast<uint32_t>(rows),
                                                           halfWidth);
            components[static_cast<size_t>(component)].resize(static_cast<size_t>(rows));
            for (int32_t r = 0; r < rows; ++r)
                components[static_cast<size_t>(component)][static_cast<size_t>(r)] =
                    static_cast<uint8_t>(std::clamp(std::lround(smoothed[static_cast<size_t>(r)]), 0L, 255L));
        }
        MemoryDrawContext& strip = *strips_[i];
        const int32_t width = i == count ? loudnessWidth_ : widths_[0];
        strip.Resize(Size(std::max(width, 1), rows), scale);
        if (i == count)
            loudnessColours_.assign(static_cast<size_t>(rows), 0);
        for (int32_t r = 0; r < rows; ++r) {
            const auto at = static_cast<size_t>(r);
            const uint32_t colour =
                0xFF000000u | uint32_t{components[0][at]} << 16 | uint32_t{components[1][at]} << 8 | components[2][at];
            strip.DrawRect(Rect(0, width - 1, rows - 1 - r, rows - 1 - r), DrawContext::kFill, colour, 255);
            if (i == count)
                loudnessColours_[at] = colour;
        }
    }
    if (readouts_ != nullptr)
        readouts_->SetToolTips(IsLoudnessDisplay(displayType_), displayType_ == 7 || displayType_ == 8);
}

void IOLevelMeter::OnMeterSourceChanged()
{
    ApplySettings();
    const uint32_t source = sourceController_ != nullptr ? sourceController_->GetValue() : 0u;
    UpdateColourZones();
    RenderColourStrips();
    SyncLoudnessControllers(source);
    sourceChanged_.Emit(source);
    InvalidateWhole();
}

void IOLevelMeter::SyncLoudnessControllers(uint32_t source)
{
    const bool loudness = IsLoudnessDisplay(displayType_);
    if (Controller::BoolParam* const lufs = FindBoolController(kEnableLUFSController))
        lufs->SetValue(loudness);
    if (source == 1 && loudness) {
        if (Controller::EnumParam* const type = FindEnumController(kDisplayTypeController))
            type->SetValue(2);
    }
}

void IOLevelMeter::OnTargetTypeChanged()
{
    ApplySettings();
    UpdateScaleMapping();
    UpdateColourZones();
    RenderColourStrips();
    UpdateLevels();
    InvalidateWhole();
}

void IOLevelMeter::OnTargetChanged()
{
    UpdateColourZones();
    RenderColourStrips();
    UpdateLevels();
    InvalidateWhole();
}

void IOLevelMeter::Layout()
{
    const int32_t w = GetWidth();
    const auto n = static_cast<int32_t>(GetDisplayChannelCount());
    const int32_t gap = n >= 2 ? std::max(0, std::min(2, (w - n) / (n - 1))) : 0;
    const int32_t barWidth = std::max(0, (w - gap * (n - 1)) / n);
    for (int32_t i = 0; i < n; ++i) {
        xPositions_[static_cast<size_t>(i)] = i * (barWidth + gap);
        widths_[static_cast<size_t>(i)] = barWidth;
        if (static_cast<size_t>(i) < clipTexts_.size())
            clipTexts_[static_cast<size_t>(i)]->SetBounds(i * (barWidth + gap) + 1, 0, barWidth, 5);
    }
    loudnessWidth_ = w;
    UpdateScaleMapping();
    UpdateColourZones();
    RenderColourStrips();
}

void IOLevelMeter::OnLayoutLoaded()
{
    SetZoom(1);
    ApplySettings();
    UpdateScaleMapping();
    UpdateColourZones();
    RenderColourStrips();
    InvalidateWhole();
    const Controller::EnumParam* const type = FindEnumController(kDisplayTypeController);
    SetDisplayType(type != nullptr ? type->GetValue() : displayType_);
    OnMeterSourceChanged();
}

// Clips and resets.

void IOLevelMeter::ClearClipIndicators()
{
    for (uint32_t c = 0; c < GetDisplayChannelCount() && c < channelMap_.size(); ++c) {
        if (element_ != nullptr)
            element_->ClearClip(row_, channelMap_[c]);
        else
            clearClip_.Emit(row_, c);
    }
    // The copied records still carry the cleared clip until the next result: without this the
    // next update would latch it again from them.
    for (ChannelState& state : states_) {
        state.clip = false;
        state.clipCount = 0;
    }
    clipLatch_.assign(clipLatch_.size(), false);
    newData_ = true;
}

void IOLevelMeter::OnClipTextClicked(uint32_t)
{
    ClearClipIndicators();
    for (uint32_t c = 0; c < GetDisplayChannelCount() && c < channelMap_.size(); ++c)
        clearClip_.Emit(row_, c);
    clipLatch_.assign(clipLatch_.size(), false);
    newData_ = true;
}

void IOLevelMeter::OnResetRequested(unsigned row)
{
    const bool loudness = IsLoudnessDisplay(displayType_);
    for (uint32_t c = 0; c < channelMap_.size(); ++c) {
        if (element_ != nullptr)
            element_->ResetChannel(row, channelMap_[c], loudness);
        else
            resetChannel_.Emit(row, c, loudness);
    }
    newData_ = true;
}

}  // namespace UI
