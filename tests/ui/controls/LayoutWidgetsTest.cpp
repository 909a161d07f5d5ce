/*
 * Exercises the film strip, hyperlink, resize handle and tab controls by building them on a test
 * frame, setting properties or calling their input handlers directly, and reading back sizes,
 * colours, capture and recorded signals. Each fixture opens the image archive as its first member,
 * so images can be looked up as soon as a control is constructed. Two outside effects are
 * replaced: the film strip runs on a clock that the tests move by hand, and links reach a
 * recording launcher. Points given to the handlers are relative to the control, not to the frame.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "platform/system/Shell.h"
#include "platform/system/TickCount.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/FilmStripAnimationLoop.h"
#include "ui/controls/Hyperlink.h"
#include "ui/controls/ResizeButton.h"
#include "ui/controls/StretchableBits.h"
#include "ui/controls/Tab.h"
#include "ui/controls/Text.h"
#include "ui/core/FocusWalk.h"
#include "ui/core/FontDescription.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"

namespace UI {
namespace {

// 16 x 16 in the archive, with a hover look of the same size.
constexpr const char* kHandle = "UI/png/resize_handle.png";
constexpr const char* kHandleHover = "UI/png/resize_handle_hover.png";

// The linked archive, open before the first window of a fixture asks it for an image.
struct OpenArchive {
    OpenArchive()
    {
        // EXPECT rather than ASSERT: gtest's ASSERT macros return from the function, which a
        // constructor does not permit. A failed open is reported and construction goes on.
        EXPECT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
};

struct FilmStrip : ::testing::Test {
    OpenArchive archive;
    TestSupport::FrameOnCanvas f;
    TestSupport::ManualTickCount clock{5000};
    // Members are built in the order written, so the manual clock is in force before the loop is
    // constructed. They are destroyed in reverse, so this guard goes before the clock it refers
    // to.
    Win::ScopedTickClock installed{clock};
    FilmStripAnimationLoop* loop = new FilmStripAnimationLoop(&f.frame, nullptr, "Spinner");

    // Moves the clock and lets the timer's messages through.
    void Step(uint32_t milliseconds)
    {
        // The clock moves first, so a tick handled while the messages are pumped already reads the
        // new time.
        clock.Advance(milliseconds);
        Win::FlushTimerQueue();
        Win::PumpMessages();
    }
    void Start(unsigned int frames, float fps)
    {
        // The strip comes last because the timer waits for it: when it starts, the frame count and
        // the rate are already in place.
        loop->SetUIntProperty(FilmStripAnimationLoop::kNumFrames, frames);
        loop->SetFloatProperty(FilmStripAnimationLoop::kAnimationFps, fps);
        loop->SetStringProperty(FilmStripAnimationLoop::kFilmStrip, kHandle);
    }
};

TEST_F(FilmStrip, TimerTicksAtTwiceTheFrameRateCappedAtSixtyASecond)
{
    EXPECT_EQ(loop->GetTimerInterval(), 0u) << "no timer before a strip";
    Start(1, 0.5f);
    struct Case {
        float fps;
        uint32_t interval;
    };
    // The interval is 1000 / (2 * fps), to the nearest millisecond: 12 fps gives 1000 / 24 = 41.7,
    // so 42. 30 fps sits exactly at the limit of 60 ticks a second, 16.7 ms or 17, and 100 fps is
    // held there instead of dropping to 5. A rate of zero or below gives 0, which means no timer.
    for (const Case& c : {Case{12.0f, 42}, Case{10.0f, 50}, Case{0.5f, 1000}, Case{100.0f, 17}, Case{30.0f, 17},
                          Case{0.0f, 0}, Case{-4.0f, 0}}) {
        loop->SetFloatProperty(FilmStripAnimationLoop::kAnimationFps, c.fps);
        EXPECT_EQ(loop->GetTimerInterval(), c.interval) << c.fps;
    }
}

TEST_F(FilmStrip, SizedToOneFrameOfTheStrip)
{
    Start(4, 10.0f);
    // The 16-pixel strip is cut into 4 frames side by side, 16 / 4 = 4 wide; the height stays that
    // of the image.
    EXPECT_EQ(loop->GetFrameWidth(), 4);
    EXPECT_EQ(loop->GetWidth(), 4);
    EXPECT_EQ(loop->GetHeight(), 16);
    // Unsigned division leaves the rest of the strip unused.
    loop->SetUIntProperty(FilmStripAnimationLoop::kNumFrames, 3);
    // 16 / 3 = 5, so the frames cover 15 pixels and the last column belongs to none of them.
    EXPECT_EQ(loop->GetWidth(), 5);
    // No frames act as one: the whole strip stands still.
    loop->SetUIntProperty(FilmStripAnimationLoop::kNumFrames, 0);
    EXPECT_EQ(loop->GetFrameCount(), 1u);
    EXPECT_EQ(loop->GetWidth(), 16);
    Step(50);
    // Five seconds at 10 fps would be 50 frames, but with a single frame the index has nowhere to
    // go but 0.
    Step(5000);
    EXPECT_EQ(loop->GetFrameIndex(), 0u);
}

TEST_F(FilmStrip, PlaybackFollowsTheClockAndWrapsByWholeStrips)
{
    // At 10 fps the timer ticks every 50 ms, so a Step of 50 is one tick and half a frame.
    Start(4, 10.0f);
    Step(50);
    EXPECT_EQ(loop->GetFramePosition(), 0.0) << "the first tick has nothing to measure";
    Step(50);
    EXPECT_NEAR(loop->GetFramePosition(), 0.5, 1e-9);
    Step(100);
    // 0.5 plus one frame for the 100 ms makes 1.5, and the index is its whole part.
    EXPECT_EQ(loop->GetFrameIndex(), 1u);
    // A pause of 2.3 s: 23 frames later, wrapped by whole strips of 4.
    Step(2300);
    // 1.5 + 23 = 24.5, less six strips of 4 leaves 0.5. The advance comes from elapsed time, not
    // from the number of ticks, so a stall skips frames rather than slowing playback.
    EXPECT_NEAR(loop->GetFramePosition(), 0.5, 1e-9);
    EXPECT_EQ(loop->GetFrameIndex(), 0u);
    // Restarts keep the position.
    loop->SetFloatProperty(FilmStripAnimationLoop::kAnimationFps, 5.0f);
    EXPECT_NEAR(loop->GetFramePosition(), 0.5, 1e-9);
}

TEST_F(FilmStrip, ATickAcrossTheWrapOfTheTickCountAdvancesByTheTrueTime)
{
    // 256 ms before the 32-bit count returns to zero. It is set before Start so that no tick has
    // yet stored a time from the old range.
    clock.Set(0xFFFFFF00u);
    Start(4, 10.0f);
    Step(50);
    // The first tick only stores its time, 0xFFFFFF32; the next one measures from there.
    ASSERT_EQ(loop->GetFramePosition(), 0.0);
    Step(0x200);  // across the wrap: 512 ms
    // The count goes from 0xFFFFFF32 to 0x132, and the unsigned 32-bit difference is still 0x200 =
    // 512 ms. At 10 fps that is 5.12 frames, or 1.12 after one whole strip of 4.
    EXPECT_NEAR(loop->GetFramePosition(), 5.12 - 4.0, 1e-9);
}

TEST_F(FilmStrip, MissingStripDrawsNothingAndKeepsItsSize)
{
    loop->SetBounds(0, 0, 30, 20);
    loop->SetStringProperty(FilmStripAnimationLoop::kFilmStrip, "UI/png/NoSuchStrip.png");
    // A strip that is found would resize the window to one frame; a name the archive lacks leaves
    // the bounds set above.
    EXPECT_EQ(loop->GetWidth(), 30);
    EXPECT_EQ(loop->GetHeight(), 20);
    UI::DrawContext dc;
    loop->Paint(dc);  // no bitmap, no crash
}

// Records the shell's opener instead of starting it.
struct HyperlinkTest : ::testing::Test {
    OpenArchive archive;
    TestSupport::FrameOnCanvas f;
    std::vector<std::string> opened;
    // Written by both the click signal and the launcher, so one list shows which of them came
    // first.
    std::vector<std::string> events;
    // Installing the recorder returns the launcher it replaces, kept here for the destructor to
    // put back. The lambda writes to the two lists above, so they are declared before it and
    // outlive its use.
    Win::ProgramLauncher previous =
        Win::SetProgramLauncher([this](const std::string&, const std::vector<std::string>& arguments) {
            events.push_back("open");
            opened.push_back(arguments.empty() ? std::string() : arguments[0]);
            return true;
        });
    Trackable tracker;

    // Font 0 has to exist before a test makes a link, since a link's height is checked against it.
    HyperlinkTest() { f.canvas.CreateFont(0, FontDescription("Arial", 13.0f)); }
    ~HyperlinkTest() override { Win::SetProgramLauncher(previous); }

    Hyperlink* Make(const String& url, const String& palette = String())
    {
        auto* link = new Hyperlink(&f.frame, nullptr, "Link", "Visit the site", url, palette);
        // Away from the frame's corner, so that a handler confusing frame and local coordinates
        // would miss points such as (2, 2).
        link->SetPosition(10, 10);
        link->Clicked.Connect(tracker, [this] { events.push_back("clicked"); });
        return link;
    }
};

TEST_F(HyperlinkTest, AClickThatEndsInsideEmitsThenOpens)
{
    Hyperlink* link = Make("https://example.com/manual");
    EXPECT_GT(link->GetWidth(), 20);
    EXPECT_EQ(link->GetHeight(), f.canvas.GetFont(0)->GetHeight());
    EXPECT_TRUE(link->OnLeftDown(Point(2, 2), 0));
    // The press only takes the capture; nothing is emitted until the release, which is what lets a
    // user slide off the link to cancel.
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), link);
    EXPECT_TRUE(link->OnLeftUp(Point(3, 3), 0));
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"clicked", "open"}));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/manual"});
}

TEST_F(HyperlinkTest, ReleasesOutsideOrWithoutItsCaptureDoNothing)
{
    Hyperlink* link = Make("https://example.com/");
    link->OnLeftDown(Point(2, 2), 0);
    // Five pixels past the right edge: the release is still consumed, because the link held the
    // capture and must give it up, but no signal follows.
    EXPECT_TRUE(link->OnLeftUp(Point(link->GetWidth() + 5, 2), 0)) << "handled, capture released";
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
    auto* other = new Window(&f.frame, nullptr, "Other");
    f.frame.SetMouseCapture(other);
    // The point is inside the link this time, so the missing capture alone makes it decline. It
    // must also leave the other window's capture alone.
    EXPECT_FALSE(link->OnLeftUp(Point(2, 2), 0));
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), other);
    EXPECT_TRUE(events.empty());
}

TEST_F(HyperlinkTest, KeypadEnterActivatesTheMainEnterDoesNot)
{
    Hyperlink* link = Make(String());
    EXPECT_FALSE(link->OnKeyDown(13, 0, false));
    EXPECT_TRUE(link->OnKeyDown(4096, 0, false));
    // Activation by key needs no mouse capture. The signal is emitted even with an empty URL, and
    // only the launcher is skipped.
    EXPECT_EQ(events, std::vector<std::string>{"clicked"}) << "no URL: the signal alone";
}

TEST_F(HyperlinkTest, PropertiesOfTheLayouts)
{
    Hyperlink* link = Make("https://example.com/a");
    link->SetStringProperty(Hyperlink::kUrl, "");
    // An empty URL set as a property is ignored and the old one stays, although the constructor
    // accepts an empty one.
    EXPECT_TRUE(link->GetUrl() == "https://example.com/a");
    link->SetStringProperty(Hyperlink::kUrl, "https://example.com/b");
    EXPECT_TRUE(link->GetUrl() == "https://example.com/b");
    link->SetUIntProperty(Hyperlink::kTextColor, 0xFF112233);
    EXPECT_EQ(link->GetLinkColor(), 0xFF112233u);
    const int textWidth = link->GetWidth();
    link->SetStringProperty(Hyperlink::kText, "Visit");
    EXPECT_LT(link->GetWidth(), textWidth);
    // With an image the window takes the image's size and keeps it across text changes.
    link->SetBoolProperty(Hyperlink::kAutoSizeToImage, true);
    link->SetStringProperty(Hyperlink::kImageLocation, kHandle);
    EXPECT_EQ(link->GetWidth(), 16);
    link->SetStringProperty(Hyperlink::kText, "A much longer text than before");
    EXPECT_EQ(link->GetWidth(), 16);
    // Taking the image's size changes the width only; the left edge stays where Make put it.
    EXPECT_EQ(link->GetBounds().x1, 10);
    ASSERT_NE(link->GetCursorOverride(), nullptr);
}

TEST_F(HyperlinkTest, AnUnknownPaletteEntryGivesBlack)
{
    Hyperlink* link = Make(String(), "No Such Entry");
    // A palette name that cannot be found yields 0, not the default colour; the default applies
    // only when no palette is named.
    EXPECT_EQ(link->GetLinkColor(), 0u);
    Hyperlink* plain = Make(String());
    EXPECT_EQ(plain->GetLinkColor(), Hyperlink::kDefaultColor);
}

struct ResizeHandle : ::testing::Test {
    OpenArchive archive;
    TestSupport::FrameOnCanvas f;
    Window* root = new Window(&f.frame, nullptr, "Root");
    ResizeButton* button = new ResizeButton(&f.frame, root, "Resize Indicator", kHandle, kHandleHover);
    std::vector<Point> drags;
    Trackable tracker;

    ResizeHandle()
    {
        root->SetBounds(0, 0, 400, 300);
        // At 16 x 16 the handle spans 380 to 395 and 280 to 295, inside the root's lower right
        // corner.
        button->SetPosition(380, 280);
        button->GetDragSignal().Connect(tracker, [this](Point offset) { drags.push_back(offset); });
    }
};

TEST_F(ResizeHandle, OffsetsAreFromThePressPoint)
{
    EXPECT_EQ(button->GetWidth(), 16);
    EXPECT_EQ(button->GetHeight(), 16);
    EXPECT_FALSE(button->OnMouseMove(Point(4, 4), 0)) << "no press";
    ASSERT_TRUE(button->OnLeftDown(Point(5, 5), 0));
    // The flag is true from press to release, so other code can tell that a resize is under way.
    EXPECT_TRUE(button->GetResizingParam().GetValue());
    button->OnMouseMove(Point(15, 10), 0);
    button->OnMouseMove(Point(8, 5), 0);
    // Each offset is the move minus the press point (5, 5): (15, 10) gives (10, 5) and (8, 5)
    // gives (3, 0). They are totals, not steps between moves, so a receiver must apply them to the
    // size it had at the press and not add them up.
    EXPECT_EQ(drags, (std::vector<Point>{Point(10, 5), Point(3, 0)}));
    button->OnLeftUp(Point(8, 5), 0);
    EXPECT_FALSE(button->GetResizingParam().GetValue());
    EXPECT_FALSE(button->OnMouseMove(Point(20, 20), 0));
    EXPECT_EQ(drags.size(), 2u);
}

TEST_F(ResizeHandle, MovesWhileAnotherWindowHoldsTheCaptureEmitNothing)
{
    auto* other = new Window(&f.frame, root, "Other");
    f.frame.SetMouseCapture(other);
    EXPECT_FALSE(button->OnMouseMove(Point(4, 4), 0));
    EXPECT_TRUE(drags.empty());
    EXPECT_FALSE(button->GetResizingParam().GetValue());
}

TEST_F(ResizeHandle, TabbingPassesOverIt)
{
    // Focus works on the CanFocus base, so the test needs a window that also derives from it to
    // have a neighbour that can take the focus.
    struct Focusable : Window, Quendle::CanFocus {
        using Window::Window;
    };
    auto* first = new Focusable(&f.frame, root, "First");
    first->SetBounds(0, 0, 10, 10);
    Quendle::CanFocus* next = button->RedirectFocus(kFocusForward);
    EXPECT_NE(next, static_cast<Quendle::CanFocus*>(button));
    // The casts go to the CanFocus base because its address may differ from that of the whole
    // object.
    EXPECT_EQ(next, static_cast<Quendle::CanFocus*>(first));
}

TEST_F(ResizeHandle, AMissingImageLeavesItUndrawn)
{
    auto* missing = new ResizeButton(&f.frame, root, "Missing", "UI/png/NoSuchHandle.png", kHandleHover);
    UI::DrawContext dc;
    missing->Paint(dc);
    // The image object still exists when its file does not; a size of -1 x -1 is how it reports
    // that nothing was loaded.
    EXPECT_EQ(missing->GetImage()->GetSize1x(), Size(-1, -1));
}

struct TabTest : ::testing::Test {
    OpenArchive archive;
    TestSupport::FrameOnCanvas f;
    // Built in the constructor body rather than here, so that font 0 is created before the tab and
    // its caption.
    Tab* tab = nullptr;
    int clicks = 0;
    Trackable tracker;

    TabTest()
    {
        f.canvas.CreateFont(0, FontDescription("Arial", 13.0f));
        tab = new Tab(&f.frame, nullptr, "Tab General", "General");
        tab->SetBounds(10, 10, 80, 24);
        tab->GetClickedSignal().Connect(tracker, [this] { ++clicks; });
    }
    // Read through the property system, as a layout would; a missing property counts as 0.
    uint32_t CaptionColor() const { return tab->GetCaption()->GetUIntProperty("Color").value_or(0); }
};

TEST_F(TabTest, SelectionColoursTheCaptionAndRepaintsOnce)
{
    EXPECT_TRUE(tab->GetCaption()->GetText() == "General");
    EXPECT_EQ(CaptionColor(), Tab::kCaptionColor);
    tab->SetSelected(true);
    EXPECT_EQ(CaptionColor(), Tab::kSelectedCaptionColor);
    f.ClearDirty();
    tab->SetSelected(true);
    // Setting the state it already has must not mark anything dirty.
    EXPECT_TRUE(f.frame.GetDirtyRects().empty());
    tab->SetEnabled(false);
    // Disabled grey takes precedence over the selected colour, and the selection survives
    // underneath, so enabling brings it back.
    EXPECT_EQ(CaptionColor(), 0xFFAFAFAFu);
    tab->SetEnabled(true);
    EXPECT_EQ(CaptionColor(), Tab::kSelectedCaptionColor);
}

TEST_F(TabTest, ClicksAndKeys)
{
    EXPECT_TRUE(tab->OnLeftDown(Point(3, 3), 0));
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr) << "a tab does not capture";
    EXPECT_FALSE(tab->OnKeyDown(13, 0, false));
    EXPECT_TRUE(tab->OnKeyDown(4096, 0, false));
    tab->Click();
    // One from the mouse press, one from key 4096 and one from Click; key 13 adds none. The tab
    // reacts on the press, so no release is sent.
    EXPECT_EQ(clicks, 3);
}

TEST_F(TabTest, CaptionOffsetsMoveOneAxisEach)
{
    Text* caption = tab->GetCaption();
    const Rect before = caption->GetBounds();
    tab->SetIntProperty(Tab::kCaptionXOffset, 7);
    // Rect takes x1, x2, y1, y2 with both ends inclusive. The offset is the caption's new left
    // edge, not a shift from the old one, and x2 moves along so the width is kept.
    EXPECT_EQ(caption->GetBounds(), Rect(7, 7 + before.x2 - before.x1, before.y1, before.y2));
    tab->SetIntProperty(Tab::kCaptionYOffset, 3);
    EXPECT_EQ(caption->GetBounds().x1, 7);
    EXPECT_EQ(caption->GetBounds().y1, 3);
    EXPECT_EQ(caption->GetWidth(), before.x2 - before.x1 + 1);
}

TEST_F(TabTest, ImagesAreBuiltFromTheInactiveOneWhenTheActiveIsEmpty)
{
    // Only the active image: nothing is built for either state.
    tab->SetStringProperty(Tab::kImageActive, kHandleHover);
    EXPECT_EQ(tab->GetInactiveImage(), nullptr);
    tab->SetStringProperty(Tab::kImageInactive, kHandle);
    ASSERT_NE(tab->GetInactiveImage(), nullptr);
    ASSERT_NE(tab->GetActiveImage(), nullptr);
    EXPECT_TRUE(tab->GetActiveImage()->GetName() == kHandleHover);
    tab->SetStringProperty(Tab::kImageActive, "");
    // Clearing the active image does not leave that state without one; it falls back to the
    // inactive image.
    EXPECT_TRUE(tab->GetActiveImage()->GetName() == kHandle);
    // Both follow the tab's size.
    tab->SetUIntProperty(Tab::kImageMarginLeft, 4);
    tab->SetUIntProperty(Tab::kImageMarginRight, 4);
    EXPECT_EQ(tab->GetInactiveImage()->GetStretchedSize1x(), Size(80, 24));
    tab->Resize(120, 24);
    // The images are stretched to the tab's size by layout, so it is run here by hand before the
    // size is read.
    tab->Layout();
    EXPECT_EQ(tab->GetActiveImage()->GetStretchedSize1x(), Size(120, 24));
}

}  // namespace
}  // namespace UI
