#include "flex/PrimitiveButton.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "flex/Flex.h"
#include "flex/Pane.h"
#include "flex/PrimitiveImageView.h"
#include "flex/PrimitiveLabel.h"
#include "flex/SkiaDrawContext.h"
#include "ui/core/Window.h"

namespace Brisvel::Primitive {

namespace {

constexpr size_t IndexOf(Button::Mode mode, Button::State state)
{
    return (state == Button::Active ? 4u : 0u) + static_cast<size_t>(mode);
}

// The first entry present among the modes, in the state's half of the table.
template <typename T>
std::optional<T> FirstOf(const std::array<std::optional<T>, 8>& table, Button::State state,
                         std::initializer_list<Button::Mode> modes)
{
    for (const Button::Mode mode : modes) {
        if (const std::optional<T>& entry = table[IndexOf(mode, state)])
            return entry;
    }
    return std::nullopt;
}

template <typename T>
std::optional<T> Lookup(const std::array<std::optional<T>, 8>& table, Button::Mode mode, Button::State state)
{
    switch (mode) {
    case Button::Hover:
        return FirstOf(table, state, {Button::Hover, Button::Normal});
    case Button::Pressed:
        return FirstOf(table, state, {Button::Pressed, Button::Normal});
    case Button::HoverPressed:
        return FirstOf(table, state, {Button::HoverPressed, Button::Pressed, Button::Hover, Button::Normal});
    case Button::Normal:
        break;
    }
    return FirstOf(table, state, {Button::Normal});
}

// Where a view's origin lies in its window: its own frame origin and those of its ancestors.
Point WindowOrigin(const View& view)
{
    Point origin;
    for (const View* at = &view; at != nullptr;) {
        origin.x += at->GetFrame().x;
        origin.y += at->GetFrame().y;
        const std::shared_ptr<View> parent = at->GetParent().lock();
        at = parent.get();
    }
    return origin;
}

}  // namespace

std::shared_ptr<Button> Button::Create(const Rect& frame)
{
    auto button = std::make_shared<Button>(frame);
    button->Setup();
    return button;
}

Button::Button(const Rect& frame)
    : View(frame), imageView_(ImageView::CreateAndSetup(Rect{0.0f, 0.0f, 100.0f, 100.0f})),
      label_(Label::Create(Rect{0.0f, 0.0f, 100.0f, 100.0f})), impl_(std::make_unique<Impl>())
{
    const Color inactive = Color::FromRgb(86, 96, 104);
    const Color hovered = Color::FromRgb(108, 120, 130);
    const Color accent = Color::FromRgb(27, 174, 216);
    const Color text = Color::FromRgb(235, 235, 235);
    Impl& impl = *impl_;
    impl.backgroundColors[IndexOf(Normal, Inactive)] = inactive;
    impl.backgroundColors[IndexOf(Hover, Inactive)] = hovered;
    impl.backgroundColors[IndexOf(Pressed, Inactive)] = inactive;
    impl.backgroundColors[IndexOf(HoverPressed, Inactive)] = accent;
    for (const Mode mode : {Normal, Hover, Pressed, HoverPressed}) {
        impl.backgroundColors[IndexOf(mode, Active)] = accent;
        impl.textColors[IndexOf(mode, Active)] = text;
        impl.textColors[IndexOf(mode, Inactive)] = text;
    }

    GetBackingWindow()->SetWantsHoverMoves(true);
    imageView_->GetFlex().SetFlexGrow(0.0f);
    imageView_->GetFlex().SetFlexShrink(0.0f);
    GetFlex().SetPadding(FlexEdge::All, 10.0f);
    GetFlex().SetJustifyContent(JustifyContent::Center);
}

Button::~Button() = default;

void Button::Setup()
{
    UpdateContent();
}

Button::Mode Button::GetMode() const
{
    const Impl& impl = *impl_;
    if (impl.pressed)
        return impl.hover ? HoverPressed : Pressed;
    return impl.hover ? Hover : Normal;
}

Button::State Button::GetState() const
{
    return impl_->active ? Active : Inactive;
}

std::optional<Color> Button::GetColorEntry(const std::array<std::optional<Color>, 8>& table, Mode mode, State state)
{
    return Lookup(table, mode, state);
}

std::optional<Image> Button::GetImageEntry(const std::array<std::optional<Image>, 8>& table, Mode mode, State state)
{
    return Lookup(table, mode, state);
}

void Button::SetBackgroundColor(const std::optional<Color>& color, Mode mode, State state)
{
    impl_->backgroundColors[IndexOf(mode, state)] = color;
}

void Button::SetBorderColor(const std::optional<Color>& color, Mode mode, State state)
{
    impl_->borderColors[IndexOf(mode, state)] = color;
}

void Button::SetTextColor(const std::optional<Color>& color, Mode mode, State state)
{
    impl_->textColors[IndexOf(mode, state)] = color;
    UpdateContent();
}

void Button::SetImage(const std::optional<Image>& image, Mode mode, State state)
{
    impl_->images[IndexOf(mode, state)] = image;
    UpdateContent();
}

void Button::SetCornerRadius(const CornerRadii& radii)
{
    impl_->cornerRadius = radii.radii;
    Invalidate();
}

void Button::SetCallbacks(const std::optional<Callbacks>& callbacks)
{
    impl_->callbacks = callbacks;
}

void Button::UpdateContent()
{
    Impl& impl = *impl_;
    const Mode mode = GetMode();
    const State state = GetState();
    label_->SetText(impl.text.value_or(String()));
    label_->SetTextColor(GetColorEntry(impl.textColors, mode, state).value_or(Color{1.0f, 1.0f, 1.0f, 1.0f}));
    const std::optional<Image> image = GetImageEntry(impl.images, mode, state);
    imageView_->SetImage(image);
    GetFlex().SetAlignItems(FlexAlignment::Center);

    Flex& labelFlex = label_->GetFlex();
    const auto clearLabelMargins = [&labelFlex] {
        for (const FlexEdge edge : {FlexEdge::Left, FlexEdge::Top, FlexEdge::Right, FlexEdge::Bottom})
            labelFlex.SetMargin(edge, 0.0f);
    };
    const bool hasText = impl.text.has_value();
    if (image && hasText) {
        clearLabelMargins();
        std::shared_ptr<View> first = label_;
        std::shared_ptr<View> second = imageView_;
        switch (impl.textPosition) {
        case ButtonTextPosition::Left:
            GetFlex().SetFlexDirection(FlexDirection::Row);
            labelFlex.SetMargin(FlexEdge::Right, impl.spacing);
            break;
        case ButtonTextPosition::Right:
            GetFlex().SetFlexDirection(FlexDirection::Row);
            labelFlex.SetMargin(FlexEdge::Left, impl.spacing);
            std::swap(first, second);
            break;
        case ButtonTextPosition::Top:
            GetFlex().SetFlexDirection(FlexDirection::Column);
            labelFlex.SetMargin(FlexEdge::Bottom, impl.spacing);
            break;
        case ButtonTextPosition::Bottom:
            GetFlex().SetFlexDirection(FlexDirection::Column);
            labelFlex.SetMargin(FlexEdge::Top, impl.spacing);
            std::swap(first, second);
            break;
        }
        InsertChild(first);
        InsertChild(second);
    } else if (image) {
        InsertChild(imageView_);
        label_->RemoveFromParent();
    } else if (hasText) {
        clearLabelMargins();
        InsertChild(label_);
        imageView_->RemoveFromParent();
    } else {
        imageView_->RemoveFromParent();
        label_->RemoveFromParent();
    }
    Invalidate();
}

void Button::Draw(const Rect& bounds, DrawContext& context)
{
    if (auto* const state = dynamic_cast<Quendle::DrawContext*>(&context))
        state->antiAlias = true;
    DrawBackground(bounds, context);
    DrawBorder(bounds, context);
}

void Button::DrawBackground(const Rect& bounds, DrawContext& context)
{
    const std::optional<Color> color = GetColorEntry(impl_->backgroundColors, GetMode(), GetState());
    if (!color)
        return;
    const float cap = std::min(bounds.width, bounds.height) * 0.5f;
    const CornerRadii radii = Pane::ClampCornerRadius(CornerRadii{impl_->cornerRadius}, cap);
    if (auto* const state = dynamic_cast<Quendle::DrawContext*>(&context))
        state->fillColor = *color;
    context.FillRoundedRect(bounds, radii);
}

void Button::DrawBorder(const Rect& bounds, DrawContext& context)
{
    const std::optional<Color> color = GetColorEntry(impl_->borderColors, GetMode(), GetState());
    if (!color)
        return;
    const float w = impl_->borderWidth;
    // Stroked on the inside of the bounds: the stroke's centre line lies half its width in.
    const Rect stroke{bounds.x + w / 2.0f, bounds.y + w / 2.0f, bounds.width - w, bounds.height - w};
    const float cap = std::min(bounds.width - w, bounds.height - w) * 0.5f;
    const CornerRadii radii = Pane::InsetForBorder(CornerRadii{impl_->cornerRadius}, cap, w);
    if (auto* const state = dynamic_cast<Quendle::DrawContext*>(&context)) {
        state->strokeColor = *color;
        state->strokeWidth = w;
    }
    context.StrokeRoundedRect(stroke, radii);
}

bool Button::HitTest(Point point)
{
    return Geometry::ContainsWithEdges(GetBounds(), point.x, point.y);
}

void Button::SetHover(bool hover)
{
    if (impl_->hover == hover)
        return;
    impl_->hover = hover;
    UpdateContent();
}

void Button::SetPressed(bool pressed)
{
    if (impl_->pressed == pressed)
        return;
    impl_->pressed = pressed;
    UpdateContent();
}

void Button::BeginPress(PressSource source)
{
    impl_->press = source;
    SetPressed(true);
    // A copy: the callback may replace the callbacks, or the button's owner.
    const std::optional<Callbacks> callbacks = impl_->callbacks;
    if (callbacks && callbacks->OnPressed)
        callbacks->OnPressed();
}

void Button::Release(std::optional<Point> position)
{
    // The press ends whatever a callback does, or a failing one would leave the button pressed and
    // deaf to every later press.
    struct EndPress {
        Button& button;
        ~EndPress()
        {
            button.SetPressed(false);
            button.impl_->press.reset();
        }
    } endPress{*this};
    const std::optional<Callbacks> callbacks = impl_->callbacks;
    if (!callbacks)
        return;
    bool inside = true;
    if (position) {
        const Point origin = WindowOrigin(*this);
        const Rect& b = GetBounds();
        inside = position->x >= origin.x && position->y >= origin.y && position->x <= origin.x + b.width &&
                 position->y <= origin.y + b.height;
    }
    if (inside && callbacks->OnClicked)
        callbacks->OnClicked();
    if (callbacks->OnReleased)
        callbacks->OnReleased();
}

void Button::OnMouseDown(MouseCompositeEvent&)
{
    if (impl_->press)
        return;
    BeginPress(PressSource::Mouse);
}

void Button::OnMouseUp(MouseCompositeEvent& event)
{
    if (impl_->press != PressSource::Mouse)
        return;
    Release(event.location);
}

void Button::OnMouseEnter(MouseCompositeEvent&)
{
    SetHover(true);
}

void Button::OnMouseExit(MouseCompositeEvent&)
{
    SetHover(false);
}

int Button::OnKeyDown(KeyboardCompositeEvent& event)
{
    if (impl_->press || event.key != kPressKey)
        return 0;
    BeginPress(PressSource::Keyboard);
    return kHandled;
}

int Button::OnKeyUp(KeyboardCompositeEvent& event)
{
    if (impl_->press != PressSource::Keyboard || event.key != kPressKey)
        return 0;
    Release(std::nullopt);
    return kHandled;
}

}  // namespace Brisvel::Primitive
