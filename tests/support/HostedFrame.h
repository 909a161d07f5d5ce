#pragma once

#include <cstdint>
#include <memory>

#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"

namespace TestSupport {

// A headless host window at (100, 100), 400 x 300, on one monitor, with a manual tick clock:
// for controls that read the pointer's position or run canvas timers. Tests move the pointer
// with PointerAt and time with Rest; nothing waits on wall time.
struct HostedFrame {
    ManualTickCount clock{10000};
    Win::ScopedTickClock installed{clock};
    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host;
    UI::Frame* frame = nullptr;

    HostedFrame()
    {
        Win::ResetInputState();
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        host.reset(UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, nullptr));
        host->OpenAt(nullptr, nullptr, "Main", UI::Rect(100, 499, 100, 399), true, UI::Native::HostWindowOptions(),
                     false);
        frame = host->GetFrame();
    }
    ~HostedFrame()
    {
        host->Close();
        host.reset();
        Win::PumpMessages();
        Win::ResetInputState();
    }
    HostedFrame(const HostedFrame&) = delete;
    HostedFrame& operator=(const HostedFrame&) = delete;

    // The system pointer over a point of the window (window coordinates).
    void PointerAt(const UI::Window& window, const UI::Point& point) const
    {
        const UI::Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
        Win::SetCursorPos(origin.x + window.GetFramePosition().x + point.x,
                          origin.y + window.GetFramePosition().y + point.y);
    }
    void Rest(uint32_t ms)
    {
        clock.Advance(ms);
        canvas.Tick();
    }
};

}  // namespace TestSupport
