/*
 * Shows archive images as windows, either centred at their own size or stretched to the window.
 * Bitmap loads its image from the constructor, SetImage or the Image property, and Paint draws
 * whatever is loaded at that moment, while mouse presses become signals. StretchableBitmap leaves
 * the scaling to its bits object: Layout passes it the window's size and Paint draws the result.
 */
#include "ui/controls/Bitmap.h"

#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {

Bitmap::Bitmap(Frame* frame, Window* parent, const String& name, const String& imageName, const Point& position)
    : Window(frame, parent, name)
{
    Construct(imageName, position, 3);
}

Bitmap::Bitmap(Frame* frame, Window* parent, const String& name, uint32_t designMode) : Window(frame, parent, name)
{
    Construct(String(), Point(0, 0), designMode);
}

Bitmap::~Bitmap() = default;

void Bitmap::Construct(const String& imageName, const Point& position, uint32_t designMode)
{
    // An empty name leaves the pointer null, which the sizing below, the tint and Paint each check
    // for.
    if (!imageName.IsEmpty())
        image_ = Image::Create(imageName);
    if (Signal<>* signal = GetAddedPropertySignal(AddStringProperty(kImage, "Image", String(""))))
        signal->Connect(*this, [this] { OnImagePropertyChanged(); });
    if (Signal<>* signal = GetAddedPropertySignal(AddUIntProperty(kColorOverlay, "Color", kDefaultOverlay)))
        signal->Connect(*this, [this] { OnColorOverlayChanged(); });
    // Read when the overlay colour changes; turning it off later keeps a tint already applied.
    AddBoolProperty(kUseColorOverlay, "Bool", false);
    SetEnabled(false);
    if (image_) {
        const Size size = image_->GetSize1x();
        SetSize(size.width, size.height);
    }
    SetPosition(position.x, position.y);
    SetDesignerMode(designMode);
}

void Bitmap::SetImage(const String& imageName)
{
    image_ = Image::Create(imageName);
    if (autoSize_) {
        const Size size = image_->GetSize1x();
        SetSize(size.width, size.height);
    }
    InvalidateWhole();
}

// Unlike SetImage this leaves the window's size alone, so a new image of another size is centred
// in the bounds already set.
void Bitmap::OnImagePropertyChanged()
{
    image_ = Image::Create(GetStringProperty(kImage).value_or(String("")));
    InvalidateWhole();
}

void Bitmap::OnColorOverlayChanged()
{
    // The flag has no handler of its own, so it must be on, and an image loaded, before the colour
    // changes; turning it on afterwards applies nothing until the next colour change.
    if (GetBoolProperty(kUseColorOverlay).value_or(false) && image_)
        image_->SetTintColor(GetUIntProperty(kColorOverlay).value_or(kDefaultOverlay));
    InvalidateWhole();
}

void Bitmap::Paint(DrawContext& dc)
{
    if (!image_)
        return;
    const Size size = image_->GetSize1x();
    if (size.width <= 0 || size.height <= 0)
        return;
    // Each half is truncated on its own: a width of 25 and an image of 10 give 12 - 5 = 7. A
    // larger image gets a negative offset and hangs over on both sides, e.g. 10 - 15 = -5.
    dc.DrawImage(*image_, Point(GetWidth() / 2 - size.width / 2, GetHeight() / 2 - size.height / 2),
                 GetEffectiveAlpha());
}

bool Bitmap::OnLeftDown(const Point&, uint32_t)
{
    clicked_.Emit();
    return consumeClicks_;
}

bool Bitmap::OnLeftDoubleClick(const Point&, uint32_t)
{
    // A click handler may destroy this window. The reference then tests false, so neither the
    // second signal nor the consume flag is touched, and the event counts as handled.
    const WindowRef self(this);
    clicked_.Emit();
    if (self)
        doubleClicked_.Emit();
    return self ? consumeClicks_ : true;
}

bool Bitmap::OnRightDown(const Point&, uint32_t)
{
    rightClicked_.Emit();
    return consumeClicks_;
}

StretchableBitmap::StretchableBitmap(Frame* frame, Window* parent, const String& name, const String& imageName,
                                     int left, int right, int top, int bottom)
    : Window(frame, parent, name), bits_(imageName, left, right, top, bottom, 1.0f)
{
    SetDesignerMode(0);
    // Without stretched bits the window keeps its bounds; otherwise only the size changes and the
    // top left corner stays.
    if (bits_.GetStretchedBits() != nullptr) {
        const Size size = bits_.GetStretchedSize1x();
        SetBounds(GetBounds().x1, GetBounds().y1, size.width, size.height);
    }
}

StretchableBitmap::~StretchableBitmap() = default;

void StretchableBitmap::Layout()
{
    bits_.SetStretchSizeFromPoint(Point(GetWidth(), GetHeight()));
}

void StretchableBitmap::Paint(DrawContext& dc)
{
    // The source rectangle names its last pixel, so a width of 100 runs from 0 to 99. The base
    // class paints afterwards in either case.
    if (const DIBits* bits = bits_.GetStretchedBits(); bits != nullptr && bits->width > 0 && bits->height > 0)
        dc.DrawBits(*bits, Rect(0, bits->width - 1, 0, bits->height - 1), Point(0, 0), GetEffectiveAlpha());
    Window::Paint(dc);
}

}  // namespace UI
