#include "ui/controls/ScrubText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "QxBase/Util/Clipboard.h"
#include "platform/system/Clipboard.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/FloatClipboard.h"
#include "ui/controls/Menu.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowRef.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"

namespace UI {

namespace {

constexpr int kKeyF2 = Win::VK_F1 + 1;
// Keypad Enter, told from Return by the extended-key bit.
constexpr int kKeyKeypadEnter = 4096;
// The pointer must leave this many pixels around the press before the press point is forgotten.
constexpr int32_t kPressSlack = 2;
constexpr uint8_t kDisabledTextAlpha = 136;
// Magnitudes below this are zero to the reader.
constexpr float kTinyMagnitude = 1e-5f;
// Beyond any float range: bounds the search for the power of ten above an infinite range.
constexpr int kLargestExponent = 39;
// The clipboard's text is read up to this many characters; a number is far shorter.
constexpr uint32_t kClipboardTextLimit = 256;
constexpr uint32_t kClipboardDataLimit = 64;

String UndoProperty(const Window& window, const char* name)
{
    return window.GetStringProperty(name).value_or(String(""));
}

// Clamped into the range; an empty range (maximum below minimum) gives its minimum.
float ClampTo(float v, const value_range<float>& range)
{
    return std::max(range.minimum, std::min(v, range.maximum));
}

// The linear map of v from [a0, a1] onto [b0, b1]; b0 for an empty source.
double MapLinear(double v, double a0, double a1, double b0, double b1)
{
    return a1 == a0 ? b0 : b0 + (v - a0) / (a1 - a0) * (b1 - b0);
}

}  // namespace

ScrubText::ScrubText(Frame* frame, Window* parent, const String& name, Controller::FloatParam* param)
    : Window(frame, parent, name), ParamView<float>(this, param)
{
    clipboardFormat_ = RegisterFloatClipboardFormat(kClipboardFormatName);
    RegisterProperties();
    NotifyParamChanged();
    ResizeHeight(14);
    ResizeWidth(30);
}

ScrubText::~ScrubText() = default;

void ScrubText::RegisterProperties()
{
    if (Canvas* canvas = GetCanvas())
        RegisterCaselessEnumType<TextJustification>(canvas->GetPropertyTypeRegistry(), kJustificationTypeName,
                                                    {"Left", "Center", "Right"});
    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, handler);
    };
    AddFloatProperty(kWheelDeltaMultiplier, "Float", 1.0f);
    connect(AddUIntProperty(kInlineEditDecimalPrecision, "UInt", 0u),
            [this] { inlineEditPrecision_ = GetUIntProperty(kInlineEditDecimalPrecision); });
    connect(AddTypedProperty(kDecimalPrecision, "Checked Int", checked_value<int>()), [this] {
        UpdateText();
        InvalidateWhole();
    });
    connect(AddBoolProperty(kRatioControl, "Bool", false),
            [this] { ratio_ = GetBoolProperty(kRatioControl).value_or(false); });
    AddStringProperty(kRatioSuffix, "String", String(""));
    AddUIntProperty(kReadoutYOffset, "UInt", 0u);
    connect(AddTypedProperty(kTextJustification, kJustificationTypeName, TextJustification::Left), [this] {
        justification_ = GetTypedProperty<TextJustification>(kTextJustification).value_or(TextJustification::Left);
    });
    AddTypedProperty(kKeyboardDelta, "Checked Float", checked_value<float>());
    connect(AddBoolProperty(kShowLeadingZeros, "Bool", true), [this] { UpdateText(); });
    // A style sheet may have given these a value at registration.
    ratio_ = GetBoolProperty(kRatioControl).value_or(false);
    justification_ = GetTypedProperty<TextJustification>(kTextJustification).value_or(TextJustification::Left);
}

void ScrubText::OnParamReplaced()
{
    const value_range<float> range = GetParam()->GetRange();
    if (range.IsEmpty()) {
        dragSensitivity_ = 0.001f;
    } else {
        const float size = range.maximum - range.minimum + 1.0f;
        dragSensitivity_ = size >= 1000.0f ? 10.0f
                           : size >= 50.0f ? 1.0f
                           : size >= 5.0f  ? 0.1f
                           : size >= 0.5f  ? 0.01f
                                           : 0.001f;
    }
    UpdateText();
}

void ScrubText::OnParamValueChanged(float)
{
    UpdateText();
    InvalidateWhole();
}

void ScrubText::SetDecimalPrecision(int decimals)
{
    SetCheckedIntProperty(kDecimalPrecision, checked_value<int>(decimals));
}

int ScrubText::GetDecimalPrecision() const
{
    if (const std::optional<checked_value<int>> precision = GetCheckedIntProperty(kDecimalPrecision);
        precision && precision->IsValid())
        return precision->Get();
    const value_range<float> range = GetParam()->GetRange();
    if (range.IsEmpty())
        return 2;
    const float size = range.maximum - range.minimum + 1.0f;
    if (size >= 1000.0f)
        return 0;
    return size <= 20.0f ? 2 : 1;
}

void ScrubText::UpdateText()
{
    const float v = GetParam()->GetValue();
    const float magnitude = std::fabs(v);
    int d = GetDecimalPrecision();
    const std::optional<checked_value<int>> precision = GetCheckedIntProperty(kDecimalPrecision);
    const bool precisionSet = precision && precision->IsValid();
    if (magnitudeDecimals) {
        d = magnitude <= 1.0f ? 2 : magnitude < 100.0f ? 1 : 0;
    } else if (logarithmic && !precisionSet) {
        const value_range<float> range = GetParam()->GetRange();
        const double largest = std::max(std::fabs(double{range.minimum}), std::fabs(double{range.maximum}));
        int exponent = -5;
        while (std::pow(10.0, exponent) < largest && exponent < kLargestExponent)
            ++exponent;
        const double p = std::pow(10.0, exponent - 1);
        const double h = double{magnitude} * 1.00001;
        if (h < p / 1000.0)
            d += 2;
        else if (h < p / 100.0)
            d += 1;
        else if (h >= p / 10.0)
            d -= h < p ? 1 : 2;
        d = d < 0 || magnitude < kTinyMagnitude ? 0 : std::min(d, maxAdaptiveDecimals);
    }
    if (digits != 0 && double{v} < std::pow(10.0, digits - 1)) {
        int k = 1;
        if (v > 10.0f) {
            k = 2;
            while (double{v} > std::pow(10.0, k) && k < digits)
                ++k;
        }
        d = std::max(d, k - 1);
    }
    d = std::max(d, 0);

    const bool inverted = ratio_ && v < 1.0f;
    String number = String::Number(static_cast<double>(inverted ? 1.0f / v : v), static_cast<unsigned>(d));
    if (!GetBoolProperty(kShowLeadingZeros).value_or(true))
        number = StripLeadingZero(number);
    String shown = String(inverted ? "(%1)" : "%1").Arg(number);
    if (ratio_) {
        const String suffix = GetStringProperty(kRatioSuffix).value_or(String(""));
        if (!suffix.IsEmpty())
            shown += suffix;
    }
    shownText_ = std::move(shown);
    if (IsFocused() && !fixedTextWidth.IsValid() && GetFrame() != nullptr)
        UpdateFrameFocusIndicator();
    DropImage();
    InvalidateWhole();
}

String ScrubText::StripLeadingZero(const String& text)
{
    if (text.StartsWith("0"))
        return text.Mid(1);
    if (text.StartsWith("-0"))
        return String("-") + text.Mid(2);
    return text;
}

Font* ScrubText::TextFont() const
{
    Canvas* const canvas = GetCanvas();
    return canvas != nullptr ? canvas->GetFont(fontId) : nullptr;
}

int32_t ScrubText::MeasureShownText() const
{
    Font* const font = TextFont();
    const float scale = GetFrameDisplayScale();
    return font != nullptr ? font->GetStringWidth(shownText_, scale) : 0;
}

void ScrubText::RenderText()
{
    DropImage();
    Font* const font = TextFont();
    if (shownText_.IsEmpty() || font == nullptr)
        return;
    const float scale = GetFrameDisplayScale();
    const int32_t width = font->GetStringWidth(shownText_, scale);
    if (width <= 0 || font->GetHeight() <= 0)
        return;
    image_ = Text::RenderText(shownText_, *font, Size(width, font->GetHeight()), GetColor(), std::nullopt, scale);
}

void ScrubText::Paint(DrawContext& dc)
{
    if (preRender && image_ == nullptr)
        RenderText();
    Font* const font = TextFont();
    const int32_t w = font != nullptr ? font->GetStringWidth(shownText_, dc.GetScale()) : 0;
    const int32_t x = justification_ == TextJustification::Center  ? (GetWidth() - w) / 2
                      : justification_ == TextJustification::Right ? GetWidth() - w
                                                                   : 0;
    const auto y = static_cast<int32_t>(GetUIntProperty(kReadoutYOffset).value_or(0u));
    const uint32_t base = IsEnabled() ? 255u : kDisabledTextAlpha;
    const auto alpha = static_cast<uint8_t>(std::lround(base * GetEffectiveAlpha() / 255.0));
    const uint32_t color = GetColor();
    if (IsEnabled() || !hideTextWhenDisabled) {
        if (image_ != nullptr && image_->pixels != nullptr) {
            const auto logicalWidth = static_cast<int32_t>(static_cast<float>(image_->width) / image_->scale);
            const auto logicalHeight = static_cast<int32_t>(static_cast<float>(image_->height) / image_->scale);
            dc.DrawBits(*image_, Rect(0, logicalWidth - 1, 0, logicalHeight - 1), Point(x, 0), GetEffectiveAlpha());
        } else if (!shownText_.IsEmpty() && font != nullptr) {
            dc.DrawText(*font, Point(x, y), shownText_, color, alpha);
        }
    }
    if (dottedUnderline && font != nullptr) {
        const int32_t underline = font->GetAscent() + 1;
        for (int32_t at = x; at <= x + w - 1; at += 2)
            dc.DrawPixel(Point(at, underline), color, alpha);
    }
    Window::Paint(dc);
}

Rect ScrubText::GetFocusRect() const
{
    const int32_t textWidth = fixedTextWidth.IsValid() ? fixedTextWidth.Get() : MeasureShownText();
    const Rect frameRect = GetFrameRect();
    int32_t left = frameRect.x1;
    if (!fixedTextWidth.IsValid()) {
        if (justification_ == TextJustification::Center)
            left += (GetWidth() - textWidth) / 2;
        else if (justification_ == TextJustification::Right)
            left += GetWidth() - textWidth;
    }
    return Rect(left, left + textWidth - 1, frameRect.y1 + 2, frameRect.y1 + GetHeight() - 3);
}

void ScrubText::OnEnabledChanged(bool)
{
    DropImage();
    InvalidateWhole();
}

void ScrubText::OnFocusIn()
{
    FocusGained.Emit();
}

bool ScrubText::HoldsCapture() const
{
    return HasMouseCapture();
}

void ScrubText::SetValueFromUser(float value)
{
    GetParam()->SetValue(value);
    ValueChanged.Emit();
}

void ScrubText::SwapWithBaseline(bool touch, bool undo)
{
    if (touch)
        Touched.Emit();
    const float before = GetParam()->GetValue();
    SetValueFromUser(*baseline_);
    baseline_ = before;
    if (undo && GetParam()->GetValue() != before)
        SetUndoText();
}

bool ScrubText::OnLeftDown(const Point& point, uint32_t modifiers)
{
    const bool alt = (modifiers & FrameCodes::kAlt) != 0;
    const bool shift = (modifiers & FrameCodes::kShift) != 0;
    const bool ctrl = (modifiers & FrameCodes::kCtrl) != 0;
    if (alt && (!shift || ctrl)) {
        Touched.Emit();
        ResetToDefault();
        SetUndoText();
        return true;
    }
    if (shift && baseline_) {
        SwapWithBaseline(true, true);
        return true;
    }
    const WindowRef self(this);
    Touched.Emit();
    if (!self)
        return true;
    if (takesFocus && GetFrame() != nullptr)
        RequestFocus();
    DragStarted.Emit();
    if (!self || GetFrame() == nullptr)
        return true;
    CaptureMouse();
    pressPoint_ = point;
    lastPoint_ = point;
    OnScrubBegin();
    baseline_ = GetParam()->GetValue();
    BeginParamChange();
    return true;
}

bool ScrubText::OnMouseMove(const Point& point, uint32_t modifiers)
{
    if (!HoldsCapture())
        return false;
    if (lastPoint_ && *lastPoint_ == point)
        return true;
    const Point last = lastPoint_.value_or(point);
    const float k = logarithmic || logarithmicDrag ? 0.1f : dragSensitivity_;
    if (pressPoint_ &&
        (std::abs(point.x - pressPoint_->x) > kPressSlack || std::abs(point.y - pressPoint_->y) > kPressSlack))
        pressPoint_.reset();
    float delta = CombineDragDelta(static_cast<float>(point.x - last.x) * k, static_cast<float>(last.y - point.y) * k);
    if ((modifiers & FrameCodes::kShift) != 0)
        delta *= 10.0f;
    if ((modifiers & FrameCodes::kCtrl) != 0)
        delta *= 0.1f;
    if (logarithmic || logarithmicDrag)
        delta = LogScaleDelta(delta, GetParam()->GetValue(), GetParam()->GetRange(), displayRange);
    lastPoint_ = point;
    ApplyDelta(delta);
    return true;
}

bool ScrubText::OnLeftUp(const Point&, uint32_t)
{
    if (!HoldsCapture())
        return false;
    const WindowRef self(this);
    ReleaseMouse();
    lastPoint_.reset();
    OnScrubEnd();
    pressPoint_.reset();
    EndParamChange();
    Released.Emit();
    if (!self)
        return true;
    if (!baseline_ || *baseline_ != GetParam()->GetValue())
        SetUndoText();
    return true;
}

bool ScrubText::OnLeftDoubleClick(const Point&, uint32_t modifiers)
{
    if ((modifiers & FrameCodes::kShift) != 0 && baseline_)
        SwapWithBaseline(false, false);
    else
        EditInline();
    return true;
}

bool ScrubText::OnMouseWheelDelta(const Point&, int delta, uint32_t modifiers)
{
    Touched.Emit();
    if (!wheelEnabled)
        return false;
    const float multiplier = GetFloatProperty(kWheelDeltaMultiplier).value_or(1.0f);
    float step = static_cast<float>(delta) * multiplier / FrameCodes::kWheelNotch * dragSensitivity_;
    if ((modifiers & FrameCodes::kShift) != 0)
        step *= 10.0f;
    if ((modifiers & FrameCodes::kCtrl) != 0)
        step *= 0.1f;
    if (logarithmic)
        step = LogScaleDelta(step, GetParam()->GetValue(), GetParam()->GetRange(), displayRange);
    const float before = GetParam()->GetValue();
    if (ApplyDelta(step))
        WheelChanged.Emit();
    if (GetParam()->GetValue() != before)
        SetUndoText();
    return true;
}

float ScrubText::StepFor(float step, uint32_t modifiers) const
{
    if ((modifiers & FrameCodes::kShift) != 0)
        step *= 10.0f;
    if ((modifiers & FrameCodes::kCtrl) != 0)
        step *= 0.1f;
    const std::optional<checked_value<float>> keyboardDelta = GetCheckedFloatProperty(kKeyboardDelta);
    step *= keyboardDelta && keyboardDelta->IsValid() ? keyboardDelta->Get() : keyboardStepMultiplier;
    if (logarithmic)
        step = LogScaleDelta(step, GetParam()->GetValue(), GetParam()->GetRange(), displayRange);
    return step;
}

bool ScrubText::OnKeyDown(uint32_t key, uint32_t modifiers, bool)
{
    if ((modifiers & FrameCodes::kAlt) != 0)
        return false;
    float step = 0.0f;
    switch (static_cast<int>(key)) {
    case Win::VK_PRIOR:
        step = 10.0f;
        break;
    case Win::VK_NEXT:
        step = -10.0f;
        break;
    case Win::VK_END:
        step = 100000.0f;
        break;
    case Win::VK_HOME:
        step = -100000.0f;
        break;
    case Win::VK_LEFT:
    case Win::VK_DOWN:
        step = -1.0f;
        break;
    case Win::VK_UP:
    case Win::VK_RIGHT:
        step = 1.0f;
        break;
    case kKeyF2:
    case kKeyKeypadEnter:
        EditInline();
        return true;
    default:
        return false;
    }
    // The gesture opens before the first step, so that a held key is one change for the host.
    if (!keyboardChangeOpen_) {
        keyboardChangeOpen_ = true;
        BeginParamChange();
    }
    ApplyDelta(StepFor(step, modifiers));
    return true;
}

bool ScrubText::OnKeyUp(uint32_t, uint32_t)
{
    if (keyboardChangeOpen_) {
        keyboardChangeOpen_ = false;
        SetUndoText();
        EndParamChange();
        KeyEditEnded.Emit();
    }
    return true;
}

bool ScrubText::OnRightDown(const Point& point, uint32_t)
{
    Frame* const frame = GetFrame();
    if (frame == nullptr)
        return false;
    if (GetFrameCaptureWindow() != nullptr)
        return true;
    Menu* const menu = GetFrameContextMenu();
    if (menu == nullptr)
        return false;
    menu->Clear();
    menu->AddTextItem("Copy").Connect(*this, [this] { OnMenuAction(kCopy); });
    if (ClipboardValue())
        menu->AddTextItem("Paste").Connect(*this, [this] { OnMenuAction(kPaste); });
    menu->ShowAt(this, point);
    return true;
}

std::optional<float> ScrubText::ClipboardValue() const
{
    if (Win::IsClipboardFormatAvailable(clipboardFormat_)) {
        std::vector<uint8_t> bytes;
        if (Util::GetClipboardData(this, clipboardFormat_, bytes, kClipboardDataLimit) == 0)
            return std::nullopt;
        return FloatFromClipboardBytes(bytes);
    }
    return Util::GetClipboardText(this, kClipboardTextLimit).ToFloat();
}

void ScrubText::OnMenuAction(int action)
{
    if (action == kCopy) {
        const float value = GetParam()->GetValue();
        Util::SetClipboard(this, clipboardFormat_, FloatClipboardBytes(value),
                           String::Number(static_cast<double>(value), 5u));
        return;
    }
    if (action != kPaste)
        return;
    const std::optional<float> value = ClipboardValue();
    if (!value || *value == GetParam()->GetValue())
        return;
    baseline_ = GetParam()->GetValue();
    PasteValue(*value);
    SetUndoText();
}

void ScrubText::PasteValue(float value)
{
    SetValueFromUser(value);
}

bool ScrubText::ApplyDelta(float delta)
{
    const value_range<float> range = GetParam()->GetRange();
    const float current = GetParam()->GetValue();
    const float target = ClampTo(current + delta, range);
    if (target == current)
        return false;
    SetValueFromUser(target);
    return true;
}

void ScrubText::ApplyText(const String& text)
{
    String rest = text.Simplified();
    float multiplier = 1.0f;
    if (rest.EndsWith("hz"))
        rest.Truncate(rest.Length() - 2);
    if (rest.EndsWith("k")) {
        rest.Truncate(rest.Length() - 1);
        multiplier = 1000.0f;
    }
    if (rest.IsEmpty())
        return;
    const std::optional<float> number = rest.ToFloat();
    if (!number)
        return;
    const float current = GetParam()->GetValue();
    baseline_ = current;
    const value_range<float> range = GetParam()->GetRange();
    const float target = ClampTo(*number * multiplier, range);
    if (target == current)
        return;
    SetValueFromUser(target);
    SetUndoText();
}

void ScrubText::ResetToDefault()
{
    baseline_ = GetParam()->GetValue();
    SetValueFromUser(GetParam()->GetDefault());
}

String ScrubText::GetEditText() const
{
    String text = shownText_;
    if (inlineEditPrecision_) {
        const double value = GetParam()->GetValue();
        text = *inlineEditPrecision_ == kDefaultNumberPrecision ? String::Number(value)
                                                                : String::Number(value, *inlineEditPrecision_);
    }
    if (!GetBoolProperty(kShowLeadingZeros).value_or(true))
        text = StripLeadingZero(text);
    return text;
}

void ScrubText::EditInline()
{
    Frame* const frame = GetFrame();
    if (frame == nullptr)
        return;
    const WindowRef self(this);
    String text = GetEditText();
    const Point origin = GetFramePosition();
    const Point anchor(origin.x + MeasureShownText() / 2, origin.y + GetHeight() / 2 - 1);
    const bool accepted =
        Native::PlatformSupportFactoryImpl::Get().EditTextInline(frame, anchor, text, GetWidth() + 10, {}, 1);
    // The entry's loop may have closed the window this text was in.
    if (accepted && self)
        ApplyText(text);
}

void ScrubText::OnScrubBegin()
{
    SetCursor(Cursor(Cursor::Hand), false);
}

void ScrubText::OnScrubEnd()
{
    SetCursor(Cursor(Cursor::Hand), false);
}

void ScrubText::SetUndoText()
{
    const String prefix = UndoProperty(*this, "UndoPrefix");
    if (prefix.IsEmpty())
        return;
    const int decimals = std::max(GetDecimalPrecision(), 0);
    String text = String("%1: %2%3")
                      .Arg(prefix)
                      .Arg(String::Number(static_cast<double>(GetParam()->GetValue()), static_cast<unsigned>(decimals)))
                      .Arg(UndoProperty(*this, "UndoUnits"));
    GetUndoTextSignal().Emit(text);
}

float ScrubText::LogScaleDelta(float a, float v, value_range<float> range, value_range<float> display)
{
    const double lo = range.minimum;
    const double hi = range.maximum;
    // The value axis starts at 1 when the range reaches 0 or below, so that it has a logarithm.
    const double f = lo <= 0.0 ? 1.0 : lo;
    const double e = lo <= 0.0 ? hi + 1.0 - lo : hi;
    const double u0 = display.maximum >= display.minimum ? display.minimum : 0.0;
    const double u1 = display.maximum >= display.minimum ? display.maximum : 100.0;
    const double m = std::max(lo, std::min(double{v}, hi));
    const double r = MapLinear(m, lo, hi, f, e);
    const double logF = std::log10(f);
    const double logE = std::log10(e);
    const double t = MapLinear(std::log10(r), logF, logE, u0, u1);
    if (f == e)
        return static_cast<float>(lo - m);
    double logarithm = std::log10(r);
    if (u0 != u1)
        logarithm = logF + (t + a - u0) / (u1 - u0) * (logE - logF);
    return static_cast<float>(MapLinear(std::pow(10.0, logarithm), f, e, lo, hi) - m);
}

}  // namespace UI
