/*
 * Builds a panel with two threshold sliders from a layout text, drags the handles and checks
 * parameter values, text pixels, handle colours and the stacking order of the two slider groups.
 * Panel binds the parameters, loads the layout and finds points on the handles; both fixtures use
 * it after PrepareCanvas has set up the canvas. The first fixture posts messages to a popup host
 * and reads its presented image, while the second lets another X client do the dragging and reads
 * the server's pixels. Handle points are recomputed after each drag and compared with the ones
 * saved before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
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
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11EditorFixture.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "ui/styled/PelluxThresholdGroup.h"
#include "ui/styled/PelluxThresholdSlider.h"
#include "ui/styled/PelluxThresholdSliderGroup.h"

// A dynamics panel's threshold pair as the product reaches it: a layout names
// "PelluxThresholdGroup", places its slider groups, meter and caption by their names and binds the
// two thresholds by key path; the canvas has the product's palette, fonts and layout types. The
// user drags one handle and then the other.
namespace {

using UI::Point;
using UI::Rect;

// Also the reference for counting text pixels, so the host must be opened with this same colour.
constexpr uint32_t kBackground = 0xFF1A1D21u;
// The handle pictures' colours, as the image list draws them.
constexpr uint32_t kLeftHandle = 0xFFE8A33Cu;
constexpr uint32_t kRightHandle = 0xFF4FB3E8u;

// The Child elements address parts the group makes itself, each called by the group's name plus a
// suffix, so renaming "Limiter" means renaming them too. Their positions are relative to the
// group: the left sliders take columns 0..59, the meter 64..95 and the right sliders 100..159.
const char* const kLayout =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
    "<NewChild Name=\"Limiter\" Type=\"PelluxThresholdGroup\" X=\"40\" Y=\"20\" Width=\"190\" Height=\"200\">"
    "<Child Name=\"Limiter Left Slider\" X=\"0\" Y=\"30\" Width=\"60\" Height=\"150\">"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.LeftThreshold\" />"
    "<Property Name=\"Readout X Offset\" Type=\"Int\" Value=\"30\" />"
    "<Property Name=\"Ticks Visible\" Type=\"Bool\" Value=\"false\" />"
    "<Property Name=\"Readout Font\" Type=\"Readout Font\" Value=\"DEFAULTFONT_SMALL\" />"
    "<Property Name=\"Readout Unit Label Font\" Type=\"Readout Unit Label Font\" Value=\"DEFAULTFONT_SMALLER\" />"
    "<Property Name=\"Slider Handle X Offset\" Type=\"Int\" Value=\"42\" />"
    "<Property Name=\"Readout Unit Label Text\" Type=\"String\" Value=\"dB\" />"
    "<Property Name=\"Label Text\" Type=\"String\" Value=\"Peak\" />"
    "</Child>"
    "<Child Name=\"Limiter Right Slider\" X=\"100\" Y=\"30\" Width=\"60\" Height=\"150\">"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.RightThreshold\" />"
    "<Property Name=\"Readout X Offset\" Type=\"Int\" Value=\"122\" />"
    "<Property Name=\"Ticks Visible\" Type=\"Bool\" Value=\"false\" />"
    "<Property Name=\"Readout Font\" Type=\"Readout Font\" Value=\"DEFAULTFONT_SMALL\" />"
    "<Property Name=\"Readout Unit Label Font\" Type=\"Readout Unit Label Font\" Value=\"DEFAULTFONT_SMALLER\" />"
    "<Property Name=\"Readout Unit Label Text\" Type=\"String\" Value=\"dB\" />"
    "<Property Name=\"Label Text\" Type=\"String\" Value=\"Body\" />"
    "</Child>"
    "<Child Name=\"Limiter Meter\" X=\"64\" Y=\"30\" Width=\"32\" Height=\"150\" />"
    "<Child Name=\"Limiter Text Label\" X=\"64\" Y=\"2\" />"
    "<Property Name=\"Label Text\" Type=\"String\" Value=\"Threshold\" />"
    "</NewChild>\n"
    "</QxCanvasLayout-1>\n";

void PrepareCanvas(UI::Canvas& canvas)
{
    // Set together with the fonts and the types before a layout is loaded, since the layout refers
    // to fonts and window types by name.
    canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
    canvas.InstallDefaultFonts();
    UI::RegisterProductWindowTypes(canvas.GetWindowFactory());
}

// Keeps the two parameters together with the window tree bound to them. Left, Right and Index go
// through group and may be used once Build has found it.
struct Panel {
    Controller::KeyValueCodingMap dsp;
    // Both values start away from the ends of -60..0, -12 at four fifths and -30 at half, so the
    // drags can move the handles by their full length.
    Controller::FloatParamMemory left{-12.0f, {-60.0f, 0.0f}};
    Controller::FloatParamMemory right{-30.0f, {-60.0f, 0.0f}};
    UI::Window* root = nullptr;
    UI::PelluxThresholdGroup* group = nullptr;

    // Binds the parameters before loading, because the key paths in the layout refer to them. A
    // layout that does not load, a missing or differently typed group, or a slider group with the
    // wrong parameter gives false.
    bool Build(UI::Frame& frame, const TestSupport::ScratchFolder& folder)
    {
        TestSupport::BindDspRoot(*frame.GetCanvas(), dsp, {{"LeftThreshold", &left}, {"RightThreshold", &right}});
        root = new UI::Window(&frame, nullptr, "Main");
        frame.SetRootWindow(root);
        if (!TestSupport::LoadLayoutText(frame, *root, folder, "UI/Layout/Dynamics.layout", kLayout))
            return false;
        group = dynamic_cast<UI::PelluxThresholdGroup*>(root->FindChild("Limiter"));
        // Left and Right dereference group, so the null test has to stay first.
        return group != nullptr && Left().GetParam() == &left && Right().GetParam() == &right;
    }
    UI::PelluxThresholdSliderGroup& Left() const { return *group->GetLeftThresholdGroup(); }
    UI::PelluxThresholdSliderGroup& Right() const { return *group->GetRightThresholdGroup(); }
    // A point inside the body of the slider's handle picture, in frame coordinates: the flag's
    // body is the third of the picture away from its tip.
    static Point HandleBody(const UI::PelluxThresholdSliderGroup& sliders)
    {
        // The row is taken from the handle picture, so the point follows a drag. The column is
        // counted from the picture's left edge when the handle is on the left, and is otherwise a
        // fixed column of the slider.
        const UI::PelluxThresholdSlider& slider = *sliders.GetThresholdSlider();
        const Rect r = slider.GetHandleImageRect();
        const int32_t x = slider.IsHandleOnLeft() ? r.x1 + 4 : 13;
        return slider.GetFramePosition() + Point(x, r.y1 + 7);
    }
    int Index(const UI::Window* child) const
    {
        // Position among the group's children, where a later child is drawn over an earlier one. A
        // window that is not a child gives the number of children, which is greater than any real
        // position.
        const std::vector<UI::Window*>& children = group->GetChildren();
        return static_cast<int>(std::find(children.begin(), children.end(), child) - children.begin());
    }
    // Takes the pixel reader as a parameter, so the count does not depend on where the pixels come
    // from.
    template <typename Read>
    static int Ink(const UI::Window& window, Read read)
    {
        return TestSupport::InkPixels(window, read, kBackground);
    }
};

// Shows the panel in a popup host window and reads back the image that the host presents.
class PelluxThresholdPicture : public ::testing::Test {
protected:
    // Done once for the suite, before the first fixture constructor runs.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    PelluxThresholdPicture()
    {
        PrepareCanvas(canvas_);
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 279, 0, 239), 1, kBackground);
        // Kept for the test to assert, because ASSERT macros cannot be used in a constructor.
        built_ = panel_.Build(*host_->GetFrame(), folder_);
        Win::PumpMessages();
    }
    uint32_t Presented(const Point& p) const { return TestSupport::PresentedPixel(*host_, p.x, p.y); }
    void Drag(const Point& from, const Point& to) { TestSupport::PostDrag(*host_, from, to); }
    // Uses EXPECT, so a picture that cannot be written fails the test without stopping the
    // remaining checks. A repeated name would replace the earlier picture, hence one name for each
    // call.
    void Write(const char* name)
    {
        const std::filesystem::path picture = TestSupport::PictureFolder() / name;
        EXPECT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);
        std::cout << "picture: " << picture.string() << "\n";
    }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    // Its initialiser reads registry_, so the two declarations must keep this order.
    Util::ConfigFile settings_{"SOFTWARE/QxTest/PelluxThresholdPicture", registry_};
    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Panel panel_;
    bool built_ = false;
};

TEST_F(PelluxThresholdPicture, TheLayoutShowsBothHandlesAndTheirTextsAndDragsRaiseTheMovedOne)
{
    // The accessors below go through the group that Build looked up, so the test cannot continue
    // without it.
    ASSERT_TRUE(built_);
    ASSERT_NE(host_->GetPresentedImage(), nullptr) << "headless: the window's recorded image";
    const auto read = [this](const Point& p) { return Presented(p); };
    UI::PelluxThresholdSliderGroup& left = panel_.Left();
    UI::PelluxThresholdSliderGroup& right = panel_.Right();

    EXPECT_EQ(Presented(Panel::HandleBody(left)), kLeftHandle);
    EXPECT_EQ(Presented(Panel::HandleBody(right)), kRightHandle);
    EXPECT_EQ(left.GetSlider()->GetReadout()->GetText(), String("-12.0"));
    EXPECT_EQ(right.GetSlider()->GetReadout()->GetText(), String("-30.0"));
    // A braced list cannot hold references, so the loop runs over pointers to apply the same
    // checks to both sides.
    for (const UI::PelluxThresholdSliderGroup* sliders : {&left, &right}) {
        const UI::PelluxThresholdSlider& slider = *sliders->GetThresholdSlider();
        // The limits are low on purpose: they tell drawn text from an empty area and do not fix
        // the shape of the glyphs.
        EXPECT_GT(Panel::Ink(*slider.GetReadout(), read), 10) << "the value";
        EXPECT_GT(Panel::Ink(*slider.GetUnitText(), read), 5) << "dB";
        EXPECT_GT(Panel::Ink(*slider.GetLabelText(), read), 5) << "the label";
        // Both rows belong to their rectangles, so a strict comparison means that the label and
        // the value share no row.
        EXPECT_LT(slider.GetLabelText()->GetFrameRect().y2, slider.GetReadout()->GetFrameRect().y1);
    }
    EXPECT_EQ(panel_.group->GetTextLabel()->GetText(), String("Threshold"));
    EXPECT_GT(Panel::Ink(*panel_.group->GetTextLabel(), read), 10) << "the caption";
    // Relative to the group, with the last column and row included: 64 + 32 - 1 = 95 and 30 + 150
    // - 1 = 179.
    EXPECT_EQ(panel_.group->GetMeter()->GetBounds(), Rect(64, 95, 30, 179)) << "placed by the layout";
    Write("PelluxThresholdPicture.png");

    // The left handle up by 20 pixels: a higher threshold, and its group drawn over the right one.
    const Point leftBefore = Panel::HandleBody(left);
    Drag(leftBefore, Point(leftBefore.x, leftBefore.y - 20));
    EXPECT_GT(panel_.left.GetValue(), -12.0f);
    EXPECT_EQ(Panel::HandleBody(left), Point(leftBefore.x, leftBefore.y - 20));
    EXPECT_EQ(Presented(Panel::HandleBody(left)), kLeftHandle) << "the picture followed";
    // The old point lies 7 rows into the picture before the drag and would be 27 rows below its
    // top after it, which is past the handle.
    EXPECT_NE(Presented(leftBefore), kLeftHandle);
    // Moving a handle puts its group later among the children. The drag of the other handle below
    // has to reverse this, so the order cannot come from the layout alone.
    EXPECT_GT(panel_.Index(&left), panel_.Index(&right));

    // Then the right one down by 20: its group is the last moved, so it is on top.
    const Point rightBefore = Panel::HandleBody(right);
    Drag(rightBefore, Point(rightBefore.x, rightBefore.y + 20));
    EXPECT_LT(panel_.right.GetValue(), -30.0f);
    EXPECT_EQ(Presented(Panel::HandleBody(right)), kRightHandle);
    EXPECT_GT(panel_.Index(&right), panel_.Index(&left));
    Write("PelluxThresholdDragged.png");

    // Hidden, the right group leaves the background; its handle is gone from the picture.
    panel_.group->SetBoolProperty(UI::PelluxThresholdGroup::kShowRightSlider, false);
    // No mouse helper runs after the property change, so the queued messages are handled here
    // before the pixel is read.
    Win::PumpMessages();
    // The hidden slider still reports where its handle would be, which gives the point to check.
    EXPECT_NE(Presented(Panel::HandleBody(right)), kRightHandle);
}

// The same panel in a host's X11 window: another client drags the left handle, and the picture's
// new place is read back from the server.
class X11PelluxThreshold : public TestSupport::X11EditorFixture {
protected:
    void SetUp() override
    {
        // Without a display the skip returns from SetUp at once, and GoogleTest then leaves the
        // test body out.
        if (!Start(400, 300))
            GTEST_SKIP() << "no X display";
        PrepareCanvas(canvas_);
        MakeHost(canvas_, kBackground);
        // The window is opened empty and the layout is built into it afterwards, so the frame must
        // already exist at that point.
        ASSERT_TRUE(OpenInParent(Rect(0, 279, 0, 239)));
        ASSERT_TRUE(panel_.Build(*host_->GetFrame(), folder_));
        // As the layout arrives in a window that is already open, a repaint is requested and given
        // time to reach the server before the first pixel is read.
        host_->RequestUpdate();
        TestSupport::SettleX11(2);
    }
    void Move(const Point& p) const { MovePointer(p); }

    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    Panel panel_;
};

TEST_F(X11PelluxThreshold, DraggingTheLeftHandleMovesItsPictureOnTheServer)
{
    // The starting place is kept for the whole test: the pointer positions, the expected end point
    // and the last check are all derived from it.
    const Point before = Panel::HandleBody(panel_.Left());
    EXPECT_EQ(Pixel(before), kLeftHandle);
    EXPECT_EQ(Pixel(Panel::HandleBody(panel_.Right())), kRightHandle);

    TestSupport::SendX11Button(*host_, x_, true, 1, before.x, before.y);
    Move(Point(before.x, before.y - 10));
    // Positions are absolute, so 10 and then 25 rows up make a drag of 25, not 35.
    Move(Point(before.x, before.y - 25));
    // Released where the last move ended, so the release adds no movement of its own.
    TestSupport::SendX11Button(*host_, x_, false, 1, before.x, before.y - 25);
    EXPECT_GT(panel_.left.GetValue(), -12.0f);
    const Point after = Panel::HandleBody(panel_.Left());
    // The handle has to move by exactly the pointer's distance, so a point taken 25 rows higher
    // must match the recomputed one.
    EXPECT_EQ(after, Point(before.x, before.y - 25));
    EXPECT_EQ(Pixel(after), kLeftHandle) << "the picture at its new place";
    EXPECT_NE(Pixel(before), kLeftHandle) << "and gone from the old one";
}

}  // namespace
