#include "ui/controls/Knob.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "QxBase/Util/Clipboard.h"
#include "platform/system/Clipboard.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/FloatClipboard.h"
#include "ui/controls/Menu.h"
#include "ui/controls/Slider.h"
#include "ui/controls/SliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/AGGRenderHelper.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

namespace {

constexpr uint32_t kRightButton = FrameCodes::kRightButton;
constexpr uint32_t kCtrl = FrameCodes::kCtrl;
constexpr uint32_t kShift = FrameCodes::kShift;
constexpr uint32_t kPageUp = 0x21;
constexpr uint32_t kPageDown = 0x22;
constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDown = 0x28;
// What the clipboard may hand over: a value is 4 bytes, a typed number a few characters.
constexpr uint32_t kMaxPastedBytes = 10000;
constexpr uint32_t kMaxPastedCharacters = 1000;
// The gap between readout and unit text unless the readout spacing is set.
constexpr int kDefaultReadoutGap = 3;

// A reversed range clamps to its minimum, as the parameters' ranges do.
template <typename T>
T ClampInto(T value, T minimum, T maximum)
{
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

uint8_t ScaledAlpha(uint32_t color, uint8_t alpha)
{
    return static_cast<uint8_t>(std::lround(static_cast<double>(color >> 24) * alpha / 255.0));
}

Win::WindowHandle OwnerHandle(const Window& window)
{
    return window.GetFrameNativeHandle();
}

}  // namespace

Knob::Knob(Frame* frame, Window* parent, const String& name, const String& labelText)
    : Window(frame, parent, name), ParamView<float>(this, nullptr), labelText_(labelText)
{
    clipboardFormat_ = RegisterFloatClipboardFormat(kClipboardFormatName);
    rememberedValue_ = GetParam()->GetValue();
    const auto makeText = [this, frame](const char* suffix) {
        auto* text =
            new Text(frame, this, GetName() + String(suffix), String(""), std::nullopt, 4, std::nullopt, 0xFFFFFFFFu);
        text->SetAutoSize(true);
        return text;
    };
    readout_ = makeText(" Readout Text");
    label_ = makeText(" Label");
    unit_ = makeText(" Unit");
    readout_->GetDoubleClickSignal().Connect(*this, [this] { EditValueInline(); });
    label_->SetText(labelText_);
    NotifyParamChanged();

    if (Canvas* canvas = GetCanvas())
        RegisterScaleTypePropertyType(canvas->GetPropertyTypeRegistry());
    const auto connect = [this](const PropertyHandle& handle, auto reaction) {
        if (Signal<>* signal = GetAddedPropertySignal(handle))
            signal->Connect(*this, reaction);
    };
    connect(AddTypedProperty(kScaleType, kScaleTypeTypeName, SliderScaleType::Linear), [this] {
        scaleType_ = GetTypedProperty<SliderScaleType>(kScaleType).value_or(scaleType_);
        SyncPositionFromValue();
    });
    connect(AddBoolProperty(kLeadingPlus, "Bool", false), [this] {
        leadingPlus_ = GetBoolProperty(kLeadingPlus).value_or(leadingPlus_);
        SyncPositionFromValue();
    });
    connect(AddFloatProperty(kMouseSensitivity, "Float", 1.0f),
            [this] { mouseSensitivity_ = GetFloatProperty(kMouseSensitivity).value_or(mouseSensitivity_); });
    connect(AddFloatProperty(kWheelSensitivity, "Float", 1.0f),
            [this] { wheelSensitivity_ = GetFloatProperty(kWheelSensitivity).value_or(wheelSensitivity_); });
    connect(AddBoolProperty(kShowReadout, "Bool", true), [this] {
        const bool show = GetBoolProperty(kShowReadout).value_or(true);
        for (Text* text : {label_, unit_, readout_})
            text->SetVisible(show);
    });
    SetDesignerMode(0);
    Native::AnnounceControl(this);
}

Knob::~Knob() = default;

// Position and value.

value_range<float> Knob::GetValueRange() const
{
    return customRange_ ? *customRange_ : GetParam()->GetRange();
}

float Knob::PositionToValue(int position) const
{
    const int clamped = ClampInto(position, minimumPosition_, maximumPosition_);
    // The curves depend on the place inside the grid only: a grid reaching below 0 is moved up.
    const int64_t shift = minimumPosition_ < 0 ? -static_cast<int64_t>(minimumPosition_) : 0;
    const auto at = [shift](int p) { return static_cast<unsigned int>(p + shift); };
    return ScalePositionToValue(scaleType_, at(clamped), ratioParameter_,
                                value_range<unsigned int>(at(minimumPosition_), at(maximumPosition_)), GetValueRange());
}

int Knob::ValueToPosition(float value) const
{
    const int32_t position = ScaleValueToPositionPrecise(
        scaleType_, value, ratioParameter_, value_range<int32_t>(minimumPosition_, maximumPosition_), GetValueRange());
    return ClampInto(position, minimumPosition_, maximumPosition_);
}

void Knob::SetPositionRange(int minimum, int maximum)
{
    minimumPosition_ = minimum;
    maximumPosition_ = maximum;
    SyncPositionFromValue();
}

void Knob::SetCustomValueRange(std::optional<value_range<float>> range)
{
    customRange_ = range;
    SyncPositionFromValue();
}

void Knob::SetRatioParameter(float ratio)
{
    ratioParameter_ = ratio;
    SyncPositionFromValue();
}

void Knob::ChangePosition(int position)
{
    if (position != position_)
        ApplyPosition(position);
}

void Knob::ApplyPosition(int position)
{
    const int clamped = ClampInto(position, minimumPosition_, maximumPosition_);
    GetParam()->SetValue(AdjustValue(PositionToValue(clamped)));
    if (!directPosition_ || !dragging_)
        return;
    UpdateReadout();
    if (clamped != position_) {
        position_ = clamped;
        positionChanged.Emit(position_);
        InvalidateWhole();
    }
}

void Knob::SyncPositionFromValue()
{
    const int position = ValueToPosition(GetParam()->GetValue());
    UpdateReadout();
    if (position != position_) {
        position_ = position;
        positionChanged.Emit(position_);
        InvalidateWhole();
    }
}

void Knob::OnParamValueChanged(float)
{
    if (directPosition_ && dragging_)
        return;
    SyncPositionFromValue();
}

void Knob::SetPosition(float delta, int base)
{
    const float target = static_cast<float>(base) + delta;
    const int rounded = static_cast<int>(target + (target < 0.0f ? -0.5f : 0.5f));
    const int position = ClampInto(rounded, minimumPosition_, maximumPosition_);
    if (position == position_)
        return;
    ApplyPosition(position);
    userStep.Emit(position);
}

void Knob::SetValue(float value)
{
    GetParam()->SetValue(AdjustValue(value));
}

float Knob::GetDefaultValue() const
{
    return customDefault_ ? *customDefault_ : GetParam()->GetDefault();
}

float Knob::PositionSpan() const
{
    if (maximumPosition_ < minimumPosition_)
        return 0.0f;
    return static_cast<float>(static_cast<int64_t>(maximumPosition_) - minimumPosition_ + 1);
}

float Knob::GetIndicatorAngle() const
{
    if (maximumPosition_ == minimumPosition_)
        return startAngle_;
    const float share = static_cast<float>(position_ - minimumPosition_) /
                        static_cast<float>(static_cast<int64_t>(maximumPosition_) - minimumPosition_);
    return startAngle_ + share * (endAngle_ - startAngle_);
}

void Knob::SetColors(uint32_t indicator, uint32_t ring, uint32_t body)
{
    indicatorColor_ = indicator;
    ringColor_ = ring;
    bodyColor_ = body;
    InvalidateWhole();
}

// Readout and layout.

void Knob::SetLabelText(const String& text)
{
    labelText_ = text;
    label_->SetText(text);
    Layout();
}

void Knob::SetReadoutText(const String& text)
{
    if (text == readoutOverride_)
        return;
    readoutOverride_ = text;
    UpdateReadout();
}

void Knob::SetReadoutSpacing(int spacing)
{
    readoutSpacing_ = spacing;
}

String Knob::FormatValue(float value) const
{
    const std::optional<unsigned> decimals =
        readoutDecimals_ < 0 ? std::nullopt : std::optional<unsigned>(static_cast<unsigned>(readoutDecimals_));
    String text = String("%1").Arg(String::Number(static_cast<double>(value), decimals));
    if (text == "-0")
        return String("0");
    return text;
}

void Knob::UpdateReadout()
{
    const int32_t widthBefore = readout_->GetWidth();
    if (!readoutOverride_.IsEmpty()) {
        readout_->SetText(readoutOverride_);
    } else {
        const float value = GetParam()->GetValue();
        String text = FormatValue(value);
        if (leadingPlus_ && value > 0.0f && text != "0")
            text = String("+") + text;
        readout_->SetText(text);
    }
    if (readout_->GetWidth() != widthBefore)
        Layout();
}

void Knob::Layout()
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int gap = readoutSpacing_ ? *readoutSpacing_ : kDefaultReadoutGap;
    const int32_t unitX = width - unit_->GetWidth() - 2;
    unit_->SetPosition(unitX, 3);
    readout_->SetPosition(unitX - readout_->GetWidth() - gap, 3);
    const int32_t radius = std::min(static_cast<int32_t>(width / 2.5), static_cast<int32_t>(height / 2.5));
    const int32_t labelX = static_cast<int32_t>((width - 2 * radius - label_->GetWidth()) * 0.5) + 2 * radius;
    label_->SetPosition(labelX, height - label_->GetHeight() - 2);
}

void Knob::Paint(DrawContext& dc)
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const float radius =
        static_cast<float>(std::min(static_cast<int32_t>(width / 2.5), static_cast<int32_t>(height / 2.5)));
    const float halfWidth = static_cast<float>(width / 2);
    const float halfHeight = static_cast<float>(height / 2);
    const float cx = static_cast<float>((width / 2) / 2);
    const float cy = halfHeight;
    const float angle = GetIndicatorAngle();
    const uint8_t alpha = GetEffectiveAlpha();
    const auto color = [alpha](uint32_t argb) {
        return AGGColor((argb & 0x00FFFFFFu) | (static_cast<uint32_t>(ScaledAlpha(argb, alpha)) << 24));
    };
    AGGPainter painter("Knob renderer", dc);
    if (painter.renderHelper) {
        AGGRenderHelperRGBA& helper = *painter.renderHelper;
        helper.FillCircle(cx, cy, radius, color(bodyColor_));
        helper.StrokeCircle(cx, cy, 1.5f, radius, 1.0f, color(ringColor_));
        const float dotRadius = 0.5f * static_cast<float>(std::min(width / 6, height / 6));
        helper.FillCircle(halfWidth * 0.5f + std::cos(angle) * 0.65f * radius,
                          halfHeight - std::sin(angle) * 0.65f * radius, dotRadius, color(indicatorColor_));
    }
    Window::Paint(dc);
}

void Knob::OnEnabledChanged(bool enabled)
{
    // Dims the knob and its texts through the alpha chain; the own alpha stays.
    SetSubtreeAlpha(enabled ? 255 : kDisabledAlpha);
}

// Mouse.

void Knob::BeginDrag(const Point& point)
{
    CaptureMouse();
    BeginParamChange();
    RequestFocus();
    rememberedValue_ = GetParam()->GetValue();
    lastPoint_ = point;
    dragging_ = true;
    positionAtLastMove_ = position_;
    positionAtPress_ = position_;
    dragStarted.Emit();
}

bool Knob::OnLeftDown(const Point& point, uint32_t)
{
    Frame* const frame = GetFrame();
    if (frame == nullptr)
        return true;
    Controller::FloatParam* const param = GetParam();
    if (Native::IsShiftDown()) {
        const float before = param->GetValue();
        SetValue(rememberedValue_);
        rememberedValue_ = before;
        EmitUndoText();
        return true;
    }
    if (Native::IsAltDown()) {
        rememberedValue_ = param->GetValue();
        param->SetValue(GetDefaultValue());
        EmitUndoText();
        resetByAltClick.Emit();
        return true;
    }
    BeginDrag(point);
    return true;
}

bool Knob::OnMouseMove(const Point& point, uint32_t modifiers)
{
    if (!HasMouseCapture())
        return false;
    if ((modifiers & kRightButton) != 0)
        return true;
    float delta = static_cast<float>(lastPoint_.y - point.y) * 0.01f * PositionSpan() * mouseSensitivity_;
    if ((modifiers & kCtrl) != 0)
        delta *= 0.1f;
    SetPosition(delta, positionAtLastMove_);
    lastPoint_ = point;
    positionAtLastMove_ = position_;
    return true;
}

bool Knob::OnLeftUp(const Point&, uint32_t)
{
    if (!HasMouseCapture())
        return true;
    ReleaseMouse();
    EndParamChange();
    dragging_ = false;
    lastPoint_ = Point();
    dragEnded.Emit();
    if (position_ != positionAtPress_)
        EmitUndoText();
    return true;
}

bool Knob::OnLeftDoubleClick(const Point& point, uint32_t modifiers)
{
    if (Native::IsShiftDown())
        return OnLeftDown(point, modifiers);
    GetParam()->SetValue(GetDefaultValue());
    EmitUndoText();
    return true;
}

bool Knob::OnRightDown(const Point&, uint32_t)
{
    if (!HasMouseCapture())
        CaptureMouse();
    InvalidateWhole();
    return true;
}

bool Knob::OnRightUp(const Point&, uint32_t)
{
    if (!HasMouseCapture())
        return true;
    ReleaseMouse();
    InvalidateWhole();
    rightClicked.Emit();
    return true;
}

bool Knob::OnMouseWheelDelta(const Point&, int delta, uint32_t modifiers)
{
    SetPosition(WheelStep(delta, modifiers, wheelSensitivity_), position_);
    EmitUndoText();
    return true;
}

float Knob::WheelStep(int delta, uint32_t modifiers, float sensitivity) const
{
    float step =
        PositionSpan() * 0.025f * wheelFactor_ * static_cast<float>(delta) / FrameCodes::kWheelNotch * sensitivity;
    if ((modifiers & kShift) != 0)
        step *= modifierFactor_;
    if ((modifiers & kCtrl) != 0)
        step /= modifierFactor_;
    return step;
}

// Keys.

float Knob::KeyStep(uint32_t modifiers) const
{
    float step = fixedKeyStep_ ? *fixedKeyStep_ : PositionSpan() * 0.01f;
    if ((modifiers & kShift) != 0)
        step *= modifierFactor_;
    if ((modifiers & kCtrl) != 0)
        step /= modifierFactor_;
    return step;
}

bool Knob::StepByKey(uint32_t key, float step)
{
    switch (key) {
    case kPageUp:
        SetPosition(step * modifierFactor_, position_);
        return true;
    case kPageDown:
        SetPosition(-step * modifierFactor_, position_);
        return true;
    case kEnd:
        ApplyPosition(minimumPosition_);
        return true;
    case kHome:
        ApplyPosition(maximumPosition_);
        return true;
    case kUp:
    case kRight:
        SetPosition(step, position_);
        return true;
    case kLeft:
    case kDown:
        SetPosition(-step, position_);
        return true;
    default:
        return false;
    }
}

void Knob::BeginKeyGesture()
{
    if (keyGesture_)
        return;
    BeginParamChange();
    keyGesture_ = true;
}

bool Knob::OnKeyDown(uint32_t key, uint32_t modifiers, bool)
{
    const float step = KeyStep(modifiers);
    if (!keyGesture_)
        positionAtFirstKey_ = position_;
    if (key < kPageUp || key > kDown)
        return false;
    // The gesture opens before the first step, so that the host sees the keys until the release as
    // one change rather than a lone first step and a gesture after it.
    BeginKeyGesture();
    StepByKey(key, step);
    return true;
}

bool Knob::OnKeyUp(uint32_t, uint32_t)
{
    if (keyGesture_) {
        keyGesture_ = false;
        EndParamChange();
        if (position_ != positionAtFirstKey_)
            EmitUndoText();
    }
    return true;
}

// Typed and pasted values.

Rect Knob::GetReadoutEditRect() const
{
    const Rect& readout = readout_->GetBounds();
    const int32_t centre = (readout.x1 + readout.x2) / 2;
    const int32_t left = centre - static_cast<int32_t>(readoutWidth_ / 2);
    return Rect(left, left + static_cast<int32_t>(readoutWidth_) - 1, readout.y1, readout.y2);
}

std::optional<float> Knob::ParseValueText(const String& text) const
{
    return text.ToFloat();
}

void Knob::SetUserValue(float value)
{
    rememberedValue_ = GetParam()->GetValue();
    SetValue(value);
    EmitUndoText();
}

void Knob::EditValueInline()
{
    Frame* const frame = GetFrame();
    if (frame == nullptr)
        return;
    const Rect edit = GetReadoutEditRect();
    const Point centre = GetFramePosition() + Point((edit.x1 + edit.x2) / 2, (edit.y1 + edit.y2) / 2);
    String text = readout_->GetText();
    const WindowRef self(this);
    const bool accepted =
        EditTextInline(centre, text, static_cast<int32_t>(readoutWidth_), RefusedNumberEntryCharacters(), 0);
    // The entry ran a message loop: anything may have gone meanwhile.
    if (!self)
        return;
    if (!accepted) {
        RequestFocus();
        return;
    }
    const std::optional<float> parsed = ParseValueText(text.Trimmed().ToLower());
    if (!parsed)
        return;
    const value_range<float> range = GetValueRange();
    SetUserValue(ClampInto(*parsed, range.minimum, range.maximum));
    if (self)
        RequestFocus();
}

String Knob::FormatClipboardValue(float value) const
{
    return String("%1").Arg(String::Number(static_cast<double>(value), 5u));
}

void Knob::HandleValueCommand(int command)
{
    const Win::WindowHandle owner = OwnerHandle(*this);
    switch (command) {
    case kCopy: {
        const float value = GetParam()->GetValue();
        Util::SetClipboard(owner, clipboardFormat_, FloatClipboardBytes(value), FormatClipboardValue(value));
        break;
    }
    case kPaste: {
        std::optional<float> pasted;
        if (Win::IsClipboardFormatAvailable(clipboardFormat_)) {
            std::vector<uint8_t> bytes;
            Util::GetClipboardData(owner, clipboardFormat_, bytes, kMaxPastedBytes);
            pasted = FloatFromClipboardBytes(bytes);
        } else {
            pasted = ParseValueText(Util::GetClipboardText(owner, kMaxPastedCharacters));
        }
        // Not clamped here: the parameter's own range (and its NaN rule) decides.
        if (pasted)
            SetUserValue(*pasted);
        break;
    }
    case kEdit: {
        // The window the frame keeps for this is its shared context menu, from which the command
        // comes; without one there is nothing to edit from.
        Menu* const menu = GetFrameContextMenu();
        if (menu == nullptr)
            return;
        menu->Hide();
        EditValueInline();
        break;
    }
    default:
        break;
    }
}

void Knob::EmitUndoText()
{
    const String prefix = GetStringProperty("UndoPrefix").value_or(String(""));
    if (prefix.IsEmpty())
        return;
    const String valueText = readout_->IsVisible() ? readout_->GetText() : FormatValue(GetParam()->GetValue());
    String text =
        String("%1: %2%3").Arg(prefix).Arg(valueText).Arg(GetStringProperty("UndoUnits").value_or(String("")));
    GetUndoTextSignal().Emit(text);
}

}  // namespace UI
