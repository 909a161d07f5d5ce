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
    pixels = bitmap != nullptr ? static_cast<uint32_t*>(bits) : nullptr;
    if (IsBitmap(previous))
        Win::DeleteObject(previous);
    stride = static_cast<int32_t>((int64_t{width} * 32 + 31) / 32);
}

void DIBSection::CopyFrom(const DIBSection& other)
{
    Create(Size(other.width, other.height), other.scale);
    if (pixels != nullptr && other.pixels != nullptr)
        std::memcpy(pixels, other.pixels, static_cast<size_t>(stride) * static_cast<size_t>(height) * 4);
}

void DIBSection::Release()
{
    if (IsBitmap(bitmap))
        Win::DeleteObject(bitmap);
    bitmap = nullptr;
    pixels = nullptr;
}

}  // namespace UI::Native
