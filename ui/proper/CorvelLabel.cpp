#include "ui/proper/CorvelLabel.h"

#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"

namespace UI {

namespace {

constexpr const char* kTextColor = "Text Color";
constexpr const char* kTextColorDisabled = "Text Color Disabled";
constexpr const char* kTextAlphaEnabled = "Text Alpha Enabled";
constexpr const char* kTextAlphaDisabled = "Text Alpha Disabled";
constexpr const char* kBoldFont = "Bold Font";
constexpr const char* kTextFont = "Text Font";
constexpr const char* kColorPaletteId = "Color Palette ID";

}  // namespace

CorvelLabel::CorvelLabel(Frame* frame, Window* parent, const String& name, const String& text,
                         std::optional<unsigned int> fontId, std::optional<Point> position,
                         std::optional<uint32_t> color, std::optional<String> paletteColorName)
    : Text(frame, parent, name, text, fontId, 4, position, color, std::move(paletteColorName), true)
{
    // Once per canvas: a later label finds the type and its names there.
    if (Canvas* canvas = GetCanvas())
        canvas->GetPropertyTypeRegistry().RegisterEnumType<DefaultFont>(kTextFontTypeName, DefaultFontNames());

    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, handler);
    };
    connect(AddUIntProperty(kTextColor, "Color", 0xFFFFFFFFu), [this] { ApplyStateColor(); });
    connect(AddUIntProperty(kTextColorDisabled, "Color", GetPaletteColor(kDisabledColorEntry).value_or(0u)),
            [this] { ApplyStateColor(); });
    connect(AddUIntProperty(kTextAlphaEnabled, "UInt", 255u), [this] { ApplyStateAlpha(); });
    connect(AddUIntProperty(kTextAlphaDisabled, "UInt", 120u), [this] { ApplyStateAlpha(); });
    connect(AddBoolProperty(kBoldFont, "Bool", false), [this] { OnBoldFontChanged(); });
    connect(AddTypedProperty<DefaultFont>(kTextFont, kTextFontTypeName, DEFAULTFONT_NORMAL),
            [this] { OnTextFontChanged(); });
    connect(AddStringProperty(kColorPaletteId, "String", String()), [this] { OnColorPaletteIdChanged(); });

    // The constructor of the text disabled the window before this override existed.
    OnEnabledChanged(IsEnabled());
}

void CorvelLabel::OnEnabledChanged(bool)
{
    ApplyStateColor();
    ApplyStateAlpha();
}

void CorvelLabel::ApplyStateColor()
{
    const char* const source = IsEnabled() ? kTextColor : kTextColorDisabled;
    SetColorProperty(GetUIntProperty(source).value_or(0u));
}

void CorvelLabel::ApplyStateAlpha()
{
    const char* const source = IsEnabled() ? kTextAlphaEnabled : kTextAlphaDisabled;
    SetAlpha(static_cast<uint8_t>(GetUIntProperty(source).value_or(0u) & 0xFFu));
}

void CorvelLabel::OnBoldFontChanged()
{
    const bool bold = GetBoolProperty(kBoldFont).value_or(false);
    const std::optional<unsigned int> current = GetFontId();
    const bool boldInEffect = current && *current == static_cast<unsigned int>(DEFAULTFONT_NORMAL_BOLD);
    if (bold) {
        SetFont(static_cast<unsigned int>(DEFAULTFONT_NORMAL_BOLD));
        return;
    }
    // Switching bold off brings back the chosen font; a label that is not bold stays as it is.
    if (boldInEffect)
        OnTextFontChanged();
}

void CorvelLabel::OnTextFontChanged()
{
    const DefaultFont font = GetTypedProperty<DefaultFont>(kTextFont).value_or(DEFAULTFONT_NORMAL);
    SetFont(static_cast<unsigned int>(font));
}

void CorvelLabel::OnColorPaletteIdChanged()
{
    const String name = GetStringProperty(kColorPaletteId).value_or(String());
    if (name.IsEmpty())
        return;
    const std::optional<uint32_t> color = GetPaletteColor(name);
    if (!color)
        return;
    SetUIntProperty(kTextColor, *color);
    InvalidateWhole();
}

}  // namespace UI
