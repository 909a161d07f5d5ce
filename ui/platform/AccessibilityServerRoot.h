#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "platform/win/Window.h"
#include "ui/platform/AccessibilityServer.h"

namespace UI {

class Frame;
class Window;

namespace Native {

// What a frame tells the accessibility root of its tree. Reference-counted: the last Release
// deletes the root. UI thread only.
class AccessibilityServerRoot {
public:
    virtual Win::ULONG AddRef() = 0;
    virtual Win::ULONG Release() = 0;
    // A window joined the frame: a control asks for a rebuild of the tree (posted, throttled).
    virtual void WindowAdded(Window* window) = 0;
    // A window leaves the frame: its server and the servers below it are cut off.
    virtual void WindowRemoved(Window* window) = 0;
    // The keyboard focus moved to the window: an accessibility focus event names it.
    virtual void FocusChanged(Window* window) = 0;
    // Mirrors the frame's windows again and drops what has no control below it.
    virtual void SyncTree() = 0;
    // The frame goes: every server of the tree is cut off, the root answers E_FAIL from then on.
    virtual void DisconnectAll() = 0;

    // The frame's names for the last two: a cleared focus names nobody.
    void FocusMoved(Window* window)
    {
        if (window != nullptr)
            FocusChanged(window);
    }
    void Detach() { DisconnectAll(); }

protected:
    virtual ~AccessibilityServerRoot();
};

// The root of one frame's accessibility tree: what the host window hands to clients, the parent
// of the servers of the frame's top-level windows, and the registry of every live server by
// window and by child id, through which clients resolve the ids that events name.
class AccessibilityServerRootWin32 final : public AccessibilityServer, public AccessibilityServerRoot {
public:
    static constexpr const char* kName = "AccessibilityServer (Top-Level)";
    // A rebuild covers every window attached until it runs, so requests this soon after a post
    // are dropped: loading a layout posts once.
    static constexpr uint32_t kSyncPostIntervalMs = 3000;

    // [ui-thread] One reference, the creator's (the frame's); the frame's windows are mirrored
    // at once.
    explicit AccessibilityServerRootWin32(Frame* frame);

    Win::ULONG AddRef() override { return AccessibilityServer::AddRef(); }
    Win::ULONG Release() override { return AccessibilityServer::Release(); }
    void WindowAdded(Window* window) override;
    void WindowRemoved(Window* window) override;
    void FocusChanged(Window* window) override;
    void SyncTree() override;
    void DisconnectAll() override;

    AccessibilityServer* FindServerByChildId(const Win::VARIANT& child) const override;
    // [ui-thread] The live server of the window; null when it has none.
    AccessibilityServer* FindServer(const Window* window) const;
    // [ui-thread, by the servers] Enters a new server under its window and its child id,
    // replacing an entry there; erases the entries for the server's window.
    void RegisterServer(AccessibilityServer* server);
    void ForgetServer(AccessibilityServer* server);

    // The root's answers where it has no window of its own.
    Win::HRESULT get_accParent(Win::IDispatch** parent) override;
    Win::HRESULT get_accName(Win::VARIANT child, Win::BSTR* name) override;

    size_t CountServers() const { return serversByWindow_.size(); }
    std::optional<uint32_t> GetLastPostTime() const { return posted_ ? std::optional(lastPostTime_) : std::nullopt; }

private:
    ~AccessibilityServerRootWin32() override = default;

    std::map<const Window*, AccessibilityServer*> serversByWindow_;
    std::map<int32_t, AccessibilityServer*> serversByChildId_;
    uint32_t lastPostTime_ = 0;
    bool posted_ = false;
};

// [ui-thread] A control's constructor calls this once it is a control: the frame told its root
// about the window while it was still being built (and so a plain container).
void AnnounceControl(Window* window);

// [ui-thread] The host window's answer to WM_GETOBJECT (the root for OBJID_CLIENT, made on the
// first request; 0 for any other object) and to the canvas's tree-sync message (0); nothing for
// any other message.
std::optional<Win::LRESULT> HandleAccessibilityMessage(Frame* frame, uint32_t message, Win::WPARAM wParam,
                                                       Win::LPARAM lParam);

}  // namespace Native

}  // namespace UI
