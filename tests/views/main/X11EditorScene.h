#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/ProductEditor.h"
#include "tests/views/main/EditorWindowAccess.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/platform/HostWindowWindows.h"

namespace MainTest {

// An editor of the product's instance in a real X11 window, inside a parent of a second X client.
// The fixture's SetUp opens the parent and makes the window; the editor goes before the parent.
template <typename MainWindowType>
class X11EditorScene : public ::testing::Test {
protected:
    void TearDown() override
    {
        window_.reset();
        Win::PumpMessages();
    }
    UI::Native::HostWindowWindows& Host() const { return HostWindowOf(*window_); }
    X11Client::WindowId EditorId() const { return Win::X11WindowOf(window_->GetHostWindow()->GetNativeHandle()); }

    TestSupport::X11Parent parent_;
    ProductEditorPlugin plugin_;
    std::shared_ptr<UI::Canvas> canvas_ = std::make_shared<UI::Canvas>("UI/Layouts");
    std::unique_ptr<MainWindowType> window_;
};

// The test subclass in a width × height parent, with or without its I/O windows, sized to the
// parent first when `fillParent` holds, its screens built and painting. False without a display.
class X11TestEditorScene : public X11EditorScene<TestMainWindow> {
protected:
    bool Open(int32_t width, int32_t height, bool showIOWindows, bool fillParent)
    {
        if (!parent_.Open(width, height))
            return false;
        Win::ResetInputState();
        ShellTest::RegisterEditorLayers();
        window_ = std::make_unique<TestMainWindow>(canvas_, parent_.Handle(), &plugin_,
                                                   plugin_.Global<Controller::BoolParam>("Global Bypass"),
                                                   TestMainWindow::ProductOptions(showIOWindows));
        plugin_.host = window_->GetHostWindow();
        if (fillParent)
            window_->GetHostWindow()->SetBounds(0, 0, width, height);
        window_->BuildUI();
        window_->GetDSPFrame()->SetPaintEnabled(true);
        TestSupport::SettleX11(2);
        return true;
    }
};

}  // namespace MainTest
