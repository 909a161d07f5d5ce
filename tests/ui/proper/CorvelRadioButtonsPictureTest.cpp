/*
 * Loads a layout text with a row of radio buttons and a group of image buttons, and checks the
 * pixels that reach the window. One helper struct builds the controls, binds them to two
 * parameters in memory, collects undo texts and turns control positions into frame coordinates for
 * clicks and pixel reads. Two fixtures use it: one posts mouse messages to a popup host and reads
 * its presented image, the other works through an X11 server. In both, the canvas must have its
 * palette, fonts and control types before the layout is loaded.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11EditorFixture.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Image.h"
#include "ui/palette/Palette.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "ui/proper/CorvelButtonGroup.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelProperRadioButton.h"
#include "ui/proper/CorvelRadioButtonView.h"

// A choice row as the family's panels build it: a "Radio Button View" of three radio buttons on
// the width mode, drawn from their own faces with dividers between them, and beside it a bit-rate
// button group whose image buttons the layout places and dresses by name. The host and the user
// change both; the undo texts are collected from the windows.
namespace {

using UI::Point;
using UI::Rect;

constexpr uint32_t kBackground = 0xFF1E2328u;
constexpr uint32_t kDivider = 0xFF8A949Cu;
// The on face's dot, as the archive draws it: "Overlay Pixmap" shows it untinted.
constexpr uint32_t kOnDot = 0xFFF0F0F0u;

// A layout entry for one button of the bit-rate group. It is a Child without a type, not a
// NewChild, because the group makes the button and the entry finds it by name to give it a
// position and its two faces.
std::string GroupButton(int n)
{
    const char* const normal = "UI/png/Buttons/Pixmap/Normal.png";
    const char* const pressed = "UI/png/Buttons/Pixmap/Pressed.png";
    // The four buttons land at x 200, 226, 252 and 278, all at y 70, inside the 320 by 120 host
    // and clear of the group's own small window at 310, 2.
    return "<Child Name=\"Bit Rate Button Group " + std::to_string(n) + " Button\" X=\"" +
           std::to_string(200 + 26 * n) + "\" Y=\"70\">" + "<Property Name=\"NormalImage\" Type=\"Image\" Value=\"" +
           normal + "\" />" + "<Property Name=\"PressedImage\" Type=\"Image\" Value=\"" + pressed + "\" />" +
           "</Child>\n";
}

// One radio button for the layout. The name is both the window's name, by which Build finds it,
// and the label, which reappears in the undo text; the number is the value the parameter takes
// when this button is picked. Position 0, 0 and size 16 by 16 are only a start: the view lines the
// buttons up and each one grows around its label.
std::string Radio(const char* name, int number)
{
    return std::string("<NewChild Name=\"") + name + "\" Type=\"Corvel Radio Button\" X=\"0\" Y=\"0\" Width=\"16\" " +
           "Height=\"16\">" + "<Property Name=\"ButtonNumber\" Type=\"UInt\" Value=\"" + std::to_string(number) +
           "\" />" + "<Property Name=\"ButtonText\" Type=\"String\" Value=\"" + name + "\" />" +
           "<Property Name=\"Overlay Pixmap\" Type=\"Bool\" Value=\"true\" />" +
           "<Property Name=\"On Image\" Type=\"Image\" Value=\"UI/png/CorvelProperRadioButton_On.png\" />" +
           "<Property Name=\"Off Image\" Type=\"Image\" Value=\"UI/png/CorvelProperRadioButton_Off.png\" />" +
           "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Width\" />" +
           "<Property Name=\"UndoPrefix\" Type=\"String\" Value=\"Width Mode\" />" + "</NewChild>";
}

std::string Layout()
{
    std::string layout = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n";
    // The view starts at 10 by 10, too small for its buttons, so a correct width in the test can
    // only come from the arrangement.
    layout += "<NewChild Name=\"Width Mode\" Type=\"Radio Button View\" X=\"10\" Y=\"20\" Width=\"10\" Height=\"10\">";
    layout += Radio("Stereo", 0) + Radio("Wide", 1) + Radio("Mono", 2);
    // The margin of 12 is repeated in DividerAfter and in the expected positions of the first
    // test, so these have to change together.
    layout +=
        "<Property Name=\"Use Auto Spacing\" Type=\"Bool\" Value=\"true\" />"
        "<Property Name=\"Button X-Margin\" Type=\"Int\" Value=\"12\" />"
        "<Property Name=\"Draw Button Dividers\" Type=\"Bool\" Value=\"true\" />"
        "<Property Name=\"Divider Height\" Type=\"Int\" Value=\"14\" />"
        "</NewChild>\n";
    layout +=
        "<NewChild Name=\"Bit Rate Button Group\" Type=\"Button Group enum\" X=\"310\" Y=\"2\" Width=\"2\" "
        "Height=\"2\">"
        "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.BitRate\" />"
        "<Property Name=\"UndoPrefix\" Type=\"String\" Value=\"Bit Rate\" />"
        "</NewChild>\n";
    for (int n = 0; n < 4; ++n)
        layout += GroupButton(n);
    return layout + "</QxCanvasLayout-1>\n";
}

// Gives a canvas what the layout relies on. It has to run before Build, since the type names in
// the layout text are looked up in the canvas's window factory.
void PrepareCanvas(UI::Canvas& canvas)
{
    auto palette = std::make_shared<UI::Palette>();
    palette->SetColor("TextColor", 0xFFEBEBEBu);
    palette->SetColor("RadioButtonColor", 0xFFFFFFFFu);
    palette->SetColor("PanelDividerColor", kDivider);
    // Full alpha lets a divider pixel be compared with kDivider exactly; a lower one would blend
    // it with the background.
    palette->SetAlpha("PanelDividerAlpha", 255);
    canvas.SetPalette(palette);
    canvas.InstallDefaultFonts();
    UI::RegisterCorvelControlTypes(canvas.GetWindowFactory());
}

// The controls under test with the parameters behind them. Build connects listeners that capture
// this object's address, so a Row must stay where it is afterwards; the fixtures hold it as a
// plain member.
struct Row {
    Controller::KeyValueCodingMap dsp;
    Controller::EnumParamMemory width{0u, {"Stereo", "Wide", "Mono"}};
    Controller::EnumParamMemory bitRate{1u, {"96", "128", "192", "320"}};
    UI::CorvelRadioButtonView* view = nullptr;
    std::vector<UI::CorvelProperRadioButton*> radios;
    UI::Window* group = nullptr;
    std::vector<UI::PixmapButton*> rates;
    std::vector<std::string> undo;

    // Returns false at the first window that is missing or of another type. The list being filled
    // then ends in a null pointer, so callers check the result before they use any member.
    bool Build(UI::Frame& frame, const TestSupport::ScratchFolder& folder)
    {
        UI::Canvas& canvas = *frame.GetCanvas();
        // The names bound here are the second halves of the key paths "dsp.Width" and
        // "dsp.BitRate" in the layout, so the parameters are in place when those paths are read.
        TestSupport::BindDspRoot(canvas, dsp, {{"Width", &width}, {"BitRate", &bitRate}});
        auto* root = new TestSupport::FilledWindow(&frame, nullptr, "Main", kBackground);
        root->SetBounds(0, 0, frame.GetWidth(), frame.GetHeight());
        frame.SetRootWindow(root);
        if (!TestSupport::LoadLayoutText(frame, *root, folder, "UI/Layout/Choices.layout", Layout()))
            return false;
        view = dynamic_cast<UI::CorvelRadioButtonView*>(root->FindChild("Width Mode"));
        group = root->FindChild("Bit Rate Button Group");
        if (view == nullptr || group == nullptr)
            return false;
        for (const char* name : {"Stereo", "Wide", "Mono"}) {
            radios.push_back(dynamic_cast<UI::CorvelProperRadioButton*>(view->FindChild(name)));
            if (radios.back() == nullptr)
                return false;
            // Connected after loading, so the list holds no text from the loading itself. Radio
            // buttons and group share one list, which therefore also shows the order of the user's
            // changes.
            radios.back()->GetUndoTextSignal().Connect(*root, [this](String& t) { undo.emplace_back(t.CString()); });
        }
        for (int n = 0; n < 4; ++n) {
            rates.push_back(
                dynamic_cast<UI::PixmapButton*>(root->FindChild(String("Bit Rate Button Group %1 Button").Arg(n))));
            if (rates.back() == nullptr)
                return false;
        }
        group->GetUndoTextSignal().Connect(*root, [this](String& t) { undo.emplace_back(t.CString()); });
        return true;
    }
    // Adds an offset inside a window to the window's place in the frame, which gives the
    // coordinates that clicks and pixel reads take.
    static Point At(const UI::Window& window, int32_t dx, int32_t dy)
    {
        return window.GetFramePosition() + Point(dx, dy);
    }
    // The middle of a radio button's face: the on face's dot, clear on the off face.
    static Point Dot(const UI::Window& radio) { return At(radio, 8, 8); }
    static Point Centre(const UI::Window& window) { return At(window, window.GetWidth() / 2, window.GetHeight() / 2); }
    // Halfway down the divider after the radio button.
    Point DividerAfter(const UI::Window& radio) const
    {
        // The button's bounds are relative to the view, hence the view as the base. The divider
        // stands half a margin past the button's last column: for a button ending at x2 = 59 that
        // is 59 + 6 = 65.
        return At(*view, radio.GetBounds().x2 + 12 / 2, radio.GetHeight() / 2);
    }
    // The colour of the button's current face under the button's middle (faces are drawn from
    // the top-left corner; the pressed one is the larger).
    static uint32_t FaceCentre(UI::PixmapButton& button)
    {
        // A button without an image, or with a face too small to reach the button's middle, gives
        // 0 instead of a read outside the pixels.
        const std::shared_ptr<UI::Image> image = button.GetCurrentImage();
        const std::shared_ptr<UI::DIBits> bits = image != nullptr ? image->GetBits(1.0f) : nullptr;
        const int32_t x = button.GetWidth() / 2;
        const int32_t y = button.GetHeight() / 2;
        if (bits == nullptr || x >= bits->width || y >= bits->height)
            return 0;
        // Pixels are stored row by row, so y full rows are skipped before x is added.
        return bits->pixels[static_cast<std::size_t>(y * bits->width + x)];
    }
};

class CorvelRadioButtonsPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    CorvelRadioButtonsPicture()
    {
        PrepareCanvas(canvas_);
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 319, 0, 119), 1, kBackground);
        // A fatal assertion cannot be used in a constructor, so the result is kept in built_ and
        // the test asserts it first.
        built_ = row_.Build(*host_->GetFrame(), folder_);
        Win::PumpMessages();
    }
    uint32_t Presented(const Point& p) const { return TestSupport::PresentedPixel(*host_, p.x, p.y); }
    void Click(const Point& p)
    {
        // The button flag is set in the press and absent in the release, as the state after each
        // event. Both messages are only queued; the pump below delivers them, and results may be
        // read after it.
        TestSupport::PostMouseAt(*host_, Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, p);
        TestSupport::PostMouseAt(*host_, Win::WM_LBUTTONUP, 0, p);
        Win::PumpMessages();
    }

    // Members are built in this order: the settings need the registry, and the host opened in the
    // constructor needs the settings and the canvas.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/CorvelRadioButtonsPicture", registry_};
    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Row row_;
    bool built_ = false;
};

TEST_F(CorvelRadioButtonsPicture, TheRowAndTheGroupShowTheirChoiceAndTakeClicks)
{
    ASSERT_TRUE(built_);
    ASSERT_NE(host_->GetPresentedImage(), nullptr);
    // Lined up: each button, then the margin of 12.
    const std::vector<UI::CorvelProperRadioButton*>& radios = row_.radios;
    EXPECT_EQ(radios[0]->GetBounds().x1, 0);
    EXPECT_EQ(radios[1]->GetBounds().x1, radios[0]->GetWidth() + 12);
    // x2 is the last column inside a button, so the next one starts at x2 + 1 plus the margin. The
    // view's width below ends with a margin as well.
    EXPECT_EQ(radios[2]->GetBounds().x1, radios[1]->GetBounds().x2 + 1 + 12);
    EXPECT_EQ(row_.view->GetWidth(), radios[2]->GetBounds().x2 + 1 + 12);
    EXPECT_EQ(row_.view->GetArrangedCount(), 3);
    EXPECT_GT(radios[0]->GetWidth(), 16) << "sized around its label";

    const auto expectChoice = [&](std::size_t chosen) {
        for (std::size_t i = 0; i < radios.size(); ++i) {
            SCOPED_TRACE(i);
            // Comparing two truth values checks both directions at once: the chosen button shows
            // the dot, and the others must not.
            EXPECT_EQ(Presented(Row::Dot(*radios[i])) == kOnDot, i == chosen);
            EXPECT_EQ(radios[i]->GetLabel()->GetOwnAlpha(), i == chosen ? 255 : 120);
        }
    };
    expectChoice(0);
    EXPECT_EQ(Presented(row_.DividerAfter(*radios[0])), kDivider);
    EXPECT_EQ(Presented(row_.DividerAfter(*radios[1])), kDivider);
    // This point lies in the margin after the last button, still inside the view, so a surplus
    // divider would be seen here.
    EXPECT_EQ(Presented(row_.DividerAfter(*radios[2])), kBackground) << "none after the last";
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(Presented(Row::Centre(*row_.rates[static_cast<std::size_t>(n)])),
                  Row::FaceCentre(*row_.rates[static_cast<std::size_t>(n)]))
            << n;
    // The bit-rate parameter starts at 1, so the second button is down before anything is clicked.
    EXPECT_TRUE(row_.rates[1]->IsPressed());
    EXPECT_EQ(row_.rates[1]->GetBounds().x1, 226) << "placed by its entry in the layout";

    // The host moves both choices.
    row_.width.SetValue(1);
    row_.bitRate.SetValue(3);
    // The new values reach the presented image only once the pending messages have been handled.
    Win::PumpMessages();
    expectChoice(1);
    EXPECT_TRUE(row_.rates[3]->IsPressed());
    EXPECT_FALSE(row_.rates[1]->IsPressed());
    EXPECT_EQ(Presented(Row::Centre(*row_.rates[3])), Row::FaceCentre(*row_.rates[3]));
    const std::filesystem::path picture = TestSupport::PictureFolder() / "CorvelRadioButtonsPicture.png";
    // The call returns an optional error, so an empty result means the picture was written.
    EXPECT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);

    // The user picks the third width and the first bit rate, then the first bit rate again.
    Click(Row::Dot(*radios[2]));
    Click(Row::Centre(*row_.rates[0]));
    Click(Row::Centre(*row_.rates[0]));
    EXPECT_EQ(row_.width.GetValue(), 2u);
    EXPECT_EQ(row_.bitRate.GetValue(), 0u);
    expectChoice(2);
    EXPECT_TRUE(row_.rates[0]->IsPressed());
    // Three clicks leave two texts: picking the bit rate that is already chosen adds none, and
    // neither did the host's changes above. Each text is the undo prefix, a colon and the name of
    // the value.
    EXPECT_EQ(row_.undo, (std::vector<std::string>{"Width Mode: Mono", "Bit Rate: 96"}));
}

// The same row in a host's X11 window: another client's clicks, the faces and dividers read back
// from the server.
class X11CorvelRadioButtons : public TestSupport::X11EditorFixture {
protected:
    void SetUp() override
    {
        // Without a display the test is skipped, not failed; the skip also leaves SetUp, so
        // nothing below runs.
        if (!Start(400, 300))
            GTEST_SKIP() << "no X display";
        PrepareCanvas(canvas_);
        MakeHost(canvas_, kBackground);
        x_ = TestSupport::ShowInX11Parent(*host_, parent_, Rect(0, 319, 0, 119));
        ASSERT_NE(x_, 0u);
        // The row is built after the window is already on the server, so an update is requested
        // and left to settle before a test reads pixels.
        ASSERT_TRUE(row_.Build(*host_->GetFrame(), folder_));
        host_->RequestUpdate();
        TestSupport::SettleX11(2);
    }

    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    Row row_;
};

TEST_F(X11CorvelRadioButtons, AClickOnARadioButtonMovesTheDotOnTheServer)
{
    const std::vector<UI::CorvelProperRadioButton*>& radios = row_.radios;
    EXPECT_EQ(Pixel(Row::Dot(*radios[0])), kOnDot);
    EXPECT_NE(Pixel(Row::Dot(*radios[1])), kOnDot);
    EXPECT_EQ(Pixel(row_.DividerAfter(*radios[0])), kDivider);
    EXPECT_EQ(Pixel(row_.DividerAfter(*radios[1])), kDivider);

    // Going from the first to the second button changes two faces, so both are read again: the old
    // dot has to disappear and the new one has to appear.
    Click(Row::Dot(*radios[1]));
    EXPECT_EQ(row_.width.GetValue(), 1u);
    EXPECT_NE(Pixel(Row::Dot(*radios[0])), kOnDot);
    EXPECT_EQ(Pixel(Row::Dot(*radios[1])), kOnDot);
    EXPECT_EQ(Pixel(row_.DividerAfter(*radios[0])), kDivider) << "the dividers stay";

    Click(Row::Centre(*row_.rates[2]));
    EXPECT_EQ(row_.bitRate.GetValue(), 2u);
    // The row and the group each add one text, in the order of the clicks; 192 is the name of
    // value 2.
    EXPECT_EQ(row_.undo, (std::vector<std::string>{"Width Mode: Wide", "Bit Rate: 192"}));
}

}  // namespace
