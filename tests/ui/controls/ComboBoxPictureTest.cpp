/*
 * Opens an editor window from a layout and checks that a press on a combo box brings up its list
 * as a second native window, that choosing a row writes the enum parameter, and that the caption
 * follows. Editor prepares the canvas, archive and parameter and loads the layout; one fixture
 * places it in a popup host window and posts messages, the other in an X11 parent and sends
 * events. Rows are 20 units high, so a point's height in the list divided by 20 is the index
 * chosen.
 */
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/MemoryArchive.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleComboBox.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/Text.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Frame.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"

// The combo box as the product reaches it: made by a layout, bound by key path to an enum
// parameter, its list opened by posted (or, under X, sent) clicks in a native window of its own.
namespace {

using UI::Point;
using UI::Rect;

constexpr uint32_t kBackground = 0xFF203040u;
constexpr uint32_t kBorder = 0xFF888888u;
constexpr uint32_t kListFill = 0xFF222222u;

std::string Property(const char* name, const char* type, const std::string& value)
{
    return std::string("<Property Name=\"") + name + "\" Type=\"" + type + "\" Value=\"" + value + "\" />";
}

// A box at (x, y), 120 x 20, bound to dsp.Mode.
std::string ModeBox(const char* name, int32_t x, int32_t y)
{
    return std::string("<NewChild Name=\"") + name + "\" Type=\"SimpleComboBox\" X=\"" + std::to_string(x) + "\" Y=\"" +
           std::to_string(y) + "\" Width=\"120\" Height=\"20\">" +
           Property("Controller Key Path", "KeyPath", "dsp.Mode") + Property("UndoPrefix", "String", "Mode") +
           Property("Label Text", "String", "Mode") + "</NewChild>";
}

std::string Document(const std::string& body)
{
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n" + body + "</QxCanvasLayout-1>\n";
}

// The bright pixels of a rectangle of a window's pixels: where a text was drawn.
int CountBright(const std::vector<uint32_t>& pixels, int32_t stride, const Rect& rect)
{
    // Looks at the green channel alone: above 0x90 counts as bright. The border and highlight have
    // 0x88 there and the two fills less, so they add nothing and the count comes from text. Both
    // ends of the rectangle are included and have to lie inside the pixels.
    int bright = 0;
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
        for (int32_t x = rect.x1; x <= rect.x2; ++x)
            bright += ((pixels[y * stride + x] >> 8) & 0xFF) > 0x90 ? 1 : 0;
    return bright;
}

// The canvas with the layout catalogue, an archive of the layout, font 0 and dsp.Mode.
struct Editor {
    // The layout is wrapped and stored before the body runs; the body then adds what loading looks
    // up: the widget types, the archive, font 0 and the key path's root.
    explicit Editor(const std::string& layout) : archive{{{"UI/Layouts/Modes.layout", Document(layout)}}}
    {
        Win::ResetInputState();
        UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
        canvas.SetResourceArchive(archive.archive);
        canvas.CreateFont(0, UI::FontDescription("Arial", 13.0f));
        dsp.SetValueForKey("Mode", boost::any(static_cast<Controller::KVCObject*>(&mode)));
        canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
    }
    // Sets root even when it returns null, which happens if the layout does not load or the name
    // does not lead to a combo box.
    UI::SimpleComboBox* Load(UI::Frame& frame, const char* name)
    {
        root = new UI::Window(&frame, nullptr, "Main");
        frame.SetRootWindow(root);
        if (!root->LoadLayout("Modes"))
            return nullptr;
        return dynamic_cast<UI::SimpleComboBox*>(root->FindChild(name));
    }

    TestSupport::MemoryArchive archive;
    UI::Canvas canvas{"UI/Layouts"};
    Controller::KeyValueCodingMap dsp;
    Controller::EnumParamMemory mode{0u, {"Stereo", "Mono", "Wide", "Mid", "Side"}};
    UI::Window* root = nullptr;
};

class ComboBoxPicture : public ::testing::Test {
protected:
    ComboBoxPicture()
    {
        host_ = TestSupport::OpenPopupHostWindow(editor_.canvas, settings_, Rect(0, 299, 0, 199), 1, kBackground);
        box_ = editor_.Load(*host_->GetFrame(), "Mode ComboBox");
        Win::PumpMessages();
    }
    ~ComboBoxPicture() override
    {
        // Closes the native window while the editor's canvas and parameter still exist.
        host_.reset();
        Win::PumpMessages();
    }
    // Moves the cursor, posts and pumps, so the effect is there on return. The editor sits at the
    // screen's origin, so the same numbers serve as screen and window coordinates.
    void Post(uint32_t message, Win::WPARAM wParam, int32_t x, int32_t y)
    {
        Win::SetCursorPos(x, y);
        Win::PostMessageW(host_->GetNativeHandle(), message, wParam, Win::MAKELPARAM(x, y));
        Win::PumpMessages();
    }
    static std::vector<uint32_t> Pixels(const UI::Native::DIBSection& image)
    {
        return std::vector<uint32_t>(image.pixels, image.pixels + image.stride * image.height);
    }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/ComboBoxPicture", registry_};
    Editor editor_{ModeBox("Mode ComboBox", 60, 30) +
                   "<NewChild Name=\"Gain\" Type=\"SimpleEdit\" X=\"60\" Y=\"160\" Width=\"80\" Height=\"20\" />"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    UI::SimpleComboBox* box_ = nullptr;
};

TEST_F(ComboBoxPicture, APostedClickOpensTheListAndADragIntoItChoosesAndWritesTheParameter)
{
    ASSERT_NE(box_, nullptr);
    EXPECT_EQ(box_->GetParam(), &editor_.mode) << "bound by its layout's key path";
    EXPECT_EQ(box_->GetDisplayedName(), String("Stereo"));
    std::vector<String> undo;
    box_->GetUndoTextSignal().Connect(*editor_.root, [&undo](String& text) { undo.push_back(text); });
    const UI::Native::DIBSection* shown = host_->GetPresentedImage();
    ASSERT_NE(shown, nullptr);
    const std::vector<uint32_t> before = Pixels(*shown);
    EXPECT_EQ(before[30 * shown->stride + 60] | 0xFF000000u, kBorder);
    EXPECT_GT(CountBright(before, shown->stride, Rect(62, 120, 32, 48)), 10) << "the caption";
    EXPECT_GT(CountBright(before, shown->stride, Rect(10, 56, 32, 48)), 10) << "the label left of the box";

    // The press opens the list 21 pixels below the box's top, in a host window of its own whose
    // frame is rooted in the scroll view; the editor's caption stays active.
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, 70, 40);
    UI::ComboBoxPopup& popup = *box_->GetPopup();
    ASSERT_TRUE(popup.IsOpen());
    UI::Native::HostWindow& list = *box_->GetPopupHostWindow();
    ASSERT_NE(list.GetNativeHandle(), nullptr);
    EXPECT_EQ(list.GetFrame()->GetRootWindow(), box_->GetPopupScrollView());
    // Left and width are the box's own; the top is 30 + 21 = 51 and the bottom 51 + 100 - 1 = 150,
    // as the ends are inclusive.
    EXPECT_EQ(list.GetWindowRect(), Rect(60, 179, 51, 150)) << "5 rows of 20";
    EXPECT_TRUE(Win::IsCaptionActive(host_->GetNativeHandle()));
    EXPECT_TRUE(Win::IsCaptionActive(list.GetNativeHandle()));
    auto* listWindow = static_cast<UI::Native::HostWindowWindows*>(&list);
    ASSERT_NE(listWindow->GetPresentedImage(), nullptr);
    const UI::Native::DIBSection& drawn = *listWindow->GetPresentedImage();
    const std::vector<uint32_t> open = Pixels(drawn);
    EXPECT_EQ(open[0] | 0xFF000000u, kBorder);
    // Height 10 falls into row 0, the current value; height 30 below falls into row 1, which has
    // the plain fill, at a place to the right of its name.
    EXPECT_EQ(open[10 * drawn.stride + 2] | 0xFF000000u, kBorder) << "the highlighted selection";
    EXPECT_EQ(open[30 * drawn.stride + 110] | 0xFF000000u, kListFill);
    EXPECT_GT(CountBright(open, drawn.stride, Rect(4, 100, 42, 58)), 10) << "the third row's name";
    EXPECT_EQ(
        listWindow->WritePresentedImage((TestSupport::PictureFolder() / "ComboBoxPopupPicture.png").string().c_str()),
        std::nullopt);

    // Dragged into the third row (44 pixels into the list) and released there.
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, 70, 51 + 30);
    // The messages still go to the editor's window, which took the press, with points in its
    // coordinates. Height 30 in the list is row 1, height 44 is row 2.
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, 70, 51 + 44);
    EXPECT_EQ(popup.GetHoverIndex(), 2u) << "the highlight follows the drag";
    Post(Win::WM_LBUTTONUP, 0, 70, 51 + 44);
    EXPECT_EQ(editor_.mode.GetValue(), 2u);
    EXPECT_EQ(undo, std::vector<String>{"Mode: Wide"});
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(list.GetNativeHandle(), nullptr) << "the list's window closed";

    const std::vector<uint32_t> after = Pixels(*host_->GetPresentedImage());
    EXPECT_NE(after, before) << "the caption changed";

    // Keypad Enter on the edit field runs the inline entry, which takes the typing; the field
    // shows the text clamped to its range.
    auto* edit = dynamic_cast<UI::SimpleEdit*>(editor_.root->FindChild("Gain"));
    ASSERT_NE(edit, nullptr);
    edit->minimum = 0.0f;
    edit->maximum = 10.0f;
    edit->SetText("5");
    host_->GetFrame()->SetFocusWindow(edit);
    // Bit 24 of the key message marks an extended key, which tells the keypad's Enter from the
    // main one. The typing is queued before the pump: this key opens the entry, the characters
    // fill it and the plain Enter after them ends it.
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, Win::LPARAM{1} << 24);
    for (const char16_t unit : std::u16string(u"12.34"))
        Win::EditBox::PostKeyboardInput(Win::WM_CHAR, unit, 0);
    Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, 0);
    Win::PumpMessages();
    // 12.34 lies above the maximum of 10, so the field ends up with 10.0; the text child is what
    // shows it.
    EXPECT_EQ(edit->GetText(), String("10.0"));
    EXPECT_EQ(edit->GetTextChild()->GetText(), String("10.0"));
    host_->GetFrame()->Paint(true);
    Win::PumpMessages();
    EXPECT_EQ(host_->GetPresentedImage()->pixels[161 * host_->GetPresentedImage()->stride + 120] | 0xFF000000u,
              0xFFFFFFFFu)
        << "the field's white inside";
    EXPECT_EQ(host_->WritePresentedImage((TestSupport::PictureFolder() / "ComboBoxPicture.png").string().c_str()),
              std::nullopt);
}

// At the canvas's display scale 2 the list opens below the box where the display shows it, twice
// the list's size in pixels; a drag into its third row, in the display's pixels, chooses that row.
TEST_F(ComboBoxPicture, AtScaleTwoTheListOpensBelowTheBoxAtTwiceItsSizeAndADragChooses)
{
    ASSERT_NE(box_, nullptr);
    // Set after the editor has opened: the frame keeps its 300 x 200 units, and the points posted
    // from here on are pixels, twice the units.
    editor_.canvas.SetDisplayScale(2.0f);
    Win::PumpMessages();
    ASSERT_EQ(host_->GetFrame()->GetRect(), Rect(0, 299, 0, 199)) << "the editor keeps its size in its units";

    // (70, 40) of the frame; the list below the box's (60, 30), 21 units down.
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, 140, 80);
    UI::ComboBoxPopup& popup = *box_->GetPopup();
    ASSERT_TRUE(popup.IsOpen());
    UI::Native::HostWindow& list = *box_->GetPopupHostWindow();
    // The left edge is 60 x 2 = 120 and the top (30 + 21) x 2 = 102; with 240 x 200 pixels the
    // inclusive ends are 359 and 301.
    EXPECT_EQ(list.GetWindowRect(), Rect(120, 359, 102, 301)) << "120 x 100 at scale 2";
    EXPECT_EQ(list.GetFrame()->GetRect(), Rect(0, 119, 0, 99));
    auto* listWindow = static_cast<UI::Native::HostWindowWindows*>(&list);
    ASSERT_NE(listWindow->GetPresentedImage(), nullptr);
    EXPECT_EQ(listWindow->GetPresentedImage()->width, 240);
    EXPECT_EQ(
        listWindow->WritePresentedImage((TestSupport::PictureFolder() / "ComboBoxPopupPicture2x.png").string().c_str()),
        std::nullopt);

    // The third row is 40 to 59 units into the list: 88 pixels.
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, 140, 102 + 60);
    // 60 pixels are 30 units, still row 1; 88 pixels are 44 units, row 2.
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, 140, 102 + 88);
    EXPECT_EQ(popup.GetHoverIndex(), 2u);
    Post(Win::WM_LBUTTONUP, 0, 140, 102 + 88);
    EXPECT_EQ(editor_.mode.GetValue(), 2u);
    EXPECT_FALSE(popup.IsOpen());
}

// The same editor inside an X11 parent: the second client's clicks open the list as an X window
// of its own, below the box or, near the screen's bottom, above it; a click on a row chooses.
class X11ComboBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!parent_.Open(300, 1024))
            GTEST_SKIP() << "no X display";
        // The list opens above or below depending on the room left on the screen, so the screen is
        // given a fixed size of 1280 x 1024.
        Win::SetMonitors({{Win::RECT{0, 0, 1280, 1024}, Win::RECT{0, 0, 1280, 1024}}});
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&editor_.canvas, "Main", nullptr, nullptr)));
        host_->GetFrame()->SetBackground(kBackground, true);
        host_->GetFrame()->SetPaintEnabled(true);
        top_ = editor_.Load(*host_->GetFrame(), "Top ComboBox");
        bottom_ = dynamic_cast<UI::SimpleComboBox*>(editor_.root->FindChild("Bottom ComboBox"));
        ASSERT_NE(top_, nullptr);
        ASSERT_NE(bottom_, nullptr);
        host_->OpenAt(parent_.Handle(), nullptr, "Editor", Rect(0, 299, 0, 1023), true, UI::Native::HostWindowOptions(),
                      false);
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        TestSupport::SettleX11(2);
    }
    void TearDown() override
    {
        // Runs after a skipped SetUp as well, when there is no host window to reset. The monitor
        // list is shared by the process and is emptied for later tests.
        host_.reset();
        Win::PumpMessages();
        Win::SetMonitors({});
    }
    Win::POINT Origin(Win::HWND window) const
    {
        Win::POINT origin{0, 0};
        Win::ClientToScreen(window, &origin);
        return origin;
    }
    void Click(X11Client::WindowId window, Win::HWND handle, int32_t x, int32_t y) const
    {
        // The X event carries the point twice, relative to the window and relative to the screen,
        // and the cursor is set to the same screen point. Waiting after the press lets a list open
        // before the release arrives.
        const Win::POINT origin = Origin(handle);
        Win::SetCursorPos(origin.x + x, origin.y + y);
        X11Client::SendButton(window, true, 1, x, y, origin.x + x, origin.y + y);
        TestSupport::SettleX11(2);
        X11Client::SendButton(window, false, 1, x, y, origin.x + x, origin.y + y);
        TestSupport::SettleX11(2);
    }
    int Caption(const UI::Window& box) const
    {
        const Point p = box.GetFramePosition();
        // Captures the full width of 300 from the top down to the box's last row, so the stride is
        // 300 and the box's own coordinates can be used as they are. The counted area stops at 110
        // of 120 to leave out the right end.
        const std::vector<uint32_t> pixels = X11Client::Capture(x_, 300, p.y + 20);
        return CountBright(pixels, 300, Rect(p.x + 2, p.x + 110, p.y + 2, p.y + 18));
    }

    TestSupport::X11Parent parent_;
    Editor editor_{ModeBox("Top ComboBox", 60, 30) + ModeBox("Bottom ComboBox", 60, 990)};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    UI::SimpleComboBox* top_ = nullptr;
    UI::SimpleComboBox* bottom_ = nullptr;
    X11Client::WindowId x_ = 0;
};

TEST_F(X11ComboBox, ASentClickMapsTheListBelowTheBoxAndAClickOnARowChangesTheCaption)
{
    const int stereo = Caption(*top_);
    EXPECT_GT(stereo, 10);
    Click(x_, host_->GetNativeHandle(), 70, 40);
    ASSERT_TRUE(top_->GetPopup()->IsOpen());
    UI::Native::HostWindow& list = *top_->GetPopupHostWindow();
    const X11Client::WindowId listX = Win::X11WindowOf(list.GetNativeHandle());
    ASSERT_NE(listX, 0u);
    X11Client::Attributes attributes;
    ASSERT_TRUE(X11Client::Query(listX, attributes));
    EXPECT_TRUE(attributes.viewable);
    EXPECT_EQ(attributes.height, 100);
    EXPECT_NE(attributes.parent, x_) << "a window of its own, not a child of the editor";
    const Win::POINT at = Origin(list.GetNativeHandle());
    // The origins are screen positions, so the editor's own is added to the box's 30 and the 21
    // down to the list.
    EXPECT_EQ(at.y, Origin(host_->GetNativeHandle()).y + 30 + 21) << "below the box";
    EXPECT_EQ(X11Client::PixelAt(listX, 0, 0) | 0xFF000000u, kBorder);

    // The fourth row ("Mid").
    Click(listX, list.GetNativeHandle(), 20, 70);
    // Height 70 in the list is row 3, since 70 / 20 = 3 in whole numbers.
    EXPECT_EQ(editor_.mode.GetValue(), 3u);
    EXPECT_FALSE(top_->GetPopup()->IsOpen());
    EXPECT_NE(Caption(*top_), stereo) << "the caption read back from the server changed";

    // Near the screen's bottom the list opens above the box.
    Click(x_, host_->GetNativeHandle(), 70, 1000);
    ASSERT_TRUE(bottom_->GetPopup()->IsOpen());
    const Win::POINT above = Origin(bottom_->GetPopupHostWindow()->GetNativeHandle());
    // Counted from the editor's top, a list below the box would run from 1011 to 1110, past the
    // screen's 1024 rows. Above, it starts at 891 and ends at 990, the box's first row.
    EXPECT_EQ(above.y, Origin(host_->GetNativeHandle()).y + 990 + 21 - 100 - 20);
    const X11Client::WindowId aboveX = Win::X11WindowOf(bottom_->GetPopupHostWindow()->GetNativeHandle());
    ASSERT_TRUE(X11Client::Query(aboveX, attributes));
    EXPECT_TRUE(attributes.viewable);
    Click(aboveX, bottom_->GetPopupHostWindow()->GetNativeHandle(), 20, 10);
    // Both boxes are bound to one parameter, so the lower list replaces the choice made in the
    // upper: height 10 is row 0, Stereo.
    EXPECT_EQ(editor_.mode.GetValue(), 0u);
}

}  // namespace
