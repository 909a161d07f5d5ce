#pragma once

#include <cstdint>

#include "platform/system/LastError.h"

// Device-independent bitmap sections as the editor's memory draw contexts make them: one block of
// 32-bit top-down pixels per bitmap, owned by the bitmap and given back with DeleteObject. Only
// the header those draw contexts fill is accepted; anything else is refused as the target
// platform would refuse a format it cannot make, with a null bitmap and null pixels.
namespace Win {

// Identifies a bitmap; null and the value -1 both mean "no bitmap" to callers.
using BitmapHandle = void*;
// A device context; the sections made here need none, so callers pass null.
using DeviceContextHandle = void*;
// A file mapping behind a section's pixels; only null (memory of the bitmap's own) is made here.
using SectionHandle = void*;

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t DIB_RGB_COLORS = 0;

// The target platform's layout, 40 bytes.
struct BITMAPINFOHEADER {
    uint32_t biSize = 0;
    int32_t biWidth = 0;
    int32_t biHeight = 0;  // negative: rows run top-down
    uint16_t biPlanes = 0;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// [any-thread] A new section of biWidth x -biHeight zeroed pixels, whose memory address goes to
// *bits. Accepted: biSize 40, a positive width, a negative height, 1 plane, 32 bits, BI_RGB,
// DIB_RGB_COLORS, no section. Anything else, or memory that cannot be had, answers null with
// *bits null and the thread's last error set.
BitmapHandle CreateDIBSection(DeviceContextHandle dc, const BITMAPINFO* info, uint32_t usage, void** bits,
                              SectionHandle section, uint32_t offset);

// The part of the target platform's bitmap description that GetObjectW fills for a section.
struct BITMAP {
    int32_t bmType = 0;
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    // Bytes per row.
    int32_t bmWidthBytes = 0;
    uint16_t bmPlanes = 0;
    uint16_t bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// [any-thread] Describes a live section: fills *out and answers sizeof(BITMAP) when size is at
// least that; 0 for any other handle or a short buffer, the thread's last error set.
int GetObjectW(BitmapHandle object, int size, void* out);

// [any-thread] Gives a bitmap and its pixels back; false for null, -1 or a handle that is not a
// live bitmap of this process (nothing happens then).
bool DeleteObject(BitmapHandle object);

// [any-thread] The bitmaps made and not yet deleted, for tests that check nothing leaks.
int LiveBitmapCount();

// Makes every CreateDIBSection of the process fail (null bitmap and pixels) while it lives, as a
// machine out of memory would. Tests only; instances do not nest.
class ScopedBitmapFailure {
public:
    ScopedBitmapFailure();
    ~ScopedBitmapFailure();
    ScopedBitmapFailure(const ScopedBitmapFailure&) = delete;
    ScopedBitmapFailure& operator=(const ScopedBitmapFailure&) = delete;
};

}  // namespace Win
