/*
 * Runs edit fields and a scrub text loaded from a layout in a host window, driven by posted window
 * messages as a user's input would be. Input is queued first and takes effect when messages are
 * pumped or when an inline entry runs its own loop. The results are then read from the widgets,
 * from the bound parameter and from the pixels the window presents. The fixture owns the canvas,
 * the layout archive and the parameter that the layout's key path names.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/MemoryArchive.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/ScrubText.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/InlineEdit.h"

namespace {

namespace Box = Win::EditBox;

constexpr uint32_t kBackground = 0xFF13161Au;

// A host window whose frame loads a layout with a simple edit field; what the user types into the
// inline entry is queued behind the key that opens it.
class EditEntry : public ::testing::Test {
protected:
    EditEntry()
    {
        Win::ResetInputState();
        // Widget types, key path target and archive must be in place before LoadLayout, which
        // creates the widgets by type name and binds the scrub text by its path.
        UI::RegisterLayoutWidgetTypes(canvas_.GetWindowFactory());
        // boost::any keeps the exact static type, so the pointer is cast to its base first; a cast
        // back to the base pointer would fail on a stored FloatParamMemory pointer.
        dsp_.SetValueForKey("Width", boost::any(static_cast<Controller::KVCObject*>(&width_)));
        canvas_.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp_)));
        canvas_.SetResourceArchive(archive_.archive);
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, UI::Rect(0, 199, 0, 99), 1, kBackground);
        main_ = std::make_unique<UI::Window>(&frame(), nullptr, "Main");
        main_->SetBounds(0, 0, 200, 100);
        loaded_ = main_->LoadLayout("Fields");
    }
    ~EditEntry() override
    {
        // The window belongs to the host's frame and therefore goes before the host.
        main_.reset();
        host_.reset();
        Win::PumpMessages();
        Win::ResetInputState();
    }

    UI::Frame& frame() { return *host_->GetFrame(); }
    // A window of the layout; null when the layout did not load or has no such window.
    template <typename W>
    W* Find(const char* name) const
    {
        // Also null when the window exists but is not a W, so callers assert on the result before
        // using it.
        return loaded_ ? dynamic_cast<W*>(main_->FindChild(name)) : nullptr;
    }
    void PostKey(uint32_t message, Win::WPARAM key, Win::LPARAM lParam = 0)
    {
        Win::PostMessageW(host_->GetNativeHandle(), message, key, lParam);
    }
    static void Type(const std::u16string& units)
    {
        // Sent one UTF-16 unit at a time without naming a window; the units wait in the queue
        // until an entry reads them.
        for (const char16_t unit : units)
            Box::PostKeyboardInput(Win::WM_CHAR, unit, 0);
    }
    uint32_t Presented(int32_t x, int32_t y) const
    {
        const UI::Native::DIBSection* image = host_->GetPresentedImage();
        // The alpha byte is forced so that pixels compare with opaque constants. Coordinates are
        // not checked and must lie inside the image.
        return image->pixels[y * image->stride + x] | 0xFF000000u;
    }

    // Declared ahead of settings_, which is built from it; host_ in turn comes after the canvas
    // and the settings it is opened with.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/EditEntry", registry_};
    TestSupport::MemoryArchive archive_{
        {{"UI/Layouts/Fields.layout",
          "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
          "<NewChild Name=\"Gain\" Type=\"SimpleEdit\" X=\"20\" Y=\"30\" Width=\"80\" Height=\"20\" />"
          "<NewChild Name=\"Width\" Type=\"ScrubText\" X=\"120\" Y=\"30\" Width=\"60\" Height=\"14\">"
          "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Width\" />"
          "<Property Name=\"Color\" Type=\"Color\" Value=\"FFFFFF\" />"
          "</NewChild>"
          "</QxCanvasLayout-1>\n"}}};
    UI::Canvas canvas_{"UI/Layouts"};
    Controller::KeyValueCodingMap dsp_;
    Controller::FloatParamMemory width_{50.0f, value_range<float>(0.0f, 100.0f)};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    std::unique_ptr<UI::Window> main_;
    bool loaded_ = false;
};

TEST_F(EditEntry, KeypadEnterRunsTheEntryAndTheFieldShowsTheClampedText)
{
    auto* edit = Find<UI::SimpleEdit>("Gain");
    ASSERT_NE(edit, nullptr);
    edit->minimum = 0.0f;
    edit->maximum = 10.0f;
    edit->SetText("5");
    int committed = 0;
    edit->editCommitted.Connect(*main_, [&committed] { ++committed; });
    frame().SetFocusWindow(edit);

    // Return alone is not the field's key; keypad Enter opens the entry, which takes the typing.
    PostKey(Win::WM_KEYDOWN, Box::VK_RETURN);
    PostKey(Win::WM_KEYUP, Box::VK_RETURN);
    Win::PumpMessages();
    EXPECT_EQ(committed, 0);
    // Bit 24 of lParam is the extended-key flag, which tells keypad Enter from Return, as both
    // arrive as VK_RETURN.
    PostKey(Win::WM_KEYDOWN, Box::VK_RETURN, Win::LPARAM{1} << 24);
    // Queued before the pump: the key opens the entry, whose loop then consumes the characters and
    // the Return. 12.34 is clamped to the maximum of 10 and written as 10.0.
    Type(u"12.34");
    Box::PostKeyboardInput(Win::WM_KEYDOWN, Box::VK_RETURN, 0);
    Win::PumpMessages();

    EXPECT_EQ(committed, 1);
    EXPECT_EQ(edit->GetText(), String("10.0"));
    EXPECT_EQ(edit->GetValue(), 10.0f);
    EXPECT_EQ(edit->GetTextChild()->GetText(), String("10.0"));
    // The entry opened over the field's centre, as wide as the field.
    const UI::Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(&frame());
    const Win::RECT popup = UI::Native::GetLastInlineEditView().rect;
    // The field covers x 20 to 100 and y 30 to 50 in the frame, which puts its centre row at 40.
    EXPECT_EQ(popup.left, origin.x + 20);
    EXPECT_EQ(popup.right, origin.x + 100);
    EXPECT_EQ((popup.top + popup.bottom) / 2, origin.y + 40);

    // The field paints white inside its black outline, the text on it.
    frame().Paint(true);
    Win::PumpMessages();
    // (20, 30) is the corner of the field's outline, (21, 31) the first pixel inside it and (10,
    // 10) lies outside the field.
    EXPECT_EQ(Presented(20, 30), 0xFF000000u);
    EXPECT_EQ(Presented(21, 31), 0xFFFFFFFFu);
    EXPECT_EQ(Presented(10, 10), kBackground);
}

TEST_F(EditEntry, AFieldClosedWhileItsEntryIsOpenIsLeftAlone)
{
    UI::Window* edit = Find<UI::Window>("Gain");
    ASSERT_NE(edit, nullptr);
    // The entry's loop dispatches the host's messages; one of them deletes the field.
    host_->SetMessageHandler(
        [&edit](Win::HWND, uint32_t, Win::WPARAM, Win::LPARAM) -> Win::LRESULT {
            delete std::exchange(edit, nullptr);
            return 0;
        },
        {Win::WM_USER});
    // The deletion is queued ahead of the typing, so the field is gone when the entry is accepted.
    // EditInline then comes back to a deleted object and must not store the 7.
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_USER, 0, 0);
    Type(u"7");
    Box::PostKeyboardInput(Win::WM_KEYDOWN, Box::VK_RETURN, 0);
    static_cast<UI::Edit*>(edit)->EditInline();
    EXPECT_EQ(edit, nullptr);
    EXPECT_EQ(Find<UI::Window>("Gain"), nullptr);
}

TEST_F(EditEntry, APostedDragScrubsTheTextBoundByItsLayout)
{
    auto* scrub = Find<UI::ScrubText>("Width");
    ASSERT_NE(scrub, nullptr);
    EXPECT_EQ(scrub->GetParam(), &width_) << "bound by its layout's key path";
    EXPECT_EQ(scrub->GetShownText(), String("50.0"));

    // 20 pixels right and 5 up at 1 per pixel (a range of 101 values).
    const auto at = [](int32_t x, int32_t y) { return Win::MAKELPARAM(120 + x, 30 + y); };
    // The press is at (10, 7) within the text and the release at (30, 2). Right and up both add,
    // so 50 + 20 + 5 = 75.
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, at(10, 7));
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_MOUSEMOVE, Win::MK_LBUTTON, at(20, 5));
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_MOUSEMOVE, Win::MK_LBUTTON, at(30, 2));
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_LBUTTONUP, 0, at(30, 2));
    Win::PumpMessages();
    EXPECT_FLOAT_EQ(width_.GetValue(), 75.0f);
    EXPECT_EQ(scrub->GetShownText(), String("75.0"));
    // The button release has to give the capture back, or later mouse input would keep going to
    // the scrub text.
    EXPECT_EQ(frame().GetInput().GetCaptureWindow(), nullptr);

    // The new text is what the window shows: white ink inside the scrub text, none beside it.
    frame().Paint(true);
    Win::PumpMessages();
    bool ink = false;
    // One differing pixel in the 60 by 14 area is enough, so the shapes of the digits do not
    // matter.
    for (int32_t x = 120; x < 180; ++x)
        for (int32_t y = 30; y < 44; ++y)
            ink = ink || Presented(x, y) != kBackground;
    EXPECT_TRUE(ink);
    EXPECT_EQ(Presented(185, 36), kBackground);
}

}  // namespace
