/*
 * Checks the parameter table of PelluxGlobal and how it shares values with its one child, the
 * GlobalBase element. A mirrored parameter set on the outer element must show up in the child on
 * the same side, and a bypass must also fire the child's signal. The auto gain settings are the
 * exception: they are read from the outer element through its own getters.
 */
#include <gtest/gtest.h>

#include "controller/Trackable.h"
#include "dsp/imager/PelluxGlobal.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::PelluxGlobal;

// The mirrored rows are not contiguous: the auto gain settings sit at 8 and 9, ahead of Global
// History Depth and Global Keyboard Support, which the child holds as well. The two list
// parameters start at 1, that is at "100" and "Minimal".
TEST(PelluxGlobal, MirrorsTheGlobalParametersAndAddsTheAutoGainSettings)
{
    DSPTest::TestHost host;
    PelluxGlobal element(&host, 48000.0f, 1);
    EXPECT_EQ(element.GetName(), String("Pellux Global Element"));
    MeterTest::ExpectParams(element, {
                                         {0, "Global Bypass", 1, 0, 1, 0, 0},
                                         {1, "Global Enable Low Latency Buffers", 1, 0, 1, 0, 1},
                                         {2, "Global Enable Tooltips", 1, 0, 1, 1, 1},
                                         {3, "Global Enable Meters", 1, 0, 1, 1, 1},
                                         {4, "Global Show Panel Inactive Overlay", 1, 0, 1, 1, 1},
                                         {5, "Global FPS", 0, 5, 60, 30, 1},
                                         {6, "Global Opacity", 0, 20, 100, 100, 1},
                                         {7, "Global Dirty Flag", 0, 0, 1, 0, 0},
                                         {8, "Global AutoGain Enable", 1, 0, 1, 0, 0},
                                         {9, "Global AutoGain Legacy Behavior", 1, 0, 1, 1, 1},
                                         {10, "Global History Depth", 2, 0, 3, 1, 1, {"50", "100", "500", "Unlimited"}},
                                         {11, "Global Keyboard Support", 2, 0, 2, 1, 1, {"None", "Minimal", "Full"}},
                                     });
    EXPECT_FALSE(element.IsAutoGainEnabled());
    EXPECT_TRUE(element.IsAutoGainLegacyBehavior());
}

TEST(PelluxGlobal, ItsFirstChildIsTheGlobalParametersElement)
{
    DSPTest::TestHost host;
    PelluxGlobal element(&host, 48000.0f, 1);
    ASSERT_EQ(element.GetNumChildren(), 1u);
    auto* child = dynamic_cast<DSP::GlobalBase::GlobalBase*>(element.GetChild(0));
    // Stops the test here if the cast fails, because the child is dereferenced below.
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child, &element.GetGlobalBase());
    EXPECT_EQ(child->GetName(), String("GlobalBase"));
    EXPECT_EQ(child->GetParent(), &element);
}

TEST(PelluxGlobal, MirroredChangesReachTheChildOnTheirSide)
{
    struct Case {
        const char* name;
        DSP::ElementParamValue value;
    };
    // The values differ from the defaults, so a lost write cannot pass unnoticed, and they lie
    // within the ranges, so clamping does not alter them: 12.5 is inside 5 to 60, and 3 and 2 are
    // the last entries of their lists.
    const Case cases[] = {
        {"Global Bypass", true},         {"Global Enable Low Latency Buffers", true},
        {"Global FPS", 12.5f},           {"Global History Depth", 3u},
        {"Global Keyboard Support", 2u},
    };
    for (unsigned side : {0u, 1u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " side " << side);
            DSPTest::TestHost host;
            PelluxGlobal element(&host, 48000.0f, 1);
            element.SetParamValue(side, c.name, c.value);
            EXPECT_EQ(element.GetParamValue(side, c.name), c.value);
            EXPECT_EQ(element.GetGlobalBase().GetParamValue(side, c.name), c.value);
        }
    }
}

TEST(PelluxGlobal, BypassOnTheProcessingSideReachesTheChildsSignal)
{
    DSPTest::TestHost host;
    PelluxGlobal element(&host, 48000.0f, 1);
    Trackable tracker;
    int changes = 0;
    element.GetGlobalBase().GetBypassChangedSignal().Connect(tracker, [&changes](bool) { ++changes; });
    element.SetBoolParamValue(0, element.GetParamIndex("Global Bypass"), true);
    // Exactly one call: mirroring must not announce the same change twice.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(element.GetGlobalBase().IsBypassed());
}

TEST(PelluxGlobal, OwnAutoGainSettingsStayOnThisElement)
{
    DSPTest::TestHost host;
    PelluxGlobal element(&host, 48000.0f, 1);
    // Both writes flip a default, off to on and on to off, so the getters below cannot pass by
    // returning their initial values.
    element.SetBoolParamValue(0, element.GetParamIndex("Global AutoGain Enable"), true);
    element.SetBoolParamValue(0, element.GetParamIndex("Global AutoGain Legacy Behavior"), false);
    EXPECT_TRUE(element.IsAutoGainEnabled());
    EXPECT_FALSE(element.IsAutoGainLegacyBehavior());
    // The child's own setting of that name is a separate parameter.
    EXPECT_FALSE(element.GetGlobalBase().GetBoolValue(0, "Global AutoGain Legacy Behavior"));
}

}  // namespace
