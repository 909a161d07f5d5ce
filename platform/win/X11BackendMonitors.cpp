/*
 * Builds the list of monitors, each with its full rectangle and its work area, and keeps a copy
 * that can be read without asking the X server. A refresh takes rectangles from RandR, or the root
 * window's size when RandR yields none, and cuts each by the work area published on the root
 * window. The cached list has a mutex of its own, taken after the backend's mutex. A separate test
 * tells which X events mean that the list may be out of date.
 */
#include "platform/win/X11BackendImpl.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

// The monitors and work areas as RandR and the window manager tell them.
namespace Win::X11Detail {

// The slow part, the round trips to the server, runs under mutex_ alone; monitorsMutex_ is held
// just for the move. A thread in Monitors therefore never waits for the server. Keep this lock
// order, mutex_ first, wherever both are needed.
void X11Backend::RefreshMonitors()
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<MonitorLayout> monitors = ReadMonitors();
    const std::lock_guard<std::mutex> layout(monitorsMutex_);
    monitors_ = std::move(monitors);
}

// Overwrites the caller's list even when it returns false, which means that the cached list is
// empty, as after a refresh that could not read the root's geometry.
bool X11Backend::Monitors(std::vector<MonitorLayout>& monitors) const
{
    const std::lock_guard<std::mutex> lock(monitorsMutex_);
    monitors = monitors_;
    return !monitors.empty();
}

bool X11Backend::ChangesLayout(XEvent& event)
{
    // The server assigns the extension's first event number at run time, so the type is compared
    // with base plus offset. A negative base means that RandR is not to be used.
    if (randrEvent_ >= 0 && event.type == randrEvent_ + RRScreenChangeNotify) {
        // Xlib keeps its own copy of the screen's size, which stays at the old values until it is
        // given this event.
        XRRUpdateConfiguration(&event);
        return true;
    }
    if (event.type == ConfigureNotify && event.xconfigure.window == root_)
        return true;
    // A switch of desktop counts as well, because ReadWorkArea picks its four values by the
    // current desktop.
    return event.type == PropertyNotify && event.xproperty.window == root_ &&
           (event.xproperty.atom == netWorkArea_ || event.xproperty.atom == netCurrentDesktop_);
}

bool X11Backend::HasRandR(int major, int minor) const
{
    // The minor number counts only when the majors are equal: asked for 1.5, a server with 1.6 or
    // 2.0 passes and one with 1.4 does not.
    return randrEvent_ >= 0 && (randrMajor_ > major || (randrMajor_ == major && randrMinor_ >= minor));
}

// Gives an empty list when the property is absent, has another type or is not in 32-bit format, so
// callers need to check just the size.
std::vector<long> X11Backend::RootValues(Atom name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // No window manager's list of desktops is near 1024 values long.
    if (XGetWindowProperty(display_, root_, name, 0, 1024, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        actualType == type && format == 32 && data != nullptr) {
        // Xlib hands 32-bit values over as longs.
        const long* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    // Freed outside the branch above, since Xlib can hand over a buffer also when the type or
    // format is not the one wanted.
    if (data != nullptr)
        XFree(data);
    return values;
}

std::optional<RECT> X11Backend::ReadWorkArea()
{
    const std::vector<long> areas = RootValues(netWorkArea_, XA_CARDINAL);
    const std::vector<long> current = RootValues(netCurrentDesktop_, XA_CARDINAL);
    // A missing or negative desktop number counts as desktop 0.
    size_t desktop = current.empty() || current[0] < 0 ? 0 : static_cast<size_t>(current[0]);
    // Each desktop has four values: x, y, width, height. Desktop 2 needs (2 + 1) * 4 = 12 of them;
    // if the manager published only 4, the first desktop's area serves instead.
    if (areas.size() < (desktop + 1) * 4)
        desktop = 0;
    if (areas.size() < 4)
        return std::nullopt;
    const long* area = areas.data() + desktop * 4;
    if (area[2] <= 0 || area[3] <= 0)
        return std::nullopt;
    const auto x = static_cast<int32_t>(area[0]);
    const auto y = static_cast<int32_t>(area[1]);
    return RECT{x, y, x + static_cast<int32_t>(area[2]), y + static_cast<int32_t>(area[3])};
}

// Returns the primary monitor first and the others in the server's order; empty when RandR is
// missing or reports nothing usable.
std::vector<RECT> X11Backend::ReadRandRMonitors()
{
    std::vector<RECT> rects;
    size_t primary = 0;
    if (HasRandR(1, 5)) {
        int count = 0;
        if (XRRMonitorInfo* found = XRRGetMonitors(display_, root_, True, &count)) {
            for (int i = 0; i < count; ++i) {
                const XRRMonitorInfo& m = found[i];
                if (m.width <= 0 || m.height <= 0)
                    continue;
                // The index is the place in rects, not i, because skipped entries make the two
                // differ: if entry 0 has no area and entry 1 is the primary, its index is 0.
                if (m.primary != 0)
                    primary = rects.size();
                rects.push_back(RECT{m.x, m.y, m.x + m.width, m.y + m.height});
            }
            XRRFreeMonitors(found);
        }
    } else if (HasRandR(1, 2)) {
        if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root_)) {
            // The request for the primary output came with RandR 1.3; on 1.2 the first rectangle
            // stays in front.
            const RROutput primaryOutput = HasRandR(1, 3) ? XRRGetOutputPrimary(display_, root_) : None;
            for (int i = 0; i < resources->ncrtc; ++i) {
                XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, resources, resources->crtcs[i]);
                if (crtc == nullptr)
                    continue;
                const RECT rect{crtc->x, crtc->y, crtc->x + static_cast<int32_t>(crtc->width),
                                crtc->y + static_cast<int32_t>(crtc->height)};
                // Outputs that show the same picture (a mirrored projector) are one monitor.
                const bool shown = crtc->mode != None && crtc->noutput > 0 && rect.right > rect.left &&
                                   rect.bottom > rect.top && std::find(rects.begin(), rects.end(), rect) == rects.end();
                if (shown) {
                    if (primaryOutput != None && std::find(crtc->outputs, crtc->outputs + crtc->noutput,
                                                           primaryOutput) != crtc->outputs + crtc->noutput)
                        primary = rects.size();
                    rects.push_back(rect);
                }
                XRRFreeCrtcInfo(crtc);
            }
            XRRFreeScreenResources(resources);
        }
    }
    // Moves one element to the front without disturbing the rest: with primary 2, A B C D becomes
    // C A B D.
    if (primary != 0)
        std::rotate(rects.begin(), rects.begin() + static_cast<std::ptrdiff_t>(primary),
                    rects.begin() + static_cast<std::ptrdiff_t>(primary) + 1);
    return rects;
}

std::vector<MonitorLayout> X11Backend::ReadMonitors()
{
    std::vector<RECT> rects = ReadRandRMonitors();
    // Without RandR rectangles the whole root window counts as one monitor.
    if (rects.empty()) {
        ::Window root = None;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        if (XGetGeometry(display_, root_, &root, &x, &y, &width, &height, &border, &depth) == 0)
            return {};
        rects.push_back(RECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
    }
    const std::optional<RECT> area = ReadWorkArea();
    std::vector<MonitorLayout> monitors;
    for (const RECT& rect : rects) {
        // The work area spans the whole desktop, so each monitor gets its share. With monitors at
        // 0 to 1920 and 1920 to 3840 and an area of {0, 30, 3840, 1080}, the second one's work
        // rectangle is {1920, 30, 3840, 1080}. A monitor that the area does not touch would get an
        // inverted rectangle and keeps its full one.
        RECT work = rect;
        if (area) {
            const RECT both{std::max(rect.left, area->left), std::max(rect.top, area->top),
                            std::min(rect.right, area->right), std::min(rect.bottom, area->bottom)};
            if (both.right > both.left && both.bottom > both.top)
                work = both;
        }
        monitors.push_back(MonitorLayout{rect, work});
    }
    return monitors;
}

}  // namespace Win::X11Detail
