/*
 * Copies finished frames and plain colours onto the X11 windows behind native windows, and turns
 * cursor handles into X11 cursors. Present and Fill find the X11 window with XOf, refuse a display
 * whose pixel layout does not match, clip the part and then draw. CursorChanged takes its cursor
 * from XCursorOf, which makes one at a handle's first use and keeps it in cursors_. The three
 * entry points hold mutex_ while they use the connection and flush it after drawing or setting a
 * cursor, since requests otherwise wait in Xlib's buffer.
 */
#include "platform/win/X11BackendImpl.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/win/Cursor.h"

// Pixels put on the windows, and the cursors shown over them.
namespace Win::X11Detail {

namespace {

// Gives the X11 cursor font's shape for a system cursor id; an id without a case gets the
// left-pointing arrow, so the caller always has a shape to ask for.
uint32_t FontCursorOf(uint16_t systemId)
{
    switch (systemId) {
    case 32513:
        return XC_xterm;
    case 32514:
        return XC_watch;
    case 32515:
        return XC_crosshair;
    case 32642:
        return XC_bottom_right_corner;
    case 32643:
        return XC_bottom_left_corner;
    case 32644:
        return XC_sb_h_double_arrow;
    case 32645:
        return XC_sb_v_double_arrow;
    case 32646:
        return XC_fleur;
    case 32649:
        return XC_hand2;
    default:
        return XC_left_ptr;
    }
}

}  // namespace

// The cursor is remembered even when hover_ is 0; nothing is then sent to the server.
void X11Backend::CursorChanged(HCURSOR cursor)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    shownCursor_ = cursor;
    if (hover_ != 0) {
        XDefineCursor(display_, hover_, XCursorOf(cursor));
        XFlush(display_);
    }
}

// False means the frame could not be put this way; a part that is empty after clipping counts as
// done. The part gives the place in both the frame and the window, so pixels are never shifted or
// scaled.
bool X11Backend::Present(HWND window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                         const RECT& part)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const ::Window x = XOf(window);
    // The frame's pixels are 32-bit BGRA: the usual 24-bit true-colour layout, byte for byte.
    if (x == 0 || depth_ != 24 || visual_->red_mask != 0xFF0000 || visual_->blue_mask != 0xFF || stride < width)
        return false;
    // Clipping to the frame keeps XPutImage inside the buffer: a part from -5 to 50 across a frame
    // 40 wide becomes 0 to 40.
    const int32_t left = std::max(0, part.left);
    const int32_t top = std::max(0, part.top);
    const int32_t right = std::min(width, part.right);
    const int32_t bottom = std::min(height, part.bottom);
    if (right <= left || bottom <= top)
        return true;
    // The image only wraps the caller's buffer, without copying. The stride counts pixels and Xlib
    // wants bytes per line, so a stride of 128 is passed as 512.
    XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, stride * 4);
    if (image == nullptr)
        return false;
    XPutImage(display_, x, DefaultGC(display_, screen_), image, left, top, left, top,
              static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
    // The pixels stay the caller's.
    image->data = nullptr;
    // XDestroyImage frees the data along with the structure, hence the null pointer set first.
    XDestroyImage(image);
    XFlush(display_);
    return true;
}

// The colour goes to the server unconverted as a pixel value, which is why the visual is checked
// as in Present.
bool X11Backend::Fill(HWND window, uint32_t color, const RECT& part)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const ::Window x = XOf(window);
    if (x == 0 || depth_ != 24 || visual_->red_mask != 0xFF0000 || visual_->blue_mask != 0xFF)
        return false;
    // The protocol's coordinates are 16-bit; no window is larger than the largest of them.
    constexpr int32_t kLargest = 32767;
    // There is no frame to clip against, so the range is the limit: -10 to 40000 becomes 0 to
    // 32767, and the server cuts the rest at the window's edge.
    const int32_t left = std::clamp<int32_t>(part.left, 0, kLargest);
    const int32_t top = std::clamp<int32_t>(part.top, 0, kLargest);
    const int32_t right = std::clamp<int32_t>(part.right, 0, kLargest);
    const int32_t bottom = std::clamp<int32_t>(part.bottom, 0, kLargest);
    if (right <= left || bottom <= top)
        return true;
    // The default GC's foreground matters to nobody else here: Present only puts images.
    XSetForeground(display_, DefaultGC(display_, screen_), color);
    XFillRectangle(display_, x, DefaultGC(display_, screen_), left, top, static_cast<unsigned>(right - left),
                   static_cast<unsigned>(bottom - top));
    XFlush(display_);
    return true;
}

// Takes no lock itself: the caller holds mutex_, which guards cursors_ too.
Cursor X11Backend::XCursorOf(HCURSOR cursor)
{
    if (const auto found = cursors_.find(cursor); found != cursors_.end())
        return found->second;
    Cursor made = 0;
    // A null handle needs a real, fully transparent cursor, because setting None on an X11 window
    // would show its parent's cursor.
    if (cursor == nullptr || cursor->systemId == 0) {
        // A picture (or none: all transparent) as source and mask bitmaps, bits from the left
        // in each byte's lowest bit as X11 bitmaps have them.
        const int32_t width = cursor != nullptr ? cursor->width : 1;
        const int32_t height = cursor != nullptr ? cursor->height : 1;
        // X11 bitmap rows are padded to whole bytes, the cursor's planes to 16 bits: a width of 20
        // gives 3 and 4 bytes.
        const int32_t rowBytes = (width + 7) / 8;
        const int32_t planeRow = (width + 15) / 16 * 2;
        std::vector<char> source(static_cast<size_t>(rowBytes * height), 0);
        std::vector<char> mask(source.size(), 0);
        for (int32_t y = 0; cursor != nullptr && y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(y * planeRow + x / 8);
                // The planes keep the leftmost pixel in the highest bit: x = 10 is read from bit 5
                // of byte 1 and written to bit 2 of byte 1.
                const int bit = 7 - x % 8;
                const bool andBit = (cursor->andPlane[at] >> bit & 1) != 0;
                const bool xorBit = (cursor->xorPlane[at] >> bit & 1) != 0;
                // Transparent (AND 1, XOR 0) stays out of the mask; white is the foreground;
                // black and inverted pixels show black, as over the usual light background.
                const size_t to = static_cast<size_t>(y * rowBytes + x / 8);
                if (!(andBit && !xorBit))
                    mask[to] = static_cast<char>(mask[to] | (1 << (x % 8)));
                if (!andBit && xorBit)
                    source[to] = static_cast<char>(source[to] | (1 << (x % 8)));
            }
        }
        const Pixmap sourceMap = XCreateBitmapFromData(display_, root_, source.data(), static_cast<unsigned>(width),
                                                       static_cast<unsigned>(height));
        const Pixmap maskMap = XCreateBitmapFromData(display_, root_, mask.data(), static_cast<unsigned>(width),
                                                     static_cast<unsigned>(height));
        XColor white{};
        white.red = white.green = white.blue = 0xFFFF;
        XColor black{};
        made = XCreatePixmapCursor(display_, sourceMap, maskMap, &white, &black,
                                   static_cast<unsigned>(cursor != nullptr ? cursor->hotX : 0),
                                   static_cast<unsigned>(cursor != nullptr ? cursor->hotY : 0));
        // The cursor no longer needs the bitmaps once it is made.
        XFreePixmap(display_, sourceMap);
        XFreePixmap(display_, maskMap);
    } else {
        made = XCreateFontCursor(display_, FontCursorOf(cursor->systemId));
    }
    cursors_[cursor] = made;
    return made;
}

}  // namespace Win::X11Detail
