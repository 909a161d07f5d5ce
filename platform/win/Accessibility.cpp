/*
 * Passes accessibility objects from windows to clients inside one process.
 * AccessibleObjectFromWindow sends WM_GETOBJECT; a window with an object of its own answers with a
 * cookie from LresultFromObject, which ObjectFromLresult trades back for an interface, and a
 * window that answers 0 gets a StandardAccessible built from its title, visibility and rectangle.
 * Separately, NotifyWinEvent appends to the current WinEventRecorder. One mutex guards the cookie
 * table, the counter, the recorder pointer and the recorded events.
 */
#include "platform/win/Accessibility.h"

#include <map>
#include <mutex>
#include <utility>

namespace Win {
namespace {

std::mutex& Lock()
{
    // Not recursive, so no code holding it may call into an object or a window procedure, which
    // could come back here and deadlock.
    static std::mutex lock;
    return lock;
}

// Cookies count up from 1: a positive LRESULT always names an object, as a marshalled one does.
std::map<LRESULT, IUnknown*>& Pending()
{
    // Each entry owns one reference to its object, taken in LresultFromObject and given up in
    // ObjectFromLresult.
    static std::map<LRESULT, IUnknown*> pending;
    return pending;
}
LRESULT nextCookie = 1;

// The newest living recorder, not owned; older ones are reached through previous_.
WinEventRecorder* recorder = nullptr;

// The system's object of a window: what the platform knows of it without asking the program.
class StandardAccessible final : public AccessibleObject {
public:
    StandardAccessible(HWND window, LONG objectId) : window_(window), objectId_(objectId) {}

    ULONG AddRef() override { return count_.Add(); }
    ULONG Release() override
    {
        // Kept in a local because no member may be read after the delete.
        const ULONG left = count_.Drop();
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT get_accParent(IDispatch** parent) override
    {
        if (parent == nullptr)
            return E_INVALIDARG;
        *parent = nullptr;
        return S_FALSE;
    }
    HRESULT get_accChildCount(LONG* count) override
    {
        if (count == nullptr)
            return E_INVALIDARG;
        *count = 0;
        return S_OK;
    }
    HRESULT get_accChild(VARIANT child, IDispatch** object) override
    {
        if (object == nullptr || child.vt != VT_I4)
            return E_INVALIDARG;
        *object = nullptr;
        // The object itself is a valid id with no separate object to hand out, hence S_FALSE; with
        // a child count of 0, other ids are invalid.
        return child.lVal == CHILDID_SELF ? S_FALSE : E_INVALIDARG;
    }
    HRESULT get_accName(VARIANT child, BSTR* name) override
    {
        if (const HRESULT checked = Check(child, name); checked != S_OK)
            return checked;
        // Room for 1023 characters and the terminator; a longer title is cut. A window without a
        // title gives an empty string and S_OK. The caller frees the string.
        char16_t title[1024] = {};
        GetWindowTextW(window_, title, 1024);
        *name = SysAllocString(title);
        return S_OK;
    }
    HRESULT get_accValue(VARIANT child, BSTR* value) override { return NoText(child, value); }
    HRESULT get_accDescription(VARIANT child, BSTR* description) override { return NoText(child, description); }
    HRESULT get_accRole(VARIANT child, VARIANT* role) override
    {
        if (const HRESULT checked = Check(child, role); checked != S_OK)
            return checked;
        role->vt = VT_I4;
        // CreateStdAccessibleObject admits two object ids, so what is not the window is the client
        // area.
        role->lVal = objectId_ == OBJID_WINDOW ? ROLE_SYSTEM_WINDOW : ROLE_SYSTEM_CLIENT;
        return S_OK;
    }
    HRESULT get_accState(VARIANT child, VARIANT* state) override
    {
        if (const HRESULT checked = Check(child, state); checked != S_OK)
            return checked;
        state->vt = VT_I4;
        state->lVal = IsWindowVisible(window_) ? 0 : STATE_SYSTEM_INVISIBLE;
        return S_OK;
    }
    HRESULT get_accHelp(VARIANT child, BSTR* help) override { return NoText(child, help); }
    HRESULT get_accHelpTopic(BSTR* helpFile, VARIANT, LONG* topic) override
    {
        if (helpFile != nullptr)
            *helpFile = nullptr;
        if (topic != nullptr)
            *topic = 0;
        return S_FALSE;
    }
    HRESULT get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override { return NoText(child, shortcut); }
    HRESULT get_accFocus(VARIANT* child) override { return Empty(child); }
    HRESULT get_accSelection(VARIANT* children) override { return Empty(children); }
    HRESULT get_accDefaultAction(VARIANT child, BSTR* action) override { return NoText(child, action); }
    HRESULT accSelect(LONG, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr || child.vt != VT_I4)
            return E_INVALIDARG;
        // The rectangle comes as edges and the caller wants a corner and a size: edges 10 and 110
        // become left 10 and width 100. Nothing is written when the call fails.
        RECT rect;
        if (!GetWindowRect(window_, &rect))
            return E_FAIL;
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    }
    HRESULT accNavigate(LONG, VARIANT, VARIANT*) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT accHitTest(LONG, LONG, VARIANT* child) override { return Empty(child); }
    HRESULT accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that outside code has to end the object's life through Release.
    ~StandardAccessible() = default;

    // Arguments are judged first, then the window, which may have been destroyed while a client
    // still holds this object. Callers go on only with S_OK.
    template <class Out>
    HRESULT Check(const VARIANT& child, Out* out) const
    {
        if (out == nullptr || child.vt != VT_I4 || child.lVal != CHILDID_SELF)
            return E_INVALIDARG;
        return IsWindow(window_) ? S_OK : E_FAIL;
    }
    HRESULT NoText(const VARIANT& child, BSTR* text) const
    {
        if (const HRESULT checked = Check(child, text); checked != S_OK)
            return checked;
        *text = nullptr;
        // S_FALSE is a success code, so a client testing with FAILED has to look at the null text
        // as well.
        return S_FALSE;
    }
    static HRESULT Empty(VARIANT* value)
    {
        if (value == nullptr)
            return E_INVALIDARG;
        // An empty variant with S_OK says that there is no such child.
        VariantInit(value);
        return S_OK;
    }

    ReferenceCount count_;
    HWND window_;
    LONG objectId_;
};

}  // namespace

HRESULT AccessibleObject::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    // The three interfaces share one pointer, so clients can compare identities. The reference
    // added below belongs to the caller.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// Late binding is not offered: the IDispatch methods from here to Invoke refuse, and clients call
// IAccessible directly.
HRESULT AccessibleObject::GetTypeInfoCount(UINT* count)
{
    if (count != nullptr)
        *count = 0;
    return E_NOTIMPL;
}

HRESULT AccessibleObject::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info != nullptr)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT AccessibleObject::GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT AccessibleObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

LRESULT LresultFromObject(REFIID iid, WPARAM, IUnknown* object)
{
    if (object == nullptr)
        return E_INVALIDARG;
    void* wanted = nullptr;
    // Runs the object's own code, so it comes before the lock. The reference it adds passes to the
    // table, and the caller may release its own. A failure goes back as a negative value, which
    // cannot be mistaken for a cookie.
    if (const HRESULT result = object->QueryInterface(iid, &wanted); FAILED(result))
        return result;
    const std::lock_guard<std::mutex> held(Lock());
    const LRESULT cookie = nextCookie++;
    Pending().emplace(cookie, static_cast<IUnknown*>(wanted));
    return cookie;
}

HRESULT ObjectFromLresult(LRESULT result, REFIID iid, WPARAM, void** object)
{
    if (object == nullptr)
        return E_INVALIDARG;
    *object = nullptr;
    IUnknown* held = nullptr;
    {
        const std::lock_guard<std::mutex> lock(Lock());
        const auto found = Pending().find(result);
        if (found == Pending().end())
            return E_INVALIDARG;
        held = found->second;
        // A cookie works once: the entry goes before the object is queried, so a second try finds
        // nothing and gets E_INVALIDARG.
        Pending().erase(found);
    }
    const HRESULT answer = held->QueryInterface(iid, object);
    // Drops the table's reference even when the query failed. It may be the last one and destroy
    // the object, which is why the lock is already released.
    held->Release();
    return answer;
}

size_t CountPendingAccessibleObjects()
{
    const std::lock_guard<std::mutex> held(Lock());
    return Pending().size();
}

HRESULT CreateStdAccessibleObject(HWND window, LONG objectId, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_INVALIDARG;
    *object = nullptr;
    if (objectId != OBJID_WINDOW && objectId != OBJID_CLIENT)
        return E_INVALIDARG;
    if (!IsWindow(window))
        return E_FAIL;
    auto* standard = new StandardAccessible(window, objectId);
    const HRESULT result = standard->QueryInterface(iid, object);
    // Gives up the creator's reference. After a successful query the caller's reference keeps the
    // object alive; after an unsupported iid this destroys it and *object stays null.
    standard->Release();
    return result;
}

HRESULT AccessibleObjectFromWindow(HWND window, LONG objectId, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_INVALIDARG;
    *object = nullptr;
    if (!IsWindow(window))
        return E_FAIL;
    // No lock is held here, since the window procedure may call LresultFromObject, which takes it.
    // The sign of the answer decides: positive is a cookie, negative an error code, and 0 means
    // the window has no object of its own.
    const LRESULT answer = SendMessageW(window, WM_GETOBJECT, 0, objectId);
    if (answer > 0)
        return ObjectFromLresult(answer, iid, 0, object);
    if (answer < 0)
        return static_cast<HRESULT>(answer);
    return CreateStdAccessibleObject(window, objectId, iid, object);
}

void NotifyWinEvent(DWORD event, HWND window, LONG objectId, LONG childId)
{
    const std::lock_guard<std::mutex> held(Lock());
    // Without a recorder the event is dropped; with nested ones the newest alone receives it.
    if (recorder != nullptr)
        recorder->events_.push_back(WinEvent{event, window, objectId, childId});
}

WinEventRecorder::WinEventRecorder()
{
    const std::lock_guard<std::mutex> held(Lock());
    // With A living, creating B makes B current and keeps A in B's previous_; B's destructor puts
    // A back. Recorders therefore have to end in reverse order of creation, as scoped locals do.
    previous_ = std::exchange(recorder, this);
}

WinEventRecorder::~WinEventRecorder()
{
    const std::lock_guard<std::mutex> held(Lock());
    if (recorder == this)
        recorder = previous_;
}

std::vector<WinEvent> WinEventRecorder::Events() const
{
    const std::lock_guard<std::mutex> held(Lock());
    // A copy made under the lock, so the caller can walk it while new events arrive.
    return events_;
}

void WinEventRecorder::Clear()
{
    const std::lock_guard<std::mutex> held(Lock());
    events_.clear();
}

}  // namespace Win
