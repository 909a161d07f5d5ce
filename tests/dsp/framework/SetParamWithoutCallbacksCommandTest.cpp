#include <gtest/gtest.h>

#include "dsp/framework/SetParamWithoutCallbacksCommand.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/DispatcherTestElement.h"

namespace {

using DSP::kDSPSide;
using DSP::kUISide;
using DSP::SetParamWithoutCallbacksCommand;

// "Active" (bool, with a processing-side callback and a set listener that must stay quiet) and
// "Gain" (float); the host is busy, so a posted command waits until the test flushes.
struct Fixture {
    Fixture()
    {
        host.busy = true;
        element.AddBoolParamWithHandler(0, "Active", true, &active, calls.Callback());
        element.AddFloatParam(1, "Gain", {0, 1}, 0.5f, &gain);
        element.FinishParamRegistration();
        element.GetDispatchTable().AddSetListener<bool>(0, [this](unsigned, bool, DSP::ParamChangeFlags) { ++heard; });
        calls.values.clear();
    }
    void Post(unsigned index, bool value)
    {
        element.AddPendingUpdate(index);
        ASSERT_TRUE(element.PostCommand(new SetParamWithoutCallbacksCommand<bool>(&element, index, value)));
    }
    void Flush()
    {
        Atomic::CriticalSection::ScopedLock lock(host.GetProcessingLock());
        element.FlushCommands();
    }

    DSPTest::TestHost host;
    DSPTest::DispatcherTestElement element{&host};
    bool active = false;
    float gain = 0.0f;
    DSPTest::ChangeLog<bool> calls;
    int heard = 0;
};

TEST(SetParamWithoutCallbacksCommandTest, WritesTheProcessingSideQuietlyAndCountsTheUpdateOff)
{
    Fixture f;
    f.Post(0, false);
    // In flight: the UI side's pull leaves the parameter alone.
    EXPECT_TRUE(f.element.HasPendingUpdate(0));
    EXPECT_TRUE(f.active);

    f.Flush();
    EXPECT_FALSE(f.active);
    EXPECT_FALSE(f.element.HasPendingUpdate(0));
    EXPECT_TRUE(f.calls.values.empty());
    EXPECT_EQ(f.heard, 0);
    // The UI copy follows only through the next pull, which now sees the value.
    f.element.DispatchParamChanges();
    EXPECT_FALSE(f.element.GetDispatchTable().GetRecord<bool>(0)->GetUIValue());
}

TEST(SetParamWithoutCallbacksCommandTest, AnIndexOfAnotherKindOrBeyondTheTableWritesNothing)
{
    Fixture f;
    f.Post(1, true);  // a float parameter: nothing written, but its count is lowered
    f.element.PostCommand(new SetParamWithoutCallbacksCommand<bool>(&f.element, 7, false));
    f.Flush();
    EXPECT_EQ(f.gain, 0.5f);
    EXPECT_TRUE(f.active);
    EXPECT_FALSE(f.element.HasPendingUpdate(1));
}

TEST(SetParamWithoutCallbacksCommandTest, TheLockedStepAllocatesNothing)
{
    Fixture f;
    SetParamWithoutCallbacksCommand<bool> command(&f.element, 0, false);
    f.element.AddPendingUpdate(0);
    bool pending = true;
    {
        TestSupport::AllocationCounter counter;
        pending = command.ExecuteLocked();
        EXPECT_EQ(counter.Count(), 0u);
    }
    EXPECT_FALSE(pending);
    EXPECT_FALSE(f.active);
    EXPECT_EQ(f.element.GetDispatchTable().ReadValue(0, kDSPSide), DSP::ElementParamValue(false));
    EXPECT_EQ(f.element.GetDispatchTable().ReadValue(0, kUISide), DSP::ElementParamValue(true));
}

}  // namespace
