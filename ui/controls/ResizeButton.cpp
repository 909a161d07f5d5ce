/*
 * Draws an image and turns a held press on it into a stream of drag offsets. A press that the base
 * button accepts records its point and sets the resizing parameter; moves then emit offsets until
 * an accepted release clears both. The first image gives the initial size and is what gets
 * painted.
 */
#include "ui/controls/ResizeButton.h"

#include "ui/core/FocusWalk.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {
namespace {

constexpr uint32_t kDecorationDesignerMode = 4;

}  // namespace

ResizeButton::ResizeButton(Frame* frame, Window* parent, const String& name, const String& imageName,
                           const String& secondImageName)
    : Button(frame, parent, name), resizing_(std::make_unique<Controller::BoolParamMemory>(false)),
      image_(Image::Create(imageName)), secondImage_(Image::Create(secondImageName))
{
    SetDesignerMode(kDecorationDesignerMode);
    // A missing image (recorded -1 x -1) leaves the window's size as it is.
    const Size size = image_->GetSize1x();
    if (size.width > 0 && size.height > 0) {
        SetHeight(size.height);
        SetWidth(size.width);
    }
}

ResizeButton::~ResizeButton() = default;

void ResizeButton::Paint(DrawContext& dc)
{
    if (!image_ || !secondImage_)
        return;
    const Size size = image_->GetSize1x();
    // A missing image records (-1, -1) and has no bitmap: nothing is drawn.
    if (size.width <= 0 || size.height <= 0)
        return;
    dc.DrawImagePart(*image_, Rect(0, size.width - 1, 0, size.height - 1), Point(0, 0), GetEffectiveAlpha());
}

bool ResizeButton::OnLeftDown(const Point& point, uint32_t modifiers)
{
    if (!Button::OnLeftDown(point, modifiers))
        return false;
    pressPoint_ = point;
    pressValid_ = true;
    resizing_->SetValue(true);
    return true;
}

bool ResizeButton::OnMouseMove(const Point& point, uint32_t)
{
    const Mode mode = GetMode();
    // A move counts only between an accepted press and its release, while capture is held and in
    // one of these three modes; otherwise it is left unhandled.
    if (!HoldsCapture() || !pressValid_ ||
        (mode != MODE_DEFAULT && mode != MODE_STICKY && mode != MODE_TOGGLEONMOUSERELEASE))
        return false;
    // With this property set the pressed state follows the pointer on and off the button, but the
    // offset below is emitted either way.
    if (GetBoolProperty(kUnpressOffButton).value_or(false))
        SetPressed(HitTest(point));
    // The offset is the total since the press, not the change since the last move: pressed at (5,
    // 5), moves to (8, 9) and (10, 9) emit (3, 4) and (5, 4).
    dragged_.Emit(Point(point.x - pressPoint_.x, point.y - pressPoint_.y));
    return true;
}

bool ResizeButton::OnLeftUp(const Point& point, uint32_t modifiers)
{
    if (!Button::OnLeftUp(point, modifiers))
        return false;
    pressValid_ = false;
    resizing_->SetValue(false);
    return true;
}

Quendle::CanFocus* ResizeButton::RedirectFocus(uint32_t direction)
{
    Quendle::CanFocus* next = FindFocusableWindow(direction, this);
    if (next == nullptr || next == this)
        return nullptr;
    if (Quendle::CanFocus* redirected = next->RedirectFocus(direction))
        return redirected;
    return next;
}

}  // namespace UI
