/*
 * Ties one float parameter to a child slider, its readout and up to three labels. User input
 * arrives as slider signals, wheel turns, typed text or menu commands; each becomes a value that
 * goes to the parameter through ApplyValue. The parameter's change notice then comes back through
 * OnParamValueChanged, which moves the handle, the fill origin and the readout, with the slider's
 * position signal blocked so that the loop ends there. rememberedValue_ is shared by presses,
 * typed entries and pastes, and serves both undo and the Shift-click swap. ConnectSlider and
 * LayoutSliderAndLabels need slider_ to be set beforehand.
 */
#include "ui/controls/SliderGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "QxBase/Util/Clipboard.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/PropertySerializer.h"
#include "platform/system/Clipboard.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/FloatClipboard.h"
#include "ui/controls/Menu.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

namespace {

// What the clipboard may hand over: a value is 4 bytes, a typed number a few characters.
constexpr uint32_t kMaxPastedBytes = 10000;
constexpr uint32_t kMaxPastedCharacters = 1000;

// Ties go away from zero for either sign: 2.5 becomes 3 and -2.5 becomes -3, because half a unit
// with the value's own sign is added before the fraction is cut off.
float RoundHalfAway(float value)
{
    return std::trunc(value + std::copysign(0.5f, value));
}

double RoundHalfAway(double value)
{
    return std::trunc(value + std::copysign(0.5, value));
}

// An empty range (maximum below minimum) clamps to its minimum, as the parameters' ranges do.
float Clamped(float value, value_range<float> range)
{
    // The upper bound is raised to the minimum because std::clamp is undefined when its bounds are
    // reversed. A range of 5 to 2 therefore gives 5 for every number.
    return std::clamp(value, range.minimum, std::max(range.minimum, range.maximum));
}

// The enumeration index a float value names, rounded; none for a value no unsigned index holds
// (negative, too large or NaN), whose conversion would be undefined.
std::optional<unsigned int> EnumIndexOf(float value)
{
    const double rounded = RoundHalfAway(static_cast<double>(value));
    // Written as a negated test so that NaN, which fails both comparisons, is refused too. A value
    // of -0.4 rounds to negative zero, passes, and gives index 0; -0.5 rounds to -1 and gives
    // none.
    if (!(rounded >= 0.0 && rounded <= static_cast<double>(std::numeric_limits<unsigned int>::max())))
        return std::nullopt;
    return static_cast<unsigned int>(rounded);
}

String NumberText(double value, std::optional<unsigned> precision)
{
    return String("%1").Arg(String::Number(value, precision, '\0'));
}

}  // namespace

void RegisterSliderGroupTypes(Util::PropertySerializer& registry)
{
    RegisterDefaultFontType(registry);
    RegisterCaselessEnumType<Orientation>(registry, kOrientationTypeName, {"Horizontal", "Vertical"});
    RegisterScaleTypePropertyType(registry);
}

bool RegisterScaleTypePropertyType(Util::PropertySerializer& registry)
{
    std::vector<String> scaleNames;
    // The loop relies on the scale types being numbered from 0 without gaps and on MirroredLog
    // being the last. A type added after it needs this bound moved, or it gets no name in the
    // registry.
    for (uint32_t type = 0; type <= static_cast<uint32_t>(SliderScaleType::MirroredLog); ++type)
        scaleNames.push_back(SliderScaleTypeName(static_cast<SliderScaleType>(type)));
    return RegisterCaselessEnumType<SliderScaleType>(registry, kScaleTypeTypeName, std::move(scaleNames));
}

SliderGroupBase::SliderGroupBase(Frame* frame, Window* parent, const String& name, Controller::FloatParam* param)
    : Window(frame, parent, name), ParamView<float>(this, param)
{
    Native::AnnounceControl(this);
}

SliderGroupBase::~SliderGroupBase() = default;

// The visible label wins. Without one the window name is used less its suffix, so "Gain Slider"
// and "Gain SliderGroup" both read as "Gain".
String SliderGroupBase::GetAccessibleName() const
{
    if (const String label = GetLabelText(); !label.IsEmpty())
        return label;
    return WithoutSuffix(WithoutSuffix(GetName(), " Slider"), " SliderGroup");
}

String SliderGroupBase::GetAccessibleValueText() const
{
    // A group without a parameter reads as zero here, while the range text for the same state is
    // empty.
    const float value = GetParam() != nullptr ? GetParam()->GetValue() : 0.0f;
    return String("%1").Arg(String::Number(value, 1));
}

String SliderGroupBase::GetAccessibleRangeText(bool maximum) const
{
    if (GetParam() == nullptr)
        return String("");
    const auto range = GetParam()->GetRange();
    return String("%1").Arg(String::Number(maximum ? range.maximum : range.minimum));
}

// Text that is not a number is refused with false and leaves the parameter untouched. A number
// goes straight to SetValue, which dereferences the parameter, so a parameter must be attached by
// then.
bool SliderGroupBase::TakeAccessibleValue(const String& text)
{
    const std::optional<float> value = text.ToFloat();
    if (!value)
        return false;
    SetValue(*value);
    return true;
}

void SliderGroupBase::ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot)
{
    changed_.Connect(tracker, std::move(slot));
}

void SliderGroupBase::SetValue(float value)
{
    GetParam()->SetValue(value);
}

// This signal is what accessibility listeners are connected to, so an override has to call the
// base version or they stop hearing about changes.
void SliderGroupBase::OnParamValueChanged(float)
{
    changed_.Emit();
}

SliderGroup::SliderGroup(Frame* frame, Window* parent, const String& name, const String&, Orientation orientation,
                         Controller::FloatParam* param)
    : SliderGroupBase(frame, parent, name, param)
{
    clipboardFormat_ = RegisterFloatClipboardFormat(kSliderValueFormat);
    RegisterProperties(orientation);
    NotifyParamChanged();
    const Rect& layout = GetLayoutRect();
    SetLayoutRect(Rect(layout.x1, layout.x1 + 49, layout.y1, layout.y1 + 49));
}

// Each pointer is cleared right after its delete, so that a callback arriving while the next
// window is torn down finds null and takes the early return that most methods here have.
SliderGroup::~SliderGroup()
{
    // The slider goes first, while the signals and members its slots reach still exist.
    delete slider_;
    slider_ = nullptr;
    delete unitLabel_;
    unitLabel_ = nullptr;
    delete secondLabel_;
    secondLabel_ = nullptr;
    delete label_;
    label_ = nullptr;
    sliderConnection_.Disconnect();
}

void SliderGroup::RegisterProperties(Orientation orientation)
{
    // The type names have to be in the registry before the typed properties below refer to them.
    // Without a canvas this step is skipped.
    if (Canvas* canvas = GetCanvas())
        RegisterSliderGroupTypes(canvas->GetPropertyTypeRegistry());
    // Adding a property may yield no signal, in which case no reaction is attached. The connection
    // is tracked by the group, so it does not outlive it.
    const auto connect = [this](const PropertyHandle& handle, auto reaction) {
        if (Signal<>* signal = GetAddedPropertySignal(handle))
            signal->Connect(*this, reaction);
    };
    // The inner lambda holds a reference to the group's own member, not to this call's parameter,
    // so it stays valid as long as the group does. If the property cannot be read, the member
    // keeps its value.
    const auto offset = [this](const char* name, int& member) {
        return [this, name, &member] {
            member = GetIntProperty(name).value_or(member);
            Layout();
        };
    };
    connect(AddTypedProperty(kLabelFont, kDefaultFontTypeName, DEFAULTFONT_NORMAL), [this] { OnLabelFontChanged(); });
    connect(AddTypedProperty(kUnitLabelFont, kDefaultFontTypeName, DEFAULTFONT_NORMAL),
            [this] { OnUnitLabelFontChanged(); });
    connect(AddIntProperty(kLabelXOffset, "Int", 0), offset(kLabelXOffset, labelOffsetX_));
    connect(AddIntProperty(kLabelYOffset, "Int", 0), offset(kLabelYOffset, labelOffsetY_));
    connect(AddIntProperty(kReadoutXOffset, "Int", 0), [this] { OnReadoutOffsetChanged(); });
    connect(AddIntProperty(kReadoutYOffset, "Int", 0), [this] { OnReadoutOffsetChanged(); });
    connect(AddIntProperty(kUnitLabelXOffset, "Int", 0), offset(kUnitLabelXOffset, unitLabelOffsetX_));
    connect(AddIntProperty(kUnitLabelYOffset, "Int", 0), offset(kUnitLabelYOffset, unitLabelOffsetY_));
    connect(AddTypedProperty(kOrientation, kOrientationTypeName, orientation), [this] { OnOrientationChanged(); });
    // The parameter's value stays the same when the scale changes, but the pixel that stands for
    // it does not, so the handle and the fill origin are both worked out again.
    connect(AddTypedProperty(kScaleType, kScaleTypeTypeName, SliderScaleType::Linear), [this] {
        OnScaleTypeChanged();
        UpdateSliderPosition();
        UpdateFillOrigin();
    });
    connect(AddFloatProperty(kInverseRatioPercent, "Float", 50.0f), [this] {
        UpdateSliderPosition();
        UpdateFillOrigin();
    });
    connect(AddUIntProperty(kInlineEditPrecision, "UInt", 0u),
            [this] { inlineEditPrecision_ = GetUIntProperty(kInlineEditPrecision).value_or(0u); });
    // No reaction is connected: AdjustByKey reads this property afresh at each key step.
    AddTypedProperty(kFixedKeyAdjustDelta, "Checked Float", checked_value<float>());
    connect(AddBoolProperty(kSnapToInteger, "Bool", false),
            [this] { snapToInteger_ = GetBoolProperty(kSnapToInteger).value_or(snapToInteger_); });
    connect(AddStringProperty(kReadoutEnumController, "KeyPath", String("")),
            [this] { OnReadoutEnumControllerChanged(); });
    connect(AddUIntProperty(kLabelColor, "Color", 0xFFFFFFFFu), [this] { ApplyLabelColor(); });
    connect(AddUIntProperty(kUnitLabelColor, "Color", 0u), [this] { OnUnitLabelColorChanged(); });
    connect(AddBoolProperty(kAutoAdjustDecimals, "Bool", false), [this] {
        autoAdjustDecimals_ = GetBoolProperty(kAutoAdjustDecimals).value_or(autoAdjustDecimals_);
        InvalidateWhole();
    });
    connect(AddUIntProperty(kNumReadoutDecimals, "UInt", 1u), [this] {
        readoutDecimals_ = static_cast<int>(GetUIntProperty(kNumReadoutDecimals).value_or(1u));
        UpdateReadoutText();
        InvalidateWhole();
    });
    connect(AddFloatProperty(kReadoutScaleAmount, "Float", 1.0f), [this] {
        readoutScale_ = GetFloatProperty(kReadoutScaleAmount).value_or(readoutScale_);
        UpdateReadoutText();
    });
    // A style-sheet value stands in for a default: take what registration left in each property.
    labelOffsetX_ = GetIntProperty(kLabelXOffset).value_or(0);
    labelOffsetY_ = GetIntProperty(kLabelYOffset).value_or(0);
    unitLabelOffsetX_ = GetIntProperty(kUnitLabelXOffset).value_or(0);
    unitLabelOffsetY_ = GetIntProperty(kUnitLabelYOffset).value_or(0);
    snapToInteger_ = GetBoolProperty(kSnapToInteger).value_or(false);
    autoAdjustDecimals_ = GetBoolProperty(kAutoAdjustDecimals).value_or(false);
    readoutDecimals_ = static_cast<int>(GetUIntProperty(kNumReadoutDecimals).value_or(1u));
    readoutScale_ = GetFloatProperty(kReadoutScaleAmount).value_or(1.0f);
}

Window* SliderGroup::GetLabel() const
{
    return label_;
}

SliderScaleType SliderGroup::GetScaleType() const
{
    return GetTypedProperty<SliderScaleType>(kScaleType).value_or(SliderScaleType::Linear);
}

float SliderGroup::GetInverseRatioPercent() const
{
    return GetFloatProperty(kInverseRatioPercent).value_or(50.0f);
}

bool SliderGroup::IsRatioType() const
{
    const SliderScaleType type = GetScaleType();
    return type == SliderScaleType::RatioLinear || type == SliderScaleType::RatioLog;
}

value_range<float> SliderGroup::GetValueRange() const
{
    return GetParam()->GetRange();
}

// Integer rounding comes first and the step second, so with both set the result is a multiple of
// the step. With a step of 5, 7.6 becomes 8 and then 10. A step of zero is skipped because it
// would divide by zero.
float SliderGroup::SnapValue(float value) const
{
    if (snapToInteger_)
        value = RoundHalfAway(value);
    if (snapStep_ && *snapStep_ != 0.0)
        value = static_cast<float>(RoundHalfAway(static_cast<double>(value) / *snapStep_) * *snapStep_);
    return value;
}

// The two end positions are decided before any scaling: an override is returned as it is, neither
// snapped nor clamped, so it may lie outside the parameter's range. Positions in between are
// scaled, clamped and then snapped. With no slider there is no pixel range to scale over and the
// minimum is returned.
float SliderGroup::PositionToValue(unsigned int position) const
{
    const value_range<float> range = GetValueRange();
    if (slider_ == nullptr)
        return range.minimum;
    if (minimumOverride_ && position == 0)
        return *minimumOverride_;
    if (maximumOverride_ && position >= slider_->GetRange())
        return *maximumOverride_;
    // std::clamp below is undefined for a maximum under the minimum, so such a range ends here.
    if (range.maximum < range.minimum)
        return range.minimum;
    const float value = ScalePositionToValue(GetScaleType(), position, GetInverseRatioPercent(),
                                             value_range<unsigned int>(0u, slider_->GetRange()), range);
    return SnapValue(std::clamp(value, range.minimum, range.maximum));
}

// The counterpart of PositionToValue. Overrides are matched by exact equality, which works because
// PositionToValue hands out the stored number itself. Without a slider the top is 0 and so is
// every result.
int SliderGroup::ValueToPosition(float value) const
{
    if (minimumOverride_ && value == *minimumOverride_)
        return 0;
    const unsigned int top = slider_ != nullptr ? slider_->GetRange() : 0u;
    if (maximumOverride_ && value == *maximumOverride_)
        return static_cast<int>(top);
    const unsigned int position = ScaleValueToPosition(GetScaleType(), value, GetInverseRatioPercent(),
                                                       value_range<unsigned int>(0u, top), GetValueRange());
    // Holds the result inside the slider's range whatever the scale function returns for a value
    // beyond the parameter's range.
    return static_cast<int>(std::min(position, top));
}

// The override takes over position 0: that position then yields this value, and the readout shows
// the text in place of the number unless the text is empty. The parameter is not changed here,
// only the readout is refreshed.
void SliderGroup::SetMinimumOverride(std::optional<float> value, const String& text)
{
    minimumOverride_ = value;
    minimumOverrideText_ = text;
    UpdateReadoutText();
}

void SliderGroup::SetMaximumOverride(std::optional<float> value, const String& text)
{
    maximumOverride_ = value;
    maximumOverrideText_ = text;
    UpdateReadoutText();
}

// The common way in for user edits. An equal value stops here, so applied_ reports only real
// requests for change made through the group; changes coming from elsewhere reach listeners
// through OnParamValueChanged instead. No undo text is sent from here, which leaves that to the
// callers.
void SliderGroup::ApplyValue(float value)
{
    Controller::FloatParam* const param = GetParam();
    if (param->GetValue() == value)
        return;
    param->SetValue(value);
    applied_.Emit();
}

void SliderGroup::RememberValue()
{
    rememberedValue_ = GetParam()->GetValue();
}

// Compares with the value stored when the press began, so a click that moved nothing leaves no
// undo entry.
void SliderGroup::CommitIfChanged()
{
    if (GetParam()->GetValue() != rememberedValue_)
        EmitUndoText();
}

void SliderGroup::OnSliderPositionChanged(unsigned int position)
{
    ApplyValue(PositionToValue(position));
    // Snapping can leave the handle between two permitted values. If the raw value is 3.3 and
    // snapping gives 3, which the parameter already holds, ApplyValue returns early and no change
    // notice moves the handle, so it is pulled back here.
    if (snapToInteger_ || (snapStep_ && *snapStep_ != 0.0))
        UpdateSliderPosition();
}

// Fine dragging, in steps smaller than one pixel. The result is counted from the value at the
// given position and not from the current value, so repeated calls with the same start do not add
// up.
void SliderGroup::StepFromPosition(unsigned int position, int count)
{
    if (slider_ == nullptr)
        return;
    const unsigned int middle = slider_->GetRange() / 2;
    // The value of one pixel at mid-track sets the scale of the step: its decade, divided by ten.
    // One pixel worth 0.05 has a logarithm of about -1.3, floored to -2, less 1 is -3, so each
    // count moves the value by 0.001. If the pixel is worth practically nothing, the huge negative
    // exponent makes the step 0.
    const float difference = PositionToValue(middle + 1) - PositionToValue(middle);
    const float exponent = std::fabs(difference) < 1e-36f ? -1e35f : std::log10(difference);
    const float step = std::pow(10.0f, std::floor(exponent) - 1.0f);
    const value_range<float> range = GetValueRange();
    ApplyValue(Clamped(PositionToValue(position) + step * static_cast<float>(count), range));
}

// The undo text and the reset signal go out even when the value was already the default.
void SliderGroup::ResetToDefault()
{
    ApplyValue(GetParam()->GetDefault());
    EmitUndoText();
    reset_.Emit(this);
}

void SliderGroup::BeginEdit()
{
    BeginParamChange();
}

void SliderGroup::EndEdit()
{
    EndParamChange();
}

// An empty prefix turns undo texts off for this group. A visible readout supplies the wording, so
// enumeration names and override texts appear as the user saw them. Prefix "Gain", readout "3.0"
// and units " dB" give "Gain: 3.0 dB"; the units bring their own space.
void SliderGroup::EmitUndoText()
{
    const String prefix = GetStringProperty("UndoPrefix").value_or(String(""));
    if (prefix.IsEmpty())
        return;
    String valueText = NumberText(GetParam()->GetValue(), static_cast<unsigned>(ReadoutDecimals()));
    if (slider_ != nullptr && slider_->GetReadout() != nullptr && slider_->GetReadout()->IsVisible())
        valueText = slider_->GetReadout()->GetText();
    String text =
        String("%1: %2%3").Arg(prefix).Arg(valueText).Arg(GetStringProperty("UndoUnits").value_or(String("")));
    GetUndoTextSignal().Emit(text);
}

// Text is matched in this order: enumeration names if there is an enumeration, then the two
// override texts, then a number. Matching ignores case and surrounding blanks. Text that fits none
// leaves the parameter and the remembered value as they were.
void SliderGroup::SetValueFromText(const String& text)
{
    const String typed = text.Trimmed().ToLower();
    Controller::FloatParam* const param = GetParam();
    // With an enumeration attached only its names are accepted. A typed number is not taken as an
    // index unless it happens to be a name, and an empty index range skips the loop.
    if (readoutEnumParam_ != nullptr) {
        const value_range<unsigned int> names = readoutEnumParam_->GetRange();
        for (unsigned int index = names.minimum; !names.IsEmpty(); ++index) {
            if (readoutEnumParam_->GetValueName(index).ToLower() == typed) {
                ApplyValue(static_cast<float>(index));
                EmitUndoText();
            }
            // The last name may be the largest unsigned value: stop before wrapping.
            if (index == names.maximum)
                break;
        }
        return;
    }
    float value = 0.0f;
    if (minimumOverride_ && !minimumOverrideText_.IsEmpty() && typed == minimumOverrideText_.Trimmed().ToLower()) {
        rememberedValue_ = param->GetValue();
        value = *minimumOverride_;
    } else if (maximumOverride_ && !maximumOverrideText_.IsEmpty() &&
               typed == maximumOverrideText_.Trimmed().ToLower()) {
        rememberedValue_ = param->GetValue();
        value = *maximumOverride_;
    } else {
        const bool ratio = IsRatioType();
        String number = typed;
        bool inverse = false;
        const std::string& bytes = typed.Bytes();
        // Reads back the notation MakeReadoutText uses for ratios below one: "(4)" means 1/4.
        // Three characters are the least that can hold a digit between the parentheses.
        if (ratio && bytes.size() >= 3 && bytes.front() == '(' && bytes.back() == ')') {
            number = String(bytes.substr(1, bytes.size() - 2));
            inverse = true;
        }
        const std::optional<float> parsed = number.ToFloat();
        if (!parsed || std::isnan(*parsed))
            return;
        // The readout shows the value times the scale, so typed numbers are divided by it: with a
        // scale of 100, typing 50 sets 0.5.
        value = readoutScale_ != 1.0f ? *parsed / readoutScale_ : *parsed;
        if (ratio) {
            // A negative ratio is another spelling of an inverse one, so "-4" and "(4)" both give
            // 0.25. Zero in parentheses is left as zero to avoid the division.
            if (value < 0.0f) {
                value = 1.0f / std::fabs(value);
                inverse = true;
            } else if (inverse && value != 0.0f) {
                value = 1.0f / value;
            }
        } else {
            inverse = false;
        }
        const value_range<float> range = GetValueRange();
        // When the range ends exactly at 0 and runs downwards, a plain number is taken as
        // negative: in a range of -60 to 0, typing 12 sets -12. Without this it would be clamped
        // to 0.
        if (value > 0.0f && !inverse && range.maximum == 0.0f && range.minimum < 0.0f)
            value = -value;
        rememberedValue_ = param->GetValue();
        value = Clamped(value, range);
    }
    ApplyValue(value);
    EmitUndoText();
}

bool SliderGroup::OnMouseWheelDelta(const Point&, int delta, uint32_t modifiers)
{
    // One notch counts as 1, so finer wheels give fractions. Ctrl divides by ten and Shift
    // multiplies by ten; held together they cancel out.
    float notches = static_cast<float>(delta) / static_cast<float>(FrameCodes::kWheelNotch);
    if ((modifiers & FrameCodes::kCtrl) != 0)
        notches /= 10.0f;
    if ((modifiers & FrameCodes::kShift) != 0)
        notches *= 10.0f;
    // Without a step factor, one notch moves the second-last shown digit: with one decimal the
    // step is 10 times 0.1, that is 1.
    const float step = stepFactor_ ? *stepFactor_ : 10.0f * std::pow(10.0f, -static_cast<float>(ReadoutDecimals()));
    const float move = notches * step;
    const float value = GetParam()->GetValue();
    float target = value + move;
    // Below one, a ratio moves in its inverse, so that the number in parentheses changes evenly.
    // From 0.5 with a move of -1 the plain sum is -0.5, so the result becomes 1 / (2 + 1): the
    // readout goes from (2) to (3).
    if (IsRatioType() && target <= 1.0f)
        target = 1.0f / (1.0f / value - move);
    // A target that falls on the bottom pixel becomes the override itself. It must not be clamped,
    // since it may lie below the parameter's range and clamping would turn it back into the
    // ordinary minimum.
    if (minimumOverride_ && ValueToPosition(target) == 0) {
        target = *minimumOverride_;
    } else if (!minimumOverride_ || target != *minimumOverride_) {
        const value_range<float> range = GetValueRange();
        target = Clamped(target, range);
    }
    const float old = GetParam()->GetValue();
    // Sent before the value changes, and also when the target turns out equal to the present
    // value.
    dragging_.Emit();
    ApplyValue(target);
    if (GetParam()->GetValue() != old)
        EmitUndoText();
    return true;
}

// One key step. The exponent picks the decade of the step, and an unset one means a jump to the
// end of the range. The first step opens a parameter gesture that EndKeyAdjust closes on key
// release.
void SliderGroup::AdjustByKey(bool up, checked_value<unsigned int> exponent)
{
    if (slider_ == nullptr)
        return;
    const value_range<float> range = GetValueRange();
    // At the override position the parameter may hold a number unrelated to the range, so adding a
    // step to it would be meaningless. Down does nothing, and up goes to the value of position 1
    // or, for a jump, to the maximum.
    if (minimumOverride_ && slider_->GetPosition() == 0) {
        if (!up)
            return;
        float value = exponent ? PositionToValue(1) : range.maximum;
        if (value != *minimumOverride_)
            value = Clamped(value, range);
        ApplyValue(value);
        return;
    }
    float value = GetParam()->GetValue();
    if (!slider_->snapPositions.empty()) {
        // Works on a sorted copy, since the slider's list may be in any order. With snaps at 0, 50
        // and 100 and the handle at 50, up gives 100 and down gives 0; at either end the index
        // stays put. A position not in the list counts as the lowest snap.
        std::vector<unsigned int> snaps = slider_->snapPositions;
        std::sort(snaps.begin(), snaps.end());
        const auto found = std::find(snaps.begin(), snaps.end(), slider_->GetPosition());
        size_t index = found != snaps.end() ? static_cast<size_t>(found - snaps.begin()) : 0u;
        if (up && index + 1 < snaps.size())
            ++index;
        else if (!up && index > 0)
            --index;
        value = PositionToValue(snaps[index]);
    } else if (exponent) {
        const float power = static_cast<float>(exponent.Get());
        // With one decimal, exponent 0 steps by 0.1 and exponent 1 by 1. With a step factor of
        // 0.5, exponent 1 steps by 0.5 and exponent 2 by 5.
        const float decadeStep = stepFactor_ ? std::pow(10.0f, power - 1.0f) * *stepFactor_
                                             : std::pow(10.0f, power - static_cast<float>(ReadoutDecimals()));
        if (IsRatioType()) {
            // Ratios below one are unfolded onto an even scale, stepped, and folded back: 0.5
            // becomes 0, a step of 1 down makes it -1, and 1 / (2 + 1) gives one third. This lets
            // a key cross 1 without a jump in the readout's steps.
            if (value < 1.0f)
                value = 2.0f - 1.0f / value;
            value += up ? decadeStep : -decadeStep;
            if (value < 1.0f)
                value = 1.0f / (2.0f - value);
        } else {
            const std::optional<checked_value<float>> fixed = GetCheckedFloatProperty(kFixedKeyAdjustDelta);
            // A valid fixed delta replaces the computed step whatever the exponent, so coarse and
            // fine keys then move alike. It has no effect on ratios, snap positions or jumps to
            // the end.
            const float step = fixed && fixed->IsValid() ? fixed->Get() : decadeStep;
            value += up ? step : -step;
        }
    } else {
        value = up ? range.maximum : range.minimum;
    }
    // The gesture opens before the first step is applied, so that the host sees the whole key
    // sequence, its first change included, as one edit.
    if (!keyGestureOpen_) {
        keyGestureOpen_ = true;
        BeginParamChange();
    }
    ApplyValue(Clamped(value, range));
}

void SliderGroup::EndKeyAdjust()
{
    // Key releases also arrive without a preceding step. The flag keeps them from closing a
    // gesture that was never opened, which would leave the begin and end calls unbalanced.
    if (!keyGestureOpen_)
        return;
    keyGestureOpen_ = false;
    // The undo text goes out while the gesture is still open, after the last step, so it describes
    // the final value of the whole key sequence.
    EmitUndoText();
    EndParamChange();
}

void SliderGroup::FocusSlider()
{
    if (FrameFocus* focus = FrameFocus::Of(GetFrame()); focus != nullptr && slider_ != nullptr)
        focus->SetFocusWindow(slider_);
}

// A plain press stores the value and returns false so that the press is handled further. A Shift
// press swaps the current and the remembered value: at 3 with 5 remembered it sets 5 and remembers
// 3, and the next Shift press goes back.
bool SliderGroup::OnLeftDown(const Point&, uint32_t modifiers)
{
    Controller::FloatParam* const param = GetParam();
    if ((modifiers & FrameCodes::kShift) == 0) {
        rememberedValue_ = param->GetValue();
        return false;
    }
    const float saved = param->GetValue();
    ApplyValue(rememberedValue_);
    rememberedValue_ = saved;
    if (param->GetValue() != saved)
        EmitUndoText();
    return true;
}

// Decides whether the menu lists Paste: either the group's own format is present or the text reads
// as a number. NaN is excluded, as it is when the text is pasted.
bool SliderGroup::ClipboardOffersPaste() const
{
    if (Win::IsClipboardFormatAvailable(clipboardFormat_))
        return true;
    const String text = Util::GetClipboardText(GetFrameNativeHandle(), kMaxPastedCharacters);
    const std::optional<float> parsed = text.ToFloat();
    return parsed && !std::isnan(*parsed);
}

bool SliderGroup::OnRightDown(const Point& point, uint32_t)
{
    if (GetFrame() == nullptr)
        return false;
    // While some window holds the mouse, as in a drag, the press is swallowed so that no menu
    // opens in the middle of it.
    if (GetFrameCaptureWindow() != nullptr)
        return true;
    bool counts = false;
    if (slider_ != nullptr) {
        // The point comes in group coordinates, and the slider is a child, so its offset within
        // the group is taken off before asking about the handle.
        const Point inSlider(point.x - slider_->GetBounds().x1, point.y - slider_->GetBounds().y1);
        counts = slider_->HitsHandle(inSlider);
    }
    if (!counts && label_ != nullptr) {
        // The label is a sibling: compare in its own coordinates.
        const Point inLabel(point.x + GetFramePosition().x - label_->GetFramePosition().x,
                            point.y + GetFramePosition().y - label_->GetFramePosition().y);
        counts = inLabel.x >= 0 && inLabel.x <= label_->GetWidth() - 1 && inLabel.y >= 0 &&
                 inLabel.y <= label_->GetHeight() - 1;
    }
    if (!counts)
        return false;
    Menu* const menu = GetFrameContextMenu();
    if (menu == nullptr)
        return false;
    OpenContextMenu(point);
    return true;
}

void SliderGroup::OpenContextMenu(const Point& point)
{
    Menu* const menu = GetFrameContextMenu();
    // The menu belongs to the frame and is reused, so the items left by its last user are cleared
    // before new ones are added.
    menu->Clear();
    const auto item = [this, menu](const char* text, int command) {
        menu->AddTextItem(text).Connect(*this, [this, command] { RunContextCommand(command); });
    };
    item("Copy", kCopy);
    if (ClipboardOffersPaste())
        item("Paste", kPaste);
    item("Edit", kEdit);
    menu->ShowAt(this, point);
}

void SliderGroup::RunContextCommand(int command)
{
    const Win::WindowHandle owner = GetFrameNativeHandle();
    Controller::FloatParam* const param = GetParam();
    switch (command) {
    case kCopy: {
        const float value = param->GetValue();
        // Stored twice: as raw bytes, so that a copy between sliders keeps the exact float, and as
        // text with a precision of 5 for other programs.
        Util::SetClipboard(owner, clipboardFormat_, FloatClipboardBytes(value), NumberText(value, 5u));
        break;
    }
    case kPaste: {
        float value = 0.0f;
        // The group's own format wins over text because it carries the full float. If its bytes
        // cannot be read, the paste ends there without trying the text.
        if (Win::IsClipboardFormatAvailable(clipboardFormat_)) {
            std::vector<uint8_t> bytes;
            Util::GetClipboardData(owner, clipboardFormat_, bytes, kMaxPastedBytes);
            const std::optional<float> pasted = FloatFromClipboardBytes(bytes);
            if (!pasted)
                return;
            value = *pasted;
        } else {
            const std::optional<float> parsed = Util::GetClipboardText(owner, kMaxPastedCharacters).ToFloat();
            if (!parsed || std::isnan(*parsed))
                return;
            value = *parsed;
        }
        rememberedValue_ = param->GetValue();
        // Not clamped here: the parameter's own range (and its NaN rule) decides.
        ApplyValue(value);
        EmitUndoText();
        break;
    }
    case kEdit:
        // The menu is hidden first because the signal below leads to the inline entry, which runs
        // a nested message loop; the menu would otherwise stay up until the user finished typing.
        if (Menu* const menu = GetFrameContextMenu())
            menu->Hide();
        editRequested_.Emit();
        break;
    default:
        break;
    }
}

void SliderGroup::UpdateSliderPosition()
{
    if (slider_ == nullptr)
        return;
    const auto position = static_cast<unsigned int>(ValueToPosition(GetParam()->GetValue()));
    if (position == slider_->GetPosition())
        return;
    // Blocks the group's own slot until the function returns. Otherwise the move would call
    // OnSliderPositionChanged, which would replace the exact parameter value with the coarser one
    // its pixel stands for. Other listeners to the slider's position still hear the change.
    std::optional<ConnectionBlocker> blocker;
    if (sliderConnection_.IsConnected())
        blocker.emplace(sliderConnection_);
    slider_->SetPosition(position);
}

void SliderGroup::UpdateFillOrigin()
{
    if (slider_ == nullptr)
        return;
    // The group keeps the origin as a value and the slider as a position, so this must be run
    // again whenever the range, scale or track length changes. With no origin set, the slider's is
    // cleared.
    if (fillOrigin_)
        slider_->fillOrigin = checked_value<unsigned int>(static_cast<unsigned int>(ValueToPosition(*fillOrigin_)));
    else
        slider_->fillOrigin = checked_value<unsigned int>();
}

// Enumeration names come first, then override texts, then the number. The two kinds of missing
// text differ: an empty string blanks the readout, while no result at all makes UpdateReadoutText
// leave the old text standing.
std::optional<String> SliderGroup::MakeReadoutText(float value) const
{
    if (readoutEnumParam_ != nullptr) {
        const std::optional<unsigned int> index = EnumIndexOf(value);
        return index ? readoutEnumParam_->GetValueName(*index) : String();
    }
    if (minimumOverride_ && value == *minimumOverride_ && !minimumOverrideText_.IsEmpty())
        return minimumOverrideText_;
    if (maximumOverride_ && value == *maximumOverride_ && !maximumOverrideText_.IsEmpty())
        return maximumOverrideText_;
    if (readoutDecimals_ > static_cast<int>(kMaxReadoutDecimals))
        return std::nullopt;
    String text;
    if (!IsRatioType()) {
        int decimals = readoutDecimals_;
        if (autoAdjustDecimals_) {
            const value_range<float> range = GetValueRange();
            const float largest = std::max(std::fabs(range.minimum), std::fabs(range.maximum));
            // Repeated products in float, as the readout always did: they land just below the
            // powers of ten, which decides where a maximum of exactly 100 falls.
            float magnitude = 0.00001f;
            while (largest > magnitude)
                magnitude *= 10.0f;
            // Now the decade of the range's largest magnitude: for 0 to 50 the loop stops near 100
            // and this gives about 10. Then 20 gets no extra decimals, 3 gets one, 0.5 two, 0.05
            // three and 0.005 four.
            magnitude *= 0.1f;
            // The slight enlargement keeps a value sitting just under a power of ten through
            // rounding from being given one decimal more than the power itself.
            const float w = std::fabs(value) * 1.00001f;
            if (w < magnitude * 0.001f)
                decimals += 4;
            else if (w < magnitude * 0.01f)
                decimals += 3;
            else if (w < magnitude * 0.1f)
                decimals += 2;
            else if (w < magnitude)
                decimals += 1;
            // The cap applies to the sum of set and added decimals. Values that are practically
            // zero then drop to none, so that they do not show a row of zeros.
            decimals = std::min(decimals, maxAutoDecimals_);
            if (std::fabs(value) < 0.00001f)
                decimals = 0;
        }
        // Numbers whose rounded integer part is longer than the limit lose their decimals. The
        // minus sign counts as a character: with a limit of 3, both 1234 and -123 are shown
        // without decimals.
        if (digitsLimit_) {
            const String integer = String::Number(static_cast<long long>(RoundHalfAway(static_cast<double>(value))));
            if (static_cast<int>(integer.Bytes().size()) > *digitsLimit_)
                decimals = 0;
        }
        const float shown = readoutScale_ != 1.0f ? value * readoutScale_ : value;
        text = String("%1").Arg(shown, std::max(0, decimals));
    } else if (value >= 1.0f) {
        text = String("%1").Arg(value, ReadoutDecimals());
    } else {
        // Ratios below one are shown as their inverse in parentheses, which SetValueFromText reads
        // back: 0.25 with one decimal is "(4.0)".
        text = String("(%1)").Arg(1.0f / value, ReadoutDecimals());
    }
    // A small negative value such as -0.04 rounds to this text at one decimal; the sign would mean
    // nothing to the user.
    if (text == String("-0.0"))
        text = String("0.0");
    return text;
}

void SliderGroup::UpdateReadoutText()
{
    if (slider_ == nullptr)
        return;
    const float value = GetParam()->GetValue();
    if (inlineEditPrecision_) {
        const std::optional<unsigned> precision =
            *inlineEditPrecision_ == kNoPrecision ? std::nullopt : std::optional<unsigned>(*inlineEditPrecision_);
        slider_->inlineEditMeasuringText = checked_value<String>(NumberText(value, precision));
    }
    const std::optional<String> text = MakeReadoutText(value);
    if (!text)
        return;
    slider_->SetReadoutText(*text);
    // Set after the numeric measuring text above so that it replaces it: with an enumeration the
    // entry is measured by the name on display, not by the index.
    if (readoutEnumParam_ != nullptr)
        slider_->inlineEditMeasuringText = checked_value<String>(*text);
}

void SliderGroup::SetReadoutVisible(bool visible)
{
    if (slider_ != nullptr && slider_->GetReadout() != nullptr)
        slider_->GetReadout()->SetVisible(visible);
}

// The base call comes first and does not depend on a slider, so accessibility listeners are told
// even before one exists.
void SliderGroup::OnParamValueChanged(float value)
{
    SliderGroupBase::OnParamValueChanged(value);
    if (slider_ == nullptr)
        return;
    UpdateSliderPosition();
    UpdateFillOrigin();
    UpdateReadoutText();
}

// Wires a slider to the group and expects slider_ to be set. It should run once per slider, as a
// second run would connect each slot twice and apply every action twice.
void SliderGroup::ConnectSlider()
{
    Slider* const slider = slider_;
    slider->FocusGained.Connect(*this, [this] { focusIn_.Emit(); });
    slider->FocusLost.Connect(*this, [this] { focusOut_.Emit(); });
    slider->Pressed.Connect(*this, [this] { RememberValue(); });
    // This one connection is kept because UpdateSliderPosition needs it in order to block it while
    // the group itself moves the handle.
    sliderConnection_ =
        slider->PositionChanged.Connect(*this, [this](unsigned int position) { OnSliderPositionChanged(position); });
    slider->DragDelta.Connect(*this, [this](unsigned int start, int delta) { StepFromPosition(start, delta); });
    slider->UserPositionChanged.Connect(*this, [this](unsigned int position) { OnSliderPositionPicked(position); });
    slider->MouseReleased.Connect(*this, [this] { CommitIfChanged(); });
    slider->TextEntered.Connect(*this, [this](const String& text) { SetValueFromText(text); });
    slider->DoubleClicked.Connect(*this, [this] { ResetToDefault(); });
    slider->AltClicked.Connect(*this, [this] { ResetToDefault(); });
    slider->Captured.Connect(*this, [this] { BeginEdit(); });
    slider->InteractionEnded.Connect(*this, [this] { EndEdit(); });
    slider->KeyStep.Connect(
        *this, [this](bool increase, checked_value<unsigned int> step, bool) { AdjustByKey(increase, step); });
    slider->KeyReleased.Connect(*this, [this] { EndKeyAdjust(); });
    slider->MouseActivity.Connect(*this, [this] { dragging_.Emit(); });
    // Tracked by the slider and not by the group, since the slot uses the slider pointer and must
    // end with it.
    editRequested_.Connect(*slider, [slider] { slider->EditReadoutInline(); });
    FollowSliderFixedSize();
}

// The group takes over the slider's size in each direction the slider fixes; the other direction
// is left as it is.
void SliderGroup::FollowSliderFixedSize()
{
    if (slider_ == nullptr)
        return;
    if (slider_->IsFixedHeight()) {
        if (GetHeight() != slider_->GetHeight())
            ResizeHeight(slider_->GetHeight());
        SetHeight(slider_->GetHeight());
    }
    if (slider_->IsFixedWidth()) {
        if (GetWidth() != slider_->GetWidth())
            ResizeWidth(slider_->GetWidth());
        SetWidth(slider_->GetWidth());
    }
}

void SliderGroup::UpdateLabelVisibility()
{
    // The labels are not children of the group, so showing or hiding the group does not reach them
    // and they have to follow by hand.
    for (Text* label : {label_, secondLabel_, unitLabel_}) {
        if (label != nullptr)
            label->SetVisible(IsVisible());
    }
}

void SliderGroup::OnShow()
{
    UpdateLabelVisibility();
    if (slider_ != nullptr)
        slider_->Show();
}

void SliderGroup::OnHide()
{
    UpdateLabelVisibility();
    if (slider_ != nullptr)
        slider_->Hide();
}

void SliderGroup::OnEnabledChanged(bool enabled)
{
    for (Text* label : {label_, secondLabel_, unitLabel_}) {
        if (label == nullptr)
            continue;
        label->SetEnabled(enabled);
        for (Window* child : label->GetChildren())
            child->SetEnabled(enabled);
    }
    // The slider decides how far a disabled group fades, 120 out of 255 for the base slider.
    // Without a slider the group stays opaque.
    const uint8_t alpha = enabled || slider_ == nullptr ? 255 : slider_->GetDisabledAlpha();
    if (alpha != GetSubtreeAlpha())
        SetSubtreeAlpha(alpha);
    if (slider_ != nullptr)
        slider_->SetEnabled(enabled);
}

void SliderGroup::OnColorChanged()
{
    const uint32_t color = GetColor();
    for (Window* window :
         {static_cast<Window*>(label_), static_cast<Window*>(secondLabel_), static_cast<Window*>(slider_)}) {
        if (window != nullptr)
            window->SetColorProperty(color);
    }
}

void SliderGroup::OnAlphaChanged(uint8_t, int)
{
    // Passes on the group's own property and ignores the two arguments, which tell of inherited
    // alpha.
    const unsigned int alpha = GetUIntProperty("Alpha").value_or(255u);
    for (Window* window :
         {static_cast<Window*>(label_), static_cast<Window*>(secondLabel_), static_cast<Window*>(slider_)}) {
        if (window != nullptr)
            window->SetUIntProperty("Alpha", alpha);
    }
}

void SliderGroup::Layout()
{
    if (unitLabel_ == nullptr)
        return;
    const Rect& bounds = GetBounds();
    unitLabel_->SetPosition(bounds.x2 + 1 + unitLabelOffsetX_, bounds.y2 + 1 + unitLabelOffsetY_);
}

// Expects slider_, label_ and unitLabel_ to exist; only the second label is optional. The slider
// is placed in the group's coordinates, starting at 0, while the labels lie beside the group and
// are placed from its bounds.
void SliderGroup::LayoutSliderAndLabels()
{
    const int w = GetWidth();
    const int h = GetHeight();
    const Rect& bounds = GetBounds();
    slider_->SetBounds(0, 0, w, h);
    slider_->PlaceReadout();
    if (slider_->IsVertical()) {
        label_->SetPosition(bounds.x1 + w / 2 - label_->GetWidth() / 2 + labelOffsetX_, bounds.y1 + labelOffsetY_);
        // The second line starts two pixels above the first label's lower edge, which closes up
        // the gap between the lines. It needs the first label's final place, so the order matters.
        if (secondLabel_ != nullptr)
            secondLabel_->SetPosition(bounds.x1 + w / 2 - secondLabel_->GetWidth() / 2 + labelOffsetX_,
                                      label_->GetBounds().y2 - 2);
        unitLabel_->SetPosition(bounds.x1 + unitLabelOffsetX_ + w / 2 - unitLabel_->GetWidth() / 2,
                                bounds.y2 + 1 + unitLabelOffsetY_);
    } else {
        int top = bounds.y1 + h / 2 + labelOffsetY_ - label_->GetHeight() / 2;
        // Two lines are centred as a pair. With labels 14 high and no offset, the first starts 7 +
        // 5 = 12 above the middle and ends about 2 below it, where the second line, starting at
        // the middle, slightly overlaps it.
        if (secondLabel_ != nullptr)
            top -= label_->GetHeight() / 2 - 2;
        label_->SetPosition(bounds.x1 + labelOffsetX_, top);
        if (secondLabel_ != nullptr)
            secondLabel_->SetPosition(label_->GetBounds().x1 + label_->GetWidth() / 2 - secondLabel_->GetWidth() / 2,
                                      bounds.y1 + h / 2 + labelOffsetY_);
        unitLabel_->SetPosition(bounds.x2 + 1 + unitLabelOffsetX_,
                                bounds.y1 + h / 2 + unitLabelOffsetY_ - unitLabel_->GetHeight() / 2);
    }
    // The new bounds may have changed the track length and with it the slider's range, so the
    // handle and fill origin are worked out again from the values.
    UpdateSliderPosition();
    UpdateFillOrigin();
}

void SliderGroup::ApplyLabelColor()
{
    const uint32_t color = GetUIntProperty(kLabelColor).value_or(labelColor_);
    // Compared with the last colour applied, not with the labels' present colour, so a label
    // recoloured by other means is not set back by this call.
    if (color == labelColor_)
        return;
    labelColor_ = color;
    for (Text* label : {label_, secondLabel_}) {
        if (label != nullptr)
            label->SetColorProperty(color);
    }
    InvalidateWhole();
}

void SliderGroup::SetUnitLabelText(const String& text)
{
    if (unitLabel_ == nullptr)
        return;
    unitLabel_->SetText(text);
    InvalidateWhole();
}

void SliderGroup::SetUnitLabelOffset(int x)
{
    // The offsets are set through the properties, whose reactions update the members and lay out
    // again. The test avoids that work when nothing would change.
    if (GetIntProperty(kUnitLabelXOffset) == x && GetIntProperty(kUnitLabelYOffset) == 0)
        return;
    SetIntProperty(kUnitLabelXOffset, x);
    SetIntProperty(kUnitLabelYOffset, 0);
}

void SliderGroup::SetLabelOffset()
{
    if (GetIntProperty(kLabelXOffset) == -133 && GetIntProperty(kLabelYOffset) == 1)
        return;
    SetIntProperty(kLabelXOffset, -133);
    SetIntProperty(kLabelYOffset, 1);
}

void SliderGroup::OnLabelFontChanged()
{
    const auto font = GetTypedProperty<DefaultFont>(kLabelFont);
    if (!font)
        return;
    for (Text* label : {label_, secondLabel_}) {
        // Labels already in this font are left out, so their size is not worked out again. After a
        // real change the label has to be resized to fit its text.
        if (label == nullptr || label->GetFontId() == static_cast<unsigned int>(*font))
            continue;
        label->SetFont(static_cast<unsigned int>(*font));
        label->AutoSize(false);
        label->InvalidateWhole();
    }
    InvalidateWhole();
}

void SliderGroup::OnUnitLabelFontChanged()
{
    const auto font = GetTypedProperty<DefaultFont>(kUnitLabelFont);
    if (!font || unitLabel_ == nullptr || unitLabel_->GetFontId() == static_cast<unsigned int>(*font))
        return;
    unitLabel_->SetFont(static_cast<unsigned int>(*font));
    unitLabel_->AutoSize(false);
    unitLabel_->InvalidateWhole();
    InvalidateWhole();
}

void SliderGroup::OnReadoutOffsetChanged()
{
    if (slider_ == nullptr)
        return;
    // Both offsets are read whichever of the two properties changed. The slider's current offsets
    // serve as the fallback.
    slider_->readoutOffsetX = GetIntProperty(kReadoutXOffset).value_or(slider_->readoutOffsetX);
    slider_->readoutOffsetY = GetIntProperty(kReadoutYOffset).value_or(slider_->readoutOffsetY);
    if (slider_->IsVertical())
        slider_->PlaceReadoutVertical();
    else
        slider_->PlaceReadoutHorizontal();
}

void SliderGroup::OnOrientationChanged()
{
    if (slider_ != nullptr) {
        // The slider is turned, resized and laid out before the group, because the group then
        // takes its fixed size from the slider. Doing it the other way round would copy the
        // extents of the old orientation.
        slider_->SetOrientation(static_cast<int>(GetTypedProperty<Orientation>(kOrientation).value_or(kHorizontal)));
        slider_->Hook();
        slider_->RestoreLayoutSize();
        slider_->Layout();
    }
    FollowSliderFixedSize();
    RestoreLayoutSize();
    Layout();
}

void SliderGroup::OnReadoutEnumControllerChanged()
{
    const String path = GetStringProperty(kReadoutEnumController).value_or(String(""));
    Controller::KeyValueCoding* const keys = GetFrameKeys();
    // An empty path, a frame without keys or a path that finds nothing all give null, which
    // returns the readout to numbers. The pointer is not owned by the group.
    readoutEnumParam_ = !path.IsEmpty() && keys != nullptr
                            ? Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(keys, path)
                            : nullptr;
    UpdateReadoutText();
}

void SliderGroup::OnUnitLabelColorChanged()
{
    if (unitLabel_ == nullptr)
        return;
    unitLabel_->SetColorProperty(GetUIntProperty(kUnitLabelColor).value_or(0u));
    InvalidateWhole();
}

// Splits at the first line feed: "Attack\nTime" gives "Attack" and "Time", and any further line
// feeds stay in the second part. The callback is used only when there is no second label yet, and
// the group deletes what it returns.
void SliderGroup::SplitLabelTextOntoLabels(const std::function<Text*(const String& rest)>& makeSecond)
{
    const String whole = GetLabelText();
    const std::string& text = whole.Bytes();
    const size_t feed = text.find('\n');
    if (feed == std::string::npos) {
        label_->SetText(whole);
        // A text back on one line removes the second label altogether; clearing the pointer lets a
        // later two-line text create it anew.
        delete secondLabel_;
        secondLabel_ = nullptr;
        return;
    }
    label_->SetText(String(text.substr(0, feed)));
    // A line feed at the very end gives an empty second line, and the second label is still kept
    // or created for it.
    const String rest = feed + 1 < text.size() ? String(text.substr(feed + 1)) : String();
    if (secondLabel_ == nullptr)
        secondLabel_ = makeSecond(rest);
    else
        secondLabel_->SetText(rest);
}

}  // namespace UI
