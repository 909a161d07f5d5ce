/*
 * Changes the X server's screen size, monitors and work area properties over a private connection,
 * and puts them back at the end. The constructor records the starting size and the first CRTC that
 * drives a single output; SetScreen shows its new mode on that pair. Each setter notes in State
 * what it made or changed, and the destructor works from those notes. SetScreen and SetMonitors
 * install an error handler while they run, because Xlib reports a refused request later through
 * that handler and its default one ends the process.
 */
#include "tests/support/X11Screens.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace X11Screens {

struct Layout::State {
    Display* display = nullptr;
    ::Window root = 0;
    // True only once the constructor found RandR 1.5 and a CRTC to work on. The RandR methods
    // return early without it, while SetWorkAreas needs just the display.
    bool randr = false;
    // The screen and its output's picture as the server had them.
    int width = 0;
    int height = 0;
    int millimetresWide = 0;
    int millimetresHigh = 0;
    RRCrtc crtc = None;
    RROutput output = None;
    RRMode mode = None;
    int x = 0;
    int y = 0;
    Rotation rotation = RR_Rotate_0;
    // What this object made and must take away again.
    std::vector<RRMode> madeModes;
    // Set by SetScreen before the outcome is known, so that a change that went only half way is
    // undone too.
    bool screenChanged = false;
    std::vector<Atom> monitors;
    bool workAreas = false;
};

namespace {

// Asks the server for the root window's size, because the size Xlib keeps with the connection does
// not follow a resize by itself.
void ReadScreen(Display* display, ::Window root, int& width, int& height)
{
    ::Window parent = 0;
    int x = 0;
    int y = 0;
    unsigned w = 0;
    unsigned h = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display, root, &parent, &x, &y, &w, &h, &border, &depth);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

// Whether the requests since the last call were all taken.
bool refused = false;
// Notes the error and returns, where Xlib's default handler would exit. Xlib ignores the returned
// value.
int NoteRefusal(Display*, XErrorEvent*)
{
    refused = true;
    return 0;
}

// Requests are sent without waiting for an answer, so the XSync is what brings their errors in
// before the flag is read. Reading also clears the flag, so one refusal does not count against the
// next batch.
bool Taken(Display* display)
{
    XSync(display, False);
    const bool taken = !refused;
    refused = false;
    return taken;
}

}  // namespace

// Leaves randr false at the first thing that is lacking. The display stays open even then, so
// SetWorkAreas works on a server without RandR 1.5.
Layout::Layout() : state_(new State)
{
    State& s = *state_;
    s.display = XOpenDisplay(nullptr);
    if (s.display == nullptr)
        return;
    s.root = DefaultRootWindow(s.display);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // Monitor requests came with RandR 1.5: 1.4 is turned away here, 1.5 and 2.0 pass.
    if (XRRQueryExtension(s.display, &event, &error) == 0 || XRRQueryVersion(s.display, &major, &minor) == 0 ||
        (major == 1 && minor < 5))
        return;
    ReadScreen(s.display, s.root, s.width, s.height);
    s.millimetresWide = DisplayWidthMM(s.display, DefaultScreen(s.display));
    s.millimetresHigh = DisplayHeightMM(s.display, DefaultScreen(s.display));
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(s.display, s.root);
    if (resources == nullptr)
        return;
    // The search ends at the first CRTC that has a mode and exactly one output. CRTCs that are off
    // or that mirror to several outputs are passed over.
    for (int i = 0; i < resources->ncrtc && s.crtc == None; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(s.display, resources, resources->crtcs[i]);
        if (crtc != nullptr && crtc->mode != None && crtc->noutput == 1) {
            s.crtc = resources->crtcs[i];
            s.output = crtc->outputs[0];
            s.mode = crtc->mode;
            s.x = crtc->x;
            s.y = crtc->y;
            s.rotation = crtc->rotation;
        }
        if (crtc != nullptr)
            XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    s.randr = s.crtc != None;
}

// Undoes the changes in dependent order: the monitors, the properties, the screen and its picture,
// then the modes. The modes come last because the starting mode must be showing again before they
// can go.
Layout::~Layout()
{
    State& s = *state_;
    if (s.display != nullptr) {
        for (const Atom name : s.monitors)
            XRRDeleteMonitor(s.display, s.root, name);
        if (s.workAreas) {
            XDeleteProperty(s.display, s.root, XInternAtom(s.display, "_NET_WORKAREA", False));
            XDeleteProperty(s.display, s.root, XInternAtom(s.display, "_NET_CURRENT_DESKTOP", False));
        }
        if (s.screenChanged) {
            // The screen grows back first: the picture must always fit in it.
            XRRSetScreenSize(s.display, s.root, s.width, s.height, s.millimetresWide, s.millimetresHigh);
            XRRScreenResources* resources = XRRGetScreenResourcesCurrent(s.display, s.root);
            if (resources != nullptr) {
                XRRSetCrtcConfig(s.display, resources, s.crtc, CurrentTime, s.x, s.y, s.mode, s.rotation, &s.output, 1);
                XRRFreeScreenResources(resources);
            }
        }
        // The output has to let go of a mode before the server will destroy it.
        for (const RRMode mode : s.madeModes) {
            XRRDeleteOutputMode(s.display, s.output, mode);
            XRRDestroyMode(s.display, mode);
        }
        XSync(s.display, False);
        XCloseDisplay(s.display);
    }
    delete state_;
}

bool Layout::Available() const
{
    return state_->randr;
}

// Stays at zero by zero when RandR cannot be used.
Area Layout::Largest() const
{
    Area area;
    if (!state_->randr)
        return area;
    int minWidth = 0;
    int minHeight = 0;
    XRRGetScreenSizeRange(state_->display, state_->root, &minWidth, &minHeight, &area.width, &area.height);
    return area;
}

// Makes a mode of the wanted size, adds it to the output, grows the screen where needed, switches
// the CRTC to the mode and then sets the exact size. A refusal of the mode skips the later steps.
bool Layout::SetScreen(int width, int height)
{
    State& s = *state_;
    if (!s.randr)
        return false;
    const XErrorHandler before = XSetErrorHandler(&NoteRefusal);
    XRRModeInfo info;
    std::memset(&info, 0, sizeof info);
    char name[48];
    // The count of modes made so far keeps the names apart when one size is asked for twice, since
    // the server wants mode names to be unique: qx-test-0-1280x720, then qx-test-1-1280x720.
    std::snprintf(name, sizeof name, "qx-test-%zu-%dx%d", s.madeModes.size(), width, height);
    info.width = static_cast<unsigned>(width);
    info.height = static_cast<unsigned>(height);
    // Totals equal to the visible size mean no blanking, so the clock below is simply width x
    // height x 60 for 60 Hz: 1280 x 720 gives 55296000.
    info.hTotal = info.width;
    info.vTotal = info.height;
    info.dotClock = static_cast<unsigned long>(width) * static_cast<unsigned long>(height) * 60;
    info.name = name;
    info.nameLength = static_cast<unsigned>(std::strlen(name));
    const RRMode mode = XRRCreateMode(s.display, s.root, &info);
    s.madeModes.push_back(mode);
    XRRAddOutputMode(s.display, s.output, mode);
    s.screenChanged = true;
    bool taken = Taken(s.display);
    // The picture must always fit in the screen: the screen grows before it, and shrinks after.
    const double perPixel = s.width > 0 ? static_cast<double>(s.millimetresWide) / s.width : 0.26;
    // Keeps the starting pixel density, so a resize does not look like a change of DPI: 1280
    // pixels on 338 mm become 507 mm at 1920 pixels.
    const auto resize = [&](int w, int h) {
        XRRSetScreenSize(s.display, s.root, w, h, static_cast<int>(w * perPixel), static_cast<int>(h * perPixel));
    };
    int nowWidth = 0;
    int nowHeight = 0;
    ReadScreen(s.display, s.root, nowWidth, nowHeight);
    // Each direction takes the larger value, so both the old and the new picture fit: from
    // 1280x1024 to 1920x720 the screen passes through 1920x1024.
    if (taken && (width > nowWidth || height > nowHeight))
        resize(std::max(width, nowWidth), std::max(height, nowHeight));
    // Read after the screen changed: the picture's change names the configuration it changes.
    XRRScreenResources* resources = taken ? XRRGetScreenResourcesCurrent(s.display, s.root) : nullptr;
    if (resources != nullptr) {
        taken = XRRSetCrtcConfig(s.display, resources, s.crtc, CurrentTime, 0, 0, mode, RR_Rotate_0, &s.output, 1) ==
                    RRSetConfigSuccess &&
                taken;
        XRRFreeScreenResources(resources);
        resize(width, height);
        // Taken() stands first so that it runs, and clears the flag, even when an earlier step has
        // already failed.
        taken = Taken(s.display) && taken;
    } else {
        taken = false;
    }
    XSetErrorHandler(before);
    return taken;
}

// Sends one request per monitor and asks for the outcome once at the end, so one refusal makes the
// whole call false.
bool Layout::SetMonitors(const std::vector<Area>& monitors)
{
    State& s = *state_;
    if (!s.randr)
        return false;
    const XErrorHandler before = XSetErrorHandler(&NoteRefusal);
    for (size_t i = 0; i < monitors.size(); ++i) {
        const bool primary = i == 0;
        // The second argument reserves room for outputs. Only the first monitor gets a slot, and
        // only that one may write outputs[0] below.
        XRRMonitorInfo* info = XRRAllocateMonitor(s.display, primary ? 1 : 0);
        char name[32];
        std::snprintf(name, sizeof name, "QX-TEST-%zu", i);
        info->name = XInternAtom(s.display, name, False);
        info->x = monitors[i].x;
        info->y = monitors[i].y;
        info->width = monitors[i].width;
        info->height = monitors[i].height;
        // A quarter of a millimetre per pixel, about 100 DPI: 1920 pixels become 480 mm.
        info->mwidth = monitors[i].width / 4;
        info->mheight = monitors[i].height / 4;
        info->primary = primary ? True : False;
        if (primary)
            info->outputs[0] = s.output;
        XRRSetMonitor(s.display, s.root, info);
        s.monitors.push_back(info->name);
        XRRFreeMonitors(info);
    }
    const bool taken = Taken(s.display);
    XSetErrorHandler(before);
    return taken;
}

void Layout::SetWorkAreas(const std::vector<Area>& areas, std::optional<int> currentDesktop)
{
    State& s = *state_;
    if (s.display == nullptr)
        return;
    // The property is a flat list of four numbers per desktop, so two areas give eight values.
    std::vector<long> values;
    for (const Area& area : areas)
        values.insert(values.end(), {area.x, area.y, area.width, area.height});
    const Atom workArea = XInternAtom(s.display, "_NET_WORKAREA", False);
    const Atom desktop = XInternAtom(s.display, "_NET_CURRENT_DESKTOP", False);
    // Xlib takes 32-bit values as longs.
    XChangeProperty(s.display, s.root, workArea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
    // Without a current desktop the property is removed, so a reader finds it missing and not a
    // value left from an earlier call.
    if (currentDesktop) {
        const long value = *currentDesktop;
        XChangeProperty(s.display, s.root, desktop, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
    } else {
        XDeleteProperty(s.display, s.root, desktop);
    }
    s.workAreas = true;
    XSync(s.display, False);
}

void Layout::Sync()
{
    if (state_->display != nullptr)
        XSync(state_->display, False);
}

}  // namespace X11Screens
