/*
 * Checks the answers a plugin definition works out for itself, first on a small test class and
 * then on the product's real definition. The small class supplies only an editor size and two host
 * arrays, and the tests read what the base class derives from them. The last test builds the
 * product's definition directly and compares it with fixed texts and numbers, so a change to the
 * product's version or settings path must be made here too.
 */
#include <gtest/gtest.h>

#include <optional>

#include "plugin/PluginDefinitionImpl.h"
#include "tests/support/TestDefinition.h"

namespace {

// A product that answers only what it must.
class MinimalDefinition : public PluginTest::TestDefinition {
public:
    MinimalDefinition() : TestDefinition(7) {}
    int32_t GetDefaultEditorWidth() const override { return 640; }
    int32_t GetDefaultEditorHeight() const override { return 480; }
    std::array<int32_t, 3> GetHostIntegers() const override { return {first, 0, 0}; }
    std::array<bool, 4> GetHostOptionFlags() const override { return {true, second, false, false}; }

    // The second test writes this between two reads, so an answer cached at the first read would
    // fail at the second.
    int32_t first = 0;
    bool second = false;
};

TEST(PluginDefinitionTest, WithoutLimitsTheEditorKeepsItsDefaultSize)
{
    const MinimalDefinition definition;
    // With no limits given, the smallest and the largest width are both the default 640, which
    // leaves no range to resize in.
    EXPECT_EQ(definition.GetMinEditorWidth(), std::optional<int32_t>(640));
    EXPECT_EQ(definition.GetMaxEditorWidth(), std::optional<int32_t>(640));
    EXPECT_EQ(definition.GetMinEditorHeight(), std::optional<int32_t>(480));
    EXPECT_EQ(definition.GetMaxEditorHeight(), std::optional<int32_t>(480));
    EXPECT_EQ(definition.GetAlternativeEditorWidth(), 640);
    EXPECT_EQ(definition.GetAlternativeEditorHeight(), 480);
}

TEST(PluginDefinitionTest, DerivedAnswersFollowTheirSources)
{
    MinimalDefinition definition;
    EXPECT_TRUE(definition.IsFirstHostIntegerZero());
    EXPECT_FALSE(definition.GetHostDerivedFlag());
    definition.first = 3;
    definition.second = true;
    EXPECT_FALSE(definition.IsFirstHostIntegerZero());
    EXPECT_TRUE(definition.GetHostDerivedFlag());
}

TEST(PluginDefinitionTest, TheProductNamesItsSettingsAndHasNoReWireDevice)
{
    const PluginDefinitionImpl definition;
    EXPECT_EQ(String("SOFTWARE/%1/%2").Arg(definition.GetCompanyName()).Arg(definition.GetProductCode()),
              "SOFTWARE/Tavrion/PELLUXZYQK");
    EXPECT_TRUE(definition.GetSettingsKeyOverride().IsNull());
    EXPECT_TRUE(definition.GetSharedSettingsName().IsNull());
    EXPECT_EQ(String("v%1.%2").Arg(definition.GetVersionText()).Arg(definition.GetBuildNumber()), "v2.0.0.46");
    EXPECT_EQ(definition.GetReWireChannelCount(), 0);
    EXPECT_TRUE(definition.GetReWireDeviceName().IsEmpty());
    EXPECT_TRUE(definition.GetReWireDeviceSignature().IsEmpty());
    EXPECT_EQ(definition.GetReWireInfoValue(), 2);
    EXPECT_EQ(definition.GetHelpPath(), "Pellux%209/HTML%20Help/en/");
    // This key is written with backslashes, unlike the path joined with forward slashes above.
    EXPECT_EQ(definition.GetAnalyticsSettingsKey().key, "SOFTWARE\\Tavrion\\PelluxImager2\\Analytics");
    EXPECT_TRUE(definition.GetAnalyticsSettingsKey().separate);
    EXPECT_EQ(definition.GetIdleTimerInterval(), 100);
}

}  // namespace
