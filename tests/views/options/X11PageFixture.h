#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "controller/KeyValueCoding.h"
#include "dsp/chain/DSPSetBase.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/ProductEditor.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/XTestInput.h"
#include "tests/views/options/OptionsCanvas.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"

namespace OptionsTest {

// An options page over the product's instance in a real X11 window, with the OpenGL overlay
// forced on: the pointer comes from the X server (XTest), which picks the window under it, the
// page's own and a combo box's list window alike.
class X11PageTest : public ::testing::Test {
protected:
    // With key paths, the page's layout reaches the DSP set and the context's roots as in the
    // editor.
    X11PageTest(int32_t width, int32_t height, bool resolveKeyPaths)
        : width_(width), height_(height), resolveKeyPaths_(resolveKeyPaths)
    {
    }
    // [ui-thread] The page, made in the frame over the instance's DSP set.
    virtual UI::Window* MakePage(UI::Frame* frame, DSP::DSPSetBase& set) = 0;

    void SetUp() override
    {
        if (!parent_.Open(width_, height_))
            GTEST_SKIP() << "no X display";
        if (!XTestInput::Open())
            GTEST_SKIP() << "the X server has no XTest extension";
        ASSERT_TRUE(plugin_.started);
        PrepareCanvas(canvas_);
        DSP::DSPSetBase& set = plugin_.GetPlugin().GetTransform()->GetDSPSet();
        if (resolveKeyPaths_) {
            canvas_.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&set)));
            plugin_.GetContext()->RegisterKeyValueRoots(&canvas_);
        }
        host_.reset(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Options", nullptr, nullptr));
        host_->SetAnimationMode(0);
        host_->GetFrame()->SetPaintEnabled(true);
        page_ = MakePage(host_->GetFrame(), set);
        UI::Window::SetParent(page_, nullptr, host_->GetFrame());
        page_->SetBounds(0, 0, width_, height_);
        host_->OpenAt(parent_.Handle(), nullptr, "Options", UI::Rect(0, width_ - 1, 0, height_ - 1), true,
                      UI::Native::HostWindowOptions(), false);
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        ASSERT_TRUE(SettleUntil([this] {
            X11Client::Attributes attributes;
            return X11Client::Query(x_, attributes) && attributes.viewable;
        }));
    }
    void TearDown() override
    {
        delete page_;
        page_ = nullptr;
        host_.reset();
        if (resolveKeyPaths_)
            plugin_.GetContext()->RegisterKeyValueRoots(nullptr);
        XTestInput::Close();
        Win::PumpMessages();
    }
    // Settles the X connections until the condition holds or 10 s pass.
    static bool SettleUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            TestSupport::SettleX11(1);
        return done();
    }
    static void ClickAt(X11Client::WindowId window, int x, int y)
    {
        XTestInput::ClickAt(window, x, y);
        XTestInput::Sync();
        TestSupport::SettleX11(3);
    }
    // The middle of a control of the page.
    void ClickOn(const UI::Window& control) const
    {
        const UI::Point at = control.GetFramePosition();
        ClickAt(x_, at.x + control.GetWidth() / 2, at.y + control.GetHeight() / 2);
    }

    TestSupport::ScopedEnvironment overlay_{"QX_GL_OVERLAY", std::string("on")};
    TestSupport::X11Parent parent_;
    MainTest::ProductEditorPlugin plugin_;
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host_;
    UI::Window* page_ = nullptr;
    X11Client::WindowId x_ = 0;

private:
    int32_t width_;
    int32_t height_;
    bool resolveKeyPaths_;
};

}  // namespace OptionsTest
