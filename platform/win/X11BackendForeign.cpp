#include "platform/win/X11BackendImpl.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/win/WindowSystem.h"

// A host's X11 windows taken as parents, and the watch on their ancestors that keeps them in step.
namespace Win::X11Detail {

namespace {

// The class of the windows that stand for foreign X11 windows: they answer nothing themselves.
constexpr const char* kForeignClass = "QxForeignX11Window";

}  // namespace

LRESULT ForeignProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // A close asked of a host's window is the host's to decide.
    if (message == WM_CLOSE)
        return 0;
    // A key the editor inside did not use: the host's window gets it, the way an embedded editor
    // hands keys back.
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
        message == WM_CHAR || message == WM_SYSCHAR)
        return HandKeyToHost(window, message, wParam, lParam);
    // The host sized its window: what it embeds keeps its place and reaches the new right and
    // bottom edges, as an editor that fills its host's window should.
    if (message == WM_SIZE) {
        RECT client;
        GetClientRect(window, &client);
        EnumDirectChildWindows(window, [&client](HWND child) {
            RECT outer;
            GetWindowRect(child, &outer);
            POINT origin{outer.left, outer.top};
            ScreenToClient(GetParent(child), &origin);
            const int32_t width = client.right - origin.x;
            const int32_t height = client.bottom - origin.y;
            if (width > 0 && height > 0 && (width != outer.right - outer.left || height != outer.bottom - outer.top))
                SetWindowPos(child, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return true;
        });
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND X11Backend::Adopt(::Window x)
{
    XWindowAttributes attributes;
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (XGetWindowAttributes(display_, x, &attributes) == 0)
            return nullptr;
        if (const auto found = byX_.find(x); found != byX_.end())
            return found->second;
    }
    if (!EnsureWindowClass(kForeignClass, &ForeignProc))
        return nullptr;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        XTranslateCoordinates(display_, x, root_, 0, 0, &rootX, &rootY, &child);
        adopting_ = x;
    }
    // Made as a top-level window without a frame, so that its client area is the X11 window.
    const HWND window = CreateWindowExW(0, kForeignClass, u"", WS_POPUP | WS_VISIBLE, rootX, rootY, attributes.width,
                                        attributes.height, nullptr, nullptr, nullptr);
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    adopting_ = 0;
    return window;
}

X11Parent X11Backend::AdoptParent(::Window x)
{
    X11Parent parent;
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, x, &attributes) == 0)
            return parent;
        if (x == attributes.root || attributes.c_class == InputOnly) {
            parent.refused = true;
            return parent;
        }
        if (const auto found = byX_.find(x); found != byX_.end()) {
            parent.refused = !IsForeign(found->second);
            parent.window = parent.refused ? nullptr : found->second;
            // The record may have heard of an unmapping of an earlier window of the same id.
            if (!parent.refused && attributes.map_state != IsUnmapped)
                ShowForeign(found->second, true);
            return parent;
        }
    }
    parent.window = Adopt(x);
    parent.adoptedHere = parent.window != nullptr;
    return parent;
}

bool X11Backend::TakeAdopted(HWND window)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (adopting_ == 0 || !IsForeign(window))
        return false;
    windows_[window] = Entry{adopting_, true, true, true, false, NextRequest(display_)};
    windows_[window].sameSystem = SameSystemWindowOf(adopting_);
    byX_[adopting_] = window;
    XSelectInput(display_, adopting_, StructureNotifyMask);
    WatchAncestors(window);
    return true;
}

void X11Backend::WatchAncestors(HWND window)
{
    const auto found = windows_.find(window);
    if (found == windows_.end() || !found->second.foreign || found->second.gone)
        return;
    // Deeper than any toolkit's nesting in a manager's frame.
    constexpr size_t kMostAncestors = 32;
    std::vector<::Window> chain;
    for (::Window at = found->second.x; chain.size() < kMostAncestors;) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, at, &root, &parent, &children, &count) == 0)
            break;
        if (children != nullptr)
            XFree(children);
        if (parent == 0 || parent == root_)
            break;
        chain.push_back(parent);
        at = parent;
    }
    // Selected before the caller reads their state: a change after the selection is told.
    for (const ::Window x : chain) {
        if (!byX_.contains(x))
            XSelectInput(display_, x, StructureNotifyMask);
    }
    std::vector<::Window> dropped = std::move(found->second.ancestors);
    std::erase_if(dropped, [&chain](::Window x) { return std::find(chain.begin(), chain.end(), x) != chain.end(); });
    found->second.ancestors = std::move(chain);
    ForgetAncestors(dropped);
}

void X11Backend::ForgetAncestors(const std::vector<::Window>& dropped)
{
    for (const ::Window x : dropped) {
        const bool held = byX_.contains(x) || std::any_of(windows_.begin(), windows_.end(), [x](const auto& entry) {
                              const std::vector<::Window>& chain = entry.second.ancestors;
                              return std::find(chain.begin(), chain.end(), x) != chain.end();
                          });
        if (!held)
            XSelectInput(display_, x, NoEventMask);
    }
}

std::vector<HWND> X11Backend::DescendantsOf(::Window x)
{
    std::vector<HWND> found;
    for (const auto& [window, entry] : windows_) {
        if (entry.foreign && !entry.gone &&
            std::find(entry.ancestors.begin(), entry.ancestors.end(), x) != entry.ancestors.end())
            found.push_back(window);
    }
    return found;
}

HWND X11Backend::SameSystemWindowOf(::Window x)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    HWND found = nullptr;
    if (XGetWindowProperty(display_, x, ownWindow_, 0, 5, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_CARDINAL && format == 32 && count == 5 && data != nullptr) {
        std::array<long, 5> tag{};
        std::memcpy(tag.data(), data, sizeof(long) * tag.size());
        const auto word = [&tag](size_t at) { return static_cast<uint64_t>(tag[at]) & 0xFFFFFFFFu; };
        const auto handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(word(3) | word(4) << 32));
        // Xlib hands each 32-bit value back sign-extended: compared as the 32 bits they are.
        const std::array<long, 5> mine = OwnWindowTag(handle);
        bool same = true;
        for (size_t at = 0; at < tag.size(); ++at)
            same = same && word(at) == (static_cast<uint64_t>(mine[at]) & 0xFFFFFFFFu);
        if (same && IsWindow(handle))
            found = handle;
    }
    if (data != nullptr)
        XFree(data);
    return found;
}

HWND X11Backend::OtherProgramsRootOf(HWND window)
{
    const HWND root = GetAncestor(window, GA_ROOT);
    if (root == nullptr || root == window || !IsForeign(root))
        return nullptr;
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto found = windows_.find(root);
    return found != windows_.end() && found->second.sameSystem != nullptr && IsWindow(found->second.sameSystem)
               ? nullptr
               : root;
}

bool X11Backend::IsForeign(HWND window)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* record = system.Find(window);
    return record != nullptr && record->proc == &ForeignProc;
}

void X11Backend::ShowForeign(HWND window, bool shown)
{
    if (IsForeign(window) && IsWindowVisible(window) != shown)
        ShowWindow(window, shown ? SW_SHOWNA : SW_HIDE);
}

bool X11Backend::FollowAncestor(const XEvent& event)
{
    const int type = event.type;
    if (type != ConfigureNotify && type != MapNotify && type != UnmapNotify && type != ReparentNotify &&
        type != DestroyNotify)
        return false;
    std::vector<HWND> below;
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (byX_.contains(event.xany.window))
            return false;
        below = DescendantsOf(event.xany.window);
        if (below.empty())
            return false;
        if (type == ReparentNotify || type == DestroyNotify) {
            for (const HWND window : below)
                WatchAncestors(window);
        }
    }
    for (const HWND window : below) {
        if (!IsWindow(window))
            continue;
        // A host's top-level window hidden (closed, minimized) or shown again, asked of the
        // server as it is now: an unmap followed by a map (a reparenting) leaves it shown.
        if (type == UnmapNotify || type == MapNotify) {
            if (const ::Window x = XOf(window); x != 0 && (type == MapNotify) == ViewableNow(x))
                ShowForeign(window, type == MapNotify);
        }
        FollowOnScreen(window);
    }
    return true;
}

bool X11Backend::ViewableNow(::Window x)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, x, &attributes) != 0 && attributes.map_state == IsViewable;
}

void X11Backend::FollowOnScreen(HWND window)
{
    int rootX = 0;
    int rootY = 0;
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        const ::Window x = XOf(window);
        ::Window child = None;
        if (x == 0 || XTranslateCoordinates(display_, x, root_, 0, 0, &rootX, &rootY, &child) == 0)
            return;
    }
    RECT outer;
    GetWindowRect(window, &outer);
    if (outer.left != rootX || outer.top != rootY)
        SetWindowPos(window, nullptr, rootX, rootY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace Win::X11Detail
