/*
 * Lays out, draws and runs a modal message box in a window of its own, and returns the id of the
 * button that answers it. RunMessageBoxWindow picks the scale, has LayOutMessageBox turn the
 * request into client rectangles, places the window and then takes the thread's messages until an
 * answer stands. The state sits in one Box on that function's stack: input changes its marked and
 * pressed buttons, Draw repaints the whole pixel buffer from them and Present puts the buffer in
 * the window. ButtonsOf fixes the order of the buttons for layout, drawing and input alike, so one
 * index means the same button in all three.
 */
#include "platform/win/MessageBoxWindow.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "platform/win/DisplayBackend.h"
#include "platform/win/DrawnWindow.h"
#include "platform/win/GlyphText.h"
#include "platform/win/X11Backend.h"

namespace Win {

namespace {

constexpr const char* kBoxClass = "QxMessageBox";

// The box's measures, in pixels at 100 % display scale (Scaled gives them at the box's).
constexpr int32_t kMargin = 16;
constexpr int32_t kIconSize = 32;
constexpr int32_t kIconGap = 12;
// The widest a line may get before BreakLines wraps it; a single longer word still goes beyond it
// and widens the box.
constexpr int32_t kTextWidth = 360;
constexpr int32_t kButtonWidth = 80;
constexpr int32_t kButtonHeight = 26;
constexpr int32_t kButtonGap = 8;
constexpr int32_t kMinWidth = 240;

// The editor's own colours: its page, its text, its control faces and its blue.
constexpr uint32_t kBackground = 0xFF13161Au;
constexpr uint32_t kText = 0xFFEBEBEBu;
constexpr uint32_t kButtonFace = 0xFF313A42u;
constexpr uint32_t kButtonFacePressed = 0xFF566068u;
constexpr uint32_t kButtonFrame = 0xFF566068u;
constexpr uint32_t kMark = 0xFF1BAED8u;
constexpr uint32_t kWarning = 0xFFE8B32Eu;
constexpr uint32_t kError = 0xFFD9473Bu;
constexpr uint32_t kInformation = 0xFF1BAED8u;
// The same value as kBackground, so the sign looks cut out of its coloured shape.
constexpr uint32_t kIconInk = 0xFF13161Au;

// Rounds to the nearest pixel, halves away from zero: a 26 pixel button at scale 1.25 is 32.5 and
// becomes 33.
int32_t Scaled(int32_t measure, float scale)
{
    return static_cast<int32_t>(std::lround(static_cast<float>(measure) * scale));
}

struct ButtonKind {
    int id;
    const char16_t* text;
};

// Buttons from left to right. The list is never empty, which the callers that take back() or the
// marked button count on, and the second entry is the one MB_DEFBUTTON2 marks.
std::vector<ButtonKind> ButtonsOf(uint32_t type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
        return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    default:
        return {{IDOK, u"OK"}};
    }
}

// What Esc, the window's close box and a quit answer; 0 where the box has no such answer.
int CancelOf(uint32_t type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return 0;
    default:
        return IDOK;
    }
}

// Breaks the text into lines no wider than the width: at line breaks, then between words; a word
// wider than the width stands on a line of its own.
std::vector<std::u16string> BreakLines(const std::u16string& text, int32_t width, float scale)
{
    std::vector<std::u16string> lines;
    size_t start = 0;
    // The bound includes text.size(), so an empty text still gives one empty line and a text that
    // ends in a line break gives an empty last line: "a\n" becomes "a" and "".
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string paragraph = text.substr(start, end - start);
        // A line break written as CR LF counts as one; the CR would otherwise be measured and
        // drawn with the line.
        if (!paragraph.empty() && paragraph.back() == u'\r')
            paragraph.pop_back();
        std::u16string line;
        size_t at = 0;
        while (at <= paragraph.size()) {
            size_t space = paragraph.find(u' ', at);
            if (space == std::u16string::npos)
                space = paragraph.size();
            const std::u16string word = paragraph.substr(at, space - at);
            const std::u16string joined = line.empty() ? word : line + u" " + word;
            // The test for an empty line lets an overlong first word through; without it an empty
            // line would be pushed before that word.
            if (!line.empty() && MeasureGlyphText(joined, scale) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = joined;
            }
            at = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void Fill(const PixelTarget& target, const RECT& rect, uint32_t color)
{
    FillPixels(target, rect.left, rect.top, rect.right, rect.bottom, color);
}

// The frame lies wholly inside the rectangle, so the thicker one of the marked button doesn't make
// the button larger.
void Frame(const PixelTarget& target, const RECT& r, int32_t thickness, uint32_t color)
{
    Fill(target, RECT{r.left, r.top, r.right, r.top + thickness}, color);
    Fill(target, RECT{r.left, r.bottom - thickness, r.right, r.bottom}, color);
    Fill(target, RECT{r.left, r.top, r.left + thickness, r.bottom}, color);
    Fill(target, RECT{r.right - thickness, r.top, r.right, r.bottom}, color);
}

// The type's sign: a triangle with "!" for a warning, a disc with "x" for an error, "?" for a
// question and "i" for information.
void DrawIcon(const PixelTarget& target, const RECT& r, uint32_t type, float scale)
{
    const uint32_t icon = type & MB_ICONMASK;
    const int32_t size = r.right - r.left;
    const int32_t cx = r.left + size / 2;
    const int32_t cy = r.top + size / 2;
    // A question shares the colour of information, and so does any icon value not named here.
    const uint32_t color = icon == MB_ICONWARNING ? kWarning : icon == MB_ICONERROR ? kError : kInformation;
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            bool inside = false;
            if (icon == MB_ICONWARNING) {
                // Widening from the apex at the top to the full width at the bottom.
                const int32_t half = (y * size / 2) / std::max(1, size - 1);
                // With size 32, half is 0 in row 0, which fills only x = 16, and 31 * 32 / 2 / 31
                // = 16 in row 31, which fills the row.
                inside = x >= size / 2 - half && x <= size / 2 + half;
            } else {
                // Distances from the icon's centre to the pixel's centre, doubled to stay in whole
                // numbers; the radius doubled is then the size. With size 32, pixel (0, 0) gives
                // 961 + 961, more than 1024, and is outside; pixel (0, 15) gives 961 + 1 and is
                // inside.
                const int32_t dx = 2 * x + 1 - size;
                const int32_t dy = 2 * y + 1 - size;
                inside = dx * dx + dy * dy <= size * size;
            }
            if (inside)
                Fill(target, RECT{r.left + x, r.top + y, r.left + x + 1, r.top + y + 1}, color);
        }
    }
    const char16_t* sign = icon == MB_ICONWARNING    ? u"!"
                           : icon == MB_ICONERROR    ? u"x"
                           : icon == MB_ICONQUESTION ? u"?"
                                                     : u"i";
    // The warning's sign sits around three quarters of the height, where the triangle is wide
    // enough to hold it; the others sit around the middle.
    const int32_t baseline =
        (icon == MB_ICONWARNING ? r.top + size * 3 / 4 : cy) + GlyphTextAscent(scale) / 2 - Scaled(1, scale);
    DrawGlyphText(target, cx - MeasureGlyphText(sign, scale) / 2, baseline, sign, kIconInk, scale);
}

// What one open box knows. The marked button is the one Enter and Space choose; marked and pressed
// are both indexes into layout.buttons.
struct Box {
    MessageBoxRequest request;
    MessageBoxLayout layout;
    HWND window = nullptr;
    size_t marked = 0;
    // The button under a press that has not been released yet.
    int pressed = -1;
    std::vector<uint32_t> pixels;

    // Repaints everything from the current state, so a changed mark or press leaves nothing of the
    // old picture behind. It changes only the buffer: Present must follow for the user to see it.
    void Draw()
    {
        const int32_t width = layout.client.right;
        const int32_t height = layout.client.bottom;
        pixels.assign(static_cast<size_t>(width * height), kBackground);
        const PixelTarget target{pixels.data(), width, height, width};
        const float scale = layout.scale;
        if (layout.icon.right > layout.icon.left)
            DrawIcon(target, layout.icon, request.type, scale);
        const int32_t ascent = GlyphTextAscent(scale);
        for (size_t i = 0; i < layout.lines.size(); ++i)
            DrawGlyphText(target, layout.text.x, layout.text.y + static_cast<int32_t>(i) * layout.lineHeight + ascent,
                          layout.lines[i], kText, scale);
        // Built from the same type as layout.buttons, so kinds[i] is the caption of button i.
        const std::vector<ButtonKind> kinds = ButtonsOf(request.type);
        for (size_t i = 0; i < layout.buttons.size(); ++i) {
            const RECT& r = layout.buttons[i].rect;
            Fill(target, r, static_cast<int>(i) == pressed ? kButtonFacePressed : kButtonFace);
            Frame(target, r, Scaled(i == marked ? 2 : 1, scale), i == marked ? kMark : kButtonFrame);
            const std::u16string_view caption = kinds[i].text;
            // Centres the line's height in the button, then goes down by the ascent, since text is
            // drawn from its baseline.
            const int32_t baseline = r.top + (r.bottom - r.top - GlyphTextLineHeight(scale)) / 2 + ascent;
            DrawGlyphText(target, (r.left + r.right - MeasureGlyphText(caption, scale)) / 2, baseline, caption, kText,
                          scale);
        }
    }

    void Present() const
    {
        if (window != nullptr && !pixels.empty())
            PresentPixels(window, pixels.data(), layout.client.right, layout.client.bottom, layout.client.right,
                          layout.client);
    }

    // The index of the button at the point, or -1 in the gaps and margins. Right and bottom edges
    // are outside.
    int ButtonAt(POINT client) const
    {
        for (size_t i = 0; i < layout.buttons.size(); ++i) {
            const RECT& r = layout.buttons[i].rect;
            if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom)
                return static_cast<int>(i);
        }
        return -1;
    }
};

// The loop answers the close box; the window stays until then.
LRESULT BoxProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_CLOSE ? 0 : DrawnWindowProc<Box>(window, message, wParam, lParam);
}

// One slot for the process, made on first use and shared by the setter and the box.
ObserverSlot<MessageBoxWindowObserver>& TheObserver()
{
    static ObserverSlot<MessageBoxWindowObserver> slot;
    return slot;
}

// Centred on the owner's window, else on the thread's front window it stands before (the editor's,
// whose display is sure to show it), else on the primary monitor's work area; kept inside the work
// area of the monitor it is centred on (the one that holds most of that window) where it fits.
POINT PlaceBox(NativeWindowTag* owner, int32_t width, int32_t height)
{
    // An empty rectangle stands for "no window to centre on" throughout.
    RECT around{0, 0, 0, 0};
    if (owner == nullptr) {
        EnumThreadWindows(GetCurrentThreadId(), [&](HWND window) {
            if (IsWindowVisible(window) && GetWindowRect(window, &around) && around.right > around.left)
                return false;
            // Clears what GetWindowRect may have written for a window without width, so that it
            // isn't taken for a find when the enumeration ends.
            around = RECT{0, 0, 0, 0};
            return true;
        });
    } else if (!GetWindowRect(owner, &around)) {
        around = RECT{0, 0, 0, 0};
    }
    RECT work{0, 0, 0, 0};
    MONITORINFO monitor;
    const bool centred = around.right > around.left;
    if (GetMonitorInfoW(centred ? MonitorFromRect(around, MONITOR_DEFAULTTONEAREST)
                                : MonitorFromRect(RECT{0, 0, 1, 1}, MONITOR_DEFAULTTOPRIMARY),
                        &monitor))
        work = monitor.rcWork;
    if (!centred)
        around = work;
    POINT at{around.left + (around.right - around.left - width) / 2,
             around.top + (around.bottom - around.top - height) / 2};
    // Skipped when the monitor's data could not be had. The outer max wins for a box larger than
    // the work area: with work from 0 to 1000 and a width of 1200, x is max(0, -200) = 0, so the
    // box starts at the left edge and runs over on the right; likewise from the top.
    if (work.right > work.left) {
        at.x = std::max(work.left, std::min(at.x, work.right - width));
        at.y = std::max(work.top, std::min(at.y, work.bottom - height));
    }
    return at;
}

}  // namespace

// Needs no window, only the request and the scale. At scale 1, a yes/no box with an icon and a
// short text 100 wide has its text at 16 + 32 + 12 = 60. The width is the largest of 240, 176 and
// 200, so 240, and the buttons start at x = 56 and 144.
MessageBoxLayout LayOutMessageBox(const MessageBoxRequest& request, float scale)
{
    MessageBoxLayout layout;
    layout.scale = scale;
    const auto at = [scale](int32_t measure) { return Scaled(measure, scale); };
    const int32_t margin = at(kMargin);
    const int32_t iconSize = at(kIconSize);
    const bool icon = (request.type & MB_ICONMASK) != 0;
    layout.lineHeight = GlyphTextLineHeight(scale);
    layout.lines = BreakLines(request.text, at(kTextWidth), scale);
    int32_t textWidth = 0;
    for (const std::u16string& line : layout.lines)
        textWidth = std::max(textWidth, MeasureGlyphText(line, scale));
    const int32_t textHeight = static_cast<int32_t>(layout.lines.size()) * layout.lineHeight;
    const int32_t textLeft = margin + (icon ? iconSize + at(kIconGap) : 0);
    const int32_t bodyHeight = std::max(textHeight, icon ? iconSize : 0);
    if (icon)
        layout.icon = RECT{margin, margin, margin + iconSize, margin + iconSize};
    // A text lower than the icon is centred beside it; a higher one starts at the margin.
    layout.text = POINT{textLeft, margin + (bodyHeight - textHeight) / 2};

    const std::vector<ButtonKind> kinds = ButtonsOf(request.type);
    const auto count = static_cast<int32_t>(kinds.size());
    const int32_t buttonWidth = at(kButtonWidth);
    const int32_t buttonGap = at(kButtonGap);
    const int32_t buttonsWidth = count * buttonWidth + (count - 1) * buttonGap;
    const int32_t width = std::max({at(kMinWidth), textLeft + textWidth + margin, buttonsWidth + 2 * margin});
    const int32_t buttonsTop = margin + bodyHeight + margin;
    const int32_t height = buttonsTop + at(kButtonHeight) + margin;
    layout.client = RECT{0, 0, width, height};
    // The row of buttons ends at the right margin, however wide the text made the box.
    int32_t x = width - margin - buttonsWidth;
    for (const ButtonKind& kind : kinds) {
        layout.buttons.push_back({kind.id, RECT{x, buttonsTop, x + buttonWidth, buttonsTop + at(kButtonHeight)}});
        x += buttonWidth + buttonGap;
    }
    return layout;
}

// The owner's DPI decides when there is an owner; otherwise the highest among the thread's windows
// and their descendants, and never less than the default. A DPI of 144 over the default 96 gives
// 1.5.
float MessageBoxScale(const MessageBoxRequest& request)
{
    uint32_t dpi = USER_DEFAULT_SCREEN_DPI;
    if (request.owner != nullptr) {
        dpi = GetDpiForWindow(request.owner);
    } else {
        // The thread's windows and theirs: an editor's window is often a child of its host's.
        std::function<bool(HWND)> visit = [&](HWND window) {
            dpi = std::max(dpi, GetDpiForWindow(window));
            EnumDirectChildWindows(window, visit);
            return true;
        };
        EnumThreadWindows(GetCurrentThreadId(), visit);
    }
    return static_cast<float>(dpi) / static_cast<float>(USER_DEFAULT_SCREEN_DPI);
}

int RunMessageBoxWindow(const MessageBoxRequest& request)
{
    // Without the window class no box can be shown: the answer is the cancel one, or the last
    // button, IDNO, for MB_YESNO.
    if (!EnsureWindowClass(kBoxClass, &BoxProc))
        return CancelOf(request.type) != 0 ? CancelOf(request.type) : ButtonsOf(request.type).back().id;
    Box box;
    box.request = request;
    box.layout = LayOutMessageBox(request, MessageBoxScale(request));
    // The second button is marked only where there is one, which keeps the index in range for a
    // box with OK alone.
    box.marked = (request.type & MB_DEFMASK) == MB_DEFBUTTON2 && box.layout.buttons.size() > 1 ? 1 : 0;
    constexpr uint32_t kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT outer = box.layout.client;
    // The layout measures the client area, while CreateWindowExW takes the outer size with caption
    // and frame.
    AdjustWindowRectEx(&outer, kStyle, false, WS_EX_DLGMODALFRAME);
    const int32_t width = outer.right - outer.left;
    const int32_t height = outer.bottom - outer.top;
    const POINT at = PlaceBox(request.owner, width, height);
    const std::u16string caption = request.caption;
    box.window = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, kBoxClass, caption.c_str(), kStyle, at.x, at.y,
                                 width, height, request.owner, nullptr, nullptr);
    const int cancel = CancelOf(request.type);
    // The answer when the user gives none. It is fixed before the loop, so for MB_YESNO it is the
    // button marked at the start, whatever the user marks later.
    const int fallback = cancel != 0 ? cancel : box.layout.buttons[box.marked].id;
    if (box.window == nullptr)
        return fallback;
    // The window now points at a Box on this stack frame, so it has to be destroyed before the
    // function returns.
    SetWindowLongPtrW(box.window, GWLP_USERDATA, reinterpret_cast<intptr_t>(&box));
    box.Draw();
    ShowWindow(box.window, SW_SHOW);
    SetForegroundWindow(box.window);
    SetFocus(box.window);
    box.Present();
    SyncX11Display();
    // Called after the picture is presented and the display synced, but before the loop: input the
    // observer posts waits in the queue until the loop takes it.
    const MessageBoxWindowObserver observer = TheObserver().Get();
    if (observer)
        observer(box.window);

    int answer = 0;
    bool quit = false;
    WPARAM quitCode = 0;
    const auto redraw = [&box] {
        box.Draw();
        box.Present();
    };
    MSG message;
    // 0 means no answer yet, which works because no button has the id 0. Setting answer to a
    // cancel of 0 therefore just keeps a yes/no box open.
    while (answer == 0) {
        // What the loop dispatched may have destroyed the owner (a host that closes the editor from
        // its timer) or the box itself: that answers it as Esc would, so that the caller's call
        // returns instead of waiting on a box over nothing.
        if ((request.owner != nullptr && !IsWindow(request.owner)) || !IsWindow(box.window)) {
            answer = fallback;
            break;
        }
        // GetMessageW returns false for WM_QUIT and takes it off the queue, so the exit code is
        // kept here for the loop outside.
        if (!GetMessageW(&message, nullptr, 0, 0)) {
            quit = true;
            quitCode = message.wParam;
            answer = fallback;
            break;
        }
        if (message.hwnd == box.window && message.message == WM_CLOSE) {
            answer = cancel;
        } else if (IsMouseMessage(message.message)) {
            // Only the box's own pointer input counts; the rest of the thread's is dropped.
            if (message.hwnd != box.window)
                continue;
            const POINT point{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
            const int under = box.ButtonAt(point);
            // A quick second press arrives as a double click, and has to count as a press or its
            // release would find no pressed button.
            if (message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONDBLCLK) {
                box.pressed = under;
                // A press beside the buttons leaves the mark where it was.
                if (under >= 0)
                    box.marked = static_cast<size_t>(under);
                redraw();
            } else if (message.message == WM_LBUTTONUP) {
                // Press and release must meet on the same button, so the user can still back out
                // by moving off it before letting go.
                if (under >= 0 && under == box.pressed)
                    answer = box.layout.buttons[static_cast<size_t>(under)].id;
                box.pressed = -1;
                redraw();
            }
        } else if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
            const auto key = static_cast<int>(message.wParam);
            const size_t count = box.layout.buttons.size();
            if (key == VK_RETURN || key == VK_SPACE) {
                answer = box.layout.buttons[box.marked].id;
            } else if (key == VK_ESCAPE) {
                answer = cancel;
            } else if (key == VK_TAB || key == VK_RIGHT || key == VK_LEFT) {
                // Wraps round at both ends. Left adds count - 1 instead of subtracting 1, since
                // the index is unsigned: with two buttons, Left from 0 gives (0 + 1) % 2 = 1. A
                // single button stays marked.
                box.marked = (box.marked + (key == VK_LEFT ? count - 1 : 1)) % count;
                redraw();
            }
        } else if (!IsKeyMessage(message.message)) {
            DispatchMessageW(message);
        }
    }
    // The loop may have ended because the window was already gone.
    if (IsWindow(box.window))
        DestroyWindow(box.window);
    SyncX11Display();
    // Posted only after the box's own loop is over, so that the loop outside receives it and ends
    // with the same code.
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    return answer;
}

// A box reads the slot once, before its loop, so a change made while one is open counts from the
// next box on.
MessageBoxWindowObserver SetMessageBoxWindowObserver(MessageBoxWindowObserver observer)
{
    return TheObserver().Swap(std::move(observer));
}

}  // namespace Win
