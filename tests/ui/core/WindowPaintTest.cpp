/*
 * Tests what a window tree does when the frame walks it: painting with clipping and alpha, loading
 * and saving layouts, looking up palette colours, and surviving windows that vanish during a walk.
 * Probe windows write each notification to a shared log, and the tests compare that log as a
 * whole, so the order of calls is checked along with their content. Layout access goes through a
 * recorder installed on the canvas, which notes the requested folder and path instead of touching
 * files. Rectangles are built as left, right, top, bottom, but the paint log prints them as
 * (left,top)-(right,bottom).
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/ResourceArchive.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/palette/Palette.h"

namespace {

using TestSupport::CallLog;
using TestSupport::ProbeWindow;
using UI::Point;
using UI::Rect;
using UI::Window;
using Rects = std::vector<Rect>;

class WindowPainting : public testing::Test, protected TestSupport::FrameOnCanvas {
protected:
    WindowPainting()
    {
        // Covers x 10 to 109 and y 20 to 99 in the frame; the expected rectangles in the tests
        // below are offset by this origin and clipped to this area.
        parent.SetBounds(10, 20, 100, 80);
        ClearDirty();
        log.clear();
    }

    // Paints the frame's top-level windows over the whole frame.
    void PaintAll()
    {
        frame.InvalidateRect(nullptr, frame.GetRect(), false);
        // Cleared between invalidating and painting, so the log holds nothing from building the
        // tree.
        log.clear();
        frame.Paint(true);
    }

    CallLog log;
    ProbeWindow parent{&frame, nullptr, "P", &log};
};

TEST_F(WindowPainting, ChildrenPaintInOrderInTheirOwnCoordinatesClippedToTheParent)
{
    ProbeWindow a(&frame, &parent, "A", &log);
    a.SetBounds(5, 5, 20, 20);
    ProbeWindow b(&frame, &parent, "B", &log);
    // B starts at (10 + 90, 20 + 70) = (100, 90) and would reach (129, 119); the parent's corner
    // (109, 99) leaves 10x10 of it.
    b.SetBounds(90, 70, 30, 30);
    ProbeWindow hidden(&frame, &parent, "Hidden", &log);
    hidden.Hide();
    ProbeWindow outside(&frame, &parent, "Outside", &log);
    outside.SetBounds(200, 0, 10, 10);
    ProbeWindow grandchild(&frame, &b, "G", &log);
    // G starts at (95, 85), outside B, and ends at (104, 94). Clipped to what is visible of B, it
    // keeps (100,90)-(104,94), while its own origin stays unclipped at 95,85.
    grandchild.SetBounds(-5, -5, 10, 10);

    PaintAll();
    EXPECT_EQ(log, (CallLog{
                       "paint P at 10,20 clip [(10,20)-(109,99) 100x80]",
                       "paint A at 15,25 clip [(15,25)-(34,44) 20x20]",
                       "paint B at 100,90 clip [(100,90)-(109,99) 10x10]",
                       "paint G at 95,85 clip [(100,90)-(104,94) 5x5]",
                   }));
    // An empty stack shows that whatever painting pushed has been popped again.
    EXPECT_TRUE(canvas.GetPaintStack().empty());
}

TEST_F(WindowPainting, ADirtyRectangleNarrowsThePaint)
{
    ProbeWindow a(&frame, &parent, "A", &log);
    a.SetBounds(0, 0, 10, 10);
    ProbeWindow b(&frame, &parent, "B", &log);
    b.SetBounds(50, 50, 10, 10);
    ClearDirty();
    log.clear();

    // Given in b's own coordinates. b starts at (60, 70) in the frame, so 2 to 3 becomes 62 to 63
    // across and 72 to 73 down. The parent paints under that same narrow clip, and A, which the
    // area does not touch, is skipped.
    b.Invalidate(Rect(2, 3, 2, 3));
    EXPECT_EQ(frame.GetDirtyRects(), Rects{Rect(62, 63, 72, 73)});
    frame.Paint(true);
    EXPECT_EQ(log,
              (CallLog{"paint P at 10,20 clip [(62,72)-(63,73) 2x2]", "paint B at 60,70 clip [(62,72)-(63,73) 2x2]"}));
}

TEST_F(WindowPainting, InvalidateClipsToTheWindowAndSkipsHiddenOnes)
{
    struct Case {
        const char* what;
        // nullopt stands for the whole window.
        std::optional<Rect> rect;
        bool force;
        bool hide;
        Rects dirty;
    };
    // For the partly outside case, x 90 to 120 is cut to 90 to 99 and y -5 to 4 to 0 to 4, then
    // shifted by (10, 20) to 100 to 109 and 20 to 24. Force makes a hidden window dirty its
    // rectangle all the same.
    const Case cases[] = {
        {"whole", std::nullopt, false, false, {Rect(10, 109, 20, 99)}},
        {"partly outside", Rect(90, 120, -5, 4), false, false, {Rect(100, 109, 20, 24)}},
        {"wholly outside", Rect(200, 210, 0, 4), false, false, {}},
        {"hidden", std::nullopt, false, true, {}},
        {"hidden, forced", Rect(0, 0, 0, 0), true, true, {Rect(10, 10, 20, 20)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Changing the visibility can dirty the frame by itself, so the rectangles are cleared
        // after it and not before.
        parent.SetVisible(!c.hide);
        ClearDirty();
        parent.Invalidate(c.rect, c.force);
        EXPECT_EQ(frame.GetDirtyRects(), c.dirty);
    }
}

TEST_F(WindowPainting, AlphaCombinesDownTheTree)
{
    Window child(&frame, &parent, "Child");
    Window grandchild(&frame, &child, "Grandchild");
    EXPECT_EQ(child.GetInheritedAlpha(), 255);

    // A window has two alphas: its own, which affects itself alone, and the subtree alpha, which
    // its descendants inherit.
    child.SetAlpha(128);
    EXPECT_EQ(child.GetEffectiveAlpha(), 128);
    EXPECT_EQ(grandchild.GetEffectiveAlpha(), 255) << "own alpha stays with the window";

    parent.SetSubtreeAlpha(128);
    EXPECT_EQ(parent.GetEffectiveAlpha(), 128);
    EXPECT_EQ(child.GetInheritedAlpha(), 128);
    // Own and inherited alpha combine as their sum minus 255: 128 + 128 - 255 = 1. The
    // grandchild's own alpha is 255, so it keeps the inherited 128.
    EXPECT_EQ(child.GetEffectiveAlpha(), 1);
    EXPECT_EQ(grandchild.GetEffectiveAlpha(), 128);

    Window late(&frame, &child, "Late");
    EXPECT_EQ(late.GetInheritedAlpha(), 128) << "a new window takes its parent's inherited alpha";
    // Without a parent there is nothing to inherit, so the value goes back to 255.
    Window::SetParent(&late, nullptr);
    EXPECT_EQ(late.GetInheritedAlpha(), 255);
}

TEST_F(WindowPainting, SubtreeAlphaReturnsToTheParentsAlpha)
{
    parent.SetSubtreeAlpha(200);
    Window child(&frame, &parent, "Child");
    struct Case {
        uint8_t lowered;
    };
    const Case cases[] = {{128}, {50}, {0}, {255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.lowered});
        child.SetSubtreeAlpha(c.lowered);
        // With 200 inherited from the parent, 128 gives 73, while 50 would give -5 and is held at
        // 0.
        EXPECT_EQ(child.GetInheritedAlpha(), std::max(0, 200 + c.lowered - 255));
        // The value has to come from the parent's 200 again. Adding the difference back to a
        // clamped result would miss it: after 50 the value is 0, and 0 + 205 is 205, not 200.
        child.SetSubtreeAlpha(255);
        EXPECT_EQ(child.GetInheritedAlpha(), 200) << "also after a clamped combination";
    }
}

TEST_F(WindowPainting, InvisibleAlphaSkipsTheSubtree)
{
    ProbeWindow faint(&frame, &parent, "Faint", &log);
    faint.SetBounds(0, 0, 10, 10);
    // Faint has an effective alpha of 100 and still paints. Inner combines its own 100 with the
    // inherited 100, which clamps to 0, so it is left out.
    faint.SetSubtreeAlpha(100);
    ProbeWindow inner(&frame, &faint, "Inner", &log);
    inner.SetBounds(0, 0, 5, 5);
    inner.SetAlpha(100);
    ProbeWindow hiddenByAlpha(&frame, &parent, "Gone", &log);
    hiddenByAlpha.SetBounds(0, 0, 10, 10);
    hiddenByAlpha.SetAlpha(100);
    hiddenByAlpha.SetSubtreeAlpha(100);
    // Its own alpha is untouched, so inheriting 100 would leave it visible by itself. It is
    // missing from the log because a window with effective alpha 0 takes its whole subtree out of
    // the paint.
    ProbeWindow underGone(&frame, &hiddenByAlpha, "UnderGone", &log);
    underGone.SetBounds(0, 0, 5, 5);
    EXPECT_EQ(inner.GetEffectiveAlpha(), 0);
    EXPECT_EQ(hiddenByAlpha.GetEffectiveAlpha(), 0);

    PaintAll();
    EXPECT_EQ(log, (CallLog{"paint P at 10,20 clip [(10,20)-(109,99) 100x80]",
                            "paint Faint at 10,20 clip [(10,20)-(19,29) 10x10]"}));
}

// Stands in for layout file access and keeps the requests in order. Load hands out the queued
// answers one by one and fails when none are queued; Save succeeds without using the queue. Just
// Load records the design interface it was given.
class LayoutRecorder : public UI::LayoutFileAccess {
public:
    bool Load(const FilePath& baseFolder, const String& relativePath, UI::Frame*,
              Quendle::DesignInterface* design) override
    {
        calls.push_back("load " + std::string(baseFolder.Text().CString()) + " " + relativePath.CString());
        designs.push_back(design);
        return answers.empty() ? false : TakeAnswer();
    }
    bool Save(const FilePath& baseFolder, const String& relativePath, UI::Frame*, Quendle::DesignInterface*,
              const UI::LayoutSaveOptions& options) override
    {
        // Sums up the options in one word: "all" needs the five flags set, "none" means that the x
        // position and the properties are both off, and other combinations read "mixed".
        calls.push_back("save " + std::string(baseFolder.Text().CString()) + " " + relativePath.CString() + " " +
                        (options.xPosition && options.yPosition && options.width && options.height && options.properties
                             ? "all"
                             : (!options.xPosition && !options.properties ? "none" : "mixed")));
        return true;
    }
    bool TakeAnswer()
    {
        // Needs a non-empty queue, which Load checks first. The value is copied into a bool before
        // the erase because front() of a vector<bool> returns a proxy into the vector.
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    std::vector<std::string> calls;
    std::vector<Quendle::DesignInterface*> designs;
    std::vector<bool> answers;
};

class WindowLayouts : public WindowPainting {
protected:
    WindowLayouts()
    {
        canvas.SetLayoutFiles(&recorder);
        // Override folders that the tests set on archive later take effect in the canvas's loads
        // and saves.
        canvas.SetResourceArchive(archive);
    }

    LayoutRecorder recorder;
    Util::ResourceArchive archive;
};

TEST_F(WindowLayouts, LoadLayoutReadsTheOverrideFolderFirst)
{
    EXPECT_FALSE(parent.LoadLayout(""));
    EXPECT_FALSE(parent.LoadLayout(String()));
    EXPECT_TRUE(recorder.calls.empty()) << "an empty key touches no archive";

    recorder.answers = {true};
    EXPECT_TRUE(parent.LoadLayout("Main"));
    // The archive is addressed by an empty base folder, hence the two spaces after "load". The key
    // "Main" turns into the path UI/Layouts/Main.layout.
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"load  UI/Layouts/Main.layout"}) << "no override: the archive";
    EXPECT_EQ(recorder.designs, std::vector<Quendle::DesignInterface*>{parent.GetDesignInterface()});

    archive.SetOverrideFolder("/tmp/skins/");
    // Read back from the archive, so the expected text has the form that OverrideFolder gives and
    // need not match the string passed in.
    const std::string folder = archive.OverrideFolder().Text().CString();
    struct Case {
        std::vector<bool> answers;
        bool result;
        std::vector<std::string> calls;
    };
    // The override folder is asked first. Success there ends the search, failure falls back to the
    // archive, and the result is false when both fail.
    const Case cases[] = {
        {{true}, true, {"load " + folder + " UI/Layouts/Main.layout"}},
        {{false, true}, true, {"load " + folder + " UI/Layouts/Main.layout", "load  UI/Layouts/Main.layout"}},
        {{false, false}, false, {"load " + folder + " UI/Layouts/Main.layout", "load  UI/Layouts/Main.layout"}},
    };
    for (const Case& c : cases) {
        recorder.calls.clear();
        recorder.answers = c.answers;
        // ReloadLayout takes no key and works from the one stored here.
        parent.SetLayoutKey("Main");
        EXPECT_EQ(parent.ReloadLayout(), c.result);
        EXPECT_EQ(recorder.calls, c.calls);
    }
}

TEST_F(WindowLayouts, SaveLayoutWritesOnlyIntoAnOverrideFolder)
{
    // Saving needs both a key and a non-empty override folder. The first three attempts each lack
    // one of them and must stop before the recorder is called.
    parent.SetLayoutKey("Main");
    EXPECT_FALSE(parent.SaveLayout(true)) << "no override folder";
    archive.SetOverrideFolder("");
    EXPECT_FALSE(parent.SaveLayout(true)) << "an empty override folder";
    archive.SetOverrideFolder("/tmp/skins/");
    parent.SetLayoutKey("");
    EXPECT_FALSE(parent.SaveLayout(true)) << "no key";
    EXPECT_TRUE(recorder.calls.empty());

    parent.SetLayoutKey("Main");
    EXPECT_TRUE(parent.SaveLayout(true));
    // The log expects "all" for the window's own call and "none" for this one through the design
    // interface, although both pass true.
    EXPECT_TRUE(parent.GetDesignInterface()->SaveLayout(true));
    const std::string folder = archive.OverrideFolder().Text().CString();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"save " + folder + " UI/Layouts/Main.layout all",
                                                        "save " + folder + " UI/Layouts/Main.layout none"}));
}

TEST_F(WindowLayouts, TheFrameReadsAndWritesItsOwnLayoutWithoutADesignInterface)
{
    EXPECT_FALSE(frame.LoadLayout()) << "no key";
    frame.SetLayoutKey("");
    EXPECT_FALSE(frame.LoadLayout());
    EXPECT_FALSE(frame.SaveLayout());
    EXPECT_TRUE(recorder.calls.empty()) << "an empty key reads and writes nothing";

    frame.SetLayoutKey("Frame");
    recorder.answers = {true};
    EXPECT_TRUE(frame.LoadLayout());
    EXPECT_FALSE(frame.SaveLayout()) << "no override folder";
    archive.SetOverrideFolder("/tmp/skins/");
    const std::string folder = archive.OverrideFolder().Text().CString();
    // Both places refuse, so this load adds two entries, the folder and then the archive, and the
    // frame reports failure.
    recorder.answers = {false, false};
    EXPECT_FALSE(frame.LoadLayout());
    EXPECT_TRUE(frame.SaveLayout());
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"load  UI/Layouts/Frame.layout", "load " + folder + " UI/Layouts/Frame.layout",
                                        "load  UI/Layouts/Frame.layout",
                                        "save " + folder + " UI/Layouts/Frame.layout none"}));
    // Three loads reached the recorder, one before the override folder was set and two after, and
    // each of them carried a null design interface.
    EXPECT_EQ(recorder.designs, (std::vector<Quendle::DesignInterface*>{nullptr, nullptr, nullptr}));
}

TEST_F(WindowLayouts, TheLayoutReaderIsNotBuiltYet)
{
    // Without layout file access on the canvas, a load fails even though the key is valid.
    canvas.SetLayoutFiles(nullptr);
    EXPECT_FALSE(parent.LoadLayout("Main"));
}

TEST_F(WindowLayouts, DeleteLayoutChildrenKeepsWhatCodeMade)
{
    // These windows are made with new because the tree owns them: parent deletes some during the
    // test and the rest when it is destroyed itself.
    auto* made = new ProbeWindow(&frame, &parent, "ByCode", &log);
    auto* inside = new ProbeWindow(&frame, made, "LayoutInCode", &log);
    inside->SetCreatedByLayout(true);
    auto* keptInside = new ProbeWindow(&frame, made, "CodeInCode", &log);
    auto* fromLayout = new ProbeWindow(&frame, &parent, "Layout", &log);
    fromLayout->SetCreatedByLayout(true);
    new ProbeWindow(&frame, fromLayout, "UnderLayout", &log);
    log.clear();

    // Children are handled last to first, so Layout goes before LayoutInCode. UnderLayout is not
    // marked as made by a layout but dies with its parent, and the walk also descends into ByCode,
    // which stays, to remove the marked window inside it.
    parent.DeleteLayoutChildren();
    EXPECT_EQ(parent.GetChildren(), std::vector<Window*>{made});
    EXPECT_EQ(made->GetChildren(), std::vector<Window*>{keptInside});
    EXPECT_EQ(log, (CallLog{"destroyed Layout", "destroyed UnderLayout", "removed Layout", "destroyed LayoutInCode",
                            "removed LayoutInCode"}));
}

TEST_F(WindowLayouts, SaveFlagsCanBeSwitchedOff)
{
    parent.DisableSavePosition();
    parent.DisableSaveSize();
    Quendle::DesignInterface* design = parent.GetDesignInterface();
    EXPECT_FALSE(design->GetSaveXPosition());
    EXPECT_FALSE(design->GetSaveYPosition());
    EXPECT_FALSE(design->GetSaveWidth());
    EXPECT_FALSE(design->GetSaveHeight());
    // Switching off position and size leaves the saving of properties on.
    EXPECT_TRUE(design->GetSaveProperties());
}

TEST_F(WindowPainting, PaletteColorsComeFromTheCanvas)
{
    EXPECT_EQ(parent.GetPaletteColor("DialogBackgroundColor"), std::nullopt) << "no palette";
    auto palette = std::make_shared<UI::Palette>();
    palette->SetColor("DialogBackgroundColor", 0xFF202020u);
    canvas.SetPalette(palette);
    EXPECT_EQ(parent.GetPaletteColor("DialogBackgroundColor"), 0xFF202020u);
    EXPECT_EQ(parent.GetPaletteColor("Nothing"), std::nullopt);
    EXPECT_EQ(parent.ResolvePaletteColor(std::nullopt), std::nullopt);
    EXPECT_EQ(parent.ResolvePaletteColor(String("DialogBackgroundColor")), 0xFF202020u);
    // Without a frame there is no way to a canvas, so the lookup yields nullopt even for a colour
    // that the palette holds.
    Window detached(nullptr, nullptr, "Detached");
    EXPECT_EQ(detached.GetPaletteColor("DialogBackgroundColor"), std::nullopt);
}

TEST_F(WindowPainting, UpdatePaletteColorsReachesTheDeepestFirst)
{
    ProbeWindow a(&frame, &parent, "A", &log);
    ProbeWindow a1(&frame, &a, "A1", &log);
    ProbeWindow b(&frame, &parent, "B", &log);
    log.clear();
    // Children come before their parent and siblings keep their order, so P is told last, after
    // its whole subtree.
    Window::UpdatePaletteColors(&parent);
    EXPECT_EQ(log, (CallLog{"palette A1", "palette A", "palette B", "palette P"}));
}

TEST_F(WindowPainting, TreeWalksDescendOnlyWhereAsked)
{
    Window a(&frame, &parent, "A");
    Window a1(&frame, &a, "A1");
    Window b(&frame, &parent, "B");
    Window b1(&frame, &b, "B1");
    std::vector<std::string> visited;
    // The callback sees a parent before its children. Skip for b applies to what lies beneath it:
    // b itself is visited, b1 is not.
    UI::ApplyToWindowTree(&parent, [&](Window* window) {
        visited.push_back(window->GetName().CString());
        return window == &b ? Window::TraversalControl::Skip : Window::TraversalControl::Descend;
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"P", "A", "A1", "B"}));
}

TEST_F(WindowPainting, PrePaintCallsTheHostedViewCallback)
{
    int calls = 0;
    Window child(&frame, &parent, "Child");
    child.SetHostedViewCallback([&] { ++calls; });
    PaintAll();
    EXPECT_EQ(calls, 1);
    // An empty callback removes the old one, so the second paint leaves the count at 1.
    child.SetHostedViewCallback({});
    PaintAll();
    EXPECT_EQ(calls, 1);
}

// Logs what the walks of the window core tell it and runs the action set for a notification once,
// after logging it; the action may delete any window.
class DoomedWindow : public Window {
public:
    DoomedWindow(UI::Frame* frame, Window* parent, const char* name, CallLog& log)
        : Window(frame, parent, name), log_(log)
    {
        SetBounds(0, 0, 30, 30);
    }
    // The log is held by reference and written to here, so it must outlive the window.
    ~DoomedWindow() override { log_.push_back(std::string("destroyed ") + GetName().CString()); }

    void Paint(UI::DrawContext& dc) override
    {
        // The action behind Note may delete this very window. The reference then tests false, and
        // Window::Paint is not called on a dead object.
        const UI::WindowRef self(this);
        Note("paint");
        if (self)
            Window::Paint(dc);
    }
    void OnPaletteChanged() override { Note("palette"); }
    void OnDisplayScaleChanged() override { Note("scale"); }
    void Layout() override
    {
        // Stays off until the test has built its tree, so layouts run during construction are not
        // noted.
        if (logLayout)
            Note("layout");
    }
    void Note(const std::string& what)
    {
        log_.push_back(what + " " + GetName().CString());
        if (const auto found = actions.find(what); found != actions.end()) {
            // The action is moved out and its entry erased before it runs. That limits it to one
            // run and keeps it alive if it deletes this window, since the map goes with the
            // window. Nothing here may touch a member after the call.
            const std::function<void()> action = std::move(found->second);
            actions.erase(found);
            action();
        }
    }

    std::map<std::string, std::function<void()>> actions;
    bool logLayout = false;

private:
    CallLog& log_;
};

// Painting the children, palette changes, re-layouts and tree walks each call every window of a
// subtree; whatever a window deletes on the way is passed over, and a walk whose window went ends.
TEST_F(WindowPainting, TreeWalksGoOnWithoutAWindowDeletedOnTheWay)
{
    // Keeps the fixture's own window out of the walks that go through the frame, leaving the tree
    // under Q.
    parent.Hide();
    ClearDirty();
    struct Case {
        const char* name;
        const char* window;
        const char* notification;
        const char* deletes;
        std::function<void(Window* top)> walk;
        CallLog log;
    };
    const auto paint = [this](Window*) {
        frame.InvalidateRect(nullptr, frame.GetRect(), false);
        frame.Paint(true);
    };
    const auto palette = [](Window* top) { Window::UpdatePaletteColors(top); };
    const auto relayout = [this](Window*) { frame.Relayout(); };
    const auto visit = [](Window* top) {
        UI::ApplyToWindowTree(top, [](Window* window) {
            static_cast<DoomedWindow*>(window)->Note("visit");
            return Window::TraversalControl::Descend;
        });
    };
    // The walks differ in order. Painting and visiting go Q, A, B, C; palette changes go A, B, C,
    // Q; re-layout goes C, B, A, Q, with the scale notice before the layout of each window.
    // Deleting Q logs Q first and then its remaining children from last to first. So when B
    // deletes A during the scale notice, A never gets its turn, while B and Q still do.
    const Case cases[] = {
        {"a child's paint deletes a later sibling",
         "A",
         "paint",
         "C",
         paint,
         {"paint Q", "paint A", "destroyed C", "paint B"}},
        {"a child's paint deletes an earlier sibling",
         "B",
         "paint",
         "A",
         paint,
         {"paint Q", "paint A", "paint B", "destroyed A", "paint C"}},
        {"a child's paint deletes its parent",
         "A",
         "paint",
         "Q",
         paint,
         {"paint Q", "paint A", "destroyed Q", "destroyed C", "destroyed B", "destroyed A"}},
        {"a palette change deletes a later sibling",
         "A",
         "palette",
         "C",
         palette,
         {"palette A", "destroyed C", "palette B", "palette Q"}},
        {"a palette change deletes the parent",
         "B",
         "palette",
         "Q",
         palette,
         {"palette A", "palette B", "destroyed Q", "destroyed C", "destroyed B", "destroyed A"}},
        // Children are laid out last first.
        {"a display-scale change deletes an earlier sibling",
         "B",
         "scale",
         "A",
         relayout,
         {"scale C", "layout C", "scale B", "destroyed A", "layout B", "scale Q", "layout Q"}},
        {"a layout deletes its own window",
         "B",
         "layout",
         "B",
         relayout,
         {"scale C", "layout C", "scale B", "layout B", "destroyed B", "scale A", "layout A", "scale Q", "layout Q"}},
        {"a tree walk's visit deletes a later sibling",
         "A",
         "visit",
         "B",
         visit,
         {"visit Q", "visit A", "destroyed B", "visit C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop and before the windows, which write to it up to their
        // destruction at the end of the case.
        CallLog walked;
        auto* top = new DoomedWindow(&frame, nullptr, "Q", walked);
        std::map<std::string, DoomedWindow*> windows{{"Q", top}};
        for (const char* name : {"A", "B", "C"})
            windows[name] = new DoomedWindow(&frame, top, name, walked);
        for (auto& [name, window] : windows)
            window->logLayout = true;
        Window* const doomed = windows.at(c.deletes);
        // Captures the pointer by value, so the action does not depend on the window that runs it,
        // which may be the one it deletes.
        windows.at(c.window)->actions[c.notification] = [doomed] { delete doomed; };
        // Some walks delete Q itself, so top may dangle afterwards; this reference tells whether Q
        // is still there.
        const UI::WindowRef kept(top);
        walked.clear();
        c.walk(top);
        EXPECT_EQ(walked, c.log);
        // Holds even when a window was deleted in the middle of its own or its parent's paint.
        EXPECT_TRUE(canvas.GetPaintStack().empty());
        // Deletes what is left of the tree, children included. If the walk already deleted Q, the
        // pointer is null and delete does nothing.
        delete kept.Get();
    }
}

}  // namespace
