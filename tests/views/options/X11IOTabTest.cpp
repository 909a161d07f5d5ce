/*
 * Clicks through the I/O options page in an X11 window and checks that both level meters take the
 * same settings. The fixture hands its page to X11PageTest through MakePage and keeps pointers to
 * the two meter elements, whose controllers the test reads. Clicks go to the input meter's
 * controls, the output meter has to follow, and at the end a capture from the server shows whether
 * the page was repainted where the list had covered it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/ControllerSet.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "tests/support/PictureFolder.h"
#include "tests/views/options/X11PageFixture.h"
#include "tests/ui/platform/X11Client.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/core/HostWindow.h"
#include "ui/graphics/LumavaneInterface.h"
#include "views/options/IOTab.h"
#include "ui/styled/PelluxComboControls.h"

// The I/O options page in a real X11 window, its layout's key paths resolving as in the editor:
// what a click set is read back from both meters' parameters.
namespace {

using UI::Dialog::OptionTab::IOTab;

class X11IOTab : public OptionsTest::X11PageTest {
protected:
    X11IOTab() : X11PageTest(690, 370, true) {}
    // Finds both meters in the given set and builds the page on them; tab_ is a second pointer to
    // the page returned, and this class does not delete it.
    UI::Window* MakePage(UI::Frame* frame, DSP::DSPSetBase& set) override
    {
        input_ = set.FindElement(String("Level Meter Input"));
        output_ = set.FindElement(String("Level Meter Output"));
        tab_ = new IOTab(frame, nullptr, String(IOTab::kTabName), input_, output_);
        return tab_;
    }
    // This overload hides the base's ClickOn, which takes a control, so the call has to be
    // qualified.
    void ClickOn(const char* name) const { X11PageTest::ClickOn(*tab_->FindChild(String(name))); }
    // Both meters name their controllers alike, so the element passed in tells them apart.
    Controller::EnumParam& Type(DSP::Element* meter)
    {
        return *meter->GetControllerSet().GetEnumController("Display Type");
    }
    Controller::BoolParam& Enable(DSP::Element* meter)
    {
        return *meter->GetControllerSet().GetBoolController("Enable");
    }

    DSP::Element* input_ = nullptr;
    DSP::Element* output_ = nullptr;
    IOTab* tab_ = nullptr;
};

TEST_F(X11IOTab, ClicksSetTheInputMeterAndTheOutputMeterFollows)
{
    if (Lumavane::LumavaneInterface* service = host_->GetAnimationService())
        std::cout << "animation service: " << (service->IsHardwareAccelerated() ? "OpenGL" : "software") << "\n";
    // The click toggles, so the meter has to be on before it.
    ASSERT_TRUE(Enable(input_).GetValue());
    ClickOn("Enable IO Meters Checkbox");
    EXPECT_TRUE(SettleUntil([this] { return !Enable(input_).GetValue(); }));
    // Read without a wait of its own: once the input meter has changed, the output meter must have
    // changed too.
    EXPECT_FALSE(Enable(output_).GetValue());

    // The type's list opens as an X window of its own, one row per display type; the seventh is
    // "Short Term".
    auto& type = static_cast<UI::PelluxComboBox&>(*tab_->FindChild(String("Type")));
    ClickOn("Type");
    UI::Native::HostWindow* list = type.GetPopupHostWindow();
    ASSERT_NE(list, nullptr);
    X11Client::WindowId listX = 0;
    X11Client::Attributes attributes;
    // The id may still be 0 at first, and a window that exists may not be viewable yet. The order
    // of the tests keeps a zero id from being queried.
    ASSERT_TRUE(SettleUntil([&] {
        listX = Win::X11WindowOf(list->GetNativeHandle());
        return listX != 0 && X11Client::Query(listX, attributes) && attributes.viewable;
    }));
    UI::ComboBoxPopup* popup = type.GetPopup();
    ASSERT_NE(popup, nullptr);
    // Rows count from 0, so 6 is the seventh. The row's rectangle is relative to the popup, whose
    // own position is added, and the click goes to the list's window instead of the page's.
    const UI::Rect row = popup->GetItemRect(6);
    const UI::Point origin = popup->GetFramePosition();
    ClickAt(listX, origin.x + (row.x1 + row.x2) / 2, origin.y + (row.y1 + row.y2) / 2);
    EXPECT_TRUE(SettleUntil([this] { return Type(input_).GetValue() == 6u; })) << Type(input_).GetValue();
    EXPECT_EQ(Type(output_).GetValue(), 6u);
    // The type decides which scale is shown: with this one the LUFS scale takes the place of the
    // RMS/Peak scale, and true peak detection is disabled.
    EXPECT_TRUE(tab_->FindChild(String("LUFS Scale"))->IsVisible());
    EXPECT_FALSE(tab_->FindChild(String("RMS/Peak Scale"))->IsVisible());
    EXPECT_FALSE(tab_->FindChild(String("Detect True Peaks"))->IsEnabled());
    // The list closes after the choice.
    EXPECT_TRUE(SettleUntil([&] { return !X11Client::Query(listX, attributes) || !attributes.viewable; }));

    // What the server shows once the page has repainted where the list was: the LUFS scale's
    // value lit.
    const UI::Rect lufs = tab_->FindChild(String("LUFS Scale"))->GetBounds();
    std::vector<uint32_t> pixels;
    // Scans the middle row of the LUFS box for its brightest pixel, judged by the low byte, with
    // the edges left out. The size is checked first, since an incomplete capture would be indexed
    // out of range.
    const auto lufsLit = [&] {
        host_->RequestUpdate();
        pixels = X11Client::Capture(x_, 690, 370);
        if (pixels.size() != 690u * 370u)
            return false;
        uint32_t brightest = 0;
        for (int32_t x = lufs.x1 + 4; x < lufs.x2 - 20; ++x)
            brightest = std::max(brightest, pixels[static_cast<size_t>((lufs.y1 + lufs.y2) / 2) * 690 + x] & 0xFFu);
        return brightest > 0xC0u;
    };
    EXPECT_TRUE(SettleUntil(lufsLit)) << "the LUFS scale's value";
    // Saves the last capture taken, also after a timeout, so the picture shows what the check saw.
    X11Client::SaveCapture(pixels, 690, 370, "x11-io-options.png");
    const std::filesystem::path png = TestSupport::PictureFolder() / "x11-io-options.png";
    std::cout << "picture: " << png.string() << "\n";
}

}  // namespace
