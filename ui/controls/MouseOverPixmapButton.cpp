#include "ui/controls/MouseOverPixmapButton.h"

#include <utility>

#include "controller/CheckedValue.h"
#include "controller/ParamTypes.h"
#include "controller/PropertySerializer.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/PixmapButton.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {

std::vector<String> ButtonModeNames()
{
    return {"MODE_DEFAULT", "MODE_STICKY", "MODE_EMITONMOUSEPRESS", "MODE_TOGGLEONMOUSEPRESS",
            "MODE_TOGGLEONMOUSERELEASE"};
}

bool RegisterButtonModeType(Util::PropertySerializer& registry)
{
    return RegisterCaselessEnumType<Button::Mode>(registry, kButtonModeTypeName, ButtonModeNames());
}

Util::PropertyHolder::PropertyHandle AddButtonModeProperty(Util::PropertyHolder& holder, const String& name,
                                                           const String& typeName)
{
    return holder.AddTypedProperty(name, typeName, Button::MODE_DEFAULT);
}

std::optional<Button::Mode> GetButtonModeProperty(const Util::PropertyHolder& holder, const String& name)
{
    return holder.GetTypedProperty<Button::Mode>(name);
}

bool SetButtonModeProperty(Util::PropertyHolder& holder, const String& name, Button::Mode mode)
{
    return holder.ReplaceTypedProperty(name, mode);
}

MouseOverPixmapButton::InternalPixmap::InternalPixmap(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name)
{
    SetDesignerMode(0);
}

void MouseOverPixmapButton::InternalPixmap::SetImage(std::shared_ptr<Image> image)
{
    image_ = std::move(image);
}

void MouseOverPixmapButton::InternalPixmap::Paint(DrawContext& dc)
{
    if (image_)
        dc.DrawImage(*image_, Point(0, 0), GetEffectiveAlpha());
    Window::Paint(dc);
}

MouseOverPixmapButton::MouseOverPixmapButton(Frame* frame, Window* parent, const String& name)
    : Button(frame, parent, name), ParamView<bool>(this), stateSignal_(std::make_shared<Signal<State>>())
{
    pixmap_ = WindowRef(new InternalPixmap(frame, this, name + " Internal Pixmap"));
    AddStyleClass("MouseOverPixmapButton");
    SetWantsHoverMoves(true);
    SetPressAndReleaseSignals(true);

    const auto connect = [this](const char* property, void (MouseOverPixmapButton::*handler)()) {
        GetPropertyChangedSignal(property).Connect(this, handler);
    };
    for (const char* property :
         {kPressedWithoutImage, kPressedWithImage, kNotPressedWithoutImage, kNotPressedWithImage}) {
        AddStringProperty(property, "Image", String(""));
        connect(property, &MouseOverPixmapButton::UpdateImages);
    }
    connect(kNotPressedWithoutImage, &MouseOverPixmapButton::AutoResize);
    if (Canvas* const canvas = GetCanvas())
        RegisterButtonModeType(canvas->GetPropertyTypeRegistry());
    AddButtonModeProperty(*this, kButtonMode);
    connect(kButtonMode, &MouseOverPixmapButton::OnButtonModeChanged);
    AddBoolProperty(kUseColorOverlays, "Bool", false);
    connect(kUseColorOverlays, &MouseOverPixmapButton::UpdateImages);
    for (const char* property :
         {kPressedWithoutOverlay, kPressedWithOverlay, kNotPressedWithoutOverlay, kNotPressedWithOverlay}) {
        AddCheckedUIntProperty(property, "Checked Color", checked_value<unsigned int>());
        connect(property, &MouseOverPixmapButton::UpdateImages);
    }
    AddUIntProperty(kDisabledAlphaValue, "UInt", kDefaultDisabledAlpha);
    connect(kDisabledAlphaValue, &MouseOverPixmapButton::ApplyDisabledAlpha);
    AddBoolProperty(kInvertUIState, "Bool", false);
    GetPropertyChangedSignal(kInvertUIState).Connect(*this, [this] {
        DerivePressedState();
        EmitState();
    });
    AddBoolProperty(kAutoResize, "Bool", false);
    AddBoolProperty(kUsePressedState, "Bool", false);
    GetPropertyChangedSignal(kUsePressedState).Connect(*this, [this] {
        usePressedState_ = GetBoolProperty(kUsePressedState).value_or(false);
    });
    usePressedState_ = GetBoolProperty(kUsePressedState).value_or(false);
    // A style-sheet mode is in force from the start.
    SetMode(GetButtonModeProperty(*this, kButtonMode).value_or(MODE_DEFAULT));

    NotifyParamChanged();
    UpdateImages();
    AutoResize();
    GetClickedSignal().Connect(this, &MouseOverPixmapButton::OnClicked);
    stateSignal_->Connect(*this, [this](State) { UpdatePixmap(); });
}

MouseOverPixmapButton::~MouseOverPixmapButton() = default;

bool MouseOverPixmapButton::IsLatching(Mode mode)
{
    return mode == MODE_STICKY || mode == MODE_TOGGLEONMOUSEPRESS || mode == MODE_TOGGLEONMOUSERELEASE;
}

bool MouseOverPixmapButton::ApplyUIStateInversion(bool value) const
{
    return GetBoolProperty(kInvertUIState).value_or(false) ? !value : value;
}

MouseOverPixmapButton::State MouseOverPixmapButton::GetState() const
{
    return State{IsEnabled(), IsPressed(), mouseOver_, ApplyUIStateInversion(GetParam()->GetValue())};
}

void MouseOverPixmapButton::EmitState()
{
    stateSignal_->Emit(GetState());
}

void MouseOverPixmapButton::SetOn(bool on)
{
    if (IsLatching(GetMode()) && IsPressed() != on)
        SetPressed(on);
    if (ApplyUIStateInversion(GetParam()->GetValue()) != on) {
        GetParam()->SetValue(ApplyUIStateInversion(on));
        EmitState();
    }
}

void MouseOverPixmapButton::OnParamValueChanged(bool value)
{
    SetOn(ApplyUIStateInversion(value));
    EmitState();
}

void MouseOverPixmapButton::OnClicked()
{
    if (!IsLatching(GetMode()))
        return;
    GetParam()->SetValue(ApplyUIStateInversion(IsPressed()));
    EmitUndoText();
}

void MouseOverPixmapButton::EmitUndoText()
{
    EmitOnOffUndoText(*this, GetParam()->GetValue());
}

void MouseOverPixmapButton::DerivePressedState()
{
    if (IsLatching(GetMode()))
        SetPressed(ApplyUIStateInversion(GetParam()->GetValue()));
}

void MouseOverPixmapButton::OnButtonModeChanged()
{
    SetMode(GetButtonModeProperty(*this, kButtonMode).value_or(MODE_DEFAULT));
    DerivePressedState();
}

void MouseOverPixmapButton::LoadStateImage(const char* imageProperty, const char* overlayProperty, bool useOverlays,
                                           std::shared_ptr<Image>& face)
{
    String path = GetStringProperty(imageProperty).value_or(String(""));
    if (path.IsEmpty())
        path = GetStringProperty(kNotPressedWithoutImage).value_or(String(""));
    if (path.IsEmpty())
        return;
    face = Image::Create(path);
    const checked_value<unsigned int> overlay =
        GetCheckedUIntProperty(overlayProperty).value_or(checked_value<unsigned int>());
    if (useOverlays && overlay)
        face->SetTintColor(overlay.value);
}

void MouseOverPixmapButton::UpdateImages()
{
    const bool useOverlays = GetBoolProperty(kUseColorOverlays).value_or(false);
    LoadStateImage(kNotPressedWithoutImage, kNotPressedWithoutOverlay, useOverlays, notPressedWithout_);
    LoadStateImage(kNotPressedWithImage, kNotPressedWithOverlay, useOverlays, notPressedWith_);
    LoadStateImage(kPressedWithoutImage, kPressedWithoutOverlay, useOverlays, pressedWithout_);
    LoadStateImage(kPressedWithImage, kPressedWithOverlay, useOverlays, pressedWith_);
    UpdatePixmap();
    InvalidateWhole();
}

std::shared_ptr<Image> MouseOverPixmapButton::GetCurrentImage() const
{
    const bool on = usePressedState_ ? IsPressed() : ApplyUIStateInversion(GetParam()->GetValue());
    // A disabled button never shows a mouse-over face.
    const bool hover = mouseOver_ && IsEnabled();
    const std::shared_ptr<Image>& face =
        on ? (hover ? pressedWith_ : pressedWithout_) : (hover ? notPressedWith_ : notPressedWithout_);
    return face ? face : notPressedWithout_;
}

void MouseOverPixmapButton::UpdatePixmap()
{
    if (InternalPixmap* const pixmap = GetInternalPixmap()) {
        pixmap->SetImage(GetCurrentImage());
        pixmap->InvalidateWhole();
    }
}

void MouseOverPixmapButton::AutoResize()
{
    const std::optional<Size> size = LoadedSize1x(notPressedWithout_);
    if (!size)
        return;
    if (InternalPixmap* const pixmap = GetInternalPixmap())
        pixmap->SetBounds(pixmap->GetBounds().x1, pixmap->GetBounds().y1, size->width, size->height);
    if (GetBoolProperty(kAutoResize).value_or(false))
        SetBounds(GetBounds().x1, GetBounds().y1, size->width, size->height);
}

void MouseOverPixmapButton::ApplyDisabledAlpha()
{
    const auto alpha = static_cast<uint8_t>(
        IsEnabled() ? 255u : GetUIntProperty(kDisabledAlphaValue).value_or(kDefaultDisabledAlpha) & 0xFFu);
    // Dims the button and its face through the alpha chain, as the button base does.
    SetSubtreeAlpha(alpha);
}

void MouseOverPixmapButton::OnEnabledChanged(bool enabled)
{
    if (!enabled)
        SetKeyPressed(false);
    if (InternalPixmap* const pixmap = GetInternalPixmap())
        pixmap->SetEnabled(enabled);
    ApplyDisabledAlpha();
    EmitState();
}

void MouseOverPixmapButton::MouseEnter(const Point& point, uint32_t modifiers)
{
    Button::MouseEnter(point, modifiers);
    mouseOver_ = true;
    EmitState();
}

void MouseOverPixmapButton::MouseLeave(const Point& point, uint32_t modifiers)
{
    Button::MouseLeave(point, modifiers);
    mouseOver_ = false;
    EmitState();
}

void MouseOverPixmapButton::Paint(DrawContext& dc)
{
    // The face is the internal pixmap's.
    Window::Paint(dc);
}

}  // namespace UI
