#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/MemoryArchive.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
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
        UI::RegisterLayoutWidgetTypes(canvas_.GetWindowFactory());
        canvas_.SetResourceArchive(archive_.archive);
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, UI::Rect(0, 199, 0, 99), 1, kBackground);
    }
    ~EditEntry() override
    {
        host_.reset();
        Win::PumpMessages();
        Win::ResetInputState();
    }

    UI::Frame& frame() { return *host_->GetFrame(); }
    void PostKey(uint32_t message, Win::WPARAM key, Win::LPARAM lParam = 0)
    {
        Win::PostMessageW(host_->GetNativeHandle(), message, key, lParam);
    }
    static void Type(const std::u16string& units)
    {
        for (const char16_t unit : units)
            Box::PostKeyboardInput(Win::WM_CHAR, unit, 0);
    }
    uint32_t Presented(int32_t x, int32_t y) const
    {
        const UI::Native::DIBSection* image = host_->GetPresentedImage();
        return image->pixels[y * image->stride + x] | 0xFF000000u;
    }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/EditEntry", registry_};
    TestSupport::MemoryArchive archive_{
        {{"UI/Layouts/Fields.layout",
          "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
          "<NewChild Name=\"Gain\" Type=\"SimpleEdit\" X=\"20\" Y=\"30\" Width=\"80\" Height=\"20\" />"
          "</QxCanvasLayout-1>\n"}}};
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
};

TEST_F(EditEntry, KeypadEnterRunsTheEntryAndTheFieldShowsTheClampedText)
{
    UI::Window main(&frame(), nullptr, "Main");
    main.SetBounds(0, 0, 200, 100);
    ASSERT_TRUE(main.LoadLayout("Fields"));
    auto* edit = dynamic_cast<UI::SimpleEdit*>(main.FindChild("Gain"));
    ASSERT_NE(edit, nullptr);
    edit->minimum = 0.0f;
    edit->maximum = 10.0f;
    edit->SetText("5");
    int committed = 0;
    edit->editCommitted.Connect(main, [&committed] { ++committed; });
    frame().SetFocusWindow(edit);

    // Return alone is not the field's key; keypad Enter opens the entry, which takes the typing.
    PostKey(Win::WM_KEYDOWN, Box::VK_RETURN);
    PostKey(Win::WM_KEYUP, Box::VK_RETURN);
    Win::PumpMessages();
    EXPECT_EQ(committed, 0);
    PostKey(Win::WM_KEYDOWN, Box::VK_RETURN, Win::LPARAM{1} << 24);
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
    EXPECT_EQ(popup.left, origin.x + 20);
    EXPECT_EQ(popup.right, origin.x + 100);
    EXPECT_EQ((popup.top + popup.bottom) / 2, origin.y + 40);

    // The field paints white inside its black outline, the text on it.
    frame().Paint(true);
    Win::PumpMessages();
    EXPECT_EQ(Presented(20, 30), 0xFF000000u);
    EXPECT_EQ(Presented(21, 31), 0xFFFFFFFFu);
    EXPECT_EQ(Presented(10, 10), kBackground);
}

}  // namespace
