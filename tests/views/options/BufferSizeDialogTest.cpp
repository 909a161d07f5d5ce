/*
 * Drives the buffer size dialog against a plugin that records the block sizes it is given, and
 * checks its list, buttons, clipboard text and placement. Process feeds the plugin a block, and
 * Tick lets the dialog catch up with what was recorded, so the tests read the list only after a
 * tick. Start and Stop are one button whose caption follows the plugin's capture state. Recorded
 * values outlive both stopping and closing, and only a clear removes them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QxBase/Util/Clipboard.h"
#include "tests/views/options/HostDialogFixture.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/Text.h"
#include "views/options/BufferSizeDialog.h"

namespace {

using UI::Dialog::BufferSize;

class BufferSizeTest : public OptionsTest::HostDialogTest {
protected:
    // The dialog is shown at once as a page, so each test starts with a visible dialog and capture
    // off.
    BufferSizeTest()
    {
        dialog_ = new BufferSize(frame_.get(), plugin_.get());
        OptionsTest::ShowAsPage(*dialog_);
    }
    // Indexes used here: 0 starts and stops, 1 clears, 2 copies, 3 closes. The order is that of
    // GetButtons, so a button inserted there shifts the tests.
    UI::PushButton& Button(size_t index) const { return *dialog_->GetButtons()[index]; }
    UI::PushButton& StartStop() const { return Button(0); }
    // Reads the texts from the list box and not from the plugin's log, so it shows what the user
    // would see, including a list not yet brought up to date.
    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        for (uint32_t i = 0; i < dialog_->GetListBox()->GetItemCount(); ++i)
            items.push_back(dialog_->GetListBox()->GetItemText(i).Bytes());
        return items;
    }

    BufferSize* dialog_ = nullptr;
};

TEST_F(BufferSizeTest, CapturedSizesListInArrivalOrderInNineteenSlots)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> blocks;
        std::vector<std::string> listed;
    };
    // The log has nineteen slots and keeps the earliest blocks: of thirty, the last eleven are
    // dropped. Repeated sizes are not merged, as the second case shows.
    const Case cases[] = {
        {"thirty blocks of 512", std::vector<uint32_t>(30, 512), std::vector<std::string>(19, "512")},
        {"a host alternating 441 and 512", {441, 512, 441, 512}, {"441", "512", "441", "512"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the log left by the case before; stopping alone keeps it, and the second case
        // would find its slots taken.
        dialog_->OnClear();
        StartStop().Click();
        EXPECT_EQ(StartStop().GetCaptionText(), String("Stop"));
        for (uint32_t frames : c.blocks)
            Process(frames);
        Tick();
        EXPECT_EQ(Items(), c.listed);
        EXPECT_EQ(StartStop().GetCaptionText(), String("Stop"));
        StartStop().Click();
        EXPECT_EQ(StartStop().GetCaptionText(), String("Start"));
        EXPECT_FALSE(plugin_->IsBlockSizeCaptureOn());
    }
    // Stopped: nothing more is recorded.
    Process(64);
    Tick();
    // Still the four entries of the second case; the block of 64 came after the stop.
    EXPECT_EQ(Items().size(), 4u);
}

TEST_F(BufferSizeTest, ClearWhileCapturingEmptiesAtOnceAndTheNextBlockFillsSlotZero)
{
    StartStop().Click();
    Process(256);
    Process(128);
    Tick();
    ASSERT_EQ(Items().size(), 2u);
    Button(1).Click();
    // No tick comes between the click and this check: the clear has to empty the list by itself.
    EXPECT_TRUE(Items().empty());
    // A slot with no recorded block holds -1, which no block size can equal.
    EXPECT_EQ(plugin_->GetBlockSizeLog()[0], -1);
    Process(64);
    Tick();
    EXPECT_EQ(Items(), std::vector<std::string>{"64"});
    EXPECT_TRUE(plugin_->IsBlockSizeCaptureOn());
}

TEST_F(BufferSizeTest, CopyPutsEachItemOnALineOfItsOwnAndAnEmptyListNothing)
{
    const String before("untouched");
    // A known text goes in first, so that an untouched clipboard can be told from one that was
    // emptied.
    Util::SetClipboard(nullptr, std::nullopt, {}, before);
    Button(2).Click();
    EXPECT_EQ(Util::GetClipboardText(nullptr, 256), before);

    StartStop().Click();
    Process(64);
    Process(128);
    Tick();
    Button(2).Click();
    // The line break follows every item, the last one too.
    EXPECT_EQ(Util::GetClipboardText(nullptr, 256), String("64\r\n128\r\n"));
}

TEST_F(BufferSizeTest, ClosingStopsCaptureAndReopeningShowsStartAndTheValuesSoFar)
{
    for (bool byCloseButton : {true, false}) {
        SCOPED_TRACE(byCloseButton ? "Close" : "the page's button");
        StartStop().Click();
        Process(32);
        Tick();
        if (byCloseButton)
            Button(3).Click();
        else
            OptionsTest::HideAsPage(*dialog_);
        EXPECT_FALSE(dialog_->IsVisible());
        EXPECT_FALSE(plugin_->IsBlockSizeCaptureOn());
        EXPECT_EQ(StartStop().GetCaptionText(), String("Start"));
        // Sent while the dialog is closed; had capture gone on, 48 would be the last item after
        // the reopening.
        Process(48);
        OptionsTest::ShowAsPage(*dialog_);
        Tick();
        EXPECT_EQ(StartStop().GetCaptionText(), String("Start"));
        EXPECT_EQ(Items().back(), "32") << "the block after closing was not recorded";
    }
    // One 32 from each pass: starting again appends to the log and does not clear it.
    EXPECT_EQ(Items(), (std::vector<std::string>{"32", "32"}));
}

TEST_F(BufferSizeTest, TheButtonFollowsACaptureSwitchedElsewhere)
{
    // Goes round the dialog, which learns of the change at the next tick. The click after that
    // must then stop the capture, not start it a second time.
    plugin_->SetBlockSizeCapture(true);
    Tick();
    EXPECT_TRUE(dialog_->IsRunning());
    EXPECT_EQ(StartStop().GetCaptionText(), String("Stop"));
    StartStop().Click();
    EXPECT_FALSE(plugin_->IsBlockSizeCaptureOn());
}

TEST_F(BufferSizeTest, ASelectionWhoseIndexStillExistsStaysSelectedAfterARebuild)
{
    StartStop().Click();
    for (uint32_t frames : {10u, 20u, 30u})
        Process(frames);
    Tick();
    dialog_->GetListBox()->SelectItem(1, true);
    // A new block makes the list longer and has it rebuilt; index 1 exists before and after, so
    // the selection has to survive.
    Process(40);
    Tick();
    ASSERT_EQ(Items().size(), 4u);
    EXPECT_EQ(dialog_->GetListBox()->GetSelection(), 1u);
    // Past the end after a clear: no selection.
    dialog_->GetListBox()->SelectItem(3, true);
    dialog_->OnClear();
    Process(50);
    Tick();
    EXPECT_EQ(Items(), std::vector<std::string>{"50"});
    EXPECT_EQ(dialog_->GetListBox()->GetSelection(), std::nullopt);
}

TEST_F(BufferSizeTest, TheControlsStandWhereTheViewerPlacesThem)
{
    EXPECT_EQ(dialog_->GetBounds().x1, 50);
    EXPECT_EQ(dialog_->GetBounds().y1, 60);
    EXPECT_EQ(dialog_->GetWidth(), 152);
    EXPECT_EQ(dialog_->GetHeight(), 198);
    struct Place {
        UI::Window* window;
        int32_t x, y, width, height;
    };
    // Positions are relative to the dialog. The three buttons under the list span its width: it
    // runs from 10 to 10 + 132 = 142, and the third button ends at 100 + 42 = 142.
    const Place places[] = {
        {dialog_->GetListBox(), 10, 51, 132, 92}, {&Button(0), 10, 147, 42, 14}, {&Button(1), 55, 147, 42, 14},
        {&Button(2), 100, 147, 42, 14},           {&Button(3), 71, 172, 50, 18}, {&Button(4), 126, 172, 18, 18},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.window->GetName().Bytes());
        EXPECT_EQ(p.window->GetBounds().x1, p.x);
        EXPECT_EQ(p.window->GetBounds().y1, p.y);
        EXPECT_EQ(p.window->GetWidth(), p.width);
        EXPECT_EQ(p.window->GetHeight(), p.height);
    }
    EXPECT_EQ(dialog_->GetListLabel()->GetBounds().x1, 10);
    EXPECT_EQ(dialog_->GetListLabel()->GetBounds().y1, 38);
    std::vector<UI::Window*> chain;
    dialog_->GetFocusChain(chain);
    // Five buttons and the list box, which comes last although it stands above the buttons.
    ASSERT_EQ(chain.size(), 6u);
    EXPECT_EQ(chain.front(), &Button(0));
    EXPECT_EQ(chain.back(), dialog_->GetListBox());
}

}  // namespace
