/*
 * Checks the palette's tables of colours, alphas, bools and ints, first on a bare Palette, then
 * through the window and canvas lookups, and last the round of notifications after a palette
 * change. An empty optional stands for a missing name all through, so a stored zero or false stays
 * distinct from an absence. The notification tests use probe windows that write their calls to a
 * shared log, while the frame's dirty rectangles show who was invalidated. Both records also pick
 * up what happens during construction, so they are cleared right before the call under test.
 */
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/palette/Palette.h"
#include "ui/palette/PelluxPalette.h"

namespace UI {
namespace {

using TestSupport::CallLog;
using TestSupport::FrameOnCanvas;
using TestSupport::ProbeWindow;

// Takes the listing as a member pointer, so one helper serves the four tables. It starts from an
// empty vector because the listings append.
std::vector<String> Listed(const Palette& palette, void (Palette::*list)(std::vector<String>&) const)
{
    std::vector<String> names;
    (palette.*list)(names);
    return names;
}

TEST(PaletteTest, TheFourTablesAreIndependent)
{
    Palette palette;
    // The same name goes into every table with a different value, so a lookup in the wrong table
    // would show.
    palette.SetColor("Shared", 0xFF102030u);
    palette.SetAlpha("Shared", 7);
    palette.SetBool("Shared", true);
    palette.SetInt("Shared", -4);
    palette.SetColor("OnlyColor", 0x80000000u);
    EXPECT_EQ(palette.GetColor("Shared"), 0xFF102030u);
    EXPECT_EQ(palette.GetAlpha("Shared"), uint8_t{7});
    EXPECT_EQ(palette.GetBool("Shared"), true);
    EXPECT_EQ(palette.GetInt("Shared"), -4);
    EXPECT_EQ(palette.GetAlpha("OnlyColor"), std::nullopt) << "a colour is not an alpha";
    EXPECT_EQ(palette.GetInt("OnlyColor"), std::nullopt);
    EXPECT_EQ(palette.GetBool("OnlyColor"), std::nullopt);

    // Erasing a bool or an int leaves the other tables' entry of that name.
    palette.SetBool("Shared", std::nullopt);
    EXPECT_EQ(palette.GetBool("Shared"), std::nullopt);
    EXPECT_EQ(palette.GetInt("Shared"), -4);
    palette.SetInt("Shared", std::nullopt);
    EXPECT_EQ(palette.GetInt("Shared"), std::nullopt);
    EXPECT_EQ(palette.GetColor("Shared"), 0xFF102030u);
    EXPECT_EQ(palette.GetAlpha("Shared"), uint8_t{7});
    // A second erase has nothing left to do.
    palette.SetBool("Shared", std::nullopt);
    palette.SetInt("Shared", std::nullopt);
    // An erased name must leave the listing too, not just read as missing.
    EXPECT_EQ(Listed(palette, &Palette::GetBoolNames), std::vector<String>{});
    EXPECT_EQ(Listed(palette, &Palette::GetIntNames), std::vector<String>{});
    EXPECT_EQ(Listed(palette, &Palette::GetColorNames), (std::vector<String>{"OnlyColor", "Shared"}));
}

TEST(PaletteTest, SettingANameAgainOverwritesItsOneEntry)
{
    Palette palette;
    palette.SetColor("ListSeparatorColor", 0x1A566068u);
    palette.SetColor("ListSeparatorColor", 0xFFFFFFFFu);
    palette.SetAlpha("PanelDividerAlpha", 45);
    palette.SetAlpha("PanelDividerAlpha", 0);
    palette.SetBool("SliderAutoLabelColorBool", true);
    palette.SetBool("SliderAutoLabelColorBool", false);
    palette.SetInt("SliderHHandleWidthInt", 7);
    palette.SetInt("SliderHHandleWidthInt", 0);
    EXPECT_EQ(palette.GetColor("ListSeparatorColor"), 0xFFFFFFFFu);
    EXPECT_EQ(palette.GetAlpha("PanelDividerAlpha"), uint8_t{0}) << "a zero alpha is an entry, not an absence";
    EXPECT_EQ(palette.GetBool("SliderAutoLabelColorBool"), false);
    EXPECT_EQ(palette.GetInt("SliderHHandleWidthInt"), 0);
    // One name in each listing proves that the second set replaced the entry and did not add
    // another.
    EXPECT_EQ(Listed(palette, &Palette::GetColorNames), std::vector<String>{"ListSeparatorColor"});
    EXPECT_EQ(Listed(palette, &Palette::GetAlphaNames), std::vector<String>{"PanelDividerAlpha"});
    EXPECT_EQ(Listed(palette, &Palette::GetBoolNames), std::vector<String>{"SliderAutoLabelColorBool"});
    EXPECT_EQ(Listed(palette, &Palette::GetIntNames), std::vector<String>{"SliderHHandleWidthInt"});
}

TEST(PaletteTest, ListingsComeInByteOrderAndAppend)
{
    // Set out of order: capitals before small letters, a prefix before its longer names, and a
    // byte above 0x7F (an accented letter's UTF-8) after every ASCII letter.
    const std::vector<String> order{"BaseColor",
                                    "\xC3\x89"
                                    "clat",
                                    "base",
                                    "Band1Color",
                                    "zeta",
                                    "Base",
                                    "BandViewInactiveButtonColor"};
    // The bytes compare as unsigned: '1' (0x31) comes before 'V' (0x56), 'B' (0x42) before 'b'
    // (0x62), and 0xC3 after 'z' (0x7A); as a signed char 0xC3 would be negative and come first.
    // The literal is split after \x89 because the 'c' that follows is a hex digit and would be
    // read into the escape.
    const std::vector<String> expected{"Band1Color",
                                       "BandViewInactiveButtonColor",
                                       "Base",
                                       "BaseColor",
                                       "base",
                                       "zeta",
                                       "\xC3\x89"
                                       "clat"};
    Palette palette;
    // All four tables get the same names, so one expected order serves them all.
    for (const String& name : order) {
        palette.SetColor(name, 1);
        palette.SetAlpha(name, 1);
        palette.SetBool(name, true);
        palette.SetInt(name, 1);
    }
    for (auto list : {&Palette::GetColorNames, &Palette::GetAlphaNames, &Palette::GetBoolNames, &Palette::GetIntNames})
        EXPECT_EQ(Listed(palette, list), expected);

    std::vector<String> names{"kept"};
    palette.GetIntNames(names);
    EXPECT_EQ(names.size(), expected.size() + 1);
    EXPECT_EQ(names.front(), String("kept")) << "a listing appends to what the caller has";
}

TEST(PaletteTest, WithTheDefaultPaletteEveryLookupIsEmpty)
{
    FrameOnCanvas f;
    Window window(&f.frame, nullptr, "Reader");
    Canvas& canvas = f.canvas;
    ASSERT_NE(canvas.GetPalette(), nullptr);
    // Run twice, with the canvas's default palette and with none, since a reader must not be able
    // to tell the two apart.
    const auto checkEmpty = [&] {
        for (const char* name : {"DialogBackgroundColor", "ButtonPressedAlpha", "SliderHHandleWidthInt",
                                 "CheckBoxFillWhenCheckedBool", ""}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(window.GetPaletteColor(name), std::nullopt);
            EXPECT_EQ(window.ResolvePaletteColor(String(name)), std::nullopt);
            EXPECT_EQ(canvas.GetPaletteAlpha(name), std::nullopt);
            EXPECT_EQ(canvas.GetPaletteBool(name), std::nullopt);
            EXPECT_EQ(canvas.GetPaletteInt(name), std::nullopt);
        }
        // The three listings append to one vector, so a name from any of them would show in the
        // single check.
        std::vector<String> names;
        canvas.GetPaletteColorNames(names);
        canvas.GetPaletteAlphaNames(names);
        canvas.GetPaletteIntNames(names);
        EXPECT_EQ(names, std::vector<String>{});
    };
    checkEmpty();
    SCOPED_TRACE("without a palette");
    canvas.SetPalette(nullptr);
    checkEmpty();
    // With no palette there is nowhere to store a value: the setters must do nothing, and the
    // lookups after them stay empty.
    canvas.SetPaletteBool("CheckBoxFillWhenCheckedBool", true);
    canvas.SetPaletteInt("SliderHHandleWidthInt", 7);
    EXPECT_EQ(canvas.GetPaletteBool("CheckBoxFillWhenCheckedBool"), std::nullopt);
    EXPECT_EQ(canvas.GetPaletteInt("SliderHHandleWidthInt"), std::nullopt);
}

TEST(PaletteTest, OnlyTheExactNameIsFoundThroughTheWindowAndTheCanvas)
{
    FrameOnCanvas f;
    // The palette is replaced before the window is made; the window's lookups below read the
    // colours of this one.
    f.canvas.SetPalette(std::make_shared<PelluxPalette>());
    Window window(&f.frame, nullptr, "Reader");
    struct Case {
        const char* name;
        std::optional<uint32_t> color;
    };
    // One real name and its near misses: other capitals, a space at either end, a letter short,
    // and no letters at all. Only the first has a colour, so any folding, trimming or prefix match
    // would fail a row.
    const Case cases[] = {
        {"ListSeparatorColor", 0x1A566068u},   {"listSeparatorColor", std::nullopt},
        {"ListSeparatorcolor", std::nullopt},  {"LISTSEPARATORCOLOR", std::nullopt},
        {" ListSeparatorColor", std::nullopt}, {"ListSeparatorColor ", std::nullopt},
        {"ListSeparatorColo", std::nullopt},   {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(window.GetPaletteColor(c.name), c.color);
        EXPECT_EQ(window.ResolvePaletteColor(String(c.name)), c.color);
        EXPECT_EQ(f.canvas.GetPaletteAlpha(c.name), std::nullopt) << "a colour's name through the alpha table";
    }
    EXPECT_EQ(window.ResolvePaletteColor(std::nullopt), std::nullopt) << "no name, whatever the palette holds";
    // The reverse of the check in the loop: an alpha's name is found in its own table and not
    // among the colours.
    EXPECT_EQ(f.canvas.GetPaletteAlpha("ButtonPressedAlpha"), uint8_t{255});
    EXPECT_EQ(window.GetPaletteColor("ButtonPressedAlpha"), std::nullopt);
    // A negative entry comes back with its sign, and the false below is a stored value, not a
    // missing one.
    EXPECT_EQ(f.canvas.GetPaletteInt("CheckBoxLabelYOffsetInt"), -1);
    EXPECT_EQ(f.canvas.GetPaletteBool("CheckBoxFillWhenCheckedBool"), false);
}

// Children of a shown root, one of them hidden, and a hidden root with a shown child, apart from
// each other so that the frame's dirty list tells who was invalidated.
struct PaletteUpdate : ::testing::Test {
    // The frame comes first and is destroyed last, after the windows that stand on it.
    FrameOnCanvas f;
    // The log is declared before the windows because they write to it even from their destructors.
    CallLog log;
    // Each parent is declared before its children, so the children are destroyed first.
    ProbeWindow shownRoot{&f.frame, nullptr, "Shown", &log};
    ProbeWindow a{&f.frame, &shownRoot, "A", &log};
    ProbeWindow a1{&f.frame, &a, "A1", &log};
    ProbeWindow a2{&f.frame, &a, "A2", &log};
    ProbeWindow hiddenChild{&f.frame, &shownRoot, "HiddenChild", &log};
    ProbeWindow hiddenRoot{&f.frame, nullptr, "Hidden", &log};
    ProbeWindow underHidden{&f.frame, &hiddenRoot, "UnderHidden", &log};

    PaletteUpdate()
    {
        shownRoot.SetBounds(0, 0, 100, 100);
        a.SetBounds(0, 0, 50, 50);
        a1.SetBounds(0, 0, 10, 10);
        a2.SetBounds(10, 0, 10, 10);
        hiddenChild.SetBounds(60, 60, 20, 20);
        hiddenChild.Hide();
        hiddenRoot.SetBounds(200, 150, 100, 100);
        underHidden.SetBounds(0, 0, 50, 50);
        hiddenRoot.Hide();
        // Placing and hiding the windows leaves marks in the dirty list and possibly in the log;
        // both are emptied so that a test sees only what it causes.
        f.ClearDirty();
        log.clear();
    }
    // One dirty rectangle that touches the area is enough; it need not cover it.
    bool Dirtied(const Rect& area) const
    {
        for (const Rect& rect : f.frame.GetDirtyRects()) {
            if (rect.Overlaps(area))
                return true;
        }
        return false;
    }
};

TEST_F(PaletteUpdate, DescendantsHearBeforeTheirWindowAndHiddenOnesAreNotInvalidated)
{
    Window::UpdatePaletteColors(&shownRoot);
    // The walk goes depth first, siblings in the order they were made: A1 and A2 come before their
    // parent A, then HiddenChild, and the root last.
    EXPECT_EQ(log, (CallLog{"palette A1", "palette A2", "palette A", "palette HiddenChild", "palette Shown"}));
    EXPECT_TRUE(Dirtied(shownRoot.GetFrameRect()));

    f.ClearDirty();
    log.clear();
    Window::UpdatePaletteColors(&hiddenRoot);
    EXPECT_EQ(log, (CallLog{"palette UnderHidden", "palette Hidden"})) << "hidden windows still re-read";
    EXPECT_FALSE(Dirtied(hiddenRoot.GetFrameRect()));
    // The child under the hidden root was never hidden itself, yet it adds nothing either: the
    // whole dirty list stays empty.
    EXPECT_EQ(f.frame.GetDirtyRects(), std::vector<Rect>{});
}

TEST_F(PaletteUpdate, TheCanvasUpdatesEveryRootOfEveryFrame)
{
    // A second frame on the same canvas, to show that the update does not stop at the first one.
    Frame second(&f.canvas, Point(0, 0), Rect(0, 99, 0, 99));
    ProbeWindow other(&second, nullptr, "Other", &log);
    ProbeWindow otherChild(&second, &other, "OtherChild", &log);
    log.clear();
    f.canvas.UpdatePaletteColors();
    // Frames come in the order they were made, and so do the roots in each; within a root the
    // children still come first.
    const CallLog expected{"palette A1",          "palette A2",         "palette A",
                           "palette HiddenChild", "palette Shown",      "palette UnderHidden",
                           "palette Hidden",      "palette OtherChild", "palette Other"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(Dirtied(hiddenRoot.GetFrameRect()));
}

// A root whose reaction closes another root of its frame, as a window that drops a stale popup
// might.
class ClosingWindow : public Window {
public:
    // Takes the address of the owning pointer, not of the window, since the victim is created only
    // after this one.
    ClosingWindow(Frame* frame, std::unique_ptr<Window>* victim) : Window(frame, nullptr, "Closing"), victim_(victim) {}
    // Called in the middle of the canvas's walk over the roots, so the victim disappears while
    // that walk is still going on.
    void OnPaletteChanged() override { victim_->reset(); }

private:
    std::unique_ptr<Window>* victim_;
};

TEST(PaletteTest, TheCanvasUpdateSurvivesARootClosedOnTheWay)
{
    FrameOnCanvas f;
    std::unique_ptr<Window> victim;
    ClosingWindow closing(&f.frame, &victim);
    CallLog log;
    // The order of creation matters: the closing root is reached first, the victim would be next,
    // and the last one shows whether the walk went on.
    victim = std::make_unique<ProbeWindow>(&f.frame, nullptr, "Victim", &log);
    ProbeWindow last(&f.frame, nullptr, "Last", &log);
    log.clear();
    f.canvas.UpdatePaletteColors();
    EXPECT_EQ(victim, nullptr);
    // The victim's destruction is logged but no palette call is. A walk that kept plain pointers
    // to the roots would have called a destroyed window here.
    EXPECT_EQ(log, (CallLog{"destroyed Victim", "palette Last"}));
}

}  // namespace
}  // namespace UI
