#include "ui/platform/InlineEdit.h"

#include <dlfcn.h>

#include <memory>

#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace UI::Native {

namespace {

namespace Edit = Win::EditBox;

void IsClickMarker()
{
}

// The module this code was loaded from: the plug-in's library, or the program that links it.
Win::HINSTANCE OwnModule()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&IsClickMarker), &info) != 0 && info.dli_fbase != nullptr)
        return info.dli_fbase;
    return Win::GetModuleHandleA(nullptr);
}

// Shift, Ctrl, Alt and Caps Lock alone are no combination to capture.
bool IsModifierKey(int32_t key)
{
    return key == Win::VK_SHIFT || key == Win::VK_CONTROL || key == Win::VK_MENU || key == Win::VK_CAPITAL;
}

bool IsClick(uint32_t message)
{
    return message == Win::WM_LBUTTONDOWN || message == Win::WM_RBUTTONDOWN || message == Win::WM_NCLBUTTONDOWN ||
           message == Win::WM_NCRBUTTONDOWN;
}

int32_t KeyOf(const Win::MSG& message)
{
    const auto key = static_cast<int32_t>(message.wParam & 0xFFFFu);
    return key == Edit::VK_RETURN && (static_cast<uint64_t>(message.lParam) & (1u << 24)) != 0 ? kKeypadEnter : key;
}

void RecordCombination(InlineEditState& state, int32_t key)
{
    PlatformSupportFactoryImpl& platform = PlatformSupportFactoryImpl::Get();
    state.ctrl = platform.IsCtrlDown();
    state.shift = platform.IsShiftDown();
    state.alt = platform.IsAltDown();
    state.win = platform.IsWinKeyDown();
    state.key = key;
}

// The loop's verdict on the next message, when it ends the popup.
std::optional<bool> Judge(InlineEditState& state, Win::HWND popup)
{
    Win::MSG message;
    if (!Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_NOREMOVE))
        return std::nullopt;
    const int32_t key = KeyOf(message);
    // These stay in the queue: a click reaches its window after the popup closed.
    if (IsClick(message.message) && message.hwnd != popup)
        return !state.captureKeys;
    if (message.message == Win::WM_QUIT || message.message == Win::WM_CANCELMODE)
        return false;
    if (message.message == Win::WM_SYSKEYDOWN) {
        if (state.captureKeys && !IsModifierKey(key)) {
            RecordCombination(state, key);
            return true;
        }
        // Alt with a key ends text entry (Alt+F4 must not close the owner behind it); Alt+Backspace
        // is the box's own undo.
        if (!state.captureKeys && message.wParam != static_cast<Win::WPARAM>(Edit::VK_BACK))
            return false;
    }
    Win::GetMessageW(&message, nullptr, 0, 0);
    if (message.message == Win::WM_KEYDOWN && message.hwnd == popup) {
        if (!state.captureKeys) {
            if (key == Edit::VK_RETURN || key == kKeypadEnter || key == Edit::VK_TAB)
                return true;
            if (key == Edit::VK_ESCAPE)
                return false;
        } else if (!IsModifierKey(key)) {
            RecordCombination(state, key);
            return true;
        }
    }
    Win::TranslateMessage(message);
    Win::DispatchMessageW(message);
    return std::nullopt;
}

void WaitForInput(Win::HWND owner)
{
    // The dialog above the owner learns that its modal child idles.
    const Win::HWND parent = owner != nullptr ? Win::GetParent(owner) : nullptr;
    const Win::HWND grandparent = parent != nullptr ? Win::GetParent(parent) : nullptr;
    if (grandparent != nullptr)
        Win::SendMessageW(grandparent, Win::WM_ENTERIDLE, 0, reinterpret_cast<Win::LPARAM>(owner));
    Win::MSG message;
    if (!Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_NOREMOVE))
        Edit::WaitMessage();
}

// The box's text, or none when it cannot be had whole.
std::optional<String> ReadText(Win::HWND popup)
{
    const int length = Edit::GetWindowTextLengthW(popup);
    if (length <= 0)
        return String();
    if (length > kInlineEditMaxLength)
        return std::nullopt;
    const auto buffer = std::make_unique<char16_t[]>(static_cast<size_t>(length) + 1);
    if (Win::GetWindowTextW(popup, buffer.get(), length + 1) <= 0)
        return std::nullopt;
    return String::FromWide(buffer.get());
}

String ReplaceCharacters(const String& text, const std::vector<char>& replaced)
{
    std::string bytes = text.Bytes();
    for (const char c : replaced) {
        for (char& b : bytes) {
            if (b == c)
                b = '-';
        }
    }
    return String(std::move(bytes));
}

}  // namespace

bool RunInlineEdit(InlineEditState& state, Win::HFONT font)
{
    const int32_t width = state.width.value_or(kInlineEditDefaultWidth);
    const int32_t left = state.centre.x - width / 2;
    const int32_t top = state.centre.y - kInlineEditHeight / 2;
    const uint32_t alignment = state.alignment == 0   ? Edit::ES_LEFT
                               : state.alignment == 1 ? Edit::ES_CENTER
                                                      : Edit::ES_RIGHT;
    if (!Edit::EnsureEditClass())
        return false;
    const String::Wide title = state.text.ToWide();
    const Win::HWND popup = Win::CreateWindowExW(
        0, Edit::kClassName, title.get(), Win::WS_POPUP | Edit::ES_AUTOHSCROLL | Edit::ES_WANTRETURN | alignment, left,
        top, width, kInlineEditHeight, state.owner, OwnModule(), nullptr);
    if (popup == nullptr)
        return false;
    Win::SendMessageW(popup, Win::WM_SETFONT, reinterpret_cast<Win::WPARAM>(font), 0);
    Win::SendMessageW(popup, Win::EM_SETSEL, 0, -1);
    Win::ShowWindow(popup, Win::SW_SHOWNORMAL);
    Win::SetFocus(popup);

    std::optional<bool> accepted;
    while (!accepted) {
        Win::MSG waiting;
        if (Win::PeekMessageW(&waiting, nullptr, 0, 0, Win::PM_NOREMOVE))
            accepted = Judge(state, popup);
        else
            WaitForInput(state.owner);
        if (!accepted && Win::GetFocus() != popup)
            accepted = !state.captureKeys;
    }
    if (*accepted && !state.captureKeys) {
        // A text that cannot be read whole is no answer: the caller keeps its own.
        const std::optional<String> text = ReadText(popup);
        if (text)
            state.text = ReplaceCharacters(*text, state.replacedCharacters);
        else
            accepted = false;
    }
    Win::DestroyWindow(popup);
    return *accepted;
}

}  // namespace UI::Native

namespace UI {

namespace {

// Both entries: the capture released, the centre on the screen, the font made for the popup's run
// and deleted after it.
bool RunInlineEntry(Frame* frame, const Point& point, Native::InlineEditState& state)
{
    if (frame != nullptr && frame->GetCaptureWindow() != nullptr) {
        frame->ReleaseMouseCapture(frame->GetCaptureWindow());
        Win::ReleaseCapture();
    }
    const Point origin =
        frame != nullptr ? Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame) : Point(0, 0);
    state.centre = Point(origin.x + point.x, origin.y + point.y);
    state.owner = Native::NativeWindowOf(frame);
    namespace Edit = Win::EditBox;
    const Win::HFONT font = Win::CreateFontA(-12, 0, 0, 0, Win::FW_NORMAL, 0, 0, 0, Win::DEFAULT_CHARSET,
                                             Win::OUT_DEFAULT_PRECIS, Win::CLIP_DEFAULT_PRECIS, Win::DEFAULT_QUALITY,
                                             Win::DEFAULT_PITCH | Win::FF_DONTCARE, "MS Shell Dlg");
    if (font == nullptr)
        return false;
    const bool accepted = Native::RunInlineEdit(state, font);
    Win::DeleteFont(font);
    return accepted;
}

}  // namespace

bool Frame::EditTextInline(Frame* frame, const Point& point, String& text, std::optional<int32_t> width,
                           const std::vector<char>& replacedCharacters, int32_t alignment)
{
    Native::InlineEditState state;
    state.width = width;
    state.text = text;
    state.replacedCharacters = replacedCharacters;
    state.alignment = alignment;
    if (!RunInlineEntry(frame, point, state))
        return false;
    text = state.text;
    return true;
}

bool Frame::CaptureKeyInline(Frame* frame, const Point& point, bool& ctrl, bool& shift, bool& alt, bool& win,
                             int32_t& key, std::optional<int32_t> width)
{
    Native::InlineEditState state;
    state.captureKeys = true;
    state.width = width;
    if (!RunInlineEntry(frame, point, state))
        return false;
    ctrl = state.ctrl.value_or(false);
    shift = state.shift.value_or(false);
    alt = state.alt.value_or(false);
    win = state.win.value_or(false);
    key = state.key.value_or(0);
    return true;
}

}  // namespace UI
