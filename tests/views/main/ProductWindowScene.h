#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "flex/Button.h"
#include "flex/ButtonProperties.h"
#include "flex/Pane.h"
#include "host/ProcessCall.h"
#include "platform/system/Shell.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/ProductEditor.h"
#include "tests/support/SignalFeeder.h"
#include "tests/views/main/EditorWindowAccess.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "views/main/MainWindow.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/PluginShell.h"

namespace MainTest {

// The product's own main window on the product's instance, in a parent window of its own, on a
// clock the test moves. A processing thread can feed the instance a signal as a host does; the
// opener of web pages is replaced by a recorder. Teardown: signal, editor, parent.
class ProductWindowScene {
protected:
    // (left, right) of frame n at 48 kHz.
    using Signal = TestSupport::SignalFeeder::Signal;

    ProductWindowScene()
    {
        Win::ResetInputState();
        previousLauncher_ = Win::SetProgramLauncher([this](const std::string&, const std::vector<std::string>& args) {
            opened_.push_back(args.empty() ? std::string() : args.front());
            return true;
        });
    }
    ~ProductWindowScene()
    {
        StopSignal();
        window_.reset();
        Win::DestroyWindow(parent_);
        Win::PumpMessages();
        Win::SetProgramLauncher(previousLauncher_);
    }

    // [ui-thread] The window as the plug-in's factory makes it.
    UI::MainWindow& Construct()
    {
        ShellTest::RegisterEditorLayers();
        window_ = std::make_unique<UI::MainWindow>(*canvas_, parent_, 0, 0, &plugin_, nullptr);
        plugin_.host = window_->GetHostWindow();
        return *window_;
    }
    // [ui-thread] Constructed, sized by the host in pixels at the scale, its screens built.
    UI::MainWindow& Open(float scale = 1.0f, int32_t width = 720, int32_t height = 370)
    {
        Construct();
        Host().SetDisplayScale(scale);
        Host().SetBounds(0, 0, static_cast<int32_t>(static_cast<float>(width) * scale),
                         static_cast<int32_t>(static_cast<float>(height) * scale));
        window_->BuildUI();
        window_->Update();
        Present();
        return *window_;
    }

    UI::Native::HostWindowWindows& Host() const { return HostWindowOf(*window_); }
    void Present() { PresentWhole(*window_); }
    float Scale() const { return Host().GetDisplayScale(); }
    // A point of the editor, in points, as device pixels.
    UI::Point Pixels(float x, float y) const
    {
        return UI::Point(static_cast<int32_t>(x * Scale()), static_cast<int32_t>(y * Scale()));
    }
    // The presented pixel at a point of the editor, in points.
    uint32_t At(float x, float y) const
    {
        const UI::Point p = Pixels(x, y);
        return TestSupport::PresentedPixel(Host(), p.x, p.y);
    }
    // A left click at a point of the editor, in points, as a user makes it. The host window hands a
    // mouse message's point to its frame as it is, and the frame works in points.
    void Click(float x, float y)
    {
        const UI::Point p(static_cast<int32_t>(x), static_cast<int32_t>(y));
        TestSupport::PostMouseAt(Host(), Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, p);
        TestSupport::PostMouseAt(Host(), Win::WM_LBUTTONUP, 0, p);
    }

    // A view's rectangle in the editor's points: its frame moved by every ancestor's.
    static Brisvel::View::Rect InEditor(const Brisvel::View& view)
    {
        Brisvel::View::Rect rect = view.GetFrame();
        for (std::shared_ptr<Brisvel::View> up = view.GetParent().lock(); up != nullptr; up = up->GetParent().lock()) {
            rect.x += up->GetFrame().x;
            rect.y += up->GetFrame().y;
        }
        return rect;
    }
    // The header's button with the text; null when it has none.
    std::shared_ptr<Brisvel::Button> HeaderButton(const char* text) const
    {
        return HeaderButtonWithText(*window_, text);
    }

    // [ui-thread] Starts a processing thread that feeds the instance 512-frame blocks of the signal.
    void StartSignal(Signal signal) { feeder_.Start(&plugin_.GetPlugin(), std::move(signal)); }
    void StopSignal() { feeder_.Stop(); }
    // [ui-thread] Moves the clock by the instance's idle interval and pumps, with `each` after every
    // round, until `done` holds or 30 s passed; false on the time-out.
    bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& each = {})
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            clock_.Advance(100);
            Win::PumpMessages();
            if (each)
                each();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    static Signal Sine(float hz, float rightGain) { return TestSupport::SignalFeeder::Sine(hz, rightGain, 48000.0f); }

    TestSupport::ManualTickCount clock_{1000};
    Win::ScopedTickClock installed_{clock_};
    ProductEditorPlugin plugin_;
    std::shared_ptr<UI::Canvas> canvas_ = std::make_shared<UI::Canvas>("UI/Layouts");
    Win::HWND parent_ = ShellTest::MakeNativeWindow(nullptr, Win::WS_POPUP, 1600, 1000);
    std::unique_ptr<UI::MainWindow> window_;
    // What the desktop's opener was handed, in order.
    std::vector<std::string> opened_;

private:
    Win::ProgramLauncher previousLauncher_;
    TestSupport::SignalFeeder feeder_;
};

}  // namespace MainTest
