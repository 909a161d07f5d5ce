/*
 * Exercises splitters by calling their mouse handlers directly and checking what they emit, so no
 * real pointer input is involved. The fixture's factory method places a splitter at (20, 40) and
 * connects both of its signals to counters that the tests read afterwards. A reported position is
 * the splitter's own left or top, plus the pointer in splitter coordinates, minus the point where
 * it was grabbed. The last test renders into memory and also checks what the canvas's default
 * creators build.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/BasicWindowCreators.h"
#include "ui/controls/Splitter.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// Members are destroyed in reverse order, so the owner of the signal connections goes first and
// the parent window goes before the frame it was built on.
struct Splitters : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window parent{&f.frame, nullptr, "Parent"};
    std::vector<int> moves;
    int afterMoves = 0;
    Trackable owner;

    // Asks for 100 x 100, yet the splitter keeps its own thickness across the drag direction,
    // which the first test relies on.
    Splitter* Make(Orientation orientation, bool live)
    {
        auto* splitter = new SimpleSplitter(&f.frame, &parent, "Splitter", orientation, live);
        splitter->SetBounds(20, 40, 100, 100);
        splitter->GetMovedSignal().Connect(owner, [this, splitter](Splitter* moved, int at) {
            EXPECT_EQ(moved, splitter);
            moves.push_back(at);
        });
        splitter->GetAfterMoveSignal().Connect(owner, [this] {
            // The handlers check the pairing while they run: at the first after-move signal one
            // position is recorded and the counter is still 0, so 1 == 0 + 1. Two moves in a row,
            // or the signals swapped, would fail here.
            EXPECT_EQ(static_cast<int>(moves.size()), afterMoves + 1) << "right after a moved emission";
            ++afterMoves;
        });
        return splitter;
    }
};

TEST_F(Splitters, OrientationFixesTheThicknessAndPicksTheCursor)
{
    Splitter* across = Make(kVertical, false);
    EXPECT_EQ(across->GetHeight(), 3);
    EXPECT_EQ(across->GetWidth(), 100);
    ASSERT_NE(across->GetCursorOverride(), nullptr);
    EXPECT_EQ(across->GetCursorOverride()->GetShape(), Cursor::ArrowNS);
    EXPECT_EQ(static_cast<int>(Cursor::ArrowNS), 5);

    Splitter* upright = Make(kHorizontal, false);
    EXPECT_EQ(upright->GetWidth(), 3);
    EXPECT_EQ(upright->GetHeight(), 100);
    ASSERT_NE(upright->GetCursorOverride(), nullptr);
    EXPECT_EQ(upright->GetCursorOverride()->GetShape(), Cursor::ArrowWE);
    EXPECT_EQ(static_cast<int>(Cursor::ArrowWE), 7);
}

TEST_F(Splitters, ASplitterThatIsNotLiveReportsOnceOnRelease)
{
    Splitter* splitter = Make(kVertical, false);
    EXPECT_TRUE(splitter->OnLeftDown(Point(10, 1), 0));
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), splitter);
    EXPECT_TRUE(splitter->OnMouseMove(Point(10, 30), 0));
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(splitter->OnLeftUp(Point(10, 11), 0));
    EXPECT_EQ(moves, std::vector<int>{50}) << "top 40 + 11 - the grab at 1";
    EXPECT_EQ(afterMoves, 1);
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
    EXPECT_EQ(splitter->GetBounds().y1, 40) << "it never moves itself";

    // Without movement the release still reports, once.
    splitter->OnLeftDown(Point(3, 2), 0);
    splitter->OnLeftUp(Point(3, 2), 0);
    // The list is not cleared between drags, so 50 is the earlier drag and 40 the new one: 40 + 2
    // - 2.
    EXPECT_EQ(moves, (std::vector<int>{50, 40}));
}

TEST_F(Splitters, AReleaseWithoutAPressOrWhileAnotherHoldsTheCaptureReportsNothing)
{
    Splitter* splitter = Make(kHorizontal, false);
    EXPECT_TRUE(splitter->OnLeftUp(Point(1, 1), 0));
    EXPECT_FALSE(splitter->OnMouseMove(Point(8, 1), 0)) << "no drag, not taken";
    Window other(&f.frame, nullptr, "Other");
    // With the capture held elsewhere, the release must neither report nor take the capture away
    // from its holder.
    f.frame.SetMouseCapture(&other);
    EXPECT_TRUE(splitter->OnLeftUp(Point(1, 1), 0));
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), &other);
}

TEST_F(Splitters, ALiveSplitterReportsEveryMoveAndNotTheRelease)
{
    Splitter* splitter = Make(kHorizontal, true);
    splitter->OnLeftDown(Point(1, 50), 0);
    splitter->OnMouseMove(Point(6, 50), 0);
    // The pointer may leave the splitter, so x can be negative: 20 - 9 - 1 = 10. Both moves count
    // from left 20 because the splitter has not been moved in between.
    splitter->OnMouseMove(Point(-9, 50), 0);
    splitter->OnLeftUp(Point(-9, 50), 0);
    EXPECT_EQ(moves, (std::vector<int>{25, 10})) << "left 20 + x - the grab at 1";
    EXPECT_EQ(afterMoves, 2);
}

TEST_F(Splitters, TheSimpleSplitterIsGreyTheBaseWhiteAndTheDefaultSetMakesTheSimpleOne)
{
    // Overrides nothing, so what it paints is the base class's own painting.
    class WhiteSplitter : public Splitter {
    public:
        using Splitter::Splitter;
    };
    const auto painted = [](Window& window) {
        OffscreenMemoryDrawContext dc("Splitter");
        dc.Resize(Size(window.GetWidth(), window.GetHeight()), 1);
        window.Paint(dc);
        // One pixel, the top left, stands for the whole fill.
        return dc.GetDIBSection()->pixels[0];
    };
    Splitter* grey = Make(kVertical, false);
    WhiteSplitter white(&f.frame, nullptr, "White", kVertical, false);
    white.SetBounds(0, 0, 10, 10);
    EXPECT_EQ(painted(*grey), 0xFFA0A0A0u);
    EXPECT_EQ(painted(white), 0xFFFFFFFFu);

    const BasicWindowCreators& creators = f.canvas.GetBasicWindowCreators();
    ASSERT_TRUE(creators.splitter);
    Splitter* made = creators.splitter(&f.frame, &parent, "Made", kVertical, true);
    EXPECT_NE(dynamic_cast<SimpleSplitter*>(made), nullptr);
    EXPECT_TRUE(made->IsLive());
    // This test sets no bounds on it, so the thickness is already there when the creator returns.
    EXPECT_EQ(made->GetHeight(), 3);
}

}  // namespace
}  // namespace UI
