/*
 * Tests a number readout with a picture of a wheel that turns through six frames as the value is
 * dragged. A fixture template sets up palette, fonts, root window and parameter over either of two
 * frame types: a plain one for most tests, and one on which the inline text entry can open. Tests
 * press, move and double-click at points inside the control, or apply a change directly, and then
 * compare the parameter, the frame index, the caption window and the collected undo texts.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "platform/win/EditBox.h"
#include "tests/ui/controls/InlineEntrySupport.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/graphics/Font.h"
#include "ui/palette/Palette.h"
#include "ui/platform/InlineEdit.h"
#include "ui/proper/CorvelThumbScrubText.h"

namespace UI {
namespace {

constexpr uint32_t kReadout = 0xFFF0F0F0u;
constexpr uint32_t kCaption = 0xFF8090A0u;

// Frames and fonts as the editor has them; the entry needs a frame without a stand-in host.
template <typename FrameHolder>
struct ThumbFixture {
    // The holder has to offer a frame and a canvas. It comes first because everything below is
    // built on it.
    FrameHolder f;
    Window* root = nullptr;
    // A range of 41 drags by 0.1 a pixel.
    Controller::FloatParamMemory q{20.0f, {0.0f, 40.0f}};
    std::vector<std::string> undo;

    ThumbFixture()
    {
        Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName);
        auto palette = std::make_shared<Palette>();
        palette->SetColor(CorvelThumbScrubText::kReadoutColorEntry, kReadout);
        palette->SetColor(CorvelThumbScrubText::kLabelColorEntry, kCaption);
        f.canvas.SetPalette(palette);
        f.canvas.CreateFont(DEFAULTFONT_NORMAL, FontDescription("Arial", 12.0f));
        f.canvas.CreateFont(DEFAULTFONT_SMALL, FontDescription("Arial", 10.0f));
        root = new Window(&f.frame, nullptr, "Root");
        root->SetBounds(0, 0, 400, 300);
        f.frame.SetRootWindow(root);
    }
    // The control belongs to the caller, though root is its parent. Its undo texts go to the
    // fixture's list, so the control has to be gone before the fixture is.
    std::unique_ptr<CorvelThumbScrubText> Make(const char* name = "Q")
    {
        auto thumb = std::make_unique<CorvelThumbScrubText>(&f.frame, root, name);
        thumb->SetPosition(20, 40);
        thumb->BindParam(&q);
        thumb->SetStringProperty("UndoPrefix", "Q");
        thumb->GetUndoTextSignal().Connect(*thumb, [this](String& text) { undo.push_back(text.CString()); });
        thumb->Show();
        return thumb;
    }
};

// The template is not a test class itself, so that the same set-up can be joined to the test base
// once for each frame type.
struct ThumbScrub : ::testing::Test, ThumbFixture<TestSupport::FrameOnCanvas> {};

TEST_F(ThumbScrub, IsFortyByTwentyFiveWithTheFirstFrame)
{
    auto thumb = Make();
    CorvelThumbScrubText fresh(&f.frame, root, "Fresh");
    EXPECT_EQ(fresh.GetWidth(), 40);
    EXPECT_EQ(fresh.GetHeight(), 25);
    EXPECT_EQ(fresh.GetFrameIndex(), 0u);
    EXPECT_EQ(fresh.GetDesignerMode(), 0u);
    EXPECT_EQ(fresh.GetReadoutColor(), kReadout);
    // The control was bound and given a value, unlike the fresh one, and its height still is 25.
    EXPECT_EQ(thumb->GetHeight(), 25) << "its height is fixed, whatever the text";
}

TEST_F(ThumbScrub, DraggingOnTheWheelTurnsItByWholeFramesAndIgnoresSideways)
{
    struct Case {
        int dx, dy;  // pointer movement in pixels (y down)
        unsigned int frame;
        float value;
    };
    // 3 pixels up is +0.3, one frame on; 70 down is -7, eight frames back: (0 - 8) mod 6.
    const Case cases[] = {
        {50, -3, 1, 20.3f}, {0, -6, 2, 20.6f}, {0, -10, 2, 21.0f}, {0, 70, 4, 13.0f}, {-40, 0, 0, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // Value and control are renewed in each pass, so every case starts at 20 and at frame 0.
        q.SetValue(20.0f);
        auto thumb = Make();
        ASSERT_TRUE(thumb->OnLeftDown(Point(10, 10), Frame::kLeftButton));
        EXPECT_TRUE(thumb->IsWheelDragging());
        // The whole distance arrives in one move, so the wheel turns once by the full amount.
        thumb->OnMouseMove(Point(10 + c.dx, 10 + c.dy), Frame::kLeftButton);
        thumb->OnLeftUp(Point(10 + c.dx, 10 + c.dy), 0);
        EXPECT_FALSE(thumb->IsWheelDragging());
        EXPECT_EQ(thumb->GetFrameIndex(), c.frame);
        EXPECT_NEAR(q.GetValue(), c.value, 1e-4);
    }

    // Off the wheel the drag counts both ways, as every scrub text's.
    q.SetValue(20.0f);
    auto thumb = Make();
    // x 30 is beside the wheel. Moving 30 pixels to the right then adds 30 * 0.1 = 3.
    ASSERT_TRUE(thumb->OnLeftDown(Point(30, 10), Frame::kLeftButton));
    EXPECT_FALSE(thumb->IsWheelDragging());
    thumb->OnMouseMove(Point(60, 10), Frame::kLeftButton);
    thumb->OnLeftUp(Point(60, 10), 0);
    EXPECT_NEAR(q.GetValue(), 23.0f, 1e-4);
}

TEST_F(ThumbScrub, AtTheTopTheWheelStillTurnsButTheValueStays)
{
    q.SetValue(40.0f);
    auto thumb = Make();
    // The result tells whether the value changed, not whether the wheel turned: at the maximum of
    // 40 it is false, yet the frame goes on to 1.
    EXPECT_FALSE(thumb->ApplyDelta(0.2f));
    EXPECT_EQ(thumb->GetFrameIndex(), 1u);
    EXPECT_FLOAT_EQ(q.GetValue(), 40.0f);
    EXPECT_TRUE(thumb->ApplyDelta(-2.0f));
    EXPECT_EQ(thumb->GetFrameIndex(), 4u) << "(1 - 3) mod 6";
    EXPECT_FLOAT_EQ(q.GetValue(), 38.0f);
    // The result is still true here, since the value went from 38 to the limit even though most of
    // the change was lost.
    EXPECT_TRUE(thumb->ApplyDelta(-500.0f));
    EXPECT_FLOAT_EQ(q.GetValue(), 0.0f) << "held at the minimum";
}

TEST_F(ThumbScrub, ADoubleClickOnTheWheelResetsToTheDefaultWithAnUndoText)
{
    auto thumb = Make();
    thumb->ApplyDelta(15.0f);
    // Both start conditions are made sure of first; otherwise a double click that did nothing
    // could pass the checks below.
    ASSERT_NE(thumb->GetFrameIndex(), 0u);
    ASSERT_FLOAT_EQ(q.GetValue(), 35.0f);
    EXPECT_TRUE(thumb->OnLeftDoubleClick(Point(10, 10), Frame::kLeftButton));
    EXPECT_FLOAT_EQ(q.GetValue(), 20.0f);
    EXPECT_EQ(thumb->GetFrameIndex(), 0u) << "the first frame";
    ASSERT_FALSE(undo.empty());
    EXPECT_EQ(undo.back(), "Q: 20.0");
}

TEST_F(ThumbScrub, TheCaptionIsMadeOnceInTheParentBesideTheWheel)
{
    auto thumb = Make();
    // There is no caption window until a text is set for the first time.
    EXPECT_EQ(thumb->GetLabelWindow(), nullptr);
    thumb->SetStringProperty(CorvelThumbScrubText::kLabelText, "Width");
    Text* label = thumb->GetLabelWindow();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetParent(), root);
    // The window's name is built around the control's own name, here "Q".
    EXPECT_EQ(root->FindChild("Thumb Scrub Q Label Text"), label);
    EXPECT_EQ(label->GetText(), String("Width"));
    EXPECT_EQ(label->GetBounds().x1, 20 + 29);
    EXPECT_EQ(label->GetColor(), kCaption);
    EXPECT_TRUE(label->IsEnabled());
    EXPECT_EQ(label->GetDesignerMode(), 4u);

    thumb->SetStringProperty(CorvelThumbScrubText::kLabelText, "Depth");
    EXPECT_EQ(thumb->GetLabelWindow(), label) << "the same window";
    EXPECT_EQ(label->GetText(), String("Depth"));
    int named = 0;
    // Counts children of that name, which would catch a second caption that the control itself no
    // longer points to.
    for (Window* child : root->GetChildren())
        named += child->GetName() == String("Thumb Scrub Q Label Text");
    EXPECT_EQ(named, 1);

    label->OnLeftDown(Point(1, 1), Frame::kLeftButton);
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), thumb.get()) << "a click on the caption focuses the control";
    // The caption lives in the parent, so hiding the control does not cover it; the control has to
    // hide it as well.
    thumb->Hide();
    EXPECT_FALSE(label->IsVisible());
}

TEST_F(ThumbScrub, ADisabledControlAndItsCaptionAreDrawnAtOneThirtyFive)
{
    auto thumb = Make();
    thumb->SetStringProperty(CorvelThumbScrubText::kLabelText, "Width");
    thumb->SetEnabled(false);
    EXPECT_EQ(thumb->GetEffectiveAlpha(), 135);
    // The caption is no child of the control and cannot inherit the dimming, so it is checked on
    // its own.
    EXPECT_EQ(thumb->GetLabelWindow()->GetSubtreeAlpha(), 135);
    EXPECT_EQ(thumb->GetReadoutColor(), kReadout) << "the colours stay";
    thumb->SetEnabled(true);
    EXPECT_EQ(thumb->GetEffectiveAlpha(), 255);
}

struct ThumbScrubEntry : ::testing::Test, ThumbFixture<TestSupport::EntryFrame> {};

TEST_F(ThumbScrubEntry, ADoubleClickOnTheReadoutOpensARightAlignedEntry)
{
    auto thumb = Make();
    const Rect area = thumb->GetReadoutArea();
    EXPECT_EQ(area.x1, 36);
    EXPECT_EQ(area.x2, 68);
    // The typing is prepared before the double click, because the entry opens and closes within
    // that call: the new value is there as soon as it returns.
    TestSupport::TypeAndAccept(u"12.5");
    EXPECT_TRUE(thumb->OnLeftDoubleClick(Point(40, 5), Frame::kLeftButton));
    EXPECT_FLOAT_EQ(q.GetValue(), 12.5f);
    // The entry is already closed, so its width and alignment are read from the record of the last
    // one shown.
    const Native::InlineEditView& view = Native::GetLastInlineEditView();
    EXPECT_EQ(view.rect.right - view.rect.left, CorvelThumbScrubText::kInlineEntryWidth);
    EXPECT_EQ(view.display.alignment, Win::EditBox::ES_RIGHT);
    EXPECT_EQ(thumb->GetFrameIndex(), 0u) << "typing does not turn the wheel";
}

}  // namespace
}  // namespace UI
