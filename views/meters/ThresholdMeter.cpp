/*
 * Turns batches of linear level and gain values into bar positions in pixels and a dB text, and
 * paints them for two channels. ProcessResults sorts a batch by stream name, the update methods
 * convert to decibels and store positions, and Paint only reads what they stored. Positions depend
 * on the bar height, so Layout sets that height first and then resets them. Level positions count
 * unlit pixels from the top; gain positions count lit pixels, from the top for reduction and from
 * the bottom for boost.
 */
#include "views/meters/ThresholdMeter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "controller/PropertySerializer.h"
#include "dsp/framework/ElementDispatcher.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/MagScale.h"
#include "ui/controls/SliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

namespace {

constexpr const char* kLevel = "Level";
constexpr const char* kGainReduction = "Gain Reduction";
constexpr const char* kReadout = "Readout";
constexpr const char* kDecimals = "Readout Number of Decimals";
constexpr const char* kScaleType = "Scale Type";
constexpr const char* kReadoutY = "Readout Y Offset";
// The largest 32-bit value serves as a decimals setting without a fixed precision: UpdateReadout
// then hands the number formatting an empty optional.
constexpr uint32_t kAnyPrecision = 4294967295u;
// The outer ends of the dB ranges: level and reduction are scaled over -130 to 0, boost over 0 to
// 130.
constexpr float kLevelFloor = -130.0f;
constexpr float kBoostCeiling = 130.0f;

// The leading decimal number of the text in the classic notation, '.' as the point; 0 when it
// does not start with one.
double ReadClassicNumber(const std::string& text)
{
    double value = 0.0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // here.
    while (begin != end && *begin == ' ')
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    // Reading stops at the first character that does not belong to the number, so "-3.25 dB" gives
    // -3.25. It does not depend on the locale.
    const std::from_chars_result read = std::from_chars(begin, end, value, std::chars_format::fixed);
    return read.ec == std::errc() ? value : 0.0;
}

// Scales a colour's own alpha by the window's: the factor is 1/255, so an effective alpha of 255
// changes nothing. For example, 0x59 (89) at an effective alpha of 128 gives 44.7, rounded to 45.
uint8_t ScaledAlpha(uint32_t alpha, uint8_t effective)
{
    return static_cast<uint8_t>(
        std::lround(static_cast<float>(alpha & 0xFFu) * (static_cast<float>(effective) * 0.0039215684f)));
}

}  // namespace

ThresholdMeter::ThresholdMeter(Frame* frame, Window* parent, const String& name, Provider* level,
                               Provider* gainReduction, Provider* readout, bool narrow)
    : ThresholdMeterBase(frame, parent, name, nullptr, nullptr, nullptr, narrow),
      MeterUI<DSP::Meter::SingleValueResult>(this, {level, gainReduction, readout},
                                             {String(kLevel), String(kGainReduction), String(kReadout)})
{
    if (narrow) {
        levelMeterWidth_ = 4;
        reductionMeterWidth_ = 4;
    }
    // Created before the properties are registered, because the font handler uses the pointer
    // without a null check. The text is a child window of the meter and stays hidden until a
    // readout worth showing arrives.
    readout_ = new Text(frame, this, name + " Readout Text", String(), 1u);
    readout_->Hide();
    RegisterProperties(narrow);
    decimals_ = GetUIntProperty(kDecimals).value_or(2);
    SetHeight(kHeight);
    UpdateWidth();
    Reset();
}

ThresholdMeter::~ThresholdMeter() = default;

void ThresholdMeter::RegisterProperties(bool narrow)
{
    // Runs the effect whenever the added property changes. A property that yields no signal is
    // left without a handler.
    const auto on = [this](const PropertyHandle& added, auto effect) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, std::move(effect));
    };
    // One handler body serves six colours through a pointer to member. The name is captured as a
    // bare pointer, so it has to outlive the meter, as the literals below do.
    const auto colour = [this, on](const char* name, uint32_t initial, uint32_t ThresholdMeter::*member) {
        on(AddUIntProperty(name, "Color", initial), [this, name, member] {
            this->*member = GetUIntProperty(name).value_or(0);
            InvalidateWhole();
        });
    };
    colour("Center Line Color", 0xFF262626u, &ThresholdMeter::centerLineColor_);
    colour("Level Color", 0x59FFFFFFu, &ThresholdMeter::levelColor_);
    colour("Reduction Color", 0xFF800000u, &ThresholdMeter::reductionColor_);
    colour("Boost Color", 0xFF00FF64u, &ThresholdMeter::boostColor_);
    colour("Readout Color", 0xFFCC0000u, &ThresholdMeter::readoutColor_);
    colour("Readout Boost Color", 0xFF00FF64u, &ThresholdMeter::readoutBoostColor_);
    // Kept as a checked value because Paint asks whether it is valid: a valid colour fills the
    // unlit parts of the bars, otherwise they are tinted with the bar's own colour.
    on(AddUIntProperty("Meter Background Color", "Color", 0), [this] {
        backgroundColor_ = checked_value<unsigned int>(GetUIntProperty("Meter Background Color").value_or(0));
        InvalidateWhole();
    });
    // Pass true for `widens` when the value enters the sum in UpdateWidth. The footer margin only
    // shortens the gain bars, so it needs a repaint but no new width.
    const auto extent = [this, on](const char* name, uint32_t initial, uint32_t ThresholdMeter::*member, bool widens) {
        on(AddUIntProperty(name, "UInt", initial), [this, name, member, widens] {
            this->*member = GetUIntProperty(name).value_or(0);
            if (widens)
                UpdateWidth();
            InvalidateWhole();
        });
    };
    const uint32_t barWidth = narrow ? 4 : 7;
    extent("Level Meter Width", barWidth, &ThresholdMeter::levelMeterWidth_, true);
    extent("Reduction Meter Width", barWidth, &ThresholdMeter::reductionMeterWidth_, true);
    extent("Level Meter X Spacing", 2, &ThresholdMeter::levelSpacing_, true);
    extent("Reduction Meter X Spacing", 2, &ThresholdMeter::reductionSpacing_, true);
    extent("Reduction Meter Footer Y Margin", 0, &ThresholdMeter::footerMargin_, false);
    on(AddBoolProperty("Draw Center Line", "Bool", true), [this] {
        drawCenterLine_ = GetBoolProperty("Draw Center Line").value_or(true);
        InvalidateWhole();
    });
    on(AddBoolProperty("Draw Second Meters", "Bool", true), [this] {
        drawSecondMeters_ = GetBoolProperty("Draw Second Meters").value_or(true);
        InvalidateWhole();
    });
    // The registry has to know the font and scale types before the typed properties below are
    // added under their names.
    if (Canvas* const canvas = GetCanvas()) {
        Util::PropertySerializer& registry = canvas->GetPropertyTypeRegistry();
        RegisterCaselessEnumType<DefaultFont>(registry, kReadoutFontTypeName, DefaultFontNames());
        RegisterScaleTypePropertyType(registry);
    }
    on(AddTypedProperty(kReadoutFontTypeName, kReadoutFontTypeName, DEFAULTFONT_SMALL), [this] {
        if (const std::optional<DefaultFont> font = GetTypedProperty<DefaultFont>(kReadoutFontTypeName))
            readout_->SetFont(static_cast<unsigned int>(*font));
        InvalidateWhole();
    });
    on(AddIntProperty(kReadoutY, "Int", 2), [this] {
        readoutYOffset_ = GetIntProperty(kReadoutY).value_or(0);
        PlaceReadoutVertically();
        InvalidateWhole();
    });
    on(AddUIntProperty(kDecimals, "UInt", 2), [this] {
        decimals_ = GetUIntProperty(kDecimals).value_or(2);
        InvalidateWhole();
    });
    // Has no handler: ScaleType() reads the property for each conversion, so a new scale applies
    // from the next result on, while positions already stored stay as they are.
    AddTypedProperty(kScaleType, kScaleTypeTypeName, SliderScaleType::MirroredLog);
}

SliderScaleType ThresholdMeter::ScaleType() const
{
    return GetTypedProperty<SliderScaleType>(kScaleType).value_or(SliderScaleType::MirroredLog);
}

// Two level bars, two gain bars, a gap beside each level bar and one between the gain bars. With
// the defaults that is (2 + 7) * 2 + 2 + 7 * 2 = 34 pixels, and 22 with narrow bars of 4.
void ThresholdMeter::UpdateWidth()
{
    constexpr uint32_t channels = 2;
    SetWidth(static_cast<int32_t>((levelSpacing_ + levelMeterWidth_) * channels + reductionSpacing_ * (channels - 1) +
                                  reductionMeterWidth_ * channels));
}

void ThresholdMeter::Reset()
{
    // Zero gain pixels means an empty bar in either gain mode, so the modes can stay as they are.
    // An empty level bar is the full height instead, since that position counts unlit pixels.
    gainPositions_.assign(2, 0);
    levelPositions_.assign(2, barHeight_);
    lastLevelPositions_.assign(2, 0);
    if (readout_ != nullptr)
        readout_->Hide();
    InvalidateWhole();
}

void ThresholdMeter::OnEnabledChanged(bool enabled)
{
    // After the reset the bars stay empty for as long as the meter is disabled, because
    // ProcessResults drops batches until then.
    ThresholdMeterBase::OnEnabledChanged(enabled);
    if (!enabled)
        Reset();
}

void ThresholdMeter::CentreReadout()
{
    if (readout_ == nullptr)
        return;
    // SetBounds takes left, top, width and height. In a meter 34 pixels wide a text of 21 starts
    // at 17 - 10 = 7; a text wider than the meter gets a negative left edge and hangs out on both
    // sides.
    readout_->SetBounds(GetWidth() / 2 - readout_->GetWidth() / 2, readout_->GetBounds().y1, readout_->GetWidth(),
                        readout_->GetHeight());
}

void ThresholdMeter::PlaceReadoutVertically()
{
    if (readout_ == nullptr)
        return;
    // A positive offset moves the text down: with a height of 150, a text height of 12 and an
    // offset of 2 its top is at 140, so it reaches past the meter's lower edge.
    readout_->SetBounds(readout_->GetBounds().x1, GetHeight() - readout_->GetHeight() + readoutYOffset_,
                        readout_->GetWidth(), readout_->GetHeight());
}

void ThresholdMeter::Layout()
{
    // The bars start at row 7, so at the fixed height of 150 their 132 rows end at row 138 and
    // leave 11 rows below. Stored positions were scaled to the former height, hence the reset at
    // the end.
    barHeight_ = GetHeight() - 18;
    CentreReadout();
    PlaceReadoutVertically();
    Reset();
}

void ThresholdMeter::OnNewResults(Batch& batch, MeterResultTag)
{
    ProcessResults(batch);
}

// Results are matched to roles by the name of their source, so this gives the name under which the
// role's provider sends.
String ThresholdMeter::RoleName(const char* role) const
{
    const auto& names = GetResultDelegateNames();
    const auto found = names.find(String(role));
    if (found == names.end() || found->second == nullptr)
        return String();
    return found->second->GetName();
}

// Reduces a batch to the largest value per stream and channel before updating, so that a short
// peak is not lost to a later, lower value. For the gain stream this keeps the least reduction: of
// 0.5 and 0.8 it shows 0.8.
void ThresholdMeter::ProcessResults(const Batch& batch)
{
    if (batch.empty() || !IsEnabled() || !IsVisibleOnScreen() || GetFrame() == nullptr)
        return;
    // Looked up for every batch, since a role can be bound to another provider while the meter
    // lives.
    const String level = RoleName(kLevel);
    const String gain = RoleName(kGainReduction);
    const String readout = RoleName(kReadout);
    // A role without a provider matches nothing, not even a result of a nameless stream.
    const auto is = [](const String& role, const String& name) { return !role.IsEmpty() && role == name; };
    std::map<String, float> perName;
    std::map<String, std::array<std::pair<float, bool>, 2>> perChannel;
    for (const DSP::Meter::SingleValueResult* result : batch) {
        if (result == nullptr)
            continue;
        const String name = result->source != nullptr ? result->source->GetName() : String();
        // The readout shows a single number, so its results are merged across channels even when
        // they carry a channel index.
        if (!result->hasChannel || is(readout, name)) {
            const auto [entry, added] = perName.try_emplace(name, 0.0f);
            entry->second = std::max(entry->second, result->value);
            (void)added;
        } else if (result->channelIndex < 2) {
            // Only channels 0 and 1 have bars; results for higher ones are dropped. The flag tells
            // an empty slot from one that holds a value, so a channel absent from the batch keeps
            // its position.
            auto& slot = perChannel[name][result->channelIndex];
            slot.first = slot.second ? std::max(slot.first, result->value) : result->value;
            slot.second = true;
        }
    }
    bool changed = false;
    for (const auto& [name, channels] : perChannel) {
        for (int c = 0; c < 2; ++c) {
            if (!channels[static_cast<size_t>(c)].second)
                continue;
            const float value = channels[static_cast<size_t>(c)].first;
            if (is(level, name))
                changed |= UpdateLevel(value, c);
            else if (is(gain, name))
                changed |= UpdateGainChange(value, c);
        }
    }
    // Values without a channel go to both bars. They come after the per-channel values and so
    // replace them when a stream sent both kinds in one batch.
    for (const auto& [name, value] : perName) {
        if (is(level, name))
            changed |= UpdateLevel(value, -1);
        else if (is(gain, name))
            changed |= UpdateGainChange(value, -1);
        else if (is(readout, name))
            changed |= UpdateReadout(value);
    }
    if (changed)
        InvalidateWhole();
}

// Returns whether a bar moved, so that the caller repaints once for the whole batch. A negative
// channel means both.
bool ThresholdMeter::UpdateLevel(float value, int channel)
{
    const auto d = static_cast<float>(AmplitudeToDecibels(value));
    // A window less than 18 pixels high has a negative bar height, which would become a huge
    // number when made unsigned.
    const auto bar = static_cast<unsigned int>(std::max(barHeight_, 0));
    // The scale counts pixels up from the bottom, while the stored position counts down from the
    // top: a level 100 pixels up a bar of 132 is stored as 32.
    const int32_t p =
        barHeight_ - static_cast<int32_t>(ScaleValueToPosition(ScaleType(), d, 50.0f, value_range<unsigned int>(0, bar),
                                                               value_range<float>(kLevelFloor, 0.0f)));
    bool changed = false;
    for (int c = 0; c < 2; ++c) {
        if (channel >= 0 && c != channel)
            continue;
        levelPositions_[static_cast<size_t>(c)] = p;
        if (p != lastLevelPositions_[static_cast<size_t>(c)]) {
            lastLevelPositions_[static_cast<size_t>(c)] = p;
            changed = true;
        }
    }
    return changed;
}

bool ThresholdMeter::UpdateGainChange(float value, int channel)
{
    const auto d = static_cast<float>(AmplitudeToDecibels(value));
    const auto bar = static_cast<unsigned int>(std::max(barHeight_, 0));
    int32_t g = 0;
    int32_t mode = 1;
    // Above 0 dB the gain is a boost and the position is its height from the bottom. Unity and
    // below count as reduction, where the subtraction gives the depth from the top.
    if (d > 0.0f) {
        g = static_cast<int32_t>(ScaleValueToPosition(ScaleType(), d, 50.0f, value_range<unsigned int>(0, bar),
                                                      value_range<float>(0.0f, kBoostCeiling)));
        mode = 0;
    } else {
        g = barHeight_ -
            static_cast<int32_t>(ScaleValueToPosition(ScaleType(), d, 50.0f, value_range<unsigned int>(0, bar),
                                                      value_range<float>(kLevelFloor, 0.0f)));
    }
    bool changed = false;
    for (int c = 0; c < 2; ++c) {
        if (channel >= 0 && c != channel)
            continue;
        const auto i = static_cast<size_t>(c);
        // The mode is compared too, since a boost of 10 pixels and a reduction of 10 pixels store
        // the same position.
        if (gainModes_[i] != mode || gainPositions_[i] != g) {
            gainModes_[i] = mode;
            gainPositions_[i] = g;
            changed = true;
        }
    }
    return changed;
}

bool ThresholdMeter::UpdateReadout(float value)
{
    const double d = AmplitudeToDecibels(value);
    const std::optional<unsigned> precision =
        decimals_ == kAnyPrecision ? std::nullopt : std::optional<unsigned>(decimals_);
    const String text = String("%1").Arg(String::Number(d, precision, 'f'));
    // Comparing the formatted text skips changes too small to see: with two decimals -3.141 and
    // -3.142 both read -3.14.
    if (text == readoutText_)
        return false;
    readoutText_ = text;
    // Visibility follows the rounded number on display rather than the exact one: with two
    // decimals -0.01 stays hidden and -0.02 appears.
    const double shown = ReadClassicNumber(text.Bytes());
    readout_->SetText(text);
    // Has to follow SetText, because the left edge is derived from the width of the text.
    CentreReadout();
    readout_->SetVisible(std::fabs(shown) > 0.01);
    readout_->SetColorProperty(d > 0.0 ? readoutBoostColor_ : readoutColor_);
    if (Window* const parent = GetParent()) {
        const Rect r = GetBounds();
        // The text may hang out of the narrow meter, so the parent repaints a margin of 20 pixels
        // around it. This Rect takes both x values first and then both y values, unlike the
        // argument order of SetBounds.
        parent->Invalidate(Rect(r.x1 - 20, r.x2 + 20, r.y1 - 20, r.y2 + 20));
    } else {
        InvalidateWhole();
    }
    // The repaint has already been requested here, so the caller is not asked for another.
    return false;
}

void ThresholdMeter::Paint(DrawContext& dc)
{
    const int32_t W = GetWidth();
    const int32_t H = GetHeight();
    const int32_t B = barHeight_;
    const auto F = static_cast<int32_t>(footerMargin_);
    const uint8_t E = GetEffectiveAlpha();
    const auto alpha = [E](uint32_t a) { return ScaledAlpha(a, E); };
    const auto LW = static_cast<int32_t>(levelMeterWidth_);
    const auto RW = static_cast<int32_t>(reductionMeterWidth_);
    if (drawCenterLine_)
        dc.DrawLine(Point(W / 2, 7), Point(W / 2, H - 12), centerLineColor_, false, alpha(centerLineColor_ >> 24),
                    1.0f);
    const uint32_t levelTrack = backgroundColor_.IsValid() ? backgroundColor_.Get() : levelColor_;
    // Without a valid background colour the track uses the bar's colour at an alpha of 26, about a
    // tenth; the gain bars below use 52, about a fifth.
    const uint32_t levelTrackAlpha = backgroundColor_.IsValid() ? backgroundColor_.Get() >> 24 : 26;
    // Rect edges are inclusive. With 32 unlit pixels of 132 the track covers rows 7 to 38 and the
    // lit part rows 39 to 138.
    const auto levelBar = [&](int32_t left, int32_t unlit) {
        dc.DrawRect(Rect(left, left + LW - 1, 7, unlit + 6), DrawContext::kFill, levelTrack, alpha(levelTrackAlpha));
        dc.DrawRect(Rect(left, left + LW - 1, unlit + 7, B + 6), DrawContext::kFill, levelColor_,
                    alpha(levelColor_ >> 24));
    };
    levelBar(0, levelPositions_[0]);
    if (drawSecondMeters_)
        levelBar(W - LW, levelPositions_[1]);
    const uint32_t gainTrack = backgroundColor_.IsValid() ? backgroundColor_.Get() : reductionColor_;
    const uint32_t gainTrackAlpha = backgroundColor_.IsValid() ? backgroundColor_.Get() >> 24 : 52;
    // The footer margin raises only the lower end of the gain bars; the level bars keep their full
    // height.
    const int32_t bottom = B - F + 6;
    const auto gainBar = [&](int32_t left, size_t c) {
        const int32_t right = left + RW - 1;
        const int32_t G = gainPositions_[c];
        if (gainModes_[c] == 1) {
            // Limits the reduction to the bar as shortened by the footer, so that it does not run
            // below `bottom`.
            const int32_t depth = std::min(G, B - F);
            dc.DrawRect(Rect(left, right, 7, depth + 6), DrawContext::kFill, reductionColor_,
                        alpha(reductionColor_ >> 24));
            dc.DrawRect(Rect(left, right, depth + 7, bottom), DrawContext::kFill, gainTrack, alpha(gainTrackAlpha));
        } else {
            // A boost of 20 pixels with `bottom` at 138 lights rows 119 to 138 and leaves the
            // track rows 7 to 118.
            dc.DrawRect(Rect(left, right, bottom - G + 1, bottom), DrawContext::kFill, boostColor_,
                        alpha(boostColor_ >> 24));
            dc.DrawRect(Rect(left, right, 7, bottom - G), DrawContext::kFill, gainTrack, alpha(gainTrackAlpha));
        }
    };
    // From left to right: level, gain, gain, level. With the default sizes they start at 0, 9, 18
    // and 27, which adds up to the width set by UpdateWidth.
    const int32_t x0 = LW + static_cast<int32_t>(levelSpacing_);
    gainBar(x0, 0);
    if (drawSecondMeters_)
        gainBar(x0 + RW + static_cast<int32_t>(reductionSpacing_), 1);
    ThresholdMeterBase::Paint(dc);
}

void RegisterMeterTypes()
{
    SetThresholdMeterCreator([](Frame* frame, Window* parent, const String& name, DSP::ElementDispatcher* source1,
                                DSP::ElementDispatcher* source2, DSP::ElementDispatcher* source3,
                                bool singleColumn) -> ThresholdMeterBase* {
        // A source that is a stream of single values binds at once; any other is bound later by
        // the meter's key-path properties.
        const auto provider = [](DSP::ElementDispatcher* source) {
            // The cast gives null for a null source as well as for one of another type, and the
            // meter accepts null for each role.
            return dynamic_cast<ThresholdMeter::Provider*>(source);
        };
        return new ThresholdMeter(frame, parent, name, provider(source1), provider(source2), provider(source3),
                                  singleColumn);
    });
}

}  // namespace UI
