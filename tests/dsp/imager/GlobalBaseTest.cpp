/*
 * Checks GlobalBase through its public interface, with a fresh TestHost and element in each test,
 * so no connection or parameter value carries over. The bypass test writes with a first argument
 * of 0, the processing side, then reads the effect back from the element, its signal and the
 * host's count of latency notes. The last test forwards an outside signal into the element's own
 * and listens at the far end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "controller/Trackable.h"
#include "dsp/imager/GlobalBase.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::GlobalBase::GlobalBase;

TEST(GlobalBase, RegistersTheProductWideSettings)
{
    DSPTest::TestHost host;
    GlobalBase element(&host, 48000.0f, 1);
    EXPECT_EQ(element.GetName(), String("GlobalBase"));
    EXPECT_TRUE(element.AcceptsSetup(96000.0f, 0));
    // Rows read index, name, kind, lowest, highest and default value. Kind 0 is a number, 1 a
    // switch and 2 a choice whose bounds and default are positions in its labels, so the history
    // depth default of 1 means "100".
    MeterTest::ExpectParams(element,
                            {
                                {0, "Global Opacity", 0, 20, 100, 100, 1},
                                {1, "Global FPS", 0, 5, 60, 30, 1},
                                {2, "Global Dirty Flag", 0, 0, 1, 0, 0},
                                {3, "Global Bypass", 1, 0, 1, 0, 0},
                                {4, "Global Enable Meters", 1, 0, 1, 1, 1},
                                {5, "Global Enable Tooltips", 1, 0, 1, 1, 1},
                                {6, "Global Enable Low Latency Buffers", 1, 0, 1, 0, 1},
                                {7, "Global Show Panel Inactive Overlay", 1, 0, 1, 1, 1},
                                {8, "Global History Depth", 2, 0, 3, 1, 1, {"50", "100", "500", "Unlimited"}},
                                {9, "Global Keyboard Support", 2, 0, 2, 1, 1, {"None", "Minimal", "Full"}},
                                {10, "Global Solo Bypass Indicator Mode", 2, 0, 1, 1, 1, {"Solid", "Blinking"}},
                                {11, "Global AutoGain Legacy Behavior", 1, 0, 1, 0, 1},
                            });
}

TEST(GlobalBase, LeavesRegistrationOpenWhenAsked)
{
    DSPTest::TestHost host;
    GlobalBase element(&host, 48000.0f, 1, false);
    EXPECT_FALSE(element.IsParamRegistrationFinished());
    // The count is read after finishing and matches indices 0 to 11 of the table above, so leaving
    // registration open must not lose or add a parameter.
    element.FinishParamRegistration();
    EXPECT_EQ(element.GetNumParams(), 12u);
}

TEST(GlobalBase, BypassChangesOnTheProcessingSideAreAnnounced)
{
    DSPTest::TestHost host;
    GlobalBase element(&host, 48000.0f, 1);
    Trackable tracker;
    std::vector<bool> emitted;
    element.GetBypassChangedSignal().Connect(tracker, [&emitted](bool bypass) { emitted.push_back(bypass); });
    // Subtracted in the loop, so notes raised while the element was built do not count against the
    // steps.
    const int notesAfterConstruction = host.latencyNotes;
    const unsigned bypass = element.GetParamIndex("Global Bypass");

    // Both expectations are running totals over the steps, not what a single step adds.
    struct Step {
        bool value;
        std::vector<bool> emitted;
        int latencyNotes;
    };
    // Setting the value it already has neither emits nor asks for latency.
    const Step steps[] = {{false, {}, 0}, {true, {true}, 1}, {true, {true}, 1}, {false, {true, false}, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        element.SetBoolParamValue(0, bypass, step.value);
        EXPECT_EQ(emitted, step.emitted);
        EXPECT_EQ(host.latencyNotes - notesAfterConstruction, step.latencyNotes);
        EXPECT_EQ(element.IsBypassed(), step.value);
    }
}

TEST(GlobalBase, ReEmitsWhatIsForwardedIntoItsChainChangedSignal)
{
    DSPTest::TestHost host;
    GlobalBase element(&host, 48000.0f, 1);
    Signal<> chainChanged;
    chainChanged.ConnectToSignal(element.GetChainChangedSignal());
    Trackable tracker;
    int seen = 0;
    element.GetChainChangedSignal().Connect(tracker, [&seen] { ++seen; });
    chainChanged.Emit();
    chainChanged.Emit();
    EXPECT_EQ(seen, 2);
}

}  // namespace
