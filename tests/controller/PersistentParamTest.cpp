/*
 * Checks parameters that stay in place while the parameter behind them, the backing, is swapped,
 * unbound or destroyed. Reads and sets go to the current backing, and its changes are announced
 * again by the persistent parameter. With no backing given, an own parameter takes over, made on
 * demand and kept for later. Most tests attach a Recorder after the setup, so that it holds only
 * what was announced from that point on, and then compare the lists it gathered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controller/PersistentParam.h"

namespace {

using namespace Controller;

// What a persistent parameter announced, in order.
template <typename T>
struct Recorder {
    Trackable tracker;
    std::vector<T> values;
    std::vector<value_range<T>> ranges;
    std::vector<T> defaults;

    template <typename P>
    explicit Recorder(P& param)
    {
        // The handlers write through this pointer, so a recorder has to stay where it was
        // constructed. Nothing announced before the construction is seen.
        param.GetSignal().Connect(tracker, [this](T& v) { values.push_back(v); });
        param.GetRangeSignal().Connect(tracker, [this](value_range<T>& r) { ranges.push_back(r); });
        param.GetDefaultSignal().Connect(tracker, [this](T d) { defaults.push_back(d); });
    }
};

// An element-side float parameter that notes its gesture hooks and tells its binding.
class HookedFloat : public FloatParamMemory {
public:
    HookedFloat(float initial, value_range<float> range) : FloatParamMemory(initial, range, "dB") {}

    std::vector<std::string> hooks;

    // This answer and the next differ from those of a plain float parameter, so a test can tell
    // that the persistent parameter asked its backing.
    boost::any GetElementBinding() const override { return boost::any(std::string("Gain Input")); }
    bool MinimumIsMinusInfinity() const override { return true; }

protected:
    // The hooks are logged in order, which shows both how often a gesture opens and whether it is
    // closed again.
    void OnBeginChange() override { hooks.push_back("begin"); }
    void OnEndChange() override { hooks.push_back("end"); }
};

TEST(PersistentParamTest, FloatFollowsItsBackingAndAnnouncesWhatChanged)
{
    PersistentFloatParam param;
    EXPECT_EQ(param.GetValue(), 0.0f);
    EXPECT_EQ(param.GetRange(), value_range<float>(0.0f, 1.0f));
    Recorder<float> seen(param);

    HookedFloat backing(0.5f, {0.0f, 10.0f});
    // The backing differs from the unbound state in value (0 against 0.5) and in range (0 to 1
    // against 0 to 10), so each signal fires exactly once.
    param.SetBackingParam(&backing);
    EXPECT_EQ(seen.values, std::vector<float>{0.5f});
    EXPECT_EQ(seen.ranges, (std::vector<value_range<float>>{{0.0f, 10.0f}}));
    EXPECT_EQ(param.GetUnits(), "dB");
    EXPECT_TRUE(param.MinimumIsMinusInfinity());
    EXPECT_EQ(boost::any_cast<std::string>(param.GetElementBinding()), "Gain Input");
    EXPECT_EQ(param.GetDefault(), 0.5f);

    // Changes made on the backing are announced again.
    backing.SetValue(3.0f);
    // 3 lies inside the new range too, so only the range is announced and the value list stays at
    // two entries.
    backing.SetRange({-10.0f, 10.0f});
    EXPECT_EQ(seen.values, (std::vector<float>{0.5f, 3.0f}));
    EXPECT_EQ(param.GetRange(), value_range<float>(-10.0f, 10.0f));
    EXPECT_EQ(seen.ranges.back(), value_range<float>(-10.0f, 10.0f));

    // A backing with the same value and range fires neither signal.
    HookedFloat twin(3.0f, {-10.0f, 10.0f});
    // The lists already hold earlier entries, so the checks below compare sizes with this point
    // instead of expecting empty lists.
    const std::size_t valuesBefore = seen.values.size(), rangesBefore = seen.ranges.size();
    param.SetBackingParam(&twin);
    EXPECT_EQ(seen.values.size(), valuesBefore);
    EXPECT_EQ(seen.ranges.size(), rangesBefore);

    // The left backing is no longer followed.
    backing.SetValue(1.0f);
    // The old backing now holds 1, but the parameter reads 3 from the twin, and no announcement
    // comes through from the old connection.
    EXPECT_EQ(seen.values.size(), valuesBefore);
    EXPECT_EQ(param.GetValue(), 3.0f);
}

TEST(PersistentParamTest, SettingGoesThroughTheBackingInsideOneGesture)
{
    HookedFloat backing(0.5f, {0.0f, 10.0f});
    PersistentFloatParam param(&backing);
    Recorder<float> seen(param);
    Trackable tracker;
    int backingChanges = 0;
    // Counting on the backing as well shows that one set is one change on both levels, with no
    // echo from the persistent parameter back to its backing.
    backing.GetSignal().Connect(tracker, [&](float&) { ++backingChanges; });

    // No gesture is open here, so the set opens and closes one of its own, which gives one begin
    // and one end. 20 is clamped to 10 before anything is announced, so listeners never see 20.
    param.SetValue(20.0f);
    EXPECT_EQ(backing.GetValue(), 10.0f) << "clamped to the backing's range";
    EXPECT_EQ(seen.values, std::vector<float>{10.0f});
    EXPECT_EQ(backingChanges, 1);
    EXPECT_EQ(backing.hooks, (std::vector<std::string>{"begin", "end"}));
    EXPECT_FALSE(backing.IsChanging());

    backing.hooks.clear();
    {
        // The returned object keeps the gesture open until the block ends. Both sets run inside it
        // and add no hooks of their own, so the end is logged only after the closing brace.
        const auto gesture = param.BeginChange();
        param.SetValue(1.0f);
        param.SetValue(2.0f);
        EXPECT_TRUE(backing.IsChanging());
        EXPECT_EQ(backing.hooks, std::vector<std::string>{"begin"});
    }
    EXPECT_EQ(backing.hooks, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(seen.values, (std::vector<float>{10.0f, 1.0f, 2.0f}));

    // The default is the backing's, and resetting sets the backing.
    param.ResetToDefault();
    // 0.5 is the value the backing was constructed with, which serves as its default.
    EXPECT_EQ(backing.GetValue(), 0.5f);
}

TEST(PersistentParamTest, EnumAndBoolForwardTheirOwnKindsOfAnswer)
{
    EnumParamMemory choices(2, {"A", "B", "C"});
    PersistentEnumParam choice(&choices);
    EXPECT_EQ(choice.GetValue(), 2u);
    EXPECT_EQ(choice.GetValueName(1), "B");
    EXPECT_EQ(choice.GetRange(), value_range<unsigned int>(0, 2));
    // 9 is clamped to the last index, 2.
    choice.SetValue(9);
    EXPECT_EQ(choices.GetValue(), 2u);

    // The bool range is the persistent parameter's own, taken from the first backing.
    BoolParamMemory on(true);
    PersistentBoolParam flag(&on);
    EXPECT_TRUE(flag.GetValue());
    EXPECT_TRUE(flag.GetDefault());
    EXPECT_EQ(flag.GetRange(), value_range<bool>(false, true));
    Recorder<bool> seen(flag);
    // Another backing with the same value fires no value signal, but the default is announced.
    BoolParamMemory alsoOn(true);
    flag.SetBackingParam(&alsoOn);
    EXPECT_TRUE(seen.values.empty());
    // A change of backing announces the default even when it equals the old one, unlike the value,
    // which is compared first.
    EXPECT_EQ(seen.defaults, std::vector<bool>{true});

    // Built from a value and names instead of a backing, the persistent parameter works on an own
    // parameter from the start.
    PersistentEnumParam own(1, {"X", "Y"});
    EXPECT_EQ(own.GetValue(), 1u);
    EXPECT_EQ(own.GetRange(), value_range<unsigned int>(0, 1));
    EXPECT_EQ(own.GetValueName(0), "X");
    PersistentBoolParam ownFlag(false);
    EXPECT_FALSE(ownFlag.GetValue());
    EXPECT_FALSE(ownFlag.GetDefault());
}

TEST(PersistentParamTest, UnbindingCopiesTheBackingIntoTheOwnParameterTheFirstTime)
{
    EnumParamMemory backing(0, {"A", "B", "C"});
    // The value is moved away from the default 0, so the checks below can tell that both were
    // carried over: 2 as the value and 0 as the default.
    backing.SetValue(2);
    PersistentEnumParam param(&backing);
    Recorder<unsigned int> seen(param);

    // A null backing means unbinding. The own parameter does not exist yet, so it is made now and
    // takes value, range, default and names from the backing being left.
    param.SetBackingParam(nullptr);
    ASSERT_NE(param.GetOwnParam(), nullptr);
    EXPECT_EQ(param.GetBackingParam(), param.GetOwnParam());
    EXPECT_EQ(param.GetValue(), 2u);
    EXPECT_EQ(param.GetRange(), value_range<unsigned int>(0, 2));
    EXPECT_EQ(param.GetDefault(), 0u);
    EXPECT_EQ(param.GetValueName(1), "B");
    EXPECT_TRUE(seen.values.empty()) << "the value shown did not change";
    // The range and the default are each announced once, although both are the same as before.
    EXPECT_EQ(seen.ranges.size(), 1u);
    EXPECT_EQ(seen.defaults.size(), 1u);

    // The float variant takes over the units as well.
    HookedFloat gain(0.25f, {0.0f, 1.0f});
    PersistentFloatParam level(&gain);
    Recorder<float> levelSeen(level);
    level.SetBackingParam(nullptr);
    EXPECT_EQ(level.GetValue(), 0.25f);
    EXPECT_EQ(level.GetRange(), value_range<float>(0.0f, 1.0f));
    EXPECT_EQ(level.GetUnits(), "dB");
    EXPECT_TRUE(levelSeen.values.empty());
}

TEST(PersistentParamTest, LaterUnbindingsReuseTheOwnParameter)
{
    // Float and enum keep the own parameter's older value, which is then shown and announced.
    HookedFloat first(0.25f, {0.0f, 1.0f});
    PersistentFloatParam level(&first);
    // Creates the own parameter with the value 0.25, which is what the second unbinding comes back
    // to.
    level.SetBackingParam(nullptr);
    HookedFloat second(0.75f, {0.0f, 1.0f});
    level.SetBackingParam(&second);
    Recorder<float> levelSeen(level);
    // The own parameter already exists, so nothing is copied from the second backing: the value
    // shown drops from 0.75 to 0.25, and that change is announced.
    level.SetBackingParam(nullptr);
    EXPECT_EQ(level.GetValue(), 0.25f);
    EXPECT_EQ(levelSeen.values, std::vector<float>{0.25f});

    EnumParamMemory choices(1, {"A", "B", "C"});
    PersistentEnumParam choice(&choices);
    choice.SetBackingParam(nullptr);
    EnumParamMemory others(2, {"A", "B", "C"});
    choice.SetBackingParam(&others);
    Recorder<unsigned int> choiceSeen(choice);
    // The own parameter still holds 1 from the first unbinding, so the value goes from 2 back to
    // 1.
    choice.SetBackingParam(nullptr);
    EXPECT_EQ(choice.GetValue(), 1u);
    EXPECT_EQ(choiceSeen.values, std::vector<unsigned int>{1u});

    // Bool copies the previous backing's value into its own parameter every time.
    BoolParamMemory on(true);
    PersistentBoolParam flag(false);
    flag.SetBackingParam(&on);
    Recorder<bool> flagSeen(flag);
    // The own parameter started as false but takes over true from the backing, so the value shown
    // stays the same and no signal fires.
    flag.SetBackingParam(nullptr);
    EXPECT_TRUE(flag.GetValue());
    EXPECT_TRUE(flagSeen.values.empty());
}

TEST(PersistentParamTest, DestroyedBackingFallsBackAndAnnouncesTheValueShown)
{
    {
        // Constructed without a backing, so the own parameter exists before the binding and still
        // holds 0.
        PersistentFloatParam param;
        Recorder<float> seen(param);
        {
            HookedFloat backing(0.0f, {0.0f, 10.0f});
            param.SetBackingParam(&backing);
            backing.SetValue(0.5f);
            // Drops the entries from the binding and the set, so only what the destruction
            // announces is left to check.
            seen.values.clear();
        }
        // An own parameter made before is reused with its own value.
        EXPECT_EQ(param.GetValue(), 0.0f);
        EXPECT_EQ(param.GetRange(), value_range<float>(0.0f, 1.0f));
        EXPECT_EQ(seen.values, std::vector<float>{0.0f});
    }
    {
        auto backing = std::make_unique<HookedFloat>(0.5f, value_range<float>(0.0f, 10.0f));
        PersistentFloatParam param(backing.get());
        // Built directly on a backing, it has made no own parameter yet, which is the precondition
        // of this case.
        ASSERT_EQ(param.GetOwnParam(), nullptr);
        Recorder<float> seen(param);
        // The backing goes away while still bound, without an unbinding first. That is why its 0.5
        // is lost here, while an unbinding would have copied it.
        backing.reset();
        // Nothing is left to copy from: a fresh own parameter with the plain defaults.
        EXPECT_EQ(param.GetValue(), 0.0f);
        EXPECT_EQ(param.GetRange(), value_range<float>(0.0f, 1.0f));
        EXPECT_EQ(seen.values, std::vector<float>{0.0f});
        param.SetValue(0.75f);
        EXPECT_EQ(param.GetValue(), 0.75f) << "the fallback is a working parameter";
    }
    {
        auto backing = std::make_unique<HookedFloat>(0.0f, value_range<float>(0.0f, 10.0f));
        PersistentFloatParam param(backing.get());
        Recorder<float> seen(param);
        backing.reset();
        // The plain default equals the value the backing had, so the fallback is not visible to
        // listeners.
        EXPECT_TRUE(seen.values.empty()) << "the value shown stayed 0.0";
    }
    {
        auto backing = std::make_unique<BoolParamMemory>(false);
        PersistentBoolParam param(backing.get());
        Recorder<bool> seen(param);
        backing.reset();
        // The plain default of a bool is true, so losing a backing that held false is a visible
        // change.
        EXPECT_TRUE(param.GetValue());
        EXPECT_EQ(seen.values, std::vector<bool>{true});
    }
    {
        auto backing = std::make_unique<EnumParamMemory>(2u, std::vector<String>{"A", "B", "C"});
        PersistentEnumParam param(backing.get());
        Recorder<unsigned int> seen(param);
        backing.reset();
        // The plain enum starts at 0, so the fallback from 2 is announced.
        EXPECT_EQ(param.GetValue(), 0u);
        EXPECT_EQ(seen.values, std::vector<unsigned int>{0u});
    }
}

TEST(PersistentParamTest, DestructionLeavesBackingAndListenersAlone)
{
    // Its own parameter is the backing: deleting it must not start a fallback.
    auto own = std::make_unique<PersistentEnumParam>(1u, std::vector<String>{"A", "B"});
    Recorder<unsigned int> seen(*own);
    // The recorder outlives the parameter, so a fallback started during the destruction would show
    // up in its lists.
    own.reset();
    EXPECT_TRUE(seen.ranges.empty());
    EXPECT_TRUE(seen.defaults.empty());

    // A backing that outlives it, mid-gesture: the gesture ends and later changes reach no one.
    HookedFloat backing(0.5f, {0.0f, 1.0f});
    auto param = std::make_unique<PersistentFloatParam>(&backing);
    // The handle is kept beyond the parameter on purpose: the destruction has to end the gesture
    // on the backing, and the handle must then report itself inactive.
    const auto gesture = param->BeginChange();
    param.reset();
    EXPECT_EQ(backing.hooks, (std::vector<std::string>{"begin", "end"}));
    // Connections left on the backing would now call into the destroyed parameter.
    backing.SetValue(0.25f);
    backing.SetRange({0.0f, 2.0f});
    EXPECT_FALSE(gesture->IsActive());
}

}  // namespace
