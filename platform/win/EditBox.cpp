/*
 * Runs a one-line edit box as a window procedure over the text that the window system stores.
 * EditProc allocates an EditState when the window is created and frees it when the window is
 * destroyed; in between, keys, characters and clipboard messages go to helpers that change the
 * text through Replace. Messages that may change what is shown end in a direct WM_PAINT, which
 * passes a snapshot from GetEditDisplay to the installed painter. The window system's mutex guards
 * the text and the queues, and it must not be held when a helper that locks it again is called.
 */
#include "platform/win/EditBox.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/system/Clipboard.h"
#include "platform/system/TickCount.h"
#include "platform/win/WindowSystem.h"

namespace Win::EditBox {

namespace {

// The selection of one edit box; its text is the window's own.
struct EditState {
    // Both are offsets in UTF-16 units. The anchor is the end that stays and the caret the end
    // that moves, so either may be the larger. The window's text can be set from outside without
    // touching them, which is why code that cuts the text clamps them to its size first.
    uint32_t anchor = 0;
    uint32_t caret = 0;
    // Only remembered: destroying the box does not delete the font.
    HFONT font = nullptr;
};

EditPainter painter = nullptr;

// Meaningful only for a window that runs EditProc, as other classes may keep something else in
// this slot. It is null before WM_NCCREATE and after WM_NCDESTROY.
EditState* StateOf(HWND window)
{
    return reinterpret_cast<EditState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The buffer has one unit more than the text for the terminator and is then cut to the count
// really copied.
std::u16string TextOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Typing, pasting and deleting all change the text here; an empty insert just removes the
// selection. With "abcd", anchor 3 and caret 1, inserting "X" gives "aXd" and puts both offsets at
// 1 + 1 = 2.
void Replace(HWND window, EditState& state, const std::u16string& insert)
{
    std::u16string text = TextOf(window);
    const uint32_t size = static_cast<uint32_t>(text.size());
    const uint32_t start = std::min(std::min(state.anchor, state.caret), size);
    const uint32_t end = std::min(std::max(state.anchor, state.caret), size);
    text.replace(start, end - start, insert);
    SetWindowTextW(window, text.c_str());
    state.anchor = state.caret = start + static_cast<uint32_t>(insert.size());
}

std::u16string SelectedText(HWND window, const EditState& state)
{
    const std::u16string text = TextOf(window);
    const auto size = static_cast<uint32_t>(text.size());
    const uint32_t start = std::min(std::min(state.anchor, state.caret), size);
    const uint32_t end = std::min(std::max(state.anchor, state.caret), size);
    return text.substr(start, end - start);
}

// The selection as Unicode text; nothing for an empty one.
bool Copy(HWND window, const EditState& state)
{
    const std::u16string selected = SelectedText(window, state);
    // The selection is tested first, so copying nothing leaves the clipboard's content alone.
    if (selected.empty() || !OpenClipboard(window))
        return false;
    // The size is in bytes and includes the terminator: three selected units make (3 + 1) * 2 = 8.
    const bool copied = EmptyClipboard() &&
                        SetClipboardData(CF_UNICODETEXT, selected.c_str(), (selected.size() + 1) * sizeof(char16_t));
    CloseClipboard();
    return copied;
}

void Paste(HWND window, EditState& state)
{
    std::vector<uint8_t> block;
    if (!OpenClipboard(window))
        return;
    const bool read = GetClipboardData(CF_UNICODETEXT, block);
    // Closed before the result is looked at, so a failed read does not leave the clipboard open.
    CloseClipboard();
    if (!read)
        return;
    // The division drops an odd last byte, and copying into a u16string avoids reading the byte
    // block through a misfitting type.
    std::u16string pasted(block.size() / sizeof(char16_t), u'\0');
    std::memcpy(pasted.data(), block.data(), pasted.size() * sizeof(char16_t));
    // The text ends at its terminator, and a one-line box takes its first line.
    pasted.resize(std::min(pasted.size(), pasted.find_first_of(std::u16string_view(u"\0\r\n", 3))));
    // The selection about to be replaced does not count against the limit: 32765 units with 5 of
    // them selected keep 32760, which leaves room for 7.
    const size_t kept = TextOf(window).size() - SelectedText(window, state).size();
    const size_t room = kMostPastedText > kept ? kMostPastedText - kept : 0;
    if (pasted.size() > room) {
        pasted.resize(room);
        // Never half a character.
        if (!pasted.empty() && pasted.back() >= 0xD800 && pasted.back() < 0xDC00)
            pasted.pop_back();
    }
    if (!pasted.empty())
        Replace(window, state, pasted);
}

void Cut(HWND window, EditState& state)
{
    // The text goes only once the clipboard has taken it, so a failed copy loses nothing.
    if (Copy(window, state))
        Replace(window, state, std::u16string());
}

void OnKeyDown(HWND window, EditState& state, int key)
{
    const uint32_t size = static_cast<uint32_t>(TextOf(window).size());
    // The high bit of GetKeyState says that the key is down.
    const bool extend = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // The clipboard's keys. Ctrl with a letter types no character here, so the key says it.
    if ((control && key == 'V') || (extend && !control && key == VK_INSERT)) {
        Paste(window, state);
        return;
    }
    if ((control && key == 'C') || (control && !extend && key == VK_INSERT)) {
        Copy(window, state);
        return;
    }
    // Shift+Delete has to be caught before the switch, which would treat it as a plain Delete.
    if ((control && key == 'X') || (extend && !control && key == VK_DELETE)) {
        Cut(window, state);
        return;
    }
    const bool selected = state.anchor != state.caret;
    uint32_t caret = std::min(state.caret, size);
    switch (key) {
    case VK_LEFT:
        // Without Shift a selection collapses to its start.
        caret = !extend && selected ? std::min(state.anchor, state.caret) : caret > 0 ? caret - 1 : 0;
        break;
    case VK_RIGHT:
        caret = !extend && selected ? std::max(state.anchor, state.caret) : std::min(caret + 1, size);
        break;
    case VK_HOME:
        caret = 0;
        break;
    case VK_END:
        caret = size;
        break;
    // With no selection, the unit after the caret is selected first and Replace then removes it.
    // At the end of the text nothing gets selected, so nothing changes.
    case VK_DELETE:
        if (!selected && caret < size)
            state.anchor = caret + 1;
        Replace(window, state, std::u16string());
        return;
    default:
        return;
    }
    // With Shift the anchor stays behind: from 2 and 2, Shift+Right gives anchor 2 and caret 3.
    state.caret = caret;
    if (!extend)
        state.anchor = caret;
}

// Control characters other than Backspace and Ctrl+A, such as Enter, Tab and Escape, leave the
// text as it is.
void OnChar(HWND window, EditState& state, char16_t unit)
{
    if (unit == VK_BACK) {
        if (state.anchor == state.caret && state.caret > 0)
            state.anchor = state.caret - 1;
        Replace(window, state, std::u16string());
    } else if (unit == 1) {
        // Ctrl+A.
        state.anchor = 0;
        state.caret = static_cast<uint32_t>(TextOf(window).size());
    } else if (unit >= 0x20 && unit != 0x7F) {
        // A whole UTF-16 unit: a character beyond the Basic Multilingual Plane comes as two.
        Replace(window, state, std::u16string(1, unit));
    }
}

LRESULT EditProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

// Tells an edit box by its procedure, not by its class name. The lock ends with this call, which
// matters because a std::mutex cannot be locked twice by one thread and callers go on to read the
// text.
bool IsEditBox(HWND window)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* found = system.Find(window);
    return found != nullptr && found->proc == &EditProc;
}

LRESULT EditProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Read before the switch, so WM_NCDESTROY can clear the slot first and still delete the state.
    EditState* state = StateOf(window);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<intptr_t>(new EditState()));
        return 1;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete state;
        return 0;
    default:
        break;
    }
    if (state == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // A case that breaks leads to a repaint below; one that returns does not.
    switch (message) {
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        break;
    case WM_SHOWWINDOW:
        break;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    // For a text of 5 units, 0 and -1 select 0 to 5, and 2 and 99 select 2 to 5. A start beyond
    // the end is kept as given, with the caret in front of the anchor.
    case EM_SETSEL: {
        const auto size = static_cast<int64_t>(TextOf(window).size());
        const auto start = static_cast<int64_t>(static_cast<intptr_t>(wParam));
        const auto end = static_cast<int64_t>(lParam);
        if (start < 0) {
            // A start of -1 removes the selection and keeps the caret.
            state->anchor = state->caret;
        } else {
            state->anchor = static_cast<uint32_t>(std::min(start, size));
            state->caret = static_cast<uint32_t>(end < 0 ? size : std::min(end, size));
        }
        break;
    }
    case EM_GETSEL: {
        const uint32_t start = std::min(state->anchor, state->caret);
        const uint32_t end = std::max(state->anchor, state->caret);
        if (wParam != 0)
            *reinterpret_cast<uint32_t*>(wParam) = start;
        if (lParam != 0)
            *reinterpret_cast<uint32_t*>(lParam) = end;
        // A selection from 2 to 5 returns 0x00050002. Offsets above 0xFFFF come out whole only
        // through the two pointers.
        return static_cast<LRESULT>((end & 0xFFFFu) << 16 | (start & 0xFFFFu));
    }
    case WM_KEYDOWN:
        OnKeyDown(window, *state, static_cast<int>(wParam & 0xFFFFu));
        break;
    case WM_CHAR:
        OnChar(window, *state, static_cast<char16_t>(wParam & 0xFFFFu));
        break;
    case WM_CUT:
        Cut(window, *state);
        break;
    case WM_COPY:
        Copy(window, *state);
        return 0;
    case WM_PASTE:
        Paste(window, *state);
        break;
    case WM_PAINT:
        if (painter != nullptr) {
            EditDisplay display;
            if (GetEditDisplay(window, &display))
                painter(window, display);
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // What the box shows changed.
    if (painter != nullptr && IsWindowVisible(window))
        EditProc(window, WM_PAINT, 0, 0);
    return 0;
}

}  // namespace

bool EnsureEditClass()
{
    return EnsureWindowClass(kClassName, &EditProc);
}

int GetWindowTextLengthW(HWND window)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* found = system.FindOrFail(window);
    return found != nullptr ? static_cast<int>(found->text.size()) : 0;
}

void WaitMessage()
{
    WindowSystem& system = ProcessWindows();
    // A unique_lock, because wait_for releases the mutex while it sleeps so that other threads can
    // queue messages. The call does not say why it returned, so callers have to check their queue
    // and timers in a loop.
    std::unique_lock<std::mutex> lock(system.mutex);
    WindowSystem::Queue* queue = system.OwnQueue();
    // Timers fall due without a message: a bounded wait lets the caller look again.
    if (queue->posted.empty() && queue->sent.empty() && queue->lowPriority.empty())
        queue->wake.wait_for(lock, std::chrono::milliseconds(5));
}

bool PostKeyboardInput(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    WindowSystem::Queue* queue = system.OwnQueue();
    queue->posted.push_back(MSG{kKeyboardInputTarget, message, wParam, lParam, GetTickCount()});
    // The message was added under the mutex that WaitMessage holds while it checks the queue, so
    // the wake-up cannot fall between its check and its wait.
    queue->wake.notify_all();
    return true;
}

bool GetEditDisplay(HWND window, EditDisplay* display)
{
    // The class is checked before the user data is read as an EditState.
    if (display == nullptr || !IsEditBox(window))
        return false;
    const EditState* state = StateOf(window);
    if (state == nullptr)
        return false;
    display->text = TextOf(window);
    const auto size = static_cast<uint32_t>(display->text.size());
    // Clamped to the text copied just above, so a painter can index it with these offsets.
    display->selectionStart = std::min(std::min(state->anchor, state->caret), size);
    display->selectionEnd = std::min(std::max(state->anchor, state->caret), size);
    display->caret = std::min(state->caret, size);
    const auto style = static_cast<uint32_t>(GetWindowLongPtrW(window, GWL_STYLE));
    display->alignment = style & (ES_CENTER | ES_RIGHT);
    display->font = state->font;
    return true;
}

// Null turns drawing off again.
void SetEditPainter(EditPainter installed)
{
    painter = installed;
}

}  // namespace Win::EditBox
