/*
 * Manages the memory of a 32-bit bitmap section and copies pixels between sections. Create sets
 * the sizes and the stride, and the copying methods rely on them for their clipping and row
 * arithmetic. A null `pixels` marks a section without memory, which the methods test before they
 * touch a pixel.
 */
#include "ui/platform/DIBSection.h"

#include <cstring>

namespace UI::Native {

namespace {

bool IsBitmap(Win::BitmapHandle handle)
{
    return handle != nullptr && handle != reinterpret_cast<Win::BitmapHandle>(intptr_t{-1});
}

}  // namespace

DIBSection::~DIBSection()
{
    Release();
}

void DIBSection::Create(Size size, float pixelScale)
{
    width = size.width;
    height = size.height;
    scale = pixelScale;

    Win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(Win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, so row y starts at pixels + y * stride.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = Win::BI_RGB;
    info.bmiHeader.biSizeImage = 0;
    info.bmiHeader.biXPelsPerMeter = 72;
    info.bmiHeader.biYPelsPerMeter = 72;
    info.bmiHeader.biClrUsed = 0;
    info.bmiHeader.biClrImportant = 0;

    void* bits = nullptr;
    const Win::BitmapHandle previous = bitmap;
    bitmap = Win::CreateDIBSection(nullptr, &info, Win::DIB_RGB_COLORS, &bits, nullptr, 0);
    // On failure `pixels` is null although the sizes are already set, so callers must test
    // `pixels`, not the width.
    pixels = bitmap != nullptr ? static_cast<uint32_t*>(bits) : nullptr;
    if (IsBitmap(previous))
        Win::DeleteObject(previous);
    // Rows are padded to 32 bits, which one pixel fills exactly, so the stride equals the width:
    // 100 gives 3231 / 32 = 100. The 64-bit product keeps a large width from overflowing.
    stride = static_cast<int32_t>((int64_t{width} * 32 + 31) / 32);
}

void DIBSection::CopyFrom(const DIBSection& other)
{
    Create(Size(other.width, other.height), other.scale);
    // Equal widths give equal strides, so one block copy covers all rows.
    if (pixels != nullptr && other.pixels != nullptr)
        std::memcpy(pixels, other.pixels, static_cast<size_t>(stride) * static_cast<size_t>(height) * 4);
}

void DIBSection::Clear()
{
    if (pixels != nullptr)
        std::memset(pixels, 0, static_cast<size_t>(stride) * static_cast<size_t>(height) * 4);
}

std::unique_ptr<DIBSection> DIBSection::Cut(const DIBSection& source, const Rect& part)
{
    // Rectangles are inclusive: from a 100 by 50 source, columns 90 to 119 and rows 40 to 59 clip
    // to 90 to 99 and 40 to 49, a 10 by 10 section.
    const Rect clipped = part.Intersect(source.Bounds());
    if (clipped.IsEmpty() || source.pixels == nullptr)
        return nullptr;
    auto cut = std::make_unique<DIBSection>();
    cut->Create(Size(static_cast<int32_t>(clipped.Width()), static_cast<int32_t>(clipped.Height())), source.scale);
    if (cut->pixels == nullptr)
        return nullptr;
    CopyRect(source, clipped, *cut, Point(0, 0));
    return cut;
}

bool DIBSection::CopyRect(const DIBSection& source, const Rect& part, DIBSection& target, Point at)
{
    if (source.pixels == nullptr || target.pixels == nullptr)
        return false;
    // Clip the part to the source, then its image in the target to the target, and carry each
    // clip back to the other side.
    Rect from = part.Intersect(source.Bounds());
    Rect to = from.Translated(Point(at.x - part.x1, at.y - part.y1)).Intersect(target.Bounds());
    if (to.IsEmpty())
        return false;
    // Example: columns 90 to 109 of a 100-wide source go to x = 45 in a 50-wide target. The source
    // clip leaves 90 to 99, which land on 45 to 54; the target clip leaves 45 to 49, and carried
    // back these are columns 90 to 94.
    from = to.Translated(Point(part.x1 - at.x, part.y1 - at.y));
    const auto rowBytes = static_cast<size_t>(to.Width()) * 4;
    for (int32_t y = 0; y < to.Height(); ++y) {
        const uint32_t* const in = source.pixels + int64_t{from.y1 + y} * source.stride + from.x1;
        uint32_t* const out = target.pixels + int64_t{to.y1 + y} * target.stride + to.x1;
        std::memmove(out, in, rowBytes);
    }
    return true;
}

void DIBSection::Release()
{
    if (IsBitmap(bitmap))
        Win::DeleteObject(bitmap);
    // Cleared so that a second Release, or the destructor after it, finds nothing to delete.
    bitmap = nullptr;
    pixels = nullptr;
}

}  // namespace UI::Native
