/*
 * Carries a frame in a native window: works out where the window opens, keeps its client area
 * within size limits and stores its rectangle for the next time. Open takes the rectangle from the
 * settings, scales it, clamps it to the monitor and applies the limits, while OpenAt takes the one
 * it is given; both then create the native window and attach the frame to it. SaveGeometry writes
 * what Open reads back, and detaches the frame. The host owns its frame and deletes it. The free
 * functions ahead of the class do the parsing and placing.
 */
#include "ui/core/HostWindow.h"

#include <cctype>
#include <climits>
#include <cmath>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/Coordinates.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DrawContext.h"

namespace UI::Native {

namespace {

// sscanf's way with "[(%d,%d)-(%d,%d) %dx%d]": literal characters must match, the space matches
// any run of white space, each number may follow white space and carry a sign. A number beyond
// 32 bits counts as not read. The numbers read, in order.
std::vector<int32_t> ScanGeometry(const std::string& text)
{
    // Here a percent sign stands for one number. The text "[(10,20)-(109,69) 100x50]" gives 10,
    // 20, 109, 69, 100, 50. The first mismatch ends the scan with what was read so far, so a
    // missing last bracket still leaves six numbers.
    static const char kPattern[] = "[(%,%)-(%,%) %x%]";
    std::vector<int32_t> numbers;
    size_t at = 0;
    for (const char* p = kPattern; *p != '\0'; ++p) {
        if (*p == ' ') {
            while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
                ++at;
        } else if (*p == '%') {
            while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
                ++at;
            bool negative = false;
            if (at < text.size() && (text[at] == '-' || text[at] == '+'))
                negative = text[at++] == '-';
            const size_t digits = at;
            int64_t value = 0;
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
                value = value * 10 + (text[at] - '0');
                // One above INT32_MAX is let through because INT32_MIN needs it once the sign is
                // applied; without a minus the check below refuses it. Stopping here also keeps a
                // long run of digits from overflowing 64 bits.
                if (value > int64_t{INT32_MAX} + 1)
                    return numbers;
                ++at;
            }
            if (at == digits)
                return numbers;
            value = negative ? -value : value;
            if (value > INT32_MAX || value < INT32_MIN)
                return numbers;
            numbers.push_back(static_cast<int32_t>(value));
        } else {
            if (at >= text.size() || text[at] != *p)
                return numbers;
            ++at;
        }
    }
    return numbers;
}

}  // namespace

std::optional<Rect> ParseGeometry(const String& text)
{
    const std::vector<int32_t> n = ScanGeometry(text.Bytes());
    if (n.size() != 6)
        return std::nullopt;
    // The text lists corners as x1, y1, x2, y2, while Rect takes left, right, top, bottom, hence
    // the crossed indexes.
    const Rect rect(n[0], n[2], n[1], n[3]);
    // The size in the text must agree with the corners, as 109 = 10 + 100 - 1 does; 64-bit sums
    // keep extreme numbers from wrapping round.
    if (int64_t{n[2]} != int64_t{n[0]} + n[4] - 1 || int64_t{n[3]} != int64_t{n[1]} + n[5] - 1)
        return std::nullopt;
    if (rect.x2 < rect.x1 || rect.y2 < rect.y1)
        return std::nullopt;
    return rect;
}

// With no monitor information the rectangle itself is the answer, so ClampRectToMonitor then
// changes nothing.
Rect GetMonitorWorkArea(const Rect& rect)
{
    const Win::HMONITOR monitor = Win::MonitorFromRect(ToNative(rect), Win::MONITOR_DEFAULTTONEAREST);
    Win::MONITORINFO info;
    if (monitor == nullptr || !Win::GetMonitorInfoW(monitor, &info))
        return rect;
    return FromNative(info.rcWork);
}

Rect ClampRectToMonitor(const Rect& rect)
{
    return ClampRectToWorkArea(rect, GetMonitorWorkArea(rect));
}

// Shrinks first, keeping the top-left corner, then shifts. Once the size fits, one shift per axis
// is enough: x 1800 to 2199 in a work area of 0 to 1919 moves back by 280, to 1520 to 1919.
Rect ClampRectToWorkArea(const Rect& rect, const Rect& work)
{
    if (work.IsEmpty())
        return rect;
    Rect r = rect;
    if (r.Width() > work.Width())
        r.x2 = static_cast<int32_t>(r.x1 + work.Width() - 1);
    if (r.Height() > work.Height())
        r.y2 = static_cast<int32_t>(r.y1 + work.Height() - 1);
    if (r.x1 >= work.x1 && r.x2 <= work.x2 && r.y1 >= work.y1 && r.y2 <= work.y2)
        return r;
    auto shift = [](int32_t& low, int32_t& high, int32_t workLow, int32_t workHigh) {
        if (low < workLow) {
            high += workLow - low;
            low = workLow;
        } else if (high > workHigh) {
            low -= high - workHigh;
            high = workHigh;
        }
    };
    shift(r.x1, r.x2, work.x1, work.x2);
    shift(r.y1, r.y2, work.y1, work.y2);
    return r;
}

// Tries right, left, below and above in that order and takes the first side with room. With none,
// the roomiest side is used and clamped, which may cover part of the owner.
Rect PlaceBeside(const Rect& owner, const Rect& window, const Rect& work, const Clearance& clearance)
{
    const int64_t width = window.Width();
    const int64_t height = window.Height();
    const auto at = [&](int64_t x, int64_t y) {
        return Rect(static_cast<int32_t>(x), static_cast<int32_t>(x + width - 1), static_cast<int32_t>(y),
                    static_cast<int32_t>(y + height - 1));
    };
    // In line with the owner along the side, moved inside the work area where it runs past it.
    const auto along = [](int64_t start, int64_t size, int64_t low, int64_t high) {
        // The low end wins when the window is larger than the area. With an area of 0 to 1079, a
        // start of 900 and a size of 300 the result is 780.
        return std::max(low, std::min(start, high - size + 1));
    };
    const int64_t right = int64_t{owner.x2} + 1 + clearance.right;
    const int64_t left = int64_t{owner.x1} - clearance.left - width;
    const int64_t below = int64_t{owner.y2} + 1 + clearance.bottom;
    const int64_t above = int64_t{owner.y1} - clearance.top - height;
    if (work.IsEmpty())
        return at(right, owner.y1);
    const int64_t y = along(owner.y1, height, work.y1, work.y2);
    const int64_t x = along(owner.x1, width, work.x1, work.x2);
    struct Side {
        Rect rect;
        int64_t room;
        int64_t needed;
    };
    // Room runs from the owner's edge to the work area's, so the clearance is part of what is
    // needed: an owner ending at 999 in an area ending at 1919 leaves 920, enough for 400 + 8,
    // placed at 1008.
    const Side sides[] = {
        {at(right, y), int64_t{work.x2} - owner.x2, width + clearance.right},
        {at(left, y), int64_t{owner.x1} - work.x1, width + clearance.left},
        {at(x, below), int64_t{work.y2} - owner.y2, height + clearance.bottom},
        {at(x, above), int64_t{owner.y1} - work.y1, height + clearance.top},
    };
    const Side* most = &sides[0];
    for (const Side& side : sides) {
        if (side.room >= side.needed)
            return side.rect;
        if (side.room > most->room)
            most = &side;
    }
    return ClampRectToWorkArea(most->rect, work);
}

Rect PlaceBesideOwner(Win::HWND owner, const Rect& window)
{
    // A few pixels apart, so that neither window manager's frame runs over the other's.
    constexpr int32_t kGap = 8;
    // The owner may be a child window; its root is what has the outer rectangle to stay clear of.
    // Without one the window is returned where it was.
    const Win::HWND top = owner != nullptr ? Win::GetAncestor(owner, Win::GA_ROOT) : nullptr;
    Win::RECT outer{};
    if (top == nullptr || !Win::GetWindowRect(top, &outer))
        return window;
    Clearance clearance{kGap, kGap, kGap, kGap};
    // A window without a frame of its own here (a host's window, which its window manager frames)
    // keeps room for a title bar and borders like ours: the window stays clear of those too, and
    // in line with the window itself, whose top is on the screen where the frame's may not be.
    Win::RECT client{};
    Win::POINT origin{0, 0};
    if (Win::GetClientRect(top, &client) && Win::ClientToScreen(top, &origin) && origin.x == outer.left &&
        origin.y == outer.top && client.right == outer.right - outer.left &&
        client.bottom == outer.bottom - outer.top) {
        Win::RECT frame = client;
        Win::AdjustWindowRectEx(&frame, Win::WS_OVERLAPPEDWINDOW, false, 0);
        // The adjusted rectangle starts left of and above zero, so subtracting those edges widens
        // the gap: a left edge of -8 gives 16. If the adjustment failed, the plain gap would
        // remain.
        clearance = Clearance{kGap - frame.left, kGap - frame.top, kGap + frame.right - client.right,
                              kGap + frame.bottom - client.bottom};
    }
    // No monitor known: no work area, rather than the owner's own rectangle (which has no room).
    Rect work;
    Win::MONITORINFO info;
    if (const Win::HMONITOR monitor = Win::MonitorFromRect(outer, Win::MONITOR_DEFAULTTONEAREST);
        monitor != nullptr && Win::GetMonitorInfoW(monitor, &info))
        work = FromNative(info.rcWork);
    return PlaceBeside(FromNative(outer), window, work, clearance);
}

HostWindow::HostWindow(Canvas* canvas, const String& name, Frame* frame, Util::ConfigFile* settings)
    : Object(name), canvas_(canvas), settings_(settings),
      frame_(frame != nullptr ? frame : new Frame(canvas, Point(0, 0), Rect()))
{
    frame_->SetHostWindow(this);
}

HostWindow::~HostWindow()
{
    // The frame forgets this host before it is deleted, and the draw context goes after the frame,
    // which was handed a plain pointer to it by AttachFrame.
    if (frame_ != nullptr)
        frame_->SetHostWindow(nullptr);
    rawHandler_ = nullptr;
    delete frame_;
    drawContext_.reset();
}

void HostWindow::SetFrame(Frame* frame)
{
    // Needed before the delete below: setting the current frame again would otherwise destroy the
    // one to be kept.
    if (frame == frame_)
        return;
    if (frame_ != nullptr) {
        frame_->SetHostWindow(nullptr);
        delete frame_;
    }
    // Without a frame the native window stays open and its procedure leaves every message to
    // the platform, until a frame comes again.
    frame_ = frame;
    if (frame_ == nullptr)
        return;
    frame_->SetHostWindow(this);
    AttachFrame(nativeHandle_ != nullptr);
    if (nativeHandle_ != nullptr)
        UpdateFrameSize();
}

String HostWindow::SettingName(const char* value) const
{
    return String("%1/%2.%3").Arg(kGeometryKey).Arg(GetName()).Arg(value);
}

void HostWindow::AttachFrame(bool attach)
{
    if (frame_ == nullptr)
        return;
    if (attach)
        frame_->AttachHost(nativeHandle_, drawContext_.get());
    else
        frame_->AttachHost(nullptr, nullptr);
}

// Limits are kept in units of scale 1 and turned into pixels when applied: 200 at scale 1.5 is
// 300. An unset limit stays unset.
std::optional<int32_t> HostWindow::PixelLimit(const std::optional<int32_t>& limit)
{
    if (!limit)
        return std::nullopt;
    return Win::ClampCoordinate(std::llround(static_cast<double>(*limit) * GetDisplayScale()));
}

// Maxima are applied after minima and so win a conflict: a minimum of 500 with a maximum of 400
// gives 400. The top-left corner stays; true means the size changed and the caller must convert it
// back to a window rectangle.
bool HostWindow::ApplyLimits(Rect& client)
{
    int64_t width = client.Width();
    int64_t height = client.Height();
    if (const std::optional<int32_t> limit = PixelLimit(limits_.minWidth))
        width = std::max<int64_t>(width, *limit);
    if (const std::optional<int32_t> limit = PixelLimit(limits_.minHeight))
        height = std::max<int64_t>(height, *limit);
    if (const std::optional<int32_t> limit = PixelLimit(limits_.maxWidth))
        width = std::min<int64_t>(width, *limit);
    if (const std::optional<int32_t> limit = PixelLimit(limits_.maxHeight))
        height = std::min<int64_t>(height, *limit);
    if (width == client.Width() && height == client.Height())
        return false;
    client.x2 = static_cast<int32_t>(client.x1 + width - 1);
    client.y2 = static_cast<int32_t>(client.y1 + height - 1);
    return true;
}

Rect HostWindow::ScaleClientArea(const Rect& outer, float factor, bool child, bool hasMenu,
                                 const HostWindowOptions& options, const String& title)
{
    if (factor == 1.0f || !(factor > 0.0f) || outer.IsEmpty())
        return outer;
    PlatformSupportFactoryImpl& platform = PlatformSupportFactoryImpl::Get();
    // The factor applies to the client area, while title bar and borders are measured by the
    // platform: with 16 pixels of frame, 416 wide at 1.5 becomes 600 + 16 = 616, not 624. A child
    // is scaled whole.
    const Rect client = child ? outer : platform.WindowToClientRect(outer, hasMenu, options, title);
    if (client.IsEmpty())
        return outer;
    const auto scaled = [factor](int64_t length) {
        return std::max<int32_t>(1, Win::ClampCoordinate(std::llround(static_cast<double>(length) * factor)));
    };
    const Rect grownClient =
        Rect::FromPointAndSize(Point(client.x1, client.y1), Size(scaled(client.Width()), scaled(client.Height())));
    const Rect grown = child ? grownClient : platform.ClientToWindowRect(grownClient, hasMenu, options, title);
    return Rect::FromPointAndSize(Point(outer.x1, outer.y1),
                                  Size(Win::ClampCoordinate(grown.Width()), Win::ClampCoordinate(grown.Height())));
}

Size HostWindow::PixelSize(Size units)
{
    const auto pixels = [scale = GetDisplayScale()](int32_t length) {
        return Win::ClampCoordinate(std::llround(static_cast<double>(length) * scale));
    };
    return Size(pixels(units.width), pixels(units.height));
}

Rect HostWindow::AtDisplayScale(const Rect& outer, const HostWindowOptions& options, const String& title)
{
    return ScaleClientArea(outer, GetDisplayScale(), false, false, options, title);
}

void HostWindow::OpenAt(Win::HWND parent, Win::HWND owner, const String& title, const Rect& rect, bool show,
                        const HostWindowOptions& options, bool clampToMonitor)
{
    if (frame_ == nullptr || nativeHandle_ != nullptr)
        return;
    maximized_ = false;
    windowRect_ = rect;
    options_ = options;
    if (clampToMonitor && owner == nullptr) {
        const Rect before = windowRect_;
        windowRect_ = ClampRectToMonitor(windowRect_);
        // The clamp may have shrunk the window; with this flag only its new position is kept, even
        // if the far edges then leave the work area.
        if (keepSizeOnClamp_) {
            windowRect_.x2 = static_cast<int32_t>(windowRect_.x1 + before.Width() - 1);
            windowRect_.y2 = static_cast<int32_t>(windowRect_.y1 + before.Height() - 1);
        }
    }
    CreateNativeWindow(parent, owner, title);
    title_ = title;
    AttachFrame(true);
    if (show && ownsNativeWindow_)
        Show(true);
    UpdateFrameSize();
}

void HostWindow::Open(Win::HWND parent, const String& title, const Rect& defaultRect, bool show,
                      const HostWindowOptions& options, bool fixedSize, Win::HWND owner)
{
    if (frame_ == nullptr || settings_ == nullptr || nativeHandle_ != nullptr)
        return;
    windowRect_ = defaultRect;
    const String stored = settings_->GetString(SettingName("Geometry"), String(""));
    if (!stored.IsEmpty()) {
        if (const std::optional<Rect> rect = ParseGeometry(stored)) {
            if (fixedSize) {
                windowRect_ = Rect(rect->x1, static_cast<int32_t>(rect->x1 + defaultRect.Width() - 1), rect->y1,
                                   static_cast<int32_t>(rect->y1 + defaultRect.Height() - 1));
            } else {
                // The stored size is in the pixels of the scale it was stored at (1 unless said).
                const float storedScale = settings_->GetFloat(SettingName("Scale"), 1.0f);
                // A size stored at scale 1 and opened at 1.5 grows by 1.5; one stored at 2 and
                // opened at 1 is halved. A stored scale of zero or less is not divided by.
                windowRect_ = storedScale > 0.0f ? ScaleClientArea(*rect, GetDisplayScale() / storedScale,
                                                                   parent != nullptr, false, options, title)
                                                 : *rect;
            }
        }
    }
    const Rect beforeClamp = windowRect_;
    // Stored coordinates may belong to a monitor that is gone; the nearest one is used then.
    windowRect_ = ClampRectToMonitor(windowRect_);
    if (keepSizeOnClamp_) {
        windowRect_.x2 = static_cast<int32_t>(windowRect_.x1 + beforeClamp.Width() - 1);
        windowRect_.y2 = static_cast<int32_t>(windowRect_.y1 + beforeClamp.Height() - 1);
    }
    // The frame the conversions measure is that of the options this window opens with.
    options_ = options;
    // Limits concern the client area, so the window rectangle is converted there and back. They
    // come after the clamp, so a minimum can make the window reach past the work area.
    if (limits_.Any()) {
        PlatformSupportFactoryImpl& platform = PlatformSupportFactoryImpl::Get();
        Rect client = platform.WindowToClientRect(windowRect_, false, options_, title);
        if (ApplyLimits(client))
            windowRect_ = platform.ClientToWindowRect(client, false, options_, title);
    }
    maximized_ = fixedSize ? false : settings_->GetBool(SettingName("Maximized"), false);
    CreateNativeWindow(parent, owner, title);
    UpdateFrameSize();
    AttachFrame(true);
    // Lets SaveGeometry write the rectangle; OpenAt does not set it.
    geometryTracked_ = true;
    if (show)
        Show(true);
}

void HostWindow::ApplySizeLimits()
{
    // SetBounds below may lead back here; the flag ends such a nested call, and the guard clears
    // it on every way out.
    if (applyingLimits_)
        return;
    applyingLimits_ = true;
    const ScopeGuard clear([this] { applyingLimits_ = false; });
    if (!limits_.Any())
        return;
    Rect client = clientRect_;
    if (!ApplyLimits(client))
        return;
    const Rect outer = PlatformSupportFactoryImpl::Get().ClientToWindowRect(client, false, options_, GetTitle());
    SetBounds(windowRect_.x1, windowRect_.y1, static_cast<int32_t>(outer.Width()),
              static_cast<int32_t>(outer.Height()));
}

void HostWindow::SaveGeometry()
{
    // Listeners are told before anything is read or detached, so they still find the window's
    // state in place.
    AboutToClose.Emit(this);
    if (geometryTracked_ && !IsFullScreen() && settings_ != nullptr) {
        // The restored rectangle is stored beside the maximized flag, so that a maximized window
        // keeps its normal size too. In full screen the earlier entries are left as they are.
        settings_->SetString(SettingName("Geometry"), GetRestoredRect().ToString());
        settings_->SetBool(SettingName("Maximized"), IsMaximized());
        // The scale the size is in, where it is not 1: a store of scale 1 stays as it was.
        if (const float scale = GetDisplayScale(); scale != 1.0f)
            settings_->SetFloat(SettingName("Scale"), scale);
        else
            settings_->DeleteValue(SettingName("Scale"));
    }
    if (settings_ != nullptr)
        settings_->SetBool(SettingName("FullScreen"), IsFullScreen());
    RevokeDropTarget();
    visible_ = false;
    maximized_ = false;
    closing_ = false;
    AttachFrame(false);
}

void HostWindow::SetMinimumSize(int32_t width, int32_t height)
{
    limits_.minWidth = width;
    limits_.minHeight = height;
    SizeLimitsChanged.Emit();
}

void HostWindow::SetSizeLimits(const SizeLimits& limits)
{
    limits_ = limits;
    SizeLimitsChanged.Emit();
}

bool HostWindow::IsMouseOver()
{
    if (frame_ == nullptr)
        return false;
    PlatformSupportFactoryImpl& platform = PlatformSupportFactoryImpl::Get();
    Point point = platform.GetCursorPosInFrame(frame_);
    // The lookup below takes screen coordinates, so for a frame with a native handle its screen
    // origin is added back.
    if (frame_->GetNativeHandle() != nullptr) {
        const Point origin = platform.GetFrameScreenOrigin(frame_);
        point = Point(point.x + origin.x + frame_->GetRect().x1, point.y + origin.y + frame_->GetRect().y1);
    }
    return nativeHandle_ != nullptr && platform.WindowFromPoint(point) == nativeHandle_;
}

bool HostWindow::HandleCloseRequest()
{
    if (ignoreClose_)
        return false;
    // Cleared first, so that a veto left from an earlier request does not count: one has to be set
    // while CloseRequested is emitted.
    vetoClose_ = false;
    CloseRequested.Emit();
    if (vetoClose_)
        return false;
    // Set ahead of the signal, so that its listeners already see the window as closing;
    // SaveGeometry clears it.
    closing_ = true;
    Closing.Emit(this);
    return true;
}

}  // namespace UI::Native
