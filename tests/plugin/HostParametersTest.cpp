/*
 * Tests the host parameters from the inside out: first the free functions that convert a value or
 * describe a record, on records made by hand, then HostParameters over the transform and element
 * set of an in-process instance, and last over a small set that can lose an element. Memory handed
 * to a call is filled beforehand, so a write that should not happen, or one that is missing, can
 * be seen. The Apply methods return a result together with a changed flag; the Set methods return
 * the result and also tell an Instance about the call. The value calls take a thread index, and
 * the tests run them on the UI and the processing side.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Language/Translator.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "host/HostSide.h"
#include "plugin/HostParameters.h"
#include "plugin/Plugin.h"
#include "protocol/HostProtocol.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/InProcessInstance.h"

namespace {

using DSP::ElementParamValue;
using HostProtocol::FullParameterDescription;
using HostProtocol::ParameterDescription;
using HostProtocol::ParameterValueBlock;

constexpr DSP::ChannelConfig kStereo = HostProtocol::kChannelStereo;
// The notes expected further down show the numbers: the UI side is 1 and the processing side 0,
// the same indices the tests pass to GetParamValue.
constexpr uint32_t kUI = HostProtocol::kUIThread;
constexpr uint32_t kProcessing = HostProtocol::kProcessingThread;
// What the host leaves in the bytes it hands over, so that untouched bytes show.
constexpr uint8_t kHostFill = 0xAB;

// Leaves the default value as the descriptor has it; a test that needs a certain default sets it
// on the record afterwards.
DSP::AutomatableParam FloatRecord(float minimum, float maximum)
{
    DSP::AutomatableFloatParam described;
    described.hostName = "Amount";
    described.range = {minimum, maximum};
    return {String("Element"), String("Amount"), described};
}

DSP::AutomatableParam BoolRecord(bool defaultValue)
{
    DSP::AutomatableBoolParam described;
    described.hostName = "Switch";
    described.defaultValue = defaultValue;
    return {String("Element"), String("Switch"), described};
}

// Names are given to consecutive values from the minimum up, so (1, 4) with a, b, c, d names 1 as
// a and 4 as d. Their number is not checked against the range, which lets a test leave some out. A
// minimum above the maximum, as in (1, 0), makes a record without a range. The default is the
// minimum.
DSP::AutomatableParam EnumRecord(unsigned minimum, unsigned maximum, std::vector<std::string> names = {})
{
    DSP::AutomatableEnumParam described;
    described.hostName = "Mode";
    described.range = {minimum, maximum};
    described.defaultValue = minimum;
    unsigned value = minimum;
    for (std::string& name : names)
        described.valueNames.emplace(value++, std::move(name));
    return {String("Element"), String("Mode"), described};
}

// Overwrites the entries byte by byte, so it fits only plain structures that memset may fill.
template <typename Entry>
std::vector<Entry> HostEntries(size_t count)
{
    std::vector<Entry> entries(count);
    std::memset(entries.data(), kHostFill, entries.size() * sizeof(Entry));
    return entries;
}

// Checks single bytes, so padding and partly written fields count too.
bool AllHostFill(const void* bytes, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        if (p[i] != kHostFill)
            return false;
    }
    return true;
}

TEST(HostParameterConversionTest, HostFloatsBecomeValuesOfTheRecordsKind)
{
    // NaN compares false with everything, so a threshold test gives false for a switch. For an
    // enumeration it counts as 0 and is then held in the range: with 2 to 5 the result is 2.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        DSP::AutomatableParam record;
        float host;
        ElementParamValue expected;
    };
    // The expected literals choose the kind of value: 0.3f a float, false a bool, 3u an unsigned.
    // For enumerations the order is round, hold, convert. The holding has to happen while the
    // value is still a float, because converting a negative, infinite or too large float to
    // unsigned is undefined in C++. Example: -0.6 becomes -1, is held at 0 and then becomes 0u.
    const Case cases[] = {
        {"float unchanged", FloatRecord(0.0f, 1.0f), 0.3f, ElementParamValue(0.3f)},
        {"float outside its range is the parameter's to refuse", FloatRecord(0.0f, 1.0f), 7.0f,
         ElementParamValue(7.0f)},
        {"bool below one half", BoolRecord(false), 0.49f, ElementParamValue(false)},
        {"bool at one half", BoolRecord(false), 0.5f, ElementParamValue(true)},
        {"bool negative", BoolRecord(true), -1.0f, ElementParamValue(false)},
        {"bool NaN", BoolRecord(true), nan, ElementParamValue(false)},
        {"enum half rounds away from zero", EnumRecord(0, 3), 2.5f, ElementParamValue(3u)},
        {"enum just below half", EnumRecord(0, 3), 2.49f, ElementParamValue(2u)},
        {"enum -0.4 rounds to 0", EnumRecord(0, 3), -0.4f, ElementParamValue(0u)},
        {"enum -0.6 rounds to -1, held at the bottom", EnumRecord(0, 3), -0.6f, ElementParamValue(0u)},
        {"enum far below", EnumRecord(0, 3), -1e9f, ElementParamValue(0u)},
        {"enum above the range", EnumRecord(0, 3), 9.0f, ElementParamValue(3u)},
        {"enum below a range that starts at 1", EnumRecord(1, 4), 0.2f, ElementParamValue(1u)},
        {"enum infinity", EnumRecord(0, 3), inf, ElementParamValue(3u)},
        {"enum minus infinity", EnumRecord(0, 3), -inf, ElementParamValue(0u)},
        {"enum NaN counts as 0", EnumRecord(2, 5), nan, ElementParamValue(2u)},
        {"enum without a range keeps the unsigned values", EnumRecord(1, 0), 5.6f, ElementParamValue(6u)},
        {"enum without a range, negative", EnumRecord(1, 0), -3.0f, ElementParamValue(0u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FromHostValue(c.record, c.host), c.expected);
    }
}

TEST(HostParameterConversionTest, ValuesBecomeHostFloats)
{
    struct Case {
        ElementParamValue value;
        float expected;
    };
    // The way back needs no rounding: small whole numbers are exact in a float, so the comparison
    // can be exact.
    const Case cases[] = {
        {ElementParamValue(-12.5f), -12.5f},
        {ElementParamValue(true), 1.0f},
        {ElementParamValue(false), 0.0f},
        {ElementParamValue(6u), 6.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToHostValue(c.value), c.expected);
}

TEST(HostParameterDescriptionTest, NumericFieldsFollowTheKind)
{
    struct Case {
        const char* what;
        DSP::AutomatableParam record;
        int32_t kind;
        float minimum, maximum, defaultValue;
    };
    // 25 differs from both ends of the range and from 0, so a default taken from the wrong field
    // cannot pass by chance.
    DSP::AutomatableParam withDefault = FloatRecord(-100.0f, 100.0f);
    std::get<DSP::AutomatableFloatParam>(withDefault.descriptor).defaultValue = 25.0f;
    // The third column is the kind number in the entry: 0 for a float, 1 for a bool, 2 for an
    // enumeration. A bool has no range of its own and is described as 0 to 1.
    const Case cases[] = {
        {"float", withDefault, 0, -100.0f, 100.0f, 25.0f},
        {"bool true", BoolRecord(true), 1, 0.0f, 1.0f, 1.0f},
        {"bool false", BoolRecord(false), 1, 0.0f, 1.0f, 0.0f},
        {"enum", EnumRecord(1, 4, {"a", "b", "c", "d"}), 2, 1.0f, 4.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto entries = HostEntries<ParameterDescription>(1);
        DescribeHostParameter(c.record, nullptr, entries[0]);
        EXPECT_EQ(entries[0].kind, c.kind);
        EXPECT_EQ(entries[0].minimum, c.minimum);
        EXPECT_EQ(entries[0].maximum, c.maximum);
        EXPECT_EQ(entries[0].defaultValue, c.defaultValue);
        // The call has to clear this field itself, since the entry arrived full of 0xAB. The
        // host's own area beside it must keep that fill.
        EXPECT_EQ(entries[0].reserved, 0);
        EXPECT_TRUE(AllHostFill(entries[0].hostArea, sizeof entries[0].hostArea));
    }
}

TEST(HostParameterDescriptionTest, EnumValueTextsAreJoinedByTabOnlyWhenTheyNameTheWholeRange)
{
    struct Case {
        const char* what;
        DSP::AutomatableParam record;
        std::string expected;
    };
    // The texts are given when there is one for each value from minimum to maximum: 0 to 3 needs
    // four, 2 to 2 needs one. With three for 0 to 3 the field is empty, as a partial list would
    // leave the host with a value that has no text. An empty name still counts and shows as two
    // tabs in a row.
    const Case cases[] = {
        {"four texts for 0 to 3", EnumRecord(0, 3, {"A", "B", "C", "D"}), "A\tB\tC\tD"},
        {"three texts for 0 to 3", EnumRecord(0, 3, {"A", "B", "C"}), ""},
        {"one text for a single value", EnumRecord(2, 2, {"Only"}), "Only"},
        {"an empty name keeps its place", EnumRecord(0, 2, {"A", "", "C"}), "A\t\tC"},
        {"an empty range with no texts", EnumRecord(1, 0), ""},
        {"not an enumeration", FloatRecord(0.0f, 1.0f), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto entries = HostEntries<ParameterDescription>(1);
        DescribeHostParameter(c.record, nullptr, entries[0]);
        // Reading up to the first terminator also shows that the empty cases write one, as the
        // field was filled with 0xAB before.
        EXPECT_EQ(std::string(entries[0].valueTexts), c.expected);
    }
}

TEST(HostParameterDescriptionTest, TextsAreCutToTheirFieldsAndCodesAboveTheTableBecomeTheLast)
{
    // Each text is longer than its field. The two value names with their tab make 1500 + 1 + 1500
    // = 3001 characters for a field of 2048.
    DSP::AutomatableParam record = EnumRecord(0, 1, {std::string(1500, 'x'), std::string(1500, 'y')});
    auto& described = std::get<DSP::AutomatableEnumParam>(record.descriptor);
    described.hostName = std::string(1100, 'n');
    described.infoText = std::string(1030, 't');
    described.infoKind = 1;
    described.infoFlag = true;

    struct Case {
        int code;
        int32_t expected;
    };
    // Codes 0 to 25 are passed on and anything outside becomes 25. That holds below zero as well,
    // so -1 ends up with 31 and not at 0.
    const Case cases[] = {{0, 0}, {24, 24}, {25, 25}, {31, 25}, {-1, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        described.infoCode = c.code;
        auto entries = HostEntries<FullParameterDescription>(1);
        DescribeHostParameter(record, nullptr, entries[0]);
        EXPECT_EQ(entries[0].code, c.expected);
        // Building the string with an explicit length keeps the zero byte, so the comparison
        // covers the whole field: 1023 characters and the terminator in the last place.
        EXPECT_EQ(std::string(entries[0].name, 1024), std::string(1023, 'n') + '\0');
        EXPECT_EQ(std::string(entries[0].text, 1024), std::string(1023, 't') + '\0');
        // 1500 characters, the tab and 546 more make 2047, which leaves the last byte of the field
        // for the terminator. The cut falls inside the second name.
        EXPECT_EQ(std::string(entries[0].valueTexts, 2048),
                  std::string(1500, 'x') + '\t' + std::string(546, 'y') + '\0');
        // The record's infoKind of 1 and its infoFlag arrive in the entry as storage and flag.
        EXPECT_EQ(entries[0].storage, 1);
        EXPECT_EQ(entries[0].flag, 1);
    }
}

TEST(HostParameterDescriptionTest, NamesAndValueTextsAreTranslated)
{
    Language::Translator translator;
    // A row is looked up by its key and the language number picks the column, counted from 0, so
    // language 2 gives the third text. Slow has no row and stays as it is.
    translator.SetTable({{"Mode", {"Mode", "", "Modus"}}, {"Fast", {"Fast", "", "Schnell"}}});
    translator.SetLanguage(2);
    auto entries = HostEntries<ParameterDescription>(1);
    DescribeHostParameter(EnumRecord(0, 1, {"Fast", "Slow"}), &translator, entries[0]);
    EXPECT_STREQ(entries[0].name, "Modus");
    EXPECT_STREQ(entries[0].valueTexts, "Schnell\tSlow");
}

// The product's instance with its real transform and set, and the unit over it.
class HostParametersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin_ = PluginTest::MakeInstance(host_, 48000.0f, kStereo);
        // Checked before the next line dereferences it; a fatal failure in SetUp keeps the test
        // body from running.
        ASSERT_NE(plugin_->GetTransform(), nullptr);
        params_ = std::make_unique<HostParameters>(*plugin_->GetTransform(), nullptr);
    }

    DSP::DSPSetBase& Set() { return plugin_->GetTransform()->GetDSPSet(); }

    // The full-list index of an element's parameter.
    uint32_t FullIndex(const char* element, const char* param) const
    {
        // A plain search over the records by element and parameter name. Both are needed, as a
        // name such as Global Bypass occurs in more than one element.
        const auto& records = params_->GetElementParams();
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].elementName == element && records[i].paramName == param)
                return static_cast<uint32_t>(i);
        }
        // The fatal assertion macros return without a value and cannot be used in a function that
        // returns one. The failure is recorded and 0 returned, so the caller goes on with an index
        // inside the list.
        ADD_FAILURE() << element << " / " << param << " is not in the full list";
        return 0;
    }

    // The order of these members matters on the way out: params_ refers to the transform of
    // plugin_ and is destroyed before it, and host_ outlives both.
    Host::HostSide host_;
    std::unique_ptr<Plugin> plugin_;
    std::unique_ptr<HostParameters> params_;
};

TEST_F(HostParametersTest, TheListsHoldTheProductsParameters)
{
    // Starts at -1, which is no possible count, so a call that answers 0 without writing is
    // noticed.
    HostProtocol::ParameterCountBlock count{-1};
    EXPECT_EQ(params_->GetParameterCount(&count), 0);
    EXPECT_EQ(count.count, 4);
    const std::vector<std::string> hostNames = {"Global Bypass", "Enable Stereoize", "Stereoize Amt", "Width"};
    for (size_t i = 0; i < hostNames.size(); ++i)
        EXPECT_EQ(params_->GetAutomatableParams()[i].GetHostName(), hostNames[i]);

    // Every parameter of every element, in map order, each under its own name.
    std::vector<std::string> expected;
    // The expected strings hold the parameter name twice because in the full list the host name is
    // the parameter's own, as in Global/Global Bypass/Global Bypass. The automatable list has
    // separate host names, such as Width.
    for (const auto& [name, element] : Set().GetElements()) {
        for (const auto& [param, handle] : element->GetParams())
            expected.push_back(name.Bytes() + "/" + param.Bytes() + "/" + param.Bytes());
    }
    std::vector<std::string> listed;
    for (const DSP::AutomatableParam& record : params_->GetElementParams())
        listed.push_back(record.elementName.Bytes() + "/" + record.paramName.Bytes() + "/" + record.GetHostName());
    // Comparing whole vectors checks the order too. The host addresses a parameter by its
    // position, so a changed order would move its values to other parameters.
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(params_->GetFullParameterCount(&count), 0);
    EXPECT_EQ(count.count, static_cast<int32_t>(expected.size()));
}

TEST_F(HostParametersTest, ACountThatIsNotTheListsSizeWritesNothing)
{
    const uint32_t automatable = static_cast<uint32_t>(params_->GetAutomatableParams().size());
    const uint32_t full = static_cast<uint32_t>(params_->GetElementParams().size());
    // The list has four entries, so this tries 3, 5 and 0. The count must match exactly; a smaller
    // one is not taken as a request for the first few.
    for (const uint32_t count : {automatable - 1, automatable + 1, 0u}) {
        SCOPED_TRACE(count);
        // One entry more than the list, so that even a wrong call for count + 1 entries would
        // write inside the buffer.
        auto entries = HostEntries<ParameterDescription>(automatable + 1);
        EXPECT_EQ(params_->DescribeParameters(count, entries.data()), HostProtocol::kOutOfRange);
        EXPECT_TRUE(AllHostFill(entries.data(), entries.size() * sizeof(ParameterDescription)));
    }
    for (const uint32_t count : {full - 1, full + 1}) {
        SCOPED_TRACE(count);
        auto entries = HostEntries<FullParameterDescription>(full + 1);
        EXPECT_EQ(params_->DescribeFullParameters(count, entries.data()), HostProtocol::kOutOfRange);
        EXPECT_TRUE(AllHostFill(entries.data(), entries.size() * sizeof(FullParameterDescription)));
    }
    // With the right count a null array has its own answer. With a wrong count the count is
    // refused first, as the instance test below shows for zero entries and a null pointer.
    EXPECT_EQ(params_->DescribeParameters(automatable, nullptr), HostProtocol::kNullBlock);
    EXPECT_EQ(params_->DescribeFullParameters(full, nullptr), HostProtocol::kNullBlock);
}

TEST_F(HostParametersTest, AutomatableEntriesDescribeTheElementParameters)
{
    // Five entries for a call that describes four; the last is a guard.
    auto entries = HostEntries<ParameterDescription>(5);
    ASSERT_EQ(params_->DescribeParameters(4, entries.data()), 0);

    const ParameterDescription& bypass = entries[0];
    EXPECT_STREQ(bypass.name, "Global Bypass");
    EXPECT_EQ(bypass.kind, 1);
    EXPECT_EQ(bypass.minimum, 0.0f);
    EXPECT_EQ(bypass.maximum, 1.0f);
    EXPECT_EQ(bypass.defaultValue, 0.0f);

    // The host sees the name Width here, while the same parameter stands in the full list as Band
    // 1 Width Percent.
    const ParameterDescription& width = entries[3];
    EXPECT_STREQ(width.name, "Width");
    EXPECT_STREQ(width.text, "%");
    // A float has no value texts, but the field still has to be terminated, because the fill would
    // otherwise read as text.
    EXPECT_STREQ(width.valueTexts, "");
    EXPECT_EQ(width.kind, 0);
    EXPECT_EQ(width.storage, 0);
    EXPECT_EQ(width.minimum, -100.0f);
    EXPECT_EQ(width.maximum, 100.0f);
    EXPECT_EQ(width.defaultValue, 0.0f);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].automatable, 1);
        EXPECT_EQ(entries[i].automatableAgain, 1);
        EXPECT_EQ(entries[i].reserved, 0);
        EXPECT_TRUE(AllHostFill(entries[i].hostArea, sizeof entries[i].hostArea));
    }
    // No entry beyond the count is touched.
    EXPECT_TRUE(AllHostFill(&entries[4], sizeof(ParameterDescription)));
}

TEST_F(HostParametersTest, FullEntriesTellWhereTheAutomatableOnesAre)
{
    const size_t full = params_->GetElementParams().size();
    // The fill matters in this test: the index field is written only for automatable parameters.
    auto entries = HostEntries<FullParameterDescription>(full);
    ASSERT_EQ(params_->DescribeFullParameters(static_cast<uint32_t>(full), entries.data()), 0);

    struct Case {
        const char* element;
        const char* param;
        int32_t automatable;
        uint32_t index;
    };
    // 0xABABABAB is four untouched fill bytes. For a parameter that is not automatable the index
    // keeps what the host left there, so a host has to look at the automatable flag before it uses
    // the index.
    const Case cases[] = {
        {"Global", "Global Bypass", 1, 0},
        {"Stereo Imager", "Enable Stereoizer", 1, 1},
        {"Stereo Imager", "Stereoizer Delay", 1, 2},
        {"Stereo Imager", "Band 1 Width Percent", 1, 3},
        {"Stereo Imager", "Crossover Q", 0, 0xABABABABu},
        {"Stereo Imager", "Crossover Type", 0, 0xABABABABu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        const FullParameterDescription& entry = entries[FullIndex(c.element, c.param)];
        // The full list names a parameter as its element does, so index 2 reads Stereoizer Delay
        // here and Stereoize Amt in the automatable list.
        EXPECT_STREQ(entry.name, c.param);
        EXPECT_EQ(entry.automatable, c.automatable);
        EXPECT_EQ(entry.automatableAgain, c.automatable);
        EXPECT_EQ(entry.automatableIndex, c.index);
    }
    const FullParameterDescription& type = entries[FullIndex("Stereo Imager", "Crossover Type")];
    EXPECT_EQ(type.kind, 2);
    EXPECT_STREQ(type.valueTexts, "Analog\tDigital\tHybrid");
    // Three names cover 0 to 2 exactly, which is why the texts are present. The default of 2 is
    // Hybrid.
    EXPECT_EQ(type.minimum, 0.0f);
    EXPECT_EQ(type.maximum, 2.0f);
    EXPECT_EQ(type.defaultValue, 2.0f);
}

TEST_F(HostParametersTest, AutomatableValuesGoBothWaysOnBothSides)
{
    for (const uint32_t thread : {kUI, kProcessing}) {
        SCOPED_TRACE(thread);
        // Index 3 is the width, and -40 lies inside its range, so the value comes back unchanged.
        ParameterValueBlock block{3, -40.0f};
        const HostParameters::SetResult set = params_->ApplyParameterValue(thread, &block);
        EXPECT_EQ(set.result, 0);
        EXPECT_TRUE(set.changed);
        EXPECT_FALSE(params_->ApplyParameterValue(thread, &block).changed) << "the same value again";
        // Spoils the block so that the next check passes only if the get really writes it.
        block.value = 99.0f;
        EXPECT_EQ(params_->GetParameterValue(thread, &block), 0);
        EXPECT_EQ(block.value, -40.0f);
        // Returns the width to 0, so that -40 is a change again when the loop comes to the other
        // thread.
        block = {3, 0.0f};
        EXPECT_TRUE(params_->ApplyParameterValue(thread, &block).changed);
    }
    // A bool goes through the host's threshold.
    ParameterValueBlock bypass{0, 0.49f};
    // 0.49 becomes false, which the switch already is, so nothing changes. 0.5 becomes true and
    // does.
    EXPECT_FALSE(params_->ApplyParameterValue(kUI, &bypass).changed);
    bypass.value = 0.5f;
    EXPECT_TRUE(params_->ApplyParameterValue(kUI, &bypass).changed);
    // Looks at the element itself, past HostParameters, to see that the value was stored and not
    // only reported.
    EXPECT_TRUE(Set().GetElement("Global")->GetParamValue(1, "Global Bypass").Get<bool>());
    EXPECT_EQ(params_->GetAutomatableHostValue(0), 1.0f);
}

TEST_F(HostParametersTest, FullListValuesGoBothWaysAndEnumsAreRoundedAndHeld)
{
    const uint32_t type = FullIndex("Stereo Imager", "Crossover Type");
    struct Case {
        float host;
        unsigned stored;
    };
    // The result is rounded and then held in 0 to 2: 1.5 gives 2, 0.6 gives 1, -0.6 gives -1 and
    // then 0, and 7 gives 2.
    const Case cases[] = {{0.4f, 0}, {1.5f, 2}, {-0.6f, 0}, {0.6f, 1}, {7.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        ParameterValueBlock block{type, c.host};
        EXPECT_EQ(params_->ApplyFullParameterValue(kUI, &block).result, 0);
        EXPECT_EQ(Set().GetElement("Stereo Imager")->GetParamValue(1, "Crossover Type").Get<unsigned>(), c.stored);
        // -5 can never be read from this enumeration, so an unwritten block is caught.
        block.value = -5.0f;
        EXPECT_EQ(params_->GetFullParameterValue(kUI, &block), 0);
        EXPECT_EQ(block.value, static_cast<float>(c.stored));
    }

    const uint32_t q = FullIndex("Stereo Imager", "Crossover Q");
    ParameterValueBlock block{q, 12.0f};
    EXPECT_TRUE(params_->ApplyFullParameterValue(kProcessing, &block).changed);
    // A set on the processing side is looked up through FindElement and index 0, the processing
    // view of the same element.
    EXPECT_EQ(Set().FindElement("Stereo Imager")->GetParamValue(0, "Crossover Q").Get<float>(), 12.0f);
    block.value = 0.0f;
    EXPECT_EQ(params_->GetFullParameterValue(kProcessing, &block), 0);
    EXPECT_EQ(block.value, 12.0f);
}

TEST_F(HostParametersTest, SettingTheCurrentValueSetsNothing)
{
    const uint32_t q = FullIndex("Stereo Imager", "Crossover Q");
    ParameterValueBlock block{q, 0.0f};
    // Reads the current value into the block first and hands the same block back, so the test
    // holds whatever the default is.
    ASSERT_EQ(params_->GetFullParameterValue(kUI, &block), 0);
    const HostParameters::SetResult set = params_->ApplyFullParameterValue(kUI, &block);
    EXPECT_EQ(set.result, 0);
    EXPECT_FALSE(set.changed);
}

TEST_F(HostParametersTest, AnIndexPastTheListAnswersOutOfRangeAndChangesNothing)
{
    const uint32_t automatable = static_cast<uint32_t>(params_->GetAutomatableParams().size());
    const uint32_t full = static_cast<uint32_t>(params_->GetElementParams().size());
    for (const uint32_t thread : {kUI, kProcessing}) {
        // Beside the first index past the list, the largest one is tried: a bounds check that adds
        // one to the index would wrap to 0 there and let it through.
        for (const uint32_t index : {automatable, 0xFFFFFFFFu}) {
            ParameterValueBlock block{index, 0.75f};
            EXPECT_EQ(params_->GetParameterValue(thread, &block), HostProtocol::kOutOfRange);
            // A refused get leaves the block alone, so the host keeps the value it had put there.
            EXPECT_EQ(block.value, 0.75f);
            const HostParameters::SetResult set = params_->ApplyParameterValue(thread, &block);
            EXPECT_EQ(set.result, HostProtocol::kOutOfRange);
            EXPECT_FALSE(set.changed);
        }
        for (const uint32_t index : {full, 0xFFFFFFFFu}) {
            ParameterValueBlock block{index, 0.75f};
            EXPECT_EQ(params_->GetFullParameterValue(thread, &block), HostProtocol::kOutOfRange);
            EXPECT_EQ(block.value, 0.75f);
            EXPECT_EQ(params_->ApplyFullParameterValue(thread, &block).result, HostProtocol::kOutOfRange);
        }
    }
}

TEST_F(HostParametersTest, TheInterceptorDecidesBeforeAnythingIsSet)
{
    struct Case {
        int answer;
        bool changed;
    };
    // An answer of 1 means that the interceptor has taken the set: the result is still 0 but the
    // parameter stays as it was. 0 and 2 both let the set go on.
    const Case cases[] = {{1, false}, {0, true}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::vector<std::pair<uint32_t, uint32_t>> asked;
        const HostParameters::SetInterceptor interceptor = [&](uint32_t thread, uint32_t index) {
            asked.emplace_back(thread, index);
            return c.answer;
        };
        // Switches the parameter off first, without the interceptor, so that each round starts
        // from the same state and the following set to 1 would be a change. It also keeps this
        // call out of the list of questions.
        ParameterValueBlock off{1, 0.0f};
        params_->ApplyParameterValue(kUI, &off);
        ParameterValueBlock on{1, 1.0f};
        const HostParameters::SetResult set = params_->ApplyParameterValue(kUI, &on, interceptor);
        EXPECT_EQ(set.result, 0);
        EXPECT_EQ(set.changed, c.changed);
        // The parameter was off before, so it is on now exactly when the set was let through.
        EXPECT_EQ(Set().GetElement("Stereo Imager")->GetParamValue(1, "Enable Stereoizer").Get<bool>(), c.changed);
        EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{kUI, 1}}));
    }
    // An index past the list is refused before the interceptor is asked.
    bool asked = false;
    ParameterValueBlock past{4, 1.0f};
    // The comma expression notes the question and answers 1. The index check has to come first,
    // since an interceptor asked about index 4 would hear of a parameter that does not exist.
    EXPECT_EQ(params_->ApplyParameterValue(kUI, &past, [&](uint32_t, uint32_t) { return asked = true, 1; }).result,
              HostProtocol::kOutOfRange);
    EXPECT_FALSE(asked);
}

// What the parameters tell the instance, in order.
class NotedInstance : public HostParameters::Instance {
public:
    void BeginValueSelector(uint32_t threadIndex) override { noted.push_back("begin " + std::to_string(threadIndex)); }
    void EndValueSelector(uint32_t threadIndex) override { noted.push_back("end " + std::to_string(threadIndex)); }
    // The flag tells a set that altered the parameter from one that left it alone; both are
    // reported.
    void AfterHostSet(uint32_t threadIndex, bool changed) override
    {
        noted.push_back("set " + std::to_string(threadIndex) + (changed ? " changed" : " same"));
    }
    // Returned by reference, so a test can assign the member after HostParameters has been made.
    // While it is empty, sets go through unasked.
    const HostParameters::SetInterceptor& GetSetInterceptor() const override { return interceptor; }

    HostParameters::SetInterceptor interceptor;
    std::vector<std::string> noted;
};

// The value selectors tell the instance around them on their thread index, a set after it set or
// left its parameter; counts and descriptions tell nothing. The instance's interceptor is asked.
TEST_F(HostParametersTest, TheInstanceHearsOfEveryValueSelector)
{
    // Declared before the parameters that keep a pointer to it, so it outlives them.
    NotedInstance instance;
    HostParameters params(*plugin_->GetTransform(), nullptr, &instance);
    HostProtocol::ParameterCountBlock count{};
    EXPECT_EQ(params.GetParameterCount(&count), 0);
    EXPECT_EQ(params.GetFullParameterCount(&count), 0);
    // The list holds four entries, so the count of 0 is already wrong and is answered before the
    // null pointer is looked at.
    EXPECT_EQ(params.DescribeParameters(0, nullptr), HostProtocol::kOutOfRange);
    EXPECT_TRUE(instance.noted.empty());

    const uint32_t q = FullIndex("Stereo Imager", "Crossover Q");
    // Index 2 is the stereoizer's delay. 8 lies in its range and differs from the value it starts
    // with, so the first set below changes it and the second, with the same block, does not.
    ParameterValueBlock automatable{2, 8.0f};
    ParameterValueBlock full{q, 9.0f};
    // Far past the end of the full list, to see what a refused set reports.
    ParameterValueBlock past{100000, 1.0f};
    EXPECT_EQ(params.SetParameterValue(kProcessing, &automatable), 0);
    EXPECT_EQ(params.SetParameterValue(kProcessing, &automatable), 0);
    EXPECT_EQ(params.GetParameterValue(kUI, &automatable), 0);
    EXPECT_EQ(params.SetFullParameterValue(kUI, &full), 0);
    EXPECT_EQ(params.GetFullParameterValue(kProcessing, &full), 0);
    EXPECT_EQ(params.SetFullParameterValue(kUI, &past), HostProtocol::kOutOfRange);
    // A set leaves three notes and a get two, so four sets and two gets make 16. The last three
    // belong to the refused set: begin and end still come as a pair, with the set reported as the
    // same.
    const std::vector<std::string> expected = {
        "begin 0", "set 0 changed", "end 0", "begin 0", "set 0 same", "end 0",   "begin 1",    "end 1",
        "begin 1", "set 1 changed", "end 1", "begin 0", "end 0",      "begin 1", "set 1 same", "end 1",
    };
    EXPECT_EQ(instance.noted, expected);

    std::vector<uint32_t> asked;
    instance.interceptor = [&](uint32_t, uint32_t index) {
        asked.push_back(index);
        return 1;
    };
    ParameterValueBlock again{2, 3.0f};
    EXPECT_EQ(params.SetParameterValue(kUI, &again), 0);
    EXPECT_EQ(asked, std::vector<uint32_t>{2});
    EXPECT_EQ(instance.noted.back(), "end 1");
    // The note before the closing one. The interceptor answered 1, so the set is still reported,
    // but without a change.
    EXPECT_EQ(instance.noted[instance.noted.size() - 2], "set 1 same") << "a swallowed set changes nothing";
}

TEST_F(HostParametersTest, TheProcessingSideAllocatesNothing)
{
    const uint32_t q = FullIndex("Stereo Imager", "Crossover Q");
    ParameterValueBlock automatable{2, 8.0f};
    ParameterValueBlock full{q, 9.0f};
    // Counting starts after FullIndex and the blocks, so what the search and the setup may
    // allocate is left out. Only the four processing calls fall inside.
    TestSupport::AllocationCounter counter;
    params_->ApplyParameterValue(kProcessing, &automatable);
    params_->GetParameterValue(kProcessing, &automatable);
    params_->ApplyFullParameterValue(kProcessing, &full);
    params_->GetFullParameterValue(kProcessing, &full);
    EXPECT_EQ(counter.Count(), 0u);
    // Shows that the calls did their work, as calls that refused everything would allocate nothing
    // either.
    EXPECT_EQ(automatable.value, 8.0f);
    EXPECT_EQ(full.value, 9.0f);
}

TEST_F(HostParametersTest, AutomatableIndicesAreFoundByElementAndParameter)
{
    DSP::Element* imager = Set().GetElement("Stereo Imager").get();
    struct Case {
        const DSP::Element* element;
        const char* param;
        std::optional<uint32_t> expected;
    };
    // Element and name have to match together. Global Bypass is index 0 with the Global element
    // but nothing with the imager. Crossover Q exists in the imager but is not automatable. A null
    // element finds nothing and is not dereferenced.
    const Case cases[] = {
        {Set().GetElement("Global").get(), "Global Bypass", 0u},
        {imager, "Band 1 Width Percent", 3u},
        {imager, "Crossover Q", std::nullopt},
        {imager, "Global Bypass", std::nullopt},
        {nullptr, "Global Bypass", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        EXPECT_EQ(params_->FindAutomatableIndex(c.element, c.param), c.expected);
    }
}

// A set that holds some of the product's elements and can lose one, as a set whose lazily loaded
// element is not loaded.
class BorrowedSet : public DSP::DSPSetBase {
public:
    // Both maps are copies, so removing an entry here leaves the set they were taken from as it
    // was. The two sides begin with the same elements.
    explicit BorrowedSet(const ElementMap& elements) : elements_(elements), processing_(elements) {}

    void Prepare(float, DSP::ChannelConfig) override {}
    void ServiceMainContext() override {}
    void Refresh() override {}
    // A missing name gives null and not a failure. That answer is what the parameters have to cope
    // with after Lose.
    std::shared_ptr<DSP::ElementDispatcher> GetElement(const String& name) override
    {
        const auto found = elements_.find(name);
        return found != elements_.end() ? found->second : nullptr;
    }
    const ElementMap& GetElements() const override { return elements_; }
    // The processing side's lookup uses its own map and hands out a plain pointer, so the caller
    // shares no ownership.
    DSP::ElementDispatcher* FindElement(const String& name) override
    {
        const auto found = processing_.find(name);
        return found != processing_.end() ? found->second.get() : nullptr;
    }
    const ElementMap& GetProcessingElements() const override { return processing_; }

    // Removes the element from both maps, so that the UI and the processing lookups miss it alike.
    void Lose(const String& name)
    {
        elements_.erase(name);
        processing_.erase(name);
    }

private:
    ElementMap elements_;
    ElementMap processing_;
};

class BorrowingTransform : public DSP::TransformBase {
public:
    // Keeps a reference to the set, which therefore has to outlive the transform; the test below
    // declares them in that order.
    BorrowingTransform(DSP::TransformHost& host, DSP::DSPSetBase& set) : TransformBase(host, {}), set_(set) {}
    DSP::DSPSetBase& GetDSPSet() override { return set_; }
    bool CountsLatencyOf(int, const String&) override { return false; }

private:
    DSP::DSPSetBase& set_;
};

TEST_F(HostParametersTest, AFullListElementThatIsMissingNowAnswersOutOfRange)
{
    // The elements are taken from the running instance and shared with it. The instance also
    // serves as the transform's host.
    BorrowedSet set({{"Global", Set().GetElement("Global")}, {"Stereo Imager", Set().GetElement("Stereo Imager")}});
    BorrowingTransform transform(*plugin_, set);
    HostParameters params(transform, nullptr);
    HostProtocol::ParameterCountBlock count{-1};
    EXPECT_EQ(params.GetParameterCount(&count), 0);
    EXPECT_EQ(count.count, 0);
    // The count of 0 matches the empty list, so the null array is accepted. Over the product's own
    // list the same call is refused.
    EXPECT_EQ(params.DescribeParameters(0, nullptr), 0) << "an empty list needs no entries";

    // With no automatable list, every full entry says so.
    auto entries = HostEntries<FullParameterDescription>(params.GetElementParams().size());
    ASSERT_EQ(params.DescribeFullParameters(static_cast<uint32_t>(entries.size()), entries.data()), 0);
    for (const FullParameterDescription& entry : entries) {
        EXPECT_EQ(entry.automatable, 0);
        // The fill is still in place, so the index was not written for any entry.
        EXPECT_EQ(entry.automatableIndex, 0xABABABABu);
    }

    // The search has no end check. It relies on the imager's records being in the list, which was
    // built while the set still held that element.
    uint32_t imagerParam = 0;
    while (params.GetElementParams()[imagerParam].elementName != "Stereo Imager")
        ++imagerParam;
    // The element goes after the list was made. Its records and their indices stay, so the index
    // is still inside the list and the refusal below comes from looking the element up at the time
    // of the call.
    set.Lose("Stereo Imager");
    for (const uint32_t thread : {kUI, kProcessing}) {
        SCOPED_TRACE(thread);
        ParameterValueBlock block{imagerParam, 0.75f};
        EXPECT_EQ(params.GetFullParameterValue(thread, &block), HostProtocol::kOutOfRange);
        // As with an index past the list, the host's value is left alone.
        EXPECT_EQ(block.value, 0.75f);
        const HostParameters::SetResult answered = params.ApplyFullParameterValue(thread, &block);
        EXPECT_EQ(answered.result, HostProtocol::kOutOfRange);
        EXPECT_FALSE(answered.changed);
    }
    // Index 0 belongs to Global, which comes before Stereo Imager in the list. One lost element
    // must not affect the others or shift their indices.
    ParameterValueBlock global{0, 0.0f};
    EXPECT_EQ(params.GetFullParameterValue(kUI, &global), 0) << "the element still there answers";
}

}  // namespace
