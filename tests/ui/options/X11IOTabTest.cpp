/*
 * Drives the I/O options page with real pointer clicks and reads the effect back from both level
 * meters, the page's controls and the captured window. The fixture joins a plug-in instance, a
 * canvas that resolves key paths into its DSP set, and a host window inside a foreign X window;
 * SetUp ends by waiting until that window is viewable. Since the server answers with a delay, the
 * effects of a click are awaited through SettleUntil.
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
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ProductEditor.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/options/OptionsCanvas.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/LumavaneInterface.h"
#include "ui/options/IOTab.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/styled/PelluxComboControls.h"

// The I/O options page over the product's instance in a real X11 window, the OpenGL overlay
// forced on, its layout's key paths resolving as in the editor. The pointer comes from the X
// server (XTest); what a click set is read back from both meters' parameters.
namespace {

using UI::Dialog::OptionTab::IOTab;

class X11IOTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves SetUp at once and the test body doesn't run, but googletest still
        // calls TearDown, which therefore has to cope with a null tab and host.
        if (!parent_.Open(690, 370))
            GTEST_SKIP() << "no X display";
        if (!XTestInput::Open())
            GTEST_SKIP() << "the X server has no XTest extension";
        ASSERT_TRUE(plugin_.started);
        OptionsTest::PrepareCanvas(canvas_);
        DSP::DSPSetBase& set = plugin_.GetPlugin().GetTransform()->GetDSPSet();
        canvas_.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&set)));
        plugin_.GetContext()->RegisterKeyValueRoots(&canvas_);
        host_.reset(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Options", nullptr, nullptr));
        host_->SetAnimationMode(0);
        host_->GetFrame()->SetPaintEnabled(true);
        input_ = set.FindElement(String("Level Meter Input"));
        output_ = set.FindElement(String("Level Meter Output"));
        tab_ = new IOTab(host_->GetFrame(), nullptr, String(IOTab::kTabName), input_, output_);
        UI::Window::SetParent(tab_, nullptr, host_->GetFrame());
        tab_->SetBounds(0, 0, 690, 370);
        host_->OpenAt(parent_.Handle(), nullptr, "Options", UI::Rect(0, 689, 0, 369), true,
                      UI::Native::HostWindowOptions(), false);
        // The window id is asked for only after OpenAt. Waiting for viewable matters because
        // pointer input reaches only mapped windows.
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        ASSERT_TRUE(SettleUntil([this] {
            X11Client::Attributes attributes;
            return X11Client::Query(x_, attributes) && attributes.viewable;
        }));
    }
    void TearDown() override
    {
        delete tab_;
        tab_ = nullptr;
        host_.reset();
        // Withdraws the canvas registered in SetUp while both it and the plug-in still exist; the
        // fixture's members are destroyed only afterwards.
        plugin_.GetContext()->RegisterKeyValueRoots(nullptr);
        XTestInput::Close();
        Win::PumpMessages();
    }
    // Settles the X connections until the condition holds or 10 s pass.
    static bool SettleUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition runs once per round and again after the loop, so one that comes true
        // during the last round still counts. It must bear being called repeatedly.
        while (!done() && std::chrono::steady_clock::now() < deadline)
            TestSupport::SettleX11(1);
        return done();
    }
    static void ClickAt(X11Client::WindowId window, int x, int y)
    {
        XTestInput::ClickAt(window, x, y);
        XTestInput::Sync();
    }
    void ClickOn(const char* name) const
    {
        // The name has to exist in the tab's layout, since the result is dereferenced at once. The
        // click goes to the middle: a control at x 100 of width 60 is hit at 130.
        const UI::Window& control = *tab_->FindChild(String(name));
        const UI::Point at = control.GetFramePosition();
        ClickAt(x_, at.x + control.GetWidth() / 2, at.y + control.GetHeight() / 2);
    }
    Controller::EnumParam& Type(DSP::Element* meter)
    {
        return *meter->GetControllerSet().GetEnumController("Display Type");
    }
    Controller::BoolParam& Enable(DSP::Element* meter)
    {
        return *meter->GetControllerSet().GetBoolController("Enable");
    }

    // Declared first so that the variable is set before the plug-in, the canvas and the host are
    // built, and is dropped after them.
    TestSupport::ScopedEnvironment overlay_{"QX_GL_OVERLAY", std::string("on")};
    TestSupport::X11Parent parent_;
    MainTest::ProductEditorPlugin plugin_;
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host_;
    DSP::Element* input_ = nullptr;
    DSP::Element* output_ = nullptr;
    IOTab* tab_ = nullptr;
    X11Client::WindowId x_ = 0;
};

TEST_F(X11IOTab, ClicksSetTheInputMeterAndTheOutputMeterFollows)
{
    if (Lumavane::LumavaneInterface* service = host_->GetAnimationService())
        std::cout << "animation service: " << (service->IsHardwareAccelerated() ? "OpenGL" : "software") << "\n";
    // The click toggles the checkbox, so the meter has to start enabled for one click to turn it
    // off.
    ASSERT_TRUE(Enable(input_).GetValue());
    ClickOn("Enable IO Meters Checkbox");
    EXPECT_TRUE(SettleUntil([this] { return !Enable(input_).GetValue(); }));
    EXPECT_FALSE(Enable(output_).GetValue());

    // The type's list opens as an X window of its own, one row per display type; the seventh is
    // "Short Term".
    auto& type = static_cast<UI::PelluxComboBox&>(*tab_->FindChild(String("Type")));
    ClickOn("Type");
    UI::Native::HostWindow* list = type.GetPopupHostWindow();
    ASSERT_NE(list, nullptr);
    X11Client::WindowId listX = 0;
    X11Client::Attributes attributes;
    ASSERT_TRUE(SettleUntil([&] {
        listX = Win::X11WindowOf(list->GetNativeHandle());
        return listX != 0 && X11Client::Query(listX, attributes) && attributes.viewable;
    }));
    UI::ComboBoxPopup* popup = type.GetPopup();
    ASSERT_NE(popup, nullptr);
    // Rows count from 0, so index 6 is the seventh. The rectangle is relative to the popup, hence
    // the added origin, and the click goes to the list's own X window, not to the page's.
    const UI::Rect row = popup->GetItemRect(6);
    const UI::Point origin = popup->GetFramePosition();
    ClickAt(listX, origin.x + (row.x1 + row.x2) / 2, origin.y + (row.y1 + row.y2) / 2);
    EXPECT_TRUE(SettleUntil([this] { return Type(input_).GetValue() == 6u; })) << Type(input_).GetValue();
    EXPECT_EQ(Type(output_).GetValue(), 6u);
    EXPECT_TRUE(tab_->FindChild(String("LUFS Scale"))->IsVisible());
    EXPECT_FALSE(tab_->FindChild(String("RMS/Peak Scale"))->IsVisible());
    EXPECT_FALSE(tab_->FindChild(String("Detect True Peaks"))->IsEnabled());
    // The list closes after the choice.
    EXPECT_TRUE(SettleUntil([&] { return !X11Client::Query(listX, attributes) || !attributes.viewable; }));

    // What the server shows once the page has repainted where the list was: the LUFS scale's
    // value lit.
    const UI::Rect lufs = tab_->FindChild(String("LUFS Scale"))->GetBounds();
    std::vector<uint32_t> pixels;
    const auto lufsLit = [&] {
        host_->RequestUpdate();
        pixels = X11Client::Capture(x_, 690, 370);
        // A capture of another size counts as not ready yet; this also keeps the indexing below
        // from reading a buffer shorter than 690 * 370 = 255300 pixels.
        if (pixels.size() != 690u * 370u)
            return false;
        uint32_t brightest = 0;
        // Scans the lowest colour byte along the control's middle row, leaving out a few columns
        // at the left and more at the right. With 690 pixels a row, x 50 in row 100 is at 100 *
        // 690 + 50 = 69050.
        for (int32_t x = lufs.x1 + 4; x < lufs.x2 - 20; ++x)
            brightest = std::max(brightest, pixels[static_cast<size_t>((lufs.y1 + lufs.y2) / 2) * 690 + x] & 0xFFu);
        return brightest > 0xC0u;
    };
    // An EXPECT, so the picture below is still written when the wait fails and shows what was
    // there.
    EXPECT_TRUE(SettleUntil(lufsLit)) << "the LUFS scale's value";
    X11Client::SaveCapture(pixels, 690, 370, "x11-io-options.png");
    const std::filesystem::path png = TestSupport::PictureFolder() / "x11-io-options.png";
    std::cout << "picture: " << png.string() << "\n";
}

}  // namespace
