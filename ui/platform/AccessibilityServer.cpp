/*
 * Answers Windows accessibility calls (IAccessible) through a tree of reference-counted servers
 * that follows the frame's windows. SyncWindow adds a server where a window has none, Prune drops
 * containers left without children, and Disconnect cuts a server off while clients may still hold
 * it. A query for CHILDID_SELF is answered from the server's own window; other ids are looked up
 * in the root's registry and asked again there as self. Servers for lists and combo popups instead
 * treat ids as row numbers counted from 1. A null frame_ marks a disconnected server.
 */
#include "ui/platform/AccessibilityServer.h"

#include <algorithm>

#include "ui/core/Accessible.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/Window.h"
#include "ui/platform/AccessibilityServerRoot.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace UI::Native {

using namespace Win;

namespace {

// The string passes to the caller, who frees it as COM requires for an output BSTR.
HRESULT Reply(BSTR* out, const String& text)
{
    *out = ToBSTR(text);
    return S_OK;
}

// S_FALSE is still a success code: a client testing with FAILED goes on and finds a null string.
HRESULT NoText(BSTR* out)
{
    *out = nullptr;
    return S_FALSE;
}

// Overwrites the VARIANT without clearing it, as fits a pure output whose former content means
// nothing.
HRESULT Number(VARIANT* out, LONG value)
{
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

// The reference taken here belongs to the VARIANT; the client gives it back with VariantClear or
// Release.
HRESULT Dispatch(VARIANT* out, IAccessible* object)
{
    object->AddRef();
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
    return S_OK;
}

// Leaves VT_EMPTY behind, so the VARIANT is valid to clear even when a caller passes a failure
// code as the result.
HRESULT Empty(VARIANT* out, HRESULT result = S_OK)
{
    VariantInit(out);
    return result;
}

// The left, top, width and height that accLocation reports for an inclusive rectangle.
HRESULT Location(LONG* left, LONG* top, LONG* width, LONG* height, const Rect& rect)
{
    *left = rect.x1;
    *top = rect.y1;
    *width = rect.x2 - rect.x1 + 1;
    *height = rect.y2 - rect.y1 + 1;
    // Both edges belong to the rectangle: x from 10 to 19 gives a width of 10, and the empty
    // rectangle (0, -1, 0, -1) gives 0 by 0.
    return S_OK;
}

Point ClientOrigin(Frame* frame)
{
    POINT origin;
    if (const HWND native = NativeWindowOf(frame); native != nullptr)
        ClientToScreen(native, &origin);
    return Point(origin.x, origin.y);
}

// A server without a window stands for the whole frame and is a document. A role that the switch
// does not name ends up as a client area, like kClient.
LONG Role(const Window* window)
{
    if (window == nullptr)
        return ROLE_SYSTEM_DOCUMENT;
    switch (window->GetAccessibleRole()) {
    case AccessibleRole::kText:
        return ROLE_SYSTEM_TEXT;
    case AccessibleRole::kCheckButton:
        return ROLE_SYSTEM_CHECKBUTTON;
    case AccessibleRole::kPushButton:
        return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::kSlider:
        return ROLE_SYSTEM_SLIDER;
    case AccessibleRole::kList:
        return ROLE_SYSTEM_LIST;
    case AccessibleRole::kComboBox:
        return ROLE_SYSTEM_COMBOBOX;
    case AccessibleRole::kStaticText:
        return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::kClient:
        break;
    }
    return ROLE_SYSTEM_CLIENT;
}

LONG State(Window* window)
{
    LONG state = 0;
    if (window == nullptr)
        return state;
    // Visibility is inherited: a window that is itself visible still counts as invisible when one
    // of its ancestors is hidden.
    for (const Window* up = window; up != nullptr; up = up->GetParent()) {
        if (!up->IsVisible()) {
            state |= STATE_SYSTEM_INVISIBLE;
            break;
        }
    }
    const uint32_t own = window->GetAccessibleStateFlags();
    if ((own & AccessibleState::kChecked) != 0)
        state |= STATE_SYSTEM_CHECKED;
    if ((own & AccessibleState::kPressed) != 0)
        state |= STATE_SYSTEM_PRESSED;
    // A disabled window is reported as read-only and not focusable; an enabled container gets
    // neither flag.
    if (!window->IsEnabled())
        state |= STATE_SYSTEM_READONLY;
    else if (!IsContainer(window))
        state |= STATE_SYSTEM_FOCUSABLE;
    // Compares with the window that stands for the focus, which can differ from the one holding
    // it, since a focus window may name another through GetAccessibleFocus.
    if (window == GetAccessibleFocusWindow(window->GetFrame()))
        state |= STATE_SYSTEM_FOCUSED;
    return state;
}

}  // namespace

// Makes a window's child id from the low 32 bits of its address and keeps it at or below zero, so
// it cannot be mistaken for a child position, which starts at 1. Low bits 0x12345678 (305419896)
// give -305419896; 0x90000000 is already negative as a signed number and stays -1879048192. Zero,
// the id of a null window, equals CHILDID_SELF.
int32_t ChildIdOf(const Window* window)
{
    if (window == nullptr)
        return 0;
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
    // INT32_MIN stays itself; every other positive id turns negative.
    return low > 0 ? -low : low;
}

bool IsContainer(const Window* window)
{
    return window != nullptr && window->IsContainer();
}

String GetAccessibleName(Window* window)
{
    return window != nullptr ? window->GetAccessibleName() : String("");
}
bool SetAccessibleValue(Window* window, const String& text)
{
    return window != nullptr && window->TakeAccessibleValue(text);
}

// Moves the window's rectangle from frame to screen coordinates: x from 10 to 59 with the client
// area at screen x 200 becomes 210 to 259. No window gives the empty rectangle.
Rect GetWindowScreenRect(Window* window)
{
    if (window == nullptr)
        return Rect(0, -1, 0, -1);
    return window->GetAccessibleFrameRect().Translated(ClientOrigin(window->GetFrame()));
}

Rect GetFrameScreenRect(Frame* frame)
{
    if (frame == nullptr)
        return Rect(0, -1, 0, -1);
    const Point origin = ClientOrigin(frame);
    // The far edges are inclusive, hence the -1: an origin of 100 and a width of 800 span 100 to
    // 899.
    return Rect(origin.x, origin.x + frame->GetWidth() - 1, origin.y, origin.y + frame->GetHeight() - 1);
}

// Gives null when there is no frame, when nothing has the focus, or when the focus window names no
// accessible focus, so callers must test the result.
Window* GetAccessibleFocusWindow(Frame* frame)
{
    if (frame == nullptr)
        return nullptr;
    Window* focus = frame->GetFocus().GetFocusWindow();
    return focus != nullptr ? focus->GetAccessibleFocus() : nullptr;
}

// Builds the VT_I4 form, the one that the servers' argument checks accept.
VARIANT ChildVariant(LONG id)
{
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// Text without a wide form becomes an allocated empty string, because SysAllocString returns null
// for null and a null BSTR is how NoText says that there is no text.
BSTR ToBSTR(const String& text)
{
    const String::Wide wide = text.ToWide();
    return SysAllocString(wide != nullptr ? wide.get() : u"");
}

// The server itself.

AccessibilityServer::AccessibilityServer(AccessibilityServer* parent, Window* window,
                                         AccessibilityServerRootWin32* root)
    : Object(String("AccessibilityServer (%1)").Arg(window != nullptr ? window->GetName() : String(""))), root_(root),
      frame_(parent != nullptr ? parent->frame_ : nullptr), window_(window), parent_(parent)
{
    // Child and parent hold counted references on each other, a cycle that reference counting
    // alone never frees; Disconnect breaks it.
    if (parent_ != nullptr)
        parent_->AddRef();
    if (root_ != nullptr)
        root_->RegisterServer(this);
    ConnectValueChange();
}

// Starts a server with neither window nor parent: it is not entered in a registry and listens to
// no value changes.
AccessibilityServer::AccessibilityServer(const String& name, Frame* frame) : Object(name), frame_(frame)
{
}

AccessibilityServer::~AccessibilityServer()
{
    children_.clear();
    // parent_ is emptied before the release, which may delete the parent.
    if (AccessibilityServer* parent = std::exchange(parent_, nullptr); parent != nullptr)
        parent->Release();
}

void AccessibilityServer::ConnectValueChange()
{
    // The slot lives as long as this object's tracker; the connection itself is not kept.
    if (window_ != nullptr)
        window_->ConnectAccessibleValueChange(*this, [this] { OnValueChanged(); });
}

// Announces the change under the id from ChildIdOf, which a client can hand back to get_accChild
// to reach this server. After Disconnect the frame is null and the slot does nothing, even if the
// window still signals.
void AccessibilityServer::OnValueChanged()
{
    if (frame_ != nullptr)
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, NativeWindowOf(frame_), OBJID_CLIENT, ChildIdOf(window_));
}

// Without a root, as after Disconnect, no id is found.
AccessibilityServer* AccessibilityServer::FindServerByChildId(const VARIANT& child) const
{
    return root_ != nullptr ? root_->FindServerByChildId(child) : nullptr;
}

// Ensures that this server has a child for the window, then does the same below it. It can be
// repeated: a window already served directly under this one keeps its server, and with it the
// references that clients hold. It adds and never removes.
void AccessibilityServer::SyncWindow(Window* window, AccessibilityServerRootWin32* root)
{
    auto found = std::find_if(children_.begin(), children_.end(),
                              [window](const auto& child) { return (*child)->window_ == window; });
    AccessibilityServer* server = nullptr;
    if (found != children_.end()) {
        server = (*found)->Get();
    } else {
        // The window's item interface decides the class: none gives a plain server, a list gives
        // the list box's, and any other kind gives the combo popup's.
        const AccessibleItems* const items = window != nullptr ? window->GetAccessibleItems() : nullptr;
        if (items == nullptr)
            server = new AccessibilityServer(this, window, root);
        else if (items->GetAccessibleItemsKind() == AccessibleItems::Kind::kList)
            server = new AccessibilityServerListBox(this, window, root);
        else
            server = new AccessibilityServerComboBoxPopup(this, window, root);
        children_.push_back(std::make_shared<Util::COM_ptr<AccessibilityServer>>(
            Util::COM_ptr<AccessibilityServer>::AddingReference(server)));
    }
    // Windows inside a non-container get no servers; such a window speaks for its whole content. A
    // null window stops here too.
    if (IsContainer(window)) {
        for (Window* child : window->GetChildren())
            server->SyncWindow(child, root);
    }
}

// Works from the leaves up and returns true when this server itself can go; the caller then
// disconnects and erases it. A server can go when no child stays and it has no window or a
// container's. A panel holding just an empty panel therefore goes in one pass: the inner one is
// erased first, which leaves the outer one empty. A non-container without child servers always
// stays.
bool AccessibilityServer::Prune()
{
    bool stays = false;
    for (size_t i = 0; i < children_.size();) {
        // This copy keeps the child alive while it is disconnected and its entry erased.
        const std::shared_ptr<Util::COM_ptr<AccessibilityServer>> child = children_[i];
        if ((*child)->Prune()) {
            (*child)->Disconnect();
            // The next child moves into slot i, so i advances only in the other branch.
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            stays = true;
            ++i;
        }
    }
    if (stays)
        return false;
    return window_ == nullptr || IsContainer(window_);
}

void AccessibilityServer::Disconnect()
{
    // A null frame means that this was done before, so a repeated call changes nothing.
    if (frame_ == nullptr)
        return;
    // Releasing the parent and the children may release the last reference on this one too.
    const Util::COM_ptr<AccessibilityServer> self = Util::COM_ptr<AccessibilityServer>::AddingReference(this);
    // The list is moved out first, so that code reached while the children let go finds it already
    // empty. Each child's Disconnect also gives back its reference on this server.
    Children children = std::move(children_);
    children_.clear();
    for (const auto& child : children)
        (*child)->Disconnect();
    children.clear();
    if (root_ != nullptr)
        root_->ForgetServer(this);
    // From here on a client that still holds this server gets E_FAIL from the queries that test
    // frame_, and the window, which may be destroyed next, is no longer touched.
    root_ = nullptr;
    frame_ = nullptr;
    window_ = nullptr;
    if (AccessibilityServer* parent = std::exchange(parent_, nullptr); parent != nullptr)
        parent->Release();
}

// IUnknown.

ULONG AccessibilityServer::AddRef()
{
    // Relaxed order is enough, since whoever adds a reference already holds a valid one and
    // nothing else depends on the count here.
    return static_cast<ULONG>(references_.fetch_add(1, std::memory_order_relaxed) + 1);
}

ULONG AccessibilityServer::Release()
{
    // Releasing and acquiring order makes the other threads' last writes visible before the
    // delete. The new count is kept in a local because the object may be gone by the return: an
    // old count of 1 gives 0 and deletes.
    const int32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

// IAccessible.

HRESULT AccessibilityServer::Check(const VARIANT& child, const void* output) const
{
    // Invalid arguments are reported before the state of the server, so a disconnected one still
    // answers them with E_INVALIDARG.
    if (child.vt != VT_I4 || output == nullptr)
        return E_INVALIDARG;
    return frame_ != nullptr ? S_OK : E_FAIL;
}

// Repeats a query on the server that the id names, passing CHILDID_SELF so that the target answers
// for itself and does not forward again. The call is virtual, so a list's server applies its own
// version. An unknown id gives E_INVALIDARG.
HRESULT AccessibilityServer::Forward(const VARIANT& child,
                                     const std::function<HRESULT(AccessibilityServer&, VARIANT)>& operation) const
{
    AccessibilityServer* target = FindServerByChildId(child);
    if (target == nullptr)
        return E_INVALIDARG;
    return operation(*target, ChildVariant(CHILDID_SELF));
}

Rect AccessibilityServer::GetOwnScreenRect() const
{
    return window_ != nullptr ? GetWindowScreenRect(window_) : GetFrameScreenRect(frame_);
}

String AccessibilityServer::GetOwnValue() const
{
    return window_ != nullptr ? window_->GetAccessibleValueText() : String();
}

HRESULT AccessibilityServer::get_accParent(IDispatch** parent)
{
    if (parent == nullptr)
        return E_INVALIDARG;
    if (frame_ == nullptr)
        return E_FAIL;
    // The top server has no parent, which is a valid answer and not an error.
    if (parent_ == nullptr) {
        *parent = nullptr;
        return S_FALSE;
    }
    // The caller receives its own reference and must release it.
    parent_->AddRef();
    *parent = static_cast<IAccessible*>(parent_);
    return S_OK;
}

HRESULT AccessibilityServer::get_accChildCount(LONG* count)
{
    if (count == nullptr)
        return E_INVALIDARG;
    if (frame_ == nullptr)
        return E_FAIL;
    *count = static_cast<LONG>(children_.size());
    return S_OK;
}

// Accepts three kinds of id: 0 is this server, 1 up to the child count is a position, and the rest
// go to the registry. With three children, 2 gives children_[1], while 4 or a negative window id
// is looked up.
HRESULT AccessibilityServer::get_accChild(VARIANT child, IDispatch** object)
{
    if (const HRESULT checked = Check(child, object); checked != S_OK)
        return checked;
    AccessibilityServer* found = nullptr;
    if (child.lVal == CHILDID_SELF)
        found = this;
    else if (child.lVal >= 1 && static_cast<size_t>(child.lVal) <= children_.size())
        found = children_[static_cast<size_t>(child.lVal) - 1]->Get();
    else
        found = FindServerByChildId(child);
    if (found == nullptr)
        return E_INVALIDARG;
    found->AddRef();
    *object = static_cast<IAccessible*>(found);
    return S_OK;
}

HRESULT AccessibilityServer::get_accName(VARIANT child, BSTR* name)
{
    if (const HRESULT checked = Check(child, name); checked != S_OK)
        return checked;
    // Two special ids ask for other texts about this server's window, its label and its type name.
    // They are tested before ids are treated as children. Forwarding always passes CHILDID_SELF,
    // so a client has to ask the window's own server for them.
    switch (child.lVal) {
    case DISPID_ACC_TEXT:
        return Reply(name, window_ != nullptr ? window_->GetAccessibleLabel() : String(""));
    case DISPID_ACC_TYPE_NAME:
        return Reply(name, window_ != nullptr ? window_->GetTypeName() : String(""));
    case CHILDID_SELF:
        return Reply(name, GetAccessibleName(window_));
    default:
        return Forward(child,
                       [name](AccessibilityServer& server, VARIANT self) { return server.get_accName(self, name); });
    }
}

HRESULT AccessibilityServer::get_accValue(VARIANT child, BSTR* value)
{
    if (const HRESULT checked = Check(child, value); checked != S_OK)
        return checked;
    // As in get_accName, these ids select a text of this window, here an end of its value range,
    // and not a child.
    if (child.lVal == DISPID_ACC_RANGE_MINIMUM || child.lVal == DISPID_ACC_RANGE_MAXIMUM) {
        const bool maximum = child.lVal == DISPID_ACC_RANGE_MAXIMUM;
        return Reply(value, window_ != nullptr ? window_->GetAccessibleRangeText(maximum) : String(""));
    }
    if (child.lVal != CHILDID_SELF)
        return Forward(child,
                       [value](AccessibilityServer& server, VARIANT self) { return server.get_accValue(self, value); });
    const String own = GetOwnValue();
    // A null string means that there is no value, as for a server without a window, and gives
    // S_FALSE.
    return own.IsNull() ? NoText(value) : Reply(value, own);
}

HRESULT AccessibilityServer::get_accDescription(VARIANT child, BSTR* description)
{
    if (const HRESULT checked = Check(child, description); checked != S_OK)
        return checked;
    if (child.lVal != CHILDID_SELF)
        return Forward(child, [description](AccessibilityServer& server, VARIANT self) {
            return server.get_accDescription(self, description);
        });
    return Reply(description, window_ != nullptr ? window_->GetToolTipText() : String(""));
}

HRESULT AccessibilityServer::get_accRole(VARIANT child, VARIANT* role)
{
    if (const HRESULT checked = Check(child, role); checked != S_OK)
        return checked;
    if (child.lVal != CHILDID_SELF)
        return Forward(child,
                       [role](AccessibilityServer& server, VARIANT self) { return server.get_accRole(self, role); });
    return Number(role, Role(window_));
}

HRESULT AccessibilityServer::get_accState(VARIANT child, VARIANT* state)
{
    if (const HRESULT checked = Check(child, state); checked != S_OK)
        return checked;
    if (child.lVal != CHILDID_SELF)
        return Forward(child,
                       [state](AccessibilityServer& server, VARIANT self) { return server.get_accState(self, state); });
    return Number(state, State(window_));
}

// Needs neither a valid child nor a live frame: the answer is the same for all, and a null output
// is tolerated.
HRESULT AccessibilityServer::get_accHelp(VARIANT, BSTR* help)
{
    if (help != nullptr)
        *help = nullptr;
    return S_FALSE;
}

HRESULT AccessibilityServer::get_accHelpTopic(BSTR* helpFile, VARIANT, LONG* topic)
{
    if (helpFile != nullptr)
        *helpFile = nullptr;
    if (topic != nullptr)
        *topic = 0;
    return S_FALSE;
}

HRESULT AccessibilityServer::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut)
{
    if (const HRESULT checked = Check(child, shortcut); checked != S_OK)
        return checked;
    if (child.lVal != CHILDID_SELF)
        return Forward(child, [shortcut](AccessibilityServer& server, VARIANT self) {
            return server.get_accKeyboardShortcut(self, shortcut);
        });
    // Without a window this is a failure, whereas a window that has no shortcut gives S_FALSE and
    // a null string.
    if (window_ == nullptr)
        return E_FAIL;
    const std::optional<String> key = window_->GetAccessibleShortcut();
    return key ? Reply(shortcut, *key) : NoText(shortcut);
}

// Answers one level at a time: CHILDID_SELF if this window has the focus, the direct child server
// whose window contains it, or empty. For a focus two levels down the client gets the child in
// between and asks that one next.
HRESULT AccessibilityServer::get_accFocus(VARIANT* child)
{
    if (child == nullptr)
        return E_INVALIDARG;
    if (frame_ == nullptr)
        return E_FAIL;
    Window* focus = GetAccessibleFocusWindow(frame_);
    if (window_ == nullptr || focus == nullptr)
        return Empty(child);
    if (focus == window_)
        return Number(child, CHILDID_SELF);
    if (!focus->IsDescendantOf(window_))
        return Empty(child);
    for (const auto& server : children_) {
        Window* own = (*server)->window_;
        if (own != nullptr && focus->IsDescendantOf(own))
            return Dispatch(child, server->Get());
    }
    // The focus lies within this window, but no child server covers it.
    return Empty(child);
}

// A plain window has no selection to report; the item servers override this.
HRESULT AccessibilityServer::get_accSelection(VARIANT* children)
{
    if (children == nullptr)
        return E_INVALIDARG;
    if (frame_ == nullptr)
        return E_FAIL;
    return Empty(children);
}

HRESULT AccessibilityServer::get_accDefaultAction(VARIANT child, BSTR* action)
{
    if (const HRESULT checked = Check(child, action); checked != S_OK)
        return checked;
    if (child.lVal != CHILDID_SELF)
        return Forward(child, [action](AccessibilityServer& server, VARIANT self) {
            return server.get_accDefaultAction(self, action);
        });
    const std::optional<String> text = window_ != nullptr ? window_->GetAccessibleDefaultAction() : std::nullopt;
    return text ? Reply(action, *text) : NoText(action);
}

HRESULT AccessibilityServer::accSelect(LONG, VARIANT)
{
    return frame_ != nullptr ? S_OK : E_FAIL;
}

// Check takes a single output, so the same tests are written out here for four, in the same order:
// arguments first, then the frame.
HRESULT AccessibilityServer::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child)
{
    if (child.vt != VT_I4 || left == nullptr || top == nullptr || width == nullptr || height == nullptr)
        return E_INVALIDARG;
    if (frame_ == nullptr)
        return E_FAIL;
    if (child.lVal != CHILDID_SELF)
        return Forward(child, [=](AccessibilityServer& server, VARIANT self) {
            return server.accLocation(left, top, width, height, self);
        });
    return Location(left, top, width, height, GetOwnScreenRect());
}

HRESULT AccessibilityServer::accNavigate(LONG, VARIANT, VARIANT*)
{
    return DISP_E_MEMBERNOTFOUND;
}

// Goes down one level: a point outside gives S_FALSE, a point in a child gives that child's server
// for the client to ask next, and any other point is this server itself.
HRESULT AccessibilityServer::accHitTest(LONG x, LONG y, VARIANT* child)
{
    if (child == nullptr)
        return E_INVALIDARG;
    if (frame_ == nullptr)
        return E_FAIL;
    if (!GetOwnScreenRect().Contains(Point(x, y)))
        return Empty(child, S_FALSE);
    // Where children overlap, the one added first wins.
    for (const auto& server : children_) {
        LONG left = 0;
        LONG top = 0;
        LONG width = 0;
        LONG height = 0;
        if (FAILED((*server)->accLocation(&left, &top, &width, &height, ChildVariant(CHILDID_SELF))))
            continue;
        // 64 bits: a client's point near the edge of the range must not wrap into the area.
        const int64_t right = int64_t{left} + width - 1;
        const int64_t bottom = int64_t{top} + height - 1;
        // A child of width 0 has its right edge one before its left, so no point can hit it.
        if (x >= left && x <= right && y >= top && y <= bottom)
            return Dispatch(child, server->Get());
    }
    return Number(child, CHILDID_SELF);
}

HRESULT AccessibilityServer::accDoDefaultAction(VARIANT child)
{
    if (child.vt != VT_I4)
        return E_INVALIDARG;
    if (frame_ == nullptr)
        return E_FAIL;
    if (child.lVal != CHILDID_SELF)
        return Forward(child,
                       [](AccessibilityServer& server, VARIANT self) { return server.accDoDefaultAction(self); });
    // A missing window and a window that performs no action give the same answer.
    return window_ != nullptr && window_->DoAccessibleDefaultAction() ? S_OK : DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibilityServer::put_accName(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

HRESULT AccessibilityServer::put_accValue(VARIANT child, BSTR value)
{
    if (child.vt != VT_I4)
        return E_INVALIDARG;
    if (frame_ == nullptr)
        return E_FAIL;
    if (child.lVal != CHILDID_SELF)
        return Forward(child,
                       [value](AccessibilityServer& server, VARIANT self) { return server.put_accValue(self, value); });
    // By COM convention a null BSTR equals an empty string, so null sets empty text.
    const String text = String::FromWide(value != nullptr ? value : u"");
    return SetAccessibleValue(window_, text) ? S_OK : E_INVALIDARG;
}

// The item variants.

namespace {

// Item `index`'s row on the screen.
Rect ItemScreenRect(const Window& window, const AccessibleItems& items, uint32_t index)
{
    return items.GetAccessibleItemFrameRect(index).Translated(ClientOrigin(window.GetFrame()));
}

}  // namespace

// Returns S_OK only with a usable item interface. It is fetched anew from the window on each call,
// so nothing stale remains after Disconnect.
HRESULT AccessibilityServerItems::CheckItems(const void* output, AccessibleItems** items) const
{
    if (output == nullptr)
        return E_INVALIDARG;
    if (GetFrame() == nullptr)
        return E_FAIL;
    *items = GetWindow() != nullptr ? GetWindow()->GetAccessibleItems() : nullptr;
    return *items != nullptr ? S_OK : E_FAIL;
}

// Splits a query between the window itself and a row. `own` runs without the output being tested,
// because the base methods it leads to test it themselves. For a row, output and items are checked
// first, but the id is passed on as it came; `item` must judge its range.
HRESULT AccessibilityServerItems::ForChild(const VARIANT& child, const void* output,
                                           const std::function<HRESULT()>& own,
                                           const std::function<HRESULT(AccessibleItems&, LONG)>& item) const
{
    if (child.vt != VT_I4)
        return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF)
        return own();
    AccessibleItems* items = nullptr;
    if (const HRESULT checked = CheckItems(output, &items); checked != S_OK)
        return checked;
    return item(*items, child.lVal);
}

HRESULT AccessibilityServerItems::get_accChildCount(LONG* count)
{
    AccessibleItems* items = nullptr;
    if (const HRESULT checked = CheckItems(count, &items); checked != S_OK)
        return checked;
    *count = static_cast<LONG>(items->GetAccessibleItemCount());
    return S_OK;
}

// Rows have no objects of their own. Null with S_FALSE tells the client to keep asking this server
// with the row's id.
HRESULT AccessibilityServerItems::get_accChild(VARIANT child, IDispatch** object)
{
    if (child.vt != VT_I4 || object == nullptr)
        return E_INVALIDARG;
    *object = nullptr;
    return S_FALSE;
}

HRESULT AccessibilityServerItems::get_accName(VARIANT child, BSTR* name)
{
    return ForChild(
        child, name, [&] { return AccessibilityServer::get_accName(child, name); },
        [&](AccessibleItems& items, LONG id) {
            const std::optional<String> text = items.GetAccessibleItemName(id);
            return text ? Reply(name, *text) : E_INVALIDARG;
        });
}

HRESULT AccessibilityServerItems::get_accValue(VARIANT child, BSTR* value)
{
    // A row's value is its name, so an unknown row fails here as it does there. A child that is
    // not VT_I4 goes to the base, which rejects it.
    if (child.vt == VT_I4 && child.lVal != CHILDID_SELF)
        return get_accName(child, value);
    return AccessibilityServer::get_accValue(child, value);
}

HRESULT AccessibilityServerItems::get_accDescription(VARIANT child, BSTR* description)
{
    return ForChild(
        child, description, [&] { return AccessibilityServer::get_accDescription(child, description); },
        [&](AccessibleItems&, LONG) { return NoText(description); });
}

HRESULT AccessibilityServerItems::get_accRole(VARIANT child, VARIANT* role)
{
    return ForChild(
        child, role, [&] { return AccessibilityServer::get_accRole(child, role); },
        [&](AccessibleItems&, LONG) { return Number(role, ROLE_SYSTEM_LISTITEM); });
}

HRESULT AccessibilityServerItems::get_accKeyboardShortcut(VARIANT, BSTR* shortcut)
{
    if (shortcut != nullptr)
        *shortcut = nullptr;
    return S_FALSE;
}

HRESULT AccessibilityServerItems::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child)
{
    const bool outputs = left != nullptr && top != nullptr && width != nullptr && height != nullptr;
    // The four outputs are folded into one pointer that is null if any is missing, so that
    // CheckItems can test them all at once.
    return ForChild(
        child, outputs ? left : nullptr,
        [&] { return AccessibilityServer::accLocation(left, top, width, height, child); },
        [&](AccessibleItems& items, LONG id) {
            // Testing for less than 1 first keeps negative ids away from the unsigned comparison.
            // Row id 3 is index 2 below.
            if (id < 1 || static_cast<uint32_t>(id) > items.GetAccessibleItemCount())
                return E_INVALIDARG;
            return Location(left, top, width, height,
                            ItemScreenRect(*GetWindow(), items, static_cast<uint32_t>(id) - 1));
        });
}

HRESULT AccessibilityServerItems::accHitTest(LONG x, LONG y, VARIANT* child)
{
    AccessibleItems* items = nullptr;
    if (const HRESULT checked = CheckItems(child, &items); checked != S_OK)
        return checked;
    const Point point(x, y);
    // The window is tested before its rows, so the part of a row that reaches past the window's
    // edge cannot be hit.
    if (!GetWindowScreenRect(GetWindow()).Contains(point))
        return Empty(child, S_FALSE);
    for (uint32_t i = 0; i < items->GetAccessibleItemCount(); ++i) {
        // Indexes start at 0 and ids at 1, since 0 is the list itself: a hit on index 2 reports 3.
        if (ItemScreenRect(*GetWindow(), *items, i).Contains(point))
            return Number(child, static_cast<LONG>(i + 1));
    }
    return Number(child, CHILDID_SELF);
}

// Shared by both item servers. A row reports just whether it is selected; the visible, enabled and
// focus states are worked out for the window alone.
HRESULT AccessibilityServerItems::ItemState(VARIANT child, VARIANT* state)
{
    return ForChild(
        child, state, [&] { return AccessibilityServer::get_accState(child, state); },
        [&](AccessibleItems& items, LONG id) {
            return Number(state,
                          STATE_SYSTEM_SELECTABLE | (items.IsAccessibleItemSelected(id) ? STATE_SYSTEM_SELECTED : 0));
        });
}

// The list box's server.

HRESULT AccessibilityServerListBox::get_accState(VARIANT child, VARIANT* state)
{
    return ItemState(child, state);
}

HRESULT AccessibilityServerListBox::get_accSelection(VARIANT* children)
{
    AccessibleItems* items = nullptr;
    if (const HRESULT checked = CheckItems(children, &items); checked != S_OK)
        return checked;
    const std::vector<uint32_t> selected = items->GetAccessibleSelection();
    if (selected.empty())
        return Empty(children);
    // One VT_I4 can name a single row, so a selection of several is refused instead of reporting
    // part of it.
    if (selected.size() > 1)
        return Empty(children, DISP_E_MEMBERNOTFOUND);
    return Number(children, static_cast<LONG>(selected.front() + 1));
}

// A list box offers no default action for itself or its rows, in step with accDoDefaultAction
// below; the base would have asked the window.
HRESULT AccessibilityServerListBox::get_accDefaultAction(VARIANT, BSTR* action)
{
    if (action != nullptr)
        *action = nullptr;
    return S_FALSE;
}

HRESULT AccessibilityServerListBox::accDoDefaultAction(VARIANT)
{
    return DISP_E_MEMBERNOTFOUND;
}

// The combo popup's server.

HRESULT AccessibilityServerComboBoxPopup::get_accValue(VARIANT child, BSTR* value)
{
    // The popup's own value differs from the base's: it is the name of the current row. Rows and
    // invalid arguments take the usual path.
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF)
        return AccessibilityServerItems::get_accValue(child, value);
    AccessibleItems* items = nullptr;
    if (const HRESULT checked = CheckItems(value, &items); checked != S_OK)
        return checked;
    const std::vector<uint32_t> current = items->GetAccessibleSelection();
    // Selections hold indexes but names are looked up by id, hence the +1: index 0 is asked for as
    // 1.
    const std::optional<String> name =
        current.empty() ? std::nullopt : items->GetAccessibleItemName(static_cast<LONG>(current.front()) + 1);
    return name ? Reply(value, *name) : NoText(value);
}

HRESULT AccessibilityServerComboBoxPopup::get_accState(VARIANT child, VARIANT* state)
{
    return ItemState(child, state);
}

HRESULT AccessibilityServerComboBoxPopup::get_accSelection(VARIANT* children)
{
    AccessibleItems* items = nullptr;
    if (const HRESULT checked = CheckItems(children, &items); checked != S_OK)
        return checked;
    const std::vector<uint32_t> current = items->GetAccessibleSelection();
    // Reports the first selected row even if there are more, unlike the list box.
    return current.empty() ? Empty(children) : Number(children, static_cast<LONG>(current.front() + 1));
}

HRESULT AccessibilityServerComboBoxPopup::get_accDefaultAction(VARIANT child, BSTR* action)
{
    if (const HRESULT checked = Check(child, action); checked != S_OK)
        return checked;
    // The same word serves the popup and its rows; the id is not looked up.
    return Reply(action, String("Select"));
}

HRESULT AccessibilityServerComboBoxPopup::accDoDefaultAction(VARIANT child)
{
    if (child.vt != VT_I4)
        return E_INVALIDARG;
    AccessibleItems* items = nullptr;
    // There is no output to test, so the address of the argument, which is never null, stands in
    // for one.
    if (const HRESULT checked = CheckItems(&child, &items); checked != S_OK)
        return checked;
    if (child.lVal == CHILDID_SELF) {
        // The action on the popup itself names no row, which the items receive as an absent index.
        items->ChooseAccessibleItem(std::nullopt);
        return S_OK;
    }
    if (child.lVal < 1 || static_cast<uint32_t>(child.lVal) > items->GetAccessibleItemCount())
        return E_INVALIDARG;
    // Row ids count from 1 and the items from 0: id 1 chooses item 0.
    items->ChooseAccessibleItem(static_cast<uint32_t>(child.lVal) - 1);
    return S_OK;
}

}  // namespace UI::Native
