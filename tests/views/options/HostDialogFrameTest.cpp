/*
 * Puts the three host dialogs through one shared set of checks on showing, asking for help and
 * closing, then looks at their fallback colours, at how the delay readout refreshes and at their
 * archived layouts. A table of makers builds each dialog inside a counting subclass, so one test
 * body serves all three. The fixture supplies the plugin, frame and canvas, and its page helpers
 * replay the show and hide sequences the dialogs depend on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QxBase/Util/ResourceArchive.h"
#include "tests/support/ArchivedLayout.h"
#include "tests/views/options/HostDialogFixture.h"
#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/Text.h"
#include "views/options/BufferSizeDialog.h"
#include "views/options/DelayCompensationDialog.h"
#include "views/options/HostSyncViewer.h"

namespace {

using UI::Dialog::HostDialogFrame;

// Counts the hooks the close handler runs.
template <class Dialog>
class Watched : public Dialog {
public:
    using Dialog::Dialog;
    // Counts first and then forwards, so the dialog's own hook still runs and its behaviour stays
    // unchanged.
    void OnAboutToShow() override
    {
        ++aboutToShow;
        Dialog::OnAboutToShow();
    }
    void OnClosed() override
    {
        ++closedHooks;
        Dialog::OnClosed();
    }
    int aboutToShow = 0;
    int closedHooks = 0;
};

// The maker returns the common base, which hides the counting subclass, so the two counters come
// back through the pointer references. They point into the dialog and are valid only as long as it
// lives.
struct Kind {
    const char* name;
    unsigned helpTopic;
    std::function<HostDialogFrame*(UI::Frame*, UI::OptionsPlugin*, int*&, int*&)> make;
};

template <class Dialog>
Kind KindOf(const char* name, unsigned helpTopic)
{
    // The dialog type is fixed by the template argument, so the lambda captures nothing and the
    // table can hold makers for different dialogs under one signature.
    return {name, helpTopic, [](UI::Frame* frame, UI::OptionsPlugin* plugin, int*& aboutToShow, int*& closed) {
                auto* dialog = new Watched<Dialog>(frame, plugin);
                aboutToShow = &dialog->aboutToShow;
                closed = &dialog->closedHooks;
                return dialog;
            }};
}

const Kind kKinds[] = {
    KindOf<UI::Dialog::DelayCompensation>("DelayCompensation", 4),
    KindOf<UI::Dialog::BufferSize>("BufferSize", 5),
    KindOf<UI::Dialog::HostSyncViewer>("HostSyncViewer", 6),
};

class HostDialogFrameTest : public OptionsTest::HostDialogTest {
protected:
    UI::PushButton& Child(HostDialogFrame& dialog, const char* name)
    {
        auto* button = dynamic_cast<UI::PushButton*>(dialog.FindChild(name));
        EXPECT_NE(button, nullptr) << name;
        return *button;
    }
};

TEST_F(HostDialogFrameTest, CloseHidesAVisibleDialogOnceAndHelpAsksForTheDialogsTopic)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        int* aboutToShow = nullptr;
        int* closedHooks = nullptr;
        HostDialogFrame& dialog = *kind.make(frame_.get(), plugin_.get(), aboutToShow, closedHooks);
        EXPECT_EQ(dialog.GetName(), String("Dialog ") + kind.name);
        EXPECT_FALSE(dialog.IsVisible()) << "built hidden";
        int closedSignals = 0;
        std::vector<unsigned> topics;
        // Declared after the counter and the list that the handlers capture by reference, so it is
        // destroyed before them at the end of each round.
        Trackable tracker;
        dialog.GetClosedSignal().Connect(tracker, [&] { ++closedSignals; });
        dialog.GetValueSignal().Connect(tracker, [&](unsigned topic) { topics.push_back(topic); });

        // Showing as a page calls OnAboutToShow itself. The counter is therefore set back to 0
        // before the buttons are pressed, and the 1 expected later belongs to the close alone.
        OptionsTest::ShowAsPage(dialog);
        EXPECT_TRUE(dialog.IsRefreshRunning());
        *aboutToShow = 0;
        Child(dialog, HostDialogFrame::kHelpButton).Click();
        EXPECT_EQ(topics, std::vector<unsigned>{kind.helpTopic});
        EXPECT_TRUE(dialog.IsVisible()) << "help leaves the dialog open";

        Child(dialog, HostDialogFrame::kCloseButton).Click();
        EXPECT_FALSE(dialog.IsVisible());
        // Closing runs the about-to-show hook as well as the closed hook, the same pair that
        // HideAsPage calls.
        EXPECT_EQ(*aboutToShow, 1);
        EXPECT_EQ(*closedHooks, 1);
        EXPECT_EQ(closedSignals, 1);
        EXPECT_FALSE(dialog.IsRefreshRunning());

        // Hidden: a close does nothing.
        dialog.CloseShownDialog();
        // The counts must stay at 1: a second close finds the dialog hidden and must not run the
        // hooks or emit the signal again.
        EXPECT_EQ(*closedHooks, 1);
        EXPECT_EQ(closedSignals, 1);
    }
}

TEST_F(HostDialogFrameTest, WithoutThePalettesEntriesTheFrameIsBlackAndTheTextsLight)
{
    auto* dialog = new UI::Dialog::DelayCompensation(frame_.get(), plugin_.get());
    // The fixture's canvas is given no palette, so these colours are the fallbacks. The casts give
    // the different control types one common pointer type, which the braced list needs.
    for (UI::Window* box :
         {static_cast<UI::Window*>(dialog->GetBorderBox()), static_cast<UI::Window*>(dialog->GetTopBox()),
          static_cast<UI::Window*>(dialog->GetCaptionLine())}) {
        SCOPED_TRACE(box->GetName().Bytes());
        EXPECT_EQ(box->GetColor(), 0u);
    }
    EXPECT_EQ(dialog->GetInteriorBox()->GetColor(), 0xFF000000u);
    // The interior is coloured opaque black, yet its own alpha is 0, so colour and alpha have to
    // be checked separately.
    EXPECT_EQ(dialog->GetInteriorBox()->GetOwnAlpha(), 0);
    for (UI::Window* text :
         {static_cast<UI::Window*>(dialog->GetCaptionText()), static_cast<UI::Window*>(dialog->GetLabel()),
          static_cast<UI::Window*>(dialog->GetReadout())})
        EXPECT_EQ(text->GetColor(), HostDialogFrame::kDefaultTextColor) << text->GetName().Bytes();
}

TEST_F(HostDialogFrameTest, ADelayChangedWhileHiddenShowsOnTheFirstTickAfterShowing)
{
    auto* dialog = new UI::Dialog::DelayCompensation(frame_.get(), plugin_.get());
    OptionsTest::ShowAsPage(*dialog);
    Tick();
    // At 44100 Hz, 512 samples last 512 / 44100 = 11.61 ms, shown with one decimal as 11.6; 256
    // samples give 5.8.
    EXPECT_EQ(dialog->GetReadout()->GetText(), String("512 samples (11.6 ms)"));
    OptionsTest::HideAsPage(*dialog);
    SetElementLatency(256);
    Tick();
    // The refresh stops while the dialog is hidden, so this tick must leave the old text in place
    // although the latency is already 256.
    EXPECT_EQ(dialog->GetReadout()->GetText(), String("512 samples (11.6 ms)"));
    OptionsTest::ShowAsPage(*dialog);
    // The new text is expected only after this tick, since the refresh that showing restarts runs
    // on the canvas's ticks.
    Tick();
    EXPECT_EQ(dialog->GetReadout()->GetText(), String("256 samples (5.8 ms)"));
}

// The three layouts come from the archive as canvas layouts with their root's place and size.
TEST(HostDialogLayouts, EachIsInTheArchiveWithItsRootsPlace)
{
    struct Layout {
        const char* name;
        const char* root;
    };
    // The root tags are compared as exact text, attribute order included. The places put the
    // dialogs side by side at Y 60: 50 to 202, 252 to 438 and 480 to 665, so a wider dialog may
    // run into its neighbour.
    const Layout layouts[] = {
        {"Layout_DelayCompensationDialog", "<QxCanvasLayout-1 X=\"252\" Y=\"60\" Width=\"186\" Height=\"146\">"},
        {"Layout_BufferDialog", "<QxCanvasLayout-1 X=\"50\" Y=\"60\" Width=\"152\" Height=\"198\">"},
        {"Layout_HostSyncDialog", "<QxCanvasLayout-1 X=\"480\" Y=\"60\" Width=\"185\" Height=\"260\">"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::optional<std::string> archived = TestSupport::ArchivedLayoutText(layout.name);
        // Has to be an ASSERT, because the next line dereferences the optional; it also ends the
        // test, so the layouts after a missing one are not tried.
        ASSERT_TRUE(archived);
        const std::string& text = *archived;
        EXPECT_NE(text.find(layout.root), std::string::npos);
        EXPECT_NE(text.find("</QxCanvasLayout-1>"), std::string::npos);
    }
}

}  // namespace
