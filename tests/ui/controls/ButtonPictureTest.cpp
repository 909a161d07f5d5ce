/*
 * Drives real buttons through posted window messages and checks both their effects and the pixels
 * the host window presents. The fixture registers the widget types, publishes a parameter under
 * the key path that the layout names, and opens a host window on the canvas. The test then loads
 * the layout, queues mouse and key messages, and pumps them in one go. Results are read from the
 * command spy, the bound parameter, the undo texts and the presented image, which is also written
 * out as a PNG. Nothing posted takes effect until the messages are pumped.
 */
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/support/CommandSpy.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/MemoryArchive.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Button.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"

namespace {

using UI::Rect;

// Colours are 0xAARRGGBB. The two face colours repeat "Color Fill On" and "Color Fill Off" of the
// OK button in the layout below, so change them together.
constexpr uint32_t kBackground = 0xFF13161Au;
constexpr uint32_t kHeldFace = 0xFF3060C0u;
constexpr uint32_t kReleasedFace = 0xFFA0A4A8u;

std::string Document(const std::string& body)
{
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n" + body + "</QxCanvasLayout-1>\n";
}

std::string Property(const char* name, const char* type, const std::string& value)
{
    return std::string("<Property Name=\"") + name + "\" Type=\"" + type + "\" Value=\"" + value + "\" />";
}

// Turns a point relative to a window into the lParam of a mouse message. MAKELPARAM packs x into
// the low word and y into the high word, so both must fit 16 bits.
Win::LPARAM At(const UI::Window& window, int32_t dx, int32_t dy)
{
    const UI::Point p = window.GetFramePosition();
    return Win::MAKELPARAM(p.x + dx, p.y + dy);
}

// A host window whose frame loads a layout of a push button, a simple push button and a simple
// check box bound by key path to a parameter of the canvas's key-value root.
class ButtonPicture : public ::testing::Test {
protected:
    ButtonPicture()
    {
        Win::ResetInputState();
        // Has to precede LoadLayout, which creates the children from the type names in the layout.
        UI::RegisterLayoutWidgetTypes(canvas_.GetWindowFactory());
        // boost::any remembers the exact static type it was given, so the casts to the base
        // pointers decide which any_cast can read the value back. Solo goes into dsp_ and dsp_
        // goes under the canvas, which together make the path "dsp.Solo".
        dsp_.SetValueForKey("Solo", boost::any(static_cast<Controller::KVCObject*>(&solo_)));
        canvas_.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp_)));
        canvas_.SetResourceArchive(archive_.archive);
        // Rect takes x1, x2, y1, y2 with inclusive ends, so 0..239 by 0..139 is the 240 by 140
        // area that the test gives its main window.
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 239, 0, 139), 1, kBackground);
    }
    ~ButtonPicture() override
    {
        // The host goes first, and the messages left in the queue are then drained while the
        // canvas and the other members still exist.
        host_.reset();
        Win::PumpMessages();
    }

    UI::Frame& frame() { return *host_->GetFrame(); }
    void Post(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
    {
        Win::PostMessageW(host_->GetNativeHandle(), message, wParam, lParam);
    }
    uint32_t Presented(int32_t x, int32_t y) const
    {
        const UI::Native::DIBSection* image = host_->GetPresentedImage();
        // Rows are stride elements apart, which need not equal the width. The top byte is forced
        // to 0xFF so that a result compares equal to an opaque colour whatever alpha the image
        // stores.
        return image->pixels[y * image->stride + x] | 0xFF000000u;
    }
    uint32_t PresentedIn(const UI::Window& window, int32_t dx, int32_t dy) const
    {
        const UI::Point p = window.GetFramePosition();
        return Presented(p.x + dx, p.y + dy);
    }

    // Members are built in this order and destroyed in reverse: settings_ needs registry_, spy_
    // needs canvas_, and host_ comes last because it is opened on the canvas.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/ButtonPicture", registry_};
    // The entry name joins the canvas's "UI/Layouts" with the "Buttons" passed to LoadLayout.
    // Colours are written as RRGGBB without alpha, and the test expects them opaque.
    TestSupport::MemoryArchive archive_{
        {{"UI/Layouts/Buttons.layout",
          Document("<NewChild Name=\"Play\" Type=\"PushButton\" X=\"20\" Y=\"40\" Width=\"90\" Height=\"24\">" +
                   Property("Caption Text", "String", "Play") + Property("Label Text", "String", "Transport") +
                   Property("Fill Color", "Color", "304050") + Property("Border Color", "Color", "C0C8D0") +
                   Property("Label Color", "Color", "E0E4E8") + Property("CommandID", "CommandID", "Spy.Play") +
                   Property("UndoPrefix", "String", "Play") +
                   "</NewChild>"
                   "<NewChild Name=\"OK\" Type=\"SimplePushButton\" X=\"130\" Y=\"40\" Width=\"90\" "
                   "Height=\"24\">" +
                   Property("Caption Text", "String", "OK") + Property("Color Fill On", "Color", "3060C0") +
                   Property("Color Fill Off", "Color", "A0A4A8") +
                   "</NewChild>"
                   "<NewChild Name=\"Solo\" Type=\"SimpleCheckBox\" X=\"20\" Y=\"90\">" +
                   Property("Label", "String", "Solo") + Property("Color", "Color", "FFFFFF") +
                   Property("Controller Key Path", "KeyPath", "dsp.Solo") + Property("UndoPrefix", "String", "Solo") +
                   "</NewChild>")}}};
    UI::Canvas canvas_{"UI/Layouts"};
    Controller::KeyValueCodingMap dsp_;
    Controller::BoolParamMemory solo_{false};
    TestSupport::CommandSpy spy_{canvas_, "Spy.Play"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
};

TEST_F(ButtonPicture, PostedInputPressesTheButtonsAndChecksTheBox)
{
    UI::Window main(&frame(), nullptr, "Main");
    main.SetBounds(0, 0, 240, 140);
    ASSERT_TRUE(main.LoadLayout("Buttons"));
    // dynamic_cast gives null both for a missing child and for one of another type, so the
    // assertions below catch either before the pointers are used.
    auto* play = dynamic_cast<UI::PushButton*>(main.FindChild("Play"));
    auto* ok = dynamic_cast<UI::SimplePushButton*>(main.FindChild("OK"));
    auto* solo = dynamic_cast<UI::SimpleCheckBox*>(main.FindChild("Solo"));
    ASSERT_NE(play, nullptr);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(solo, nullptr);
    EXPECT_EQ(solo->GetParam(), &solo_) << "bound by its layout's key path";
    std::vector<std::string> undo;
    // The simple push button is left out, so the list holds texts from these two controls only.
    for (UI::Window* window : {static_cast<UI::Window*>(play), static_cast<UI::Window*>(solo)})
        window->GetUndoTextSignal().Connect(main, [&undo](String& text) { undo.push_back(text.CString()); });

    // A click on the push button, keypad Enter on it (it took the focus), a click on the check box.
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, At(*play, 10, 10));
    Post(Win::WM_LBUTTONUP, 0, At(*play, 10, 10));
    // Bit 24 of a key message's lParam is the extended-key flag. It tells keypad Enter from the
    // main Return key, as both arrive as VK_RETURN.
    Post(Win::WM_KEYDOWN, Win::VK_RETURN, Win::LPARAM{1} << 24);
    Post(Win::WM_KEYUP, Win::VK_RETURN, Win::LPARAM{1} << 24);
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, At(*solo, 4, 4));
    Post(Win::WM_LBUTTONUP, 0, At(*solo, 4, 4));
    // The simple push button held down for the picture.
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, At(*ok, 20, 10));
    // PostMessageW only queues, so all seven messages are handled here, in order. The last has no
    // matching release, which leaves the OK button held.
    Win::PumpMessages();

    // One command comes from the mouse click and one from the Enter key.
    EXPECT_EQ(spy_.names, (std::vector<std::string>{"Spy.Play", "Spy.Play"}));
    EXPECT_EQ(spy_.senders.front(), play);
    EXPECT_TRUE(solo_.GetValue());
    // Two activations of the push button leave a single "Play: ", from the mouse release; the key
    // press adds none.
    EXPECT_EQ(undo, (std::vector<std::string>{"Play: ", "Solo: On"}));
    EXPECT_TRUE(ok->HasPressedLook());

    const std::filesystem::path png = TestSupport::PictureFolder() / "buttons.png";
    // An empty optional means the image was written; a value would be the error.
    ASSERT_EQ(host_->WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";

    EXPECT_EQ(Presented(5, 5), kBackground);
    // The push button's border and fill, its label above it.
    EXPECT_EQ(PresentedIn(*play, 0, 0), 0xFFC0C8D0u);
    // Two pixels in from the corner is past the border.
    EXPECT_EQ(PresentedIn(*play, 2, 2), 0xFF304050u);
    ASSERT_NE(play->GetLabel(), nullptr);
    // Rectangle ends are inclusive, so a strict comparison puts the label's last row above the
    // button's first.
    EXPECT_LT(play->GetLabel()->GetFrameRect().y2, play->GetFrameRect().y1);
    // The held simple push button shows its pressed face; the check box its fill.
    EXPECT_EQ(PresentedIn(*ok, 5, 5), kHeldFace);
    // The layout gives the check box no size, so the sample point is taken from its height, half
    // of it along both axes.
    EXPECT_EQ(PresentedIn(*solo, solo->GetHeight() / 2, solo->GetHeight() / 2), 0xFFFFFFFFu);

    // Released, the face goes back.
    Post(Win::WM_LBUTTONUP, 0, At(*ok, 20, 10));
    // A second pump is needed, since the release was posted after the first one had emptied the
    // queue.
    Win::PumpMessages();
    EXPECT_EQ(PresentedIn(*ok, 5, 5), kReleasedFace);
}

}  // namespace
