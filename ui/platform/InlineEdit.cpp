#include "ui/platform/InlineEdit.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/win/Coordinates.h"
#include "platform/win/DisplayBackend.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/core/ModalLoop.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/MemoryDrawContext.h"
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

// The loop's verdict on the next message, `looked` (seen and not taken), when it ends the popup.
std::optional<bool> Judge(InlineEditState& state, Win::HWND popup, const Win::MSG& looked)
{
    Win::MSG message = looked;
    const int32_t key = KeyOf(message);
    // These stay in the queue: a click reaches its window after the popup closed.
    if (IsClick(message.message) && message.hwnd != popup)
        return !state.captureKeys;
    if (message.message == Win::WM_QUIT || message.message == Win::WM_CANCELMODE)
        return false;
    // A close request (the window manager's, the host's) ends the entry as Escape does and stays
    // in the queue, so that the window closes once the popup has gone.
    if (message.message == Win::WM_CLOSE && message.hwnd != popup)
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
    // A timer's tick and a paint are made by the look itself and yield to input posted since
    // then: what is taken must be what was judged, or a key taken in their place would reach the
    // box unjudged (Enter typed into it instead of ending the entry).
    if (message.message == Win::WM_TIMER) {
        // A posted tick is still the first of its kind; a tick the look made, the look took.
        Win::MSG taken;
        if (Win::PeekMessageW(&taken, message.hwnd, Win::WM_TIMER, Win::WM_TIMER, Win::PM_REMOVE) &&
            (taken.hwnd != message.hwnd || taken.wParam != message.wParam || taken.lParam != message.lParam))
            Win::DispatchMessageW(taken);
        Win::DispatchMessageW(message);
        return std::nullopt;
    }
    if (message.message == Win::WM_PAINT) {
        if (Win::PeekMessageW(&message, message.hwnd, Win::WM_PAINT, Win::WM_PAINT, Win::PM_REMOVE))
            Win::DispatchMessageW(message);
        return std::nullopt;
    }
    // A posted message: still the first one.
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

// The popups' drawing: each box the entry makes paints with a font of the canvas made from the
// box's font handle, into an image of its own that goes to the display.
constexpr uint32_t kBackground = 0xFFFFFF;
constexpr uint32_t kTextColour = 0x000000;
constexpr uint32_t kSelectionColour = 0x3399FF;
constexpr uint32_t kSelectedTextColour = 0xFFFFFF;
// Between the box's edges and the text (or the caret) when the text fits.
constexpr int32_t kMargin = 2;
// The most UTF-16 units drawn and measured, around the caret.
constexpr size_t kShownUnits = 256;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

struct PopupPainting {
    PopupPainting(Canvas* owner, float displayScale) : canvas(owner), scale(displayScale) {}

    Canvas* canvas;
    // The box draws in the frame's units at this scale.
    float scale;
    Win::HFONT fontHandle = nullptr;
    std::unique_ptr<Font> font;
    OffscreenMemoryDrawContext dc{String("Inline Edit DrawContext")};
};

// UI thread only, as the popups.
std::map<Win::HWND, std::unique_ptr<PopupPainting>>& Paintings()
{
    static std::map<Win::HWND, std::unique_ptr<PopupPainting>> paintings;
    return paintings;
}

InlineEditView& LastView()
{
    static InlineEditView view;
    return view;
}

std::unique_ptr<Font> FontOf(Canvas* canvas, Win::HFONT handle)
{
    Win::LOGFONTA description;
    if (Win::GetObjectA(handle, sizeof description, &description) == 0)
        description = Win::LOGFONTA{};
    // A negative height is the characters' own, a positive one the cell's; either way pixels.
    const int32_t height = description.lfHeight != 0 ? std::abs(description.lfHeight) : 12;
    FontDescription font(String(description.lfFaceName), static_cast<float>(height));
    font.bold = description.lfWeight >= Win::FW_BOLD;
    font.italic = description.lfItalic != 0;
    return std::make_unique<Font>(canvas, font);
}

String Units(const std::u16string& text, size_t count)
{
    return String::FromWide(text.substr(0, count).c_str());
}

void PaintPopup(Win::HWND window, const Edit::EditDisplay& display)
{
    const auto found = Paintings().find(window);
    Win::RECT client;
    if (found == Paintings().end() || !Win::GetClientRect(window, &client))
        return;
    PopupPainting& painting = *found->second;
    const float scale = painting.scale;
    // The client area in the frame's units, which the context draws at the scale.
    const Size size(static_cast<int32_t>(std::lround(static_cast<float>(client.right - client.left) / scale)),
                    static_cast<int32_t>(std::lround(static_cast<float>(client.bottom - client.top) / scale)));
    if (size.width <= 0 || size.height <= 0)
        return;
    if (painting.font == nullptr || painting.fontHandle != display.font) {
        painting.font = FontOf(painting.canvas, display.font);
        painting.fontHandle = display.font;
    }
    Font& font = *painting.font;
    DrawContext& dc = painting.dc;
    dc.Resize(size, scale);
    const Rect whole(0, size.width - 1, 0, size.height - 1);
    dc.DrawRect(whole, DrawContext::kFill, kBackground, 255);

    // A long text is drawn from a stretch around the caret: the box shows a few dozen characters,
    // and measuring all of a long text on every key would take seconds.
    size_t first = 0;
    size_t count = display.text.size();
    if (count > kShownUnits) {
        first = std::min(display.caret > kShownUnits / 2 ? display.caret - kShownUnits / 2 : size_t{0},
                         count - kShownUnits);
        count = kShownUnits;
        // Never half a surrogate pair at either end.
        if (first > 0 && IsLowSurrogate(display.text[first])) {
            ++first;
            --count;
        }
        if (IsHighSurrogate(display.text[first + count - 1]))
            --count;
    }
    const std::u16string text = display.text.substr(first, count);
    const auto inside = [&](uint32_t unit) {
        return static_cast<uint32_t>(std::clamp<size_t>(unit, first, first + count) - first);
    };
    const auto widthTo = [&](uint32_t units) { return font.GetTextWidth(Units(text, units), scale); };
    const String shown = Units(text, text.size());
    const int32_t textWidth = widthTo(static_cast<uint32_t>(text.size()));
    int32_t left = display.alignment == Edit::ES_CENTER  ? (size.width - textWidth) / 2
                   : display.alignment == Edit::ES_RIGHT ? size.width - kMargin - textWidth
                                                         : kMargin;
    // The box scrolls its text sideways so that the caret stays inside.
    const int32_t caretX = widthTo(inside(display.caret));
    if (left + caretX > size.width - kMargin)
        left = size.width - kMargin - caretX;
    if (left + caretX < kMargin - 1)
        left = kMargin - 1 - caretX;
    const Rect line(left, left + std::max(textWidth, 1) - 1, 0, size.height - 1);
    dc.DrawTextInRect(font, line, Point(left, 0), shown, kTextColour, 255, 0, 1);
    if (display.selectionEnd > display.selectionStart) {
        const Rect selection(left + widthTo(inside(display.selectionStart)),
                             left + widthTo(inside(display.selectionEnd)) - 1, 1, size.height - 2);
        dc.DrawRect(selection, DrawContext::kFill, kSelectionColour, 255);
        // The selected part again, in its own colour over the highlight.
        dc.SetClipRect(selection.Intersect(whole));
        dc.DrawTextInRect(font, line, Point(left, 0), shown, kSelectedTextColour, 255, 0, 1);
        dc.SetClipRect(whole);
    } else {
        dc.DrawLine(Point(left + caretX, 2), Point(left + caretX, size.height - 3), kTextColour, false, 255, 1.0f);
    }

    const std::shared_ptr<DIBSection> image = dc.GetDIBSection();
    if (image == nullptr || image->pixels == nullptr)
        return;
    Win::PresentPixels(window, image->pixels, image->width, image->height, image->stride,
                       Win::RECT{0, 0, image->width, image->height});
    InlineEditView& view = LastView();
    Win::GetWindowRect(window, &view.rect);
    view.display = display;
    view.image = image;
}

}  // namespace

const InlineEditView& GetLastInlineEditView()
{
    return LastView();
}

// The text entry's popup while one is open (none while a key capture runs).
Win::HWND& OpenTextPopup()
{
    static Win::HWND popup = nullptr;
    return popup;
}

bool RunInlineEdit(InlineEditState& state, Win::HFONT font)
{
    if (!(state.scale > 0.0f) || !std::isfinite(state.scale))
        state.scale = 1.0f;
    const auto pixels = [&state](int32_t units) {
        return std::max<int32_t>(1, Win::ClampCoordinate(std::llround(static_cast<double>(units) * state.scale)));
    };
    const int32_t width = pixels(state.width.value_or(kInlineEditDefaultWidth));
    const int32_t height = pixels(kInlineEditHeight);
    const int32_t left = state.centre.x - width / 2;
    const int32_t top = state.centre.y - height / 2;
    const uint32_t alignment = state.alignment == 0   ? Edit::ES_LEFT
                               : state.alignment == 1 ? Edit::ES_CENTER
                                                      : Edit::ES_RIGHT;
    if (!Edit::EnsureEditClass())
        return false;
    Edit::SetEditPainter(&PaintPopup);
    const String::Wide title = state.text.ToWide();
    const Win::HWND popup = Win::CreateWindowExW(0, Edit::kClassName, title.get(),
                                                 Win::WS_POPUP | Edit::ES_AUTOHSCROLL | Edit::ES_WANTRETURN | alignment,
                                                 left, top, width, height, state.owner, OwnModule(), nullptr);
    if (popup == nullptr)
        return false;
    Paintings()[popup] = std::make_unique<PopupPainting>(state.canvas, state.scale);
    Win::SendMessageW(popup, Win::WM_SETFONT, reinterpret_cast<Win::WPARAM>(font), 0);
    Win::SendMessageW(popup, Win::EM_SETSEL, 0, -1);
    Win::ShowWindow(popup, Win::SW_SHOWNORMAL);
    Win::SetFocus(popup);
    // An entry opened from one dispatched while this one runs is the open one until it closes.
    const Win::HWND outer = OpenTextPopup();
    if (!state.captureKeys)
        OpenTextPopup() = popup;

    std::optional<bool> accepted;
    while (!accepted) {
        // An owner destroyed by what the loop dispatched (a host that closes the editor from its
        // timer) ends the entry as Escape would: nothing is left to hand the text to, and the
        // popup keeps the focus, so no other turn would end it.
        if (state.owner != nullptr && !Win::IsWindow(state.owner)) {
            accepted = false;
            break;
        }
        // One look per turn, judged as seen: a second look would take the next timer's tick
        // and leave it undispatched.
        Win::MSG waiting;
        if (Win::PeekMessageW(&waiting, nullptr, 0, 0, Win::PM_NOREMOVE))
            accepted = Judge(state, popup, waiting);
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
    // The keys go back to the window the entry came from.
    if (Win::GetFocus() == popup && state.owner != nullptr && Win::IsWindow(state.owner))
        Win::SetFocus(state.owner);
    if (!state.captureKeys)
        OpenTextPopup() = outer;
    Win::DestroyWindow(popup);
    Paintings().erase(popup);
    return *accepted;
}

bool ReplaceOpenInlineText(const String& text)
{
    const Win::HWND popup = OpenTextPopup();
    if (popup == nullptr)
        return false;
    const String::Wide wide = text.ToWide();
    if (!Win::SetWindowTextW(popup, wide.get()))
        return false;
    // As the entry opened: the whole text selected, so that typing replaces it.
    Win::SendMessageW(popup, Win::EM_SETSEL, 0, -1);
    return true;
}

}  // namespace UI::Native

namespace UI {

namespace {

// Both entries: the capture released, the centre on the screen, the font made for the popup's run
// and deleted after it.
bool RunInlineEntry(Frame* frame, const Point& point, Native::InlineEditState& state)
{
    if (frame != nullptr && frame->GetInput().GetCaptureWindow() != nullptr) {
        frame->ReleaseMouseCapture(frame->GetInput().GetCaptureWindow());
        Win::ReleaseCapture();
    }
    const Point origin =
        frame != nullptr ? Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame) : Point(0, 0);
    // The popup is placed in the display's pixels: the frame's point at its scale.
    const float scale = frame != nullptr ? frame->GetDisplayScale() : 1.0f;
    state.centre = Point(origin.x + static_cast<int32_t>(std::lround(static_cast<float>(point.x) * scale)),
                         origin.y + static_cast<int32_t>(std::lround(static_cast<float>(point.y) * scale)));
    state.scale = scale;
    state.owner = Native::NativeWindowOf(frame);
    state.canvas = frame != nullptr ? frame->GetCanvas() : nullptr;
    namespace Edit = Win::EditBox;
    const Win::HFONT font = Win::CreateFontA(-12, 0, 0, 0, Win::FW_NORMAL, 0, 0, 0, Win::DEFAULT_CHARSET,
                                             Win::OUT_DEFAULT_PRECIS, Win::CLIP_DEFAULT_PRECIS, Win::DEFAULT_QUALITY,
                                             Win::DEFAULT_PITCH | Win::FF_DONTCARE, "MS Shell Dlg");
    if (font == nullptr)
        return false;
    // The loop dispatches the host's messages: a frame closed meanwhile gets no answer, and its
    // caller learns it from the false and its own references.
    const std::weak_ptr<void> alive =
        frame != nullptr ? std::weak_ptr<void>(frame->GetTrackableInternals()) : std::weak_ptr<void>();
    bool accepted = false;
    {
        const ModalLoopScope loop;
        accepted = Native::RunInlineEdit(state, font);
    }
    Win::DeleteFont(font);
    return accepted && (frame == nullptr || !alive.expired());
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
