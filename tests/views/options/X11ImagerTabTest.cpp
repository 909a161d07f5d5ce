/*
 * Clicks controls of the Imager page through the X server and checks the values that arrive in the
 * element's controllers, so the whole path from pointer event to parameter is run. The base
 * fixture opens the window, asks MakePage for the page and deletes that page in TearDown. Results
 * are read from the element's controller set, and the page itself is asked only which controls are
 * enabled.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "controller/ControllerSet.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "tests/views/options/X11PageFixture.h"
#include "tests/ui/platform/X11Client.h"
#include "ui/core/HostWindow.h"
#include "ui/graphics/LumavaneInterface.h"
#include "views/options/ImagerTab.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxComboControls.h"
#include "ui/styled/PelluxSlider.h"

// The Imager options page in a real X11 window: what a click set is read back from the
// element's parameters.
namespace {

using UI::Dialog::OptionTab::ImagerTab;

class X11ImagerTab : public OptionsTest::X11PageTest {
protected:
    X11ImagerTab() : X11PageTest(680, 370, false) {}
    // The base keeps the returned page and deletes it in TearDown, so tab_ is a borrowed pointer
    // and must not be deleted here.
    UI::Window* MakePage(UI::Frame* frame, DSP::DSPSetBase& set) override
    {
        imager_ = set.FindElement(String("Stereo Imager"));
        tab_ = new ImagerTab(frame, nullptr, imager_, set.FindElement(String("AudioStreamer")), false);
        return tab_;
    }

    DSP::Element* imager_ = nullptr;
    ImagerTab* tab_ = nullptr;
};

TEST_F(X11ImagerTab, ClicksThroughTheServerSetTheParametersAndDigitalEnablesQ)
{
    if (Lumavane::LumavaneInterface* service = host_->GetAnimationService())
        std::cout << "animation service: " << (service->IsHardwareAccelerated() ? "OpenGL" : "software") << "\n";
    Controller::ControllerSet& set = imager_->GetControllerSet();
    // A click flips the box, so the check after it proves something only when the value is known
    // to start as false.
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
    // Dividing by 3 takes the list as three rows of equal height. With a height of 60 a row is 20,
    // and the click lands at y = 20 + 10 = 30, the middle of the second row.
    const int row = attributes.height / 3;
    ClickAt(listX, attributes.width / 2, row + row / 2);
    // Values count from 0, so the second row stores 1.
    EXPECT_EQ(set.GetEnumController("Crossover Type")->GetValue(), 1u);
    EXPECT_TRUE(tab_->GetCrossoverQSliderGroup()->IsEnabled());
    EXPECT_TRUE(tab_->GetBufferSizeComboBox()->IsEnabled());
}

}  // namespace
