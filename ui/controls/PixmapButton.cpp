/*
 * Shows a button as one image per state with an optional overlay centred on it. Images come from
 * string properties or from the setters, and both ways resize the button and repaint it. Paint
 * gets its pictures through the virtual GetCurrentImage and GetOverlayImage, so a derived button
 * changes what is shown by overriding those and can keep the drawing itself.
 */
#include "ui/controls/PixmapButton.h"

#include <utility>

#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {

// With the prefix "Mute" and on set this emits "Mute: On". A window without the property counts as
// having an empty prefix and emits nothing.
void EmitOnOffUndoText(Window& window, bool on)
{
    const String prefix = window.GetStringProperty("UndoPrefix").value_or(String(""));
    if (prefix.IsEmpty())
        return;
    String text = String("%1: %2").Arg(prefix).Arg(on ? "On" : "Off");
    window.GetUndoTextSignal().Emit(text);
}

PixmapButton::PixmapButton(Frame* frame, Window* parent, const String& name) : Button(frame, parent, name)
{
    SetDesignerMode(0);
    // Each of the three images resizes the button when it changes, so the one loaded last decides
    // the size.
    AddImageProperty(kNormalImage, [this](std::shared_ptr<Image> image) {
        normalImage_ = std::move(image);
        ResizeToImage(normalImage_);
        InvalidateWhole();
    });
    AddImageProperty(kPressedImage, [this](std::shared_ptr<Image> image) {
        pressedImage_ = std::move(image);
        ResizeToImage(pressedImage_);
        InvalidateWhole();
    });
    AddImageProperty(kDisabledImage, [this](std::shared_ptr<Image> image) {
        disabledImage_ = std::move(image);
        ResizeToImage(disabledImage_);
        InvalidateWhole();
    });
}

PixmapButton::~PixmapButton() = default;

// The handler keeps the name as a bare pointer, so it must outlive the button, as a string literal
// does. The signal is connected after the property is added, so the callback first runs on a later
// change.
void PixmapButton::AddImageProperty(const char* name, std::function<void(std::shared_ptr<Image>)> changed)
{
    AddStringProperty(name, "Image", String(""));
    GetPropertyChangedSignal(name).Connect(*this, [this, name, changed = std::move(changed)] {
        changed(Image::Create(GetStringProperty(name).value_or(String(""))));
    });
}

std::optional<Size> LoadedSize1x(const std::shared_ptr<Image>& image)
{
    if (!image)
        return std::nullopt;
    const Size size = image->GetSize1x();
    // A negative side marks an image without a usable size; zero passes as a size.
    if (size.width < 0 || size.height < 0)
        return std::nullopt;
    return size;
}

// Keeps the present size when the image is null or did not load.
void PixmapButton::ResizeToImage(const std::shared_ptr<Image>& image)
{
    if (const std::optional<Size> size = LoadedSize1x(image))
        SetSize(size->width, size->height);
}

// Only the normal image sets the size here, and the image properties keep their strings.
void PixmapButton::SetImages(std::shared_ptr<Image> normal, std::shared_ptr<Image> pressed)
{
    normalImage_ = std::move(normal);
    pressedImage_ = std::move(pressed);
    ResizeToImage(normalImage_);
    InvalidateWhole();
}

void PixmapButton::SetOverlayBits(const std::shared_ptr<DIBits>& normal, const std::shared_ptr<DIBits>& pressed,
                                  const Point& normalOffset, const Point& pressedOffset)
{
    // Null bits become a null image, which draws no overlay for that state.
    SetOverlayImages(normal ? Image::FromBits(normal) : nullptr, pressed ? Image::FromBits(pressed) : nullptr,
                     normalOffset, pressedOffset);
}

void PixmapButton::SetOverlayImages(std::shared_ptr<Image> normal, std::shared_ptr<Image> pressed,
                                    const Point& normalOffset, const Point& pressedOffset)
{
    normalOverlay_ = {std::move(normal), normalOffset};
    pressedOverlay_ = {std::move(pressed), pressedOffset};
    InvalidateWhole();
}

std::shared_ptr<Image> PixmapButton::GetCurrentImage()
{
    if (!IsEnabled() && disabledImage_)
        return disabledImage_;
    // There is no fallback to the normal image: a pressed button without a pressed image draws no
    // face.
    return IsPressed() ? pressedImage_ : normalImage_;
}

Point PixmapButton::CentredOverlayPosition(const Image& overlay, const Point& offset) const
{
    const Size size = overlay.GetSize1x();
    const Rect client = GetClientRect();
    const int32_t width = static_cast<int32_t>(client.Width());
    const int32_t height = static_cast<int32_t>(client.Height());
    // Each half is rounded down by itself: a client width of 40 and an overlay width of 15 give 20
    // - 7 = 13, plus the offset. A pressed button moves its overlay down by one.
    return Point(width / 2 - size.width / 2 + offset.x,
                 height / 2 - size.height / 2 + offset.y + (IsPressed() ? 1 : 0));
}

// Without an image the position is left as the caller set it.
std::shared_ptr<Image> PixmapButton::PlaceOverlay(const Overlay& overlay, Point& position) const
{
    if (overlay.image)
        position = CentredOverlayPosition(*overlay.image, overlay.offset);
    return overlay.image;
}

std::shared_ptr<Image> PixmapButton::GetOverlayImage(Point& position)
{
    return PlaceOverlay(GetStoredOverlay(IsPressed()), position);
}

void PixmapButton::Paint(DrawContext& dc)
{
    if (const std::shared_ptr<Image> image = GetCurrentImage())
        dc.DrawImage(*image, Point(0, 0), GetImageAlpha());
    // Filled in by GetOverlayImage, which therefore has to run before the overlay is drawn.
    Point at(0, 0);
    if (const std::shared_ptr<Image> overlay = GetOverlayImage(at))
        dc.DrawImage(*overlay, at, GetOverlayAlpha());
    Window::Paint(dc);
}

}  // namespace UI
