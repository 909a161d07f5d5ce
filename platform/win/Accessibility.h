#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/Com.h"
#include "platform/win/Window.h"

// Active Accessibility as far as the editor serves it: the IAccessible interface, the object and
// child ids, roles, states and events, and the calls that hand objects between a window and a
// client. Objects stay in process: LresultFromObject keeps a reference under a cookie that
// ObjectFromLresult redeems once, and NotifyWinEvent goes to the installed recorder instead of a
// desktop's assistive-technology bus.
namespace Win {

// {618736E0-3C3D-11CF-810C-00AA00389B71}
inline constexpr IID IID_IAccessible{0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

constexpr LONG OBJID_WINDOW = 0;
constexpr LONG OBJID_CLIENT = -4;
constexpr LONG CHILDID_SELF = 0;

// The special child ids a client passes to get_accName and get_accValue.
constexpr LONG DISPID_ACC_TEXT = -13;
constexpr LONG DISPID_ACC_RANGE_MINIMUM = -14;
constexpr LONG DISPID_ACC_RANGE_MAXIMUM = -15;
constexpr LONG DISPID_ACC_TYPE_NAME = -16;

constexpr DWORD EVENT_OBJECT_FOCUS = 0x8005;
constexpr DWORD EVENT_OBJECT_VALUECHANGE = 0x800E;

constexpr LONG ROLE_SYSTEM_WINDOW = 9;
constexpr LONG ROLE_SYSTEM_CLIENT = 10;
constexpr LONG ROLE_SYSTEM_DOCUMENT = 15;
constexpr LONG ROLE_SYSTEM_LIST = 33;
constexpr LONG ROLE_SYSTEM_LISTITEM = 34;
constexpr LONG ROLE_SYSTEM_STATICTEXT = 41;
constexpr LONG ROLE_SYSTEM_TEXT = 42;
constexpr LONG ROLE_SYSTEM_PUSHBUTTON = 43;
constexpr LONG ROLE_SYSTEM_CHECKBUTTON = 44;
constexpr LONG ROLE_SYSTEM_COMBOBOX = 46;
constexpr LONG ROLE_SYSTEM_SLIDER = 51;

constexpr LONG STATE_SYSTEM_SELECTED = 0x2;
constexpr LONG STATE_SYSTEM_FOCUSED = 0x4;
constexpr LONG STATE_SYSTEM_PRESSED = 0x8;
constexpr LONG STATE_SYSTEM_CHECKED = 0x10;
constexpr LONG STATE_SYSTEM_READONLY = 0x40;
constexpr LONG STATE_SYSTEM_INVISIBLE = 0x8000;
constexpr LONG STATE_SYSTEM_FOCUSABLE = 0x100000;
constexpr LONG STATE_SYSTEM_SELECTABLE = 0x200000;

// The accessible object of a window or of one of the controls it draws. The dispatch operations
// come first, in IDispatch's order, then IAccessible's own, in its slot order.
class IAccessible : public IDispatch {
public:
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                           EXCEPINFO* exception, UINT* argumentError) = 0;

    virtual HRESULT get_accParent(IDispatch** parent) = 0;
    virtual HRESULT get_accChildCount(LONG* count) = 0;
    virtual HRESULT get_accChild(VARIANT child, IDispatch** object) = 0;
    virtual HRESULT get_accName(VARIANT child, BSTR* name) = 0;
    virtual HRESULT get_accValue(VARIANT child, BSTR* value) = 0;
    virtual HRESULT get_accDescription(VARIANT child, BSTR* description) = 0;
    virtual HRESULT get_accRole(VARIANT child, VARIANT* role) = 0;
    virtual HRESULT get_accState(VARIANT child, VARIANT* state) = 0;
    virtual HRESULT get_accHelp(VARIANT child, BSTR* help) = 0;
    virtual HRESULT get_accHelpTopic(BSTR* helpFile, VARIANT child, LONG* topic) = 0;
    virtual HRESULT get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) = 0;
    virtual HRESULT get_accFocus(VARIANT* child) = 0;
    virtual HRESULT get_accSelection(VARIANT* children) = 0;
    virtual HRESULT get_accDefaultAction(VARIANT child, BSTR* action) = 0;
    virtual HRESULT accSelect(LONG flags, VARIANT child) = 0;
    virtual HRESULT accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) = 0;
    virtual HRESULT accNavigate(LONG direction, VARIANT start, VARIANT* end) = 0;
    virtual HRESULT accHitTest(LONG x, LONG y, VARIANT* child) = 0;
    virtual HRESULT accDoDefaultAction(VARIANT child) = 0;
    virtual HRESULT put_accName(VARIANT child, BSTR name) = 0;
    virtual HRESULT put_accValue(VARIANT child, BSTR value) = 0;

protected:
    ~IAccessible() = default;
};

// What every accessible object of the process answers alike: QueryInterface gives its
// IAccessible for IUnknown, IDispatch and IAccessible, and no object describes its type or
// invokes members by name (E_NOTIMPL).
class AccessibleObject : public IAccessible {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override;

protected:
    ~AccessibleObject() = default;
};

// [any-thread] A window procedure's answer to WM_GETOBJECT: a cookie (positive) under which the
// object's `iid` interface waits, with one reference, for ObjectFromLresult; a failure result
// (negative) when the object is null or has no such interface.
LRESULT LresultFromObject(REFIID iid, WPARAM wParam, IUnknown* object);
// [any-thread] Redeems a cookie once: the object's `iid` interface with one reference for the
// caller. E_INVALIDARG for a cookie that is unknown or was redeemed already.
HRESULT ObjectFromLresult(LRESULT result, REFIID iid, WPARAM wParam, void** object);
// [any-thread] Objects waiting under cookies nobody redeemed.
size_t CountPendingAccessibleObjects();

// [any-thread] Asks the window for its object (WM_GETOBJECT with the object id, sent, so it runs
// on the window's thread); a window that answers 0 gets the system's default object for
// OBJID_WINDOW or OBJID_CLIENT. E_INVALIDARG for a null output or another object id nobody
// answered, E_FAIL for a handle that names no window.
HRESULT AccessibleObjectFromWindow(HWND window, LONG objectId, REFIID iid, void** object);
// [any-thread] The default object: the window's title as its name, its rectangle as its location,
// the role of a window or of a client area, no children.
HRESULT CreateStdAccessibleObject(HWND window, LONG objectId, REFIID iid, void** object);

// One accessibility event as NotifyWinEvent raised it.
struct WinEvent {
    DWORD event = 0;
    HWND window = nullptr;
    LONG objectId = 0;
    LONG childId = 0;
    friend bool operator==(const WinEvent&, const WinEvent&) = default;
};

// [any-thread] Hands the event to the installed recorder; dropped when none is installed.
void NotifyWinEvent(DWORD event, HWND window, LONG objectId, LONG childId);

// Collects the events raised while it lives; the one constructed last records, and the previous
// one records again when it goes.
class WinEventRecorder {
public:
    WinEventRecorder();
    ~WinEventRecorder();
    WinEventRecorder(const WinEventRecorder&) = delete;
    WinEventRecorder& operator=(const WinEventRecorder&) = delete;

    // [any-thread]
    std::vector<WinEvent> Events() const;
    void Clear();

private:
    friend void NotifyWinEvent(DWORD, HWND, LONG, LONG);
    WinEventRecorder* previous_;
    std::vector<WinEvent> events_;
};

}  // namespace Win
