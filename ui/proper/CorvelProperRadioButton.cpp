/*
 * Draws one choice of an enum parameter as a pair of images or a drawn circle, with a text label.
 * The constructor loads the images and adds the properties, whose handlers copy values into
 * fields, lay the label out again or repaint. Comparing the parameter with the button number
 * decides whether an enabled button's label is dimmed. OnPaletteChanged tints the images and
 * colours the label, and Paint may still replace the label's colour. When an image changes,
 * rearrange_ asks the parent view to place its buttons again, once OnLayoutLoaded has connected
 * the two.
 */
#include "ui/proper/CorvelProperRadioButton.h"

#include "controller/CheckedValue.h"
#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/Text.h"
#include "ui/graphics/AGGRenderHelper.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"
#include "ui/proper/CorvelRadioButtonView.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

namespace {

constexpr const char* kButtonStyleTypeName = "Button Style";
constexpr const char* kReadoutFontTypeName = "Readout Font";

// The colour with its alpha byte scaled by the window's alpha, to the nearest integer.
agg::rgba8 ShapeColor(uint32_t color, uint8_t windowAlpha)
{
    const uint32_t alpha = ScaleAlpha(color >> 24, windowAlpha);
    return AGGColor((color & 0x00FFFFFFu) | (alpha << 24));
}

}  // namespace

CorvelProperRadioButton::CorvelProperRadioButton(Frame* frame, Window* parent, const String& name,
                                                 const String& labelText, Controller::EnumParam* param,
                                                 unsigned int buttonNumber, std::optional<uint32_t> colorOverlay)
    : RadioButton(frame, parent, name, String(""))
{
    if (param != nullptr)
        BindParam(param);
    // Set in code, a property no longer takes a layout's value: the layout's creator passes 0,
    // the default, and leaves the number to the layout.
    if (buttonNumber != GetButtonNumber())
        SetUIntProperty(kButtonNumber, buttonNumber);
    SetLabelGap(4);
    SetLabelVerticalOffset(0);

    // The images, the overlay and the dimmed alpha must be in place before AddCorvelProperties and
    // OnPaletteChanged below: the first takes the overlay as a property default, the second tints
    // the images and sets the label's alpha.
    offImage_ = Image::Create(kOffImageFile);
    onImage_ = Image::Create(kOnImageFile);
    colorOverlay_ = colorOverlay;
    dimmedLabelAlpha_ = kDimmedLabelAlpha;

    if (!labelText.IsEmpty())
        SetStringProperty(kButtonText, labelText);
    LayoutLabel();
    rearrange_.Emit();
    SetLabelVerticalOffset(-2);
    LayoutLabel();

    AddCorvelProperties();
    // The base re-reads its parameter at every change and at every new binding: the label's
    // dimming follows it there, whichever parameter a layout binds later.
    GetCheckedRefreshedSignal().Connect(*this, [this] { UpdateLabelAlpha(); });
    // The button number is one side of the comparison in HoldsOwnValue, so a new number can change
    // the dimming without any change of the parameter.
    GetPropertyChangedSignal(kButtonNumber).Connect(*this, [this] { UpdateLabelAlpha(); });
    OnPaletteChanged();
}

CorvelProperRadioButton::~CorvelProperRadioButton()
{
    viewConnection_.Disconnect();
    onImage_.reset();
    offImage_.reset();
}

// Adds each property and hooks its handler to the signal that comes with it; where no signal is
// returned, the property is left without a handler. The handlers serve later changes, so the two
// flags that painting needs at once are read back at the end.
void CorvelProperRadioButton::AddCorvelProperties()
{
    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, handler);
    };
    const auto invalidate = [this] { InvalidateWhole(); };
    connect(AddBoolProperty(kOverlayPixmap, "Bool", false), [this] { OnOverlayPixmapChanged(); });
    connect(AddStringProperty(kOnImage, "Image", String(kOnImageFile)),
            [this] { OnImagePropertyChanged(kOnImage, onImage_); });
    connect(AddStringProperty(kOffImage, "Image", String(kOffImageFile)),
            [this] { OnImagePropertyChanged(kOffImage, offImage_); });
    const auto overridden = [this] { return GetBoolProperty(kOverrideLabelOffsets).value_or(false); };
    connect(AddIntProperty(kLabelXOffset, "Int", 4), [this, overridden] {
        if (!overridden())
            SetLabelGap(GetIntProperty(kLabelXOffset).value_or(GetLabelGap()));
        LayoutLabel();
    });
    connect(AddIntProperty(kLabelYOffset, "Int", -2), [this, overridden] {
        if (overridden())
            return;
        SetLabelVerticalOffset(GetIntProperty(kLabelYOffset).value_or(GetLabelVerticalOffset()));
        LayoutLabel();
    });
    if (Canvas* const canvas = GetCanvas()) {
        RegisterCaselessEnumType<DefaultFont>(canvas->GetPropertyTypeRegistry(), kReadoutFontTypeName,
                                              DefaultFontNames());
        RegisterCaselessEnumType<ButtonStyle>(canvas->GetPropertyTypeRegistry(), kButtonStyleTypeName,
                                              {String("From Image"), String("Programmatic Circle")});
    }
    connect(AddTypedProperty<DefaultFont>(kReadoutFont, kReadoutFontTypeName, DEFAULTFONT_NORMAL), [this] {
        if (Text* const label = GetLabel())
            label->SetFont(
                static_cast<unsigned int>(GetTypedProperty<DefaultFont>(kReadoutFont).value_or(DEFAULTFONT_NORMAL)));
        LayoutLabel();
    });
    // The palette colour is just the starting value of the two properties. colorOverlay_ and
    // disabledColorOverlay_ stay empty until code or a property change fills them, and while they
    // are empty OnPaletteChanged follows the palette of the moment.
    const uint32_t paletteOverlay = GetPaletteColor(kOverlayEntry).value_or(0u);
    connect(AddUIntProperty(kColorOverlay, "Color", colorOverlay_.value_or(paletteOverlay)), [this] {
        colorOverlay_ = GetUIntProperty(kColorOverlay);
        OnPaletteChanged();
    });
    connect(AddUIntProperty(kDisabledColorOverlay, "Color", disabledColorOverlay_.value_or(paletteOverlay)), [this] {
        disabledColorOverlay_ = GetUIntProperty(kDisabledColorOverlay);
        OnPaletteChanged();
    });
    for (const char* color : {kColorOn, kColorOff, kAccentColor})
        connect(AddCheckedUIntProperty(color, "Checked Color", checked_value<unsigned int>()), invalidate);
    connect(AddUIntProperty(kCircleRadius, "UInt", 4u), invalidate);
    connect(AddUIntProperty(kCircleHaloThickness, "UInt", 1u), invalidate);
    connect(AddBoolProperty(kDrawLabelOnly, "Bool", false), [this] {
        drawLabelOnly_ = GetBoolProperty(kDrawLabelOnly).value_or(false);
        LayoutLabel();
        InvalidateWhole();
    });
    connect(AddTypedProperty<ButtonStyle>(kButtonStyle, kButtonStyleTypeName, FromImage), [this] {
        // A drawn circle follows the layout's size, not the one an image gave.
        if (GetTypedProperty<ButtonStyle>(kButtonStyle).value_or(FromImage) != FromImage)
            ReleaseFixedSize();
        InvalidateWhole();
    });
    connect(AddBoolProperty(kOverrideLabelOffsets, "Bool", false), [this] {
        if (Text* const label = GetLabel())
            label->SetDesignerMode(GetBoolProperty(kOverrideLabelOffsets).value_or(false) ? 0u : 4u);
        LayoutLabel();
        InvalidateWhole();
    });
    connect(AddUIntProperty(kBackdropCircleRadius, "UInt", 4u), invalidate);
    connect(AddCheckedUIntProperty(kBackdropCircleColor, "Checked Color", checked_value<unsigned int>()), invalidate);

    // A style sheet may have replaced the defaults, which announces nothing.
    overlayPixmap_ = GetBoolProperty(kOverlayPixmap).value_or(false);
    drawLabelOnly_ = GetBoolProperty(kDrawLabelOnly).value_or(false);
}

// Shows the label while the property is true and hides it while false. Either way the overlay set
// by code or property is dropped, so the next tinting of an enabled button takes the palette's
// colour.
void CorvelProperRadioButton::OnOverlayPixmapChanged()
{
    overlayPixmap_ = GetBoolProperty(kOverlayPixmap).value_or(false);
    if (Text* const label = GetLabel())
        label->SetVisible(overlayPixmap_);
    if (overlayPixmap_) {
        // Drawn as authored: a face tinted before comes back from the archive untinted.
        for (std::shared_ptr<Image>* image : {&onImage_, &offImage_})
            if (*image != nullptr && (*image)->IsTinted())
                *image = Image::Create((*image)->GetName());
        if (LoadedSize1x(onImage_) || LoadedSize1x(offImage_))
            rearrange_.Emit();
    }
    colorOverlay_.reset();
    InvalidateWhole();
}

// The image argument is the member itself, onImage_ or offImage_, and is replaced in place. An
// empty name clears it, after which Paint in image style draws nothing for that state.
void CorvelProperRadioButton::OnImagePropertyChanged(const char* property, std::shared_ptr<Image>& image)
{
    const String name = GetStringProperty(property).value_or(String());
    if (name.IsNull() || name.IsEmpty()) {
        image.reset();
    } else {
        image = Image::Create(name);
        if (LoadedSize1x(image))
            rearrange_.Emit();
    }
    InvalidateWhole();
}

// A missing property and one without a valid value both give nullopt, so 0 remains a real colour
// and is not taken for unset.
std::optional<uint32_t> CorvelProperRadioButton::CheckedColor(const char* property) const
{
    const std::optional<checked_value<unsigned int>> value = GetCheckedUIntProperty(property);
    return value && value->IsValid() ? std::optional<uint32_t>(value->Get()) : std::nullopt;
}

// Needs GetParam() to be non-null; the label's alpha is worked out through here both on palette
// changes and on refreshes of the checked state.
bool CorvelProperRadioButton::HoldsOwnValue() const
{
    return GetParam()->GetValue() == GetButtonNumber();
}

void CorvelProperRadioButton::UpdateLabelAlpha()
{
    if (Text* const label = GetLabel())
        label->SetAlpha(HoldsOwnValue() ? kSelectedLabelAlpha : dimmedLabelAlpha_);
}

// An even width loses one more pixel than an odd one: at thickness 1, width 16 gives 8 - 1 - 1 = 6
// and width 17 gives 8 - 1 = 7. At that thickness the result is positive from width 5 up.
int CorvelProperRadioButton::HaloRadius(int32_t width, int thickness)
{
    return width % 2 == 0 ? width / 2 - thickness - 1 : width / 2 - thickness;
}

// offColor goes in as the resting colour and may come back as the hover colour, which Paint then
// uses for the label too.
void CorvelProperRadioButton::PaintCircle(DrawContext& dc, bool selected, uint32_t& offColor)
{
    const uint32_t color = GetColor();
    const uint8_t alpha = GetEffectiveAlpha();
    const int32_t w = GetWidth();
    const float cx = static_cast<float>(w / 2);
    const float cy = static_cast<float>(GetHeight() / 2);
    const auto radius = static_cast<float>(GetUIntProperty(kCircleRadius).value_or(4u));
    AGGPainter painter("Circle renderer", dc);
    AGGRenderHelperRGBA* const helper = painter.renderHelper.get();
    if (selected) {
        // Filled first so that the on circle goes over it; at the default radius of 4 for both it
        // lies entirely beneath, and a larger backdrop radius shows it as a ring.
        if (const std::optional<uint32_t> backdrop = CheckedColor(kBackdropCircleColor); backdrop && helper) {
            const auto backdropRadius = static_cast<float>(GetUIntProperty(kBackdropCircleRadius).value_or(4u));
            helper->FillCircle(cx, cy, backdropRadius, ShapeColor(*backdrop, alpha));
        }
        const uint32_t on = CheckedColor(kColorOn).value_or(color);
        const uint32_t accent = CheckedColor(kAccentColor).value_or(color);
        const auto thickness = static_cast<int>(GetUIntProperty(kCircleHaloThickness).value_or(1u));
        if (helper != nullptr) {
            helper->FillCircle(cx, cy, radius, ShapeColor(on, alpha));
            helper->StrokeCircle(cx, cy, static_cast<float>(thickness), static_cast<float>(HaloRadius(w, thickness)),
                                 1.0f, ShapeColor(accent, alpha));
        }
        return;
    }
    // Chosen before the helper is tested, so the label can still get the hover colour when there
    // is no helper to draw with.
    if (const std::optional<uint32_t> hover = CheckedColor(kOffHoverColor); hover && IsHovered())
        offColor = *hover;
    if (helper != nullptr)
        helper->FillCircle(cx, cy, radius, ShapeColor(offColor, alpha));
}

void CorvelProperRadioButton::Paint(DrawContext& dc)
{
    const bool selected = IsChecked();
    uint32_t offColor = CheckedColor(kColorOff).value_or(GetColor());
    if (!drawLabelOnly_) {
        if (GetTypedProperty<ButtonStyle>(kButtonStyle).value_or(FromImage) == FromImage) {
            const std::shared_ptr<Image>& image = selected ? onImage_ : offImage_;
            // An image that is not loaded ends the paint here, before the label's colour is
            // updated and before Window::Paint.
            if (!LoadedSize1x(image))
                return;
            dc.DrawImage(*image, Point(0, 0), GetEffectiveAlpha());
        } else {
            PaintCircle(dc, selected, offColor);
        }
    }
    // Without a valid kColorOn the label keeps the colour it already has. With one, the label
    // follows the selection, and the comparison spares an unchanged label a property write at
    // every paint.
    if (const std::optional<uint32_t> on = CheckedColor(kColorOn)) {
        const uint32_t labelColor = selected ? *on : offColor;
        if (Text* const label = GetLabel(); label != nullptr && label->GetColor() != labelColor)
            label->SetColorProperty(labelColor);
    }
    Window::Paint(dc);
}

void CorvelProperRadioButton::OnPaletteChanged()
{
    const uint32_t textColor = GetPaletteColor(kTextColorEntry).value_or(0u);
    if (Text* const label = GetLabel()) {
        // While disabled, the same disabledColorOverlay_ serves the label here and the images
        // below; if it is empty, the label falls back to the text entry and the images to the
        // overlay entry.
        label->SetColorProperty(IsEnabled() ? textColor : disabledColorOverlay_.value_or(textColor));
        label->SetAlpha(HoldsOwnValue() ? kSelectedLabelAlpha : dimmedLabelAlpha_);
    }
    if (!overlayPixmap_) {
        const uint32_t paletteOverlay = GetPaletteColor(kOverlayEntry).value_or(0u);
        const uint32_t tint =
            IsEnabled() ? colorOverlay_.value_or(paletteOverlay) : disabledColorOverlay_.value_or(paletteOverlay);
        for (const std::shared_ptr<Image>& image : {onImage_, offImage_})
            if (image != nullptr && (!image->IsTinted() || image->GetTintColor() != tint))
                image->SetTintColor(tint);
    }
    InvalidateWhole();
}

// OnPaletteChanged chooses colours by IsEnabled(), not by the argument, and sets the label's alpha
// by the selection. The disabled alpha therefore has to be applied after it, or it would be
// overwritten.
void CorvelProperRadioButton::OnEnabledChanged(bool enabled)
{
    OnPaletteChanged();
    Button::OnEnabledChanged(enabled);
    // Enabled again, the label shows the selection as before rather than at full strength.
    if (Text* const label = GetLabel())
        label->SetAlpha(!enabled ? kDisabledLabelAlpha : HoldsOwnValue() ? kSelectedLabelAlpha : dimmedLabelAlpha_);
}

void CorvelProperRadioButton::Layout()
{
    Text* const label = GetLabel();
    if (label == nullptr)
        return;
    const Rect& bounds = GetBounds();
    if (drawLabelOnly_ && GetBoolProperty(kOverrideLabelOffsets).value_or(false)) {
        label->SetPosition(bounds.x1, bounds.y1);
        return;
    }
    if (!GetBoolProperty(kAutoLabelGeometry).value_or(true))
        return;
    const int32_t h = GetHeight();
    // The label starts after a square of side h. A button at (10, 20) with height 16, gap 4,
    // offset -2 and a label 12 high puts it at x = 10 + 16 + 4 = 30 and y = 20 + 8 - 2 - 6 + 1 =
    // 21.
    label->SetPosition(bounds.x1 + h + GetLabelGap(),
                       bounds.y1 + h / 2 + GetLabelVerticalOffset() - label->GetHeight() / 2 + 1);
}

void CorvelProperRadioButton::LayoutLabel()
{
    if (!drawLabelOnly_) {
        RadioButton::LayoutLabel();
        return;
    }
    // Runs before the resize, so automatic placement works from the old height. SetSize then fits
    // the button to its label; an empty label leaves the size alone.
    Layout();
    Text* const label = GetLabel();
    if (label != nullptr && !label->GetText().IsEmpty())
        SetSize(label->GetWidth(), label->GetHeight());
}

void CorvelProperRadioButton::MouseEnter(const Point& point, uint32_t modifiers)
{
    RadioButton::MouseEnter(point, modifiers);
    hover_.Emit(true);
}

void CorvelProperRadioButton::MouseLeave(const Point& point, uint32_t modifiers)
{
    RadioButton::MouseLeave(point, modifiers);
    hover_.Emit(false);
}

void CorvelProperRadioButton::OnLayoutLoaded()
{
    auto* const view = dynamic_cast<CorvelRadioButtonView*>(GetParent());
    if (view == nullptr)
        return;
    viewConnection_ = rearrange_.Connect(*view, [view] { view->ArrangeButtons(); });
    // Emissions of rearrange_ made before this connection did not reach the view through it, so
    // the view is asked once directly.
    view->ArrangeButtons();
}

}  // namespace UI
