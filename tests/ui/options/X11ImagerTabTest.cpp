/*
 * Builds the Imager page inside a real X window and checks that clicks sent through the X server
 * end up as values in the element's controllers. SetUp makes the chain of X parent, host window,
 * frame and page, and keeps the X id of the host window, which is where ClickOn aims. The combo
 * box's list has an X id of its own, so a click on it has to be aimed at that window instead. Each
 * click is synced and settled before it returns, so that the expectations after it see its effect.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "controller/ControllerSet.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/ProductEditor.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/options/OptionsCanvas.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/LumavaneInterface.h"
#include "ui/options/ImagerTab.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxComboControls.h"
#include "ui/styled/PelluxSlider.h"

// The Imager options page over the product's instance in a real X11 window, with the OpenGL
// overlay forced on: the pointer comes from the X server (XTest), which picks the window under
// it, the page's own and the combo box's list window alike. What a click set is read back from
// the element's parameters.
namespace {

using UI::Dialog::OptionTab::ImagerTab;

class X11ImagerTab : public ::testing::Test {
protected:
    // A skip or a failed assertion here leaves out the test body but not TearDown, which then
    // meets a null page or an empty host; deleting the one and resetting the other do nothing in
    // that case.
    void SetUp() override
    {
        if (!parent_.Open(680, 370))
            GTEST_SKIP() << "no X display";
        if (!XTestInput::Open())
            GTEST_SKIP() << "the X server has no XTest extension";
        ASSERT_TRUE(plugin_.started);
        OptionsTest::PrepareCanvas(canvas_);
        host_.reset(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Options", nullptr, nullptr));
        host_->SetAnimationMode(0);
        host_->GetFrame()->SetPaintEnabled(true);
        DSP::DSPSetBase& set = plugin_.GetPlugin().GetTransform()->GetDSPSet();
        imager_ = set.FindElement(String("Stereo Imager"));
        tab_ = new ImagerTab(host_->GetFrame(), nullptr, imager_, set.FindElement(String("AudioStreamer")), false);
        UI::Window::SetParent(tab_, nullptr, host_->GetFrame());
        tab_->SetBounds(0, 0, 680, 370);
        // The rectangle takes left, right, top and bottom with inclusive ends: 0 to 679 and 0 to
        // 369 make 680 by 370, the size of the parent and of the page.
        host_->OpenAt(parent_.Handle(), nullptr, "Options", UI::Rect(0, 679, 0, 369), true,
                      UI::Native::HostWindowOptions(), false);
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        TestSupport::SettleX11(2);
    }
    void TearDown() override
    {
        // The page is owned by a bare pointer and goes before the host, whose frame it was built
        // on.
        delete tab_;
        tab_ = nullptr;
        host_.reset();
        XTestInput::Close();
        Win::PumpMessages();
    }
    // The coordinates count from the corner of the given window, so the same helper serves the
    // page and the list.
    static void ClickAt(X11Client::WindowId window, int x, int y)
    {
        XTestInput::ClickAt(window, x, y);
        XTestInput::Sync();
        TestSupport::SettleX11(3);
    }
    // The middle of a control of the page.
    void ClickOn(const UI::Window& control) const
    {
        // The page fills the frame from its corner, so a frame position is also an offset in the
        // host's X window: a control of 100 by 20 at (40, 60) is clicked at (90, 70).
        const UI::Point at = control.GetFramePosition();
        ClickAt(x_, at.x + control.GetWidth() / 2, at.y + control.GetHeight() / 2);
    }

    // Declared first, so it is constructed before the plugin, the canvas and the host, and
    // destroyed after them.
    TestSupport::ScopedEnvironment overlay_{"QX_GL_OVERLAY", std::string("on")};
    TestSupport::X11Parent parent_;
    MainTest::ProductEditorPlugin plugin_;
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host_;
    DSP::Element* imager_ = nullptr;
    ImagerTab* tab_ = nullptr;
    X11Client::WindowId x_ = 0;
};

TEST_F(X11ImagerTab, ClicksThroughTheServerSetTheParametersAndDigitalEnablesQ)
{
    if (Lumavane::LumavaneInterface* service = host_->GetAnimationService())
        std::cout << "animation service: " << (service->IsHardwareAccelerated() ? "OpenGL" : "software") << "\n";
    Controller::ControllerSet& set = imager_->GetControllerSet();
    // The starting state is asserted so that the check after the click proves a change and not a
    // default.
    ASSERT_FALSE(set.GetBoolController("Prevent Antiphase")->GetValue());
    ClickOn(*tab_->GetPreventAntiphaseCheckBox());
    EXPECT_TRUE(set.GetBoolController("Prevent Antiphase")->GetValue());

    // The type's list opens as an X window of its own; its second row is "Digital".
    ASSERT_FALSE(tab_->GetCrossoverQSliderGroup()->IsEnabled());
    UI::PelluxComboBox& type = *tab_->GetCrossoverTypeComboBox();
    ClickOn(type);
    UI::Native::HostWindow* list = type.GetPopupHostWindow();
    ASSERT_NE(list, nullptr);
    const X11Client::WindowId listX = Win::X11WindowOf(list->GetNativeHandle());
    ASSERT_NE(listX, 0u);
    X11Client::Attributes attributes;
    ASSERT_TRUE(X11Client::Query(listX, attributes));
    ASSERT_TRUE(attributes.viewable);
    // The height is divided into three rows and the click goes to the middle of the second: a list
    // 60 high has rows of 20, so y is 20 + 10 = 30.
    const int row = attributes.height / 3;
    ClickAt(listX, attributes.width / 2, row + row / 2);
    // The value counts the rows from zero, so the second one is 1.
    EXPECT_EQ(set.GetEnumController("Crossover Type")->GetValue(), 1u);
    EXPECT_TRUE(tab_->GetCrossoverQSliderGroup()->IsEnabled());
    EXPECT_TRUE(tab_->GetBufferSizeComboBox()->IsEnabled());
}

}  // namespace
