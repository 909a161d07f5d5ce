/*
 * Builds a small editor (a push button, a simple push button and a check box) and opens it inside
 * an X11 parent window. Events sent through X11Client then run the normal input path. The results
 * are checked in the command spy, in the controls' state, in the bound parameter and in the
 * window's pixels. The window id that Press and PixelIn use is known only after the host has been
 * opened, so SetUp does that last. Every check comes after a Settle, which lets the sent events
 * take effect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/CommandSpy.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// Under an X server: the editor's buttons inside a host's X11 window, pressed by events that a
// second client sends, and the pixels read back.
namespace {

using UI::Point;
using UI::Rect;
using UI::Native::HostWindowWindows;

// Written without alpha because the pixels read back are compared as plain 0xRRGGBB values; SetUp
// adds the opaque alpha byte for the button's property.
constexpr uint32_t kHeldFace = 0x3060C0u;
constexpr unsigned long kKeySymKeypadEnter = 0xFF8D;

class X11Buttons : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so host_ may
        // be null there; resetting a null unique_ptr does nothing.
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        Win::ResetInputState();
        ASSERT_TRUE(parent_.Open(400, 200));
        // boost::any stores the exact static type it is given, and any_cast has to name that same
        // type. The pointer is therefore cast to its base class before it is wrapped.
        dsp_.SetValueForKey("Solo", boost::any(static_cast<Controller::KVCObject*>(&solo_)));
        canvas_.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp_)));
        // The rectangle's arguments are left, right, top, bottom with inclusive ends: 0 to 239 and
        // 0 to 139 give the 240 by 140 that the root window fills.
        frame_ = new UI::Frame(&canvas_, Point(0, 0), Rect(0, 239, 0, 139));
        host_.reset(static_cast<HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", frame_, nullptr)));

        auto* root = new TestSupport::FilledWindow(frame_, nullptr, "Root", 0xFF000000u);
        root->SetBounds(0, 0, 240, 140);
        play_ = new UI::PushButton(frame_, root, "Play", String("Play"));
        play_->SetBounds(20, 20, 90, 24);
        play_->SetStringProperty(UI::Button::kCommandID, "Spy.Play");
        ok_ = new UI::SimplePushButton(frame_, root, "OK", String("OK"));
        ok_->SetBounds(130, 20, 90, 24);
        ok_->SetUIntProperty(UI::SimplePushButton::kColorFillOn, 0xFF000000u | kHeldFace);
        solo_box_ = new UI::SimpleCheckBox(frame_, root, "Solo", "Solo");
        solo_box_->SetPosition(20, 80);
        solo_box_->SetColorProperty(0xFFFFFFFFu);
        // The path joins the two registrations above: "dsp" is the child added to the canvas and
        // "Solo" the key within it, so checking the box writes to solo_.
        solo_box_->SetStringProperty("Controller Key Path", "dsp.Solo");
        frame_->SetBackground(0xFF000000u, true);
        frame_->SetPaintEnabled(true);
        frame_->SetRootWindow(root);
        host_->OpenAt(parent_.Handle(), nullptr, "Editor", Rect(0, 239, 0, 139), true, UI::Native::HostWindowOptions(),
                      false);
        ASSERT_NE(host_->GetNativeHandle(), nullptr);
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        Settle();
    }

    // The host window goes before its parent.
    void TearDown() override { host_.reset(); }
    static void Settle() { TestSupport::SettleX11(); }
    // The offsets are relative to the window's own corner. Adding its position in the frame gives
    // host window coordinates: (10, 10) in the play button at (20, 20) is sent as (30, 30).
    void Press(const UI::Window& window, int dx, int dy, bool down)
    {
        const Point p = window.GetFramePosition();
        X11Client::SendButton(x_, down, 1, p.x + dx, p.y + dy, 0, 0);
    }
    uint32_t PixelIn(const UI::Window& window, int dx, int dy) const
    {
        const Point p = window.GetFramePosition();
        return X11Client::PixelAt(x_, p.x + dx, p.y + dy);
    }

    TestSupport::X11Parent parent_;
    UI::Canvas canvas_{"UI/Layouts"};
    Controller::KeyValueCodingMap dsp_;
    Controller::BoolParamMemory solo_{false};
    // Constructed from canvas_, so it has to be declared after it.
    TestSupport::CommandSpy spy_{canvas_, "Spy.Play"};
    UI::Frame* frame_ = nullptr;
    std::unique_ptr<HostWindowWindows> host_;
    X11Client::WindowId x_ = 0;
    UI::PushButton* play_ = nullptr;
    UI::SimplePushButton* ok_ = nullptr;
    UI::SimpleCheckBox* solo_box_ = nullptr;
};

TEST_F(X11Buttons, EventsOfASecondClientPressTheButtonsAndCheckTheBox)
{
    Press(*play_, 10, 10, true);
    Press(*play_, 10, 10, false);
    Settle();
    EXPECT_EQ(spy_.names, std::vector<std::string>{"Spy.Play"});
    EXPECT_EQ(frame_->GetFocus().GetFocusWindow(), play_);
    // The key names no target window; it reaches the play button because the click above left the
    // focus there.
    X11Client::SendKeyPress(x_, kKeySymKeypadEnter);
    Settle();
    EXPECT_EQ(spy_.names.size(), 2u) << "keypad Enter activates the focused button";

    Press(*solo_box_, 4, 4, true);
    Press(*solo_box_, 4, 4, false);
    // No release is sent yet, so the button is still down while its pressed look and held face are
    // checked.
    Press(*ok_, 20, 10, true);
    Settle();
    EXPECT_TRUE(solo_.GetValue());
    EXPECT_TRUE(ok_->HasPressedLook());
    // Using half the height for both coordinates samples the middle of a square at the control's
    // left edge, not the label to its right.
    const int32_t h = solo_box_->GetHeight();
    EXPECT_EQ(PixelIn(*solo_box_, h / 2, h / 2), 0xFFFFFFu) << "the checked fill";
    EXPECT_EQ(PixelIn(*ok_, 5, 5), kHeldFace) << "the held face";

    Press(*ok_, 20, 10, false);
    Settle();
    EXPECT_EQ(PixelIn(*ok_, 5, 5), 0x888888u) << "released";
}

}  // namespace
