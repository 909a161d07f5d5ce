/*
 * Shows a number with a caption and a unit text and keeps the control sized to what it shows. Each
 * property gets a listener that reads the value back, stores or applies it and, where needed,
 * refits, lays out or repaints. UpdateText takes the base's text, may replace it with the
 * abbreviated form and then calls FitToText. Measuring, fitting and painting share the shown text
 * and fontId, so the drawn number matches the computed width. Both labels must exist before the
 * listeners are connected, because the listeners use them without a null test.
 */
#include "ui/proper/CorvelScrubText.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/Text.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/palette/Palette.h"

namespace UI {

namespace {

const Palette* PaletteOf(const Window& window)
{
    Canvas* const canvas = window.GetCanvas();
    return canvas != nullptr ? canvas->GetPalette() : nullptr;
}

// Gives 0 alike for a window without a canvas, a canvas without a palette and a palette without
// the entry, so a caller cannot tell a missing colour from one stored as 0.
uint32_t PaletteColorOr0(const Window& window, const String& name)
{
    const Palette* const palette = PaletteOf(window);
    return palette != nullptr ? palette->GetColor(name).value_or(0u) : 0u;
}

std::shared_ptr<Text> MakeCompanion(Frame* frame, Window* parent, const String& name)
{
    auto text = std::make_shared<Text>(frame, parent, name, String(""));
    // The scrub text deletes it; its parent leaves it alone.
    text->SetOwnedByParent(false);
    return text;
}

}  // namespace

// The base part is complete before these initialisers run, so the palette lookup may already call
// methods on *this. The auto label becomes a child of the parent and the unit label a child of
// this control, which is why Layout places them in different coordinates.
CorvelScrubText::CorvelScrubText(Frame* frame, Window* parent, const String& name)
    : ScrubText(frame, parent, name, nullptr), fillColor_(PaletteColorOr0(*this, kTextColorEntry)),
      autoLabel_(MakeCompanion(frame, parent, String("%1 Auto Label").Arg(name))),
      unitLabel_(MakeCompanion(frame, this, String("%1 Unit Label").Arg(name))), constructionName_(name)
{
    autoLabel_->SetToolTipSource(this);
    autoLabel_->SetDesignerMode(4);
    fontId = 0;
    AddProperties();
    // A style sheet may have given the units at registration, which runs no listener.
    units_ = GetStringProperty(kUnits).value_or(String(""));
    // Units of "Hz" give "kHz" here. The same derivation is repeated in the "Units" listener and
    // the two must stay alike.
    kiloUnits_ = String("k%1").Arg(units_);
    OnPaletteChanged();
    SetDesignerMode(0);
}

// Resetting leaves null pointers behind, the state that UpdateText, Layout and OnPaletteChanged
// test for before they touch a label.
CorvelScrubText::~CorvelScrubText()
{
    unitLabel_.reset();
    autoLabel_.reset();
}

void CorvelScrubText::AddProperties()
{
    // The enum types come first because the typed properties below refer to them by name. Without
    // a canvas there is no registry to fill and the step is skipped.
    if (Canvas* canvas = GetCanvas()) {
        Util::PropertySerializer& registry = canvas->GetPropertyTypeRegistry();
        RegisterCaselessEnumType<DefaultFont>(registry, kDefaultFontType, DefaultFontNames());
        RegisterCaselessEnumType<TextJustification>(registry, kJustificationType, {"Left", "Center", "Right"});
    }
    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, handler);
    };
    // Listeners capture this helper by value, so it may outlive the function; it holds nothing but
    // this.
    const auto font = [this](const char* name) {
        return static_cast<unsigned int>(GetTypedProperty<DefaultFont>(name).value_or(DEFAULTFONT_NORMAL));
    };
    // Looked up once, as the default of both "LabelColor" and "Units Color".
    const uint32_t textColor = PaletteColorOr0(*this, kTextColorEntry);

    // A null id means the ordinary text colour entry, while an id the palette lacks gives 0.
    // OnPaletteChanged then passes the new colour on to the readout and, if the units follow the
    // palette, to the unit label.
    connect(AddStringProperty(kFillColorPaletteId, "String", String()), [this] {
        const String id = GetStringProperty(kFillColorPaletteId).value_or(String());
        fillColor_ = PaletteColorOr0(*this, id.IsNull() ? String(kTextColorEntry) : id);
        OnPaletteChanged();
        InvalidateWhole();
    });
    connect(AddBoolProperty(kPaletteColorForUnits, "Bool", true),
            [this] { paletteColorForUnits_ = GetBoolProperty(kPaletteColorForUnits).value_or(true); });
    // The font decides both the height and the text width, so a refit has to follow the change of
    // fontId.
    connect(AddTypedProperty(kReadoutFont, kDefaultFontType, DEFAULTFONT_NORMAL), [this, font] {
        fontId = static_cast<int>(font(kReadoutFont));
        FitToText();
    });
    connect(AddBoolProperty(kAbbreviateThousands, "Bool", false), [this] {
        abbreviateThousands_ = GetBoolProperty(kAbbreviateThousands).value_or(false);
        UpdateText();
    });
    connect(AddStringProperty(kLabel, "String", String()), [this] {
        autoLabel_->SetText(GetStringProperty(kLabel).value_or(String()));
        Layout();
    });
    connect(AddTypedProperty(kLabelFont, kDefaultFontType, DEFAULTFONT_NORMAL),
            [this, font] { autoLabel_->SetFont(font(kLabelFont)); });
    connect(AddUIntProperty(kLabelColor, "Color", textColor),
            [this] { autoLabel_->SetColorProperty(GetUIntProperty(kLabelColor).value_or(0u)); });
    // Builds a listener for one integer offset. The listener keeps a reference to the member
    // itself, not to the parameter, so it stays valid for the life of the control; name must point
    // to a string that lives as long, as the class constants do.
    const auto offset = [this](const char* name, int& member) {
        return [this, name, &member] {
            member = GetIntProperty(name).value_or(0);
            Layout();
        };
    };
    connect(AddIntProperty(kLabelXOffset, "Int", 0), offset(kLabelXOffset, labelXOffset_));
    connect(AddIntProperty(kLabelYOffset, "Int", 0), offset(kLabelYOffset, labelYOffset_));
    connect(AddStringProperty(kUnits, "String", String("")), [this] {
        units_ = GetStringProperty(kUnits).value_or(String(""));
        kiloUnits_ = String("k%1").Arg(units_);
        unitLabel_->SetText(units_);
    });
    connect(AddTypedProperty(kUnitsFont, kDefaultFontType, DEFAULTFONT_NORMAL), [this] { ApplyUnitsFont(); });
    connect(AddUIntProperty(kUnitsColor, "Color", textColor),
            [this] { unitLabel_->SetColorProperty(GetUIntProperty(kUnitsColor).value_or(0u)); });
    // This offset is the gap between number and unit that FitToText adds to the width; Layout
    // keeps the unit at the right edge whatever the gap is.
    connect(AddIntProperty(kUnitsXOffset, "Int", 3), offset(kUnitsXOffset, unitGap_));
    connect(AddIntProperty(kUnitsYOffset, "Int", 0), offset(kUnitsYOffset, unitYOffset_));
    // The property is unsigned, so a negative precision is raised to 0 first; cast directly, -1
    // would become 4294967295. The digits property below does the same.
    connect(AddUIntProperty(kNumDecimalPlaces, "UInt", static_cast<unsigned int>(std::max(0, GetDecimalPrecision()))),
            [this] {
                SetDecimalPrecision(static_cast<int>(GetUIntProperty(kNumDecimalPlaces).value_or(0u)));
                FitToText();
            });
    connect(AddUIntProperty(kMinDisplayedDigits, "UInt", static_cast<unsigned int>(std::max(0, digits))), [this] {
        const auto wanted = static_cast<int>(GetUIntProperty(kMinDisplayedDigits).value_or(0u));
        if (wanted != digits) {
            digits = wanted;
            UpdateText();
            InvalidateWhole();
        }
        FitToText();
    });
    // Changing to Left makes the refit shrink or grow the width to the text. Changing to Center or
    // Right leaves the width as it was, since the text then needs room to be placed in.
    connect(AddTypedProperty(kJustification, kJustificationType, GetJustification()), [this] {
        SetJustification(GetTypedProperty<TextJustification>(kJustification).value_or(GetJustification()));
        InvalidateWhole();
        FitToText();
    });
}

void CorvelScrubText::ApplyUnitsFont()
{
    const auto id = static_cast<unsigned int>(GetTypedProperty<DefaultFont>(kUnitsFont).value_or(DEFAULTFONT_NORMAL));
    // SetFont sizes the label, drops its cached text, repaints and reports the change.
    if (unitLabel_->GetFontId() != id)
        unitLabel_->SetFont(id);
}

TextJustification CorvelScrubText::CurrentJustification() const
{
    // The property, not only the member its listener sets: a layout assigns all its values before
    // any listener runs, and the key path's listener may size the text first.
    return GetTypedProperty<TextJustification>(kJustification).value_or(GetJustification());
}

// Returns the cached width unless font, scale or text differs from the last measurement; all three
// affect the result, so each belongs to the key. Without a font it returns 0 and leaves the cache
// alone. The cache is mutable so that painting and fitting can share this const method.
int32_t CorvelScrubText::MeasureReadout() const
{
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(fontId) : nullptr;
    if (font == nullptr)
        return 0;
    const float scale = GetFrameDisplayScale();
    // A drag changes the value far more often than the text: 12345 and 12346 both read "12.3".
    if (measured_.font != font || measured_.scale != scale || !(measured_.text == GetShownText())) {
        measured_.font = font;
        measured_.scale = scale;
        measured_.text = GetShownText();
        measured_.width = font->GetStringWidth(measured_.text, scale);
    }
    return measured_.width;
}

// A number 30 wide, a gap of 3 and a unit 12 wide give a width of 45. Without a font the number
// counts as 0 and the height stays unchanged.
void CorvelScrubText::FitToText()
{
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(fontId) : nullptr;
    if (CurrentJustification() == TextJustification::Left)
        ResizeWidth(unitLabel_->GetWidth() + MeasureReadout() + unitGap_);
    if (font != nullptr)
        ResizeHeight(font->GetHeight());
}

// Needs a value from 1000 up, so that there are at least four digits; with fewer than three, n - 3
// would wrap around. Digits after the third are cut, not rounded: 1239 reads "1.23", 123456 reads
// "123" and 1234567 reads "1234".
void CorvelScrubText::Abbreviate(float value)
{
    // The whole-number text of the value, as String::Number with no decimals writes it (halves to
    // even), without a formatted print on every drag event.
    char text[24];
    // Rounding comes before the digits are counted, so 9999.5 becomes 10000 and reads "10.0"
    // through the five-digit case.
    const auto whole = static_cast<long long>(std::nearbyint(static_cast<double>(value)));
    const auto end = std::to_chars(text, text + sizeof text, whole).ptr;
    // to_chars writes no terminating zero, so the length has to come from its end pointer.
    const auto n = static_cast<size_t>(end - text);
    std::string shown;
    switch (n) {
    case 4:
        shown = {text[0], '.', text[1], text[2]};
        break;
    case 5:
        shown = {text[0], text[1], '.', text[2]};
        break;
    default:
        // 6 digits: the three first; millions and up: the thousands, whole.
        shown.assign(text, n - 3);
        break;
    }
    SetShownText(String(std::move(shown)));
    SetUnitText(kiloUnits_);
}

void CorvelScrubText::SetUnitText(const String& text)
{
    // Most drag events keep the unit: no property write for them.
    if (!(unitLabel_->GetText() == text))
        unitLabel_->SetText(text);
}

// The base writes the full text first and the abbreviation overwrites it, so a value that is not
// abbreviated needs no work of its own. Fitting comes last because both the number and the unit
// may have changed width.
void CorvelScrubText::UpdateText()
{
    ScrubText::UpdateText();
    if (abbreviateThousands_ && unitLabel_ != nullptr) {
        const float v = GetParam()->GetValue();
        // Negative values take this branch too: -5000 keeps its full text and the plain unit. NaN
        // fails both comparisons and leaves the base's text and the current unit in place.
        if (v < 1000.0f)
            SetUnitText(units_);
        // Below 10^18 the whole number fits its integer; the range of any control ends far below.
        else if (v >= 1000.0f && v < 1.0e18f)
            Abbreviate(v);
    }
    if (unitLabel_ != nullptr)
        FitToText();
}

// The auto label is placed from this control's corner in the parent, the unit label from this
// control's own origin. With a width of 60 and a unit 12 wide the unit starts at 48; with heights
// 16 and 10 it starts at 8 - 5 = 3, before the offset.
void CorvelScrubText::Layout()
{
    const Rect& bounds = GetBounds();
    if (autoLabel_ != nullptr)
        autoLabel_->SetPosition(bounds.x1 + labelXOffset_, bounds.y1 + labelYOffset_);
    if (unitLabel_ != nullptr)
        unitLabel_->SetPosition(GetWidth() - unitLabel_->GetWidth(),
                                GetHeight() / 2 - unitLabel_->GetHeight() / 2 + unitYOffset_);
}

void CorvelScrubText::Paint(DrawContext& dc)
{
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(fontId) : nullptr;
    const int32_t w = MeasureReadout();
    const TextJustification justification = CurrentJustification();
    // In a width of 100, a text 40 wide starts at 30 when centred and at 60 when right-justified.
    // A text wider than the control gets a negative start.
    const int32_t x = justification == TextJustification::Center  ? (GetWidth() - w) / 2
                      : justification == TextJustification::Right ? GetWidth() - w
                                                                  : 0;
    if (!GetShownText().IsEmpty() && font != nullptr)
        dc.DrawText(*font, Point(x, 0), GetShownText(), GetColor(),
                    static_cast<uint8_t>(GetUIntProperty("Alpha").value_or(255u)));
    Window::Paint(dc);
}

// An enabled control uses fillColor_ for the number, and for the unit too unless "Palette Color
// For Units" is off. A disabled one uses the disabled entry for both, whatever that flag says.
void CorvelScrubText::OnPaletteChanged()
{
    if (unitLabel_ == nullptr)
        return;
    const uint32_t unitColor = GetUIntProperty(kUnitsColor).value_or(PaletteColorOr0(*this, kTextColorEntry));
    if (IsEnabled()) {
        SetColorProperty(fillColor_);
        unitLabel_->SetColorProperty(paletteColorForUnits_ ? fillColor_ : unitColor);
    } else {
        const uint32_t disabled = PaletteColorOr0(*this, kDisabledColorEntry);
        SetColorProperty(disabled);
        unitLabel_->SetColorProperty(disabled);
    }
    SetAlpha(IsEnabled() ? 255 : kDisabledAlpha);
    InvalidateWhole();
}

// The alpha follows the argument, but OnPaletteChanged chooses colours by IsEnabled(), so the
// window's state must already have changed when this runs. The auto label changes only its alpha
// here, not its colour.
void CorvelScrubText::OnEnabledChanged(bool enabled)
{
    ScrubText::OnEnabledChanged(enabled);
    const uint8_t alpha = enabled ? 255 : kDisabledAlpha;
    SetAlpha(alpha);
    unitLabel_->SetAlpha(alpha);
    autoLabel_->SetAlpha(alpha);
    OnPaletteChanged();
}

// Left-justified text gets its width from FitToText, so only the other justifications take one
// from a sibling. The search uses the name given at construction, and the first match wins.
void CorvelScrubText::OnLayoutLoaded()
{
    if (CurrentJustification() != TextJustification::Left)
        if (Window* parent = GetParent())
            for (Window* sibling : parent->GetChildren())
                if (sibling->GetName() == constructionName_) {
                    ResizeWidth(sibling->GetWidth());
                    break;
                }
    // Runs last, so the current value is handled with the loaded properties and the final width.
    // GetParam() is used untested and must not be null here.
    OnParamValueChanged(GetParam()->GetValue());
}

}  // namespace UI
