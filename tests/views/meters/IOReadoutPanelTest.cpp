/*
 * Checks the strip at two levels. The index and flag rules are static functions, and two tests
 * build a panel directly on a bare canvas with font 0 and the flags from PanelFlags. The last two
 * tests go through MeterRig, where a parameter or a colour property changes the panel from
 * outside; the rig must report loaded before a readout is fetched.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/IOMeterTestSupport.h"
#include "views/meters/GlyphText.h"
#include "views/meters/IOReadoutPanel.h"

// The readout strip: which readouts exist, where presses go, the tool tips of the display types
// and the readouts made anew for new colours.
namespace {

using IOMeterTest::MeterRig;
using UI::IOReadoutPanel;

// Kinds 0 to 3 have six channels apiece, so their index is kind * 6 + channel: 3 * 6 + 1 = 19.
// From kind 4 on there is one readout per kind, at 20 + kind: 20 + 11 = 31. Zero also answers a
// refused pair, so a caller cannot tell bad input from the first readout.
TEST(IOReadoutPanel, IndexesFollowKindAndChannelAndAnythingOutOfRangeIsZero)
{
    struct Case {
        uint32_t kind, channel, index;
    };
    const Case cases[] = {
        {0, 0, 0},  {0, 5, 5},  {1, 0, 6},   {2, 0, 12}, {3, 1, 19},  {4, 0, 24}, {5, 0, 25},
        {7, 0, 27}, {8, 0, 28}, {11, 0, 31}, {2, 6, 0},  {0, 100, 0}, {12, 0, 0}, {40, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IOReadoutPanel::ReadoutIndex(c.kind, c.channel), c.index) << c.kind << "/" << c.channel;
    // Flags 8 and 9 enable the Max RMS readouts (30, 31), 10 and 11 the Max Peak ones (28, 29).
    IOReadoutPanel::Flags flags{};
    flags[8] = true;
    EXPECT_TRUE(IOReadoutPanel::IsReadoutEnabled(30, flags));
    EXPECT_FALSE(IOReadoutPanel::IsReadoutEnabled(28, flags));
    flags[10] = true;
    EXPECT_TRUE(IOReadoutPanel::IsReadoutEnabled(28, flags));
    EXPECT_FALSE(IOReadoutPanel::IsReadoutEnabled(32, flags));
}

TEST(IOReadoutPanel, WithThePanelsFlagsTheAcrossChannelReadoutsDoNotExist)
{
    TestSupport::FrameOnCanvas f;
    f.canvas.CreateFont(0, UI::FontDescription("Arial", 11.0f));
    IOReadoutPanel panel(&f.frame, nullptr, "I/O Readout Panel", 0, IOMeterTest::PanelFlags());
    const size_t children = panel.GetChildren().size();
    EXPECT_EQ(children, 28u);
    // Setting the text of a readout that was not made must do nothing: the child count stays at 4
    // * 6 + 4 = 28.
    for (uint32_t index = 28; index < 32; ++index) {
        panel.SetReadoutText(index, "-6.0", 1);
        EXPECT_EQ(panel.GetReadout(index), nullptr);
    }
    panel.SetReadoutText(40, "-6.0", 1);
    EXPECT_EQ(panel.GetChildren().size(), children);
    UI::GlyphText* const readout = panel.GetReadout(12);
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->GetName(), String("I/O Readout 12"));
    EXPECT_EQ(readout->GetColours(), (std::vector<uint32_t>{0xFFFFFFFFu, 0xFF7F5500u, 0xFFF71F20u, 0xFF646464u}));
    panel.SetReadoutText(12, "-6.0", 2);
    EXPECT_EQ(readout->GetText(), String("-6.0"));
    EXPECT_EQ(readout->GetColourIndex(), 2u);
}

TEST(IOReadoutPanel, PressesReportTheSideOfTheReadout)
{
    TestSupport::FrameOnCanvas f;
    f.canvas.CreateFont(0, UI::FontDescription("Arial", 11.0f));
    IOReadoutPanel panel(&f.frame, nullptr, "I/O Readout Panel", 0, IOMeterTest::PanelFlags());
    std::vector<unsigned> sides;
    Trackable tracker;
    panel.GetResetSignal().Connect(tracker, [&](unsigned side) { sides.push_back(side); });
    // The side follows the parity of the kind, not of the index: 25 is kind 5 and gives 1
    // (output), 12 is kind 2 and gives 0 (input). Readout 1 below is kind 0, channel 1, and gives
    // 0 although its index is odd.
    for (const uint32_t index : {25u, 12u, 7u, 0u, 26u})
        panel.GetReadout(index)->OnLeftDown(UI::Point(1, 1), 0);
    panel.GetReadout(19)->OnLeftDoubleClick(UI::Point(1, 1), 0);
    EXPECT_EQ(sides, (std::vector<unsigned>{1, 0, 1, 0, 0, 1}));
    // A press on the panel reaches the first four readouts by their bounds, nothing else.
    sides.clear();
    panel.GetReadout(1)->SetBounds(34, 6, 29, 13);
    // Readout 6 covers x 123 to 151, so the point (130, 10) does lie on it and the press is still
    // refused.
    panel.GetReadout(6)->SetBounds(123, 6, 29, 13);
    EXPECT_TRUE(panel.OnLeftDown(UI::Point(40, 10), 0));
    EXPECT_FALSE(panel.OnLeftDown(UI::Point(130, 10), 0));
    EXPECT_EQ(sides, (std::vector<unsigned>{0}));
}

TEST(IOReadoutPanel, TheIntegratedDisplaySetsTheLoudnessTipsAndClearsThePeakAndRMSTips)
{
    MeterRig rig;
    rig.Build();
    ASSERT_TRUE(rig.loaded);
    const auto tip = [&](uint32_t index) {
        return std::string(rig.panel->GetReadout(index)->GetToolTipText().CString());
    };
    EXPECT_EQ(tip(0), "Peak Input: L");
    EXPECT_EQ(tip(1), "Peak Input: R");
    EXPECT_EQ(tip(18), "RMS Output: L");
    EXPECT_EQ(tip(24), "");
    rig.params.displayType.SetValue(7);
    EXPECT_EQ(tip(24), "Input loudness [LUFS]");
    EXPECT_EQ(tip(25), "Output loudness [LUFS]");
    EXPECT_EQ(tip(26), "Input loudness range [LU]");
    EXPECT_EQ(tip(27), "Output loudness range [LU]");
    for (const uint32_t index : {0u, 1u, 6u, 7u, 12u, 13u, 18u, 19u})
        EXPECT_EQ(tip(index), "") << index;
    // Type 6 keeps the loudness tips but has to take back the range tips that type 7 set.
    rig.params.displayType.SetValue(6);
    EXPECT_EQ(tip(24), "Input loudness [LUFS]");
    EXPECT_EQ(tip(26), "");
}

TEST(IOReadoutPanel, ANewColourAfterTheLayoutRecreatesTheReadoutsAsTheyWere)
{
    MeterRig rig;
    rig.Build();
    ASSERT_TRUE(rig.loaded);
    UI::GlyphText* const before = rig.panel->GetReadout(13);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetBounds(), UI::Rect(34, 62, 27, 27 + before->GetHeight() - 1));
    rig.panel->SetReadoutText(13, "-12.5", 2);
    rig.panel->SetUIntProperty("IOReadout Text Red", 0xFF00FF00u);
    // The pointer has to be fetched again, since the colour change replaces the readout; text,
    // colour index, position and width must carry over.
    UI::GlyphText* const after = rig.panel->GetReadout(13);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetText(), String("-12.5"));
    EXPECT_EQ(after->GetColourIndex(), 2u);
    EXPECT_EQ(after->GetBounds().TopLeft(), UI::Point(34, 27));
    EXPECT_EQ(after->GetWidth(), 29);
    EXPECT_EQ(after->GetColours()[2], 0xFF00FF00u);
    EXPECT_EQ(after->GetColours()[0], 0xFF313A42u);
    EXPECT_EQ(rig.panel->FindChild("I/O Readout 13"), after);
}

}  // namespace
