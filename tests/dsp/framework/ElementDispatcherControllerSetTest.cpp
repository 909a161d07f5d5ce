#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/any.hpp>

#include "tests/support/AllocationCounter.h"
#include "tests/support/ParamTestElement.h"

namespace {

using DSP::kDSPSide;
using DSP::kUISide;

const char* const kLetters[] = {"A", "B", "C"};

struct Fixture {
    DSPTest::TestHost host;
    float amount = 50.0f;
    bool on = false;
    unsigned int letter = 1;
    unsigned int count = 0;
    DSPTest::ParamTestElement element{&host, "Imager"};
    Controller::ControllerSet& set = element.GetControllerSet();

    Fixture()
    {
        DSP::ElementParamInfo gain;
        gain.text = "dB";
        element.AddFloat("Amount", &amount, {0, 100}, 25, gain);
        element.AddBool("On", &on, true);
        element.AddEnum("Letter", &letter, {1, 3}, 2, kLetters);
        element.AddEnum("Count", &count, {0, 7}, 0, nullptr);
    }
};

TEST(ElementDispatcherControllerSetTest, AControllerIsMadeOnceAndKept)
{
    Fixture f;
    Controller::FloatParam* first = f.set.GetFloatController("Amount");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(f.set.GetFloatController("Amount"), first);
    EXPECT_EQ(first->GetRange(), value_range<float>(0, 100));
    EXPECT_EQ(f.set.GetEnumController("Letter")->GetRange(), value_range<unsigned int>(1, 3));
    EXPECT_EQ(f.set.GetBoolController("On")->GetRange(), value_range<bool>(false, true));
}

TEST(ElementDispatcherControllerSetTest, WrongTypeOrNameGivesNullAndCachesNothing)
{
    Fixture f;
    struct Case {
        const char* what;
        bool found;
    };
    // Asked in this order, on one set: each answer depends on what the earlier ones cached.
    const std::vector<std::pair<Case, void* (*)(Controller::ControllerSet&)>> steps = {
        {{"bool of a float parameter", false},
         [](Controller::ControllerSet& s) -> void* { return s.GetBoolController("Amount"); }},
        {{"float of it after that", true},
         [](Controller::ControllerSet& s) -> void* { return s.GetFloatController("Amount"); }},
        {{"enum of the cached float", false},
         [](Controller::ControllerSet& s) -> void* { return s.GetEnumController("Amount"); }},
        {{"float of an enum parameter", false},
         [](Controller::ControllerSet& s) -> void* { return s.GetFloatController("Letter"); }},
        {{"an unknown name", false},
         [](Controller::ControllerSet& s) -> void* { return s.GetBoolController("Nothing"); }},
        {{"names compare by bytes", false},
         [](Controller::ControllerSet& s) -> void* { return s.GetFloatController("amount"); }},
    };
    for (const auto& [c, ask] : steps) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ask(f.set) != nullptr, c.found);
    }
}

TEST(ElementDispatcherControllerSetTest, EnumValueNamesByIndex)
{
    Fixture f;
    Controller::EnumParam* letter = f.set.GetEnumController("Letter");
    Controller::EnumParam* count = f.set.GetEnumController("Count");
    struct Case {
        unsigned int value;
        const char* name;
    };
    const Case cases[] = {{0, nullptr}, {1, "A"}, {2, "B"}, {3, "C"}, {4, nullptr}, {0xFFFFFFFFu, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const String name = letter->GetValueName(c.value);
        EXPECT_EQ(name.IsNull(), c.name == nullptr);
        if (c.name != nullptr) {
            EXPECT_EQ(name, c.name);
        }
        EXPECT_TRUE(count->GetValueName(c.value).IsNull()) << "declared without names";
    }
}

TEST(ElementDispatcherControllerSetTest, OutOfRangeSetReadsClampedAndSignalsOnce)
{
    Fixture f;
    f.host.busy = true;
    Controller::FloatParam* amount = f.set.GetFloatController("Amount");
    std::vector<float> seen;
    Trackable tracker;
    amount->GetSignal().Connect(tracker, [&](float& v) { seen.push_back(v); });

    amount->SetValue(150);
    EXPECT_EQ(amount->GetValue(), 100.0f);
    EXPECT_EQ(seen, (std::vector<float>{100}));
    EXPECT_EQ(f.host.gestures, (std::vector<std::string>{"begin Amount", "value Amount", "end Amount"}));

    // Side 1 is current at once, side 0 after the command ran on the processing side.
    auto& param = *boost::get<DSP::ElementParam<float>>(f.element.GetParams().at("Amount")).GetImpl();
    EXPECT_EQ(param.GetValue(kUISide), 100.0f);
    EXPECT_EQ(param.GetValue(kDSPSide), 50.0f);
    {
        Atomic::CriticalSection::ScopedLock lock(f.host.GetProcessingLock());
        f.element.FlushCommands();
    }
    EXPECT_EQ(param.GetValue(kDSPSide), 100.0f);
    EXPECT_EQ(seen.size(), 1u);
}

TEST(ElementDispatcherControllerSetTest, DSPSideChangesReachTheControllerAtTheNextPass)
{
    Fixture f;
    Controller::EnumParam* letter = f.set.GetEnumController("Letter");
    std::vector<unsigned int> seen;
    Trackable tracker;
    letter->GetSignal().Connect(tracker, [&](unsigned int& v) { seen.push_back(v); });

    f.element.GetRecord<unsigned int>(2).Set(kDSPSide, 3u, {0, 0});
    EXPECT_EQ(letter->GetValue(), 1u);
    EXPECT_TRUE(seen.empty());
    f.element.DispatchParamChanges();
    EXPECT_EQ(letter->GetValue(), 3u);
    EXPECT_EQ(seen, (std::vector<unsigned int>{3}));
}

TEST(ElementDispatcherControllerSetTest, BindingIsTheElementAndTheMapsName)
{
    Fixture f;
    for (const char* name : {"Amount", "Letter", "On"}) {
        SCOPED_TRACE(name);
        boost::any binding;
        if (auto* c = f.set.GetFloatController(name))
            binding = c->GetElementBinding();
        else if (auto* e = f.set.GetEnumController(name))
            binding = e->GetElementBinding();
        else
            binding = f.set.GetBoolController(name)->GetElementBinding();
        const auto* pair = boost::any_cast<std::pair<DSP::Element*, String>>(&binding);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->first, &f.element);
        EXPECT_EQ(pair->second, name);
        EXPECT_EQ(f.element.GetParams().count(pair->second), 1u);
    }
}

TEST(ElementDispatcherControllerSetTest, GesturesReachTheHostWithElementAndName)
{
    Fixture f;
    auto& param = *boost::get<DSP::ElementParam<bool>>(f.element.GetParams().at("On")).GetImpl();
    param.BeginGesture();
    EXPECT_EQ(f.host.notedElement, &f.element);
    f.host.notedElement = nullptr;
    param.EndGesture();
    EXPECT_EQ(f.host.notedElement, &f.element);
    EXPECT_EQ(f.host.gestures, (std::vector<std::string>{"begin On", "end On"}));
    EXPECT_EQ(param.GetElement(), &f.element);
}

}  // namespace
