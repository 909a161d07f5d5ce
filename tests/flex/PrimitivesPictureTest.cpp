/*
 * Draws one PrimitiveRow in a real flex window and compares presented pixels with the places and
 * colours expected of it. Both tests share ExpectRow, which reads pixels through a function, so it
 * does not depend on where they come from. One test posts window messages and reads the headless
 * presenter; the other runs under an X server and acts through a second client. Whether a display
 * backend exists decides which of them is skipped. Input has to be followed by Present or settle
 * before colours or the callback log are checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flex/Color.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/FlexWindow.h"
#include "flex/PrimitiveButton.h"
#include "flex/PrimitiveEditText.h"
#include "flex/PrimitiveImageView.h"
#include "flex/PrimitiveLabel.h"
#include "flex/Typeface.h"
#include "flex/View.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/flex/FlexHostPicture.h"
#include "tests/flex/PrimitiveTestSupport.h"
#include "tests/flex/ViewTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"

// A row of the four primitives in a flex window: a title label, an image view, a button with an
// image and a text, and an edit text. The presented pixels show each one where the layout put it,
// and the button's background follows the pointer and the press.
namespace {

using Brisvel::Color;
using Brisvel::FlexEdge;
using Brisvel::Primitive::Button;
using Brisvel::Primitive::EditText;
using Brisvel::Primitive::ImageView;
using Brisvel::Primitive::Label;
using Rect = Brisvel::View::Rect;

constexpr uint32_t kFrameBackground = 0xFF101418u;
constexpr uint32_t kTitle = 0xFFF0D040u;
constexpr uint32_t kPicture = 0xFF40C070u;
constexpr uint32_t kGlyph = 0xFFE04040u;
// The row sets no background on the button, so these three have to match the colours the button
// uses by itself for its normal, hovered and pressed states. A change of those defaults has to be
// made here too.
constexpr uint32_t kButtonNormal = 0xFF566068u;
constexpr uint32_t kButtonHover = 0xFF6C7882u;
constexpr uint32_t kButtonAccent = 0xFF1BAED8u;
constexpr float kButtonWidth = 110.0f;
constexpr float kButtonHeight = 40.0f;

Color ColorOf(uint32_t argb)
{
    // Takes one byte and scales it to 0 to 1: the red of 0xFFF0D040 is 0xF0, 240 / 255, about
    // 0.94.
    const auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
    return Color{channel(16), channel(8), channel(0), channel(24)};
}

// Whether a pixel is near the colour, for text ink that anti-aliasing softens.
bool Near(uint32_t pixel, uint32_t colour, int tolerance = 40)
{
    for (const int shift : {16, 8, 0}) {
        // The channels are made signed so that a - b can go below zero; as unsigned values a small
        // negative difference would wrap to a huge one. Alpha is not compared.
        const int a = static_cast<int>((pixel >> shift) & 0xFFu);
        const int b = static_cast<int>((colour >> shift) & 0xFFu);
        if (a - b > tolerance || b - a > tolerance)
            return false;
    }
    return true;
}

// The button's callbacks hold this row's address, so a row must stay where it is and live for as
// long as input can reach the button. The members are created by their initialisers before the
// constructor body connects them.
struct PrimitiveRow {
    PrimitiveRow()
    {
        Brisvel::Flex& flex = root->GetFlex();
        flex.SetFlexDirection(Brisvel::FlexDirection::Row);
        flex.SetAlignItems(Brisvel::FlexAlignment::Center);
        flex.SetPadding(FlexEdge::All, 10.0f);

        title->SetText("Width");
        title->SetTextColor(ColorOf(kTitle));
        title->SetTypeface(Brisvel::Typeface(Brisvel::GenericFontFamily::SansSerif, 16.0f));
        picture->SetImage(FlexTestSupport::SolidImage(24, 24, kPicture));
        picture->GetFlex().SetMargin(FlexEdge::Left, 12.0f);

        button->GetFlex().SetWidth(kButtonWidth);
        button->GetFlex().SetHeight(kButtonHeight);
        button->GetFlex().SetMargin(FlexEdge::Left, 12.0f);
        button->GetImpl().text = String("Mono");
        button->SetImage(FlexTestSupport::SolidImage(12, 12, kGlyph), Button::Normal, Button::Inactive);
        button->SetCallbacks(Button::Callbacks{[this] { log.push_back("pressed"); },
                                               [this] { log.push_back("clicked"); },
                                               [this] { log.push_back("released"); }});

        edit->SetText("0.0 dB");
        edit->SetTextColor(Color{1.0f, 1.0f, 1.0f, 1.0f});
        edit->GetFlex().SetMargin(FlexEdge::Left, 12.0f);

        // The children stand from left to right in the order they are inserted. The edit text
        // comes last, so when its text gets wider there is no sibling to its right to push along.
        root->InsertChild(title);
        root->InsertChild(picture);
        root->InsertChild(button);
        root->InsertChild(edit);
    }

    std::shared_ptr<Brisvel::View> root = FlexTestSupport::MakeView<Brisvel::View>(Rect{});
    std::shared_ptr<Label> title = Label::Create(Rect{});
    std::shared_ptr<ImageView> picture = ImageView::CreateAndSetup(Rect{});
    std::shared_ptr<Button> button = Button::Create(Rect{});
    std::shared_ptr<EditText> edit = EditText::Create(Rect{});
    std::vector<std::string> log;
};

// A point of the view in frame coordinates.
UI::Point At(const Brisvel::View& view, float dx, float dy)
{
    const UI::Point p = view.GetBackingWindow()->GetFramePosition();
    return UI::Point(p.x + static_cast<int32_t>(dx), p.y + static_cast<int32_t>(dy));
}

// How many pixels inside the view's frame the test accepts.
int Count(const Brisvel::View& view, const std::function<uint32_t(int32_t, int32_t)>& pixel,
          const std::function<bool(uint32_t)>& match)
{
    const UI::Rect r = view.GetBackingWindow()->GetFrameRect();
    int count = 0;
    // Both loops include x2 and y2, so the last row and column are counted too.
    for (int32_t y = r.y1; y <= r.y2; ++y)
        for (int32_t x = r.x1; x <= r.x2; ++x)
            count += match(pixel(x, y)) ? 1 : 0;
    return count;
}

// The row's pixels as the layout and drawing place them, with the button's background in the
// colour given.
void ExpectRow(const PrimitiveRow& row, uint32_t buttonBackground,
               const std::function<uint32_t(int32_t, int32_t)>& pixel)
{
    EXPECT_EQ(pixel(2, 2), kFrameBackground) << "the padding";
    EXPECT_EQ(row.picture->GetFrame().width, 24.0f);
    const UI::Point picture = At(*row.picture, 12, 12);
    EXPECT_EQ(pixel(picture.x, picture.y), kPicture) << "the image view's centre";
    // Five pixels in from the left edge is still padding, since the text has to start more than 9
    // pixels in, as checked below. The pixel there is plain background and can be compared
    // exactly.
    const UI::Point inButton = At(*row.button, 5, kButtonHeight / 2);
    EXPECT_EQ(pixel(inButton.x, inButton.y), buttonBackground) << "the button's background";
    const UI::Point corner = At(*row.button, 0, 0);
    // Radius 3: the corner pixel is barely touched by the anti-aliased edge.
    EXPECT_TRUE(Near(pixel(corner.x, corner.y), kFrameBackground, 12)) << "the button's rounded corner";
    const UI::Point glyph = At(*row.button->GetImageView(), 6, 6);
    EXPECT_EQ(pixel(glyph.x, glyph.y), kGlyph) << "the button's image";
    const UI::Point button = At(*row.button, 0, 0);
    const UI::Point label = At(*row.button->GetLabel(), 0, 0);
    EXPECT_LT(label.x, glyph.x) << "the text left of the image";
    EXPECT_GT(label.x, button.x + 9) << "inside the padding";
    // Where a glyph puts its ink depends on the font and its smoothing, so the text checks count
    // pixels near the colour instead of naming one. The low limits prove that text was drawn in
    // that colour, not which text it was.
    EXPECT_GT(Count(*row.title, pixel, [](uint32_t p) { return Near(p, kTitle); }), 10) << "the title's ink";
    EXPECT_GT(Count(*row.button->GetLabel(), pixel, [](uint32_t p) { return Near(p, 0xFFEBEBEBu); }), 5)
        << "the button text's ink";
    EXPECT_GT(Count(*row.edit, pixel, [](uint32_t p) { return Near(p, 0xFFFFFFFFu); }), 5) << "the edit text's ink";
}

class PrimitivesPicture : public FlexTestSupport::FlexHostPicture {
protected:
    // The message is queued, not handled at once, so a test has to call Present before it looks at
    // the outcome. MAKELPARAM packs x in the low and y in the high 16 bits, as mouse messages
    // expect.
    void Post(uint32_t message, uint32_t keys, UI::Point at)
    {
        Win::PostMessageW(host_->GetNativeHandle(), message, keys, Win::MAKELPARAM(at.x, at.y));
    }
    std::function<uint32_t(int32_t, int32_t)> Pixels() const
    {
        // The alpha byte is forced to 0xFF so that a pixel can be compared directly with the
        // opaque colour constants.
        return [this](int32_t x, int32_t y) { return Presented(x, y) | 0xFF000000u; };
    }

    PrimitiveRow row_;
};

TEST_F(PrimitivesPicture, TheRowDrawsItsPrimitivesAndTheButtonFollowsHoverAndPress)
{
    if (Win::GetDisplayBackend() != nullptr)
        GTEST_SKIP() << "the headless presenter writes no image under an X display; X11PrimitivesPicture shows it";
    UI::Native::HostWindowOptions options;
    options.popup = true;
    window_ = Brisvel::Window::Create({0, 0, 400, 70}, canvas_, host_, options);
    window_->GetFrame()->SetBackground(kFrameBackground, true);
    window_->SetRootView(row_.root);
    Present();
    ExpectRow(row_, kButtonNormal, Pixels());
    Write("flex_primitives_normal.png");

    // The point is taken after the first Present, when the layout has placed the button, and
    // serves for the steps that follow because the button does not move during them.
    const UI::Point inButton = At(*row_.button, 5, kButtonHeight / 2);
    Post(Win::WM_MOUSEMOVE, 0, inButton);
    Present();
    EXPECT_EQ(Pixels()(inButton.x, inButton.y), kButtonHover);
    Write("flex_primitives_hover.png");

    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, inButton);
    Present();
    EXPECT_EQ(Pixels()(inButton.x, inButton.y), kButtonAccent) << "pressed while hovered";
    EXPECT_EQ(row_.log, std::vector<std::string>{"pressed"});
    Write("flex_primitives_pressed.png");

    // Dragged off the button: pressed, not hovered, shows the normal colour; back on, the accent.
    const UI::Point outside = At(*row_.button, kButtonWidth + 4, kButtonHeight / 2);
    // The point outside is 4 pixels past the button's right edge, within the 12 pixel margin
    // before the edit text, so no other primitive is under the pointer.
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, outside);
    Present();
    EXPECT_EQ(Pixels()(inButton.x, inButton.y), kButtonNormal);
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, inButton);
    Post(Win::WM_LBUTTONUP, 0, inButton);
    Present();
    // The log was not cleared after the press, so it holds the whole gesture: clicked comes before
    // released, and leaving the button and coming back adds no entry.
    EXPECT_EQ(row_.log, (std::vector<std::string>{"pressed", "clicked", "released"}));
    EXPECT_EQ(Pixels()(inButton.x, inButton.y), kButtonHover);

    // A press released off the button is no click.
    row_.log.clear();
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, inButton);
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, outside);
    Post(Win::WM_LBUTTONUP, 0, outside);
    Present();
    EXPECT_EQ(row_.log, (std::vector<std::string>{"pressed", "released"}));
    EXPECT_EQ(Pixels()(inButton.x, inButton.y), kButtonNormal);

    // A click on the button's text or image is the button's: its children hear no presses.
    const std::vector<const Brisvel::View*> children{row_.button->GetLabel().get(), row_.button->GetImageView().get()};
    for (const Brisvel::View* child : children) {
        row_.log.clear();
        // The centre of the child's own frame is pressed, so the point surely lies on the text or
        // the image and not on the button's bare background.
        const UI::Point on = At(*child, child->GetFrame().width / 2, child->GetFrame().height / 2);
        Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, on);
        Post(Win::WM_LBUTTONUP, 0, on);
        Present();
        EXPECT_EQ(row_.log, (std::vector<std::string>{"pressed", "clicked", "released"}));
    }
    // Moves the pointer to the frame's padding to end the hover. The last ExpectRow asks for the
    // normal colour and would find the hover colour otherwise.
    Post(Win::WM_MOUSEMOVE, 0, UI::Point(2, 2));
    Present();

    // A click on the edit text opens the entry over it; what is typed there becomes its text,
    // and the row lays out again around the wider text.
    const float narrow = row_.edit->GetFrame().width;
    const UI::Point inEdit = At(*row_.edit, row_.edit->GetFrame().width / 2, row_.edit->GetFrame().height / 2);
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, inEdit);
    Post(Win::WM_LBUTTONUP, 0, inEdit);
    // The click that opens the entry is posted first, so the characters find it open. The expected
    // text is the typed one alone, so typing must replace the old "0.0 dB" and not add to it.
    for (const char16_t unit : std::u16string(u"-12.5 dB"))
        Win::EditBox::PostKeyboardInput(Win::WM_CHAR, unit, 0);
    Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, 0);
    Present();
    EXPECT_EQ(row_.edit->GetText(), String("-12.5 dB"));
    // The Present before this one handles the typed keys and changes the text; this one comes
    // before the new width is measured, so that the row has been laid out around it.
    Present();
    EXPECT_GT(row_.edit->GetFrame().width, narrow);
    ExpectRow(row_, kButtonNormal, Pixels());
    Write("flex_primitives_edited.png");
}

// Under an X server: a second client moves the pointer over the button, presses and releases; the
// server shows the hover and pressed colours, and the callbacks run.
TEST(X11PrimitivesPicture, APressAndReleaseOverTheButtonShowItsColoursOnTheServer)
{
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
    Win::ResetInputState();
    // The parent has the size of the flex window, and being declared first it is destroyed last,
    // after the host and the window placed inside it.
    TestSupport::X11Parent parent;
    ASSERT_TRUE(parent.Open(400, 70));
    auto canvas = std::make_shared<UI::Canvas>("UI/Layouts");
    // The host is created with a bare pointer to the canvas. The shared pointer declared before it
    // keeps the canvas alive until the host is gone.
    std::shared_ptr<UI::Native::HostWindow> host(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Main", nullptr, nullptr));
    // Declared outside the inner block so that the row, which the button's callbacks point to,
    // outlives the window that sends it input.
    PrimitiveRow row;
    {
        const std::shared_ptr<Brisvel::Window> window =
            Brisvel::Window::Create({0, 0, 400, 70}, canvas, host, {}, parent.Handle());
        window->GetFrame()->SetBackground(kFrameBackground, true);
        window->SetRootView(row.root);
        const X11Client::WindowId x = Win::X11WindowOf(host->GetNativeHandle());
        ASSERT_NE(x, 0u);
        const auto shown = [x](int32_t px, int32_t py) { return 0xFF000000u | X11Client::PixelAt(x, px, py); };
        // Asks the host for an update and then lets the X connection settle, because the pixels
        // are read back from the server and not from the program's own memory.
        const auto settle = [&host] {
            host->RequestUpdate();
            TestSupport::SettleX11(2);
        };
        TestSupport::SettleX11();
        settle();
        ExpectRow(row, kButtonNormal, shown);

        const UI::Point inButton = At(*row.button, 5, kButtonHeight / 2);
        X11Client::SendMotion(x, inButton.x, inButton.y);
        settle();
        EXPECT_EQ(shown(inButton.x, inButton.y), kButtonHover);
        X11Client::SendButton(x, true, 1, inButton.x, inButton.y, 0, 0);
        settle();
        EXPECT_EQ(shown(inButton.x, inButton.y), kButtonAccent);
        EXPECT_EQ(row.log, std::vector<std::string>{"pressed"});
        X11Client::SendButton(x, false, 1, inButton.x, inButton.y, 0, 0);
        settle();
        EXPECT_EQ(row.log, (std::vector<std::string>{"pressed", "clicked", "released"}));
        EXPECT_EQ(shown(inButton.x, inButton.y), kButtonHover);
        // The pointer leaves the window without a motion event to another place, so the leave
        // alone has to end the hover.
        X11Client::SendLeave(x);
        settle();
        EXPECT_EQ(shown(inButton.x, inButton.y), kButtonNormal);
    }
    // The host goes after the window, which ended with the block, and while the canvas and the
    // parent still exist.
    host.reset();
}

}  // namespace
