/*
 * Pins down how the in-memory parameters behave: which sets raise the change signal, what a new
 * parameter holds, how enum values map to names and how a text parameter works without a range. A
 * parameter wraps a storage; the tests either build the storage themselves or use the Memory
 * variants, which also bring a range and a default. A set is clamped to the range where there is
 * one, then compared with the stored value, and the signal fires when the two differ.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "controller/ParamTypes.h"

namespace {

using namespace Controller;

template <typename T>
int CountEmissions(ParamMemoryStorage<T>& storage, T value)
{
    // The handler writes to a local by reference, so the connection must end with this call. That
    // matters because one storage is passed in several times below.
    Trackable tracker;
    int count = 0;
    storage.GetSignal().Connect(tracker, [&](T&) { ++count; });
    storage.Set(value);
    return count;
}

TEST(ParamTypesTest, MemoryStorageEmitsOnlyForADifferentValue)
{
    struct FloatCase {
        float stored;
        float value;
        int emissions;
    };
    // Negative zero compares equal to zero, so setting it counts as no change, while NaN compares
    // unequal even to itself.
    const FloatCase floats[] = {
        {1.0f, 2.0f, 1},
        {1.0f, 1.0f, 0},
        {0.0f, -0.0f, 0},
        // Unordered values always differ, so a storage holding NaN reports every set.
        {NAN, NAN, 1},
        {1.0f, NAN, 1},
        {NAN, 1.0f, 1},
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(testing::Message() << c.stored << " <- " << c.value);
        ParamMemoryStorage<float> storage(c.stored);
        EXPECT_EQ(CountEmissions(storage, c.value), c.emissions);
    }

    ParamMemoryStorage<float> zero(0.0f);
    zero.Set(-0.0f);
    // An equality check could not tell 0.0 from -0.0, so the sign bit is read. It shows that an
    // equal value is dropped rather than stored silently.
    EXPECT_FALSE(std::signbit(zero.Get())) << "the stored zero keeps its sign";

    // The braces matter: with round brackets around String() this line would declare a function.
    ParamMemoryStorage<String> nullText{String()};
    EXPECT_EQ(CountEmissions(nullText, String("")), 0) << "a null text equals an empty one";
    EXPECT_EQ(CountEmissions(nullText, String("a")), 1);
    ParamMemoryStorage<unsigned int> number(3u);
    EXPECT_EQ(CountEmissions(number, 3u), 0);
    EXPECT_EQ(CountEmissions(number, 4u), 1);
}

TEST(ParamTypesTest, MemoryParamsStartWithTheirRangeAndDefault)
{
    BoolParamMemory on(true);
    EXPECT_TRUE(on.GetValue());
    EXPECT_TRUE(on.GetDefault());
    EXPECT_TRUE(on.HasDefault());
    EXPECT_EQ(on.GetRange(), value_range<bool>(false, true));
    int emitted = 0;
    // The parameter acts as its own tracker, so the connection needs no separate object.
    on.GetSignal().Connect(on, [&](bool&) { ++emitted; });
    on.SetValue(false);
    on.ResetToDefault();
    EXPECT_TRUE(on.GetValue());
    // Two changes are counted: true to false by the set, then false back to true by the reset.
    EXPECT_EQ(emitted, 2);

    // The initial value is kept even outside the range; the next set clamps.
    FloatParamMemory outside(40.0f, {4, 32}, "dB");
    EXPECT_EQ(outside.GetValue(), 40.0f);
    EXPECT_EQ(outside.GetUnits(), "dB");
    FloatParamMemory gain(8.0f, {4, 32});
    // Left-out units read as an empty text, not as a null one.
    EXPECT_FALSE(gain.GetUnits().IsNull());
    EXPECT_TRUE(gain.GetUnits().IsEmpty());
    EXPECT_FALSE(gain.MinimumIsMinusInfinity());
    int gainChanges = 0;
    gain.GetSignal().Connect(gain, [&](float&) { ++gainChanges; });
    // 2 is clamped to the minimum 4, so the value moves from 8 to 4 and the signal fires. The
    // following set of 4 finds an equal value, which leaves the count at one.
    gain.SetValue(2.0f);
    gain.SetValue(4.0f);
    EXPECT_EQ(gain.GetValue(), 4.0f);
    EXPECT_EQ(gainChanges, 1);

    // A parameter put directly on a storage gets neither a range nor a default; the Memory
    // variants supply both.
    FloatParam bare(std::make_unique<ParamMemoryStorage<float>>(0.0f));
    EXPECT_TRUE(bare.GetRange().IsEmpty());
    EXPECT_FALSE(bare.HasDefault());
}

TEST(ParamTypesTest, EnumNamesAreCountedFromTheRangeMinimum)
{
    const std::vector<String> abc{"A", "B", "C"};
    struct Case {
        const char* name;
        std::shared_ptr<EnumParam> param;
        value_range<unsigned int> range;
        std::vector<std::pair<unsigned int, String>> names;  // a null String means "no name"
    };
    // Names apply only when the range has as many values as there are names. The range 2 to 4
    // holds three values for three names, so 4 is the third and gives "C". The range 0 to 4 holds
    // five, so no value gets a name. The range {1, 0} has its minimum above its maximum and is
    // therefore empty.
    const Case cases[] = {
        {"from names",
         std::make_shared<EnumParamMemory>(0u, abc),
         {0, 2},
         {{0, "A"}, {1, "B"}, {2, "C"}, {3, String()}}},
        {"no names", std::make_shared<EnumParamMemory>(0u, std::vector<String>{}), {1, 0}, {{0, String()}}},
        {"range that fits the names",
         std::make_shared<EnumParamMemory>(2u, value_range<unsigned int>{2, 4}, abc),
         {2, 4},
         {{1, String()}, {2, "A"}, {4, "C"}, {5, String()}}},
        {"range that does not fit",
         std::make_shared<EnumParamMemory>(0u, value_range<unsigned int>{0, 4}, abc),
         {0, 4},
         {{0, String()}, {1, String()}}},
        {"range only", std::make_shared<EnumParamMemory>(1u, value_range<unsigned int>{0, 3}), {0, 3}, {{1, String()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.param->GetRange(), c.range);
        for (const auto& [value, name] : c.names) {
            SCOPED_TRACE(value);
            const String answer = c.param->GetValueName(value);
            // Null is compared separately because a null text equals an empty one, so the next
            // check alone would accept "" where no name is expected.
            EXPECT_EQ(answer.IsNull(), name.IsNull());
            EXPECT_EQ(answer, name);
        }
    }

    // A plain enumeration names values by their decimal text.
    EnumParam plain(std::make_unique<ParamMemoryStorage<unsigned int>>(0u));
    EXPECT_EQ(plain.GetValueName(7), "7");

    // Without names the range is empty: 0 goes to 1 and everything else to 0.
    EnumParamMemory empty(0u, std::vector<String>{});
    // The empty range is {1, 0}: 0 lies below the minimum 1 and becomes 1, while 5 lies above the
    // maximum 0 and becomes 0.
    empty.SetValue(0);
    EXPECT_EQ(empty.GetValue(), 1u);
    empty.SetValue(5);
    EXPECT_EQ(empty.GetValue(), 0u);
}

TEST(ParamTypesTest, StringParamHasNoRangeAndTreatsNullAsEmpty)
{
    StringParam text(std::make_unique<ParamMemoryStorage<String>>(String()));
    int emitted = 0;
    text.GetSignal().Connect(text, [&](String&) { ++emitted; });
    // Null to "" is no change, so the first emission comes with the long text, which must also
    // arrive uncut.
    text.SetValue(String(""));
    EXPECT_EQ(emitted, 0);
    text.SetValue(String("a very long text that no range could clamp"));
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(text.GetValue(), "a very long text that no range could clamp");
}

}  // namespace
