#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include <boost/variant/get.hpp>

#include "QxBase/Util/Value.h"
#include "dsp/framework/ElementParamData.h"
#include "tests/support/SavedStateElement.h"

namespace {

using DSP::ElementParamData;
using DSP::ElementStateComparison;
using DSP::kUISide;
using DSPTest::SavedStateElement;
using Util::Dictionary;
using Util::Value;

std::vector<std::string> KeysOf(const Dictionary& record)
{
    std::vector<std::string> keys;
    for (const auto& entry : record)
        keys.emplace_back(entry.first.CString());
    return keys;
}

// Sets a UI-side value the way the editor would, outside what the element notes.
void SetUI(SavedStateElement& element, const char* name, DSP::ElementParamValue value)
{
    element.DSPTest::ParamTestElement::SetParamValue(kUISide, name, value);
}

std::string TypedJsonText(const Dictionary& record)
{
    const std::string text = Util::ValueToJsonText(record);
    return text.substr(0, text.size() - 1);  // the stored NUL
}

class ElementParamDataTest : public ::testing::Test {
protected:
    DSPTest::TestHost host_;
    SavedStateElement element_{&host_};

    // A record of element_ as it is now.
    ElementParamData Record() { return ElementParamData(ElementParamData::WriteState(element_)); }
};

// ---- writing ----

TEST_F(ElementParamDataTest, ElementWithoutSavedParamsOrExtraBytesWritesNameAndVersionOnly)
{
    DSPTest::ParamTestElement plain{&host_, "Global"};
    float fps = 30.0f;
    unsigned int cutoffs = 2;
    plain.AddFloat("Global FPS", &fps, {1.0f, 120.0f}, 30.0f, DSPTest::InfoOfKind(1));
    plain.AddEnum("Num Cutoffs", &cutoffs, {0, 3}, 2, nullptr, DSPTest::InfoOfKind(2));

    const Dictionary record = ElementParamData::WriteState(plain);
    EXPECT_EQ(KeysOf(record), (std::vector<std::string>{"Element Name", "Param Version"}));
    EXPECT_EQ(TypedJsonText(record), R"({
   "Element Name" : {
      "Type" : "String",
      "Value" : "Global"
   },
   "Param Version" : {
      "Type" : "UInt",
      "Value" : 0
   }
}
)");
}

TEST_F(ElementParamDataTest, StateRecordHoldsTheSavedParamsAndExtraBytesAsTypedJson)
{
    element_.version = 3;
    element_.extra = {0x01, 0x02, 0xFF};
    SetUI(element_, "Width", 0.5f);
    SetUI(element_, "Bypass", true);
    SetUI(element_, "Mode", 2u);
    SetUI(element_, "Global FPS", 60.0f);

    EXPECT_EQ(TypedJsonText(ElementParamData::WriteState(element_)), R"({
   "Bypass" : {
      "Type" : "Bool",
      "Value" : true
   },
   "Element Name" : {
      "Type" : "String",
      "Value" : "Stereo Imager"
   },
   "Extra Bytes" : {
      "Type" : "Base64",
      "Value" : "AQL/"
   },
   "Mode" : {
      "Type" : "UInt",
      "Value" : 2
   },
   "Param Version" : {
      "Type" : "UInt",
      "Value" : 3
   },
   "Width" : {
      "Type" : "Float",
      "Value" : 0.5
   }
}
)");
}

TEST_F(ElementParamDataTest, DefaultStateHoldsDefaultsAndDefaultExtraBytes)
{
    SetUI(element_, "Width", 0.9f);
    SetUI(element_, "Mode", 0u);
    element_.extra = {9, 9};
    element_.defaultExtra = {7};

    const Dictionary record = ElementParamData::WriteDefaultState(element_);
    EXPECT_EQ(record.GetFloat("Width"), 0.25f);
    EXPECT_EQ(record.GetBool("Bypass"), false);
    EXPECT_EQ(record.GetUInt("Mode"), 1u);
    EXPECT_EQ(record.GetBytes("Extra Bytes"), (Util::Bytes{7}));
    EXPECT_FALSE(record.count("Global FPS"));

    element_.defaultExtra.clear();
    EXPECT_FALSE(ElementParamData::WriteDefaultState(element_).count("Extra Bytes"));
}

TEST_F(ElementParamDataTest, ParamNamedLikeARecordKeyCannotOverwriteIt)
{
    DSPTest::ParamTestElement odd{&host_, "Odd"};
    unsigned int clash = 5;
    float fine = 0.5f;
    odd.AddEnum("Element Name", &clash, {0, 9}, 5, nullptr);
    odd.AddFloat("Fine", &fine, {0, 1}, 0.5f);

    const Dictionary record = ElementParamData::WriteState(odd);
    EXPECT_EQ(record.GetString("Element Name"), String("Odd"));
    EXPECT_EQ(record.GetFloat("Fine"), 0.5f);
}

// ---- building a record ----

TEST(ElementParamDataRecord, KeepsOnlyTheEntriesOfTheRecordForm)
{
    Dictionary record;
    record["Element Name"] = Value(String("Stereo Imager"));
    record["Param Version"] = Value(4u);
    record["Extra Bytes"] = Value(Util::Bytes{1, 2});
    record["Width"] = Value(0.75f);
    record["Bypass"] = Value(true);
    record["Mode"] = Value(2u);
    record["Label"] = Value(String("dropped"));
    record["Blob"] = Value(Util::Bytes{3});
    record["Offset"] = Value(int32_t(-1));
    record["List"] = Value(Util::Array{Value(1u)});
    record["Nested"] = Value(Dictionary{{"Width", Value(0.1f)}});

    const ElementParamData data(record);
    EXPECT_TRUE(record.empty());
    EXPECT_EQ(data.GetElementName(), String("Stereo Imager"));
    EXPECT_TRUE(data.HasVersion());
    EXPECT_EQ(data.GetParamVersion(), 4u);
    std::vector<uint8_t> bytes{9, 9, 9};
    data.GetExtraBytes(bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2}));

    const ElementParamData::Params expected{
        {"Bypass", DSP::ElementParamValue(true)},
        {"Mode", DSP::ElementParamValue(2u)},
        {"Width", DSP::ElementParamValue(0.75f)},
    };
    EXPECT_EQ(data.GetParams(), expected);
}

TEST(ElementParamDataRecord, MistypedRecordKeysAreNeitherFieldsNorParams)
{
    struct Case {
        const char* key;
        Value value;
    };
    const Case cases[] = {
        {"Element Name", Value(7u)},          {"Element Name", Value(1.0f)},  {"Element Name", Value(true)},
        {"Param Version", Value(2.0f)},       {"Param Version", Value(true)}, {"Param Version", Value(String("3"))},
        {"Param Version", Value(int32_t(3))}, {"Extra Bytes", Value(1u)},     {"Extra Bytes", Value(String("AQI="))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Dictionary record{{c.key, c.value}};
        const ElementParamData data(std::move(record));
        EXPECT_TRUE(data.GetElementName().IsNull());
        EXPECT_FALSE(data.HasVersion());
        EXPECT_TRUE(data.GetParams().empty());
        std::vector<uint8_t> bytes;
        data.GetExtraBytes(bytes);
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(ElementParamDataRecord, SettersReplaceAndGettersRefuseOtherTypes)
{
    ElementParamData data;
    EXPECT_TRUE(data.GetElementName().IsNull());
    EXPECT_FALSE(data.HasVersion());
    EXPECT_EQ(data.GetFloatParam("Width"), std::nullopt);

    data.SetFloatParam("Width", 0.5f);
    EXPECT_EQ(data.GetFloatParam("Width"), 0.5f);
    EXPECT_THROW(data.GetBoolParam("Width"), boost::bad_get);
    EXPECT_THROW(data.GetEnumParam("Width"), boost::bad_get);

    data.SetEnumParam("Width", 3);
    EXPECT_EQ(data.GetEnumParam("Width"), 3u);
    EXPECT_THROW(data.GetFloatParam("Width"), boost::bad_get);

    data.SetBoolParam("Width", true);
    EXPECT_EQ(data.GetBoolParam("Width"), true);

    data.RemoveParam("Width");
    data.RemoveParam("Never There");
    EXPECT_EQ(data.GetBoolParam("Width"), std::nullopt);

    const uint8_t bytes[] = {5, 6, 7};
    data.SetExtraBytes(bytes);
    std::vector<uint8_t> out(10, 0xAA);
    data.GetExtraBytes(out);
    EXPECT_EQ(out, (std::vector<uint8_t>{5, 6, 7}));
    data.SetExtraBytes({});
    data.GetExtraBytes(out);
    EXPECT_TRUE(out.empty());
}

// ---- reading ----

TEST_F(ElementParamDataTest, StateSurvivesTypedJsonIntoAFreshElement)
{
    element_.version = 2;
    element_.extra = {4, 5, 6};
    SetUI(element_, "Width", 0.8f);
    SetUI(element_, "Bypass", true);
    SetUI(element_, "Mode", 0u);
    const std::string text = Util::ValueToJsonText(ElementParamData::WriteState(element_));

    SavedStateElement fresh{&host_};
    fresh.version = 2;
    auto parsed = Util::ValueFromJsonText(text.data(), text.size());
    ASSERT_TRUE(parsed.has_value());
    ElementParamData record(*parsed);
    ElementParamData::ReadState(fresh, record);

    EXPECT_EQ(fresh.UIWidth(), 0.8f);
    EXPECT_TRUE(fresh.UIBypass());
    EXPECT_EQ(fresh.UIMode(), 0u);
    EXPECT_EQ(fresh.readExtra, (std::vector<uint8_t>{4, 5, 6}));
    // The values went on to the processing side too.
    fresh.DrainCommands();
    EXPECT_EQ(fresh.width, 0.8f);
    EXPECT_TRUE(fresh.bypass);
    EXPECT_EQ(fresh.mode, 0u);
    EXPECT_EQ(fresh.upgrades, 0);
    fresh.extra = {4, 5, 6};
    EXPECT_EQ(ElementParamData::CompareState(fresh, record, 0.0f), (ElementStateComparison{true, true}));
}

TEST_F(ElementParamDataTest, RecordOfAnotherElementOrWithoutVersionChangesNothing)
{
    struct Case {
        const char* label;
        std::optional<String> name;
        bool version;
    };
    const Case cases[] = {
        {"other element", String("Gain Input"), true},
        {"name differs in case", String("stereo imager"), true},
        {"name with a longer tail", String("Stereo Imager 2"), true},
        {"no name", std::nullopt, true},
        {"no version", String("Stereo Imager"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ElementParamData record;
        if (c.name)
            record.SetElementName(*c.name);
        if (c.version)
            record.SetParamVersion(5);
        record.SetFloatParam("Width", 0.9f);
        ElementParamData::ReadState(element_, record);
        EXPECT_EQ(element_.UIWidth(), 0.25f);
        EXPECT_EQ(element_.upgrades, 0);
        EXPECT_EQ(element_.reads, 0);
        EXPECT_EQ(element_.suspends, 0);
        EXPECT_EQ(ElementParamData::CompareState(element_, record, 1.0f), (ElementStateComparison{false, false}));
    }
}

TEST_F(ElementParamDataTest, UpgradeRunsOnceBeforeApplyingOnlyForAnotherVersion)
{
    element_.version = 2;
    element_.upgrade = [this](ElementParamData& data) {
        // Version 1 kept the width as a percentage.
        if (const auto percent = data.GetFloatParam("Width"))
            data.SetFloatParam("Width", *percent / 100.0f);
        EXPECT_EQ(element_.UIWidth(), 0.25f) << "the upgrade runs before anything is applied";
    };

    struct Case {
        uint32_t storedVersion;
        float storedWidth;
        int upgrades;
        float width;
    };
    const Case cases[] = {{2, 0.5f, 0, 0.5f}, {1, 50.0f, 1, 0.5f}, {7, 40.0f, 1, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedVersion);
        SetUI(element_, "Width", 0.25f);
        element_.upgrades = 0;
        ElementParamData record;
        record.SetElementName("Stereo Imager");
        record.SetParamVersion(c.storedVersion);
        record.SetFloatParam("Width", c.storedWidth);
        ElementParamData::ReadState(element_, record);
        EXPECT_EQ(element_.upgrades, c.upgrades);
        EXPECT_FLOAT_EQ(element_.UIWidth(), c.width);
    }
}

TEST_F(ElementParamDataTest, ReadingSetsOnlySavedParamsWhileSuspendedAndNeverResets)
{
    SetUI(element_, "Mode", 2u);
    SetUI(element_, "Global FPS", 60.0f);
    SetUI(element_, "Num Cutoffs", 3u);

    ElementParamData record;
    record.SetElementName("Stereo Imager");
    record.SetParamVersion(0);
    record.SetFloatParam("Width", 0.6f);
    record.SetFloatParam("Global FPS", 24.0f);
    record.SetEnumParam("Num Cutoffs", 0);
    record.SetBoolParam("Unknown", true);
    ElementParamData::ReadState(element_, record);

    EXPECT_EQ(element_.UIWidth(), 0.6f);
    EXPECT_EQ(element_.UIMode(), 2u) << "not named by the record, so kept";
    EXPECT_EQ(element_.UIFps(), 60.0f) << "kept in the registry";
    EXPECT_EQ(element_.UICutoffs(), 3u) << "kept nowhere";
    // Only the entries of kind 0 (and the unknown name, which the element ignores) were offered.
    EXPECT_EQ(element_.depthAtSets, (std::vector<int>{1, 1}));
    EXPECT_EQ(element_.suspends, 1);
    EXPECT_EQ(element_.resumes, 1);
    EXPECT_EQ(element_.reads, 1);
    EXPECT_TRUE(element_.readExtra.empty()) << "no extra bytes: an empty range";
}

TEST_F(ElementParamDataTest, WrongTypedEntryIsRefusedByItsParamAndTheRestApplies)
{
    ElementParamData record;
    record.SetElementName("Stereo Imager");
    record.SetParamVersion(0);
    record.SetBoolParam("Width", true);
    record.SetFloatParam("Mode", 2.0f);
    record.SetBoolParam("Bypass", true);
    ElementParamData::ReadState(element_, record);

    EXPECT_EQ(element_.UIWidth(), 0.25f);
    EXPECT_EQ(element_.UIMode(), 1u);
    EXPECT_TRUE(element_.UIBypass());
    EXPECT_EQ(ElementParamData::CompareState(element_, record, 1.0f), (ElementStateComparison{false, true}));
}

TEST_F(ElementParamDataTest, ElementIsResumedWhenASetThrows)
{
    element_.throwOn = "Mode";
    ElementParamData record;
    record.SetElementName("Stereo Imager");
    record.SetParamVersion(0);
    record.SetEnumParam("Mode", 0);
    EXPECT_THROW(ElementParamData::ReadState(element_, record), std::runtime_error);
    EXPECT_EQ(element_.suspends, 1);
    EXPECT_EQ(element_.resumes, 1);
}

// ---- comparing ----

TEST_F(ElementParamDataTest, ComparisonHonoursTheToleranceAndTheStoredKinds)
{
    element_.extra = {1, 2, 3};
    struct Case {
        const char* label;
        std::function<void(SavedStateElement&)> change;
        float tolerance;
        ElementStateComparison expected;
    };
    const Case cases[] = {
        {"unchanged", {}, 0.0f, {true, true}},
        {"float within the tolerance", [](auto& e) { SetUI(e, "Width", 0.505f); }, 0.01f, {true, true}},
        {"float below within the tolerance", [](auto& e) { SetUI(e, "Width", 0.495f); }, 0.01f, {true, true}},
        {"float exactly at the tolerance", [](auto& e) { SetUI(e, "Width", 0.625f); }, 0.125f, {true, true}},
        {"float beyond the tolerance", [](auto& e) { SetUI(e, "Width", 0.52f); }, 0.01f, {false, true}},
        {"float with no tolerance", [](auto& e) { SetUI(e, "Width", 0.505f); }, 0.0f, {false, true}},
        {"bool", [](auto& e) { SetUI(e, "Bypass", true); }, 1.0f, {false, true}},
        {"enum", [](auto& e) { SetUI(e, "Mode", 2u); }, 5.0f, {false, true}},
        {"registry param", [](auto& e) { SetUI(e, "Global FPS", 90.0f); }, 0.0f, {true, true}},
        {"param kept nowhere", [](auto& e) { SetUI(e, "Num Cutoffs", 0u); }, 0.0f, {true, true}},
        {"extra bytes differ",
         [](auto& e) {
             e.extra = {1, 2, 4};
         },
         0.0f,
         {false, true}},
        {"extra bytes longer",
         [](auto& e) {
             e.extra = {1, 2, 3, 4};
         },
         0.0f,
         {false, true}},
        {"extra bytes gone", [](auto& e) { e.extra.clear(); }, 0.0f, {false, true}},
        {"newer param version", [](auto& e) { e.version = 9; }, 0.0f, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SavedStateElement element{&host_};
        element.extra = {1, 2, 3};
        SetUI(element, "Width", 0.5f);
        const ElementParamData record(ElementParamData::WriteState(element));
        if (c.change)
            c.change(element);
        EXPECT_EQ(ElementParamData::CompareState(element, record, c.tolerance), c.expected);
    }
}

TEST_F(ElementParamDataTest, ExtraBytesStoredForAnElementWithoutAnyAreUnequal)
{
    ElementParamData record = Record();
    const uint8_t stale[] = {1};
    record.SetExtraBytes(stale);
    EXPECT_EQ(ElementParamData::CompareState(element_, record, 0.0f), (ElementStateComparison{false, true}));
}

// ---- records from outside ----

// Stored states are outside input: random records, and mutilated typed JSON of a real record,
// never crash, never leave the element suspended, never touch parameters that are not saved with
// the state and never move a parameter outside its range.
TEST(ElementParamDataOutsideInput, RandomAndDamagedRecordsAreHandledSafely)
{
    DSPTest::TestHost host;
    std::mt19937 random(20261215);
    const char* const keys[] = {"Element Name", "Param Version", "Extra Bytes", "Width", "Bypass",
                                "Mode",         "Global FPS",    "Num Cutoffs", "Other", ""};
    auto randomValue = [&random]() -> Value {
        switch (random() % 8) {
        case 0:
            return Value(static_cast<uint32_t>(random()));
        case 1:
            return Value(static_cast<int32_t>(random()));
        case 2: {
            const float picks[] = {0.5f, -1e30f, 1e30f, NAN, INFINITY, -0.0f, 2.0f};
            return Value(picks[random() % 7]);
        }
        case 3:
            return Value(random() % 2 == 0);
        case 4:
            return Value(random() % 2 == 0 ? String("Stereo Imager") : String("x"));
        case 5:
            return Value(Util::Bytes(random() % 5, 0x5A));
        case 6:
            return Value(Util::Array{});
        default:
            return Value(Dictionary{});
        }
    };

    SavedStateElement source{&host};
    source.extra = {1, 2, 3};
    const std::string good = Util::ValueToJsonText(ElementParamData::WriteState(source));

    for (int round = 0; round < 3000; ++round) {
        Dictionary dictionary;
        if (round % 2 == 0) {
            dictionary["Element Name"] = Value(String("Stereo Imager"));
            for (unsigned n = random() % 8; n > 0; --n)
                dictionary[keys[random() % std::size(keys)]] = randomValue();
        } else {
            std::string damaged = good;
            for (unsigned n = 1 + random() % 4; n > 0; --n)
                damaged[random() % damaged.size()] = static_cast<char>(random());
            damaged.resize(random() % (damaged.size() + 1));
            auto parsed = Util::ValueFromJsonText(damaged.data(), damaged.size());
            if (!parsed)
                continue;
            dictionary = std::move(*parsed);
        }

        SavedStateElement element{&host};
        ElementParamData record(dictionary);
        ElementParamData::ReadState(element, record);
        (void)ElementParamData::CompareState(element, record, 0.01f);
        ASSERT_EQ(element.suspends, element.resumes);
        ASSERT_EQ(element.UIFps(), 30.0f);
        ASSERT_EQ(element.UICutoffs(), 2u);
        ASSERT_GE(element.UIWidth(), 0.0f);
        ASSERT_LE(element.UIWidth(), 1.0f);
        ASSERT_LE(element.UIMode(), 2u);
    }
}

}  // namespace
