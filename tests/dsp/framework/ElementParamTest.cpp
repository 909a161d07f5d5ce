#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "dsp/framework/ElementParamVisitor.h"
#include "tests/support/ParamTestElement.h"

namespace {

using DSP::kDSPSide;
using DSP::kUISide;

const char* const kCrossoverNames[] = {"Analog", "Digital", "Hybrid"};

DSP::ElementParamInfo InfoOfKind(int kind)
{
    DSP::ElementParamInfo info;
    info.kind = kind;
    return info;
}

// An element with parameters of every type, one of them kept in the registry.
struct Fixture {
    DSPTest::TestHost host;
    float width = 100.0f;
    float fps = 30.0f;
    bool bypass = false;
    unsigned int crossover = 0;
    DSPTest::ParamTestElement element{&host};

    Fixture()
    {
        element.AddFloat("Width", &width, {0, 200}, 100);
        element.AddFloat("Global FPS", &fps, {5, 60}, 30, InfoOfKind(1));
        element.AddBool("Bypass", &bypass, false);
        element.AddEnum("Crossover", &crossover, {0, 2}, 0, kCrossoverNames);
    }

    // A UI-side change that has reached the DSP side (the idle host runs it at once).
    template <typename T>
    void Set(const char* name, T value)
    {
        boost::apply_visitor(
            [&](auto& handle) {
                if constexpr (std::is_same_v<decltype(handle.GetValue(0)), T>)
                    handle.SetValue(kUISide, value, {0, 1});
                else
                    FAIL() << "wrong type for " << name;
            },
            element.GetParams().at(name));
    }
};

void ExpectDefaultInfo(const DSP::ElementParamInfo& info)
{
    EXPECT_EQ(info.kind, 0);
    EXPECT_TRUE(info.text.IsNull());
    EXPECT_FALSE(info.flag);
    EXPECT_EQ(info.code, 25);
    EXPECT_EQ(info.attachment, nullptr);
}

TEST(ElementParamTest, UnknownNameGivesAnEmptyFloatHandle)
{
    Fixture f;
    const DSP::ElementParamVariant found = f.element.FindParam("Nothing");
    ASSERT_EQ(found.which(), 0);
    const auto& handle = boost::get<DSP::ElementParam<float>>(found);
    EXPECT_TRUE(handle.IsEmpty());
    ExpectDefaultInfo(handle.GetInfo());
    EXPECT_EQ(f.element.FindParamConst("Nothing").which(), 0);

    // An element without a registry has no parameters and no controllers.
    DSPTest::PlainElement plain(&f.host);
    EXPECT_TRUE(plain.GetParams().empty());
    EXPECT_EQ(plain.FindParam("Width").which(), 0);
    EXPECT_EQ(plain.GetBoolController("Bypass"), nullptr);
    EXPECT_EQ(plain.GetParamValue(kUISide, "Width"), DSP::ElementParamValue(0.0f));
}

TEST(ElementParamTest, EveryHandleTypeHasItsOwnDefaultInfo)
{
    const DSP::ElementParam<float> noFloat;
    const DSP::ElementParam<bool> noBool;
    const DSP::ElementParamEnum noEnum;
    ExpectDefaultInfo(noFloat.GetInfo());
    ExpectDefaultInfo(noBool.GetInfo());
    ExpectDefaultInfo(noEnum.GetInfo());
    EXPECT_NE(static_cast<const void*>(&noFloat.GetInfo()), static_cast<const void*>(&noBool.GetInfo()));
    EXPECT_NE(static_cast<const void*>(&noBool.GetInfo()), static_cast<const void*>(&noEnum.GetInfo()));
    EXPECT_EQ(&noFloat.GetInfo(), &DSP::ElementParam<float>().GetInfo()) << "made once";
    EXPECT_TRUE(noEnum.GetValueName(0).IsNull());
    EXPECT_EQ(noBool.GetRange(), value_range<bool>(true, false));
    EXPECT_EQ(noFloat.GetRange(), value_range<float>(1, 0));
}

TEST(ElementParamTest, FoundHandlesShareTheParameter)
{
    Fixture f;
    struct Case {
        const char* name;
        int which;
    };
    const Case cases[] = {{"Width", 0}, {"Global FPS", 0}, {"Bypass", 1}, {"Crossover", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.element.FindParam(c.name).which(), c.which);
    }

    const DSP::ElementParamVariant first = f.element.FindParam("Crossover");
    const DSP::ElementParamEnum copy = boost::get<DSP::ElementParamEnum>(first);
    const auto& original = boost::get<DSP::ElementParamEnum>(f.element.GetParams().at("Crossover"));
    EXPECT_EQ(copy.GetImpl(), original.GetImpl());
    EXPECT_EQ(copy.GetValueNames(), original.GetValueNames());
    EXPECT_EQ(copy.GetValueName(1), "Digital");
    EXPECT_EQ(boost::get<DSP::ElementParam<float>>(f.element.FindParam("Global FPS")).GetInfo().kind, 1);
}

TEST(ElementParamTest, TypedValueQueriesAnswerZeroForOtherTypes)
{
    Fixture f;
    f.host.busy = true;  // UI-side sets stay queued
    f.Set("Width", 150.0f);
    f.Set("Crossover", 2u);
    f.Set("Bypass", true);
    struct Case {
        const char* name;
        unsigned int side;
        float asFloat;
        bool asBool;
        unsigned int asEnum;
    };
    const Case cases[] = {
        {"Width", kUISide, 150, false, 0}, {"Width", kDSPSide, 100, false, 0},  {"Bypass", kUISide, 0, true, 0},
        {"Bypass", kDSPSide, 0, false, 0}, {"Crossover", kUISide, 0, false, 2}, {"Crossover", kDSPSide, 0, false, 0},
        {"Nothing", kUISide, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " side " + std::to_string(c.side));
        EXPECT_EQ(f.element.GetFloatValue(c.side, c.name), c.asFloat);
        EXPECT_EQ(f.element.GetBoolValue(c.side, c.name), c.asBool);
        EXPECT_EQ(f.element.GetEnumValue(c.side, c.name), c.asEnum);
    }
    EXPECT_EQ(f.element.GetParamValue(kUISide, "Crossover").GetKind(), DSP::kUnsignedParamKind);
}

TEST(ElementParamTest, ControllersByNameComeFromTheControllerSet)
{
    Fixture f;
    EXPECT_NE(f.element.GetBoolController("Bypass"), nullptr);
    EXPECT_EQ(f.element.GetBoolController("Bypass"), f.element.GetControllerSet().GetBoolController("Bypass"));
    EXPECT_NE(f.element.GetEnumController("Crossover"), nullptr);
    EXPECT_EQ(f.element.GetEnumController("Width"), nullptr);
    EXPECT_EQ(f.element.GetBoolController("Nothing"), nullptr);
}

// Writes down the visits.
class RecordingVisitor : public DSP::Element::ParamVisitor {
public:
    std::vector<std::string> visits;
    void VisitFloat(const String& name, DSP::ElementParam<float>&) override { Note("float", name); }
    void VisitBool(const String& name, DSP::ElementParam<bool>&) override { Note("bool", name); }
    void VisitEnum(const String& name, DSP::ElementParamEnum&) override { Note("enum", name); }

private:
    void Note(const char* type, const String& name) { visits.push_back(std::string(type) + " " + name.CString()); }
};

TEST(ElementParamTest, VisitsEveryParameterInNameOrderByType)
{
    Fixture f;
    RecordingVisitor visitor;
    f.element.VisitParams(visitor);
    EXPECT_EQ(visitor.visits,
              (std::vector<std::string>{"bool Bypass", "enum Crossover", "float Global FPS", "float Width"}));
}

TEST(ElementParamTest, ChangedParamsAreTheSavedOnesOffTheirDefaults)
{
    struct Maps {
        std::map<String, float> floats{{"Other", 1.0f}};
        std::map<String, bool> bools;
        std::map<String, String> texts;
    };

    {
        SCOPED_TRACE("all at their defaults");
        Fixture f;
        Maps maps;
        f.element.GetChangedParams(maps.floats, maps.bools, maps.texts);
        EXPECT_EQ(maps.floats, (std::map<String, float>{{"Other", 1.0f}}));
        EXPECT_TRUE(maps.bools.empty());
        EXPECT_TRUE(maps.texts.empty());
    }
    {
        SCOPED_TRACE("every type moved; the registry-kept one is never entered");
        Fixture f;
        f.Set("Width", 150.0f);
        f.Set("Global FPS", 60.0f);
        f.Set("Bypass", true);
        f.Set("Crossover", 2u);
        Maps maps;
        maps.texts["Crossover"] = "stale";
        f.element.GetChangedParams(maps.floats, maps.bools, maps.texts);
        EXPECT_EQ(maps.floats, (std::map<String, float>{{"Other", 1.0f}, {"Width", 150.0f}}));
        EXPECT_EQ(maps.bools, (std::map<String, bool>{{"Bypass", true}}));
        EXPECT_EQ(maps.texts, (std::map<String, String>{{"Crossover", "Hybrid"}}));
    }
    {
        SCOPED_TRACE("a NaN differs from everything; an enumeration without names gives a null text");
        DSPTest::TestHost host;
        float broken = NAN;
        unsigned int plain = 3;
        DSPTest::ParamTestElement element{&host};
        element.AddFloat("Broken", &broken, {0, 1}, 0);
        element.AddEnum("Plain", &plain, {0, 5}, 0, nullptr);
        Maps maps;
        element.GetChangedParams(maps.floats, maps.bools, maps.texts);
        ASSERT_EQ(maps.floats.count("Broken"), 1u);
        EXPECT_TRUE(std::isnan(maps.floats["Broken"]));
        ASSERT_EQ(maps.texts.count("Plain"), 1u);
        EXPECT_TRUE(maps.texts["Plain"].IsNull());
    }
}

}  // namespace
