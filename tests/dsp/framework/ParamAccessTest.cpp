/*
 * Follows typed parameter sets through a dispatcher element. A DSP-side set writes the bound
 * variable at once, while a UI-side set changes the UI copy and leaves a command that a flush
 * applies to the DSP side later. The shared fixture keeps both stages apart: set, look at the
 * pending state, flush under the processing lock, look at the variables. Further tests build their
 * own host and element to see which change flags a nested set carries. The last one checks that
 * variables handed out by the element keep their address and value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DispatcherTestElement.h"

namespace {

using DSP::kDSPSide;
using DSP::kUISide;
using DSP::ParamChangeFlags;
using DSPTest::DispatcherTestElement;

// Gain (float, [0, 1]), Bypass (bool), Mode (enum, [0, 3]); the host is busy, so UI-side sets wait
// in the mailbox until the test flushes it.
struct Fixture {
    Fixture()
    {
        host.busy = true;
        // Indices 0 to 2 are declared before registration is finished, so 3 is the first index
        // beyond the parameters.
        element.AddFloatParamWithHandler(0, "Gain", {0, 1}, 0.5f, &gain, gains.Callback());
        element.AddBoolParam(1, "Bypass", false, &bypass);
        element.AddEnumParam(2, "Mode", {0, 3}, 0, nullptr, &mode);
        element.FinishParamRegistration();
        // Drops whatever the log gathered during registration, so a test can compare it with
        // exactly the changes it caused.
        gains.values.clear();
    }
    void Flush()
    {
        // Commands are applied under the processing lock, as on a processing thread; the scope
        // frees it again before the test goes on.
        Atomic::CriticalSection::ScopedLock lock(host.GetProcessingLock());
        element.FlushCommands();
    }
    // Dereferences without a check, which holds only because index 0 is registered as a float in
    // the constructor.
    DispatchInfo<float>& GainRecord() { return *element.GetDispatchTable().GetRecord<float>(0); }

    // Declared before the element, which takes its address: the host is built first and destroyed
    // last.
    DSPTest::TestHost host;
    DispatcherTestElement element{&host};
    // The constructor body binds these by address after their initializers ran, so the zeros here
    // cannot overwrite the registered defaults: gain reads 0.5 once the fixture stands.
    float gain = 0.0f;
    bool bypass = false;
    unsigned mode = 0;
    DSPTest::ChangeLog<float> gains;
};

TEST(ParamAccessTest, SetsReachOnlyAParameterOfTheirKind)
{
    Fixture f;
    struct Case {
        const char* what;
        unsigned side;
        unsigned index;
        float expectedGain;
        bool expectedBypass;
        unsigned expectedMode;
    };
    // Each case sets 1 (or true) through one typed operation.
    const Case cases[] = {
        {"float at a float", kDSPSide, 0, 1.0f, false, 0}, {"float at a bool", kDSPSide, 1, 0.5f, false, 0},
        {"float beyond", kDSPSide, 3, 0.5f, false, 0},     {"bool at a bool", kDSPSide, 1, 0.5f, true, 0},
        {"bool at an enum", kDSPSide, 2, 0.5f, false, 0},  {"enum at an enum", kDSPSide, 2, 0.5f, false, 1},
        {"enum at a float", kDSPSide, 0, 0.5f, false, 0},  {"enum far beyond", kDSPSide, 1000, 0.5f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts all three parameters back first, so a case that must do nothing is compared with
        // 0.5, false and 0 and not with leftovers of the case before.
        f.element.SetFloatParamValue(kDSPSide, 0, 0.5f);
        f.element.SetBoolParamValue(kDSPSide, 1, false);
        f.element.SetEnumParamValue(kDSPSide, 2, 0);
        // The start of the case name picks the typed setter, so renaming a case can change what it
        // exercises; a name that begins with neither "float" nor "bool" goes to the enum setter.
        const std::string what = c.what;
        if (what.rfind("float", 0) == 0)
            f.element.SetFloatParamValue(c.side, c.index, 1.0f);
        else if (what.rfind("bool", 0) == 0)
            f.element.SetBoolParamValue(c.side, c.index, true);
        else
            f.element.SetEnumParamValue(c.side, c.index, 1);
        // All three variables are compared every time, so a set that lands on a wrong parameter
        // shows up too.
        EXPECT_EQ(f.gain, c.expectedGain);
        EXPECT_EQ(f.bypass, c.expectedBypass);
        EXPECT_EQ(f.mode, c.expectedMode);
    }
}

TEST(ParamAccessTest, AUISideSetIsClampedAndDeliveredOnce)
{
    Fixture f;
    f.element.SetFloatParamValue(kUISide, 0, 3.0f);
    // 3.0 is cut to the top of [0, 1] in the UI copy, while the DSP variable keeps its default
    // until the flush.
    EXPECT_EQ(f.GainRecord().GetUIValue(), 1.0f);
    EXPECT_EQ(f.gain, 0.5f);
    EXPECT_TRUE(f.element.HasPendingUpdate(0));
    // Clamps to 1.0 again, which the UI copy already holds, so no second command is posted and the
    // count stays at 1.
    f.element.SetFloatParamValue(kUISide, 0, 3.0f);
    EXPECT_EQ(f.GainRecord().GetPendingUpdates(), 1);
    f.Flush();
    EXPECT_EQ(f.gain, 1.0f);
    EXPECT_EQ(f.gains.values, std::vector<float>{1.0f});
    EXPECT_FALSE(f.element.HasPendingUpdate(0));
    EXPECT_EQ(f.GainRecord().GetLastDSPFlags(), (ParamChangeFlags{0, 1}));
}

TEST(ParamAccessTest, DirectDeliveryPostsTheValueUnclampedWithoutListenersOrNotes)
{
    Fixture f;
    int listened = 0;
    f.element.GetDispatchTable().AddSetListener<float>(0, [&](unsigned, float, ParamChangeFlags) { ++listened; });
    f.host.gestures.clear();
    // 2.5 lies outside [0, 1] and 9 outside [0, 3]. The UI copy shows the raw 2.5, and only the
    // flush brings the values down to 1.0 and 3.
    f.element.SetFloatParamFromUI(0, 2.5f);
    f.element.SetEnumParamFromUI(2, 9);
    f.element.SetFloatParamFromUI(1, 1.0f);  // a bool parameter: nothing
    f.element.SetEnumParamFromUI(7, 1);      // beyond: nothing
    EXPECT_EQ(f.GainRecord().GetUIValue(), 2.5f);
    EXPECT_TRUE(f.element.HasPendingUpdate(0));
    EXPECT_TRUE(f.element.HasPendingUpdate(2));
    EXPECT_FALSE(f.element.HasPendingUpdate(1));
    EXPECT_EQ(listened, 0);
    EXPECT_TRUE(f.host.gestures.empty());
    f.Flush();
    // The command's DSP-side set clamps as every set does.
    EXPECT_EQ(f.gain, 1.0f);
    EXPECT_EQ(f.mode, 3u);
    EXPECT_FALSE(f.element.HasPendingUpdate(0));
}

TEST(ParamAccessTest, PendingUpdatesKeepTheUICopyUntilTheyAreDone)
{
    Fixture f;
    // Raises the count without posting anything, which stands in for an edit still under way.
    f.element.AddPendingUpdate(0);
    f.element.SetFloatParamValue(kDSPSide, 0, 0.25f);
    f.element.DispatchParamChanges();
    EXPECT_EQ(f.GainRecord().GetUIValue(), 0.5f);
    EXPECT_EQ(f.element.paramsChanged.back(), false);
    // With the count back at zero the next pull may overwrite the UI copy, and it reports a
    // change.
    f.element.RemovePendingUpdate(0);
    EXPECT_FALSE(f.element.HasPendingUpdate(0));
    f.element.DispatchParamChanges();
    EXPECT_EQ(f.GainRecord().GetUIValue(), 0.25f);
    EXPECT_EQ(f.element.paramsChanged.back(), true);

    // Indices beyond the parameters are ignored.
    f.element.AddPendingUpdate(3);
    f.element.RemovePendingUpdate(3);
    EXPECT_FALSE(f.element.HasPendingUpdate(3));
}

TEST(ParamAccessTest, ASetInsideACallbackCarriesTheFlagsThatTriggeredIt)
{
    DSPTest::TestHost host;
    DispatcherTestElement element{&host};
    float source = 0.0f, derived = 0.0f;
    // The callback names no flags for its nested set, so those recorded on "Derived" must come
    // from the set that triggered it.
    element.AddFloatParamWithHandler(0, "Source", {0, 1}, 0, &source,
                                     [&](float value) { element.SetFloatParamValue(kDSPSide, 1, value / 2); });
    element.AddFloatParam(1, "Derived", {0, 1}, 0, &derived);
    element.FinishParamRegistration();

    struct Case {
        ParamChangeFlags flags;
        float value;
    };
    // Each value differs from the one before, so every case is a real change that runs the
    // callback; 0.5 gives a derived 0.25.
    const Case cases[] = {{{1, 0}, 0.5f}, {{0, 0}, 0.25f}, {{1, 1}, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.hostOrigin * 10 + c.flags.originSide);
        element.GetDispatchTable().SetValue(0, kDSPSide, c.value, c.flags);
        EXPECT_EQ(derived, c.value / 2);
        EXPECT_EQ(element.GetDispatchTable().GetRecord<float>(1)->GetLastDSPFlags(), c.flags);
        // An override left behind would give later, unrelated sets the wrong flags.
        EXPECT_FALSE(element.FlagsOverride(kDSPSide).has_value());
    }
    // Outside any callback a set carries the side's default flags.
    element.SetFloatParamValue(kDSPSide, 1, 0.125f);
    EXPECT_EQ(element.GetDispatchTable().GetRecord<float>(1)->GetLastDSPFlags(), (ParamChangeFlags{0, 0}));
}

TEST(ParamAccessTest, AUIDeliveryOverridePostsWithTheFlagsOfTheEdit)
{
    DSPTest::TestHost host;
    host.busy = true;
    DispatcherTestElement element{&host};
    float low = 0.0f, high = 0.0f;
    // One edit of "Low" delivers both parameters in the element's own way.
    element.AddFloatParamFn(0, "Low", {0, 1}, 0, &low, {}, [&](float value) {
        element.SetFloatParamFromUI(0, value);
        element.SetFloatParamFromUI(1, value * 2);
    });
    element.AddFloatParam(1, "High", {0, 2}, 0, &high);
    element.FinishParamRegistration();

    // Low becomes 0.5 and High 0.5 * 2 = 1.0. High's command carries {1, 1} although the caller
    // never touched High.
    element.GetDispatchTable().SetValue(0, kUISide, 0.5f, ParamChangeFlags{1, 1});
    EXPECT_FALSE(element.FlagsOverride(kUISide).has_value());
    EXPECT_EQ(element.GetDispatchTable().GetRecord<float>(1)->GetUIValue(), 1.0f);
    {
        Atomic::CriticalSection::ScopedLock lock(host.GetProcessingLock());
        element.FlushCommands();
    }
    EXPECT_EQ(low, 0.5f);
    EXPECT_EQ(high, 1.0f);
    EXPECT_EQ(element.GetDispatchTable().GetRecord<float>(1)->GetLastDSPFlags(), (ParamChangeFlags{1, 1}));
}

TEST(ParamAccessTest, KeptVariablesStayWhereTheyWereHandedOut)
{
    DSPTest::TestHost host;
    DispatcherTestElement element{&host};
    float* firstFloat = element.NewFloatVariable();
    bool* firstBool = element.NewBoolVariable();
    unsigned* firstUnsigned = element.NewUnsignedVariable();
    EXPECT_EQ(*firstFloat, 0.0f);
    EXPECT_FALSE(*firstBool);
    EXPECT_EQ(*firstUnsigned, 0u);
    *firstFloat = 1.5f;
    *firstBool = true;
    *firstUnsigned = 9;
    std::vector<float*> floats;
    // Creates enough further variables that storage which moved while growing would no longer keep
    // the first three at their addresses.
    for (int i = 0; i < 5000; ++i) {
        floats.push_back(element.NewFloatVariable());
        element.NewBoolVariable();
        element.NewUnsignedVariable();
    }
    EXPECT_EQ(*firstFloat, 1.5f);
    EXPECT_TRUE(*firstBool);
    EXPECT_EQ(*firstUnsigned, 9u);
    EXPECT_NE(floats.front(), floats.back());
    EXPECT_EQ(*floats.back(), 0.0f);
}

}  // namespace
