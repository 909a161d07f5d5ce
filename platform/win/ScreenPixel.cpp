/*
 * Reads the colour of one pixel, either from the X11 root window or from an image held in memory.
 * GetScreenPixel tries the display first and turns to the image only when WithX11Display answers
 * false. Reads of the image and SetScriptedScreen share one object and take turns on its mutex.
 */
#include "platform/win/ScreenPixel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <mutex>
#include <utility>

#include "platform/win/X11Backend.h"

namespace Win {

namespace {

struct ScriptedScreen {
    std::mutex mutex;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

ScriptedScreen& Screen()
{
    static ScriptedScreen screen;
    return screen;
}

// The root window's pixel through the display's own visual: the masks say where each channel
// sits, whatever the server's depth.
bool ReadRootPixel(void* handle, int32_t x, int32_t y, uint32_t* color)
{
    auto* const display = static_cast<Display*>(handle);
    const int screen = DefaultScreen(display);
    // XGetImage answers an area outside the screen with a protocol error, not just a null image,
    // so the range is checked first.
    if (x < 0 || y < 0 || x >= DisplayWidth(display, screen) || y >= DisplayHeight(display, screen))
        return false;
    XImage* const image = XGetImage(display, RootWindow(display, screen), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    auto channel = [pixel](unsigned long mask) -> uint32_t {
        if (mask == 0)
            return 0;
        // A zero mask would keep this search from ending, hence the early return. For a mask of
        // 0xF800 the shift is 11 and max is 31; a field of 16 becomes (16 * 255 + 15) / 31 = 132,
        // rounded to nearest.
        int shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        const unsigned long max = mask >> shift;
        return static_cast<uint32_t>((((pixel & mask) >> shift) * 255u + max / 2) / max);
    };
    *color = (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
    XDestroyImage(image);
    return true;
}

}  // namespace

bool GetScreenPixel(int32_t x, int32_t y, uint32_t* color)
{
    if (color == nullptr)
        return false;
    bool read = false;
    if (WithX11Display([&](void* display) { read = ReadRootPixel(display, x, y, color); }))
        return read;
    ScriptedScreen& screen = Screen();
    const std::lock_guard<std::mutex> lock(screen.mutex);
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height)
        return false;
    *color = screen.pixels[static_cast<size_t>(y) * static_cast<size_t>(screen.width) + static_cast<size_t>(x)] &
             0x00FFFFFFu;
    return true;
}

void SetScriptedScreen(int32_t width, int32_t height, std::vector<uint32_t> pixels)
{
    ScriptedScreen& screen = Screen();
    const std::lock_guard<std::mutex> lock(screen.mutex);
    // An image whose pixel count does not match its size is stored as 0 x 0, so the range check in
    // GetScreenPixel refuses every point and its index stays inside `pixels`.
    const bool complete =
        width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
    screen.width = complete ? width : 0;
    screen.height = complete ? height : 0;
    screen.pixels = complete ? std::move(pixels) : std::vector<uint32_t>();
}

}  // namespace Win
