/*
 * Checks the delay compensation dialog against a plugin and a host that records the latency
 * reported to it. SetElementLatency changes the plugin's real delay, and the dialog's readout
 * follows at the next Tick. The check box and the freeze buttons act at once on three things: the
 * latency the host is told, the stored settings, and which controls are enabled. Tests that need a
 * special starting state set it up before Open, because the dialog takes its first state from the
 * plugin.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "tests/views/options/HostDialogFixture.h"
#include "ui/controls/Button.h"
#include "ui/controls/Text.h"
#include "views/options/DelayCompensationDialog.h"

namespace {

using UI::Dialog::DelayCompensation;

class DelayCompensationTest : public OptionsTest::HostDialogTest {
protected:
    // Not done in the constructor, so that a test can change the latency or the compensation
    // first. The tick fills the readout before the caller sees the dialog. A second call would
    // replace the pointer to the first dialog.
    DelayCompensation& Open()
    {
        dialog_ = new DelayCompensation(frame_.get(), plugin_.get());
        OptionsTest::ShowAsPage(*dialog_);
        Tick();
        return *dialog_;
    }
    String Readout() const { return dialog_->GetReadout()->GetText(); }
    // An empty optional never equals a number, so a check against 0u demands that a zero was
    // really reported and not that no report came.
    std::optional<uint32_t> UIReported() const { return host_.ReportedLatency(1); }

    DelayCompensation* dialog_ = nullptr;
};

TEST_F(DelayCompensationTest, TheReadoutGivesSamplesAndMillisecondsAndIsRewrittenOnlyOnAChange)
{
    struct Case {
        unsigned samples;
        const char* text;
    };
    // The times fit 44100 samples a second: 512 / 44.1 = 11.61, shown as 11.6 ms. The first case
    // repeats the latency the dialog opens with, the other two change it.
    const Case cases[] = {{512, "512 samples (11.6 ms)"}, {0, "0 samples (0.0 ms)"}, {1024, "1024 samples (23.2 ms)"}};
    DelayCompensation& dialog = Open();
    EXPECT_EQ(Readout(), String("512 samples (11.6 ms)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        SetElementLatency(c.samples);
        Tick();
        EXPECT_EQ(Readout(), String(c.text));
    }
    // A text nobody asked for stays while the delay stays.
    dialog.GetReadout()->SetText("kept");
    // With the delay unchanged this tick must leave the text alone; a readout rewritten on every
    // tick would replace "kept".
    Tick();
    EXPECT_EQ(Readout(), String("kept"));
}

TEST_F(DelayCompensationTest, UncheckingReportsNothingToCompensateAndDimsWhileTheTotalStays)
{
    DelayCompensation& dialog = Open();
    ASSERT_TRUE(dialog.GetEnableCheckBox()->IsChecked());
    EXPECT_TRUE(dialog.GetFreezeButton()->IsEnabled());
    EXPECT_FALSE(dialog.GetUnfreezeButton()->IsEnabled());

    dialog.GetEnableCheckBox()->Click();
    EXPECT_EQ(UIReported(), 0u);
    // The default passed in is the opposite of the expected value, here and after the second
    // click, so a setting that was never written fails the check.
    EXPECT_FALSE(settings_.Store().GetBool(Plugin::kDelayCompensationSetting, true));
    // Alpha 150 is the dimmed look and 255 the full one.
    EXPECT_EQ(dialog.GetLabel()->GetOwnAlpha(), 150);
    EXPECT_EQ(dialog.GetReadout()->GetOwnAlpha(), 150);
    // With compensation off neither button can be used, whichever of the two was enabled before.
    EXPECT_FALSE(dialog.GetFreezeButton()->IsEnabled());
    EXPECT_FALSE(dialog.GetUnfreezeButton()->IsEnabled());
    Tick();
    EXPECT_EQ(Readout(), String("512 samples (11.6 ms)")) << "the total, not what is reported";

    dialog.GetEnableCheckBox()->Click();
    EXPECT_EQ(UIReported(), 512u);
    EXPECT_TRUE(settings_.Store().GetBool(Plugin::kDelayCompensationSetting, false));
    EXPECT_EQ(dialog.GetLabel()->GetOwnAlpha(), 255);
    EXPECT_TRUE(dialog.GetFreezeButton()->IsEnabled());
    EXPECT_FALSE(dialog.GetUnfreezeButton()->IsEnabled());

    // The value it already has: no setting written, nothing reported.
    host_.Clear();
    settings_.Store().DeleteValue(Plugin::kDelayCompensationSetting);
    dialog.GetEnableCheckBox()->SetChecked(true);
    // Called directly because the box is checked already, and a click would toggle it. The handler
    // has to notice by itself that nothing changed.
    dialog.OnEnableChanged();
    EXPECT_TRUE(host_.CallsOf(HostProtocol::kHostSetLatency).empty());
    // The value was deleted above, so getting back the default of 77 proves that nothing stored it
    // again.
    EXPECT_EQ(settings_.Store().GetInt(Plugin::kDelayCompensationSetting, 77), 77) << "not written";
}

TEST_F(DelayCompensationTest, FreezingHoldsTheReportedLatencyUntilUnfrozen)
{
    // Set before Open, so the dialog starts at 1024 and that is the value to be frozen.
    SetElementLatency(1024);
    DelayCompensation& dialog = Open();
    dialog.GetFreezeButton()->Click();
    EXPECT_FALSE(dialog.GetFreezeButton()->IsEnabled());
    EXPECT_TRUE(dialog.GetUnfreezeButton()->IsEnabled());
    EXPECT_EQ(settings_.Store().GetInt(Plugin::kFrozenDelaySetting, 0), 1024);

    SetElementLatency(2048);
    Tick();
    // The element is now at 2048, yet both the readout and the report keep the frozen 1024.
    EXPECT_EQ(Readout(), String("1024 samples (23.2 ms)"));
    EXPECT_EQ(UIReported(), 1024u);

    // Freezing again at the same value does nothing.
    host_.Clear();
    // The freeze button is disabled by now, so the handler is called directly.
    dialog.OnFreeze();
    EXPECT_TRUE(host_.CallsOf(HostProtocol::kHostSetLatency).empty());

    dialog.GetUnfreezeButton()->Click();
    // -1 stands for not frozen. The default of 0 differs from it, so a missing setting would not
    // pass.
    EXPECT_EQ(settings_.Store().GetInt(Plugin::kFrozenDelaySetting, 0), -1);
    // Unfreezing reports the present latency at once, before any tick; only the readout waits for
    // the next one.
    EXPECT_EQ(UIReported(), 2048u);
    EXPECT_TRUE(dialog.GetFreezeButton()->IsEnabled());
    EXPECT_FALSE(dialog.GetUnfreezeButton()->IsEnabled());
    Tick();
    EXPECT_EQ(Readout(), String("2048 samples (46.4 ms)"));

    // Re-enabled compensation restores the buttons by the frozen flag.
    dialog.GetFreezeButton()->Click();
    // Frozen at 2048, then off and on again: the report returns to the frozen value, and Unfreeze
    // is the enabled button, not Freeze.
    dialog.GetEnableCheckBox()->Click();
    dialog.GetEnableCheckBox()->Click();
    EXPECT_EQ(UIReported(), 2048u);
    EXPECT_FALSE(dialog.GetFreezeButton()->IsEnabled());
    EXPECT_TRUE(dialog.GetUnfreezeButton()->IsEnabled());
}

TEST_F(DelayCompensationTest, ADialogBuiltWhileCompensationIsOffStartsUncheckedAndDimmed)
{
    // Switched off on the plugin before the dialog exists, so the dimmed look must come from
    // building it and not from a click on the check box.
    plugin_->SetDelayCompensationEnabled(false);
    DelayCompensation& dialog = Open();
    EXPECT_FALSE(dialog.GetEnableCheckBox()->IsChecked());
    EXPECT_EQ(dialog.GetLabel()->GetOwnAlpha(), 150);
    EXPECT_FALSE(dialog.GetFreezeButton()->IsEnabled());
    EXPECT_FALSE(dialog.GetUnfreezeButton()->IsEnabled());
}

TEST_F(DelayCompensationTest, TheLayoutPlacesTheControlsAndTheToolTipsExplainFreezing)
{
    DelayCompensation& dialog = Open();
    const UI::Rect bounds = dialog.GetBounds();
    EXPECT_EQ(bounds.x1, 252);
    EXPECT_EQ(bounds.y1, 60);
    EXPECT_EQ(dialog.GetWidth(), 186);
    EXPECT_EQ(dialog.GetHeight(), 146);
    EXPECT_EQ(dialog.GetName(), String("Dialog DelayCompensation"));
    EXPECT_EQ(dialog.GetCaption(), String("Delay Compensation"));
    struct Place {
        UI::Window* window;
        int32_t x, y;
    };
    // Positions are relative to the dialog. Freeze and Unfreeze share the row at 95, Close and
    // Help the one at 120.
    const Place places[] = {{dialog.GetLabel(), 20, 62},         {dialog.GetReadout(), 28, 75},
                            {dialog.GetFreezeButton(), 14, 95},  {dialog.GetUnfreezeButton(), 79, 95},
                            {dialog.GetCloseButton(), 109, 120}, {dialog.GetHelpButton(), 160, 120}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.window->GetName().Bytes());
        EXPECT_EQ(p.window->GetBounds().x1, p.x);
        EXPECT_EQ(p.window->GetBounds().y1, p.y);
    }
    // The layout's grey gives way to the texts' colour.
    EXPECT_EQ(dialog.GetEnableCheckBox()->GetUIntProperty("Label Color"), dialog.GetLabel()->GetColor());
    EXPECT_EQ(dialog.GetCloseButton()->GetCaptionText(), String("Close"));
    EXPECT_EQ(dialog.GetHelpButton()->GetCaptionText(), String("?"));
    EXPECT_EQ(dialog.GetEnableCheckBox()->GetToolTipText(),
              String("Compensates for the offset caused by latency during both playback and mix down (not "
                     "compatible with all hosts)"));
    EXPECT_EQ(dialog.GetFreezeButton()->GetToolTipText(),
              String("Select before reinstantiating Airstop so host correctly calculates latency"));
    EXPECT_EQ(dialog.GetUnfreezeButton()->GetToolTipText(),
              String("Select after reinstantiating Airstop so host correctly calculates latency"));
    std::vector<UI::Window*> chain;
    dialog.GetFocusChain(chain);
    // The whole order is compared: it runs down the dialog row by row, and the label and the
    // readout take no focus.
    const std::vector<UI::Window*> order = {dialog.GetEnableCheckBox(), dialog.GetFreezeButton(),
                                            dialog.GetUnfreezeButton(), dialog.GetCloseButton(),
                                            dialog.GetHelpButton()};
    EXPECT_EQ(chain, order);
}

}  // namespace
