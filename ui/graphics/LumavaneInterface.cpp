#include "ui/graphics/LumavaneInterface.h"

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
    buffer.pixels = section->pixels;
    buffer.size = UI::Size(section->width, section->height);
    buffer.stride = section->stride;
    buffer.owner = std::make_unique<SectionOwner>(std::move(section));
    return buffer;
}

PartialPixelBuffer MakePartialPixelBuffer(std::unique_ptr<UI::Native::DIBSection> section, UI::Point destination)
{
    PartialPixelBuffer piece;
    static_cast<PixelBuffer&>(piece) = MakePixelBuffer(std::move(section));
    piece.destination = destination;
    return piece;
}

const UI::Native::DIBSection* SectionOf(const PixelBuffer& buffer)
{
    const auto* owner = dynamic_cast<const SectionOwner*>(buffer.owner.get());
    return owner != nullptr ? &owner->GetSection() : nullptr;
}

}  // namespace Lumavane
