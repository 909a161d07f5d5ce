#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Object.h"
#include "platform/win/Accessibility.h"
#include "platform/win/Com.h"
#include "ui/core/Geometry.h"

namespace UI {

class AccessibleItems;
class Frame;
class Window;

namespace Native {

class AccessibilityServerRootWin32;

// [ui-thread] The id by which events and clients name a window: the low 32 bits of its address,
// negated when positive, so that it is never positive and 0 (the object itself) names no window.
// 0 for null.
int32_t ChildIdOf(const Window* window);
// [ui-thread] Whether the window holds other windows (the tree mirrors its children) rather than
// being a control (the tree mirrors it alone).
bool IsContainer(const Window* window);
// [ui-thread] The accessible name: the window's name less the suffix its kind adds (" Button"),
// a slider group's label, a radio button's caption; empty for null.
String GetAccessibleName(Window* window);
// [ui-thread] Gives a control the text a client set as its value; false when the control cannot
// take it (and is then left as it was), or for a window of a kind that takes none.
bool SetAccessibleValue(Window* window, const String& text);
// [ui-thread] The window's rectangle, inclusive, on the screen (a button's hit rectangle when it
// has a valid one).
Rect GetWindowScreenRect(Window* window);
// [ui-thread] The frame's client area on the screen, inclusive; {0, -1, 0, -1} for null.
Rect GetFrameScreenRect(Frame* frame);
// [ui-thread] The frame's focus window as accessibility names it: a slider stands for its group.
Window* GetAccessibleFocusWindow(Frame* frame);

// The accessible object of one window of a frame's tree, the node of a tree that follows the
// window tree (see AccessibilityServerRootWin32). A server whose window left is disconnected: it
// stays valid for the clients that hold it and answers E_FAIL wherever it needs its frame.
//
// UI thread only, as the windows it mirrors; only the reference count is atomic.
class AccessibilityServer : public Object, public Win::AccessibleObject {
public:
    using Children = std::vector<std::shared_ptr<Util::COM_ptr<AccessibilityServer>>>;

    // [ui-thread] No reference yet: the creator takes the first. Holds one on the parent and
    // registers itself in the root's maps.
    AccessibilityServer(AccessibilityServer* parent, Window* window, AccessibilityServerRootWin32* root);
    ~AccessibilityServer() override;

    // [ui-thread] The live server the root holds under the VT_I4 child id; null for any other.
    virtual AccessibilityServer* FindServerByChildId(const Win::VARIANT& child) const;

    // [ui-thread] This server's child for the window (made when missing), and below it the
    // window's children when it is a container. Servers of windows gone stay until Prune.
    void SyncWindow(Window* window, AccessibilityServerRootWin32* root);
    // [ui-thread] Drops disconnected children and those with no control below them; whether this
    // server may be dropped in turn.
    bool Prune();
    // [ui-thread] Cuts this server and its subtree off the windows, the root and the parent.
    void Disconnect();

    Window* GetWindow() const { return window_; }
    Frame* GetFrame() const { return frame_; }
    AccessibilityServer* GetParentServer() const { return parent_; }
    const Children& GetChildServers() const { return children_; }
    int32_t GetReferenceCount() const { return references_.load(); }

    Win::ULONG AddRef() override;
    Win::ULONG Release() override;

    Win::HRESULT get_accParent(Win::IDispatch** parent) override;
    Win::HRESULT get_accChildCount(Win::LONG* count) override;
    Win::HRESULT get_accChild(Win::VARIANT child, Win::IDispatch** object) override;
    Win::HRESULT get_accName(Win::VARIANT child, Win::BSTR* name) override;
    Win::HRESULT get_accValue(Win::VARIANT child, Win::BSTR* value) override;
    Win::HRESULT get_accDescription(Win::VARIANT child, Win::BSTR* description) override;
    Win::HRESULT get_accRole(Win::VARIANT child, Win::VARIANT* role) override;
    Win::HRESULT get_accState(Win::VARIANT child, Win::VARIANT* state) override;
    Win::HRESULT get_accHelp(Win::VARIANT child, Win::BSTR* help) override;
    Win::HRESULT get_accHelpTopic(Win::BSTR* helpFile, Win::VARIANT child, Win::LONG* topic) override;
    Win::HRESULT get_accKeyboardShortcut(Win::VARIANT child, Win::BSTR* shortcut) override;
    Win::HRESULT get_accFocus(Win::VARIANT* child) override;
    Win::HRESULT get_accSelection(Win::VARIANT* children) override;
    Win::HRESULT get_accDefaultAction(Win::VARIANT child, Win::BSTR* action) override;
    Win::HRESULT accSelect(Win::LONG flags, Win::VARIANT child) override;
    Win::HRESULT accLocation(Win::LONG* left, Win::LONG* top, Win::LONG* width, Win::LONG* height,
                             Win::VARIANT child) override;
    Win::HRESULT accNavigate(Win::LONG direction, Win::VARIANT start, Win::VARIANT* end) override;
    Win::HRESULT accHitTest(Win::LONG x, Win::LONG y, Win::VARIANT* child) override;
    Win::HRESULT accDoDefaultAction(Win::VARIANT child) override;
    Win::HRESULT put_accName(Win::VARIANT child, Win::BSTR name) override;
    Win::HRESULT put_accValue(Win::VARIANT child, Win::BSTR value) override;

protected:
    // [ui-thread] The root's own part: no window, no parent, no root pointer.
    AccessibilityServer(const String& name, Frame* frame);

    // E_INVALIDARG for a child that is not VT_I4 or a null output, then E_FAIL without a frame.
    Win::HRESULT Check(const Win::VARIANT& child, const void* output) const;
    // The same operation of the server registered under the child id, asked for itself;
    // E_INVALIDARG when none is.
    Win::HRESULT Forward(const Win::VARIANT& child,
                         const std::function<Win::HRESULT(AccessibilityServer&, Win::VARIANT)>& operation) const;
    // The own rectangle a hit test and a location report: the window's, or the frame's for the root.
    Rect GetOwnScreenRect() const;

    // The window's value (the value table); a null String when it has none.
    String GetOwnValue() const;

private:
    void OnValueChanged();
    void ConnectValueChange();

    std::atomic<int32_t> references_{0};
    AccessibilityServerRootWin32* root_ = nullptr;
    Frame* frame_ = nullptr;
    Window* window_ = nullptr;
    AccessibilityServer* parent_ = nullptr;
    Children children_;
};

// What the item variants share: the rows of a list-like window (a list box, a combo popup: one
// that hands out AccessibleItems) are the simple items 1 to n, not objects of their own, and every
// non-zero child id is taken as an item id. The window answers for its items; what differs between
// the two variants lies in the operations each answers itself.
class AccessibilityServerItems : public AccessibilityServer {
public:
    using AccessibilityServer::AccessibilityServer;

    Win::HRESULT get_accChildCount(Win::LONG* count) override;
    Win::HRESULT get_accChild(Win::VARIANT child, Win::IDispatch** object) override;
    Win::HRESULT get_accName(Win::VARIANT child, Win::BSTR* name) override;
    Win::HRESULT get_accValue(Win::VARIANT child, Win::BSTR* value) override;
    Win::HRESULT get_accDescription(Win::VARIANT child, Win::BSTR* description) override;
    Win::HRESULT get_accRole(Win::VARIANT child, Win::VARIANT* role) override;
    Win::HRESULT get_accKeyboardShortcut(Win::VARIANT child, Win::BSTR* shortcut) override;
    Win::HRESULT accLocation(Win::LONG* left, Win::LONG* top, Win::LONG* width, Win::LONG* height,
                             Win::VARIANT child) override;
    Win::HRESULT accHitTest(Win::LONG x, Win::LONG y, Win::VARIANT* child) override;

protected:
    // E_INVALIDARG for a null output, E_FAIL without a frame or when the window has no items.
    Win::HRESULT CheckItems(const void* output, AccessibleItems** items) const;
    // The guard of an operation on one child: E_INVALIDARG for a child that is not VT_I4; the
    // server's own id answers as the plain server (`own`); an item id reaches `item` with the
    // window's items once CheckItems passed.
    Win::HRESULT ForChild(const Win::VARIANT& child, const void* output, const std::function<Win::HRESULT()>& own,
                          const std::function<Win::HRESULT(AccessibleItems&, Win::LONG)>& item) const;
    // An item's state: selectable, and selected as the window says.
    Win::HRESULT ItemState(Win::VARIANT child, Win::VARIANT* state);
};

// The server of a list box: an item is selected as its row is.
class AccessibilityServerListBox final : public AccessibilityServerItems {
public:
    using AccessibilityServerItems::AccessibilityServerItems;

    Win::HRESULT get_accState(Win::VARIANT child, Win::VARIANT* state) override;
    Win::HRESULT get_accSelection(Win::VARIANT* children) override;
    Win::HRESULT get_accDefaultAction(Win::VARIANT child, Win::BSTR* action) override;
    Win::HRESULT accDoDefaultAction(Win::VARIANT child) override;
};

// The server of a combo box's list: its items are the combo box's names, the highlighted one is
// the selection, and the default action chooses an item and closes the list.
class AccessibilityServerComboBoxPopup final : public AccessibilityServerItems {
public:
    using AccessibilityServerItems::AccessibilityServerItems;

    Win::HRESULT get_accValue(Win::VARIANT child, Win::BSTR* value) override;
    Win::HRESULT get_accState(Win::VARIANT child, Win::VARIANT* state) override;
    Win::HRESULT get_accSelection(Win::VARIANT* children) override;
    Win::HRESULT get_accDefaultAction(Win::VARIANT child, Win::BSTR* action) override;
    Win::HRESULT accDoDefaultAction(Win::VARIANT child) override;
};

// [ui-thread] A VT_I4 child id, as clients pass them.
Win::VARIANT ChildVariant(Win::LONG id);
// [ui-thread] A BSTR of the text; a null String gives the empty BSTR. The caller frees it.
Win::BSTR ToBSTR(const String& text);

}  // namespace Native

}  // namespace UI
