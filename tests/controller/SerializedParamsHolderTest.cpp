#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "controller/KeyValueCoding.h"
#include "controller/SerializedParamsHolder.h"
#include "tests/support/FakeRegistry.h"

namespace {

using namespace Controller;
using Util::Value;

template <typename T>
T* Published(KeyValueCoding& container, const String& keyPath)
{
    return KeyValueCoding::FindByKeyPath<T>(container, keyPath);
}

const std::vector<String> kScaleNames{"Linear", "Log", "Mel", "Bark"};

// One parameter of every kind, the registry-backed one over a fake registry.
struct Filled {
    std::shared_ptr<TestSupport::FakeRegistry> registry = std::make_shared<TestSupport::FakeRegistry>();
    std::shared_ptr<Util::ConfigFile> store = std::make_shared<Util::ConfigFile>("SOFTWARE/Tavrion", registry);
    Util::ConfigFile reader{"SOFTWARE/Tavrion", registry};
    FloatParamMemory height{370.0f, {370.0f, 850.0f}};
    SerializedParamsHolder holder{"GlobalState"};

    Filled()
    {
        holder.AddBoolParam("Flag", false);
        holder.AddFloatParam("PluginHeight", &height);
        holder.AddEnumParam("Panel", 0, {"A", "B", "C"});
        holder.AddConfigFileEnumParam("FreqScaleType", 2, {0, 3}, kScaleNames, store);
        holder.AddStringParam("Plugin Name", "Imager");
    }
};

TEST(SerializedParamsHolderTest, SavesEveryKindAsItsValueAndLoadsItBack)
{
    Filled source;
    Published<BoolParam>(source.holder, "Flag")->SetValue(true);
    source.height.SetValue(500.0f);
    Published<EnumParam>(source.holder, "Panel")->SetValue(2);
    Published<EnumParam>(source.holder, "FreqScaleType")->SetValue(1);
    Published<Param<String>>(source.holder, "Plugin Name")->SetValue("Imager 2");

    const Util::Dictionary saved = source.holder.SaveState();
    const Util::Dictionary expected{
        {"Flag", Value(true)},           {"FreqScaleType", Value(uint32_t{1})},
        {"Panel", Value(uint32_t{2})},   {"Plugin Name", Value(String("Imager 2"))},
        {"PluginHeight", Value(500.0f)},
    };
    EXPECT_EQ(saved, expected);

    Filled target;
    target.holder.LoadState(saved);
    EXPECT_EQ(target.holder.SaveState(), expected);
    EXPECT_EQ(target.height.GetValue(), 500.0f) << "the float follows the parameter it was given";
    EXPECT_EQ(target.reader.GetUInt("FreqScaleType", 9), 1u) << "restoring also writes the registry";
}

TEST(SerializedParamsHolderTest, DefaultStateHoldsEveryDefault)
{
    Filled filled;
    filled.height.SetValue(500.0f);
    Published<EnumParam>(filled.holder, "Panel")->SetValue(2);
    int announced = 0;
    filled.holder.aboutToSaveSignal.Connect(filled.holder, [&] { ++announced; });

    const Util::Dictionary expected{
        {"Flag", Value(false)},          {"FreqScaleType", Value(uint32_t{2})},
        {"Panel", Value(uint32_t{0})},   {"Plugin Name", Value(String("Imager"))},
        {"PluginHeight", Value(370.0f)},
    };
    EXPECT_EQ(filled.holder.SaveDefaultState(), expected);
    EXPECT_EQ(announced, 0);
}

TEST(SerializedParamsHolderTest, OwnersMayUpdateParametersJustBeforeASave)
{
    Filled filled;
    filled.holder.aboutToSaveSignal.Connect(filled.holder,
                                            [&] { Published<EnumParam>(filled.holder, "Panel")->SetValue(1); });
    EXPECT_EQ(filled.holder.SaveState().GetUInt("Panel"), 1u);
}

TEST(SerializedParamsHolderTest, WrongTypedValuesAreSkippedAndTheRestApplied)
{
    struct Case {
        const char* name;
        Value value;
    };
    const Case cases[] = {
        {"Flag", Value(uint32_t{1})},
        {"PluginHeight", Value(uint32_t{500})},
        {"PluginHeight", Value(int32_t{500})},
        {"Panel", Value(2.0f)},
        {"Panel", Value(int32_t{2})},
        {"Panel", Value(String("C"))},
        {"FreqScaleType", Value(true)},
        {"Plugin Name", Value(uint32_t{7})},
        {"Plugin Name", Value(Util::Dictionary{})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Filled filled;
        const Util::Dictionary before = filled.holder.SaveState();
        Util::Dictionary state{{c.name, c.value}, {"Unknown", Value(1.0f)}};
        // One good value beside the wrong one still arrives.
        const char* other = String(c.name) == "Flag" ? "Panel" : "Flag";
        state[other] = String(other) == "Flag" ? Value(true) : Value(uint32_t{1});
        filled.holder.LoadState(state);

        Util::Dictionary expected = before;
        expected[other] = state[other];
        EXPECT_EQ(filled.holder.SaveState(), expected);
    }
}

TEST(SerializedParamsHolderTest, LoadedValuesAreClampedToTheRange)
{
    Filled filled;
    filled.holder.LoadState({{"Panel", Value(uint32_t{9})}, {"PluginHeight", Value(2000.0f)}});
    EXPECT_EQ(Published<EnumParam>(filled.holder, "Panel")->GetValue(), 2u);
    EXPECT_EQ(filled.height.GetValue(), 850.0f);
}

TEST(SerializedParamsHolderTest, RegistryBackedEnumsKeepTheRegistryCurrent)
{
    Filled filled;
    EXPECT_EQ(filled.reader.GetUInt("FreqScaleType", 9), 9u) << "a missing value is not written at first";
    EnumParam* const scale = Published<EnumParam>(filled.holder, "FreqScaleType");
    EXPECT_EQ(scale->GetValueName(3), "Bark");
    scale->SetValue(3);
    EXPECT_EQ(filled.reader.GetUInt("FreqScaleType", 9), 3u);

    // A later holder over the same registry starts from the stored value.
    SerializedParamsHolder later("GlobalState");
    later.AddConfigFileEnumParam("FreqScaleType", 2, {0, 3}, kScaleNames, filled.store);
    EXPECT_EQ(later.SaveState().GetUInt("FreqScaleType"), 3u);
}

TEST(SerializedParamsHolderTest, PublishesItsParametersByKey)
{
    Filled filled;
    EXPECT_EQ(filled.holder.AllKeys(),
              (std::set<String>{"Flag", "FreqScaleType", "Panel", "Plugin Name", "PluginHeight"}));
    EXPECT_NE(Published<FloatParam>(filled.holder, "PluginHeight"), nullptr);
    EXPECT_EQ(Published<EnumParam>(filled.holder, "PluginHeight"), nullptr);
    EXPECT_TRUE(filled.holder.ValueForKey("Missing").empty());

    // Layouts reach the holder through the context's map: "Global UI.<name>".
    KeyValueCodingMap root;
    root.SetValueForKey("Global UI", static_cast<KeyValueCoding*>(&filled.holder));
    EnumParam* const panel = Published<EnumParam>(root, "Global UI.Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetValueName(1), "B");
    Param<String>* const name = Published<Param<String>>(root, "Global UI.Plugin Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetValue(), "Imager");
}

TEST(SerializedParamsHolderTest, AddingANameAgainReplacesTheParameter)
{
    Filled filled;
    EnumParam* const first = Published<EnumParam>(filled.holder, "Panel");
    filled.holder.AddEnumParam("Panel", 1, {"X", "Y"});
    EnumParam* const second = Published<EnumParam>(filled.holder, "Panel");
    EXPECT_NE(first, second);
    EXPECT_EQ(filled.holder.SaveState().GetUInt("Panel"), 1u);

    // Under one name in two tables, the later table's entry is the saved one.
    filled.holder.AddStringParam("PluginHeight", "tall");
    EXPECT_EQ(filled.holder.SaveState().GetString("PluginHeight"), String("tall"));
}

}  // namespace
