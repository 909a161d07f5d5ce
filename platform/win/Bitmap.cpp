/*
 * Hands out zeroed 32-bit pixel blocks as bitmaps and keeps them in one mutex-guarded registry
 * keyed by the block's address. That address is at once the handle and the pointer the caller
 * draws through, and GetObjectW and DeleteObject look it up before they touch anything. The
 * registry owns the pixels, so a pointer into them lasts until DeleteObject removes the entry.
 */
#include "platform/win/Bitmap.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/system/LastError.h"

namespace Win {

namespace {

// Memory from calloc has to go back through free; unique_ptr's default delete[] would not match
// it.
struct FreePixels {
    void operator()(uint32_t* pixels) const { std::free(pixels); }
};
using Pixels = std::unique_ptr<uint32_t[], FreePixels>;

struct Section {
    Pixels pixels;
    int32_t width = 0;
    int32_t height = 0;
};

struct Bitmaps {
    std::mutex mutex;
    // Keyed by the handle given out, which is the pixel block's address: unique while it lives.
    std::unordered_map<void*, Section> live;
};

Bitmaps& Registry()
{
    static Bitmaps bitmaps;
    return bitmaps;
}

std::atomic<bool> failing{false};

// The lowest int32 is refused as a height because its positive counterpart, 2147483648, would not
// fit Section::height.
bool Acceptable(const BITMAPINFO* info, uint32_t usage, SectionHandle section, uint32_t offset)
{
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr || offset != 0)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    return h.biSize == sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && h.biHeight < 0 &&
           h.biHeight != std::numeric_limits<int32_t>::min() && h.biPlanes == 1 && h.biBitCount == 32 &&
           h.biCompression == BI_RGB;
}

}  // namespace

BitmapHandle CreateDIBSection(DeviceContextHandle, const BITMAPINFO* info, uint32_t usage, void** bits,
                              SectionHandle section, uint32_t offset)
{
    if (bits != nullptr)
        *bits = nullptr;
    if (!Acceptable(info, usage, section, offset)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto width = static_cast<std::size_t>(info->bmiHeader.biWidth);
    const auto height = static_cast<std::size_t>(-static_cast<int64_t>(info->bmiHeader.biHeight));
    // The target platform keeps a section below 2 GiB of pixels.
    constexpr std::size_t kMostBytes = std::size_t{1} << 31;
    // Dividing instead of multiplying keeps the test itself from overflowing: at 10000 rows the
    // limit is 536870912 / 10000 = 53687 pixels a row. Acceptable has already ruled out a height
    // of zero.
    if (failing.load() || width > kMostBytes / 4 / height) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Zeroed by calloc: a large block comes as fresh pages, which are zero already and are only
    // touched where they are drawn on, instead of being cleared here in a pass of their own.
    Pixels pixels(static_cast<uint32_t*>(std::calloc(width * height, sizeof(uint32_t))));
    if (!pixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Taken before the move below empties pixels.
    void* handle = pixels.get();
    {
        std::lock_guard lock(Registry().mutex);
        Registry().live.emplace(handle,
                                Section{std::move(pixels), static_cast<int32_t>(width), static_cast<int32_t>(height)});
    }
    if (bits != nullptr)
        *bits = handle;
    return handle;
}

bool DeleteObject(BitmapHandle object)
{
    if (object == nullptr || object == reinterpret_cast<BitmapHandle>(intptr_t{-1}))
        return false;
    // Declared outside the lock's block, so the memory is freed only after the entry is gone.
    // Freed earlier, its address could come back from another thread's calloc while the old entry
    // still held the key, and emplace would insert nothing.
    Pixels pixels;
    {
        std::lock_guard lock(Registry().mutex);
        auto found = Registry().live.find(object);
        if (found == Registry().live.end())
            return false;
        pixels = std::move(found->second.pixels);
        Registry().live.erase(found);
    }
    return true;
}

int GetObjectW(BitmapHandle object, int size, void* out)
{
    if (out == nullptr || size < static_cast<int>(sizeof(BITMAP))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Held until the copy is done, so that a DeleteObject on another thread cannot take the entry
    // away midway.
    std::lock_guard lock(Registry().mutex);
    const auto found = Registry().live.find(object);
    if (found == Registry().live.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    BITMAP description;
    description.bmWidth = found->second.width;
    description.bmHeight = found->second.height;
    description.bmWidthBytes = found->second.width * 4;
    description.bmPlanes = 1;
    description.bmBitsPixel = 32;
    description.bmBits = found->second.pixels.get();
    *static_cast<BITMAP*>(out) = description;
    return static_cast<int>(sizeof(BITMAP));
}

int LiveBitmapCount()
{
    std::lock_guard lock(Registry().mutex);
    return static_cast<int>(Registry().live.size());
}

ScopedBitmapFailure::ScopedBitmapFailure()
{
    // A plain flag, not a count: the end of one instance would switch the failure off for another
    // still alive.
    failing.store(true);
}

ScopedBitmapFailure::~ScopedBitmapFailure()
{
    failing.store(false);
}

}  // namespace Win
