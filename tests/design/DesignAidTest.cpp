/*
 * Checks the Design Aid panel and its tool windows against a designed frame: opening and closing,
 * enabled states, edits that move windows or guides, the hide box and the loupe. Data runs both
 * ways: the selection fills the edits and boxes, and a committed edit or a click changes the
 * selected windows. Many tests first select with Select and then act through Commit or a click.
 * Rectangles are written x1, x2, y1, y2 with inclusive ends, so a window 40 wide at x 30 covers 30
 * to 69.
 */
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "design/PropertyEditor.h"
#include "design/PixelZoom.h"
#include "design/WindowTree.h"
#include "tests/design/DesignScene.h"
#include "tests/support/PictureFolder.h"
#include "ui/controls/Button.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/platform/HostWindowWindows.h"

namespace {

using DesignTest::DesignScene;
using DesignTest::Element;
using UI::DesignAid;
using UI::Window;

class DesignAidPanel : public DesignScene {
protected:
    // Index 0 is x, 1 is y, 2 is width and 3 is height.
    UI::SimpleEdit* Edit(size_t index) const { return Aid()->GetGeometryEdits()[index]; }
    // As the inline entry ends with an accepted text.
    void Commit(size_t index, const char* text)
    {
        Edit(index)->SetText(String(text));
        Edit(index)->editCommitted.Emit();
    }
    void Select(std::initializer_list<Window*> windows)
    {
        // Clearing first makes the given windows the whole selection; an empty list leaves nothing
        // selected.
        Design().ClearSelection();
        for (Window* window : windows)
            Design().AddToSelection(E(window));
    }
    // Gathers the controls that tests expect to be enabled or disabled together. The pointer edits
    // are not among them.
    std::vector<Window*> Controls() const
    {
        // The getter is called once for each iterator, so it must return a reference to one
        // container; two separate copies would make the range invalid.
        std::vector<Window*> controls(Aid()->GetGeometryEdits().begin(), Aid()->GetGeometryEdits().end());
        controls.insert(controls.end(),
                        {Aid()->GetHideCheckBox(), Aid()->GetSnapCheckBox(), Aid()->GetForceCheckBox()});
        controls.insert(controls.end(), Aid()->GetCommandButtons().begin(), Aid()->GetCommandButtons().end());
        return controls;
    }
};

TEST_F(DesignAidPanel, TheFirstShowOpensTheToolWindowAtItsDefaultPlaceAndClosingOnlyHidesIt)
{
    // This creates the panel, its frame and its host object, but no native window yet.
    canvas->ShowDesignAid();
    DesignAid* const aid = Aid();
    ASSERT_NE(aid, nullptr);
    UI::Native::HostWindow* const host = aid->GetHostWindow();
    ASSERT_EQ(host, canvas->GetDesignAidHostWindow().get());
    EXPECT_EQ(host->GetNativeHandle(), nullptr) << "opened by the first Show";
    UI::Frame* const panelFrame = aid->GetFrame();
    EXPECT_EQ(panelFrame->GetRootWindow(), aid);
    EXPECT_EQ(aid->GetName(), String("DesignAid"));
    EXPECT_EQ(panelFrame->GetBackgroundColor(), 0xFFBBBBBBu);
    EXPECT_TRUE(GetDesign(*panelFrame).IsDesignExcluded());
    ASSERT_NE(aid->GetPixelZoom(), nullptr);
    EXPECT_EQ(aid->GetPixelZoom()->GetParent(), nullptr) << "a top-level window of the panel's frame";

    aid->Show();
    ASSERT_NE(host->GetNativeHandle(), nullptr);
    EXPECT_TRUE(host->IsVisible());
    EXPECT_TRUE(aid->IsShown());
    EXPECT_EQ(host->GetTitle(), String("Design Aid"));
    EXPECT_TRUE(host->GetOptions().toolWindow);
    // On Windows an owned window stays above its owner, so the panel does not vanish behind the
    // designed window.
    EXPECT_EQ(Win::GetOwner(host->GetNativeHandle()), main->GetNativeHandle());
    const UI::Point origin = host->GetClientOrigin();
    // The default place is that of the client area, not of the outer window with its title bar.
    EXPECT_EQ(origin, UI::Point(200, 200));
    EXPECT_EQ(panelFrame->GetWidth(), 470);
    EXPECT_EQ(panelFrame->GetHeight(), 680);
    EXPECT_EQ(host->GetSizeLimits().minWidth, 220);
    EXPECT_EQ(host->GetSizeLimits().minHeight, 0);
    // The panel and the loupe both take the full width of the frame.
    EXPECT_EQ(aid->GetWidth(), 470);
    EXPECT_EQ(aid->GetPixelZoom()->GetWidth(), 470);
    ASSERT_NE(panelFrame->GetFocusIndicatorWindow(), nullptr);
    EXPECT_EQ(panelFrame->GetFocusIndicatorWindow()->GetUIntProperty("Color"), std::optional<unsigned int>(0xFF000000u))
        << "the panel's focus marks are black, not the palette's";

    // A developer moves it, then closes it: it stays, hidden, and the force box goes off.
    host->SetBounds(300, 250, host->GetWindowRect().Width(), host->GetWindowRect().Height());
    // Read back from the host, so that the second Show can be checked to return here and not to
    // the default 200, 200.
    const UI::Rect moved = host->GetWindowRect();
    aid->GetForceCheckBox()->SetChecked(true);
    host->RequestClose();
    // A close may travel through the message queue, so the messages are handled before the state
    // is checked.
    Win::PumpMessages();
    ASSERT_NE(host->GetNativeHandle(), nullptr);
    EXPECT_FALSE(host->IsVisible());
    EXPECT_FALSE(aid->IsShown());
    EXPECT_FALSE(aid->IsForceDesignOn());
    aid->Show();
    EXPECT_TRUE(host->IsVisible());
    EXPECT_EQ(host->GetWindowRect(), moved);
}

TEST_F(DesignAidPanel, WithoutALiveDesignFrameEverythingIsDisabled)
{
    canvas->ShowDesignAid();
    DesignAid* const aid = Aid();
    aid->Show();
    EXPECT_EQ(aid->GetNameText()->GetText(), String("No live design frame is active"));
    EXPECT_EQ(aid->GetMessageText()->GetText(), String(""));
    // No folder or selection is needed to reach this state: the missing live frame is enough to
    // turn every one of these controls off.
    for (Window* control : Controls()) {
        SCOPED_TRACE(control->GetName().Bytes());
        EXPECT_FALSE(control->IsEnabled());
    }
    for (UI::SimpleEdit* edit : aid->GetGeometryEdits())
        EXPECT_EQ(edit->GetText(), String(""));
    // Nothing the buttons do happens without a frame.
    aid->GetCommandButtons()[DesignAid::kEditPropertiesButton]->SetEnabled(true);
    // The button was enabled by hand just before, so the click gets through and it is the command
    // itself that must do nothing without a frame.
    aid->GetCommandButtons()[DesignAid::kEditPropertiesButton]->Click();
    EXPECT_FALSE(aid->GetPropertyEditorVisibleParam().GetValue());

    // WritePresentedImage is called on the Windows host type, hence the cast from the general
    // host.
    auto* const host = dynamic_cast<UI::Native::HostWindowWindows*>(aid->GetHostWindow());
    ASSERT_NE(host, nullptr);
    // Puts the button back to its disabled state, so the picture shows the panel as a user would
    // see it.
    aid->GetCommandButtons()[DesignAid::kEditPropertiesButton]->SetEnabled(false);
    // The update is requested and the messages pumped before the picture is written, so that it
    // holds the current state.
    host->RequestUpdate();
    Win::PumpMessages();
    const std::filesystem::path png = TestSupport::PictureFolder() / "DesignAidNoLiveFrame.png";
    // An empty result means that the write reported no error.
    EXPECT_EQ(host->WritePresentedImage(String(png.string())), std::nullopt);
}

TEST_F(DesignAidPanel, WithDesignActiveAndNothingSelectedTheBoxesAndButtonsWork)
{
    // Saving all layout files needs a folder to save them to.
    canvas->GetResourceOverrideSetting()->SetValue(String("/tmp/layouts/"));
    DesignOn();
    DesignAid* const aid = Aid();
    EXPECT_EQ(aid->GetNameText()->GetText(), String("No selection"));
    EXPECT_TRUE(aid->GetSnapCheckBox()->IsEnabled());
    EXPECT_TRUE(aid->GetForceCheckBox()->IsEnabled());
    // The commands stay available with nothing selected, the two save buttons included, thanks to
    // the folder set above.
    for (UI::SimplePushButton* button : aid->GetCommandButtons())
        EXPECT_TRUE(button->IsEnabled());
    // Hiding and geometry act on selected windows, so these controls stay off although design mode
    // is active.
    EXPECT_FALSE(aid->GetHideCheckBox()->IsEnabled());
    for (UI::SimpleEdit* edit : aid->GetGeometryEdits())
        EXPECT_FALSE(edit->IsEnabled());
    // The toggle button runs design mode's own toggle.
    aid->GetCommandButtons()[DesignAid::kToggleVisibilityButton]->Click();
    EXPECT_EQ(aid->GetMessageText()->GetText(), String("Design Aid hidden (press H to show)"));
}

// Guide positions to select and what the panel must then show. An empty x or y text belongs to an
// axis with no guide, whose edit is disabled.
struct GuideCase {
    std::vector<int32_t> vertical;
    std::vector<int32_t> horizontal;
    const char* text;
    const char* x;
    const char* y;
};

class DesignAidGuides : public DesignAidPanel, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(DesignAidGuides, SelectedGuidesAreNamedAndTheirEditsMoveThem)
{
    const GuideCase& c = GetParam();
    DesignOn();
    // Axis 0 holds vertical guides, placed by x, and axis 1 holds horizontal ones, placed by y.
    for (int32_t x : c.vertical)
        Design().AddGuide(0, x, true);
    for (int32_t y : c.horizontal)
        Design().AddGuide(1, y, true);
    // The guides were added straight to the design state, so the panel is told to refresh before
    // it is read.
    Aid()->UpdateStatusText();
    EXPECT_EQ(Aid()->GetNameText()->GetText(), String(c.text));
    EXPECT_EQ(Edit(0)->IsEnabled(), !c.vertical.empty());
    EXPECT_EQ(Edit(1)->IsEnabled(), !c.horizontal.empty());
    // A guide has a position but no size, so width and height stay off in each case.
    EXPECT_FALSE(Edit(2)->IsEnabled());
    EXPECT_FALSE(Edit(3)->IsEnabled());
    EXPECT_EQ(Edit(0)->GetText(), String(c.x));
    EXPECT_EQ(Edit(1)->GetText(), String(c.y));
    if (!c.vertical.empty()) {
        // The leftmost selected vertical guide goes to the typed value, the others along.
        Commit(0, "100");
        // The front entry must be the lowest position, not the first one added. With 90 and 40
        // selected, 40 goes to 100 and 90 to 150, a shift of 60 for both.
        EXPECT_EQ(Design().GetSelectedGuidePositions(0).front(), 100);
        EXPECT_EQ(Edit(0)->GetText(), String("100"));
    }
}

// The pair 90, 40 is given in falling order to show that the x edit takes the leftmost guide. One
// guide of each kind gives a text that names no direction.
INSTANTIATE_TEST_SUITE_P(Guides, DesignAidGuides,
                         ::testing::Values(GuideCase{{40}, {}, "One vertical guide selected", "40", ""},
                                           GuideCase{{}, {70}, "One horizontal guide selected", "", "70"},
                                           GuideCase{{90, 40}, {}, "2 vertical guides selected", "40", ""},
                                           GuideCase{{40}, {70}, "2 guides selected", "40", "70"}));

TEST_F(DesignAidPanel, OneWindowShowsItsAddressesAndGeometry)
{
    Window* const a = Child(root, "a", 10, 12, 40, 20);
    canvas->GetResourceOverrideSetting()->SetValue(String("/tmp/layouts/"));
    DesignOn();
    DesignAid* const aid = Aid();
    Select({a});
    EXPECT_EQ(aid->GetNameText()->GetText(), String("a"));
    const String pointer = aid->GetPointerEdit()->GetText();
    char expected[32] = {};
    // The address is padded with zeros to 16 hex digits, which with the 0x prefix makes the 18
    // characters checked below. The cast matches the type that %llX requires.
    std::snprintf(expected, sizeof(expected), "0x%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(static_cast<Window*>(a))));
    EXPECT_EQ(pointer, String(expected));
    EXPECT_EQ(pointer.Length(), 18u);
    EXPECT_EQ(aid->GetPropertyPointerEdit()->GetText().Length(), 18u);
    EXPECT_EQ(Edit(0)->GetText(), String("10"));
    EXPECT_EQ(Edit(1)->GetText(), String("12"));
    EXPECT_EQ(Edit(2)->GetText(), String("40"));
    EXPECT_EQ(Edit(3)->GetText(), String("20"));
    // The folder set at the start matters here too, since Save all is in this list and needs one.
    for (Window* control : Controls())
        EXPECT_TRUE(control->IsEnabled()) << control->GetName().Bytes();

    // Typed text in a pointer edit does not stay.
    aid->GetPointerEdit()->SetText(String("typed"));
    aid->GetPointerEdit()->editCommitted.Emit();
    EXPECT_EQ(aid->GetPointerEdit()->GetText(), pointer);
}

TEST_F(DesignAidPanel, GeometryEditsMoveAndSizeTheSelection)
{
    Window* const panel = Child(root, "panel", 100, 50, 250, 200);
    Window* const a = Child(panel, "a", 30, 10, 40, 20);
    Window* const b = Child(panel, "b", 20, 40, 50, 20);
    Window* const c = Child(panel, "c", 60, 70, 30, 20);
    DesignOn();
    // The widths 40 and 50 differ, so the width edit shows a placeholder; both heights are 20, so
    // that value is shown.
    Select({a, b});
    EXPECT_EQ(Edit(2)->GetText(), String("[...]"));
    EXPECT_EQ(Edit(3)->GetText(), String("20"));
    Commit(2, "60");
    // Each window takes the new width from its own left edge: a ends at 30 + 60 - 1 = 89 and b at
    // 20 + 60 - 1 = 79.
    EXPECT_EQ(a->GetBounds(), UI::Rect(30, 89, 10, 29));
    EXPECT_EQ(b->GetBounds(), UI::Rect(20, 79, 40, 59));
    EXPECT_EQ(Edit(2)->GetText(), String("60"));
    // Two windows changed, but the commit makes a single undo step.
    EXPECT_EQ(Design().GetUndoStack().size(), 1u) << "recorded for undo first";

    Select({a, b, c});
    Commit(0, "5");
    // The leftmost (b at 20) lands on 5: all move by -15.
    EXPECT_EQ(a->GetBounds().x1, 15);
    EXPECT_EQ(b->GetBounds().x1, 5);
    EXPECT_EQ(c->GetBounds().x1, 45);
    EXPECT_EQ(Edit(0)->GetText(), String("5"));

    // Beyond the signed range: the parent's right limit, never a jump to the left.
    Select({c});
    // The value is above 2147483647, the largest signed 32-bit number, and would turn negative if
    // it wrapped. The parent is 250 wide and c is 30, so the left edge stops at 250 - 30 = 220.
    Commit(0, "4000000000");
    EXPECT_EQ(c->GetBounds(), UI::Rect(220, 249, 70, 89));
    // Text that is not a number must leave the window where it is.
    Commit(1, "not a number");
    EXPECT_EQ(c->GetBounds(), UI::Rect(220, 249, 70, 89));
    EXPECT_EQ(Edit(1)->GetText(), String("70")) << "the current value comes back";

    // Setting the height makes it fixed. One such window turns the height edit off for the whole
    // selection, while the width edit stays on.
    c->SetHeight(20);
    Select({a, c});
    EXPECT_FALSE(Edit(3)->IsEnabled()) << "a fixed height among the selection";
    EXPECT_TRUE(Edit(2)->IsEnabled());
}

TEST_F(DesignAidPanel, OnlyTheDevelopersChangeOfHideWindowApplies)
{
    Window* const hidden = Child(root, "hidden", 10, 10, 40, 20);
    Window* const shown = Child(root, "shown", 60, 10, 40, 20);
    hidden->Hide();
    DesignOn();
    DesignAid* const aid = Aid();
    // The box takes its state from the window here. Showing that state must not count as a change
    // made by the developer, or selecting a window would mark it.
    Select({hidden});
    EXPECT_TRUE(aid->GetHideCheckBox()->IsChecked());
    EXPECT_FALSE(hidden->GetDesignerFlag()) << "a selection marks nothing";
    Design().AddToSelection(E(shown));
    // With one hidden and one visible window selected the box is unchecked, so the next click
    // hides both.
    EXPECT_FALSE(aid->GetHideCheckBox()->IsChecked());
    EXPECT_FALSE(hidden->IsVisible()) << "a selection shows nothing";
    EXPECT_TRUE(shown->IsVisible());

    aid->GetHideCheckBox()->Click();
    ASSERT_TRUE(aid->GetHideCheckBox()->IsChecked());
    for (Window* w : {hidden, shown}) {
        EXPECT_FALSE(w->IsVisible());
        // The flag records a hide made through the box. The first window was already invisible but
        // gets the flag only now, and showing both again clears it.
        EXPECT_TRUE(w->GetDesignerFlag());
    }
    aid->GetHideCheckBox()->Click();
    for (Window* w : {hidden, shown}) {
        EXPECT_TRUE(w->IsVisible());
        EXPECT_FALSE(w->GetDesignerFlag());
    }
}

TEST_F(DesignAidPanel, FrameEdgesMoveAWindowKeepingItsSize)
{
    Window* const parent = Child(root, "parent", 100, 40, 200, 100);
    Window* const w = Child(parent, "w", 20, 10, 50, 30);
    // The value is in frame coordinates and the last argument is the axis, 0 for x and 1 for y.
    // The parent starts at x 100, so 130 becomes 30 in the parent, and the width of 50 gives 30 to
    // 79.
    DesignAid::SetFrameNearEdge(*E(w), 130, 0);
    EXPECT_EQ(w->GetBounds(), UI::Rect(30, 79, 10, 39));
    // Back to the start, so the far edge has to make the same move by itself.
    w->SetBounds(20, 10, 50, 30);
    // The far edge is inclusive: 179 - 50 + 1 = 130, the near edge used above.
    DesignAid::SetFrameFarEdge(*E(w), 179, 0);
    EXPECT_EQ(w->GetBounds(), UI::Rect(30, 79, 10, 39));
    // On the y axis the parent starts at 40, so 45 becomes 5, and the height of 30 gives 5 to 34.
    DesignAid::SetFrameNearEdge(*E(w), 45, 1);
    EXPECT_EQ(w->GetBounds(), UI::Rect(30, 79, 5, 34));
    // A new extent keeps the near edge, which is why the y position is still 45 below.
    DesignAid::SetExtent(*E(w), 12, 1);
    EXPECT_EQ(DesignAid::Extent(*E(w), 1), 12);
    EXPECT_EQ(DesignAid::FrameFarEdge(*E(w), 0), 179);
    EXPECT_EQ(DesignAid::FramePosition(*E(w), 1), 45);
}

TEST_F(DesignAidPanel, ThePropertyEditorTogglesWhileDesignIsActiveAndTheSettingFollows)
{
    DesignOn();
    DesignAid* const aid = Aid();
    // The first toggle creates the editor and its host as well as showing them.
    aid->TogglePropertyEditor();
    UI::Native::HostWindow* const host = aid->GetPropertyEditorHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetName(), String(DesignAid::kPropertyEditorHostName));
    EXPECT_TRUE(host->IsVisible());
    // The default passed is the opposite of the expected value, here and after the second toggle,
    // so a missing entry cannot pass for a stored one.
    EXPECT_TRUE(switches.Store().GetBool(DesignAid::kPropertyEditorVisibleValue, false));
    ASSERT_NE(aid->GetPropertyEditor(), nullptr);
    EXPECT_EQ(host->GetFrame()->GetRootWindow(), aid->GetPropertyEditor());
    EXPECT_EQ(aid->GetPropertyEditor()->GetName(), String("PropertyEditor"));
    EXPECT_TRUE(GetDesign(*host->GetFrame()).IsDesignExcluded());
    aid->TogglePropertyEditor();
    EXPECT_FALSE(host->IsVisible());
    EXPECT_FALSE(switches.Store().GetBool(DesignAid::kPropertyEditorVisibleValue, true));

    // Its close button only hides it, and the setting follows; the next switch on keeps it shut.
    aid->TogglePropertyEditor();
    host->RequestClose();
    Win::PumpMessages();
    EXPECT_NE(host->GetNativeHandle(), nullptr);
    EXPECT_FALSE(host->IsVisible());
    EXPECT_FALSE(aid->GetPropertyEditorVisibleParam().GetValue());

    // The other tools open on request and all three go when design mode ends.
    aid->ShowWindowMaker();
    aid->ShowWindowTree();
    // Opened again so that the setting is on when design mode ends.
    aid->TogglePropertyEditor();
    ASSERT_NE(aid->GetWindowMaker(), nullptr);
    EXPECT_EQ(aid->GetWindowMakerHost()->GetName(), String(DesignAid::kWindowMakerHostName));
    EXPECT_EQ(aid->GetWindowTreeHost()->GetName(), String(DesignAid::kWindowTreeHostName));
    EXPECT_EQ(aid->GetWindowTree()->GetDesignAid(), aid);
    EXPECT_TRUE(GetDesign(*aid->GetWindowTreeHost()->GetFrame()).IsDesignExcluded());
    // Ending design mode hides the tools without touching the stored setting; a hide by the
    // developer does change it.
    DesignOff();
    for (UI::Native::HostWindow* tool : {aid->GetWindowMakerHost(), aid->GetWindowTreeHost(), host})
        EXPECT_FALSE(tool->IsVisible()) << tool->GetName().Bytes();
    EXPECT_TRUE(aid->GetPropertyEditorVisibleParam().GetValue()) << "remembered for the next run";
    DesignOn();
    // Only the property editor has its visibility remembered, so it comes back by itself while the
    // window maker waits for a request.
    EXPECT_TRUE(host->IsVisible());
    EXPECT_FALSE(aid->GetWindowMakerHost()->IsVisible());
}

TEST_F(DesignAidPanel, TheLoupeFollowsTheDesignedFramesOnlyAndForgetsOnesThatGo)
{
    DesignOn();
    UI::PixelZoom* const zoom = Aid()->GetPixelZoom();
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetName(), String("PixelZoom"));
    EXPECT_FLOAT_EQ(zoom->GetZoomFactor().GetValue(), 8.0f);
    EXPECT_FLOAT_EQ(zoom->GetGridOpacity().GetValue(), 255.0f);
    EXPECT_FALSE(zoom->GetGridsOnWindow().GetValue());
    // The pointer comes into the designed frame, then into the panel.
    Win::SendMessageW(main->GetNativeHandle(), Win::WM_MOUSEMOVE, 0, Win::MAKELPARAM(20, 20));
    EXPECT_EQ(zoom->GetSourceFrame(), frame);
    // The panel's frame is excluded from design, so the pointer moving over it must not replace
    // the source.
    Win::SendMessageW(Aid()->GetHostWindow()->GetNativeHandle(), Win::WM_MOUSEMOVE, 0, Win::MAKELPARAM(20, 20));
    EXPECT_EQ(zoom->GetSourceFrame(), frame) << "a tool's own frame is never shown";

    // Both passes destroy a frame the loupe still refers to, first while it follows the pointer
    // and then while it is frozen.
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "live");
        auto other = std::make_unique<UI::Frame>(canvas.get(), UI::Point(), UI::Rect(0, 99, 0, 99));
        zoom->SetSourceFrame(other.get());
        if (frozen) {
            // While frozen, a new source is only kept as pending. Setting the same frame before
            // and after the freeze puts it in both places.
            zoom->ToggleFreeze();
            zoom->SetSourceFrame(other.get());
            EXPECT_EQ(zoom->GetPendingFrame(), other.get());
        }
        // Both references must be dropped when the frame goes, or the loupe would later read a
        // destroyed frame.
        other.reset();
        EXPECT_EQ(zoom->GetSourceFrame(), nullptr);
        EXPECT_EQ(zoom->GetPendingFrame(), nullptr);
        // Thaws the loupe again, because ToggleFreeze only flips the state and the steps after the
        // loop start from a live one.
        if (frozen)
            zoom->ToggleFreeze();
    }
    zoom->ToggleFreeze();
    zoom->SetSourceFrame(frame);
    EXPECT_EQ(zoom->GetSourceFrame(), nullptr) << "frozen: it waits";
    zoom->ToggleFreeze();
    EXPECT_EQ(zoom->GetSourceFrame(), frame) << "and shows once thawed";
}

}  // namespace
