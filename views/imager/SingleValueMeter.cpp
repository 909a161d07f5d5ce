/*
 * Shows the newest result of a meter as a bar or tick over a track, with a centre line and a text
 * readout. OnNewResults stores the value, converts it to decibels if asked, and passes it to
 * UpdateReadoutText and PlaceValueFill. Property reactions copy settings into members and refresh
 * the box concerned, while Layout places everything again from those members. The constructor
 * builds the boxes before it registers the properties, because the reactions work on them. active_
 * gates the whole flow: while it is false, new results are dropped and the last value stays.
 */
#include "views/imager/SingleValueMeter.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "controller/PropertySerializer.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/MagScale.h"
#include "ui/controls/Text.h"
#include "ui/palette/Palette.h"

namespace UI {

namespace {

// Each constant serves both to add a property and to read it back, so the two uses cannot drift
// apart. The text itself is the key: changing it changes the name under which a property is
// reached from outside.
constexpr const char* kReadoutX = "Readout X Offset";
constexpr const char* kReadoutY = "Readout Y Offset";
constexpr const char* kVerticalProperty = "Vertical Orientation";
constexpr const char* kBarMode = "Is Bar not Tick";
constexpr const char* kRange = "Range";
constexpr const char* kStart = "Start Value";
constexpr const char* kTrackColor = "Track Color";
constexpr const char* kTrackAlpha = "Track Alpha";
constexpr const char* kTrackPalette = "Track Color Palette ID";
constexpr const char* kDrawTrack = "Draw Track";
constexpr const char* kTickColor = "Tick Color";
constexpr const char* kTickPalette = "Tick Color Palette ID";
constexpr const char* kCenterColor = "Center Line Color";
constexpr const char* kCenterAlpha = "Center Line Alpha";
constexpr const char* kDrawCenter = "Draw Center Line";
constexpr const char* kBorder = "Track Border Thickness";
constexpr const char* kSolid = "Track Is Solid";
constexpr const char* kScale = "Meter Scale";
constexpr const char* kTrackAlphaOff = "Track Alpha Disabled";
constexpr const char* kTickAlphaOff = "Tick Alpha Disabled";
constexpr const char* kToDecibels = "Convert result to dB";
constexpr const char* kTickThickness = "Meter Tick Thickness (only in tick mode)";

void SetBoxColor(Box* box, uint32_t color)
{
    if (box != nullptr)
        box->SetColorProperty(color);
}

// Keeps only the low byte, so larger numbers wrap instead of saturating: 300 becomes 44. Callers
// that want a limit must apply it first.
void SetBoxAlpha(Box* box, uint32_t alpha)
{
    if (box != nullptr)
        box->SetAlpha(static_cast<uint8_t>(alpha & 0xFFu));
}

}  // namespace

SingleValueMeter::SingleValueMeter(Frame* frame, Window* parent, const String& name,
                                   DSP::Meter::MeterResultProvider<DSP::Meter::SingleValueResult>* provider,
                                   Formatter formatter)
    : Window(frame, parent, name), MeterUI<DSP::Meter::SingleValueResult>(this, provider, kResultName),
      formatter_(std::move(formatter))
{
    readout_ = new Text(frame, this, name + " Readout Text", String(), std::nullopt, 4, std::nullopt, 0xFFFFFFFFu);
    centerLine_ =
        new Box(frame, this, name + " Center Line", Box::kFilled, checked_value<unsigned int>(centerLineColor_));
    valueFill_ = new Box(frame, this, name + " Value Fill", Box::kFilled, checked_value<unsigned int>(tickColor_));
    track_ = new Box(frame, this, name + " Track", Box::kFilled, checked_value<unsigned int>(trackColor_));
    track_->SetBounds(0, 0, GetWidth(), GetHeight());
    // With a parent, the readout becomes a sibling of the meter, so it can stand outside the
    // meter's bounds. It then no longer lives among the meter's own children, which is why later
    // code reaches it through readoutRef_ and accepts null.
    if (parent != nullptr)
        Window::SetParent(readout_, parent);
    readoutRef_ = WindowRef(readout_);
    // The track at the bottom, the value fill over it and the centre line on top.
    Window::SendToBack(track_);
    Window::PlaceAbove(valueFill_, track_);
    Window::PlaceAbove(centerLine_, valueFill_);
    SetDesignerMode(0);
    RegisterProperties();
    PlaceValueFill();
    PlaceCenterLine();
}

SingleValueMeter::~SingleValueMeter()
{
    // Drops whatever the callback holds before the other members and the base classes are torn
    // down.
    formatter_ = Formatter();
}

void SingleValueMeter::RegisterProperties()
{
    // Connects a reaction only if the added property yields a signal; otherwise the member keeps
    // the value it has.
    const auto on = [this](const PropertyHandle& added, auto effect) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, std::move(effect));
    };
    on(AddIntProperty(kReadoutX, "Int", 0), [this] {
        readoutXOffset_ = GetIntProperty(kReadoutX).value_or(0);
        PlaceReadout();
    });
    on(AddIntProperty(kReadoutY, "Int", 0), [this] {
        readoutYOffset_ = GetIntProperty(kReadoutY).value_or(0);
        PlaceReadout();
    });
    // Orientation, mode and scale take effect at the next placement, by a result or a layout.
    on(AddBoolProperty(kVerticalProperty, "Bool", true),
       [this] { vertical_ = GetBoolProperty(kVerticalProperty).value_or(true); });
    on(AddBoolProperty(kBarMode, "Bool", true), [this] { barMode_ = GetBoolProperty(kBarMode).value_or(true); });
    on(AddTypedProperty(kRange, "Float Range", value_range<float>(0.0f, 1.0f)), [this] {
        // Only the centre line moves at once. The value fill uses the new range at its next
        // placement.
        range_ = GetRangeProperty(kRange).value_or(value_range<float>(1.0f, 0.0f));
        PlaceCenterLine();
    });
    on(AddFloatProperty(kStart, "Float", 0.0f), [this] {
        startValue_ = GetFloatProperty(kStart).value_or(0.0f);
        PlaceValueFill();
    });
    on(AddUIntProperty(kTrackColor, "Color", 0xFFFFAA00u), [this] {
        trackColor_ = GetUIntProperty(kTrackColor).value_or(0);
        SetBoxColor(track_, trackColor_);
    });
    on(AddUIntProperty(kTrackAlpha, "UInt", 255), [this] {
        // Limited here because SetBoxAlpha would wrap a larger number. The member is kept because
        // SetActiveLook needs it to restore the track when the meter becomes active again.
        trackAlpha_ = std::min(GetUIntProperty(kTrackAlpha).value_or(255), 255u);
        SetBoxAlpha(track_, trackAlpha_);
    });
    // Gives 0 when the ID is missing, empty or unknown, or when there is no canvas or palette. The
    // lookup happens when the ID property changes, and its result is then held as a plain colour.
    const auto paletteColor = [this](const char* property) -> uint32_t {
        const std::optional<String> id = GetStringProperty(property);
        Canvas* const canvas = GetCanvas();
        if (!id || id->IsEmpty() || canvas == nullptr || canvas->GetPalette() == nullptr)
            return 0;
        return canvas->GetPalette()->GetColor(*id).value_or(0);
    };
    // Writes the same member as the direct colour property, so whichever of the two changed last
    // decides the colour.
    on(AddStringProperty(kTrackPalette, "String", String("")), [this, paletteColor] {
        trackColor_ = paletteColor(kTrackPalette);
        SetBoxColor(track_, trackColor_);
    });
    on(AddBoolProperty(kDrawTrack, "Bool", true), [this] {
        drawTrack_ = GetBoolProperty(kDrawTrack).value_or(true);
        ShowTrack();
    });
    on(AddUIntProperty(kTickColor, "Color", 0xFFFFAA00u), [this] {
        tickColor_ = GetUIntProperty(kTickColor).value_or(0);
        SetBoxColor(valueFill_, tickColor_);
    });
    on(AddStringProperty(kTickPalette, "String", String("")), [this, paletteColor] {
        tickColor_ = paletteColor(kTickPalette);
        SetBoxColor(valueFill_, tickColor_);
    });
    on(AddUIntProperty(kCenterColor, "Color", 0xFFFFFFFFu), [this] {
        centerLineColor_ = GetUIntProperty(kCenterColor).value_or(0);
        SetBoxColor(centerLine_, centerLineColor_);
    });
    on(AddUIntProperty(kCenterAlpha, "UInt", 255), [this] {
        centerLineAlpha_ = GetUIntProperty(kCenterAlpha).value_or(255);
        SetBoxAlpha(centerLine_, centerLineAlpha_);
    });
    on(AddBoolProperty(kDrawCenter, "Bool", true), [this] {
        if (centerLine_ != nullptr)
            centerLine_->SetVisible(GetBoolProperty(kDrawCenter).value_or(true));
    });
    on(AddUIntProperty(kBorder, "UInt", 1), [this] {
        // Also the inset of the value fill, which picks up the new thickness at its next
        // placement.
        borderThickness_ = GetUIntProperty(kBorder).value_or(1);
        if (track_ != nullptr)
            track_->SetVisible(borderThickness_ != 0);
    });
    on(AddBoolProperty(kSolid, "Bool", true), [this] {
        if (track_ != nullptr)
            track_->SetFilled(GetBoolProperty(kSolid).value_or(true));
        InvalidateWhole();
    });
    if (Canvas* const canvas = GetCanvas()) {
        Util::PropertySerializer& registry = canvas->GetPropertyTypeRegistry();
        // The registry belongs to the canvas and can already hold the type from another meter, so
        // it is registered only if absent. This comes before kScale is added, since that property
        // refers to the type by name.
        if (registry.FindType(kMeterScaleTypeName) == nullptr) {
            std::vector<String> names;
            // Collects the names in order of their numeric values, starting at 0. The loop relies
            // on the enumerators being contiguous with MirroredLog as the last; one added after it
            // would get no name here.
            for (uint32_t type = 0; type <= static_cast<uint32_t>(SliderScaleType::MirroredLog); ++type)
                names.push_back(SliderScaleTypeName(static_cast<SliderScaleType>(type)));
            RegisterCaselessEnumType<SliderScaleType>(registry, kMeterScaleTypeName, std::move(names));
        }
    }
    on(AddTypedProperty(kScale, kMeterScaleTypeName, SliderScaleType::Linear),
       [this] { scale_ = GetTypedProperty<SliderScaleType>(kScale).value_or(SliderScaleType::Linear); });
    on(AddUIntProperty(kTrackAlphaOff, "UInt", 255), [this] {
        trackAlphaInactive_ = GetUIntProperty(kTrackAlphaOff).value_or(255);
        // Reapplies the current state, so that a changed alpha shows at once if the meter is
        // inactive.
        SetActiveLook(active_);
    });
    on(AddUIntProperty(kTickAlphaOff, "UInt", 255), [this] {
        tickAlphaInactive_ = GetUIntProperty(kTickAlphaOff).value_or(255);
        SetActiveLook(active_);
    });
    // These two have no reaction because they are read where they are used: the conversion at each
    // new result, the thickness at each placement of the fill.
    AddBoolProperty(kToDecibels, "Bool", false);
    AddUIntProperty(kTickThickness, "UInt", 3);
}

void SingleValueMeter::ShowTrack()
{
    if (track_ != nullptr)
        track_->SetVisible(drawTrack_);
}

// Uses only the last entry of the batch, so of three waiting results the first two are skipped. An
// empty batch, a null last entry or an inactive meter leaves value and display as they were.
void SingleValueMeter::OnNewResults(Batch& batch, MeterResultTag)
{
    if (batch.empty() || !active_ || batch.back() == nullptr)
        return;
    value_ = batch.back()->value;
    // From here on value_ is in decibels. It is placed against range_ and startValue_ without
    // further conversion, so those must be given in decibels too when this is on.
    if (GetBoolProperty(kToDecibels).value_or(false))
        value_ = static_cast<float>(AmplitudeToDecibels(value_));
    UpdateReadoutText();
    PlaceValueFill();
}

Text* SingleValueMeter::GetReadout() const
{
    // The cast holds because the constructor binds the reference to a Text and to nothing else; a
    // null reference stays null.
    return static_cast<Text*>(readoutRef_.Get());
}

void SingleValueMeter::UpdateReadoutText()
{
    Text* const readout = GetReadout();
    if (formatter_ && readout != nullptr)
        readout->SetText(formatter_(value_));
}

void SingleValueMeter::Layout()
{
    PlaceReadout();
    if (track_ != nullptr)
        track_->SetBounds(0, 0, GetWidth(), GetHeight());
    PlaceCenterLine();
    // Only a provisional size. PlaceValueFill replaces it, or keeps it at zero alpha when the axis
    // is too short.
    if (valueFill_ != nullptr)
        valueFill_->SetBounds(0, 0, GetWidth(), GetHeight());
    PlaceValueFill();
}

// Stores the state first, since OnNewResults and PlaceValueFill depend on it. Nothing is moved
// here: after reactivation the fill appears where it was last placed, until the next result or
// layout. With the track switched off, the alphas of track and centre line stay untouched.
void SingleValueMeter::SetActiveLook(bool active)
{
    active_ = active;
    if (drawTrack_) {
        const uint32_t alpha = active ? trackAlpha_ : trackAlphaInactive_;
        SetBoxAlpha(track_, alpha);
        // The centre line dims with the track, not by its own alpha.
        SetBoxAlpha(centerLine_, alpha);
    }
    if (valueFill_ != nullptr)
        valueFill_->SetVisible(active);
}

// Goes through the property rather than the member, so the stored property and vertical_ agree;
// the reaction updates the member.
void SingleValueMeter::SetVerticalOrientation(bool vertical)
{
    SetBoolProperty(kVerticalProperty, vertical);
}

int32_t SingleValueMeter::ScalePosition(float v, int32_t lo, int32_t hi, int32_t length) const
{
    // Reversed ends mean there is no room, and the lower one is returned. This also keeps a
    // negative upper end from becoming a huge number in the unsigned conversion below.
    if (hi < lo)
        return lo;
    const float centre = length > 0 ? startValue_ / static_cast<float>(length) * 100.0f : 0.0f;
    return static_cast<int32_t>(ScaleValueToPosition(
        scale_, v, centre, value_range<unsigned int>(static_cast<unsigned int>(lo), static_cast<unsigned int>(hi)),
        range_));
}

void SingleValueMeter::PlaceValueFill()
{
    if (valueFill_ == nullptr)
        return;
    const auto t = static_cast<int32_t>(GetUIntProperty(kTickThickness).value_or(3));
    const int32_t n = AxisLength();
    const int32_t across = CrossLength();
    // An axis shorter than the tick, or of no length, has no valid position. The fill is hidden
    // through its alpha, in bar mode as well, and its bounds stay as they are.
    if (n < t || n <= 0) {
        valueFill_->SetAlpha(0);
        return;
    }
    int32_t a = 0;
    int32_t b = 0;
    if (barMode_) {
        // The two ends may come in either order, as the value can lie on either side of the start;
        // the bounds computed below sort them.
        a = ScalePosition(startValue_, 0, n - 1, n);
        b = ScalePosition(value_, 0, n - 1, n);
    } else {
        // The position is that of the tick's first pixel, so it may go no further than n - t. With
        // a length of 100 and a thickness of 3 the last position is 97, and the tick covers 97 to
        // 99.
        const int32_t q = std::clamp(ScalePosition(value_, 0, n - t, n), 0, n - t);
        a = q;
        b = q + t - 1;
    }
    const auto border = static_cast<int32_t>(borderThickness_);
    int32_t x0 = a, x1 = b, y0 = border, y1 = across - 2 * border;
    if (vertical_) {
        x0 = border;
        x1 = across - 2 * border;
        // y grows downwards, so positions are flipped to let values rise from the bottom. At a
        // length of 100, positions 20 and 69 become rows 79 and 30.
        y0 = n - 1 - a;
        y1 = n - 1 - b;
    }
    uint32_t alpha = GetEffectiveAlpha();
    if (!active_ && tickAlphaInactive_)
        alpha = *tickAlphaInactive_ & 0xFFu;
    // In a vertical bar, a value that falls on the start position gives equal ends; the bar then
    // vanishes instead of leaving a line one pixel high.
    if (y0 == y1)
        alpha = 0;
    // Both ends are inclusive, hence the one added to each size: rows 79 and 30 give a top of 30
    // and a height of 50.
    valueFill_->SetBounds(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) - std::min(x0, x1) + 1,
                          std::max(y0, y1) - std::min(y0, y1) + 1);
    valueFill_->SetAlpha(static_cast<uint8_t>(alpha));
}

void SingleValueMeter::PlaceCenterLine()
{
    if (centerLine_ == nullptr)
        return;
    const int32_t n = AxisLength();
    const int32_t across = CrossLength();
    int32_t c = 0;
    // Equal ends map every value to the start of the axis; the line goes there too, rather than
    // through a division by zero.
    if (range_.maximum != range_.minimum) {
        // Finds where zero falls in the range, in proportion to the axis. A range of -1 to 1 over
        // 200 pixels gives 1 * 200 / 2 = 100. The clamp keeps the number within what int32_t can
        // hold, since converting a larger float would be undefined, and a result that is not
        // finite falls back to 0.
        const float at = -range_.minimum * static_cast<float>(n) / (range_.maximum - range_.minimum);
        c = std::isfinite(at) ? static_cast<int32_t>(std::trunc(std::clamp(at, -1e9f, 1e9f))) : 0;
    }
    const bool solid = track_ == nullptr || track_->IsFilled();
    // On an unfilled track the line is one pixel shorter at each end: across 20 pixels it starts
    // at 1 and is 18 long. A missing track counts as filled.
    const int32_t inset = solid ? 0 : 1;
    if (vertical_)
        centerLine_->SetBounds(inset, c, across - 2 * inset, 1);
    else
        centerLine_->SetBounds(c, inset, 1, across - 2 * inset);
}

void SingleValueMeter::PlaceReadout()
{
    Window* const readout = readoutRef_.Get();
    if (readout == nullptr)
        return;
    const Rect frameRect = GetFrameRect();
    // Starts at the meter's lower left corner in frame coordinates, then adds the offsets, so with
    // both at 0 the readout sits directly below the meter.
    Point at(frameRect.x1 + readoutXOffset_, frameRect.y1 + GetHeight() + readoutYOffset_);
    // Converts to coordinates relative to the readout's parent. For a meter at (110, 60) with a
    // height of 40, zero offsets and a parent at (100, 50), the frame point (110, 100) becomes
    // (10, 50).
    if (Window* const parent = readout->GetParent())
        at = Point(at.x - parent->GetFramePosition().x, at.y - parent->GetFramePosition().y);
    readout->SetPosition(at.x, readout->GetBounds().y1);
    readout->SetPosition(at.x, at.y);
}

}  // namespace UI
