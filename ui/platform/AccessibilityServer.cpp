#include "ui/platform/AccessibilityServer.h"

#include <algorithm>

#include "QxBase/Util/FilePath.h"
#include "controller/ParamTypes.h"
#include "options/FileExplorerView.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/controls/Edit.h"
#include "ui/controls/Knob.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/SliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/Window.h"
#include "ui/platform/AccessibilityServerRoot.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace UI::Native {

using namespace Win;

namespace {

template <class T>
bool Is(const Window* window)
{
    return dynamic_cast<const T*>(window) != nullptr;
}

// Removes the suffix when the text ends with it, ASCII case aside.
String Cut(const String& text, const char* suffix)
{
    const String tail(suffix);
    return text.EndsWith(tail, false) ? text.Left(text.Length() - tail.Length()) : text;
}

HRESULT Reply(BSTR* out, const String& text)
{
    *out = ToBSTR(text);
    return S_OK;
}

HRESULT NoText(BSTR* out)
{
    *out = nullptr;
    return S_FALSE;
}

HRESULT Number(VARIANT* out, LONG value)
{
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

HRESULT Dispatch(VARIANT* out, IAccessible* object)
{
    object->AddRef();
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
    return S_OK;
}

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
    return S_OK;
}

Point ClientOrigin(Frame* frame)
{
    POINT origin;
    if (const HWND native = NativeWindowOf(frame); native != nullptr)
        ClientToScreen(native, &origin);
    return Point(origin.x, origin.y);
}

LONG Role(const Window* window)
{
    if (window == nullptr)
        return ROLE_SYSTEM_DOCUMENT;
    if (Is<Edit>(window))
        return ROLE_SYSTEM_TEXT;
    if (Is<CheckBox>(window))
        return ROLE_SYSTEM_CHECKBUTTON;
    if (Is<Button>(window))
        return ROLE_SYSTEM_PUSHBUTTON;
    if (Is<SliderGroupBase>(window) || Is<Slider>(window))
        return ROLE_SYSTEM_SLIDER;
    if (Is<ListBox>(window) || Is<FileExplorerView>(window))
        return ROLE_SYSTEM_LIST;
    if (Is<ComboBox>(window))
        return ROLE_SYSTEM_COMBOBOX;
    if (Is<ComboBoxPopup>(window))
        return ROLE_SYSTEM_LIST;
    if (Is<UI::Text>(window))
        return ROLE_SYSTEM_STATICTEXT;
    return ROLE_SYSTEM_CLIENT;
}

LONG State(Window* window)
{
    LONG state = 0;
    if (window == nullptr)
        return state;
    for (const Window* up = window; up != nullptr; up = up->GetParent()) {
        if (!up->IsVisible()) {
            state |= STATE_SYSTEM_INVISIBLE;
            break;
        }
    }
    if (const auto* box = dynamic_cast<const CheckBox*>(window); box != nullptr) {
        if (box->IsChecked())
            state |= STATE_SYSTEM_CHECKED;
    } else if (const auto* button = dynamic_cast<const Button*>(window); button != nullptr) {
        // A sticky button reports the pressed state as long as its flag says it is pressed.
        const bool toggles =
            button->GetMode() == Button::MODE_TOGGLEONMOUSEPRESS || button->GetMode() == Button::MODE_STICKY;
        if (toggles && button->IsPressed())
            state |= STATE_SYSTEM_PRESSED;
    }
    if (!window->IsEnabled())
        state |= STATE_SYSTEM_READONLY;
    else if (!IsContainer(window))
        state |= STATE_SYSTEM_FOCUSABLE;
    if (window == GetAccessibleFocusWindow(window->GetFrame()))
        state |= STATE_SYSTEM_FOCUSED;
    return state;
}

// "Enter" where a key edits or presses the control; null where none does.
std::optional<String> KeyboardShortcut(const Window* window)
{
    const bool enter = Is<Edit>(window) || Is<PushButton>(window) || Is<CheckBox>(window) || Is<ComboBox>(window) ||
                       Is<SliderGroupBase>(window) || Is<Slider>(window);
    return enter ? std::optional<String>("Enter") : std::nullopt;
}

std::optional<String> DefaultAction(const Window* window)
{
    if (Is<Edit>(window) || Is<SliderGroupBase>(window) || Is<Slider>(window))
        return String("Edit");
    if (Is<Button>(window))
        return String("Press");
    if (Is<ComboBox>(window))
        return String("Expand");
    return std::nullopt;
}

bool SetComboBoxValue(ComboBox& box, const String& text)
{
    const String wanted = text.ToLower();
    const std::vector<String>& names = box.GetItemNames();
    const auto found = std::find_if(names.begin(), names.end(), [&wanted](const String& name) {
        return name.IndexOf(wanted.CString(), false).has_value();
    });
    if (found == names.end() || box.IsCommitting())
        return false;
    box.CommitSelection(static_cast<uint32_t>(found - names.begin()));
    return true;
}

}  // namespace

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
    if (window == nullptr)
        return String("");
    const String name = window->GetName();
    if (Is<PushButton>(window))
        return Cut(Cut(name, " PushButton"), " Button");
    if (const auto* radio = dynamic_cast<const RadioButton*>(window); radio != nullptr)
        return radio->GetLabel() != nullptr ? radio->GetLabel()->GetText() : String("");
    if (Is<Button>(window))
        return Cut(name, " Button");
    if (const auto* group = dynamic_cast<const SliderGroupBase*>(window); group != nullptr) {
        if (const String label = group->GetLabelText(); !label.IsEmpty())
            return label;
    }
    if (Is<SliderGroupBase>(window) || Is<Slider>(window))
        return Cut(Cut(name, " Slider"), " SliderGroup");
    if (Is<Edit>(window))
        return Cut(Cut(name, " Edit"), " Text");
    if (Is<ListBox>(window))
        return Cut(name, " ListBox");
    if (Is<UI::Text>(window))
        return Cut(name, " Label");
    if (Is<ComboBox>(window))
        return Cut(name, " ComboBox");
    if (Is<Knob>(window))
        return Cut(name, " Knob");
    return name;
}

bool SetAccessibleValue(Window* window, const String& text)
{
    if (auto* edit = dynamic_cast<Edit*>(window); edit != nullptr) {
        edit->SetText(text);
        edit->editCommitted.Emit();
        return true;
    }
    if (auto* group = dynamic_cast<SliderGroupBase*>(window); group != nullptr) {
        const std::optional<float> value = text.ToFloat();
        if (!value)
            return false;
        group->SetValue(*value);
        return true;
    }
    if (auto* slider = dynamic_cast<Slider*>(window); slider != nullptr) {
        const std::optional<uint32_t> position = text.ToUInt(10);
        if (!position)
            return false;
        slider->SetPosition(*position);
        slider->GetUserChangeSignal().Emit(*position);
        return true;
    }
    if (auto* box = dynamic_cast<ComboBox*>(window); box != nullptr)
        return SetComboBoxValue(*box, text);
    if (auto* check = dynamic_cast<CheckBox*>(window); check != nullptr) {
        const String lower = text.ToLower();
        if (lower != String("true") && lower != String("false"))
            return false;
        check->SetChecked(lower == String("true"));
        return true;
    }
    return false;
}

Rect GetWindowScreenRect(Window* window)
{
    if (window == nullptr)
        return Rect(0, -1, 0, -1);
    Rect rect = window->GetClientRect();
    if (const auto* button = dynamic_cast<const Button*>(window); button != nullptr && !button->GetHitRect().IsEmpty())
        rect = button->GetHitRect();
    return rect.Translated(window->GetFramePosition()).Translated(ClientOrigin(window->GetFrame()));
}

Rect GetFrameScreenRect(Frame* frame)
{
    if (frame == nullptr)
        return Rect(0, -1, 0, -1);
    const Point origin = ClientOrigin(frame);
    return Rect(origin.x, origin.x + frame->GetWidth() - 1, origin.y, origin.y + frame->GetHeight() - 1);
}

Window* GetAccessibleFocusWindow(Frame* frame)
{
    if (frame == nullptr)
        return nullptr;
    Window* focus = frame->GetFocus().GetFocusWindow();
    if (Is<Slider>(focus) && focus->GetParent() != nullptr)
        return focus->GetParent();
    return focus;
}

VARIANT ChildVariant(LONG id)
{
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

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
    if (parent_ != nullptr)
        parent_->AddRef();
    if (root_ != nullptr)
        root_->RegisterServer(this);
    ConnectValueChange();
}

AccessibilityServer::AccessibilityServer(const String& name, Frame* frame) : Object(name), frame_(frame)
{
}

AccessibilityServer::~AccessibilityServer()
{
    children_.clear();
    if (AccessibilityServer* parent = std::exchange(parent_, nullptr); parent != nullptr)
        parent->Release();
}

void AccessibilityServer::ConnectValueChange()
{
    // The slot lives as long as this object's tracker; the connection itself is not kept.
    const auto changed = [this] { OnValueChanged(); };
    if (auto* group = dynamic_cast<SliderGroupBase*>(window_); group != nullptr)
        group->GetChangeSignal().Connect(*this, changed);
    else if (auto* slider = dynamic_cast<Slider*>(window_); slider != nullptr)
        slider->GetUserChangeSignal().Connect(*this, changed);
    else if (auto* list = dynamic_cast<ListBox*>(window_); list != nullptr)
        list->GetSelectionChangedSignal().Connect(*this, changed);
    else if (auto* files = dynamic_cast<FileExplorerView*>(window_); files != nullptr)
        files->GetChangeSignal().Connect(*this, changed);
    else if (auto* box = dynamic_cast<ComboBox*>(window_); box != nullptr)
        box->GetChangedSignal().Connect(*this, changed);
    else if (auto* popup = dynamic_cast<ComboBoxPopup*>(window_); popup != nullptr)
        popup->GetKeyboardHighlightSignal().Connect(*this, changed);
}

void AccessibilityServer::OnValueChanged()
{
    if (frame_ != nullptr)
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, NativeWindowOf(frame_), OBJID_CLIENT, ChildIdOf(window_));
}

AccessibilityServer* AccessibilityServer::FindServerByChildId(const VARIANT& child) const
{
    return root_ != nullptr ? root_->FindServerByChildId(child) : nullptr;
}

void AccessibilityServer::SyncWindow(Window* window, AccessibilityServerRootWin32* root)
{
    auto found = std::find_if(children_.begin(), children_.end(),
                              [window](const auto& child) { return (*child)->window_ == window; });
    AccessibilityServer* server = nullptr;
    if (found != children_.end()) {
        server = (*found)->Get();
    } else {
        if (Is<ListBox>(window))
            server = new AccessibilityServerListBox(this, window, root);
        else if (Is<ComboBoxPopup>(window))
            server = new AccessibilityServerComboBoxPopup(this, window, root);
        else
            server = new AccessibilityServer(this, window, root);
        children_.push_back(std::make_shared<Util::COM_ptr<AccessibilityServer>>(
            Util::COM_ptr<AccessibilityServer>::AddingReference(server)));
    }
    if (IsContainer(window)) {
        for (Window* child : window->GetChildren())
            server->SyncWindow(child, root);
    }
}

bool AccessibilityServer::Prune()
{
    bool stays = false;
    for (size_t i = 0; i < children_.size();) {
        const std::shared_ptr<Util::COM_ptr<AccessibilityServer>> child = children_[i];
        if ((*child)->Prune()) {
            (*child)->Disconnect();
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
    if (frame_ == nullptr)
        return;
    // Releasing the parent and the children may release the last reference on this one too.
    const Util::COM_ptr<AccessibilityServer> self = Util::COM_ptr<AccessibilityServer>::AddingReference(this);
    Children children = std::move(children_);
    children_.clear();
    for (const auto& child : children)
        (*child)->Disconnect();
    children.clear();
    if (root_ != nullptr)
        root_->ForgetServer(this);
    root_ = nullptr;
    frame_ = nullptr;
    window_ = nullptr;
    if (AccessibilityServer* parent = std::exchange(parent_, nullptr); parent != nullptr)
        parent->Release();
}

// IUnknown.

ULONG AccessibilityServer::AddRef()
{
    return static_cast<ULONG>(references_.fetch_add(1, std::memory_order_relaxed) + 1);
}

ULONG AccessibilityServer::Release()
{
    const int32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

// IAccessible.

HRESULT AccessibilityServer::Check(const VARIANT& child, const void* output) const
{
    if (child.vt != VT_I4 || output == nullptr)
        return E_INVALIDARG;
    return frame_ != nullptr ? S_OK : E_FAIL;
}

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
    Window* window = window_;
    if (const auto* edit = dynamic_cast<const Edit*>(window); edit != nullptr)
        return edit->GetText();
    if (const auto* push = dynamic_cast<const PushButton*>(window); push != nullptr)
        return push->GetCaptionText();
    if (const auto* check = dynamic_cast<const CheckBox*>(window); check != nullptr)
        return String(check->IsChecked() ? "1" : "0");
    if (const auto* list = dynamic_cast<const ListBox*>(window); list != nullptr)
        return list->GetSelection() ? list->GetItemText(*list->GetSelection()) : String("No selection");
    if (const auto* files = dynamic_cast<const FileExplorerView*>(window); files != nullptr) {
        const std::optional<String> name = files->GetSelectedItemName();
        return name ? FilePath(*name).BaseName() : String("No selection");
    }
    if (const auto* box = dynamic_cast<const ComboBox*>(window); box != nullptr) {
        return box->GetSelectedItemName().value_or(String("No selection"));
    }
    if (const auto* group = dynamic_cast<const SliderGroupBase*>(window); group != nullptr) {
        const float value = group->GetParam() != nullptr ? group->GetParam()->GetValue() : 0.0f;
        return String("%1").Arg(String::Number(value, 1));
    }
    if (const auto* text = dynamic_cast<const UI::Text*>(window); text != nullptr)
        return text->GetText();
    if (const auto* slider = dynamic_cast<const Slider*>(window); slider != nullptr)
        return String("%1").Arg(slider->GetPosition());
    return String();
}

HRESULT AccessibilityServer::get_accParent(IDispatch** parent)
{
    if (parent == nullptr)
        return E_INVALIDARG;
    if (frame_ == nullptr)
        return E_FAIL;
    if (parent_ == nullptr) {
        *parent = nullptr;
        return S_FALSE;
    }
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
    if (child.lVal == DISPID_ACC_RANGE_MINIMUM || child.lVal == DISPID_ACC_RANGE_MAXIMUM) {
        const bool minimum = child.lVal == DISPID_ACC_RANGE_MINIMUM;
        if (const auto* group = dynamic_cast<const SliderGroupBase*>(window_); group != nullptr) {
            if (group->GetParam() == nullptr)
                return Reply(value, String(""));
            const auto range = group->GetParam()->GetRange();
            return Reply(value, String("%1").Arg(String::Number(minimum ? range.minimum : range.maximum)));
        }
        if (const auto* slider = dynamic_cast<const Slider*>(window_); slider != nullptr)
            return Reply(value, minimum ? String("0") : String("%1").Arg(slider->GetRange()));
        return Reply(value, String(""));
    }
    if (child.lVal != CHILDID_SELF)
        return Forward(child,
                       [value](AccessibilityServer& server, VARIANT self) { return server.get_accValue(self, value); });
    const String own = GetOwnValue();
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
    if (window_ == nullptr)
        return E_FAIL;
    const std::optional<String> key = KeyboardShortcut(window_);
    return key ? Reply(shortcut, *key) : NoText(shortcut);
}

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
    return Empty(child);
}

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
    const std::optional<String> text = window_ != nullptr ? DefaultAction(window_) : std::nullopt;
    return text ? Reply(action, *text) : NoText(action);
}

HRESULT AccessibilityServer::accSelect(LONG, VARIANT)
{
    return frame_ != nullptr ? S_OK : E_FAIL;
}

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

HRESULT AccessibilityServer::accHitTest(LONG x, LONG y, VARIANT* child)
{
    if (child == nullptr)
        return E_INVALIDARG;
    if (frame_ == nullptr)
        return E_FAIL;
    if (!GetOwnScreenRect().Contains(Point(x, y)))
        return Empty(child, S_FALSE);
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
    auto* button = dynamic_cast<Button*>(window_);
    if (button == nullptr)
        return DISP_E_MEMBERNOTFOUND;
    button->Click();
    return S_OK;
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
    const String text = String::FromWide(value != nullptr ? value : u"");
    return SetAccessibleValue(window_, text) ? S_OK : E_INVALIDARG;
}

// The item variants.

namespace {

// How each list-like window gives its items: their count, the name of item id (1 to n; none
// where the id names no item), and an item's rectangle on the screen.
template <class T>
struct ItemsOf;

template <>
struct ItemsOf<ListBox> {
    static uint32_t Count(const ListBox& list) { return list.GetItemCount(); }
    // An id beyond the items names the empty text.
    static std::optional<String> Name(const ListBox& list, LONG id)
    {
        return list.GetItemText(static_cast<uint32_t>(id) - 1);
    }
    static Rect ScreenRect(ListBox& list, uint32_t index) { return GetWindowScreenRect(list.GetItem(index)); }
};

template <>
struct ItemsOf<ComboBoxPopup> {
    static uint32_t Count(const ComboBoxPopup& popup) { return popup.GetItemCount(); }
    static std::optional<String> Name(const ComboBoxPopup& popup, LONG id)
    {
        if (id < 1 || static_cast<uint32_t>(id) > Count(popup))
            return std::nullopt;
        return popup.GetComboBox()->GetItemNames()[static_cast<size_t>(id) - 1];
    }
    // The row inside the list, moved to where the list is on the screen.
    static Rect ScreenRect(ComboBoxPopup& popup, uint32_t index)
    {
        const Rect list = GetWindowScreenRect(&popup);
        return popup.GetItemRect(index).Translated(Point(list.x1, list.y1));
    }
};

}  // namespace

template <class T>
HRESULT AccessibilityServerItems<T>::CheckItems(const void* output, T** window) const
{
    if (output == nullptr)
        return E_INVALIDARG;
    if (GetFrame() == nullptr)
        return E_FAIL;
    *window = dynamic_cast<T*>(GetWindow());
    return *window != nullptr ? S_OK : E_FAIL;
}

template <class T>
HRESULT AccessibilityServerItems<T>::ForChild(const VARIANT& child, const void* output,
                                              const std::function<HRESULT()>& own,
                                              const std::function<HRESULT(T&, LONG)>& item) const
{
    if (child.vt != VT_I4)
        return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF)
        return own();
    T* window = nullptr;
    if (const HRESULT checked = CheckItems(output, &window); checked != S_OK)
        return checked;
    return item(*window, child.lVal);
}

template <class T>
HRESULT AccessibilityServerItems<T>::get_accChildCount(LONG* count)
{
    T* window = nullptr;
    if (const HRESULT checked = CheckItems(count, &window); checked != S_OK)
        return checked;
    *count = static_cast<LONG>(ItemsOf<T>::Count(*window));
    return S_OK;
}

template <class T>
HRESULT AccessibilityServerItems<T>::get_accChild(VARIANT child, IDispatch** object)
{
    if (child.vt != VT_I4 || object == nullptr)
        return E_INVALIDARG;
    *object = nullptr;
    return S_FALSE;
}

template <class T>
HRESULT AccessibilityServerItems<T>::get_accName(VARIANT child, BSTR* name)
{
    return ForChild(
        child, name, [&] { return AccessibilityServer::get_accName(child, name); },
        [&](T& window, LONG id) {
            const std::optional<String> text = ItemsOf<T>::Name(window, id);
            return text ? Reply(name, *text) : E_INVALIDARG;
        });
}

template <class T>
HRESULT AccessibilityServerItems<T>::get_accValue(VARIANT child, BSTR* value)
{
    if (child.vt == VT_I4 && child.lVal != CHILDID_SELF)
        return get_accName(child, value);
    return AccessibilityServer::get_accValue(child, value);
}

template <class T>
HRESULT AccessibilityServerItems<T>::get_accDescription(VARIANT child, BSTR* description)
{
    return ForChild(
        child, description, [&] { return AccessibilityServer::get_accDescription(child, description); },
        [&](T&, LONG) { return NoText(description); });
}

template <class T>
HRESULT AccessibilityServerItems<T>::get_accRole(VARIANT child, VARIANT* role)
{
    return ForChild(
        child, role, [&] { return AccessibilityServer::get_accRole(child, role); },
        [&](T&, LONG) { return Number(role, ROLE_SYSTEM_LISTITEM); });
}

template <class T>
HRESULT AccessibilityServerItems<T>::get_accKeyboardShortcut(VARIANT, BSTR* shortcut)
{
    if (shortcut != nullptr)
        *shortcut = nullptr;
    return S_FALSE;
}

template <class T>
HRESULT AccessibilityServerItems<T>::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child)
{
    const bool outputs = left != nullptr && top != nullptr && width != nullptr && height != nullptr;
    return ForChild(
        child, outputs ? left : nullptr,
        [&] { return AccessibilityServer::accLocation(left, top, width, height, child); },
        [&](T& window, LONG id) {
            if (id < 1 || static_cast<uint32_t>(id) > ItemsOf<T>::Count(window))
                return E_INVALIDARG;
            return Location(left, top, width, height, ItemsOf<T>::ScreenRect(window, static_cast<uint32_t>(id) - 1));
        });
}

template <class T>
HRESULT AccessibilityServerItems<T>::accHitTest(LONG x, LONG y, VARIANT* child)
{
    T* window = nullptr;
    if (const HRESULT checked = CheckItems(child, &window); checked != S_OK)
        return checked;
    const Point point(x, y);
    if (!GetWindowScreenRect(window).Contains(point))
        return Empty(child, S_FALSE);
    for (uint32_t i = 0; i < ItemsOf<T>::Count(*window); ++i) {
        if (ItemsOf<T>::ScreenRect(*window, i).Contains(point))
            return Number(child, static_cast<LONG>(i + 1));
    }
    return Number(child, CHILDID_SELF);
}

template class AccessibilityServerItems<ListBox>;
template class AccessibilityServerItems<ComboBoxPopup>;

// The list box's server.

HRESULT AccessibilityServerListBox::get_accState(VARIANT child, VARIANT* state)
{
    return ForChild(
        child, state, [&] { return AccessibilityServer::get_accState(child, state); },
        [&](ListBox& list, LONG id) {
            const ListBoxItem* item = list.GetItem(static_cast<uint32_t>(id) - 1);
            return Number(
                state, STATE_SYSTEM_SELECTABLE | (item != nullptr && item->IsSelected() ? STATE_SYSTEM_SELECTED : 0));
        });
}

HRESULT AccessibilityServerListBox::get_accSelection(VARIANT* children)
{
    ListBox* list = nullptr;
    if (const HRESULT checked = CheckItems(children, &list); checked != S_OK)
        return checked;
    std::vector<uint32_t> selected;
    if (list->IsMultiSelection()) {
        for (uint32_t i = 0; i < list->GetItemCount(); ++i) {
            if (list->GetItem(i)->IsSelected())
                selected.push_back(i);
        }
    } else if (list->GetSelection()) {
        selected.push_back(*list->GetSelection());
    }
    if (selected.empty())
        return Empty(children);
    if (selected.size() > 1)
        return Empty(children, DISP_E_MEMBERNOTFOUND);
    return Number(children, static_cast<LONG>(selected.front() + 1));
}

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
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF)
        return AccessibilityServerItems::get_accValue(child, value);
    ComboBoxPopup* popup = nullptr;
    if (const HRESULT checked = CheckItems(value, &popup); checked != S_OK)
        return checked;
    const std::optional<uint32_t> current = popup->GetHoverIndex();
    const std::optional<String> name =
        current ? ItemsOf<ComboBoxPopup>::Name(*popup, static_cast<LONG>(*current) + 1) : std::nullopt;
    return name ? Reply(value, *name) : NoText(value);
}

HRESULT AccessibilityServerComboBoxPopup::get_accState(VARIANT child, VARIANT* state)
{
    return ForChild(
        child, state, [&] { return AccessibilityServer::get_accState(child, state); },
        [&](ComboBoxPopup& popup, LONG id) {
            const std::optional<uint32_t> current = popup.GetHoverIndex();
            const bool selected = current && int64_t{*current} + 1 == id;
            return Number(state, STATE_SYSTEM_SELECTABLE | (selected ? STATE_SYSTEM_SELECTED : 0));
        });
}

HRESULT AccessibilityServerComboBoxPopup::get_accSelection(VARIANT* children)
{
    ComboBoxPopup* popup = nullptr;
    if (const HRESULT checked = CheckItems(children, &popup); checked != S_OK)
        return checked;
    const std::optional<uint32_t> current = popup->GetHoverIndex();
    return current ? Number(children, static_cast<LONG>(*current + 1)) : Empty(children);
}

HRESULT AccessibilityServerComboBoxPopup::get_accDefaultAction(VARIANT child, BSTR* action)
{
    if (const HRESULT checked = Check(child, action); checked != S_OK)
        return checked;
    return Reply(action, String("Select"));
}

HRESULT AccessibilityServerComboBoxPopup::accDoDefaultAction(VARIANT child)
{
    if (child.vt != VT_I4)
        return E_INVALIDARG;
    ComboBoxPopup* popup = nullptr;
    if (const HRESULT checked = CheckItems(&child, &popup); checked != S_OK)
        return checked;
    if (child.lVal != CHILDID_SELF) {
        if (child.lVal < 1 || static_cast<uint32_t>(child.lVal) > popup->GetItemCount())
            return E_INVALIDARG;
        popup->ChooseItem(static_cast<uint32_t>(child.lVal) - 1);
    } else if (const std::optional<uint32_t> current = popup->GetHoverIndex()) {
        popup->ChooseItem(*current);
    }
    popup->Close();
    return S_OK;
}

}  // namespace UI::Native
