#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controller/ParamTypes.h"

namespace {

using Controller::BoolParam;
using Controller::EnumParam;
using Controller::FloatParam;
using Controller::FloatParamMemory;
using Controller::ParamMemoryStorage;

using Log = std::vector<std::string>;

// A memory storage that notes when it is asked to store and when its own signal fires (its logger
// is its signal's first slot, ahead of the parameter's forwarding).
class RecordingStorage : public ParamMemoryStorage<float> {
public:
    RecordingStorage(float initial, Log& log) : ParamMemoryStorage(initial), log_(log)
    {
        GetSignal().Connect(
            tracker_, [this](float& v) { log_.push_back("storage signal " + std::to_string(static_cast<int>(v))); });
    }
    void Set(float value) override
    {
        log_.push_back("store " + std::to_string(static_cast<int>(value)));
        ParamMemoryStorage::Set(value);
    }

private:
    Log& log_;
    Trackable tracker_;
};

// A float parameter whose hooks, filter pass and signals all write into one log.
class RecordingParam : public FloatParam {
public:
    explicit RecordingParam(float initial, value_range<float> range = {0, 100})
        : FloatParam(std::make_unique<RecordingStorage>(initial, log))
    {
        SetRange(range);
        AddValueFilter([this](float& v) {
            log.push_back(std::isnan(v) ? std::string("filter nan") : "filter " + std::to_string(static_cast<int>(v)));
            return true;
        });
        GetSignal().Connect(tracker,
                            [this](float& v) { log.push_back("param signal " + std::to_string(static_cast<int>(v))); });
    }

    Log log;
    Trackable tracker;

protected:
    void OnBeginChange() override { log.push_back("begin"); }
    void OnEndChange() override { log.push_back("end"); }
};

TEST(ParamTest, SetValueRunsHooksFiltersStoreAndSignalsInOrder)
{
    struct Case {
        const char* name;
        float value;
        Log expected;
    };
    const Case cases[] = {
        {"a changed value", 40, {"begin", "filter 40", "store 40", "storage signal 40", "param signal 40", "end"}},
        // The range clamp runs before the filters added later, and listeners see the clamped value.
        {"above the range", 150, {"begin", "filter 100", "store 100", "storage signal 100", "param signal 100", "end"}},
        {"below the range", -5, {"begin", "filter 0", "store 0", "storage signal 0", "param signal 0", "end"}},
        // An equal value still opens and closes the change, but nobody hears of it.
        {"the current value", 10, {"begin", "filter 10", "store 10", "end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingParam param(10);
        param.SetValue(c.value);
        EXPECT_EQ(param.log, c.expected);
        EXPECT_FALSE(param.IsChanging());
    }
}

TEST(ParamTest, NaNLeavesTheValueAloneAndEmitsNothing)
{
    RecordingParam param(10);
    param.SetValue(NAN);
    param.SetValue(NAN);
    EXPECT_EQ(param.GetValue(), 10.0f);
    // Each set is still a complete change (the host sees begin and end), but nothing is stored anew.
    EXPECT_EQ(param.log, (Log{"begin", "filter 10", "store 10", "end", "begin", "filter 10", "store 10", "end"}));

    // A storage that already holds a NaN (read from outside) gives way to the default.
    struct Case {
        const char* name;
        std::optional<float> defaultValue;
        float expected;
    };
    for (const Case& c : {Case{"with a default", 3.0f, 3.0f}, Case{"without a default", std::nullopt, 0.0f}}) {
        SCOPED_TRACE(c.name);
        FloatParam stale(std::make_unique<ParamMemoryStorage<float>>(NAN));
        stale.SetRange({-10, 10});
        if (c.defaultValue)
            stale.SetDefault(*c.defaultValue);
        int emitted = 0;
        stale.GetSignal().Connect(stale, [&](float&) { ++emitted; });
        stale.SetValue(NAN);
        EXPECT_EQ(stale.GetValue(), c.expected);
        EXPECT_EQ(emitted, 1);
        stale.SetValue(NAN);
        EXPECT_EQ(emitted, 1);
    }
}

TEST(ParamTest, RangeClampCoversEmptyRangesAndEveryValueType)
{
    struct FloatCase {
        value_range<float> range;
        float value;
        float expected;
    };
    const FloatCase floats[] = {
        {{0, 100}, 150, 100},
        {{0, 100}, -5, 0},
        {{0, 100}, 100, 100},
        {{0, 100}, 0, 0},
        // A range never set ({1, 0}) sends everything below 1 to 1 and the rest to 0.
        {{1, 0}, 0.5f, 1},
        {{1, 0}, 5, 0},
        {{1, 0}, 1, 0},
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(testing::Message() << c.value << " in [" << c.range.minimum << ", " << c.range.maximum << "]");
        FloatParam param(std::make_unique<ParamMemoryStorage<float>>(42.0f));
        param.SetRange(c.range);
        param.SetValue(c.value);
        EXPECT_EQ(param.GetValue(), c.expected);
    }

    struct EnumCase {
        value_range<unsigned int> range;
        unsigned int value;
        unsigned int expected;
    };
    const EnumCase enums[] = {{{2, 4}, 9, 4}, {{2, 4}, 0, 2}, {{1, 0}, 0, 1}, {{1, 0}, 7, 0}};
    for (const auto& c : enums) {
        SCOPED_TRACE(testing::Message() << c.value << " in [" << c.range.minimum << ", " << c.range.maximum << "]");
        EnumParam param(std::make_unique<ParamMemoryStorage<unsigned int>>(42u));
        param.SetRange(c.range);
        param.SetValue(c.value);
        EXPECT_EQ(param.GetValue(), c.expected);
    }

    float outside = 7;
    FloatParam param(std::make_unique<ParamMemoryStorage<float>>(0.0f));
    param.SetRange({0, 1});
    EXPECT_FALSE(param.ClampToRange(outside));
    EXPECT_EQ(outside, 1.0f);
}

TEST(ParamTest, SettingARangeNeverReclampsButAlwaysAnnouncesIt)
{
    FloatParamMemory param(80, {0, 100});
    std::vector<value_range<float>> announced;
    param.GetRangeSignal().Connect(param, [&](value_range<float>& r) { announced.push_back(r); });
    int valueChanges = 0;
    param.GetSignal().Connect(param, [&](float&) { ++valueChanges; });

    param.SetRange({0, 50});
    param.SetRange({0, 50});
    EXPECT_EQ(param.GetValue(), 80.0f);
    EXPECT_EQ(valueChanges, 0);
    EXPECT_EQ(announced.size(), 2u);

    param.SetValue(80);
    EXPECT_EQ(param.GetValue(), 50.0f);
    EXPECT_EQ(valueChanges, 1);
}

TEST(ParamTest, GestureSpansManySetsWithOneBeginAndOneEnd)
{
    RecordingParam param(0);
    {
        auto gesture = param.BeginChange();
        EXPECT_TRUE(param.IsChanging());
        param.SetValue(10);
        param.SetValue(20);
        auto shared = gesture;  // another share of the same token ends nothing
        shared.reset();
        EXPECT_TRUE(param.IsChanging());
    }
    EXPECT_FALSE(param.IsChanging());
    EXPECT_EQ(param.log, (Log{"begin", "filter 10", "store 10", "storage signal 10", "param signal 10", "filter 20",
                              "store 20", "storage signal 20", "param signal 20", "end"}));
}

TEST(ParamTest, TwoTokensAreNotCountedAndTheFirstReleaseEnds)
{
    RecordingParam param(0);
    auto first = param.BeginChange();
    auto second = param.BeginChange();
    first.reset();
    EXPECT_FALSE(param.IsChanging());
    second.reset();
    EXPECT_EQ(param.log, (Log{"begin", "begin", "end", "end"}));
}

TEST(ParamTest, TokenOutlivingItsParamTouchesNothing)
{
    auto param = std::make_unique<RecordingParam>(0);
    auto gesture = param->BeginChange();
    EXPECT_TRUE(gesture->IsActive());
    param.reset();
    EXPECT_FALSE(gesture->IsActive());
    EXPECT_EQ(gesture->GetParam(), nullptr);
    gesture.reset();  // must not call into the destroyed parameter (the sanitizer build checks it)
}

TEST(ParamTest, SetFromAValueSlotSkipsHooksAndLaterSlotsSeeTheInnerValue)
{
    RecordingParam param(0);
    std::vector<float> seenByLaterSlot;
    // Connected after the recording slot, before this one: reacts to 40 by setting 60.
    param.GetSignal().Connect(param.tracker, [&](float& v) {
        if (v == 40)
            param.SetValue(60);
    });
    param.GetSignal().Connect(param.tracker, [&](float& v) { seenByLaterSlot.push_back(v); });

    param.SetValue(40);
    EXPECT_EQ(param.GetValue(), 60.0f);
    // The storage holds 60 at once, so the rest of the running pass already sees it; the inner
    // change is delivered after that pass.
    EXPECT_EQ(seenByLaterSlot, (std::vector<float>{60, 60}));
    EXPECT_EQ(param.log, (Log{"begin", "filter 40", "store 40", "storage signal 40", "param signal 40", "filter 60",
                              "store 60", "storage signal 60", "param signal 60", "end"}));
}

TEST(ParamTest, BrokenFilterRaisesButClosesTheChange)
{
    RecordingParam param(0);
    param.AddValueFilter(Controller::Param<float>::ValueFilter());
    EXPECT_THROW(param.SetValue(5), boost::bad_function_call);
    EXPECT_FALSE(param.IsChanging());
    EXPECT_EQ(param.GetValue(), 0.0f);
    EXPECT_EQ(param.log, (Log{"begin", "filter 5", "end"}));
}

TEST(ParamTest, DefaultIsPlainStateAndResetIsAnOrdinarySet)
{
    FloatParamMemory param(5, {0, 10});
    std::vector<float> defaults;
    param.GetDefaultSignal().Connect(param, [&](float d) { defaults.push_back(d); });
    param.SetDefault(20);
    param.SetDefault(20);
    EXPECT_EQ(defaults, (std::vector<float>{20, 20}));
    EXPECT_EQ(param.GetValue(), 5.0f);

    param.ResetToDefault();  // the default is clamped like any value
    EXPECT_EQ(param.GetValue(), 10.0f);

    // Parameters that never got a default reset to the type's zero.
    FloatParam plainFloat(std::make_unique<ParamMemoryStorage<float>>(3.0f));
    plainFloat.SetRange({-5, 5});
    plainFloat.ResetToDefault();
    EXPECT_FALSE(plainFloat.HasDefault());
    EXPECT_EQ(plainFloat.GetValue(), 0.0f);

    BoolParam plainBool(std::make_unique<ParamMemoryStorage<bool>>(true));
    plainBool.ResetToDefault();
    EXPECT_FALSE(plainBool.GetValue());

    Controller::StringParam plainText(std::make_unique<ParamMemoryStorage<String>>(String("x")));
    plainText.ResetToDefault();
    EXPECT_TRUE(plainText.GetValue().IsNull());
}

TEST(ParamTest, DestructionAnnouncesBeforeTheObjectPartGoesAndFreesTheStorage)
{
    struct Probe : ParamMemoryStorage<float> {
        explicit Probe(bool& destroyed) : ParamMemoryStorage(0), destroyed_(destroyed) {}
        ~Probe() override { destroyed_ = true; }
        bool& destroyed_;
    };
    bool storageGone = false;
    bool storageGoneWhenAnnounced = false;
    bool announced = false;
    auto* param = new FloatParam(std::make_unique<Probe>(storageGone));
    // Tracked by the parameter itself: still live while the destroyed signal fires.
    param->GetDestroyedSignal().Connect(*param, [&] {
        announced = true;
        storageGoneWhenAnnounced = storageGone;
    });
    delete param;
    EXPECT_TRUE(announced);
    EXPECT_TRUE(storageGoneWhenAnnounced);
}

TEST(ParamTest, ParamWithoutStorageIgnoresStoresAndReadsZero)
{
    FloatParam param(nullptr);
    param.SetRange({0, 10});
    param.SetValue(4);
    EXPECT_EQ(param.GetValue(), 0.0f);
    EXPECT_TRUE(param.GetElementBinding().empty());
}

}  // namespace
