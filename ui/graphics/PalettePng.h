#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "QxBase/Util/String.h"

// Pictures as planes of float samples, and the PNG writer that turns them into the smallest file
// it can find: indexed colour whenever the picture has at most 256 colours, 8-bit RGB otherwise.
namespace UI::Bmp {

// A planar picture, samples 0 to 255. Nothing in the editor fills the alpha plane; a picture
// without one is opaque.
class Bitmap {
public:
    Bitmap(uint32_t width, uint32_t height);
    virtual ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // New samples are 0. A zero side empties every plane and table; the alpha plane is never
    // reshaped here.
    void Resize(uint32_t width, uint32_t height);

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    float* RedRow(uint32_t y) const { return redRows_[y]; }
    float* GreenRow(uint32_t y) const { return greenRows_[y]; }
    float* BlueRow(uint32_t y) const { return blueRows_[y]; }
    bool HasAlpha() const { return !alphaRows_.empty(); }

private:
    std::vector<float*> redRows_;
    std::vector<float*> greenRows_;
    std::vector<float*> blueRows_;
    std::vector<float*> alphaRows_;
    std::vector<float> red_;
    std::vector<float> green_;
    std::vector<float> blue_;
    std::vector<float> alpha_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

struct PngOptions {
    // 0 none, 1 sub, 2 up, 3 average, 4 Paeth, 5 all five; above 5 a libpng filter mask itself.
    int32_t filterChoice = 5;
    // 0 default, 1 filtered, 2 run-length.
    int32_t strategyChoice = 0;
    // zlib's memory level, 1 to 9.
    int32_t memoryLevel = 9;
    bool paletteAllowed = true;
    bool sortPalette = true;
};

constexpr int32_t kPngWritten = 0;
constexpr int32_t kPngCannotOpen = 1;
constexpr int32_t kPngLibraryFailed = 2;

// Nearest integer, halves to even, clamped to 0..255 (NaN gives 0).
uint8_t ClampToByte(float sample);

// Whether a (0x..RRGGBB) is darker than b: the palette's sort order.
bool CompareLuminance(uint32_t a, uint32_t b);

// [ui-thread] Writes the picture as a PNG. With the search on, the picture is written some 30
// times with other filters, strategies, palette choices and memory levels, and the smallest
// result stays. Every write goes to a scratch file beside the path, which replaces the path only
// once written whole: a failure leaves an older file as it was and no scratch file. 0 written,
// 1 the path cannot be written (checked without truncating it, and then no trial runs), 2 libpng
// failed.
int32_t WritePalettePng(const String& path, const Bitmap& bitmap, bool search, const PngOptions& options);

// For tests: called before every write of a call with its number (from 0); true makes libpng
// fail in that write. Empty: none.
using PngWriteHook = std::function<bool(int32_t write)>;
void SetPngWriteHookForTesting(PngWriteHook hook);

}  // namespace UI::Bmp
