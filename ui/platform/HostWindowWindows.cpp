#include "ui/platform/HostWindowWindows.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "platform/system/TickCount.h"
#include "platform/win/Coordinates.h"
#include "platform/win/Cursor.h"
#include "platform/win/DeviceContext.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Menu.h"
#include "platform/win/WindowMessage.h"
#include "platform/win/WindowPlacement.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/FrameTool.h"
#include "ui/core/SimpleTimer.h"
#include "ui/core/Window.h"
#include "ui/graphics/Direct3dDrawContext.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/graphics/gl/GLPlatform.h"
#include "ui/platform/AccessibilityServerRoot.h"
#include "ui/platform/LumavaneFallbackImpl.h"
#include "ui/platform/PNGWriter.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace UI::Native {

namespace {

// The canvas registers its messages once per process; the host window answers its update one.
const uint32_t canvasUpdateMessage = RegisterCanvasMessages().update;
// A closed tool window's keyboard comes back to the window its keys went on to.
const uint32_t focusReturnMessage = Win::RegisterWindowMessageA("Qx_HostWindow_FocusReturn");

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
    const std::optional<Size> client = ClientSize();
    if (!client)
        return;
    // Only the frame's pixels are kept: a window larger than the frame shows the page's colour
    // beyond it, which costs no memory however large the host made the window.
    const Size size = FramePixels(*client);
    bool fresh = false;
    if (image == nullptr || image->width != size.width || image->height != size.height) {
        // A new size starts black, as a resized window does until it is painted.
        auto made = std::make_shared<DIBSection>();
        made->Create(size, scale);
        if (made->pixels == nullptr)
            return;
        std::fill_n(made->pixels, int64_t{made->stride} * made->height, 0xFF000000u);
        image = std::move(made);
        fresh = true;
    }
    image->scale = scale;
    const Rect target = Rect::FromPointAndSize(Point(x, y), Size(width, height)).Intersect(image->Bounds());
    for (int32_t row = target.y1; row <= target.y2; ++row)
        std::copy_n(pixels + int64_t{row - y} * stride + (target.x1 - x), target.Width(),
                    image->pixels + int64_t{row} * image->stride + target.x1);
    // On a display the same part goes to the window's pixels.
    if (!target.IsEmpty())
        Win::PresentPixels(window, image->pixels, image->width, image->height, image->stride, ToNative(target));
    if (fresh)
        FillBeyondFrame(Rect(0, client->width - 1, 0, client->height - 1));
}

std::optional<Size> HostWindowWindows::PresentedImage::ClientSize() const
{
    Win::RECT client;
    if (!Win::GetClientRect(window, &client))
        return std::nullopt;
    return Size(client.right - client.left, client.bottom - client.top);
}

Size HostWindowWindows::PresentedImage::FramePixels(Size client) const
{
    const Frame* const frame = CurrentFrame();
    if (frame == nullptr)
        return client;
    // The frame's size in points times the scale, as its draw context presents it.
    const auto extent = [this](int32_t points) {
        return static_cast<int32_t>(std::min(std::ceil(static_cast<double>(points) * scale), double{INT32_MAX}));
    };
    return Size(std::min(client.width, extent(frame->GetWidth())), std::min(client.height, extent(frame->GetHeight())));
}

void HostWindowWindows::PresentedImage::FillBeyondFrame(const Rect& within) const
{
    const std::optional<Size> client = ClientSize();
    const Frame* const frame = CurrentFrame();
    if (frame == nullptr || !client)
        return;
    const Size kept = FramePixels(*client);
    const Rect right(kept.width, client->width - 1, 0, kept.height - 1);
    const Rect below(0, client->width - 1, kept.height, client->height - 1);
    const uint32_t color = frame->GetBackgroundColor() & 0xFFFFFFu;
    for (const Rect& part : {right.Intersect(within), below.Intersect(within)}) {
        if (!part.IsEmpty())
            Win::FillWindowPart(window, color, ToNative(part));
    }
}

std::unique_ptr<DIBSection> HostWindowWindows::PresentedImage::WindowPicture() const
{
    const std::optional<Size> client = ClientSize();
    const Frame* const frame = CurrentFrame();
    if (image == nullptr || frame == nullptr || !client ||
        (client->width <= image->width && client->height <= image->height))
        return nullptr;
    auto picture = std::make_unique<DIBSection>();
    picture->Create(*client, scale);
    if (picture->pixels == nullptr)
        return nullptr;
    std::fill_n(picture->pixels, int64_t{picture->stride} * picture->height, frame->GetBackgroundColor() | 0xFF000000u);
    DIBSection::CopyRect(*image, image->Bounds(), *picture, Point(0, 0));
    return picture;
}

uint32_t HostWindowWindows::GetCanvasUpdateMessage()
{
    return canvasUpdateMessage;
}

std::string HostWindowWindows::ClassNameOf(const Canvas* canvas)
{
    char address[2 * sizeof(uintptr_t) + 1];
    std::snprintf(address, sizeof address, "%" PRIXPTR, reinterpret_cast<uintptr_t>(&HostWindowWindows::WindowProc));
    const String name = canvas != nullptr ? canvas->GetName() : String("");
    // Bytes() of a null String is null.
    return String("Qx_%1_v%2_Win32Window.%3")
        .Arg(name)
        .Arg(canvas != nullptr ? canvas->GetVersionNumber() : 0)
        .Arg(String(address))
        .Bytes();
}

HostWindowWindows::HostWindowWindows(Canvas* canvas, const String& name, Frame* frame, Util::ConfigFile* settings)
    : HostWindow(canvas, name, frame, settings), lock_(String("%1 critical section").Arg(name))
{
    // Every window of the canvas shows its frame at the canvas's scale, from the start.
    if (canvas != nullptr)
        displayScale_ = canvas->GetDisplayScale();
    presented_.scale = displayScale_;
}

HostWindowWindows::~HostWindowWindows()
{
    // The frame lets go of its layers while the service still takes them; the frame goes later.
    if (GetFrame() != nullptr)
        GetFrame()->GetOverlays().SetOverlayPlatform(nullptr);
    animationService_.reset();
    ReleaseDropTarget();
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
    const std::shared_ptr<bool> forwarding = self->forwarding_;
    MessageResult result;
    {
        const Atomic::CriticalSection::ScopedLock held(self->lock_);
        if (self->frame_ == nullptr || self->frame_->IsTearingDown())
            return Win::DefWindowProcW(window, message, wParam, lParam);
        result = self->HandleMessage(message, wParam, lParam);
    }
    if (const Win::LRESULT* answer = std::get_if<Win::LRESULT>(&result))
        return *answer;
    // The host window is not touched from here on: the receiver may destroy it.
    const DeferredMessage deferred = std::get<DeferredMessage>(result);
    *forwarding = true;
    const Win::LRESULT answer =
        deferred.send ? Win::SendMessageW(deferred.target, deferred.message, deferred.wParam, deferred.lParam)
                      : static_cast<Win::LRESULT>(
                            Win::PostMessageW(deferred.target, deferred.message, deferred.wParam, deferred.lParam));
    *forwarding = false;
    return answer;
}

Win::LRESULT HostWindowWindows::DefaultHandling(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == canvasUpdateMessage) {
        ResetUpdateThrottle();
        if (frame_ != nullptr)
            frame_->Paint(true);
        return 0;
    }
    // Unless the keyboard went elsewhere meanwhile.
    if (message == focusReturnMessage) {
        if (Win::GetFocus() == nullptr && Win::IsWindowVisible(nativeHandle_))
            Win::SetFocus(nativeHandle_);
        return 0;
    }
    // The accessibility root answers WM_GETOBJECT and the tree's synchronisation message.
    if (const std::optional<Win::LRESULT> accessibility = HandleAccessibilityMessage(frame_, message, wParam, lParam))
        return *accessibility;
    return Win::DefWindowProcW(nativeHandle_, message, wParam, lParam);
}

MessageResult HostWindowWindows::HandleMessage(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    const Win::HWND window = nativeHandle_;
    if (rawHandler_ && std::find(rawMessages_.begin(), rawMessages_.end(), message) != rawMessages_.end())
        return rawHandler_(window, message, wParam, lParam);
    switch (message) {
    case Win::WM_KEYDOWN:
    case Win::WM_KEYUP:
    case Win::WM_CHAR:
    case Win::WM_SYSKEYDOWN:
    case Win::WM_SYSKEYUP:
        return HandleKeyMessage(message, wParam, lParam);
    case Win::WM_MOUSEMOVE:
    case Win::WM_LBUTTONDOWN:
    case Win::WM_LBUTTONUP:
    case Win::WM_LBUTTONDBLCLK:
    case Win::WM_RBUTTONDOWN:
    case Win::WM_RBUTTONUP:
    case Win::WM_RBUTTONDBLCLK:
    case Win::WM_MOUSEWHEEL:
    case Win::WM_MOUSEHWHEEL:
        return HandleMouseMessage(message, wParam, lParam);
    case Win::WM_MOUSELEAVE:
        HandleMouseLeave();
        return Win::LRESULT{0};
    case Win::WM_SETFOCUS:
        // Without a pending focus the current one stands (set while the focus was away).
        if (frame_->GetNativeHandle() != nullptr && frame_->GetFocus().GetPendingFocus() != nullptr)
            frame_->SetFocusWindow(frame_->GetFocus().GetPendingFocus());
        return Win::LRESULT{0};
    case Win::WM_KILLFOCUS:
        frame_->OnHostFocusLost();
        return Win::LRESULT{0};
    case Win::WM_PAINT:
        return HandlePaint();
    case Win::WM_ERASEBKGND:
    case Win::WM_TIMER:
        return Win::LRESULT{1};
    case Win::WM_GETDLGCODE:
        return Win::DLGC_WANTALLKEYS;
    case Win::WM_GETMINMAXINFO:
        if (lParam == 0)
            return DefaultHandling(message, wParam, lParam);
        return HandleSizeLimits(lParam);
    case Win::WM_NCACTIVATE:
        return HandleCaptionActivation(wParam, lParam);
    case Win::WM_DRAWITEM:
    case Win::WM_MEASUREITEM:
        if (forwardToRoot_)
            return Win::SendMessageW(Win::GetAncestor(window, Win::GA_ROOT), message, wParam, lParam);
        return DefaultHandling(message, wParam, lParam);
    case Win::WM_CLOSE:
        if (!HandleCloseRequest()) {
            // Kept open: a later request may post again.
            closePending_ = false;
            return Win::LRESULT{0};
        }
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
        frame_->InvalidateRect(nullptr, Rect(0, frame_->GetWidth() - 1, 0, frame_->GetHeight() - 1), true);
        return Win::LRESULT{0};
    case Win::WM_MOVE:
    case Win::WM_SIZE:
        OnMovedOrResized();
        if (message == Win::WM_SIZE) {
            // The overlay covers the frame, never more: a host may make this window far larger.
            const SizeLimits& limits = GetSizeLimits();
            Lumavane::FollowParentSize(window, PixelLimit(limits.maxWidth).value_or(0),
                                       PixelLimit(limits.maxHeight).value_or(0));
        }
        return DefaultHandling(message, wParam, lParam);
    case Win::WM_EXITSIZEMOVE:
        MoveSizeEnded.Emit();
        return DefaultHandling(message, wParam, lParam);
    case Win::WM_COMMAND:
        if (const std::optional<Win::LRESULT> handled = HandleMenuCommand(wParam, lParam))
            return *handled;
        return DefaultHandling(message, wParam, lParam);
    case Win::WM_DESTROY:
        // A tool window that has the keyboard gives it back to the window its keys go on to (the
        // editor's), as the owner of a closing window takes it back on the target platform: else
        // the keys would go nowhere until a click (a window manager leaves the focus on no window).
        // Posted: this window's lock is held here, and the editor's is taken before it elsewhere.
        if (unhandledKeyTarget_ != nullptr && Win::GetFocus() == window)
            Win::PostMessageW(unhandledKeyTarget_, focusReturnMessage, 0, 0);
        RevokeDropTarget();
        // Closed by the platform (the default close, or its thread ended): the geometry is saved
        // here, once.
        if (!destroying_)
            SaveGeometry();
        return Win::LRESULT{0};
    case Win::WM_NCDESTROY:
        Win::SetWindowLongPtrW(window, Win::GWLP_USERDATA, 0);
        nativeHandle_ = nullptr;
        ownsNativeWindow_ = false;
        closePending_ = false;
        return Win::LRESULT{0};
    default:
        return DefaultHandling(message, wParam, lParam);
    }
}

Point FramePointOf(const Point& device, float scale)
{
    if (!(scale > 0.0f) || scale == 1.0f)
        return device;
    // Down, not towards zero: a point left of or above the window stays outside it.
    return Point(static_cast<int32_t>(std::floor(static_cast<float>(device.x) / scale)),
                 static_cast<int32_t>(std::floor(static_cast<float>(device.y) / scale)));
}

namespace {

// Process-wide, as every host window shares it: the character of a Tab key that was handled is
// not delivered again.
bool swallowNextTab = false;

bool KeyHeld(int virtualKey)
{
    return (static_cast<uint16_t>(Win::GetKeyState(virtualKey)) & 0x8000u) != 0;
}

}  // namespace

MessageResult HostWindowWindows::HandleKeyMessage(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (*forwarding_)
        return Win::DefWindowProcW(nativeHandle_, message, wParam, lParam);
    const uint32_t kind = message == Win::WM_KEYDOWN || message == Win::WM_SYSKEYDOWN ? Frame::kKeyDown
                          : message == Win::WM_CHAR                                   ? Frame::kKeyCharacter
                                                                                      : Frame::kKeyUp;
    const uint32_t modifiers = (KeyHeld(Win::VK_CONTROL) ? uint32_t{Frame::kCtrl} : 0u) |
                               (KeyHeld(Win::VK_SHIFT) ? uint32_t{Frame::kShift} : 0u);
    const auto flags = static_cast<uint64_t>(lParam);
    // Bit 30: the key was down before this message (auto-repeat); bit 24: an extended key.
    const bool repeat = ((flags >> 30) & 1u) != 0;
    uint32_t key = static_cast<uint32_t>(wParam);
    if (kind != Frame::kKeyCharacter && key == static_cast<uint32_t>(Win::VK_RETURN) && ((flags >> 24) & 1u) != 0)
        key = kKeypadEnter;
    // The whole UTF-16 unit: a character beyond Latin-1 arrives as it was typed.
    const auto character = static_cast<char16_t>(wParam & 0xFFFFu);
    const bool tab = key == Frame::kTabKey;
    if (kind == Frame::kKeyCharacter && tab && swallowNextTab) {
        swallowNextTab = false;
        return Win::LRESULT{0};
    }
    const auto handled = [&] {
        if (kind == Frame::kKeyDown && tab)
            swallowNextTab = true;
        return MessageResult(Win::LRESULT{0});
    };
    bool forward = false;
    if (preKeyHook_ && preKeyHook_(0, kind, key, character, modifiers, repeat, forward))
        return handled();
    if (forward)
        return ForwardKey(message, wParam, lParam);
    if (frame_->HandleKey(kind, key, character, modifiers, repeat))
        return handled();
    if (postKeyHook_ && postKeyHook_(1, kind, key, character, modifiers, repeat, forward))
        return handled();
    if (!forward && unhandledKeyTarget_ != nullptr)
        return DeferredMessage{unhandledKeyTarget_, message, wParam, lParam, !postUnhandledKeys_};
    return ForwardKey(message, wParam, lParam);
}

MessageResult HostWindowWindows::ForwardKey(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    Win::HWND target = nativeHandle_;
    for (uint32_t level = 0; level < unhandledKeyLevels_ && target != nullptr; ++level)
        target = Win::GetParent(target);
    if (target != nullptr && target != nativeHandle_ && Win::IsWindow(target))
        return DeferredMessage{target, message, wParam, lParam, !postUnhandledKeys_};
    return Win::DefWindowProcW(nativeHandle_, message, wParam, lParam);
}

MessageResult HostWindowWindows::HandleMouseMessage(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    Point point(Win::GET_X_LPARAM(lParam), Win::GET_Y_LPARAM(lParam));
    const bool wheel = message == Win::WM_MOUSEWHEEL || message == Win::WM_MOUSEHWHEEL;
    if (wheel) {
        // The wheel's point is on the screen.
        Win::POINT screen{point.x, point.y};
        Win::ScreenToClient(nativeHandle_, &screen);
        point = Point(screen.x, screen.y);
    }
    // The window's pixels are the frame's units times the display scale.
    const Point device = point;
    point = FramePointOf(device, GetDisplayScale());
    uint32_t kind = Frame::kMouseMove;
    switch (message) {
    case Win::WM_LBUTTONDOWN:
        kind = Frame::kLeftDown;
        break;
    case Win::WM_LBUTTONUP:
        kind = Frame::kLeftUp;
        break;
    case Win::WM_LBUTTONDBLCLK:
        kind = Frame::kLeftDoubleClick;
        break;
    case Win::WM_RBUTTONDOWN:
        kind = Frame::kRightDown;
        break;
    case Win::WM_RBUTTONUP:
        kind = Frame::kRightUp;
        break;
    case Win::WM_RBUTTONDBLCLK:
        kind = Frame::kRightDoubleClick;
        break;
    case Win::WM_MOUSEWHEEL:
    case Win::WM_MOUSEHWHEEL:
        kind = Frame::kMouseWheel;
        break;
    default:
        break;
    }
    if (kind == Frame::kMouseMove && !mouseInside_) {
        mouseInside_ = true;
        frame_->GetInput().SetMouseInside(true);
        // The loupe shows the frame the pointer came into, unless it is one of the tools' own.
        if (FrameTool* const tool = frame_->GetTool())
            tool->OnMouseEntered(canvas_);
        Win::TRACKMOUSEEVENT track;
        track.dwFlags = Win::TME_LEAVE;
        track.hwndTrack = nativeHandle_;
        Win::TrackMouseEvent(&track);
    }
    if (kind != Frame::kMouseMove)
        frame_->GetInput().SetMouseInside(true);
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
    if (KeyHeld(Win::VK_MENU))
        modifiers |= Frame::kAlt;
    if ((kind == Frame::kLeftDown || kind == Frame::kLeftDoubleClick) && forwardToRoot_ &&
        (wParam & Win::MK_CONTROL) != 0 && PlatformSupportFactoryImpl::Get().IsAltDown()) {
        // The host application takes Ctrl+Alt clicks itself: at the point in its root window.
        const Win::HWND root = Win::GetAncestor(nativeHandle_, Win::GA_ROOT);
        Win::POINT corner{0, 0};
        Win::ClientToScreen(nativeHandle_, &corner);
        Win::ScreenToClient(root, &corner);
        return Win::SendMessageW(
            root, message, wParam,
            Win::MAKELPARAM(static_cast<int16_t>(device.x + corner.x), static_cast<int16_t>(device.y + corner.y)));
    }
    const auto delta = wheel ? static_cast<float>(Win::GET_WHEEL_DELTA_WPARAM(wParam)) : 0.0f;
    const bool vertical = message == Win::WM_MOUSEWHEEL;
    if (frame_->HandleMouseEvent(kind, point, modifiers, vertical ? 0.0f : delta, vertical ? delta : 0.0f))
        return Win::LRESULT{0};
    return DefaultHandling(message, wParam, lParam);
}

void HostWindowWindows::HandleMouseLeave()
{
    if (!mouseInside_)
        return;
    mouseInside_ = false;
    frame_->UpdateMouseOver(PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame_), 0, true);
    frame_->GetInput().SetMouseInside(false);
}

Win::LRESULT HostWindowWindows::HandlePaint()
{
    Win::PAINTSTRUCT paint;
    if (Win::BeginPaint(nativeHandle_, &paint) != nullptr) {
        const Win::RECT& part = paint.rcPaint;
        // An empty update region shows nothing; WM_PAINT never redraws the tree, it shows what the
        // draw context holds.
        if (part.right > part.left && part.bottom > part.top && drawContext_ != nullptr) {
            const Rect rect = Rect(part.left, part.right, part.top, part.bottom).Scale(1.0f / GetDisplayScale());
            HostWindow* host = frame_->GetHostWindow();
            drawContext_->Resize(Size(frame_->GetWidth(), frame_->GetHeight()),
                                 host != nullptr ? host->GetDisplayScale() : 1.0f);
            drawContext_->Present({rect}, nativeHandle_);
            FillBeyondFrame(FromNative(part));
        }
    }
    Win::EndPaint(nativeHandle_, &paint);
    return 0;
}

Win::LRESULT HostWindowWindows::HandleCaptionActivation(Win::WPARAM wParam, Win::LPARAM lParam)
{
    const Win::HWND window = nativeHandle_;
    // -1: sent below by a host window of this canvas whose combo popup lost the activation.
    if (lParam == kCaptionResync)
        return Win::DefWindowProcW(window, Win::WM_NCACTIVATE, wParam, 0);
    const auto isComboPopup = [](const Frame* frame) {
        // A combo box's list roots its frame in a scroll view; its host window says what it is.
        return frame != nullptr && ((frame->GetHostWindow() != nullptr && frame->GetHostWindow()->IsPopupHost()) ||
                                    (frame->GetRootWindow() != nullptr && frame->GetRootWindow()->IsDroppedList()));
    };
    // Copied: a receiver below may add or remove frames.
    const std::vector<Frame*> frames = canvas_ != nullptr ? canvas_->GetFrames() : std::vector<Frame*>();
    const auto other = reinterpret_cast<Win::HWND>(lParam);
    // The caption stays active while one of the editor's combo popups has the activation.
    if (other != nullptr && std::any_of(frames.begin(), frames.end(), [&](const Frame* frame) {
            return NativeWindowOf(frame) == other && isComboPopup(frame);
        }))
        return Win::DefWindowProcW(window, Win::WM_NCACTIVATE, 1, lParam);
    // The popup went to a window outside the editor: every caption the popup kept active goes.
    if (isComboPopup(frame_) && wParam == 0) {
        for (const Frame* frame : frames) {
            const Win::HWND native = NativeWindowOf(frame);
            if (native != nullptr && native != other)
                Win::SendMessageW(native, Win::WM_NCACTIVATE, 0, kCaptionResync);
        }
    }
    return Win::DefWindowProcW(window, Win::WM_NCACTIVATE, wParam, lParam);
}

Win::LRESULT HostWindowWindows::HandleSizeLimits(Win::LPARAM lParam)
{
    if (!limits_.Any())
        return 0;
    auto* info = reinterpret_cast<Win::MINMAXINFO*>(lParam);
    // The outer size of a client area of the limit's size; an unset limit stands at 500 meanwhile.
    const auto outer = [&](const std::optional<int32_t>& width, const std::optional<int32_t>& height) {
        const Rect client(100, 100 + width.value_or(500) - 1, 100, 100 + height.value_or(500) - 1);
        return PlatformSupportFactoryImpl::Get().ClientToWindowRect(client, false, options_, title_);
    };
    const Rect minimum = outer(PixelLimit(limits_.minWidth), PixelLimit(limits_.minHeight));
    const Rect maximum = outer(PixelLimit(limits_.maxWidth), PixelLimit(limits_.maxHeight));
    if (limits_.minWidth)
        info->ptMinTrackSize.x = static_cast<int32_t>(minimum.Width());
    if (limits_.minHeight)
        info->ptMinTrackSize.y = static_cast<int32_t>(minimum.Height());
    if (limits_.maxWidth)
        info->ptMaxTrackSize.x = static_cast<int32_t>(maximum.Width());
    if (limits_.maxHeight)
        info->ptMaxTrackSize.y = static_cast<int32_t>(maximum.Height());
    return 0;
}

void HostWindowWindows::SetKeyHooks(KeyHook pre, KeyHook post)
{
    preKeyHook_ = std::move(pre);
    postKeyHook_ = std::move(post);
}

void HostWindowWindows::SetUnhandledKeyForwarding(uint32_t ancestorLevels, bool post)
{
    unhandledKeyLevels_ = ancestorLevels;
    postUnhandledKeys_ = post;
}

void HostWindowWindows::Close()
{
    if (nativeHandle_ != nullptr)
        DestroyNativeWindow(true);
}

void HostWindowWindows::RequestClose()
{
    if (closing_ || closePending_ || nativeHandle_ == nullptr)
        return;
    closePending_ = Win::PostMessageW(nativeHandle_, Win::WM_CLOSE, 0, 0);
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
    // A host's numbers go through the window system's range before they are added.
    x = Win::ClampCoordinate(x);
    y = Win::ClampCoordinate(y);
    width = Win::ClampCoordinate(width);
    height = Win::ClampCoordinate(height);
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

namespace {

constexpr uint32_t CS_DBLCLKS = 0x0008;

// The class of this procedure under the name: registered, or registered again when an unloaded
// copy of the library left it with its own procedure. False when that cannot be done.
bool EnsureClass(const std::string& name, Win::WNDPROC proc)
{
    const Win::HINSTANCE module = Win::GetModuleHandleA(nullptr);
    Win::WNDCLASSEXA info;
    if (!Win::GetClassInfoExA(module, name.c_str(), &info)) {
        Win::WNDCLASSEXA fresh;
        fresh.cbSize = sizeof fresh;
        fresh.style = CS_DBLCLKS;
        fresh.lpfnWndProc = proc;
        fresh.hInstance = module;
        // No cursor of its own: the window core sets the cursor as the mouse moves.
        fresh.lpszClassName = name.c_str();
        return Win::RegisterClassExA(fresh) != 0;
    }
    if (info.lpfnWndProc == proc)
        return true;
    if (!Win::UnregisterClassA(name.c_str(), module))
        return false;
    info.cbSize = sizeof info;
    info.lpfnWndProc = proc;
    info.lpszClassName = name.c_str();
    return Win::RegisterClassExA(info) != 0;
}

// The OpenGL overlay's timer: a SimpleTimer on this thread, running while the handle lives.
boost::any StartAnimationTimer(std::function<void()> callback, float seconds)
{
    return boost::any(std::make_shared<SimpleTimer>(std::move(callback), static_cast<uint32_t>(seconds * 1000.0f),
                                                    false, nullptr, 0));
}

}  // namespace

void HostWindowWindows::CreateNativeWindow(Win::HWND parent, Win::HWND owner, const String& title)
{
    if (frame_ == nullptr)
        return;
    title_ = title;
    const std::string className = ClassNameOf(canvas_);
    if (!EnsureClass(className, &HostWindowWindows::WindowProc))
        return;
    auto [style, exStyle] = PlatformSupportFactoryWindows::StylesOf(options_);
    // The editor inside its host's window is visible at once, before Show.
    if (parent != nullptr)
        style = Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_CLIPSIBLINGS | Win::WS_CLIPCHILDREN;
    const String::Wide wide = title.ToWide();
    const Win::HWND window =
        Win::CreateWindowExW(exStyle, className.c_str(), wide.get(), style, windowRect_.x1, windowRect_.y1,
                             static_cast<int32_t>(windowRect_.Width()), static_cast<int32_t>(windowRect_.Height()),
                             owner != nullptr ? owner : parent, Win::GetModuleHandleA(nullptr), this);
    if (window == nullptr)
        return;
    nativeHandle_ = window;
    ownsNativeWindow_ = true;
    mouseInside_ = false;
    TellPlatformTheScale();
    RegisterDropTarget();
    // The frame's memory bitmap is presented through the window's device context into the image.
    presented_.window = window;
    presented_.frameSlot = &frame_;
    Win::SetWindowSurface(window, &presented_);
    // A service served the window and the context it was made with: a new window gets its own.
    if (animationService_ != nullptr) {
        GetFrame()->GetOverlays().SetOverlayPlatform(nullptr);
        animationService_.reset();
    }
    // Animation mode 0: the OpenGL overlay covers the window; empty when OpenGL cannot start.
    if (GetAnimationMode() == 0)
        animationService_ = Lumavane::CreateGLPlatform(window, &StartAnimationTimer);
    // The draw context: offscreen when the OpenGL overlay presents the picture itself, else the
    // presenter, whose device is made for the new window at once.
    const String contextName = String("%1 Memory DrawContext").Arg(GetName());
    if (animationService_ != nullptr) {
        drawContext_ = std::make_unique<OffscreenMemoryDrawContext>(contextName);
    } else {
        auto presenter = std::make_unique<Direct3dDrawContext>(contextName, window);
        MemoryDrawContext& memory = *presenter;
        drawContext_ = std::move(presenter);
        // Without an OpenGL service, modes 0 and 2 compose in software over the presenter.
        if (GetAnimationMode() == 0 || GetAnimationMode() == 2)
            animationService_ = std::make_shared<LumavaneFallbackImpl>(30.0f, memory, *this);
    }
}

void HostWindowWindows::DestroyNativeWindow(bool destroyHandle)
{
    if (nativeHandle_ == nullptr)
        return;
    SaveGeometry();
    closePending_ = false;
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
    TellPlatformTheScale();
    UpdateFrameSize();
    if (frame_ == nullptr)
        return;
    frame_->InvalidateRect(nullptr, Rect(0, frame_->GetWidth() - 1, 0, frame_->GetHeight() - 1), true);
    // A frame off the display (a tool window not open yet) takes the scale as it stands when it
    // is attached, without a relayout: its windows, measured at the old scale, hear of it now.
    if (nativeHandle_ == nullptr)
        frame_->Relayout();
}

void HostWindowWindows::FollowDisplayScale(float scale)
{
    if (!(scale > 0.0f) || scale == displayScale_)
        return;
    const bool child =
        nativeHandle_ != nullptr &&
        (static_cast<uint32_t>(Win::GetWindowLongPtrW(nativeHandle_, Win::GWL_STYLE)) & Win::WS_CHILD) != 0;
    // A window inside another (the editor in its host's window) keeps its pixels: its parent's
    // owner sizes it. So does a window without a frame to keep the size of.
    if (nativeHandle_ == nullptr || child || !ownsNativeWindow_ || frame_ == nullptr || frame_->GetRect().IsEmpty()) {
        SetDisplayScale(scale);
        return;
    }
    // A window of its own keeps its frame's size in the frame's units, as a window taken to a
    // screen of another scale does: its client area grows by the change, its place stays.
    const Rect grown =
        ScaleClientArea(windowRect_, scale / displayScale_, false, menuBar_ != nullptr, options_, title_);
    displayScale_ = scale;
    presented_.scale = scale;
    TellPlatformTheScale();
    Win::SetWindowPos(nativeHandle_, nullptr, 0, 0, static_cast<int32_t>(grown.Width()),
                      static_cast<int32_t>(grown.Height()), Win::SWP_NOMOVE | Win::SWP_NOZORDER | Win::SWP_NOACTIVATE);
    OnMovedOrResized();
    UpdateFrameSize();
    if (frame_ != nullptr)
        frame_->InvalidateRect(nullptr, Rect(0, frame_->GetWidth() - 1, 0, frame_->GetHeight() - 1), true);
}

void HostWindowWindows::TellPlatformTheScale() const
{
    // The windows the platform draws for the editor (its message boxes) follow the editor's scale.
    if (nativeHandle_ != nullptr)
        Win::SetWindowDpi(
            nativeHandle_,
            static_cast<uint32_t>(std::lround(displayScale_ * static_cast<float>(Win::USER_DEFAULT_SCREEN_DPI))));
}

std::optional<String> HostWindowWindows::WritePresentedImage(const String& path) const
{
    if (presented_.image == nullptr)
        return String("nothing was presented");
    // A window larger than the frame is written as it shows: the page's colour beyond the frame.
    if (const std::unique_ptr<DIBSection> picture = presented_.WindowPicture())
        return WritePNG(*picture, path);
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
    int32_t width = static_cast<int32_t>(std::lround(static_cast<float>(clientRect_.Width()) / scale));
    int32_t height = static_cast<int32_t>(std::lround(static_cast<float>(clientRect_.Height()) / scale));
    // The frame keeps to the tracking limits whatever size the window got (a host may forward any
    // size): beyond them it would lay out, allocate and paint for nothing the editor shows.
    width = std::min(width, limits_.maxWidth.value_or(width));
    height = std::min(height, limits_.maxHeight.value_or(height));
    if (width >= 1 && height >= 1) {
        width = std::max(width, limits_.minWidth.value_or(width));
        height = std::max(height, limits_.minHeight.value_or(height));
    }
    const Rect rect = width < 1 || height < 1 ? Rect(0, 0, 0, 0) : Rect(0, width - 1, 0, height - 1);
    if (frame_ == nullptr)
        return;
    if (rect != frame_->GetRect()) {
        // The frame sizes its root window and tells its listeners.
        frame_->SetRect(rect);
        frame_->InvalidateRect(nullptr, rect, false);
    }
    // What the frame does not cover shows the page, not its last picture: also when the window
    // grew beyond the limits and the frame kept its size.
    presented_.FillBeyondFrame(clientRect_);
}

}  // namespace UI::Native
