#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "dsp/framework/ElementDispatcherParam.h"
#include "tests/support/DispatcherTestElement.h"

namespace {

using DSP::kDSPSide;
using DSP::kUISide;
using DSPTest::DispatcherTestElement;
using Strings = std::vector<std::string>;

constexpr const char* kModes[] = {"Analog", "Digital", "Hybrid"};

// A host that notes what elements reserve, and says it is initializing so that they may.
class ReservingHost : public DSPTest::TestHost {
public:
    std::vector<uint32_t> reservations;
    void ReserveProcessingMemory(uint32_t bytes) override { reservations.push_back(bytes); }
};

struct Fixture {
    DSPTest::TestHost host;
    DispatcherTestElement element{&host};
    float gain = -1.0f;
    float width = -1.0f;
    bool bypass = true;
    unsigned mode = 7;
};

TEST(ElementDispatcherTest, DeclarationsBecomeParametersAtTheirIndices)
{
    Fixture f;
    f.element.AddFloatParam(0, "Gain", {-24, 24}, 0, &f.gain);
    f.element.AddBoolParam(1, "Bypass", false, &f.bypass);
    f.element.AddEnumParam(2, "Mode", {0, 2}, 1, kModes, &f.mode);
    // The default is written at once, before registration.
    EXPECT_EQ(f.gain, 0.0f);
    EXPECT_FALSE(f.bypass);
    EXPECT_EQ(f.mode, 1u);
    // While declaring nothing is registered yet.
    EXPECT_EQ(f.element.GetNumParams(), 0u);
    EXPECT_EQ(f.element.GetParamIndex("Gain"), DSP::ElementDispatcher::kNoParamIndex);
    f.element.FinishParamRegistration();

    EXPECT_TRUE(f.element.diagnostics.empty());
    EXPECT_EQ(f.element.GetNumParams(), 3u);
    struct Case {
        const char* name;
        unsigned index;
        int which;
    };
    const Case cases[] = {{"Gain", 0, 0}, {"Bypass", 1, 1}, {"Mode", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.element.GetParamIndex(c.name), c.index);
        EXPECT_EQ(f.element.GetParamName(c.index), c.name);
        EXPECT_EQ(f.element.FindParam(c.name).which(), c.which);
    }
    EXPECT_TRUE(f.element.GetParamName(3).IsNull());
    EXPECT_EQ(f.element.GetParamIndex("gain"), DSP::ElementDispatcher::kNoParamIndex);
    EXPECT_EQ(f.element.GetParamIndex("Nothing"), DSP::ElementDispatcher::kNoParamIndex);
    EXPECT_EQ(boost::get<DSP::ElementParamEnum>(f.element.FindParam("Mode")).GetValueName(2), "Hybrid");
    EXPECT_EQ(DSP::GetElementFloatParamRange(f.element, "Gain"), value_range<float>(-24, 24));
}

TEST(ElementDispatcherTest, GapsAndMisplacedIndicesAreReportedAndRegistrationGoesOn)
{
    Fixture f;
    DispatcherTestElement target{&f.host, "Target"};
    float followed = 0.0f;
    target.AddFloatParam(0, "Followed", {0, 1}, 0, &followed);
    target.FinishParamRegistration();

    float a = 0, b = 0, d = 0;
    f.element.AddFloatParam(0, "A", {0, 1}, 0, &a);
    f.element.AddFloatParam(1, "B", {0, 1}, 0, &b);
    f.element.AddFloatParam(3, "D", {0, 1}, 0.5f, &d).AddFloatHandler(&target, 0);
    f.element.FinishParamRegistration();

    EXPECT_EQ(f.element.diagnostics,
              (Strings{"Parameter index 2 has not been registered",
                       "Parameter registration for parameter index 3 returned in the wrong index: 2"}));
    // Usable by name at the position it got, but its link never ran.
    EXPECT_EQ(f.element.GetParamIndex("D"), 2u);
    EXPECT_EQ(f.element.GetParamName(3), "D");
    f.element.SetFloatParamValue(kDSPSide, 2, 0.75f);
    EXPECT_EQ(d, 0.75f);
    EXPECT_EQ(followed, 0.0f);
}

TEST(ElementDispatcherTest, ASecondDeclarationOfANameFails)
{
    struct Case {
        const char* kind;
        Strings expected;
    };
    const Case cases[] = {
        {"float",
         {"Parameter \"Twice\" has already been registered",
          "Parameter registration for parameter index 1 failed. Was there already a parameter with the same ID?"}},
        {"bool",
         {"Parameter \"Twice\" has already been registered",
          "Parameter registration for parameter index 1 failed. Was there already a parameter with the same ID?"}},
        // Enumerations fail without the first text.
        {"enum",
         {"Parameter registration for parameter index 1 failed. Was there already a parameter with the same ID?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Fixture f;
        const std::string kind = c.kind;
        if (kind == "float") {
            f.element.AddFloatParam(0, "Twice", {0, 1}, 0, &f.gain);
            f.element.AddFloatParam(1, "Twice", {0, 1}, 0, &f.width);
        } else if (kind == "bool") {
            bool other = false;
            f.element.AddBoolParam(0, "Twice", false, &f.bypass);
            f.element.AddBoolParam(1, "Twice", false, &other);
        } else {
            unsigned other = 0;
            f.element.AddEnumParam(0, "Twice", {0, 2}, 0, kModes, &f.mode);
            f.element.AddEnumParam(1, "Twice", {0, 2}, 0, kModes, &other);
        }
        f.element.FinishParamRegistration();
        EXPECT_EQ(f.element.diagnostics, c.expected);
        EXPECT_EQ(f.element.GetNumParams(), 1u);
        EXPECT_EQ(f.element.GetParamIndex("Twice"), 0u);
        EXPECT_EQ(f.element.GetDispatchTable().GetSize(), 1u);
    }
}

TEST(ElementDispatcherTest, ARepeatedIndexReplacesTheDeclarationButKeepsItsHooks)
{
    Fixture f;
    DispatcherTestElement target{&f.host, "Target"};
    float followed = 0.0f;
    target.AddFloatParam(0, "Followed", {0, 1}, 0, &followed);
    target.FinishParamRegistration();

    float first = 0.0f, second = 0.0f;
    f.element.AddFloatParam(0, "First", {0, 1}, 0.25f, &first).AddFloatHandler(&target, 0).SetAttribute(1);
    f.element.AddFloatParam(0, "Second", {0, 1}, 0.5f, &second);
    f.element.FinishParamRegistration();

    EXPECT_TRUE(f.element.diagnostics.empty());
    EXPECT_EQ(f.element.GetNumParams(), 1u);
    EXPECT_EQ(f.element.GetParamIndex("Second"), 0u);
    EXPECT_EQ(f.element.GetParamInfo("Second").kind, 1);
    // The first declaration's link now follows the second parameter, from its initial value on.
    EXPECT_EQ(followed, 0.5f);
    f.element.SetFloatParamValue(kDSPSide, 0, 0.875f);
    EXPECT_EQ(followed, 0.875f);
}

TEST(ElementDispatcherTest, RegistrationAppliesInitialValuesOnceAndASecondFinishChangesNothing)
{
    Fixture f;
    DSPTest::ChangeLog<float> log;
    f.element.AddFloatParamWithHandler(0, "Gain", {-24, 24}, 3, &f.gain, log.Callback());
    f.element.FinishParamRegistration();
    EXPECT_EQ(log.values, std::vector<float>{3.0f});
    EXPECT_EQ(f.element.suspends, 1);
    EXPECT_EQ(f.element.resumes, 1);

    f.element.AddFloatParam(1, "Late", {0, 1}, 0, &f.width);
    f.element.FinishParamRegistration();
    EXPECT_EQ(log.values, std::vector<float>{3.0f});
    EXPECT_EQ(f.element.suspends, 1);
    EXPECT_EQ(f.element.GetNumParams(), 1u);
    EXPECT_EQ(f.element.GetParamIndex("Late"), DSP::ElementDispatcher::kNoParamIndex);
    EXPECT_TRUE(f.element.diagnostics.empty());
}

TEST(ElementDispatcherTest, AnElementWithoutParametersStillFinishesItsRegistration)
{
    ReservingHost host;
    DispatcherTestElement child{&host, "Child"};
    DispatcherTestElement parent{&host, "Parent"};
    child.FinishParamRegistration();
    child.suspends = 0;
    parent.AddChild(&child);
    parent.extraMemory = 4096;
    EXPECT_FALSE(parent.ReportsLatencyOnPath());
    child.paramsChanged.clear();
    host.reservations.clear();

    parent.FinishParamRegistration();
    EXPECT_EQ(parent.GetNumParams(), 0u);
    EXPECT_TRUE(parent.IsParamRegistrationFinished());
    EXPECT_EQ(parent.suspends, 1);
    EXPECT_EQ(parent.resumes, 1);
    EXPECT_EQ(child.suspends, 1);
    EXPECT_EQ(child.paramsChanged, std::vector<bool>{false});
    ASSERT_FALSE(host.reservations.empty());
    EXPECT_GE(host.reservations.back(), 4096u);
    EXPECT_TRUE(parent.ReportsLatencyOnPath());
}

TEST(ElementDispatcherTest, TheLatencyFlagFollowsTheConstructor)
{
    struct Case {
        const char* what;
        bool useSettings;
        bool settingsFlag;
        bool reportsAfter;
    };
    const Case cases[] = {
        {"counts", false, false, true}, {"settings off", true, false, false}, {"settings on", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DSPTest::TestHost host;
        DSP::ElementImpl::Settings settings;
        settings.reportsLatency = c.settingsFlag;
        DispatcherTestElement element =
            c.useSettings ? DispatcherTestElement(&host, "E", settings) : DispatcherTestElement(&host, "E");
        EXPECT_EQ(element.ReportsLatencyOnPath(), c.useSettings && c.settingsFlag);
        element.FinishParamRegistration();
        EXPECT_EQ(element.ReportsLatencyOnPath(), c.reportsAfter);
    }
}

TEST(ElementDispatcherTest, ParamInfoIsTheDeclarationsBeforeAndTheParametersAfterRegistration)
{
    Fixture f;
    f.element.AddFloatParam(0, "Global FPS", {5, 60}, 30, &f.gain).SetName2("fps").SetAttribute2(7);
    f.element.GetParamInfo("Global FPS").kind = 1;
    // An unknown name answers a default record; writing into it changes no parameter.
    f.element.GetParamInfo("Nothing").kind = 2;
    f.element.FinishParamRegistration();

    const auto& handle = boost::get<DSP::ElementParam<float>>(f.element.GetParams().at("Global FPS"));
    EXPECT_EQ(handle.GetInfo().kind, 1);
    EXPECT_EQ(handle.GetInfo().text, "fps");
    EXPECT_EQ(handle.GetInfo().code, 7);
    EXPECT_EQ(&f.element.GetParamInfo("Global FPS"), &handle.GetInfo());
    f.element.GetParamInfo("Global FPS").flag = true;
    EXPECT_TRUE(handle.GetInfo().flag);

    const DSP::ElementParamInfo& unknown = f.element.GetParamInfo("Nothing");
    EXPECT_EQ(unknown.kind, 0);
    EXPECT_TRUE(unknown.text.IsNull());
    EXPECT_FALSE(unknown.flag);
    EXPECT_EQ(unknown.code, 25);
}

TEST(ElementDispatcherTest, ByNameAccessHonoursTheKind)
{
    Fixture f;
    f.host.busy = true;  // UI-side sets stay queued
    f.element.AddFloatParam(0, "Gain", {-24, 24}, 0, &f.gain);
    f.element.AddBoolParam(1, "Bypass", false, &f.bypass);
    f.element.AddEnumParam(2, "Mode", {0, 2}, 0, kModes, &f.mode);
    f.element.FinishParamRegistration();

    struct Case {
        const char* name;
        unsigned side;
        DSP::ElementParamValue value;
        DSP::ElementParamValue expected;
    };
    const Case cases[] = {
        {"Gain", kUISide, 6.0f, 6.0f},    {"Gain", kDSPSide, -3.0f, -3.0f}, {"Gain", kUISide, true, 6.0f},
        {"Gain", kUISide, 100.0f, 24.0f}, {"Bypass", kDSPSide, true, true}, {"Bypass", kDSPSide, 1u, true},
        {"Mode", kUISide, 2u, 2u},        {"Mode", kUISide, 1.0f, 2u},      {"Nothing", kUISide, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " side " + std::to_string(c.side));
        f.element.SetParamValue(c.side, c.name, c.value);
        EXPECT_EQ(f.element.GetParamValue(c.side, c.name), c.expected);
    }
    // By name a UI-side set carries {0, 1}: the host hears of it.
    EXPECT_NE(std::find(f.host.gestures.begin(), f.host.gestures.end(), "value Gain"), f.host.gestures.end());
}

class CountingControllerSet : public Controller::ControllerSet {
public:
    explicit CountingControllerSet(int& made) { ++made; }
    Controller::FloatParam* GetFloatController(const String&) override { return nullptr; }
    Controller::BoolParam* GetBoolController(const String&) override { return nullptr; }
    Controller::EnumParam* GetEnumController(const String&) override { return nullptr; }
};

TEST(ElementDispatcherTest, TheControllerSetIsMadeOnceAndNeverRecursively)
{
    Fixture f;
    f.element.AddFloatParam(0, "Gain", {-24, 24}, 0, &f.gain);
    f.element.FinishParamRegistration();
    Controller::ControllerSet& set = f.element.GetControllerSet();
    EXPECT_EQ(&f.element.GetControllerSet(), &set);
    Controller::FloatParam* gain = set.GetFloatController("Gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(set.GetFloatController("Gain"), gain);

    DispatcherTestElement custom{&f.host, "Custom"};
    int made = 0;
    bool recurse = true;
    custom.makeControllerSet = [&]() -> std::unique_ptr<Controller::ControllerSet> {
        if (recurse)
            custom.GetControllerSet();
        return std::make_unique<CountingControllerSet>(made);
    };
    custom.FinishParamRegistration();
    try {
        custom.GetControllerSet();
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(),
                     "Calling ElementDispatcher::GetControllerSet() recursively. Make sure your custom controller "
                     "set's constructor does not call through to GetControllerSet()!");
    }
    EXPECT_EQ(made, 0);
    // A failed creation leaves the element able to make its set later.
    recurse = false;
    Controller::ControllerSet& second = custom.GetControllerSet();
    EXPECT_EQ(&custom.GetControllerSet(), &second);
    EXPECT_EQ(made, 1);
}

TEST(ElementDispatcherTest, DestroyingAnElementWithLiveControllersIsClean)
{
    DSPTest::TestHost host;
    auto element = std::make_unique<DispatcherTestElement>(&host);
    float gain = 0.0f;
    element->AddFloatParam(0, "Gain", {0, 1}, 0, &gain);
    element->FinishParamRegistration();
    Controller::FloatParam* controller = element->GetControllerSet().GetFloatController("Gain");
    ASSERT_NE(controller, nullptr);
    // The controller set goes last, after the records whose signals its controllers follow; the
    // sanitizer build checks that nothing freed is touched on the way.
    element.reset();
}

class MemberCallbackElement : public DSP::ElementDispatcher {
public:
    explicit MemberCallbackElement(DSP::ElementHost* host) : DSP::ElementDispatcher(host, "Members", 44100.0f, 1)
    {
        AddFloatParam<MemberCallbackElement>(0, "Gain", {0, 1}, 0.5f, &gain, &MemberCallbackElement::OnGain);
        AddBoolParam<MemberCallbackElement>(1, "Bypass", false, &bypass, nullptr, &MemberCallbackElement::Deliver);
        FinishParamRegistration();
    }
    float gain = 0.0f;
    bool bypass = false;
    std::vector<float> gains;
    std::vector<bool> delivered;

private:
    void OnGain(float value) { gains.push_back(value); }
    void Deliver(bool value) { delivered.push_back(value); }
};

TEST(ElementDispatcherTest, MemberCallbacksAreBoundToTheElement)
{
    DSPTest::TestHost host;
    MemberCallbackElement element{&host};
    EXPECT_EQ(element.gains, std::vector<float>{0.5f});
    element.SetFloatParamValue(kDSPSide, 0, 0.25f);
    EXPECT_EQ(element.gains, (std::vector<float>{0.5f, 0.25f}));
    // The UI delivery override replaces the command: the DSP side stays until the element acts.
    element.SetBoolParamValue(kUISide, 1, true);
    EXPECT_EQ(element.delivered, std::vector<bool>{true});
    EXPECT_FALSE(element.bypass);
    EXPECT_FALSE(element.HasPendingUpdate(1));
}

}  // namespace
