#include "ui/graphics/gl/GLPlatform.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "QxBase/Util/Thread.h"
#include "platform/system/SystemInfo.h"
#include "platform/win/WindowMessage.h"

namespace Lumavane {

namespace {

// Posted by the render thread to resize the child window on its own thread to the latest size
// asked for (PlatformImpl::AskedSize), so that the render thread never waits for the UI thread.
constexpr uint32_t kResizeMessage = Win::WM_USER + 0x4C56;
constexpr uint32_t CS_DBLCLKS = 0x0008;

// Sent by the host window to its children when it was resized: the overlay takes the new size at
// once, so that the next frame covers the whole window.
uint32_t FollowParentMessage()
{
    static const uint32_t message = Win::RegisterWindowMessageA("QxLumavaneFollowParent");
    return message;
}

// Seconds on the performance counter.
struct MonotonicTimeGetter {
    int64_t frequency = 1;
    double operator()() const
    {
        int64_t counter = 0;
        if (frequency <= 0 || !Win::QueryPerformanceCounter(counter))
            return 0.0;
        return static_cast<double>(counter) / static_cast<double>(frequency);
    }
};

std::pair<int32_t, int32_t> WindowSize(Win::HWND window)
{
    Win::RECT rect{};
    if (window == nullptr || !Win::GetWindowRect(window, &rect))
        return {0, 0};
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

// The render thread's view of the child window and its context.
class PlatformImpl final : public LumavaneImpl::DrawingDelegate, public std::enable_shared_from_this<PlatformImpl> {
public:
    explicit PlatformImpl(int64_t frequency) : frequency_(frequency) {}
    ~PlatformImpl() override
    {
        StopAndRelease();
        // The child window stays with its parent: it no longer reaches this object.
        if (window != nullptr)
            Win::SetWindowLongPtrW(window, Win::GWLP_USERDATA, 0);
        implementation.reset();
    }

    // [ui-thread] The thread out and waited for, then the context let go.
    void StopAndRelease()
    {
        renderLoop.Stop();
        if (glResourcesHeld) {
            if (implementation != nullptr) {
                implementation->ReleaseGLResources();
                implementation->SetPlatformSurface(nullptr);
            }
            surface.reset();
            glResourcesHeld = false;
        }
    }

    void MakeCurrent() override
    {
        if (window == nullptr || surface == nullptr || surface->IsCurrent())
            return;
        const auto [width, height] = GetSize();
        surface->MakeCurrent(width, height);
    }
    void SwapBuffers() override
    {
        if (surface == nullptr)
            return;
        surface->SwapBuffers();
        PaceToPeriod(surface->HasVerticalSync());
        const double now = Now();
        if (lastSwapTime_ && now > *lastSwapTime_)
            measuredRate_ = 1.0 / (now - *lastSwapTime_);
        lastSwapTime_ = now;
        surface->ReleaseCurrent();
    }
    // Without a vertical blank to wait for (a pbuffer, a driver that refused the interval), the
    // thread waits out the display's period instead of spinning. A swap that claims the interval
    // but came back well inside the period did not wait either (a software renderer on a virtual
    // display accepts the interval and ignores it): the rest of the period is waited out too. A
    // swap that waited comes back a period after the last, within the jitter that the quarter
    // period leaves alone.
    void PaceToPeriod(bool swapWaits)
    {
        if (refreshRate <= 0.0f || !lastSwapTime_)
            return;
        const double period = 1.0 / double{refreshRate};
        const double wait = *lastSwapTime_ + period - Now();
        if (wait > (swapWaits ? period / 4.0 : 0.0))
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    void KeepFrame() override
    {
        if (surface == nullptr)
            return;
        surface->KeepFrame();
        // Nothing was swapped, so nothing waited: the period is waited out here.
        PaceToPeriod(false);
        lastSwapTime_ = Now();
        surface->ReleaseCurrent();
    }
    bool TakeShownFrameLost() override { return shownFrameLost.exchange(false); }
    std::pair<int32_t, int32_t> GetSize() override { return WindowSize(window); }
    std::pair<int32_t, int32_t> GetDrawableSize() override
    {
        return surface != nullptr && surface->IsCurrent() ? surface->DrawableSize() : GetSize();
    }
    bool DrawableTrails() override { return surface != nullptr && surface->IsCurrent() && surface->DrawableTrails(); }
    // The size goes beside the message, not in it: a message still queued when a later size is
    // asked for takes that one, so the window never ends at an older picture's size (a picture
    // painted during the host's resize, shown after it). Posted even for the window's own size,
    // since the window may be on its way to an older one; each ask's message comes after its
    // size, so the last message handled applies the last ask.
    void SetSize(int32_t width, int32_t height) override
    {
        Ask(width, height);
        Win::PostMessageW(window, kResizeMessage, 0, 0);
    }
    // [any-thread] The size the window is to have: the latest picture's, or its parent's when the
    // parent was resized since.
    void Ask(int32_t width, int32_t height)
    {
        const std::pair<int32_t, int32_t> bounded = Bounded(width, height).first;
        width = bounded.first;
        height = bounded.second;
        askedSize_.store(static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32 | static_cast<uint32_t>(height));
    }
    // [any-thread] The latest size asked for; none (0 x 0) before the first.
    std::pair<int32_t, int32_t> AskedSize() const
    {
        const uint64_t asked = askedSize_.load();
        return {static_cast<int32_t>(asked >> 32), static_cast<int32_t>(asked & 0xFFFFFFFFu)};
    }
    std::optional<double> GetMeasuredFrameRate() override { return measuredRate_; }
    // [ui-thread] The largest size the owner's frame may have (0 for no bound on a side), which
    // following the parent never goes past: a host may make its window far larger than the
    // editor it holds.
    void SetSizeLimit(int32_t width, int32_t height)
    {
        sizeLimit_.store(static_cast<uint64_t>(static_cast<uint32_t>(std::max(width, 0))) << 32 |
                         static_cast<uint32_t>(std::max(height, 0)));
    }
    // [any-thread] The size within the owner's limit and the drawable's largest; whether it was cut.
    std::pair<std::pair<int32_t, int32_t>, bool> Bounded(int32_t width, int32_t height) const
    {
        const uint64_t limit = sizeLimit_.load();
        const auto limitWidth = static_cast<int32_t>(limit >> 32);
        const auto limitHeight = static_cast<int32_t>(limit & 0xFFFFFFFFu);
        // Set before the render thread starts and never again: the thread reads it without a lock.
        const std::pair<int32_t, int32_t> largest = maximumSize;
        int32_t boundedWidth = std::min(width, largest.first);
        int32_t boundedHeight = std::min(height, largest.second);
        if (limitWidth > 0)
            boundedWidth = std::min(boundedWidth, limitWidth);
        if (limitHeight > 0)
            boundedHeight = std::min(boundedHeight, limitHeight);
        return {{boundedWidth, boundedHeight}, boundedWidth != width || boundedHeight != height};
    }

    double Now() const { return MonotonicTimeGetter{frequency_}(); }
    std::unique_ptr<FrameDrawing> MakeDrawing() { return MakeOpenGLDrawing(); }

    std::unique_ptr<LumavaneImpl> implementation;
    Win::HWND window = nullptr;
    Win::HWND deviceContextWindow = nullptr;
    std::unique_ptr<GLSurface> surface;
    std::pair<int32_t, int32_t> maximumSize{GLSurface::kMaximumSide, GLSurface::kMaximumSide};
    float refreshRate = 60.0f;
    bool glResourcesHeld = false;
    RenderLoop renderLoop;
    // Set by the window's paint request (uncovered, mapped), taken by the render thread.
    std::atomic<bool> shownFrameLost{true};

private:
    std::optional<double> lastSwapTime_;
    std::optional<double> measuredRate_;
    int64_t frequency_;
    // Width in the high half, height in the low.
    std::atomic<uint64_t> askedSize_{0};
    std::atomic<uint64_t> sizeLimit_{0};
};

// ---- the render loop ----

struct RenderLoop::State {
    std::atomic<bool> running{true};
    std::unique_ptr<Util::FunctionThread> thread;
};

RenderLoop::~RenderLoop()
{
    Stop();
}

void RenderLoop::Start(LumavaneImpl* service, LumavaneImpl::DrawingDelegate* delegate,
                       std::function<std::unique_ptr<FrameDrawing>()> makeDrawing)
{
    Stop();
    state_ = std::make_shared<State>();
    std::weak_ptr<State> weak = state_;
    state_->thread = std::make_unique<Util::FunctionThread>(
        String("SmoothAnimation Render Thread"), Util::Thread::Priority::AboveNormal,
        [weak, service, delegate, makeDrawing = std::move(makeDrawing)] {
            const std::shared_ptr<State> state = weak.lock();
            if (state == nullptr)
                return;
            std::unique_ptr<FrameDrawing> drawing;
            while (state->running.load()) {
                if (drawing == nullptr)
                    drawing = makeDrawing();
                service->RenderFrame(*delegate, *drawing);
            }
        });
    state_->thread->Start();
}

void RenderLoop::Stop()
{
    if (state_ == nullptr)
        return;
    const std::shared_ptr<State> state = std::move(state_);
    state->running.exchange(false);
    state->thread->Wait();
    state->thread.reset();
}

bool RenderLoop::IsRunning() const
{
    return state_ != nullptr;
}

// ---- window and platform ----

float RefreshRateOf(std::optional<int32_t> reportedHz)
{
    return reportedHz && *reportedHz >= 2 ? static_cast<float>(*reportedHz) : 60.0f;
}

Win::LRESULT GLWindowProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    auto* platform = reinterpret_cast<PlatformImpl*>(Win::GetWindowLongPtrW(window, Win::GWLP_USERDATA));
    if (platform != nullptr && message == kResizeMessage) {
        const auto [width, height] = platform->AskedSize();
        if (width > 0 && height > 0 && std::make_pair(width, height) != WindowSize(window))
            Win::SetWindowPos(window, nullptr, 0, 0, width, height, Win::SWP_NOZORDER | Win::SWP_NOACTIVATE);
    } else if (platform != nullptr && message == FollowParentMessage()) {
        const auto [parentWidth, parentHeight] = WindowSize(Win::GetParent(window));
        if (parentWidth <= 0 || parentHeight <= 0)
            return 0;
        // Never past the frame's limits nor the drawable's largest, whatever the host made.
        platform->SetSizeLimit(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
        const auto [width, height] = platform->Bounded(parentWidth, parentHeight).first;
        // Later than any picture's ask still on its way: that one no longer sizes the window back.
        platform->Ask(width, height);
        if (std::make_pair(width, height) != WindowSize(window))
            Win::SetWindowPos(window, nullptr, 0, 0, width, height, Win::SWP_NOZORDER | Win::SWP_NOACTIVATE);
        return 0;
    } else if (platform != nullptr && message == Win::WM_PAINT) {
        // What the window showed is gone: the next frame is drawn even when nothing changed.
        platform->shownFrameLost.store(true);
    } else if (platform != nullptr && message == Win::WM_DESTROY) {
        // The window goes with its host: the thread stops before the context is let
        // go.
        Win::SetWindowLongPtrW(window, Win::GWLP_USERDATA, 0);
        platform->StopAndRelease();
        platform->window = nullptr;
    }
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

void FollowParentSize(Win::HWND parent, int32_t maximumWidth, int32_t maximumHeight)
{
    Win::EnumDirectChildWindows(parent, [maximumWidth, maximumHeight](Win::HWND child) {
        Win::SendMessageW(child, FollowParentMessage(), static_cast<Win::WPARAM>(std::max(maximumWidth, 0)),
                          static_cast<Win::LPARAM>(std::max(maximumHeight, 0)));
        return true;
    });
}

GLWindow CreateGLWindow(PlatformImpl* platform, Win::HWND parent)
{
    GLWindow made;
    if (parent == nullptr || !Win::IsWindow(parent))
        return made;
    const std::string className = "QxLumavaneWindow_" + std::to_string(reinterpret_cast<uintptr_t>(&GLWindowProc));
    if (!Win::EnsureWindowClass(className.c_str(), &GLWindowProc))
        return made;
    // No larger than any drawable may be, before the context can say how large that is; the
    // first picture asks for the frame's own size.
    const auto [parentWidth, parentHeight] = WindowSize(parent);
    const int32_t width = std::min(parentWidth, GLSurface::kMaximumSide);
    const int32_t height = std::min(parentHeight, GLSurface::kMaximumSide);
    // Not enabled: the host window beneath takes the input.
    const Win::HWND window =
        Win::CreateWindowExW(0, className.c_str(), u"", Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_DISABLED, 0, 0, width,
                             height, parent, Win::GetModuleHandleA(nullptr), platform);
    if (window == nullptr)
        return made;
    std::unique_ptr<GLSurface> surface = GLSurface::Create(window, width, height);
    if (surface == nullptr) {
        Win::DestroyWindow(window);
        return made;
    }
    Win::SetWindowLongPtrW(window, Win::GWLP_USERDATA, reinterpret_cast<intptr_t>(platform));
    made.window = window;
    made.deviceContextWindow = window;
    made.surface = std::move(surface);
    // The stand-in's displays report no frequency.
    made.refreshRate = RefreshRateOf(std::nullopt);
    made.success = true;
    return made;
}

std::shared_ptr<LumavaneInterface> CreateGLPlatform(Win::HWND parent, TimerFactory timerFactory)
{
    int64_t frequency = 0;
    Win::QueryPerformanceFrequency(frequency);
    auto platform = std::make_shared<PlatformImpl>(frequency);
    GLWindow window = CreateGLWindow(platform.get(), parent);
    if (!window.success)
        return nullptr;
    platform->window = window.window;
    platform->deviceContextWindow = window.deviceContextWindow;
    platform->surface = std::move(window.surface);
    platform->maximumSize = platform->surface->MaximumSize();
    platform->refreshRate = window.refreshRate;
    platform->glResourcesHeld = true;
    platform->implementation =
        std::make_unique<LumavaneImpl>(std::move(timerFactory), MonotonicTimeGetter{frequency}, window.refreshRate);
    platform->implementation->SetPlatformSurface(platform->surface.get());
    PlatformImpl* raw = platform.get();
    platform->renderLoop.Start(platform->implementation.get(), raw, [raw] { return raw->MakeDrawing(); });
    LumavaneInterface* service = platform->implementation.get();
    return std::shared_ptr<LumavaneInterface>(platform, service);
}

const GLSurface* GetHeadlessSurface(const LumavaneInterface* service)
{
    const auto* impl = dynamic_cast<const LumavaneImpl*>(service);
    if (impl == nullptr || impl->GetPlatformSurface() == nullptr || !impl->GetPlatformSurface()->IsHeadless())
        return nullptr;
    return impl->GetPlatformSurface();
}

}  // namespace Lumavane
