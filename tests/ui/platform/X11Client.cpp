/*
 * Drives an X server as a second client over one connection, kept in a file-wide pointer that Open
 * fills and Close clears. The window and event functions pass that pointer to Xlib unchecked, so
 * Open must have returned true before them. Those that change a window or send an event end in
 * XSync, so the server has handled the request before the caller looks at the result through
 * another connection. The readers copy what Xlib allocated into plain values and free it. Errors
 * of this connection go to a handler that Open installs, and a reader shows them through its
 * return value.
 */
#include "tests/ui/platform/X11Client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include "tests/support/PictureFolder.h"

namespace X11Client {

namespace {

Display* display = nullptr;

// Propagation is off, so the event reaches the clients that selected the mask on this very window
// and does not climb to its parents. With an empty mask the server hands it to the client that
// created the window. The False given to XSync keeps events already received in the queue.
void Send(WindowId window, XEvent& event, long mask)
{
    event.xany.window = window;
    XSendEvent(display, window, False, mask, &event);
    XSync(display, False);
}

}  // namespace

namespace {

// The test's client is the host's side of the display: an error of its requests (a window that
// went between two of them) is never fatal. The library's own handler hands errors of connections
// that are not its own to the one before it, and this one hands the library's on to it.
XErrorHandler previousHandler = nullptr;

// Xlib ignores the returned number. The saved handler is null until Open has stored one, and then
// there is nothing to pass an error on to.
int ClientErrors(Display* errorDisplay, XErrorEvent* error)
{
    if (errorDisplay == display || previousHandler == nullptr)
        return 0;
    return previousHandler(errorDisplay, error);
}

}  // namespace

bool Open()
{
    // A second Open without a Close between keeps the connection and its windows.
    if (display == nullptr) {
        display = XOpenDisplay(nullptr);
        if (display != nullptr) {
            const XErrorHandler previous = XSetErrorHandler(&ClientErrors);
            // Close leaves ClientErrors installed, so an Open after it gets ClientErrors back as
            // the previous handler. Storing that would make the handler call itself without end on
            // an error of another connection.
            if (previous != &ClientErrors)
                previousHandler = previous;
        }
    }
    return display != nullptr;
}

// With the connection go the windows made over it: the server destroys them under the default
// close-down mode. Window ids kept from before are of no use afterwards.
void Close()
{
    if (display != nullptr)
        XCloseDisplay(display);
    display = nullptr;
}

// The handler is one for the whole process, so this covers all connections, not just the one here.
// The old handler is kept as a void pointer because the header does without Xlib's types.
ErrorsIgnored::ErrorsIgnored()
    : previous_(reinterpret_cast<void*>(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })))
{
}

ErrorsIgnored::~ErrorsIgnored()
{
    // Nested objects must end in reverse order, or an outer handler is put back too early. Errors
    // arrive asynchronously: one whose request was not synced before this point goes to the
    // restored handler.
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

WindowId CreateInputOnlyWindow(int width, int height)
{
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    // An InputOnly window must have depth 0 and border 0, or the server answers BadMatch. The
    // value mask of 0 means that nothing in attributes is read.
    const ::Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, 0, InputOnly, CopyFromParent, 0, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

WindowId Root()
{
    return DefaultRootWindow(display);
}

WindowId CreateWindow(int width, int height)
{
    const int screen = DefaultScreen(display);
    const ::Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, window);
    // The server knows the window from here on, so another connection can use its id. Where a
    // window manager intercepts the mapping, the window may still become viewable later.
    XSync(display, False);
    return window;
}

// The place counts from the parent's top-left corner inside its border, and the parent may belong
// to another client.
WindowId CreateChildWindow(WindowId parent, int x, int y, int width, int height)
{
    const int screen = DefaultScreen(display);
    const ::Window window =
        XCreateSimpleWindow(display, parent, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                            BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

void GiveFocus(WindowId window)
{
    // CurrentTime makes the server take the request whatever the time of the last focus change. A
    // window that is not viewable gets BadMatch and the focus stays where it was. If the window
    // later stops being viewable, the focus falls to its closest viewable ancestor.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

void DestroyWindow(WindowId window)
{
    XDestroyWindow(display, window);
    XSync(display, False);
}

void ResizeWindow(WindowId window, int width, int height)
{
    // Both sizes must be at least 1; the server refuses 0 with BadValue and the window keeps its
    // size.
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

void MoveWindow(WindowId window, int x, int y)
{
    XMoveWindow(display, window, x, y);
    XSync(display, False);
}

// Needs two requests, as the window's attributes do not include its parent. The position is
// relative to that parent; ScreenPosition gives the one on the screen.
bool Query(WindowId window, Attributes& attributes)
{
    XWindowAttributes x;
    if (XGetWindowAttributes(display, window, &x) == 0)
        return false;
    attributes.width = x.width;
    attributes.height = x.height;
    // A mapped window inside an unmapped ancestor counts as not viewable.
    attributes.viewable = x.map_state == IsViewable;
    attributes.overrideRedirect = x.override_redirect != False;
    attributes.x = x.x;
    attributes.y = x.y;
    attributes.border = x.border_width;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // The window can go between the two requests. The fields above are written by then, so after
    // false the caller must not rely on what attributes holds.
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        XFree(children);
    attributes.parent = parent;
    return true;
}

bool ScreenPosition(WindowId window, int& x, int& y)
{
    ::Window child = 0;
    // Translates the window's own (0, 0) into root coordinates. Without borders, a child at (10,
    // 20) in a top-level window at (100, 50) gives (110, 70).
    return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
}

bool RootRedirected()
{
    XWindowAttributes root;
    // all_event_masks joins what all clients selected on the root, so another client's selection
    // shows here; your_event_mask would tell of this connection alone.
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

WindowId TransientFor(WindowId window)
{
    ::Window owner = 0;
    return XGetTransientForHint(display, window, &owner) != 0 ? owner : 0;
}

uint32_t PixelAt(WindowId window, int x, int y)
{
    // The pixel must lie inside a viewable window, or the server refuses the read and the result
    // is 0xDEAD, the same number as the colour 0x00DEAD.
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0xDEAD;
    const auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    // Drops what a 32-bit visual keeps above the colour: 0xFF102030 becomes 0x102030.
    return pixel & 0xFFFFFFu;
}

std::vector<WindowId> StackingOrder()
{
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    std::vector<WindowId> order;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        // Without children the list is null and the count 0, which assigns an empty range.
        order.assign(children, children + count);
        XFree(children);
    }
    return order;
}

std::vector<WindowId> Children(WindowId window)
{
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    std::vector<WindowId> order;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        order.assign(children, children + count);
        XFree(children);
    }
    return order;
}

WindowId Property(WindowId window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, name, False);
    WindowId value = 0;
    // Asks for one 32-bit unit from the start. A property that does not exist still returns
    // Success, but with format 0 and no items, so the checks below decide, not the status alone.
    if (XGetWindowProperty(display, window, atom, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (count == 1 && format == 32)
            value = static_cast<WindowId>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return value;
}

std::vector<unsigned long> Values(WindowId window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // The length counts 32-bit units: 1 << 20 of them are 4 MiB, and values beyond that are left
    // out.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        // Xlib hands 32-bit items as longs, sign-extended.
        if (format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            // Where a long has 64 bits, the item 0xFFFFFFFF arrives as 0xFFFFFFFFFFFFFFFF; the
            // mask brings it back.
            for (unsigned long i = 0; i < count; ++i)
                values.push_back(longs[i] & 0xFFFFFFFFul);
        }
        XFree(data);
    }
    return values;
}

void SetValues(WindowId window, const char* name, const std::vector<unsigned long>& values)
{
    const Atom atom = XInternAtom(display, name, False);
    // For format 32 Xlib expects an array of longs whatever their size, which is why the values
    // are unsigned long and not uint32_t. An empty vector leaves the property in place with no
    // items.
    XChangeProperty(display, window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
    XSync(display, False);
}

std::string Text(WindowId window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 16, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        // The length is passed along, so NULs between the texts of a list stay in the result. At
        // most 1 << 16 units, 256 KiB, are read.
        if (format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return text;
}

std::vector<uint32_t> Capture(WindowId window, int width, int height)
{
    // The whole rectangle has to lie inside the window; a width or height beyond it fails the read
    // rather than cutting it.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The pixel at (x, y) ends up at index y * width + x, the order SaveCapture expects.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    }
    XDestroyImage(image);
    return pixels;
}

void Sync()
{
    XSync(display, False);
}

void SaveCapture(std::vector<uint32_t> pixels, int width, int height, const std::string& name)
{
    // The signs are checked first, since a negative size would turn into a huge one in the casts.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    // Swaps red and blue and makes the pixel opaque: 0x102030 becomes 0xFF302010, which
    // little-endian memory holds as 10 20 30 FF, the byte order of PNG_FORMAT_RGBA. The vector is
    // taken by value, so the caller's pixels stay as captured.
    for (uint32_t& p : pixels)
        p = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, (TestSupport::PictureFolder() / name).c_str(), 0, pixels.data(), 0, nullptr);
}

void SendButton(WindowId window, bool press, unsigned button, int x, int y, int xRoot, int yRoot)
{
    XEvent event{};
    event.xbutton.type = press ? ButtonPress : ButtonRelease;
    event.xbutton.button = button;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.x_root = xRoot;
    event.xbutton.y_root = yRoot;
    event.xbutton.same_screen = True;
    // The mask has to fit the event's type, or a window that listens for just one of the two would
    // miss it.
    Send(window, event, press ? ButtonPressMask : ButtonReleaseMask);
}

void SendMotion(WindowId window, int x, int y, int xRoot, int yRoot)
{
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.x_root = xRoot;
    event.xmotion.y_root = yRoot;
    event.xmotion.same_screen = True;
    Send(window, event, PointerMotionMask);
}

void SendLeave(WindowId window)
{
    XEvent event{};
    event.xcrossing.type = LeaveNotify;
    event.xcrossing.mode = NotifyNormal;
    Send(window, event, LeaveWindowMask);
}

void SendKeyPress(WindowId window, unsigned long keySym)
{
    XEvent event{};
    event.xkey.type = KeyPress;
    // The event carries a keycode, not the symbol, so a symbol that needs Shift arrives as its key
    // unshifted. A symbol that no key has gives keycode 0. No release follows.
    event.xkey.keycode = XKeysymToKeycode(display, keySym);
    event.xkey.same_screen = True;
    Send(window, event, KeyPressMask);
}

void SendDeleteWindow(WindowId window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    // WM_PROTOCOLS messages have no event mask of their own; the empty one directs the message to
    // the window's creator.
    Send(window, event, NoEventMask);
}

void SendMovedNotify(WindowId window)
{
    XWindowAttributes shown;
    int x = 0;
    int y = 0;
    // Size and place come from separate requests; if the window is gone for either, nothing is
    // sent.
    if (XGetWindowAttributes(display, window, &shown) == 0 || !ScreenPosition(window, x, y))
        return;
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    // Root coordinates, as the window manager conventions ask of a synthetic ConfigureNotify; a
    // real one gives the place within the parent, which may be a frame.
    event.xconfigure.x = x;
    event.xconfigure.y = y;
    event.xconfigure.width = shown.width;
    event.xconfigure.height = shown.height;
    event.xconfigure.border_width = shown.border_width;
    event.xconfigure.above = None;
    event.xconfigure.override_redirect = False;
    Send(window, event, StructureNotifyMask);
}

}  // namespace X11Client
