/*
 * Works out a quad's texture size, coordinates and upload rectangles, and leaves the GL calls to
 * the virtual methods of a subclass. Resize has to come before Upload, which drops its pixels
 * until then. The frame-rate history is kept here too, as three queues of limited length.
 */
#include "ui/graphics/gl/TextureQuad.h"

#include <algorithm>

namespace Lumavane {

int32_t PowerOfTwoAtLeast(int32_t size)
{
    // Doubling stops at 2^30, as the next step would not fit int32_t; 300 gives 512.
    int32_t power = 1;
    while (power < size && power < (1 << 30))
        power <<= 1;
    return power;
}

float ExplodedDepth(int32_t number, int32_t count)
{
    return count > 0 ? static_cast<float>(number) / static_cast<float>(count) * 500.0f : 0.0f;
}

void TextureQuad::Resize(int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int32_t textureWidth = PowerOfTwoAtLeast(width);
    const int32_t textureHeight = PowerOfTwoAtLeast(height);
    // Going from 300 to 400 wide keeps the 512 texture and rewrites only the geometry.
    const bool reallocate = !sized_ || textureWidth != textureWidth_ || textureHeight != textureHeight_;
    width_ = width;
    height_ = height;
    textureWidth_ = textureWidth;
    textureHeight_ = textureHeight;
    s_ = static_cast<float>(width) / static_cast<float>(textureWidth);
    t_ = static_cast<float>(height) / static_cast<float>(textureHeight);
    WriteGeometry();
    if (reallocate)
        AllocateTexture(textureWidth, textureHeight);
    sized_ = true;
}

void TextureQuad::Upload(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t x, int32_t y)
{
    if (!sized_ || pixels == nullptr)
        return;
    // The row offset is computed in 64 bits so that a large image can't overflow it.
    for (const UploadRect& part : SplitWrapped(width_, height_, width, height, x, y))
        UploadPart(pixels + static_cast<int64_t>(part.sourceY) * stride + part.sourceX, stride, part);
}

void FrameRateHistory::Record(double publishedRate, const double* measuredRate, uint32_t queuedFrames)
{
    published.push_back(publishedRate);
    if (measuredRate != nullptr)
        measured.push_back(*measuredRate);
    queued.push_back(queuedFrames);
    if (published.size() > kLength)
        published.pop_front();
    // This queue can be shorter than the others, because frames without a measurement add nothing
    // to it.
    if (measured.size() > kLength)
        measured.pop_front();
    if (queued.size() > kLength)
        queued.pop_front();
}

}  // namespace Lumavane
