/*
 * Keeps one frame's accessibility tree in step with its windows and answers the host window's
 * accessibility messages. A WM_GETOBJECT request obtains the root from the frame, and the root
 * mirrors the windows at once. Later, new controls post a sync message that comes back through the
 * same message handler and ends in SyncTree, while removals cut servers off immediately. The two
 * maps of live servers are the shared state: servers enter and leave them, and child ids and
 * windows are resolved through them.
 */
#include "ui/platform/AccessibilityServerRoot.h"

#include "platform/system/TickCount.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace UI::Native {

using namespace Win;

AccessibilityServerRoot::~AccessibilityServerRoot() = default;

AccessibilityServerRootWin32::AccessibilityServerRootWin32(Frame* frame) : AccessibilityServer(kName, frame)
{
    // The creator's reference, held while the tree is built: a server made and pruned again must
    // not take the root with it.
    AddRef();
    // Runs in the constructor body because the new servers register in this class's maps, which do
    // not exist yet while the base class is being constructed.
    SyncTree();
}

void AccessibilityServerRootWin32::WindowAdded(Window* window)
{
    // Containers ask for nothing: the tree keeps them only for the controls below them, and a
    // control reports itself through AnnounceControl.
    if (window == nullptr || IsContainer(window))
        return;
    // Leaves before the stamp is taken, so a request made without a native window does not hold
    // back the next one.
    const HWND native = NativeWindowOf(GetFrame());
    if (native == nullptr)
        return;
    const uint32_t now = GetTickCount();
    // Unsigned differences: a stamp just before the 32-bit wrap still holds back a request just
    // after it, and `now < last + interval` would not.
    if (posted_ && TickWithin(lastPostTime_, now, kSyncPostIntervalMs))
        return;
    lastPostTime_ = now;
    // A separate flag, because 0 is a valid tick count and cannot mean "never posted".
    posted_ = true;
    PostMessageW(native, RegisterCanvasMessages().syncAccessibilityTree, 0, 0);
}

void AccessibilityServerRootWin32::WindowRemoved(Window* window)
{
    if (AccessibilityServer* server = FindServer(window); server != nullptr)
        server->Disconnect();
}

void AccessibilityServerRootWin32::FocusChanged(Window* window)
{
    if (GetFrame() == nullptr)
        return;
    // With no window to name, ChildIdOf gives 0, which is CHILDID_SELF, so the event then names
    // the root itself.
    Window* const named = window != nullptr ? window->GetAccessibleFocus() : nullptr;
    NotifyWinEvent(EVENT_OBJECT_FOCUS, NativeWindowOf(GetFrame()), OBJID_CLIENT, ChildIdOf(named));
}

void AccessibilityServerRootWin32::SyncTree()
{
    Frame* frame = GetFrame();
    if (frame == nullptr)
        return;
    // A window deleted while the frame tears down leaves a null slot.
    for (Window* window : std::vector<Window*>(frame->GetTopLevelWindows())) {
        if (window != nullptr)
            SyncWindow(window, this);
    }
    // Must follow the loop: a container is judged by the controls below it, which are complete
    // only once the windows have been synced.
    Prune();
}

void AccessibilityServerRootWin32::DisconnectAll()
{
    Disconnect();
}

AccessibilityServer* AccessibilityServerRootWin32::FindServerByChildId(const VARIANT& child) const
{
    if (child.vt != VT_I4 || child.lVal == CHILDID_SELF)
        return nullptr;
    const auto found = serversByChildId_.find(child.lVal);
    return found != serversByChildId_.end() ? found->second : nullptr;
}

AccessibilityServer* AccessibilityServerRootWin32::FindServer(const Window* window) const
{
    const auto found = serversByWindow_.find(window);
    return found != serversByWindow_.end() ? found->second : nullptr;
}

void AccessibilityServerRootWin32::RegisterServer(AccessibilityServer* server)
{
    serversByWindow_[server->GetWindow()] = server;
    serversByChildId_[ChildIdOf(server->GetWindow())] = server;
}

void AccessibilityServerRootWin32::ForgetServer(AccessibilityServer* server)
{
    // Both keys are derived from the server's window, so this has to run while the server still
    // knows it.
    serversByWindow_.erase(server->GetWindow());
    serversByChildId_.erase(ChildIdOf(server->GetWindow()));
}

HRESULT AccessibilityServerRootWin32::get_accParent(IDispatch** parent)
{
    if (parent == nullptr)
        return E_INVALIDARG;
    if (GetFrame() == nullptr)
        return E_FAIL;
    void* object = nullptr;
    // The parent is the system's own object for the native window, which joins this tree to the
    // desktop's. The caller owns the reference that comes with it.
    const HRESULT result =
        AccessibleObjectFromWindow(NativeWindowOf(GetFrame()), OBJID_WINDOW, IID_IAccessible, &object);
    if (FAILED(result))
        return result;
    *parent = static_cast<IAccessible*>(object);
    return S_OK;
}

HRESULT AccessibilityServerRootWin32::get_accName(VARIANT child, BSTR* name)
{
    // Only the root's own id is answered here; a valid id of another server goes to the base
    // class.
    if (const HRESULT checked = Check(child, name); checked != S_OK || child.lVal != CHILDID_SELF)
        return checked != S_OK ? checked : AccessibilityServer::get_accName(child, name);
    // Room for 1023 characters and the terminator; a longer title is cut, and without a native
    // window the name is empty.
    char16_t title[1024] = {};
    if (const HWND native = NativeWindowOf(GetFrame()); native != nullptr)
        GetWindowTextW(native, title, 1024);
    *name = SysAllocString(title);
    return S_OK;
}

void AnnounceControl(Window* window)
{
    Frame* frame = window != nullptr ? window->GetFrame() : nullptr;
    // Looks only for an existing root, so building controls does not create a tree that nobody has
    // asked for.
    if (frame != nullptr && frame->GetExistingAccessibilityRoot() != nullptr)
        frame->GetExistingAccessibilityRoot()->WindowAdded(window);
}

std::optional<LRESULT> HandleAccessibilityMessage(Frame* frame, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETOBJECT) {
        // The object id is a negative 32-bit number, so lParam is narrowed first; the upper half
        // of a 64-bit value must not decide the comparison.
        if (frame == nullptr || static_cast<LONG>(lParam) != OBJID_CLIENT)
            return LRESULT{0};
        auto* root = dynamic_cast<AccessibilityServerRootWin32*>(frame->GetAccessibilityRoot());
        if (root == nullptr)
            return LRESULT{0};
        return LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(root));
    }
    if (message == RegisterCanvasMessages().syncAccessibilityTree) {
        if (frame != nullptr && frame->GetExistingAccessibilityRoot() != nullptr)
            frame->GetExistingAccessibilityRoot()->SyncTree();
        return LRESULT{0};
    }
    return std::nullopt;
}

}  // namespace UI::Native
