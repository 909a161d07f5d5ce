#include "ui/platform/HostWindowWindows.h"

#include <algorithm>
#include <cmath>

#include "platform/win/DeviceContext.h"
#include "platform/win/TickCount.h"
#include "platform/win/WindowMessage.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/PNGWriter.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace UI::Native {

namespace {

// The canvas registers its messages once per process; the host window answers its update one.
const uint32_t canvasUpdateMessage = RegisterCanvasMessages().update;

// This copy's class: a module of its own in the process (another loaded copy of the library)
// has another address here, and so its own class.
const char* ClassName()
{
    static const std::string name = "QxHostWindow_" + std::to_string(reinterpret_cast<uintptr_t>(&canvasUpdateMessage));
    return name.c_str();
}

Rect RectOf(Win::HWND window, bool relativeToParent)
{
    Win::RECT rect;
    if (!Win::GetWindowRect(window, &rect))
        return Rect();
    const Win::HWND parent = Win::GetParent(window);
    if (relativeToParent && parent != nullptr) {
        Win::POINT origin;
        Win::ClientToScreen(parent, &origin);
        rect = Win::RECT{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
    }
    return FromNative(rect);
}

}  // namespace

void HostWindowWindows::PresentedImage::PutPixels(int32_t x, int32_t y, const uint32_t* pixels, int32_t stride,
                                                  int32_t width, int32_t height)
{
    Win::RECT client;
    if (!Win::GetClientRect(window, &client))
        return;
    const Size size(client.right - client.left, client.bottom - client.top);
    if (image == nullptr || image->width != size.width || image->height != size.height) {
        // A new size starts black, as a resized window does until it is painted.
        auto fresh = std::make_shared<DIBSection>();
        fresh->Create(size, scale);
        if (fresh->pixels == nullptr)
            return;
        std::fill_n(fresh->pixels, int64_t{fresh->stride} * fresh->height, 0xFF000000u);
        image = std::move(fresh);
    }
    image->scale = scale;
    const Rect target = Rect::FromPointAndSize(Point(x, y), Size(width, height)).Intersect(image->Bounds());
    for (int32_t row = target.y1; row <= target.y2; ++row)
        std::copy_n(pixels + int64_t{row - y} * stride + (target.x1 - x), target.Width(),
                    image->pixels + int64_t{row} * image->stride + target.x1);
}

uint32_t HostWindowWindows::GetCanvasUpdateMessage()
{
    return canvasUpdateMessage;
}

HostWindowWindows::HostWindowWindows(Canvas* canvas, const String& name, Frame* frame, Util::ConfigFile* settings)
    : HostWindow(canvas, name, frame, settings), lock_(String("%1 critical section").Arg(name))
{
}

HostWindowWindows::~HostWindowWindows()
{
    if (nativeHandle_ != nullptr)
        Win::SetWindowSurface(nativeHandle_, nullptr);
    if (nativeHandle_ != nullptr && ownsNativeWindow_) {
        // Nothing reaches this object through the window any more.
        Win::SetWindowLongPtrW(nativeHandle_, Win::GWLP_USERDATA, 0);
        Win::DestroyWindow(nativeHandle_);
    }
}

Win::LRESULT HostWindowWindows::WindowProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::WM_NCCREATE) {
        auto* self = reinterpret_cast<HostWindowWindows*>(lParam);
        Win::SetWindowLongPtrW(window, Win::GWLP_USERDATA, reinterpret_cast<intptr_t>(self));
        if (self != nullptr)
            self->nativeHandle_ = window;
        return 1;
    }
    auto* self = reinterpret_cast<HostWindowWindows*>(Win::GetWindowLongPtrW(window, Win::GWLP_USERDATA));
    if (self == nullptr)
        return Win::DefWindowProcW(window, message, wParam, lParam);
    const Atomic::CriticalSection::ScopedLock held(self->lock_);
    return self->Handle(message, wParam, lParam);
}

Win::LRESULT HostWindowWindows::Handle(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    const Win::HWND window = nativeHandle_;
    if (rawHandler_ && std::find(rawMessages_.begin(), rawMessages_.end(), message) != rawMessages_.end())
        return rawHandler_(window, message, wParam, lParam);
    if (message == canvasUpdateMessage) {
        updatePending_ = false;
        if (frame_ != nullptr)
            frame_->Paint(true);
        return 0;
    }
    if (frame_ != nullptr) {
        if (const std::optional<Win::LRESULT> input = HandleInput(message, wParam, lParam))
            return *input;
    }
    switch (message) {
    case Win::WM_CLOSE:
        if (!HandleCloseRequest())
            return 0;
        return Win::DefWindowProcW(window, message, wParam, lParam);
    case Win::WM_ACTIVATE:
        if ((wParam & 0xFFFF) != Win::WA_INACTIVE) {
            if (!activating_) {
                activating_ = true;
                Activated.Emit();
                activating_ = false;
            }
        } else if (!deactivating_) {
            deactivating_ = true;
            Deactivated.Emit();
            deactivating_ = false;
        }
        if (frame_ != nullptr)
            frame_->InvalidateRect(nullptr, Rect(0, frame_->GetWidth() - 1, 0, frame_->GetHeight() - 1), true);
        return 0;
    case Win::WM_MOVE:
    case Win::WM_SIZE:
        OnMovedOrResized();
        return 0;
    case Win::WM_EXITSIZEMOVE:
        MoveSizeEnded.Emit();
        return 0;
    case Win::WM_DESTROY:
        // Closed by the platform (the default close, or its thread ended): the geometry is saved
        // here, once.
        if (!destroying_)
            SaveGeometry();
        return 0;
    case Win::WM_NCDESTROY:
        Win::SetWindowLongPtrW(window, Win::GWLP_USERDATA, 0);
        nativeHandle_ = nullptr;
        ownsNativeWindow_ = false;
        return 0;
    default:
        return Win::DefWindowProcW(window, message, wParam, lParam);
    }
}

std::optional<Win::LRESULT> HostWindowWindows::HandleInput(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    PlatformSupportFactoryImpl& platform = PlatformSupportFactoryImpl::Get();
    const auto mouseModifiers = [&] {
        uint32_t modifiers = 0;
        if ((wParam & Win::MK_LBUTTON) != 0)
            modifiers |= Frame::kLeftButton;
        if ((wParam & Win::MK_MBUTTON) != 0)
            modifiers |= Frame::kMiddleButton;
        if ((wParam & Win::MK_RBUTTON) != 0)
            modifiers |= Frame::kRightButton;
        if ((wParam & Win::MK_CONTROL) != 0)
            modifiers |= Frame::kCtrl;
        if ((wParam & Win::MK_SHIFT) != 0)
            modifiers |= Frame::kShift;
        if (platform.IsAltDown())
            modifiers |= Frame::kAlt;
        return modifiers;
    };
    const auto keyModifiers = [&] {
        return (platform.IsControlDown() ? uint32_t{Frame::kCtrl} : 0u) |
               (platform.IsShiftDown() ? uint32_t{Frame::kShift} : 0u);
    };
    const Point clientPoint(Win::GET_X_LPARAM(lParam), Win::GET_Y_LPARAM(lParam));
    const auto button = [&](uint32_t kind) {
        frame_->SetMouseInside(true);
        frame_->HandleMouseEvent(kind, clientPoint, mouseModifiers(), 0.0f, 0.0f);
        return Win::LRESULT{0};
    };
    switch (message) {
    case Win::WM_LBUTTONDOWN:
        return button(Frame::kLeftDown);
    case Win::WM_LBUTTONUP:
        return button(Frame::kLeftUp);
    case Win::WM_LBUTTONDBLCLK:
        return button(Frame::kLeftDoubleClick);
    case Win::WM_RBUTTONDOWN:
        return button(Frame::kRightDown);
    case Win::WM_RBUTTONUP:
        return button(Frame::kRightUp);
    case Win::WM_RBUTTONDBLCLK:
        return button(Frame::kRightDoubleClick);
    case Win::WM_MOUSEMOVE:
        return button(Frame::kMouseMove);
    case Win::WM_MOUSEWHEEL:
    case Win::WM_MOUSEHWHEEL: {
        // The wheel's point is on the screen.
        Win::POINT screen{Win::GET_X_LPARAM(lParam), Win::GET_Y_LPARAM(lParam)};
        Win::ScreenToClient(nativeHandle_, &screen);
        const auto delta = static_cast<float>(Win::GET_WHEEL_DELTA_WPARAM(wParam));
        const bool vertical = message == Win::WM_MOUSEWHEEL;
        frame_->HandleMouseEvent(Frame::kMouseWheel, Point(screen.x, screen.y), mouseModifiers(),
                                 vertical ? 0.0f : delta, vertical ? delta : 0.0f);
        return 0;
    }
    case Win::WM_SETFOCUS:
        // Without a pending focus the current one stands (set while the focus was away).
        if (frame_->GetNativeHandle() != nullptr && frame_->GetPendingFocus() != nullptr)
            frame_->SetFocusWindow(frame_->GetPendingFocus());
        return 0;
    case Win::WM_KILLFOCUS:
        frame_->OnHostFocusLost();
        return 0;
    case Win::WM_MOUSELEAVE:
        frame_->UpdateMouseOver(Point(0, 0), 0, true);
        frame_->SetMouseInside(false);
        return 0;
    case Win::WM_KEYDOWN:
    case Win::WM_KEYUP:
    case Win::WM_CHAR: {
        const uint32_t kind = message == Win::WM_KEYDOWN ? Frame::kKeyDown
                              : message == Win::WM_KEYUP ? Frame::kKeyUp
                                                         : Frame::kKeyCharacter;
        // Bit 30: the key was down before this message (auto-repeat).
        const bool repeat = message == Win::WM_KEYDOWN && ((static_cast<uint64_t>(lParam) >> 30) & 1u) != 0;
        const auto key = static_cast<uint32_t>(wParam);
        if (frame_->HandleKey(kind, key, static_cast<uint8_t>(key & 0xFFu), keyModifiers(), repeat))
            return 0;
        return Win::DefWindowProcW(nativeHandle_, message, wParam, lParam);
    }
    default:
        return std::nullopt;
    }
}

void HostWindowWindows::Close()
{
    if (nativeHandle_ != nullptr)
        DestroyNativeWindow(true);
}

void HostWindowWindows::RequestClose()
{
    if (closing_ || nativeHandle_ == nullptr)
        return;
    Win::PostMessageW(nativeHandle_, Win::WM_CLOSE, 0, 0);
}

void HostWindowWindows::RequestUpdate()
{
    if (nativeHandle_ == nullptr)
        return;
    const uint32_t now = Win::GetTickCount();
    // A pending post that is older than the renewal time may have been lost: post again.
    if (updatePending_ && Win::TickWithin(lastUpdatePost_, now, kUpdateRenewMs))
        return;
    if (Win::PostMessageW(nativeHandle_, canvasUpdateMessage, 0, 0)) {
        updatePending_ = true;
        lastUpdatePost_ = now;
    }
}

String HostWindowWindows::GetTitle()
{
    char16_t text[1024];
    if (nativeHandle_ == nullptr || Win::GetWindowTextW(nativeHandle_, text, 1024) == 0)
        return String();
    return String::FromWide(text);
}

void HostWindowWindows::SetTitle(const String& title, bool modified)
{
    title_ = title;
    if (nativeHandle_ == nullptr)
        return;
    const String shown = modified ? String("%1*").Arg(title) : title;
    Win::SetWindowTextW(nativeHandle_, shown.ToWide().get());
}

void HostWindowWindows::ApplyStyles()
{
    if (nativeHandle_ == nullptr)
        return;
    const auto [style, exStyle] = PlatformSupportFactoryWindows::StylesOf(options_);
    const uint32_t current = static_cast<uint32_t>(Win::GetWindowLongPtrW(nativeHandle_, Win::GWL_STYLE));
    constexpr uint32_t kState =
        Win::WS_VISIBLE | Win::WS_DISABLED | Win::WS_MINIMIZE | Win::WS_MAXIMIZE | Win::WS_CHILD;
    Win::SetWindowLongPtrW(nativeHandle_, Win::GWL_STYLE, static_cast<intptr_t>((current & kState) | style));
    Win::SetWindowLongPtrW(nativeHandle_, Win::GWL_EXSTYLE, static_cast<intptr_t>(exStyle));
}

void HostWindowWindows::SetResizable(bool resizable, bool force)
{
    if (options_.resizable == resizable && !force)
        return;
    options_.resizable = resizable;
    if (options_.popup)
        return;
    ApplyStyles();
    UpdateFrameSize();
}

void HostWindowWindows::SetTopmost(bool topmost, bool force)
{
    if (options_.topmost == topmost && !force)
        return;
    options_.topmost = topmost;
    if (nativeHandle_ != nullptr)
        Win::SetWindowPos(nativeHandle_, topmost ? Win::HWND_TOPMOST : Win::HWND_NOTOPMOST, 0, 0, 0, 0,
                          Win::SWP_NOMOVE | Win::SWP_NOSIZE | Win::SWP_NOACTIVATE);
}

void HostWindowWindows::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (nativeHandle_ == nullptr || width <= 0 || height <= 0)
        return;
    const Rect rect(x, x + width - 1, y, y + height - 1);
    if (rect == windowRect_)
        return;
    windowRect_ = rect;
    Win::MoveWindow(nativeHandle_, x, y, width, height, visible_);
    UpdateFrameSize();
}

Rect HostWindowWindows::GetRootWindowRect()
{
    if (nativeHandle_ == nullptr)
        return Rect();
    Win::HWND window = nativeHandle_;
    for (Win::HWND parent = Win::GetParent(window); parent != nullptr; parent = Win::GetParent(window)) {
        const uint32_t style = static_cast<uint32_t>(Win::GetWindowLongPtrW(parent, Win::GWL_STYLE));
        if ((style & Win::WS_CAPTION) == Win::WS_CAPTION || (style & Win::WS_SYSMENU) != 0)
            break;
        window = parent;
    }
    return RectOf(window, false);
}

Rect HostWindowWindows::GetRestoredRect()
{
    if (nativeHandle_ == nullptr)
        return Rect();
    Win::RECT rect;
    if (!Win::GetRestoredRect(nativeHandle_, &rect))
        return windowRect_;
    return FromNative(rect);
}

Point HostWindowWindows::GetClientOrigin()
{
    Win::POINT origin;
    if (nativeHandle_ == nullptr || !Win::ClientToScreen(nativeHandle_, &origin))
        return Point(0, 0);
    return Point(origin.x, origin.y);
}

Point HostWindowWindows::GetTopLevelClientOrigin()
{
    if (nativeHandle_ == nullptr)
        return Point(0, 0);
    Win::HWND window = nativeHandle_;
    while ((static_cast<uint32_t>(Win::GetWindowLongPtrW(window, Win::GWL_STYLE)) & Win::WS_CHILD) != 0 &&
           Win::GetParent(window) != nullptr)
        window = Win::GetParent(window);
    Win::POINT origin;
    Win::ClientToScreen(window, &origin);
    return Point(origin.x, origin.y);
}

void HostWindowWindows::SetMaximized(bool maximized)
{
    maximized_ = maximized;
    if (visible_ && nativeHandle_ != nullptr)
        Win::ShowWindow(nativeHandle_, maximized ? Win::SW_SHOWMAXIMIZED : Win::SW_RESTORE);
}

void HostWindowWindows::Minimize()
{
    if (nativeHandle_ != nullptr)
        Win::ShowWindow(nativeHandle_, Win::SW_MINIMIZE);
}

void HostWindowWindows::Restore()
{
    if (nativeHandle_ == nullptr)
        return;
    Win::ShowWindow(nativeHandle_, maximized_ ? Win::SW_SHOWMAXIMIZED : Win::SW_SHOWNORMAL);
    Win::SetForegroundWindow(nativeHandle_);
}

void HostWindowWindows::Show(bool activate)
{
    if (visible_ || nativeHandle_ == nullptr)
        return;
    Win::ShowWindow(nativeHandle_, maximized_ ? Win::SW_SHOWMAXIMIZED : activate ? Win::SW_SHOW : Win::SW_SHOWNA);
    visible_ = true;
}

void HostWindowWindows::Hide()
{
    if (nativeHandle_ != nullptr)
        Win::ShowWindow(nativeHandle_, Win::SW_HIDE);
    visible_ = false;
}

void HostWindowWindows::RaiseToTop(bool show, bool activate)
{
    if (show)
        Show(activate);
    if (nativeHandle_ != nullptr)
        Win::SetWindowPos(nativeHandle_, Win::HWND_TOP, 0, 0, 0, 0,
                          Win::SWP_NOMOVE | Win::SWP_NOSIZE | (activate ? 0u : Win::SWP_NOACTIVATE));
}

void HostWindowWindows::LowerToBottom(bool show, bool activate)
{
    if (show)
        Show(activate);
    if (nativeHandle_ != nullptr)
        Win::SetWindowPos(nativeHandle_, Win::HWND_BOTTOM, 0, 0, 0, 0,
                          Win::SWP_NOMOVE | Win::SWP_NOSIZE | (activate ? 0u : Win::SWP_NOACTIVATE));
}

bool HostWindowWindows::IsActive()
{
    const Win::HWND active = Win::GetActiveWindow();
    if (active == nullptr || nativeHandle_ == nullptr)
        return false;
    for (Win::HWND window = nativeHandle_; window != nullptr; window = Win::GetParent(window)) {
        if (window == active)
            return true;
    }
    return false;
}

void HostWindowWindows::SetMessageHandler(RawHandler handler, void* userData, std::vector<unsigned> messages)
{
    if (handler == nullptr) {
        SetMessageHandler(RawFunction(), std::move(messages));
        return;
    }
    SetMessageHandler(
        [handler, userData](Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
            return handler(userData, window, message, wParam, lParam);
        },
        std::move(messages));
}

void HostWindowWindows::SetMessageHandler(RawFunction handler, std::vector<unsigned> messages)
{
    rawHandler_ = std::move(handler);
    rawMessages_ = std::move(messages);
}

void HostWindowWindows::CreateNativeWindow(Win::HWND parent, Win::HWND owner, const String& title)
{
    const Win::HINSTANCE module = Win::GetModuleHandleA(nullptr);
    if (!Win::EnsureWindowClass(ClassName(), &HostWindowWindows::WindowProc))
        return;
    auto [style, exStyle] = PlatformSupportFactoryWindows::StylesOf(options_);
    if (parent != nullptr)
        style = (style & ~Win::WS_POPUP) | Win::WS_CHILD;
    title_ = title;
    const String::Wide wide = title.ToWide();
    const Win::HWND window =
        Win::CreateWindowExW(exStyle, ClassName(), wide.get(), style, windowRect_.x1, windowRect_.y1,
                             static_cast<int32_t>(windowRect_.Width()), static_cast<int32_t>(windowRect_.Height()),
                             parent != nullptr ? parent : owner, module, this);
    if (window == nullptr)
        return;
    nativeHandle_ = window;
    ownsNativeWindow_ = true;
    // The frame's memory bitmap is presented through the window's device context into the image.
    presented_.window = window;
    Win::SetWindowSurface(window, &presented_);
    drawContext_ = std::make_unique<MemoryDrawContext>(String("%1 Memory DrawContext").Arg(GetName()));
}

void HostWindowWindows::DestroyNativeWindow(bool destroyHandle)
{
    if (nativeHandle_ == nullptr)
        return;
    SaveGeometry();
    if (destroyHandle && ownsNativeWindow_) {
        const Win::HWND window = nativeHandle_;
        Win::SetWindowSurface(window, nullptr);
        destroying_ = true;
        Win::DestroyWindow(window);
        destroying_ = false;
        nativeHandle_ = nullptr;
        ownsNativeWindow_ = false;
    }
}

void HostWindowWindows::SetDisplayScale(float scale)
{
    if (!(scale > 0.0f) || scale == displayScale_)
        return;
    displayScale_ = scale;
    presented_.scale = scale;
    UpdateFrameSize();
    if (frame_ != nullptr)
        frame_->InvalidateRect(nullptr, Rect(0, frame_->GetWidth() - 1, 0, frame_->GetHeight() - 1), true);
}

std::optional<String> HostWindowWindows::WritePresentedImage(const String& path) const
{
    if (presented_.image == nullptr)
        return String("nothing was presented");
    return WritePNG(*presented_.image, path);
}

void HostWindowWindows::OnMovedOrResized()
{
    if (nativeHandle_ == nullptr)
        return;
    maximized_ = Win::IsZoomed(nativeHandle_);
    if (Win::IsIconic(nativeHandle_) || maximized_)
        return;
    const bool child =
        (static_cast<uint32_t>(Win::GetWindowLongPtrW(nativeHandle_, Win::GWL_STYLE)) & Win::WS_CHILD) != 0;
    const Rect rect = RectOf(nativeHandle_, child);
    if (rect == windowRect_)
        return;
    windowRect_ = rect;
    UpdateFrameSize();
}

void HostWindowWindows::UpdateFrameSize()
{
    if (nativeHandle_ == nullptr || Win::IsIconic(nativeHandle_))
        return;
    Win::RECT client;
    if (!Win::GetClientRect(nativeHandle_, &client))
        return;
    clientRect_ = FromNative(client);
    const float scale = GetDisplayScale();
    const int32_t width = static_cast<int32_t>(std::lround(static_cast<float>(clientRect_.Width()) / scale));
    const int32_t height = static_cast<int32_t>(std::lround(static_cast<float>(clientRect_.Height()) / scale));
    const Rect rect = width < 1 || height < 1 ? Rect(0, 0, 0, 0) : Rect(0, width - 1, 0, height - 1);
    if (frame_ == nullptr || rect == frame_->GetRect())
        return;
    frame_->SetRect(rect);
    if (Window* root = frame_->GetRootWindow())
        root->SetBounds(0, 0, frame_->GetWidth(), frame_->GetHeight());
    frame_->InvalidateRect(nullptr, rect, false);
}

}  // namespace UI::Native
