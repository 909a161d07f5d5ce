/*
 * Drives whole combo boxes with keys, presses, drags and bound parameters, and checks the
 * selection, the signals and the state of the list window. The fixture puts a three-item box in a
 * panel and lets a recorder note the box's signals in the order they fire. Its Move and Press
 * helpers set the simulated cursor before calling the box's handler, because the code under test
 * depends on both. Closing a list is only finished once messages are pumped, so tests that reopen
 * one pump in between.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/ui/controls/ComboBoxTestSupport.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleComboBox.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameInput.h"
#include "ui/core/HostWindow.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// What a box reported: its three signals in order and the undo texts.
struct Recorder {
    std::vector<std::string> events;
    // Kept apart from events, so that one commit adds exactly three events whether or not it also
    // yields an undo text.
    std::vector<String> undo;
    Trackable tracker;

    void Watch(ComboBox& box)
    {
        box.GetChangedSignal().Connect(tracker, [this] { events.push_back("changed"); });
        box.GetIndexChosenSignal().Connect(tracker,
                                           [this](unsigned int i) { events.push_back("index " + std::to_string(i)); });
        box.GetCommittedSignal().Connect(tracker, [this] { events.push_back("committed"); });
        box.GetUndoTextSignal().Connect(tracker, [this](String& text) { undo.push_back(text); });
    }
};

// A box at (10, 10) of the editor window, which is at the screen's origin.
struct ComboBoxes : ::testing::Test {
    TestSupport::ComboBoxWindow w;
    Window* panel = w.panel;
    // The panel owns the box and deletes it with its other children. A test may delete it earlier,
    // but must not use this pointer afterwards.
    ComboBox* box = new ComboBox(w.Frame(), panel, "Mode");
    Recorder recorder;

    ComboBoxes()
    {
        box->SetPosition(10, 10);
        box->SetItemNames({"Stereo", "Mono", "Wide"});
        // Watching starts after the names are set, so nothing from the set-up can appear in
        // events.
        recorder.Watch(*box);
    }
    ComboBoxPopup& Popup() { return *box->GetPopup(); }
    // The pointer goes where the box's point is, then the box hears of it.
    void Move(const Point& point)
    {
        Win::SetCursorPos(10 + point.x, 10 + point.y);
        box->OnMouseMove(point, 0);
    }
    void Press(const Point& point)
    {
        Win::SetCursorPos(10 + point.x, 10 + point.y);
        // An earlier press may have left the capture with a box; each press starts without one.
        w.Frame()->SetMouseCapture(nullptr);
        box->OnLeftDown(point, 0);
    }
};

TEST_F(ComboBoxes, ANewBoxIsAHundredByTwentyWithAGreyBorderAndWhiteCaptionColour)
{
    auto* fresh = new ComboBox(w.Frame(), panel, "Fresh");
    EXPECT_EQ(fresh->GetWidth(), 100);
    EXPECT_EQ(fresh->GetHeight(), 20);
    EXPECT_EQ(fresh->GetUIntProperty("Border Color"), 0xFF888888u);
    EXPECT_EQ(fresh->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(fresh->GetLabel(), nullptr);
    EXPECT_EQ(fresh->GetDisplayedName(), String(""));
    ASSERT_NE(fresh->GetPopup(), nullptr) << "the default creator set makes the list";
    // The list lives in a window of its own: the host's frame has the scroll view as its root, and
    // the popup is the scroll view's child.
    EXPECT_EQ(fresh->GetPopupHostWindow()->GetFrame()->GetRootWindow(), fresh->GetPopupScrollView());
    EXPECT_EQ(fresh->GetPopupScrollView()->GetName(), String("Popup Scroll View"));
    EXPECT_TRUE(fresh->GetPopupHostWindow()->IsPopupHost());
    EXPECT_EQ(fresh->GetPopup()->GetParent(), fresh->GetPopupScrollView());

    OffscreenMemoryDrawContext dc("Box");
    dc.Resize(Size(100, 20), 1);
    const Native::DIBSection& pixels = *dc.GetDIBSection();
    // A copy of the surface before painting. Comparing the inside with it proves that nothing was
    // drawn there, whatever values the surface started with.
    const std::vector<uint32_t> blank(pixels.pixels, pixels.pixels + 20 * pixels.stride);
    fresh->Paint(dc);
    EXPECT_EQ(pixels.pixels[0], 0xFF888888u);
    EXPECT_EQ(pixels.pixels[19 * pixels.stride + 99], 0xFF888888u);
    for (int32_t y = 1; y < 19; ++y)
        for (int32_t x = 1; x < 99; ++x)
            ASSERT_EQ(pixels.pixels[y * pixels.stride + x], blank[y * pixels.stride + x]) << "no caption, no fill";
}

TEST_F(ComboBoxes, ArrowsStepWithWrapAroundAndCommitEachStep)
{
    struct Case {
        std::vector<String> items;
        std::optional<unsigned int> selection;
        uint32_t key;
        std::optional<unsigned int> expected;
        bool commits;
    };
    // From item 2 of three, Down gives 0, and from 0, Up gives 2. Without a selection both
    // directions land on item 0. A single item wraps onto itself, which is no change and so no
    // commit, and an empty list still reports the key as handled.
    const Case cases[] = {
        {{"a", "b", "c"}, 2u, ComboBox::kDownKey, 0u, true},
        {{"a", "b", "c"}, 0u, ComboBox::kUpKey, 2u, true},
        {{"a", "b", "c"}, std::nullopt, ComboBox::kDownKey, 0u, true},
        {{"a", "b", "c"}, std::nullopt, ComboBox::kUpKey, 0u, true},
        {{"a", "b", "c"}, 1u, ComboBox::kRightKey, 2u, true},
        {{"a", "b", "c"}, 1u, ComboBox::kLeftKey, 0u, true},
        {{"a"}, 0u, ComboBox::kDownKey, 0u, false},
        {{"a"}, 0u, ComboBox::kUpKey, 0u, false},
        {{}, std::nullopt, ComboBox::kDownKey, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items.size() << " items, key " << c.key);
        box->SetItemNames(c.items);
        box->SetSelection(c.selection);
        // Cleared after the names and the selection are set, so that only events caused by the key
        // are counted.
        recorder.events.clear();
        EXPECT_TRUE(box->OnKeyDown(c.key, 0, false));
        EXPECT_EQ(box->GetSelection(), c.expected);
        EXPECT_EQ(recorder.events.size(), c.commits ? 3u : 0u);
    }
}

TEST_F(ComboBoxes, ReturnIsNotTheBoxsKeyAndKeypadEnterOpensTheList)
{
    EXPECT_FALSE(box->OnKeyDown(ComboBox::kReturnKey, 0, false));
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_FALSE(box->OnKeyDown('A', 0, false));
    // Unlike Return, this key is the box's own. It opens the list without touching the selection,
    // hence no events.
    EXPECT_TRUE(box->OnKeyDown(ComboBox::kKeypadEnterKey, 0, false));
    EXPECT_TRUE(Popup().IsOpen());
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ComboBoxes, CommittingFiresTheThreeSignalsInOrderAndTheUndoTextNamesTheItem)
{
    box->CommitSelection(1);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed", "index 1", "committed"}));
    EXPECT_TRUE(recorder.undo.empty()) << "no undo text without an UndoPrefix";

    box->SetStringProperty("UndoPrefix", "Mode");
    box->CommitSelection(2);
    EXPECT_EQ(recorder.undo, (std::vector<String>{"Mode: Wide"}));

    // An empty prefix names no undo step; the signals fire all the same.
    box->SetStringProperty("UndoPrefix", "");
    recorder.events.clear();
    box->CommitSelection(0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed", "index 0", "committed"}));
    EXPECT_EQ(recorder.undo.size(), 1u);

    // A choice made from the box's own signal is ignored.
    box->GetChangedSignal().Connect(recorder.tracker, [this] { box->CommitSelection(0); });
    box->CommitSelection(1);
    EXPECT_EQ(box->GetSelection(), 1u);
}

TEST_F(ComboBoxes, BoundToARangeOfTwoToFiveTheItemsAreTheValueNames)
{
    // The box works with item indices and the parameter with values that start at 2, so index =
    // value - 2. The default 3 is item 1, committing item 2 stores 4, and setting the value 5
    // selects item 3.
    Controller::EnumParamMemory param(3u, value_range<unsigned int>(2u, 5u), {"Two", "Three", "Four", "Five"});
    box->BindParam(&param);
    EXPECT_EQ(box->GetItemNames(), (std::vector<String>{"Two", "Three", "Four", "Five"}));
    EXPECT_EQ(box->GetSelection(), 1u) << "the default's item";
    EXPECT_EQ(box->GetDefaultIndex(), 1u);

    box->CommitSelection(2);
    EXPECT_EQ(param.GetValue(), 4u);
    param.SetValue(5u);
    EXPECT_EQ(box->GetSelection(), 3u);

    // Alt-click goes back to the default, once; at the default it does nothing.
    Win::SetKeyDown(Win::VK_MENU, true);
    recorder.events.clear();
    box->SetStringProperty("UndoPrefix", "p");
    // The value is 5 here, so the first Alt-click commits item 1, the default, and adds three
    // events and one undo text. The second finds the box already there, and the event count stays
    // at 3.
    EXPECT_TRUE(box->OnLeftDown(Point(5, 5), 0));
    EXPECT_EQ(param.GetValue(), 3u);
    EXPECT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.undo, (std::vector<String>{"p: Three"}));
    EXPECT_TRUE(box->OnLeftDown(Point(5, 5), 0));
    EXPECT_EQ(recorder.events.size(), 3u);
    EXPECT_FALSE(Popup().IsOpen()) << "Alt-click never opens the list";
    // The key state is held outside the fixture, so it has to be released here or later presses
    // would count as Alt-clicks.
    Win::SetKeyDown(Win::VK_MENU, false);

    // New names unset the selection and leave the parameter as it is.
    box->SetItemNames({"x", "y"});
    EXPECT_EQ(box->GetSelection(), std::nullopt);
    EXPECT_EQ(param.GetValue(), 3u);
}

TEST_F(ComboBoxes, OnlyTheParameterFollowedNowMovesTheDefaultThatAltClickReturnsTo)
{
    // Without a range the values start at 0, so value and item index are the same number in this
    // test. Both parameters start at 1, which makes a change to either one visible.
    Controller::EnumParamMemory first(1u, {"a", "b", "c", "d"});
    Controller::EnumParamMemory second(1u, {"w", "x", "y", "z"});
    box->BindParam(&first);
    first.SetDefault(2u);
    EXPECT_EQ(box->GetDefaultIndex(), 2u);
    // Binding again must also end the box's interest in the first parameter, or the later change
    // of that one's default would overwrite the 3 set here.
    box->BindParam(&second);
    second.SetDefault(3u);
    EXPECT_EQ(box->GetDefaultIndex(), 3u);

    // The parameter left behind changes its default: the box's stays.
    first.SetDefault(0u);
    EXPECT_EQ(box->GetDefaultIndex(), 3u);
    Win::SetKeyDown(Win::VK_MENU, true);
    box->OnLeftDown(Point(5, 5), 0);
    Win::SetKeyDown(Win::VK_MENU, false);
    // The click writes the default to the bound parameter only; the first one keeps the value it
    // was made with.
    EXPECT_EQ(second.GetValue(), 3u);
    EXPECT_EQ(first.GetValue(), 1u);
}

TEST_F(ComboBoxes, ParameterlessSelectionRefusesIndicesBeyondTheItemsAndColoursMustMatchTheCount)
{
    // The valid indices are 0 to 2. An index beyond them leaves the box without a selection
    // instead of being clamped to the last item.
    box->SetSelection(7u);
    EXPECT_EQ(box->GetSelection(), std::nullopt);
    // One colour for three items is refused as a whole, so no row is left with a swatch while
    // others have none.
    box->SetItemColors({0xFFFF0000u});
    EXPECT_TRUE(box->GetItemColors().empty());
    box->SetItemColors({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
    EXPECT_EQ(box->GetItemColors().size(), 3u);
}

TEST_F(ComboBoxes, ALabelTextMakesALabelLeftOfTheBoxThreePixelsAwayAndCentred)
{
    box->SetStringProperty("Label Text", "Mode:");
    Text* label = box->GetLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetName(), String("Mode Label Text"));
    EXPECT_EQ(label->GetParent(), panel);
    EXPECT_EQ(label->GetOwningControl(), box);
    // Bounds include their last pixel. The box starts at x 10, the gap takes 7, 8 and 9, and the
    // label therefore ends at 6.
    EXPECT_EQ(label->GetBounds().x2, 10 - 3 - 1);
    // The + 1 rounds an odd difference up: a label 15 high gets (20 - 15 + 1) / 2 = 3, so it
    // starts at y 13.
    EXPECT_EQ(label->GetBounds().y1, 10 + (20 - label->GetHeight() + 1) / 2);
    box->SetUIntProperty("Label Color", 0xFF102030u);
    EXPECT_EQ(label->GetColor(), 0xFF102030u);
    // The label is a child of the panel, not of the box, so it isn't hidden along with its parent;
    // the box has to pass on both Hide and Show.
    box->Hide();
    EXPECT_FALSE(label->IsVisible());
    box->Show();
    EXPECT_TRUE(label->IsVisible());

    // The label stays with the panel, no longer pointing at the box that is gone.
    delete box;
    ASSERT_EQ(panel->FindChild("Mode Label Text"), label);
    EXPECT_EQ(label->GetOwningControl(), nullptr);
}

TEST_F(ComboBoxes, AParentDeletesALabelledBoxWhicheverGoesFirst)
{
    // The parent deletes the label, a later child, before the box: the box must not touch it.
    auto* inner = new Window(w.Frame(), panel, "Inner");
    auto* labelled = new ComboBox(w.Frame(), inner, "Inner Box", "Inner:");
    ASSERT_NE(labelled->GetLabel(), nullptr);
    // Deleting the label by hand puts the box in the state it has halfway through its parent's
    // destruction. The box must have dropped its pointer by then, since Hide, Layout and its own
    // destructor all run afterwards.
    delete labelled->GetLabel();
    EXPECT_EQ(labelled->GetLabel(), nullptr);
    labelled->Hide();
    labelled->Layout();
    delete inner;
}

TEST_F(ComboBoxes, APressAndReleaseLeavesTheListOpenAndADragIntoItChoosesTheRow)
{
    // The list's rows are 20 pixels high and start 21 pixels below the box's top.
    Press(Point(5, 5));
    ASSERT_TRUE(Popup().IsOpen());
    // With the capture the box goes on receiving moves and the release when the pointer leaves it
    // for the list, which is in another window. The release gives the capture back.
    EXPECT_EQ(w.Frame()->GetInput().GetCaptureWindow(), box);
    EXPECT_TRUE(box->OnLeftUp(Point(5, 5), 0));
    EXPECT_TRUE(Popup().IsOpen());
    EXPECT_EQ(w.Frame()->GetInput().GetCaptureWindow(), nullptr);
    EXPECT_TRUE(recorder.events.empty());

    // Open: a click on the box closes it without choosing.
    Press(Point(5, 5));
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_TRUE(recorder.events.empty());
    box->OnLeftUp(Point(5, 5), 0);
}

TEST_F(ComboBoxes, TheClickThatTookTheActivationFromTheListDoesNotReopenIt)
{
    Press(Point(5, 5));
    box->OnLeftUp(Point(5, 5), 0);
    ASSERT_TRUE(Popup().IsOpen());
    // Clicking the box first deactivates the list's window, which asks it to close.
    box->GetPopupHostWindow()->Deactivated.Emit();
    // The list counts as closed at once, while its window still waits for the posted close. A
    // press in that interval is taken as the click that closed the list and opens nothing.
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_TRUE(box->GetPopupHostWindow()->IsClosePending());
    Press(Point(5, 5));
    EXPECT_FALSE(Popup().IsOpen());
    box->OnLeftUp(Point(5, 5), 0);
    Win::PumpMessages();
    EXPECT_FALSE(box->GetPopupHostWindow()->IsClosePending());
    Press(Point(5, 5));
    EXPECT_TRUE(Popup().IsOpen()) << "once closed, the next click opens it";
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ComboBoxes, OnlyADragThatReachesTheListChoosesOnRelease)
{
    struct Case {
        const char* what;
        Point release;
        std::optional<unsigned int> chosen;
    };
    // Release points are relative to the box, and the list begins at y 21. So 21 + 25 is y 25 of
    // the list, its second row, and 21 + 70 is y 70, past its 60 pixels. The point (60, 8) is a
    // long drag that stays on the box.
    const Case cases[] = {
        {"into the second row", Point(5, 21 + 25), 1u},
        {"along the box, never into the list", Point(60, 8), std::nullopt},
        {"past the list's bottom", Point(5, 21 + 70), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset a row chosen in one pass could stand in for the result of the next.
        box->SetSelection(std::nullopt);
        recorder.events.clear();
        Popup().Close();
        // Closed lists post their close; the next press must find none pending.
        Win::PumpMessages();
        Press(Point(5, 5));
        ASSERT_TRUE(Popup().IsOpen());
        Move(c.release);
        box->OnLeftUp(c.release, 0);
        EXPECT_EQ(box->GetSelection(), c.chosen);
        // The list closes only when the release chose a row; after the other two drags it stays
        // open for a click.
        EXPECT_EQ(Popup().IsOpen(), !c.chosen.has_value());
    }
}

TEST_F(ComboBoxes, ALongListScrollsInAHundredFiftyPixelViewAndOpensAboveWithoutRoomBelow)
{
    std::vector<String> names;
    for (int i = 0; i < 20; ++i)
        names.push_back(String("Item %1").Arg(i));
    box->SetItemNames(names);
    EXPECT_EQ(Popup().ComputeSize().second, 400);

    // A work area that ends 100 pixels below the box.
    Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 130}}});
    box->OpenPopup(Point(0, 0), false);
    EXPECT_EQ(box->GetPopupScrollView()->GetHeight(), 150);
    EXPECT_EQ(Popup().GetHeight(), 400);
    const Rect& shown = box->GetPopupHostWindow()->GetWindowRect();
    // Above the box (10 - 150 - 20 + 21 = -139), then moved into the work area.
    EXPECT_EQ(shown.y1, 0);
    EXPECT_EQ(shown.Height(), 130u) << "clamped to the work area's height";
    EXPECT_EQ(Popup().GetHoverIndex(), std::nullopt);

    // With room below it opens 21 pixels below the box's top.
    Popup().Close();
    Win::PumpMessages();
    Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
    box->SetSelection(4u);
    box->OpenPopup(Point(0, 0), false);
    // The sides come as left, right, top, bottom: 100 wide from x 10 to 109, and 150 high from 10
    // + 21 = 31 to 180.
    EXPECT_EQ(box->GetPopupHostWindow()->GetWindowRect(), Rect(10, 109, 31, 180));
    EXPECT_EQ(Popup().GetHoverIndex(), 4u) << "the highlight shows the selection";
}

TEST_F(ComboBoxes, TheLayoutCatalogueAndTheCreatorSetMakePlainBoxes)
{
    WindowFactory factory;
    RegisterLayoutWidgetTypes(factory);
    // Made without a parent, so no window will delete it; the test does so itself below.
    Quendle::DesignInterface* made = factory.CreateWindow("SimpleComboBox", w.Frame(), nullptr, "Layout Box");
    ASSERT_NE(made, nullptr);
    auto* simple = dynamic_cast<SimpleComboBox*>(made->GetWindow());
    ASSERT_NE(simple, nullptr);
    EXPECT_NE(simple->GetPopup(), nullptr);
    EXPECT_FALSE(simple->IsBound());
    delete simple;

    Controller::EnumParamMemory param(0u, {"On", "Off"});
    const BasicWindowCreators& creators = w.canvas.GetBasicWindowCreators();
    ASSERT_TRUE(creators.comboBox);
    // One call gives the box its label and its binding, and the item names come from the
    // parameter.
    ComboBox* created = creators.comboBox(w.Frame(), panel, "Made", "Made:", &param);
    EXPECT_EQ(created->GetItemNames(), (std::vector<String>{"On", "Off"}));
    ASSERT_NE(created->GetLabel(), nullptr);
    EXPECT_EQ(created->GetLabel()->GetText(), String("Made:"));
    // Compares the exact dynamic type, so a class derived from ComboBoxPopup would fail here,
    // where a dynamic_cast would accept it.
    EXPECT_EQ(typeid(*created->GetPopup()), typeid(ComboBoxPopup));
}

TEST_F(ComboBoxes, WithoutAPopupCreatorTheBoxOpensNothing)
{
    // The creator has to be cleared before the box is built, because a box makes its list on
    // construction. The fixture's own box already has one and isn't affected.
    w.canvas.GetBasicWindowCreators().comboBoxPopup = nullptr;
    auto* bare = new ComboBox(w.Frame(), panel, "Bare");
    bare->SetItemNames({"a", "b"});
    EXPECT_EQ(bare->GetPopup(), nullptr);
    EXPECT_TRUE(bare->OnLeftDown(Point(1, 1), 0));
    EXPECT_TRUE(bare->OnKeyDown(ComboBox::kKeypadEnterKey, 0, false));
    // Stepping with the arrows needs no list: with nothing selected, Down still picks item 0.
    EXPECT_TRUE(bare->OnKeyDown(ComboBox::kDownKey, 0, false));
    EXPECT_EQ(bare->GetSelection(), 0u);
}

}  // namespace
}  // namespace UI
