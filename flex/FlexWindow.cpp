#include "flex/FlexWindow.h"

#include <algorithm>
#include <variant>

#include "flex/View.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/HostWindow.h"
#include "ui/core/OverlayWindow.h"
#include "ui/core/Window.h"

namespace Brisvel {

class Window::Impl {
public:
    Impl(const Rect& frameRect, std::shared_ptr<UI::Canvas> canvasRef, std::shared_ptr<UI::Native::HostWindow> hostRef)
        : rect(frameRect), canvas(std::move(canvasRef)), host(std::move(hostRef)), frame(host->GetFrame())
    {
    }

    Rect rect;
    // Tracks the window's connections: they end with the window, whoever else keeps the frame.
    std::shared_ptr<char> liveness = std::make_shared<char>();
    String name = String("");
    // Kept for the window's life: the host owns the frame, which lives on the canvas.
    std::shared_ptr<UI::Canvas> canvas;
    std::shared_ptr<UI::Native::HostWindow> host;
    std::vector<std::weak_ptr<View>> trackedViews;
    UI::Frame* frame = nullptr;
    std::optional<Size> minimumSize;
    std::optional<Size> maximumSize;
    std::optional<Size> secondMinimumSize;
    std::optional<Size> secondMaximumSize;
};

namespace {

Win::HWND NativeParentOf(const Window::Parent& parent)
{
    if (const auto* native = std::get_if<Win::HWND>(&parent))
        return *native;
    if (const auto* host = std::get_if<UI::Native::HostWindow*>(&parent))
        return *host != nullptr ? (*host)->GetNativeHandle() : nullptr;
    if (const auto* window = std::get_if<std::shared_ptr<Window>>(&parent)) {
        if (*window == nullptr)
            return nullptr;
        const std::shared_ptr<View> root = (*window)->GetRootView();
        UI::Frame* const frame = root->GetBackingWindow()->GetFrame();
        UI::Native::HostWindow* const host = frame != nullptr ? frame->GetHostWindow() : nullptr;
        return host != nullptr ? host->GetNativeHandle() : nullptr;
    }
    return nullptr;
}

void DetachFromFrame(UI::Window* window)
{
    if (window == nullptr || window->GetFrame() == nullptr)
        return;
    UI::Window::SetParent(window, nullptr);
    UI::Window::SetFrame(window, nullptr);
}

}  // namespace

std::shared_ptr<Window> Window::Create(const Rect& rect, std::shared_ptr<UI::Canvas> canvas,
                                       std::shared_ptr<UI::Native::HostWindow> host,
                                       const UI::Native::HostWindowOptions& options, const Parent& parent)
{
    if (host == nullptr)
        return nullptr;
    // A host window always carries a frame (it makes one on the canvas when given none).
    auto impl = std::make_unique<Impl>(rect, std::move(canvas), std::move(host));
    UI::Native::HostWindow& hostWindow = *impl->host;
    if (hostWindow.GetNativeHandle() == nullptr) {
        // Opened where asked and as asked: a host places its editor itself.
        hostWindow.OpenAt(NativeParentOf(parent), nullptr, impl->name, Geometry::ToClassicRect(rect), true, options,
                          false);
    }
    UI::Frame& frame = *impl->frame;
    // The views walk their own focus; the frame paints from now on.
    frame.GetFocus().SetTabFocusWalkEnabled(false);
    frame.SetPaintEnabled(true);

    auto window = std::make_shared<Window>(ConstructionKey{}, std::move(impl));
    Window* const self = window.get();
    frame.GetResizedSignal().ConnectOwned(window->impl_->liveness, [self] { self->OnFrameResized(); });
    return window;
}

Window::Window(ConstructionKey, std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
}

Window::~Window()
{
    if (root_ != nullptr)
        DetachFromFrame(root_->GetBackingWindow());
    root_.reset();
    impl_.reset();
}

const Window::Rect& Window::GetRect() const
{
    return impl_->rect;
}

UI::Frame* Window::GetFrame() const
{
    return impl_->frame;
}

UI::Native::HostWindow* Window::GetHostWindow() const
{
    return impl_->host.get();
}

void Window::InstallBackingWindow(View& root)
{
    UI::Frame* const frame = impl_->frame;
    UI::Window* const backing = root.GetBackingWindow();
    if (backing->GetFrame() != frame)
        UI::Window::SetParent(backing, nullptr, frame);
    UI::Window::SendToBack(backing);
    if (frame->GetRootWindow() == nullptr || frame->GetRootWindow() == backing)
        frame->SetRootWindow(backing);
}

std::shared_ptr<View> Window::GetRootView()
{
    if (root_ != nullptr)
        return root_;
    auto root = std::make_shared<View>(impl_->rect);
    root->Setup();
    // Kept before the attach notices go out, so that a listener asking for the root gets this one.
    root_ = root;
    root->SetWindow(shared_from_this());
    InstallBackingWindow(*root);
    return root;
}

void Window::SetRootView(std::shared_ptr<View> view)
{
    if (view == nullptr)
        return;
    const std::shared_ptr<View> previous = GetRootView();
    if (view == previous)
        return;
    // A root has no parent view: its backing window is a top-level window of the frame.
    view->RemoveFromParent();
    const Rect frameRect = previous->GetFrame();
    view->ModifyFrame([&frameRect](Rect& edited) { edited = frameRect; });
    UI::Frame* const frame = impl_->frame;
    UI::Window* const backing = view->GetBackingWindow();
    if (backing->GetFrame() != frame)
        UI::Window::SetParent(backing, nullptr, frame);
    UI::Window::SendToBack(backing);

    previous->SetWindow(nullptr);
    DetachFromFrame(previous->GetBackingWindow());
    frame->SetRootWindow(nullptr);

    root_ = view;
    view->SetWindow(shared_from_this());
    if (frame->GetRootWindow() == nullptr || frame->GetRootWindow() == backing)
        frame->SetRootWindow(backing);
    // The frame sized its content window to the client area; the view's frame is the last word.
    const UI::Rect integral = Geometry::ToClassicRect(view->GetFrame());
    if (backing->GetBounds() != integral)
        backing->SetBounds(integral);
    backing->InvalidateWhole();
}

Window::Size Window::ClampSize(Size size) const
{
    const std::optional<Size>& minimum = impl_->secondMinimumSize ? impl_->secondMinimumSize : impl_->minimumSize;
    const std::optional<Size>& maximum = impl_->secondMaximumSize ? impl_->secondMaximumSize : impl_->maximumSize;
    if (minimum) {
        size.width = std::max(size.width, minimum->width);
        size.height = std::max(size.height, minimum->height);
    }
    if (maximum) {
        size.width = std::min(size.width, maximum->width);
        size.height = std::min(size.height, maximum->height);
    }
    return size;
}

void Window::UpdateLayout(Size size)
{
    const Size clamped = ClampSize(size);
    const auto resize = [&clamped](Rect& frame) {
        frame.width = clamped.width;
        frame.height = clamped.height;
    };
    std::vector<std::weak_ptr<View>>& tracked = impl_->trackedViews;
    tracked.erase(
        std::remove_if(tracked.begin(), tracked.end(), [](const std::weak_ptr<View>& view) { return view.expired(); }),
        tracked.end());
    // A copy: a tracked view's resize may reach code that tracks another view.
    const std::vector<std::weak_ptr<View>> following = tracked;
    for (const std::weak_ptr<View>& weak : following) {
        if (const std::shared_ptr<View> view = weak.lock())
            view->ModifyFrame(resize);
    }
    const std::shared_ptr<View> root = GetRootView();
    root->ModifyFrame(resize);
    // The frame sizes its content window to the whole client area before it tells the window, and
    // an unchanged view frame would not size it back: the backing window keeps to the view.
    UI::Window* const backing = root->GetBackingWindow();
    const UI::Rect integral = Geometry::ToClassicRect(root->GetFrame());
    if (backing->GetBounds() != integral)
        backing->SetBounds(integral);
}

void Window::OnFrameResized()
{
    const UI::Rect outer = impl_->host->GetWindowRect();
    impl_->rect = Rect{static_cast<float>(outer.x1), static_cast<float>(outer.y1), static_cast<float>(outer.Width()),
                       static_cast<float>(outer.Height())};
    ApplyCurrentClientSize();
    GetRootView()->SetNeedsLayout();
}

void Window::ApplyCurrentClientSize()
{
    const UI::Frame& frame = *impl_->frame;
    UpdateLayout(Size{static_cast<float>(frame.GetWidth()), static_cast<float>(frame.GetHeight())});
}

void Window::SetMinimumSize(std::optional<Size> size)
{
    impl_->minimumSize = size;
    ApplyCurrentClientSize();
}

void Window::SetMaximumSize(std::optional<Size> size)
{
    impl_->maximumSize = size;
    ApplyCurrentClientSize();
}

void Window::SetSecondMinimumSize(std::optional<Size> size)
{
    impl_->secondMinimumSize = size;
    ApplyCurrentClientSize();
}

void Window::SetSecondMaximumSize(std::optional<Size> size)
{
    impl_->secondMaximumSize = size;
    ApplyCurrentClientSize();
}

void Window::AddTrackedView(const std::shared_ptr<View>& view)
{
    if (view != nullptr)
        impl_->trackedViews.push_back(view);
}

std::size_t Window::GetTrackedViewCount() const
{
    return impl_->trackedViews.size();
}

UI::OverlayWindow* Window::CreateOverlayHost(UI::Frame* frame, const String& name)
{
    return new UI::OverlayWindow(frame, nullptr, name);
}

}  // namespace Brisvel
