#pragma once

#include <memory>
#include <optional>

#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/ProductEditor.h"
#include "tests/views/main/EditorWindowAccess.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"

namespace MainTest {

// The product's instance and a parent window for its editor, on a clock the test moves; the editor
// goes first, then the parent.
class EditorScene {
protected:
    EditorScene() { Win::ResetInputState(); }
    ~EditorScene()
    {
        window_.reset();
        Win::DestroyWindow(parent_);
        Win::PumpMessages();
    }

    // [ui-thread] The test subclass on the instance, as the product's main window constructs it.
    TestMainWindow& Construct(bool showIOWindows = false, std::optional<uint32_t> seed = 1u)
    {
        ShellTest::RegisterEditorLayers();
        window_ = std::make_unique<TestMainWindow>(canvas_, parent_, &plugin_,
                                                   plugin_.Global<Controller::BoolParam>("Global Bypass"),
                                                   TestMainWindow::ProductOptions(showIOWindows), seed);
        plugin_.host = window_->GetHostWindow();
        return *window_;
    }
    // The editor's window on this process's window system.
    UI::Native::HostWindowWindows& Host() const { return HostWindowOf(*window_); }
    // [ui-thread] Lets the frame paint and presents the whole editor once.
    void Present() { PresentWhole(*window_); }

    TestSupport::ManualTickCount clock_{1000};
    Win::ScopedTickClock installed_{clock_};
    ProductEditorPlugin plugin_;
    std::shared_ptr<UI::Canvas> canvas_ = std::make_shared<UI::Canvas>("UI/Layouts");
    Win::HWND parent_ = ShellTest::MakeNativeWindow(nullptr, Win::WS_POPUP, 1600, 1000);
    std::unique_ptr<TestMainWindow> window_;
};

}  // namespace MainTest
