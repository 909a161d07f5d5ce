/*
 * Holds the parts of the layer service that do not depend on how layers are drawn. The overlay
 * setters each wrap one value in an otherwise unset OverlayProperties and pass it to the virtual
 * Update, so a single override receives them all. The buffer makers move a bitmap section into an
 * owner that travels with its pixels, and SectionOf finds it again. The wrap-around helpers turn
 * any destination, negative or too large, into rectangles inside the content.
 */
#include "ui/graphics/LumavaneInterface.h"

#include <algorithm>

namespace Lumavane {

PixelOwner::~PixelOwner() = default;
LumavaneInterface::~LumavaneInterface() = default;
LumavaneInterface::OverlayInterface::~OverlayInterface() = default;
LumavaneInterface::AnimationInterface::~AnimationInterface() = default;
LumavaneInterface::AnimationRenderer::~AnimationRenderer() = default;

void LumavaneInterface::OverlayInterface::SetContent(PixelBuffer content)
{
    OverlayProperties properties;
    properties.content = std::move(content);
    Update(std::move(properties));
}

void LumavaneInterface::OverlayInterface::SetPosition(float x, float y)
{
    OverlayProperties properties;
    properties.position = std::make_pair(x, y);
    Update(std::move(properties));
}

void LumavaneInterface::OverlayInterface::SetVisible(bool visible)
{
    OverlayProperties properties;
    properties.visible = visible;
    Update(std::move(properties));
}

void LumavaneInterface::OverlayInterface::SetZOrder(float z)
{
    OverlayProperties properties;
    properties.zOrder = z;
    Update(std::move(properties));
}

PixelBuffer MakePixelBuffer(std::unique_ptr<UI::Native::DIBSection> section)
{
    PixelBuffer buffer;
    if (section == nullptr)
        return buffer;
    // These fields are read before the section is moved into its owner below; after the move the
    // pointer is null.
    buffer.pixels = section->pixels;
    buffer.size = UI::Size(section->width, section->height);
    buffer.stride = section->stride;
    buffer.owner = std::make_unique<SectionOwner>(std::move(section));
    return buffer;
}

PartialPixelBuffer MakePartialPixelBuffer(std::unique_ptr<UI::Native::DIBSection> section, UI::Point destination)
{
    PartialPixelBuffer piece;
    // Assigns only the base part, so the destination has to be set separately.
    static_cast<PixelBuffer&>(piece) = MakePixelBuffer(std::move(section));
    piece.destination = destination;
    return piece;
}

const UI::Native::DIBSection* SectionOf(const PixelBuffer& buffer)
{
    // An empty buffer and one with another kind of owner both give null here.
    const auto* owner = dynamic_cast<const SectionOwner*>(buffer.owner.get());
    return owner != nullptr ? &owner->GetSection() : nullptr;
}

int32_t WrapOrigin(int32_t origin, int32_t size)
{
    if (size <= 0)
        return 0;
    // The remainder takes the sign of the origin: -3 in a size of 10 gives -3, then 7.
    const int32_t reduced = origin % size;
    return reduced < 0 ? reduced + size : reduced;
}

UploadRects SplitWrapped(int32_t contentWidth, int32_t contentHeight, int32_t width, int32_t height, int32_t x,
                         int32_t y)
{
    UploadRects parts;
    if (contentWidth <= 0 || contentHeight <= 0)
        return parts;
    const int32_t w = std::min(width, contentWidth);
    const int32_t h = std::min(height, contentHeight);
    const int32_t dx = WrapOrigin(x, contentWidth);
    const int32_t dy = WrapOrigin(y, contentHeight);
    const int32_t inPlaceWidth = std::min(contentWidth - dx, w);
    const int32_t inPlaceHeight = std::min(contentHeight - dy, h);
    // A 4 x 4 piece at (8, 9) in 10 x 10 content has an in-place part of 2 x 1; the rest is 2 x 1
    // at (0, 9), 2 x 3 at (8, 0) and 2 x 3 at (0, 0).
    const UploadRect candidates[] = {
        {0, 0, dx, dy, inPlaceWidth, inPlaceHeight},
        {inPlaceWidth, 0, 0, dy, w - inPlaceWidth, inPlaceHeight},
        {0, inPlaceHeight, dx, 0, inPlaceWidth, h - inPlaceHeight},
        {inPlaceWidth, inPlaceHeight, 0, 0, w - inPlaceWidth, h - inPlaceHeight},
    };
    for (const UploadRect& part : candidates) {
        if (part.width > 0 && part.height > 0)
            parts.push_back(part);
    }
    return parts;
}

}  // namespace Lumavane
