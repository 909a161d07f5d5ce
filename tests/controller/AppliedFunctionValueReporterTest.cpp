#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "controller/AppliedFunctionValueReporter.h"
#include "controller/ParamTypes.h"
#include "controller/PropertyBinder.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "controller/ValueReporter.h"

namespace {

using Controller::ValueReporter;
using Controller::ValueReporter_detail::AppliedFunctionValueReporter;

// A source whose value and whose signal argument can be set apart, to tell which one is read.
class ManualReporter : public ValueReporter<int> {
public:
    explicit ManualReporter(int value) : ValueReporter<int>("Manual"), value_(value) {}
    Signal<int&>& GetSignal() override { return changed_; }
    int GetValue() const override { return value_; }

    void Set(int value) { value_ = value; }
    void EmitWith(int argument)
    {
        int carried = argument;
        changed_.Emit(carried);
    }

private:
    int value_;
    Signal<int&> changed_;
};

struct Tens {
    int operator()(int value) const { return value / 10; }
};

using Derived = AppliedFunctionValueReporter<Tens, ValueReporter<int>>;

TEST(AppliedFunctionValueReporterTest, FollowsTheSourceAndReportsOnlyNewResults)
{
    ManualReporter source(15);
    Derived derived(Tens{}, source);
    EXPECT_EQ(derived.GetValue(), 1) << "computed when made";
    EXPECT_EQ(derived.GetName(), String("ValueReporter"));

    Trackable tracker;
    std::vector<int> emitted;
    derived.GetSignal().Connect(tracker, [&](int& value) { emitted.push_back(value); });

    struct Step {
        int sourceValue;
        int signalArgument;
        int expectedResult;
        bool expectEmission;
    };
    const Step steps[] = {
        {19, 19, 1, false},                      // same result: nothing to report
        {23, 23, 2, true},   {47, 23, 4, true},  // a stale argument: the current value counts
        {48, 999, 4, false},                     // an argument that would change the result is not read either
        {2, 2, 0, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sourceValue);
        const std::size_t before = emitted.size();
        source.Set(step.sourceValue);
        source.EmitWith(step.signalArgument);
        EXPECT_EQ(derived.GetValue(), step.expectedResult);
        EXPECT_EQ(emitted.size() - before, step.expectEmission ? 1u : 0u);
        if (step.expectEmission) {
            EXPECT_EQ(emitted.back(), step.expectedResult);
        }
    }
}

TEST(AppliedFunctionValueReporterTest, KeepsItsLastResultWhenTheSourceDiesFirst)
{
    auto source = std::make_unique<ManualReporter>(30);
    Derived derived(Tens{}, *source);
    source->Set(50);
    source->EmitWith(50);
    ASSERT_TRUE(derived.IsSourceAlive());
    source.reset();
    EXPECT_FALSE(derived.IsSourceAlive());
    EXPECT_EQ(derived.GetValue(), 5);
}

TEST(AppliedFunctionValueReporterTest, DyingFirstEndsBothConnections)
{
    ManualReporter source(30);
    int calls = 0;
    auto counting = [&calls](int value) {
        ++calls;
        return value;
    };
    {
        AppliedFunctionValueReporter<decltype(counting), ValueReporter<int>> derived(counting, source);
        EXPECT_EQ(calls, 1);
    }
    source.Set(40);
    source.EmitWith(40);
    EXPECT_EQ(calls, 1) << "a destroyed reporter is never called again";
}

TEST(AppliedFunctionValueReporterTest, FollowsAParameter)
{
    Controller::FloatParamMemory gain(0.25f, value_range<float>(0.0f, 1.0f));
    auto percent = [](float value) { return static_cast<int>(value * 100.0f + 0.5f); };
    AppliedFunctionValueReporter<decltype(percent), ValueReporter<float>> derived(percent, gain);
    EXPECT_EQ(derived.GetValue(), 25);
    gain.SetValue(2.0f);  // clamped by the parameter before anything is reported
    EXPECT_EQ(derived.GetValue(), 100);
}

}  // namespace

namespace {

TEST(PropertyBinderTest, BindsOnlyReportersOfThePropertysType)
{
    Controller::FloatParamMemory gain(0.5f, value_range<float>(0.0f, 1.0f));
    Controller::EnumParamMemory choice(2u, value_range<unsigned int>(0u, 3u));
    Controller::KVCObject plain;
    ManualReporter manual(7);

    struct Case {
        const char* label;
        boost::any found;
        bool binds;
    };
    const Case cases[] = {
        {"empty", boost::any(), false},
        {"reporter of another type", boost::any(static_cast<Controller::KVCObject*>(&gain)), false},
        {"unsigned reporter for an int", boost::any(static_cast<Controller::KVCObject*>(&choice)), false},
        {"object that is no reporter", boost::any(&plain), false},
        {"null object", boost::any(static_cast<Controller::KVCObject*>(nullptr)), false},
        {"null reporter", boost::any(static_cast<ValueReporter<int>*>(nullptr)), false},
        {"reporter as a key-value object", boost::any(static_cast<Controller::KVCObject*>(&manual)), true},
        {"exactly a reporter of the type", boost::any(static_cast<ValueReporter<int>*>(&manual)), true},
        {"a pointer to the reporter's own class", boost::any(&manual), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Util::PropertyHolder holder;
        holder.AddIntProperty("Width", "Int", 0);
        EXPECT_EQ(Util::PropertyBinder::CanBind<int>(c.found), c.binds);
        const std::unique_ptr<Object> binder = Util::PropertyBinder::Bind<int>(c.found, holder, "Width");
        EXPECT_EQ(binder != nullptr, c.binds);
        EXPECT_EQ(holder.GetIntProperty("Width"), c.binds ? 7 : 0);
    }
}

TEST(PropertyBinderTest, SetsThePropertyOnEveryReportAndStaysAtItsOwnConstant)
{
    ManualReporter source(7);
    Util::PropertyHolder holder;
    holder.AddIntProperty("Width", "Int", 0);
    Trackable tracker;
    int emissions = 0;
    holder.GetPropertyChangedSignal("Width").Connect(tracker, [&] { ++emissions; });

    std::unique_ptr<Object> made =
        Util::PropertyBinder::Bind<int>(boost::any(static_cast<ValueReporter<int>*>(&source)), holder, "Width");
    auto* binder = dynamic_cast<ValueReporter<int>*>(made.get());
    ASSERT_NE(binder, nullptr);
    int own = 0;
    binder->GetSignal().Connect(tracker, [&](int&) { ++own; });
    EXPECT_EQ(emissions, 1);
    source.EmitWith(7);
    EXPECT_EQ(emissions, 2) << "the same value is set and announced again";
    source.Set(9);
    source.EmitWith(9);
    EXPECT_EQ(holder.GetIntProperty("Width"), 9);
    EXPECT_EQ(binder->GetValue(), Util::PropertyBinder::kBinderResult);
    EXPECT_EQ(own, 0);
    EXPECT_FALSE(holder.FindProperty("Width")->second.followsBaseValue) << "a bound property is set by code";

    made.reset();
    source.Set(11);
    source.EmitWith(11);
    EXPECT_EQ(holder.GetIntProperty("Width"), 9) << "the binding ended with its reporter";
}

TEST(PropertyBinderTest, ABoundClassListAppliesItsClasses)
{
    class ClassSource : public ValueReporter<Util::PropertyHolder::ClassList> {
    public:
        ClassSource() : ValueReporter("Classes") {}
        Signal<Util::PropertyHolder::ClassList&>& GetSignal() override { return changed; }
        Util::PropertyHolder::ClassList GetValue() const override { return value; }
        Signal<Util::PropertyHolder::ClassList&> changed;
        Util::PropertyHolder::ClassList value{String("A")};
    } source;
    Util::PropertySerializer serializer;
    serializer.RegisterType<int>(
        "Int", [](const int& v) { return String::Number(static_cast<int32_t>(v)); },
        [](const String& t) { return t.ToInt() ? checked_value<int>(*t.ToInt()) : checked_value<int>(); });
    auto sheet = std::make_shared<Util::StyleSheet>();
    sheet->AddPropertiesFromJSONString("{ \"Classes\": [] }", &serializer);
    sheet->SetClassProperty("A", "Width", "Int", "5");
    Util::PropertyHolder holder;
    holder.SetStyleSheet(sheet);
    holder.AddIntProperty("Width", "Int", 0);

    const auto made = Util::PropertyBinder::Bind<Util::PropertyHolder::ClassList>(
        boost::any(static_cast<Controller::KVCObject*>(&source)), holder, "Class");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(holder.GetClassList(), std::vector<String>{"A"});
    EXPECT_EQ(holder.GetIntProperty("Width"), 5) << "the bound list's classes were applied";
}

}  // namespace
