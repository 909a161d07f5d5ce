/*
 * Turns mouse and keyboard input into click signals according to a mode, and builds a captioned
 * push button and a check box on top of that. A press that takes the mouse capture is finished by
 * the matching release, while other modes act on the press itself; a click first runs the button's
 * command. Listeners may destroy the control, so handlers hold a WindowRef where they go on after
 * emitting. Labels are sibling windows which the button itself places, shows, hides and deletes.
 * The check box keeps its state in a parameter: Toggle writes it and OnParamValueChanged refreshes
 * colours and repaints.
 */
#include "ui/controls/Button.h"

#include <algorithm>
#include <cstddef>

#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowRef.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/AccessibilityServerRoot.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

Button::Button(Frame* frame, Window* parent, const String& name, Mode mode) : Window(frame, parent, name), mode_(mode)
{
    // Connected before anything else can connect, so that the command goes out first.
    clicked_.Connect(this, &Button::ExecuteCommand);
    AddStringProperty(kCommandID, "CommandID", String(""));
    AddBoolProperty(kExecuteOnEnter, "Bool", returnExecutes_);
    // returnExecutes_ is a copy for OnKeyDown to read. If the property has no value, the last copy
    // stays.
    GetPropertyChangedSignal(kExecuteOnEnter).Connect(*this, [this] {
        if (const std::optional<bool> value = GetBoolProperty(kExecuteOnEnter))
            returnExecutes_ = *value;
    });
    AddBoolProperty(kUnpressOffButton, "Bool", true);
    Native::AnnounceControl(this);
}

Button::~Button() = default;

// An empty hitRect_ stands for the whole client area.
bool Button::HitTest(const Point& point) const
{
    return (hitRect_.IsEmpty() ? GetClientRect() : hitRect_).Contains(point);
}

bool Button::HoldsCapture() const
{
    return HasMouseCapture();
}

bool Button::UnpressesOffButton() const
{
    return GetBoolProperty(kUnpressOffButton).value_or(false);
}

void Button::TakeCapture()
{
    CaptureMouse();
}

void Button::ReleaseCapture()
{
    ReleaseMouse();
}

// Taking the focus can run listeners that destroy the button, so callers hold a WindowRef across
// this call before they touch members again.
void Button::TakeFocusOnClick()
{
    if (focusOnClick_ && IsVisible() && IsEnabled() && GetFrame() != nullptr)
        RequestFocus();
}

void Button::SetPressed(bool pressed)
{
    // OnMouseMove calls this for every move while captured, so an unchanged state must not notify
    // or repaint.
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    OnPressedChanged();
    InvalidateWhole();
}

// Kept apart from pressed_, so that letting go of the key clears the look without undoing a
// toggled or sticky state.
void Button::SetKeyPressed(bool keyPressed)
{
    if (keyPressed == keyPressed_)
        return;
    keyPressed_ = keyPressed;
    InvalidateWhole();
}

uint32_t Button::GetAccessibleStateFlags() const
{
    // In MODE_DEFAULT pressed_ is momentary and is not reported as a state.
    const bool toggles = mode_ == MODE_TOGGLEONMOUSEPRESS || mode_ == MODE_STICKY;
    return toggles && pressed_ ? AccessibleState::kPressed : 0u;
}

bool Button::DoAccessibleDefaultAction()
{
    Click();
    return true;
}

Rect Button::GetAccessibleRect() const
{
    return hitRect_.IsEmpty() ? GetClientRect() : hitRect_;
}

// Plays a press and a release at the centre, (50, 10) for a 100 x 20 button, so a hit rectangle
// that misses the centre gets no click. The result is that of the release: modes that act on the
// press take no capture and give false although clicked_ went out.
bool Button::Click()
{
    const Point centre(GetWidth() / 2, GetHeight() / 2);
    OnLeftDown(centre, 0);
    return OnLeftUp(centre, 0);
}

void Button::ExecuteCommand()
{
    // Read at each click, so a changed command takes effect at once. An empty one posts nothing.
    const String command = GetStringProperty(kCommandID).value_or(String());
    if (!command.IsEmpty())
        PostCommand(command, this);
}

bool Button::OnLeftDown(const Point& point, uint32_t)
{
    // A press while another button's press holds the capture is swallowed, so one gesture cannot
    // start inside another.
    if (HoldsCapture())
        return true;
    if (!HitTest(point))
        return false;
    const WindowRef self(this);
    TakeFocusOnClick();
    if (!self)
        return true;
    // An Alt-click replaces the mode's action. No capture is taken, so the release that follows is
    // ignored by OnLeftUp.
    if (Native::IsAltDown()) {
        altClicked_.Emit();
        return true;
    }
    switch (mode_) {
    case MODE_STICKY:
        // Already held down: no capture is taken, so the release emits no second click.
        if (pressed_)
            return true;
        [[fallthrough]];
    case MODE_DEFAULT:
        TakeCapture();
        SetPressed(true);
        break;
    case MODE_TOGGLEONMOUSEPRESS:
        // The whole action happens on the press. Without capture, OnLeftUp ignores the release.
        SetPressed(!pressed_);
        InvalidateWhole();
        clicked_.Emit();
        return true;
    case MODE_EMITONMOUSEPRESS:
        clicked_.Emit();
        return true;
    case MODE_TOGGLEONMOUSERELEASE:
        TakeCapture();
        break;
    default:
        return false;
    }
    // The modes that act on the press have returned by now, so they send no pressed signal.
    if (pressReleaseSignals_)
        pressedSignal_.Emit();
    if (self)
        InvalidateWhole();
    return true;
}

bool Button::OnLeftUp(const Point& point, uint32_t)
{
    // A release counts only when the press took the capture. This filters out Alt-clicks and
    // presses that began elsewhere.
    if (!HoldsCapture())
        return false;
    ReleaseCapture();
    rightPressed_ = false;
    const WindowRef self(this);
    // Goes out wherever the mouse is let go, before the pressed look changes and before clicked_.
    // PushButton sends its undo text from here.
    if (pressReleaseSignals_)
        releasedSignal_.Emit();
    if (!self)
        return true;
    switch (mode_) {
    case MODE_DEFAULT:
        SetPressed(false);
        break;
    case MODE_TOGGLEONMOUSERELEASE:
        SetPressed(!pressed_);
        break;
    // Neither mode changes pressed_ on release, which is what lets a sticky button stay down.
    case MODE_STICKY:
    case MODE_EMITONMOUSEPRESS:
        break;
    default:
        return false;
    }
    InvalidateWhole();
    // Letting go off the button cancels the click but still consumes the event. The emission comes
    // last because a listener may destroy the button.
    if (HitTest(point))
        clicked_.Emit();
    return true;
}

bool Button::OnLeftDoubleClick(const Point& point, uint32_t modifiers)
{
    // By default the second press of a quick pair is an ordinary press, so fast clicking loses no
    // clicks.
    if (!doubleClickAsPress_)
        return OnLeftDown(point, modifiers);
    if (HoldsCapture())
        return true;
    if (!HitTest(point))
        return false;
    const WindowRef self(this);
    TakeFocusOnClick();
    if (!self)
        return true;
    // Captures and presses whatever the mode is; OnLeftUp then finishes the gesture as for a
    // single press.
    TakeCapture();
    SetPressed(true);
    doubleClicked_.Emit();
    if (self)
        InvalidateWhole();
    return true;
}

bool Button::OnRightDown(const Point& point, uint32_t)
{
    if (HoldsCapture())
        return true;
    if (!rightClicks_ || !HitTest(point))
        return false;
    TakeCapture();
    rightPressed_ = true;
    // Capture and rightPressed_ are set before the focus request, so only the repaint has to be
    // guarded against the button being gone.
    const WindowRef self(this);
    TakeFocusOnClick();
    if (self)
        InvalidateWhole();
    return true;
}

bool Button::OnRightUp(const Point& point, uint32_t)
{
    if (!rightClicks_ || !HoldsCapture())
        return false;
    ReleaseCapture();
    rightPressed_ = false;
    InvalidateWhole();
    // A drag with the right button also passes through OnMouseMove, which may have set the pressed
    // look.
    SetPressed(false);
    if (HitTest(point))
        rightClicked_.Emit();
    return true;
}

bool Button::OnMouseMove(const Point& point, uint32_t)
{
    if (!HoldsCapture() || (mode_ != MODE_DEFAULT && mode_ != MODE_STICKY && mode_ != MODE_TOGGLEONMOUSERELEASE))
        return false;
    // Dragging off a default button lifts it and dragging back presses it again. The capture is
    // kept throughout, so a release over the button still clicks.
    if (UnpressesOffButton())
        SetPressed(HitTest(point));
    return true;
}

bool Button::OnKeyDown(uint32_t key, uint32_t modifiers, bool)
{
    // Keypad Enter works whatever the setting; Return needs the execute-on-enter property.
    if (key != kKeypadEnterKey && !(returnExecutes_ && key == kReturnKey))
        return false;
    const bool shift = (modifiers & FrameCodes::kShift) != 0;
    const WindowRef self(this);
    switch (mode_) {
    case MODE_DEFAULT:
        SetKeyPressed(true);
        // The click goes out on key down, without waiting for the release. Shift turns it into a
        // right click, whether or not right mouse clicks are turned on.
        shift ? rightClicked_.Emit() : clicked_.Emit();
        break;
    case MODE_STICKY:
        // Once down, further key presses are ignored, so holding the key emits a single click.
        if (!pressed_) {
            SetPressed(true);
            SetKeyPressed(true);
            clicked_.Emit();
        }
        break;
    case MODE_EMITONMOUSEPRESS:
        SetKeyPressed(true);
        shift ? rightClicked_.Emit() : clicked_.Emit();
        break;
    case MODE_TOGGLEONMOUSEPRESS:
    case MODE_TOGGLEONMOUSERELEASE: {
        // The key look follows the new state, so switching off by key does not leave the button
        // looking pressed.
        const bool toggled = !pressed_;
        SetPressed(toggled);
        SetKeyPressed(toggled);
        clicked_.Emit();
        break;
    }
    default:
        return false;
    }
    // Listeners have run by now and may have destroyed the button.
    if (self)
        InvalidateWhole();
    return true;
}

// Clears only the look; the click already went out in OnKeyDown.
bool Button::OnKeyUp(uint32_t, uint32_t)
{
    SetKeyPressed(false);
    InvalidateWhole();
    return true;
}

void Button::OnFocusIn()
{
    focusIn_.Emit();
}

void Button::OnFocusOut()
{
    focusOut_.Emit();
    // The key's release may go to the window that takes the focus, so the pressed look has to end
    // here.
    SetKeyPressed(false);
}

// Accepts null so that callers can pass GetLabel() without checking it.
void Button::ShowLabelWithButton(Window* label, bool shown)
{
    if (label == nullptr)
        return;
    if (shown)
        label->Show();
    else
        label->Hide();
}

void Button::OnEnabledChanged(bool enabled)
{
    // Ends the key look at once instead of leaving it on a disabled button.
    if (!enabled)
        SetKeyPressed(false);
    const uint8_t target = enabled ? 255 : GetDisabledAlpha();
    // The enabled look dims the button and everything under it through the alpha chain.
    SetSubtreeAlpha(target);
}

namespace {

// The window's "UndoPrefix" and "UndoUnits"; empty texts when missing.
String UndoProperty(const Window& window, const char* name)
{
    return window.GetStringProperty(name).value_or(String(""));
}

}  // namespace

// Without colours given, the border is opaque white and the fill opaque black.
PushButton::PushButton(Frame* frame, Window* parent, const String& name, std::optional<String> caption,
                       std::optional<String> label, std::optional<uint32_t> borderColor,
                       std::optional<uint32_t> fillColor)
    : Button(frame, parent, name), borderColor_(borderColor.value_or(0xFFFFFFFFu)),
      fillColor_(fillColor.value_or(0xFF000000u))
{
    // Empty text makes no label window. UpdateLabel makes one later if the property receives text.
    if (label && !label->IsEmpty())
        MakeLabel(*label);
    AddStringProperty(kCaptionText, "String", caption.value_or(String("")));
    AddStringProperty(kLabelText, "String", label.value_or(String("")));
    AddTypedProperty(kCaptionOffset, "Point", Point(0, 0));
    AddTypedProperty(kLabelOffset, "Point", Point(0, 0));
    AddBoolProperty(kPreRenderedCaption, "Bool", false);
    AddUIntProperty(kFillColor, "Color", fillColor_);
    AddUIntProperty(kCaptionColor, "Color", captionColor_);
    AddUIntProperty(kLabelColor, "Color", labelColor_);
    AddUIntProperty(kBorderColor, "Color", borderColor_);
    // Connected after the properties are added, so the initial values run no handlers. The colours
    // have handlers of their own because each is copied into a member.
    for (const char* property : {kCaptionText, kLabelText, kCaptionOffset, kLabelOffset, kPreRenderedCaption})
        GetPropertyChangedSignal(property).Connect(*this, [this, property] { OnPropertyChanged(property); });
    GetPropertyChangedSignal(kFillColor).Connect(this, &PushButton::OnFillColorChanged);
    GetPropertyChangedSignal(kCaptionColor).Connect(this, &PushButton::OnCaptionColorChanged);
    GetPropertyChangedSignal(kLabelColor).Connect(this, &PushButton::OnLabelColorChanged);
    GetPropertyChangedSignal(kBorderColor).Connect(this, &PushButton::OnBorderColorChanged);
    // Button emits the released signal only with this on, and the undo text below depends on it.
    SetPressAndReleaseSignals(true);
    GetReleasedSignal().Connect(*this, [this] {
        if (undoOnRelease_)
            EmitUndoText();
    });
    SetDesignerMode(0);
    Resize(100, 20);
}

PushButton::~PushButton()
{
    // The parent does not own the label, so it has to be deleted here. Deleting null does nothing,
    // which covers a button without a label.
    delete GetLabel();
    normalImage_.bits.reset();
    pressedImage_.bits.reset();
    preRenderedCaption_.reset();
}

// The cast holds because MakeLabel, which stores a MultiText, is what fills label_.
MultiText* PushButton::GetLabel() const
{
    return static_cast<MultiText*>(label_.Get());
}

// "Save PushButton" and "Save Button" both read as "Save".
String PushButton::GetAccessibleName() const
{
    return WithoutSuffix(WithoutSuffix(GetName(), " PushButton"), " Button");
}

String PushButton::GetCaptionText() const
{
    return GetStringProperty(kCaptionText).value_or(String());
}

String PushButton::GetLabelText() const
{
    return GetStringProperty(kLabelText).value_or(String());
}

// The label is made under the button's parent, not the button, because LayoutLabel places it above
// the button's top edge.
MultiText* PushButton::MakeLabel(const String& text)
{
    auto* label = new MultiText(GetFrame(), GetParent(), String("%1 Label Text").Arg(GetName()), text, std::nullopt,
                                false, Justification::Left, std::nullopt);
    // The button deletes it, whoever its parent is.
    label->SetOwnedByParent(false);
    label->SetDesignerMode(4);
    if (labelJustification_ != Justification::Left)
        label->SetTypedProperty("Justification", labelJustification_);
    label_ = WindowRef(label);
    return label;
}

void PushButton::OnPropertyChanged(const String& name)
{
    if (name == String(kLabelText)) {
        UpdateLabel();
        return;
    }
    if (name == String(kLabelOffset)) {
        // Through the slot, so that a subclass that places its label elsewhere keeps it there.
        Layout();
        return;
    }
    // The pre-rendered image depends on the caption text, so it has to be made again. A changed
    // caption offset needs just the repaint.
    if (name == String(kCaptionText) || name == String(kPreRenderedCaption))
        DropPreRenderedCaption();
    InvalidateWhole();
}

void PushButton::UpdateLabel()
{
    const String text = GetLabelText();
    MultiText* label = GetLabel();
    // No window is made for empty text, but an existing label is kept and emptied.
    if (label == nullptr && text.IsEmpty())
        return;
    if (label != nullptr) {
        label->SetText(text);
    } else {
        label = MakeLabel(text);
        // Gives the new label its colour.
        OnPaletteChanged();
    }
    // The label is placed by its height, so it must be fitted to its text before the layout.
    label->FitWidthToLines();
    label->FitHeightToLines();
    Layout();
}

void PushButton::LayoutLabel()
{
    MultiText* const label = GetLabel();
    if (label == nullptr)
        return;
    const Point offset = GetLabelOffset().value_or(Point(0, 0));
    const Rect& bounds = GetBounds();
    label->SetPosition(bounds.x1 + 1 + offset.x, label->GetBounds().y1);
    // Leaves three free pixels above the button: with the button's top at 50 and a label 12 high,
    // the label starts at 35 and covers 35..46.
    label->SetPosition(label->GetBounds().x1, bounds.y1 - 3 - label->GetHeight() + offset.y);
}

// Copies a colour property into its member; false when it is missing or unchanged.
bool PushButton::TakeColor(const char* name, uint32_t& member)
{
    // A missing property falls back to the member itself and so counts as unchanged.
    const uint32_t color = GetUIntProperty(name).value_or(member);
    if (color == member)
        return false;
    member = color;
    return true;
}

void PushButton::OnFillColorChanged()
{
    if (TakeColor(kFillColor, fillColor_))
        InvalidateWhole();
}

void PushButton::OnCaptionColorChanged()
{
    if (TakeColor(kCaptionColor, captionColor_))
        InvalidateWhole();
}

void PushButton::OnLabelColorChanged()
{
    if (!TakeColor(kLabelColor, labelColor_))
        return;
    if (MultiText* const label = GetLabel())
        label->SetColorProperty(labelColor_);
    InvalidateWhole();
}

void PushButton::OnBorderColorChanged()
{
    if (TakeColor(kBorderColor, borderColor_))
        InvalidateWhole();
}

void PushButton::OnShow()
{
    // The label is a sibling, not a child, so the button has to pass its visibility on.
    ShowLabelWithButton(GetLabel(), true);
}

void PushButton::OnHide()
{
    ShowLabelWithButton(GetLabel(), false);
}

void PushButton::OnEnabledChanged(bool enabled)
{
    // Dimming the button's subtree does not reach a sibling, so the label gets its alpha
    // separately.
    if (MultiText* const label = GetLabel())
        label->SetAlpha(enabled ? 255 : kDisabledLabelAlpha);
    Button::OnEnabledChanged(enabled);
}

void PushButton::OnPaletteChanged()
{
    DropPreRenderedCaption();
    InvalidateWhole();
    if (MultiText* const label = GetLabel())
        label->SetColorProperty(labelColor_);
}

void PushButton::OnDisplayScaleChanged()
{
    // The image was rendered at the old display scale; the next paint makes a new one.
    DropPreRenderedCaption();
    InvalidateWhole();
}

uint32_t PushButton::GetCaptionWidth() const
{
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(static_cast<int32_t>(captionFontId_)) : nullptr;
    if (font == nullptr)
        return 0;
    const float scale = GetFrameDisplayScale();
    // Without the lower limit, a negative width would turn into a huge unsigned number.
    return static_cast<uint32_t>(std::max(0, font->GetStringWidth(GetCaptionText(), scale)));
}

void PushButton::RenderCaption()
{
    // An existing image is reused until DropPreRenderedCaption discards it, so painting does not
    // render the text each time.
    if (!IsPreRenderedCaptionEnabled() || preRenderedCaption_ != nullptr)
        return;
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(static_cast<int32_t>(captionFontId_)) : nullptr;
    const String caption = GetCaptionText();
    if (caption.IsEmpty() || font == nullptr) {
        DropPreRenderedCaption();
        return;
    }
    OffscreenMemoryDrawContext context("Pre-rendered Caption");
    const float scale = GetFrameDisplayScale();
    const Size size(font->GetStringWidth(caption, scale), font->GetHeight());
    if (size.width <= 0 || size.height <= 0)
        return;
    context.Resize(size, scale);
    // Opaque black under white text leaves each pixel's grey level equal to the glyph's coverage.
    context.FillRect(Rect(0, size.width - 1, 0, size.height - 1), DrawContext::kFill, 0xFF000000u, 255);
    context.DrawText(*font, Point(0, 0), caption, 0xFFFFFFFFu, 255);
    std::shared_ptr<DIBits> bits = context.Snapshot();
    // Nothing is stored on failure, so the next paint tries again.
    if (bits == nullptr || bits->pixels == nullptr)
        return;
    bits->hasAlpha = true;
    // White on black becomes the caption colour with the glyph coverage as its alpha.
    const uint32_t rgb = GetCaptionColor() & 0x00FFFFFFu;
    for (int32_t y = 0; y < bits->height; ++y) {
        // Rows are stepped by stride, which may be larger than the width.
        uint32_t* const row = bits->pixels.get() + static_cast<std::ptrdiff_t>(y) * bits->stride;
        for (int32_t x = 0; x < bits->width; ++x)
            row[x] = ((row[x] >> 16 & 0xFFu) << 24) | rgb;
    }
    preRenderedCaption_ = std::move(bits);
}

void PushButton::Paint(DrawContext& dc)
{
    // Has to come before DrawCaption, which draws the image but does not create it.
    RenderCaption();
    const Rect whole(0, GetWidth() - 1, 0, GetHeight() - 1);
    const uint32_t fill = GetFillColor();
    const uint32_t border = GetBorderColor();
    // Each colour's own top byte serves as its alpha: a fill of 0x80000000 is drawn with alpha
    // 128.
    dc.DrawRect(whole, DrawContext::kFill, fill, static_cast<uint8_t>(fill >> 24));
    dc.DrawRect(whole, DrawContext::kFrame, border, static_cast<uint8_t>(border >> 24));
    DrawCaption(dc);
    DrawStateImage(dc);
    Window::Paint(dc);
}

void PushButton::DrawCaption(DrawContext& dc)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    if (IsPreRenderedCaptionEnabled()) {
        const std::shared_ptr<DIBits>& bits = preRenderedCaption_;
        if (bits == nullptr || bits->width <= 0 || bits->height <= 0)
            return;
        // The image is in device pixels, while the position is in window units. An image 200 wide
        // at scale 2 counts as 100, so it starts at x = 0 in a 100-wide button. A scale of 0 or
        // less counts as 1.
        const float scale = bits->scale > 0.0f ? bits->scale : 1.0f;
        const int32_t x = w / 2 - static_cast<int32_t>(static_cast<float>(bits->width) / scale * 0.5f);
        const int32_t y = h / 2 - static_cast<int32_t>(static_cast<float>(bits->height) / scale * 0.5f);
        dc.DrawBits(*bits, Rect(0, bits->width - 1, 0, bits->height - 1), Point(x, y), GetPaintAlpha());
        return;
    }
    const String caption = GetCaptionText();
    if (caption.IsEmpty())
        return;
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(static_cast<int32_t>(captionFontId_)) : nullptr;
    if (font == nullptr)
        return;
    const Point offset = GetCaptionOffset().value_or(Point(0, 0));
    const int32_t textWidth = font->GetStringWidth(caption, dc.GetScale());
    // Text 40 wide in a 100-wide button starts at 30 plus the offset. Wider text sticks out on
    // both sides: 120 wide starts at -10.
    const Point at(offset.x + (w - textWidth) / 2, offset.y + (h - font->GetHeight()) / 2);
    const uint32_t color = GetCaptionColor();
    // The caption colour's own alpha is combined with that of the window.
    dc.DrawText(*font, at, caption, color, ScaleAlpha(color >> 24, GetPaintAlpha()));
}

void PushButton::DrawStateImage(DrawContext& dc)
{
    // A button without a normal image shows the pressed image in every state. One without a
    // pressed image shows none while pressed.
    const bool pressedLook = IsPressed() || IsKeyPressed() || normalImage_.bits == nullptr;
    const StateImage& image = pressedLook ? pressedImage_ : normalImage_;
    if (image.bits == nullptr || image.bits->width <= 0 || image.bits->height <= 0)
        return;
    const Point at((GetWidth() - image.bits->width) / 2 + image.offset.x,
                   (GetHeight() - image.bits->height) / 2 + image.offset.y);
    dc.DrawBits(*image.bits, Rect(0, image.bits->width - 1, 0, image.bits->height - 1), at, GetPaintAlpha());
}

// No "UndoPrefix" means no undo text. Prefix "Gain", value "3" and units " dB" give "Gain: 3 dB".
void PushButton::EmitUndoText()
{
    const String prefix = UndoProperty(*this, "UndoPrefix");
    if (prefix.IsEmpty())
        return;
    String text = String("%1: %2%3").Arg(prefix).Arg(GetUndoValueText()).Arg(UndoProperty(*this, "UndoUnits"));
    GetUndoTextSignal().Emit(text);
}

CheckBox::CheckBox(Frame* frame, Window* parent, const String& name, const String& label,
                   Controller::BoolParam* controller, bool noReset)
    : Button(frame, parent, name), ParamView<bool>(this, controller)
{
    AddProperties(label, noReset);
}

CheckBox::~CheckBox()
{
    // The timer would otherwise keep a pointer to the destroyed box.
    if (pulseTimer_ != nullptr)
        pulseTimer_->RemoveClient(this);
    delete GetLabel();
}

MultiText* CheckBox::GetLabel() const
{
    return static_cast<MultiText*>(label_.Get());
}

void CheckBox::AddProperties(const String& label, bool noReset)
{
    SetDesignerMode(0);
    AddStringProperty(kLabel, "String", label);
    GetPropertyChangedSignal(kLabel).Connect(this, &CheckBox::OnLabelChanged);

    auto* text =
        new MultiText(GetFrame(), GetParent(), String("CheckBox %1 Label Text").Arg(GetName()),
                      GetStringProperty(kLabel).value_or(String("")), 0u, true, Justification::Center, std::nullopt);
    text->SetOwnedByParent(false);
    text->SetLineSpacing(-3);
    text->SetDesignerMode(4);
    text->FitHeightToLines();
    label_ = WindowRef(text);

    // The height of 10 also sets the size of the square, and AutoSize adapts only the width.
    SetBounds(GetBounds().x1, GetBounds().y1, 100, 10);
    // Label windows are made disabled; this one reports its clicks.
    text->SetEnabled(true);
    text->GetMouseDownSignal().Connect(this, &CheckBox::OnLabelClicked);
    // The second press of a quick pair arrives as a double click and has to toggle as well.
    text->GetDoubleClickSignal().Connect(this, &CheckBox::OnLabelClicked);
    // Button connected its command first, so the command is posted before the state changes.
    GetClickedSignal().Connect(this, &CheckBox::Toggle);
    if (!noReset)
        GetAltClickedSignal().Connect(this, &CheckBox::ResetToDefault);
    // A label given in code is placed as a layout's would be.
    if (!text->GetText().IsEmpty())
        AutoSize();
    NotifyParamChanged();
}

// Case does not matter, so "TRUE" checks the box. Other text, such as "1" or "yes", is refused and
// leaves the state alone.
bool CheckBox::TakeAccessibleValue(const String& text)
{
    const String lower = text.ToLower();
    if (lower != String("true") && lower != String("false"))
        return false;
    SetChecked(lower == String("true"));
    return true;
}

void CheckBox::SetChecked(bool checked)
{
    // Setting the present value again emits nothing.
    if (GetParam()->GetValue() == checked)
        return;
    GetParam()->SetValue(checked);
    checkedChanged_.Emit();
}

// Adds the toggled signal and the undo text to the change. SetChecked alone emits checkedChanged_
// without them.
void CheckBox::Toggle()
{
    SetChecked(!IsChecked());
    InvalidateWhole();
    OnToggled();
}

void CheckBox::ResetToDefault()
{
    const bool before = IsChecked();
    SetChecked(GetParam()->GetDefault());
    // A box already at its default reports no toggle and sends no undo text.
    if (IsChecked() != before)
        OnToggled();
}

void CheckBox::OnToggled()
{
    toggled_.Emit();
    EmitUndoText();
}

void CheckBox::EmitUndoText()
{
    const String prefix = UndoProperty(*this, "UndoPrefix");
    if (prefix.IsEmpty())
        return;
    // Prefix "Mute" on a checked box gives "Mute: On".
    String text = String("%1: %2").Arg(prefix).Arg(IsChecked() ? "On" : "Off");
    GetUndoTextSignal().Emit(text);
}

// Clicks on the label bypass Button's handlers, so the enabled state, Alt and focus are dealt with
// again here. The toggle happens at once, without clicked_ and therefore without the command.
void CheckBox::OnLabelClicked()
{
    if (!IsEnabled())
        return;
    if (Native::IsAltDown()) {
        ResetToDefault();
        return;
    }
    if (GetFocusOnClick() && GetFrame() != nullptr)
        RequestFocus();
    Toggle();
}

void CheckBox::OnLabelChanged()
{
    if (MultiText* const label = GetLabel())
        label->SetText(GetStringProperty(kLabel).value_or(String("")));
    AutoSize();
}

void CheckBox::AutoSize()
{
    MultiText* const label = GetLabel();
    if (label != nullptr) {
        label->FitWidthToLines();
        label->FitHeightToLines();
    }
    const int32_t h = GetHeight();
    const bool empty = label == nullptr || label->GetStringProperty("Text").value_or(String("")).IsEmpty();
    // Square, gap and label side by side: height 10, gap 4 and a label 50 wide give 64. With no
    // text the box shrinks to the square.
    const int32_t width = empty ? h : h + labelGap_ + label->GetWidth();
    SetSize(width, h);
    Layout();
}

void CheckBox::Layout()
{
    MultiText* const label = GetLabel();
    if (label == nullptr)
        return;
    const Rect& bounds = GetBounds();
    const int32_t h = GetHeight();
    // Centres the label on the square: top 20, height 10 and a label 12 high give 20 + 1 + 5 - 6 =
    // 20.
    label->SetPosition(label->GetBounds().x1, bounds.y1 + 1 + h / 2 - label->GetHeight() / 2 + labelOffset_.y);
    label->SetPosition(bounds.x1 + h + labelGap_ + labelOffset_.x, label->GetBounds().y1);
    if (label->GetParent() == GetParent())
        Window::PlaceAbove(this, label);
}

void CheckBox::SetLabelOffset(const Point& offset)
{
    labelOffset_ = offset;
    Layout();
}

void CheckBox::SetLabelGap(int gap)
{
    labelGap_ = gap;
    // The gap is part of the width, so the box is sized again; an offset merely moves the label.
    AutoSize();
}

void CheckBox::Paint(DrawContext& dc)
{
    // A disabled box is drawn with a fixed alpha in place of the effective one.
    const uint8_t alpha = IsEnabled() ? GetEffectiveAlpha() : kDisabledBoxAlpha;
    const uint32_t color = GetColor();
    const int32_t h = GetHeight();
    dc.DrawRect(Rect(0, h - 1, 0, h - 1), DrawContext::kFrame, color, alpha);
    // At height 10 the frame runs 0..9 and the mark fills 2..7, leaving a one-pixel gap between
    // them.
    if (IsChecked())
        dc.DrawRect(Rect(2, h - 3, 2, h - 3), DrawContext::kFill, color, alpha);
    Window::Paint(dc);
}

Rect CheckBox::GetFocusRect() const
{
    Rect rect = GetFrameRect();
    // Several lines can be taller than the square, so the vertical extent then comes from the
    // label, two pixels in at each end.
    if (MultiText* const label = GetLabel(); label != nullptr && label->GetLines().size() > 1) {
        const Rect labelRect = label->GetFrameRect();
        rect.y1 = labelRect.y1 + 2;
        rect.y2 = labelRect.y2 - 2;
    }
    return rect;
}

void CheckBox::OnShow()
{
    ShowLabelWithButton(GetLabel(), true);
}

void CheckBox::OnHide()
{
    ShowLabelWithButton(GetLabel(), false);
}

void CheckBox::OnEnabledChanged(bool enabled)
{
    if (MultiText* const label = GetLabel())
        label->SetEnabled(enabled);
    // The checked colour shows only while the box is enabled.
    UpdateLabelColor();
    Button::OnEnabledChanged(enabled);
}

void CheckBox::OnAlphaChanged(uint8_t, int)
{
    if (MultiText* const label = GetLabel())
        label->SetAlpha(GetOwnAlpha());
}

void CheckBox::SetCheckedColor(std::optional<uint32_t> color)
{
    checkedColor_ = color;
    // Returns early when there is no timer, so the label colour is updated separately below.
    UpdatePulse();
    UpdateLabelColor();
    InvalidateWhole();
}

void CheckBox::SetPulseOverlayTimer(PulseOverlayTimer* timer)
{
    if (timer == pulseTimer_)
        return;
    // Leaves the old timer before the pointer is replaced; the box could not reach it afterwards.
    if (pulseTimer_ != nullptr && pulsing_)
        pulseTimer_->RemoveClient(this);
    // Cleared so that UpdatePulse sees a box that is not pulsing and joins the new timer.
    pulsing_ = false;
    pulsePhase_ = false;
    pulseTimer_ = timer;
    UpdatePulse();
    UpdateLabelColor();
}

void CheckBox::OnPulseTimerDestroyed(PulseOverlayTimer* timer)
{
    // A timer that has already been replaced is of no concern. For the current one the pointer is
    // just dropped, without calling back into a timer that is going away.
    if (timer != pulseTimer_)
        return;
    pulseTimer_ = nullptr;
    pulsing_ = false;
    pulsePhase_ = false;
    UpdateLabelColor();
    InvalidateWhole();
}

void CheckBox::UpdateLabelColor()
{
    if (!labelColorFollowsState_)
        return;
    pulseColor_.reset();
    // While pulsing, the label alternates between the checked colour and the normal one.
    if (checkedColor_ && pulsing_)
        pulseColor_ = pulsePhase_ ? *checkedColor_ : GetColor();
    MultiText* const label = GetLabel();
    if (label == nullptr)
        return;
    if (IsChecked() && IsEnabled() && checkedColor_)
        label->SetColorProperty(pulseColor_.value_or(*checkedColor_));
    else
        label->SetColorProperty(GetColor());
}

void CheckBox::UpdatePulse()
{
    if (pulseTimer_ == nullptr)
        return;
    // Pulsing needs a checked box, a checked colour and visibility on screen. The box joins or
    // leaves the timer only when this answer changes, so it is not added twice.
    const bool shouldPulse = IsChecked() && checkedColor_.has_value() && IsVisibleOnScreen();
    if (pulsing_ && !shouldPulse) {
        pulseTimer_->RemoveClient(this);
        pulsing_ = false;
        pulsePhase_ = false;
    } else if (!pulsing_ && shouldPulse) {
        pulsing_ = true;
        pulseTimer_->AddClient(this, true);
        // Starts in step with the timer: an overlay alpha of 127 selects the checked colour, 128
        // the normal one.
        pulsePhase_ = pulseTimer_->GetOverlayAlpha(this) < 128;
    }
    UpdateLabelColor();
    OnPulseStateChanged();
    InvalidateWhole();
}

void CheckBox::OnPulseTick(bool active, uint8_t alpha)
{
    if (!active)
        return;
    const bool phase = alpha < 128;
    // Repaints only when the alpha crosses 128: going from 100 to 120 does nothing, on to 130
    // switches the colour.
    if (pulsing_ && phase == pulsePhase_)
        return;
    pulsePhase_ = phase;
    pulsing_ = true;
    UpdateLabelColor();
    OnPulseStateChanged();
    InvalidateWhole();
}

void CheckBox::OnParamValueChanged(bool)
{
    UpdateLabelColor();
    if (pulseTimer_ != nullptr)
        UpdatePulse();
    InvalidateWhole();
}

SimpleCheckBox::SimpleCheckBox(Frame* frame, Window* parent, const String& name, const String& label)
    : CheckBox(frame, parent, name, label, nullptr, false)
{
}

void SimpleCheckBox::Paint(DrawContext& dc)
{
    // A disabled box gets 80 more alpha, and a mark 100 more again, each capped at 255: an
    // effective alpha of 100 gives a frame of 180 and a mark of 255. The sums are made in 32 bits
    // so that they cannot wrap.
    const uint32_t alpha = std::min<uint32_t>(255u, GetEffectiveAlpha() + (IsEnabled() ? 0u : 80u));
    const uint32_t color = GetColor();
    const int32_t h = GetHeight();
    dc.DrawRect(Rect(0, h - 1, 0, h - 1), DrawContext::kFrame, color, static_cast<uint8_t>(alpha));
    // One pixel in, so the mark touches the frame, unlike in CheckBox.
    if (IsChecked())
        dc.DrawRect(Rect(1, h - 2, 1, h - 2), DrawContext::kFill, color,
                    static_cast<uint8_t>(std::min<uint32_t>(255u, alpha + 100u)));
    Window::Paint(dc);
}

// Skips Button's handler, so Enter and Return do not toggle this box.
bool SimpleCheckBox::OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat)
{
    return Window::OnKeyDown(key, modifiers, repeat);
}

// Button's version would claim the release of every key, including those whose press was passed on
// above.
bool SimpleCheckBox::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    return Window::OnKeyUp(key, modifiers);
}

}  // namespace UI
