/*
 * Turns an alpha into a property on an X11 top-level window. ShowX11Opacity looks up the window's
 * X11 id, then, inside the callback that lends it the display, climbs with HoldingTopLevel from
 * that id towards the root and writes or deletes the property where the climb ends. With no id, or
 * when the climb gets no answer from the server, it returns with nothing changed.
 */
#include "platform/win/X11Opacity.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/win/X11Backend.h"

namespace Win {

namespace {

bool HasProperty(Display* display, ::Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The requested length is 0, so no contents are fetched: the type alone tells. For a property
    // that does not exist the call still succeeds and gives the type None, hence both tests below.
    const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format,
                                          &count, &after, &data);
    if (data != nullptr)
        XFree(data);
    return status == Success && type != None;
}

// The top-level that holds `window`; 0 when the server cannot tell (a window that went).
::Window HoldingTopLevel(Display* display, ::Window window)
{
    const Atom managed = XInternAtom(display, "WM_STATE", False);
    ::Window current = window;
    while (true) {
        if (HasProperty(display, current, managed))
            return current;
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, current, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root || parent == 0)
            return current;
        current = parent;
    }
}

}  // namespace

void ShowX11Opacity(HWND window, std::optional<uint8_t> alpha)
{
    const X11WindowId own = X11WindowOf(window);
    if (own == 0)
        return;
    WithX11Display([&](void* opaque) {
        auto* display = static_cast<Display*>(opaque);
        const ::Window top = HoldingTopLevel(display, own);
        if (top == 0)
            return;
        const Atom opacity = XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False);
        if (alpha) {
            // The property's scale: 0xFFFFFFFF is opaque, so each step of the alpha is 0x01010101.
            const unsigned long value = static_cast<unsigned long>(*alpha) * 0x01010101ul;
            // Xlib takes format 32 data as an array of longs, even where a long has 64 bits, so
            // the value must be an unsigned long and not a uint32_t. An alpha of 128 goes out as
            // 0x80808080.
            XChangeProperty(display, top, opacity, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        } else {
            XDeleteProperty(display, top, opacity);
        }
        XFlush(display);
    });
}

}  // namespace Win
