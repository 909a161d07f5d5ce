#include "ui/controls/Edit.h"

#include <algorithm>
#include <cmath>

#include "ui/controls/Borders.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowRef.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

namespace {

constexpr const char* kToolTip = "ToolTip";
// Smaller magnitudes are written without decimals: they are zero to the reader.
constexpr double kTinyMagnitude = 0.00001;
// Past this power of ten no float range reaches; it bounds the search for an infinite range.
constexpr int kLargestExponent = 39;

bool SameText(const String& a, const String& b)
{
    return a.Bytes() == b.Bytes();
}

void RemoveAll(String& text, const String& piece)
{
    text = text.Replace(piece, String(""));
}

}  // namespace

Edit::Edit(Frame* frame, Window* parent, const String& name, const String& text, bool multiLine,
           std::optional<unsigned int> fontId)
    : Window(frame, parent, name), multiLine_(multiLine), text_(text)
{
    SetDesignerMode(0);
    if (multiLine_) {
        multiTextChild_ = new MultiText(frame, this, kMultiTextChildName, text_, fontId, false,
                                        static_cast<Justification>(alignment));
        multiTextChild_->SetDesignerMode(0);
    } else {
        textChild_ = new Text(frame, this, kTextChildName, text_, fontId, 0);
    }
    // The child sizes itself from the field: a saved size would fight the field's layout.
    ContentChild()->DisableSaveSize();
    SetCursor(Cursor(Cursor::IBeam), false);
    RegisterProperties();
    Resize(100, 20);
    Native::AnnounceControl(this);
}

Edit::~Edit() = default;

void Edit::RegisterProperties()
{
    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, handler);
    };
    connect(AddBoolProperty(kDrawBorder, "Bool", true), [this] {
        drawBorder_ = GetBoolProperty(kDrawBorder).value_or(true);
        InvalidateWhole();
    });
    connect(AddUIntProperty(kTextColor, "Color", 0u), [this] {
        textColor_ = GetUIntProperty(kTextColor);
        if (textColor_)
            ContentChild()->SetColorProperty(*textColor_);
    });
    connect(AddUIntProperty(kBackgroundColor, "Color", 0u), [this] {
        const std::optional<uint32_t> color = GetUIntProperty(kBackgroundColor);
        if (!color)
            return;
        backgroundColor_ = color;
        BackgroundColorChanged();
        InvalidateWhole();
    });
    connect(AddUIntProperty(kBorderColor, "Color", 0u), [this] {
        borderColor_ = GetUIntProperty(kBorderColor);
        BorderColorChanged();
    });
    connect(AddBorderStyleProperty(kBorderType, "Int", Borders::kOutline), [this] { BorderTypeChanged(); });
    connect(AddBoolProperty(kDrawFill, "Bool", false), [this] {
        drawFill_ = GetBoolProperty(kDrawFill).value_or(false);
        InvalidateWhole();
    });
}

Window* Edit::ContentChild() const
{
    if (multiTextChild_ != nullptr)
        return multiTextChild_;
    return textChild_;
}

bool Edit::TakeAccessibleValue(const String& text)
{
    SetText(text);
    editCommitted.Emit();
    return true;
}

void Edit::SetText(const String& text)
{
    String normalized = text;
    NormalizeNumericText(normalized);
    if (SameText(normalized, text_))
        return;
    text_ = std::move(normalized);
    UpdateDisplay();
    Layout();
    textChanged.Emit();
}

void Edit::NormalizeNumericText(String& text)
{
    value_.reset();
    if (text.IsEmpty() || maximum < minimum)
        return;
    if (const std::optional<float> number = text.ToFloat(); number && !std::isnan(*number)) {
        value_ = std::clamp(*number, minimum, maximum);
        text = FormatNumber();
        return;
    }
    if (!hexInput) {
        text = String();
        return;
    }
    String prefix;
    if (text.IndexOf("0x", false))
        prefix = "0x";
    else if (text.IndexOf("$", false))
        prefix = "$";
    else
        return;
    String digits = text;
    RemoveAll(digits, prefix);
    const std::optional<uint32_t> number = digits.ToUInt(16);
    if (!number) {
        text = String();
        return;
    }
    value_ = std::clamp(static_cast<float>(*number), minimum, maximum);
    text = String("0x%1").Arg(String::Number(*number, 16).ToUpper());
}

String Edit::FormatNumber() const
{
    if (!value_)
        return String();
    int places = decimals;
    const double magnitude = std::fabs(static_cast<double>(*value_));
    if (autoDecimals) {
        const double largest =
            std::max(std::fabs(static_cast<double>(minimum)), std::fabs(static_cast<double>(maximum)));
        // Powers of ten taken whole, so that a range ending on one (100) does not drift past it.
        int exponent = -5;
        while (largest > std::pow(10.0, exponent) && exponent < kLargestExponent)
            ++exponent;
        const double step = std::pow(10.0, exponent - 1);
        const double v = magnitude * 1.00001;
        int extra = 0;
        if (step * 0.001 > v)
            extra = 4;
        else if (step * 0.01 > v)
            extra = 3;
        else if (step * 0.1 > v)
            extra = 2;
        else if (step > v)
            extra = 1;
        places = std::clamp(places + extra, 0, std::max(maxDecimals, 0));
        if (magnitude < kTinyMagnitude)
            places = 0;
    }
    return String("%1").Arg(String::Number(static_cast<double>(*value_), static_cast<unsigned>(std::max(places, 0))));
}

void Edit::UpdateDisplay()
{
    if (multiLine_) {
        multiTextChild_->SetText(text_);
        return;
    }
    String shown = text_;
    bool elided = false;
    if (elideLongText) {
        shown = textChild_->ElideToWidth(text_, GetWidth() - 2 * margin);
        elided = !SameText(shown, text_);
    }
    textChild_->SetText(shown);
    if (elideLongText) {
        const bool wasElided = textElided_;
        const String current = GetStringProperty(kToolTip).value_or(String());
        if (elided && !wasElided && !savedToolTip_ && !current.IsEmpty())
            savedToolTip_ = current;
        textElided_ = elided;
        if (elided)
            SetStringProperty(kToolTip, text_);
        else if (savedToolTip_)
            SetStringProperty(kToolTip, *savedToolTip_);
        else if (wasElided)
            // Only the full text that eliding put there goes; a tip the owner gave stays.
            SetStringProperty(kToolTip, String());
        return;
    }
    textElided_ = false;
    if (savedToolTip_)
        SetStringProperty(kToolTip, *savedToolTip_);
}

void Edit::EditInline()
{
    if (!editable || editing_)
        return;
    const WindowRef self(this);
    editStarted.Emit();
    if (!self)
        return;
    String entered = text_;
    editing_ = true;
    // The entry runs a nested message loop, in which anything may happen, this field's end too.
    struct EditingGuard {
        const WindowRef& self;
        bool& editing;
        ~EditingGuard()
        {
            if (self)
                editing = false;
        }
    } guard{self, editing_};
    InvalidateWhole();
    const Point origin = GetFramePosition();
    const Point anchor(origin.x + GetWidth() / 2, origin.y + (multiLine_ ? 10 : GetHeight() / 2));
    // The excluded characters are taken out below: the entry itself would turn them into dashes.
    const bool accepted = Native::PlatformSupportFactoryImpl::Get().EditTextInline(GetFrame(), anchor, entered,
                                                                                   GetWidth(), {}, alignment);
    if (!self)
        return;
    editing_ = false;
    InvalidateWhole();
    if (!accepted)
        return;
    NormalizeNumericText(entered);
    for (const char excluded : excludedCharacters)
        RemoveAll(entered, String(std::string(1, excluded)));
    text_ = std::move(entered);
    UpdateDisplay();
    Layout();
    editCommitted.Emit();
}

std::optional<unsigned int> Edit::CharIndexAtPoint(const Point&) const
{
    return std::nullopt;
}

void Edit::OnEnabledChanged(bool enabled)
{
    if (dimWhenDisabled)
        SetSubtreeAlpha(enabled ? 255 : kDisabledAlpha);
}

void Edit::Layout()
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    if (multiLine_) {
        multiTextChild_->SetBounds(margin, margin, width - 2 * margin, height - 2 * margin);
    } else {
        int32_t x = margin;
        if (alignment == 1 || alignment == 2) {
            const int32_t textWidth = textChild_->MeasureText(textChild_->GetText());
            x = alignment == 1 ? (width - textWidth) / 2 : width - margin - textWidth;
        }
        textChild_->SetPosition(x, textChild_->GetBounds().y1);
        textChild_->SetPosition(x, height / 2 - textChild_->GetHeight() / 2);
    }
    UpdateDisplay();
}

void Edit::OnColorChanged()
{
    if (Window* const child = ContentChild())
        child->SetColorProperty(GetColor());
}

void Edit::OnAlphaChanged(uint8_t, int)
{
    if (Window* const child = ContentChild())
        child->SetAlpha(GetOwnAlpha());
}

bool Edit::OnLeftDown(const Point&, uint32_t)
{
    if (editing_)
        return true;
    if (Native::IsAltDown()) {
        if (altClickSignals) {
            altClicked.Emit();
            return true;
        }
        if (defaultValue) {
            value_ = defaultValue;
            text_ = FormatNumber();
            UpdateDisplay();
            Layout();
            editCommitted.Emit();
            return true;
        }
    }
    const WindowRef self(this);
    clicking_ = true;
    if (GetFrame() != nullptr && IsVisible() && IsEnabled())
        RequestFocus();
    if (self)
        EditInline();
    if (self)
        clicking_ = false;
    return true;
}

bool Edit::OnKeyDown(uint32_t key, uint32_t, bool)
{
    if (key != kKeypadEnter && key != kF2)
        return false;
    EditInline();
    return true;
}

}  // namespace UI
