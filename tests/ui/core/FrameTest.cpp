#include <gtest/gtest.h>

#include <vector>

#include "controller/KeyValueCoding.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"
#include "ui/core/Window.h"

namespace {

using UI::Frame;
using UI::Point;
using UI::Rect;
using UI::Window;
using Rects = std::vector<Rect>;

class FrameDirtyList : public testing::Test, protected TestSupport::FrameOnCanvas {
protected:
    FrameDirtyList() { ClearDirty(); }
};

TEST_F(FrameDirtyList, StartsWholeAndMergesWhatTouches)
{
    UI::Canvas otherCanvas("UI/Layouts");
    Frame fresh(&otherCanvas, Point(0, 0), Rect(0, 99, 0, 49));
    EXPECT_EQ(fresh.GetDirtyRects(), Rects{Rect(0, 99, 0, 49)});

    struct Case {
        const char* what;
        Rects before;
        Rect added;
        Rects after;
    };
    const Case cases[] = {
        {"into nothing", {}, Rect(10, 19, 10, 19), {Rect(10, 19, 10, 19)}},
        {"clipped to the frame", {}, Rect(-10, 5, 290, 310), {Rect(0, 5, 290, 299)}},
        {"wholly outside", {}, Rect(400, 410, 0, 10), {}},
        {"empty", {}, Rect(5, 4, 0, 10), {}},
        {"the whole frame replaces all",
         {Rect(0, 9, 0, 9), Rect(50, 59, 50, 59)},
         Rect(-5, 500, -5, 500),
         {Rect(0, 399, 0, 299)}},
        {"a touching neighbour merges", {Rect(0, 9, 0, 9)}, Rect(10, 19, 0, 9), {Rect(0, 19, 0, 9)}},
        {"a diagonal neighbour would waste area",
         {Rect(0, 9, 0, 9)},
         Rect(10, 19, 10, 19),
         {Rect(0, 9, 0, 9), Rect(10, 19, 10, 19)}},
        {"far apart stays apart", {Rect(0, 9, 0, 9)}, Rect(100, 109, 0, 9), {Rect(0, 9, 0, 9), Rect(100, 109, 0, 9)}},
        {"a bridge merges both neighbours",
         {Rect(0, 9, 0, 9), Rect(20, 29, 0, 9)},
         Rect(10, 19, 0, 9),
         {Rect(0, 29, 0, 9)}},
        {"inside an existing one", {Rect(0, 99, 0, 99)}, Rect(10, 19, 10, 19), {Rect(0, 99, 0, 99)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearDirty();
        for (const Rect& r : c.before)
            frame.InvalidateRect(nullptr, r, false);
        ASSERT_EQ(frame.GetDirtyRects(), c.before);
        frame.InvalidateRect(nullptr, c.added, true);
        EXPECT_EQ(frame.GetDirtyRects(), c.after);
    }
}

TEST_F(FrameDirtyList, NothingPaintsWithoutContextOrPermission)
{
    TestSupport::CallLog log;
    TestSupport::ProbeWindow window(&frame, nullptr, "W", &log);
    frame.InvalidateRect(nullptr, Rect(0, 9, 0, 9), true);
    log.clear();
    frame.SetPaintEnabled(false);
    frame.Paint(true);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(frame.GetDirtyRects().empty()) << "kept for a later pass";
    frame.SetPaintEnabled(true);
    frame.AttachHost(nullptr, nullptr);
    frame.Paint(true);
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameDirtyList, TopLevelWindowsKeepTheirOrder)
{
    Window a(&frame, nullptr, "A");
    Window b(&frame, nullptr, "B");
    Window c(&frame, nullptr, "C");
    using Order = std::vector<Window*>;
    frame.PlaceTopLevelAbove(&a, &b);
    EXPECT_EQ(frame.GetTopLevelWindows(), (Order{&b, &a, &c}));
    frame.PlaceTopLevelBelow(&c, &b);
    EXPECT_EQ(frame.GetTopLevelWindows(), (Order{&c, &b, &a}));
    frame.PlaceTopLevelBelow(&a, nullptr);
    EXPECT_EQ(frame.GetTopLevelWindows(), (Order{&a, &c, &b}));
    Window stranger(nullptr, nullptr, "Stranger");
    frame.PlaceTopLevelAbove(&stranger, &a);
    EXPECT_EQ(frame.GetTopLevelWindows(), (Order{&a, &c, &b}));
    EXPECT_EQ(frame.GetTopLevelWindow(2), &b);
    EXPECT_EQ(frame.GetTopLevelWindow(3), nullptr);
}

TEST_F(FrameDirtyList, TheRootFillsTheFrameAndStays)
{
    Window root(&frame, nullptr, "Root");
    Window other(&frame, nullptr, "Other");
    frame.SetRootWindow(&root);
    EXPECT_EQ(root.GetBounds(), Rect(0, 399, 0, 299));
    frame.SetRootWindow(&other);
    EXPECT_EQ(frame.GetRootWindow(), &root);
    frame.SetRootWindow(nullptr);
    frame.SetRootWindow(&other);
    EXPECT_EQ(frame.GetRootWindow(), &other);
}

TEST_F(FrameDirtyList, CaptureMovesWithALeftUp)
{
    class Capturer : public Window {
    public:
        using Window::Window;
        bool OnLeftUp(const Point& point, uint32_t modifiers) override
        {
            ups.push_back(point);
            lastModifiers = modifiers;
            return true;
        }
        std::vector<Point> ups;
        uint32_t lastModifiers = 99;
    };
    Capturer first(&frame, nullptr, "First");
    Capturer second(&frame, nullptr, "Second");
    frame.SetMouseCapture(&first);
    frame.SetMouseCapture(&first);
    EXPECT_TRUE(first.ups.empty());
    frame.SetMouseCapture(&second);
    EXPECT_EQ(first.ups, std::vector<Point>{Point(0, 0)});
    EXPECT_EQ(first.lastModifiers, 0u);
    frame.ReleaseMouseCapture(&first);
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), &second) << "only the holder releases";
    frame.ReleaseMouseCapture(&second);
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), nullptr);
}

TEST_F(FrameDirtyList, FocusMovesTheFlags)
{
    Window parent(&frame, nullptr, "Parent");
    Window a(&frame, &parent, "A");
    Window b(&frame, nullptr, "B");
    std::vector<Window*> announced;
    frame.GetFocus().GetFocusSignal().Connect(parent, [&](Window* window) { announced.push_back(window); });
    frame.SetFocusWindow(&a);
    EXPECT_TRUE(a.IsFocused());
    EXPECT_TRUE(parent.IsFocusWithin());
    frame.SetFocusWindow(&b);
    EXPECT_FALSE(a.IsFocused());
    EXPECT_FALSE(parent.IsFocusWithin());
    EXPECT_TRUE(b.IsFocused());
    EXPECT_EQ(announced, (std::vector<Window*>{&a, &b}));
}

TEST_F(FrameDirtyList, KeyPathsResolveFromTheCanvas)
{
    Controller::KeyValueCodingMap root;
    root.SetValueForKey("Answer", boost::any(42));
    EXPECT_TRUE(frame.ValueForKey("Answer").empty());
    canvas.SetKeyValueRoot(&root);
    EXPECT_EQ(boost::any_cast<int>(frame.ValueForKeyPath("Answer")), 42);
}

TEST(FrameLifetime, DestroyingAFrameDeletesItsOwnedWindowsAndLeavesTheCanvas)
{
    UI::Canvas canvas("UI/Layouts");
    auto frame = std::make_unique<Frame>(&canvas, Point(0, 0), Rect(0, 9, 0, 9));
    canvas.SetActiveFrame(frame.get());
    canvas.SetKeyFrame(frame.get());
    EXPECT_EQ(canvas.GetFrames(), std::vector<Frame*>{frame.get()});
    TestSupport::CallLog log;
    new TestSupport::ProbeWindow(frame.get(), nullptr, "Owned", &log);
    Window survivor(frame.get(), nullptr, "Survivor");
    survivor.SetOwnedByParent(false);

    frame.reset();
    EXPECT_EQ(log, TestSupport::CallLog{"destroyed Owned"});
    EXPECT_TRUE(canvas.GetFrames().empty());
    EXPECT_EQ(canvas.GetActiveFrame(), nullptr);
    EXPECT_EQ(canvas.GetKeyFrame(), nullptr);
    EXPECT_EQ(survivor.GetFrame(), nullptr) << "a window that outlives its frame is detached";
}

}  // namespace
