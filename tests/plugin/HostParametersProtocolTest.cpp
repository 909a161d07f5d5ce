/*
 * Checks the parameter selectors as a host uses them. The first test builds a Plugin directly and
 * compares the entries HostParameters writes with what ParameterAccess reads from the same bytes.
 * The fixture works through a library instance and two views of it, the automatable list and the
 * full list, which number the same parameters differently. A value set through one view has to be
 * readable through the other, and a saved state chunk has to bring it back.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "host/StateChunkAccess.h"
#include "plugin/HostParameters.h"
#include "plugin/Plugin.h"
#include "protocol/HostProtocol.h"
#include "tests/support/LoadedLibrary.h"

namespace {

using Host::ParameterAccess;
using Host::ParameterInfo;
using Host::ParameterList;

constexpr uint32_t kUI = Util::kUIThread;
constexpr uint32_t kProcessing = Util::kProcessingThread;
// The tests below also expect this answer for an index past the list and for a description count
// that does not match.
constexpr int32_t kNotServed = 6;

// The host's reading of an entry agrees with what the instance writes, field by field, for every
// parameter of the product.
TEST(HostParameterEntriesTest, TheHostReadsWhatTheInstanceWrites)
{
    Host::HostSide host;
    HostProtocol::HostInfoBlock info{};
    info.formatKind = HostProtocol::kFormatVST3;
    Plugin plugin(&Host::HostSide::Callback, &host, "", info, 48000.0f, 1, false);
    // Without a translator the names and value texts are written as the records hold them, which
    // lets the loop compare them directly.
    const HostParameters params(*plugin.GetTransform(), nullptr);
    const auto& records = params.GetElementParams();
    // Sized to the list exactly, because a description call with any other count is refused.
    std::vector<HostProtocol::FullParameterDescription> entries(records.size());
    ASSERT_EQ(params.DescribeFullParameters(static_cast<uint32_t>(records.size()), entries.data()), 0);
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i].paramName.Bytes());
        // The reader takes plain bytes, so a field placed differently on the two sides shows up
        // here as a wrong value.
        const ParameterInfo read =
            ParameterAccess::FromEntry(reinterpret_cast<const uint8_t*>(&entries[i]), ParameterList::kFull);
        EXPECT_EQ(read.name, records[i].paramName.Bytes());
        EXPECT_EQ(read.kind, records[i].GetKind());
        EXPECT_EQ(read.minimum, entries[i].minimum);
        EXPECT_EQ(read.maximum, entries[i].maximum);
        EXPECT_EQ(read.defaultValue, entries[i].defaultValue);
        EXPECT_EQ(read.code, entries[i].code);
        // The flag in the entry decides whether the reader gives an index at all; without it the
        // optional stays empty.
        EXPECT_EQ(read.automatableIndex.has_value(), entries[i].automatable == 1);
        // An entry carries the value names as one text joined by tabs, and the reader has to split
        // it back into the same names in the same order.
        if (const auto* described = std::get_if<DSP::AutomatableEnumParam>(&records[i].descriptor)) {
            std::vector<std::string> names;
            for (const auto& [value, name] : described->valueNames)
                names.push_back(name);
            EXPECT_EQ(read.valueTexts, names);
        }
    }
}

// The parameter selectors through the library a host loads. Until the instance serves them they
// answer 6, and the tests that need them are skipped.
class HostParametersProtocolTest : public ::testing::Test {
protected:
    // The fatal assertion ends the test here if no instance was made, since the accessors below
    // dereference it.
    void SetUp() override
    {
        instance_ = PluginTest::MakeLibraryInstance(host_);
        ASSERT_NE(instance_, nullptr);
    }

    // Skips the test when the instance does not serve host parameters.
    bool Served()
    {
        // Counting the automatable list is the probe. An answer other than 0 or 6 is recorded as a
        // failure and also gives false.
        uint32_t count = 0;
        const int32_t result = ParameterAccess(*instance_, ParameterList::kAutomatable).Count(kUI, count);
        EXPECT_TRUE(result == 0 || result == kNotServed) << result;
        return result == 0;
    }

    ParameterAccess Automatable() const { return ParameterAccess(*instance_, ParameterList::kAutomatable); }
    ParameterAccess Full() const { return ParameterAccess(*instance_, ParameterList::kFull); }

    Host::HostSide host_;
    std::unique_ptr<Host::PluginInstance> instance_;
};

TEST_F(HostParametersProtocolTest, TheAutomatableListIsTheProductsFour)
{
    ASSERT_TRUE(Served());
    std::vector<ParameterInfo> parameters;
    ASSERT_EQ(Automatable().Describe(parameters), 0);
    ASSERT_EQ(parameters.size(), 4u);
    const char* names[] = {"Global Bypass", "Enable Stereoize", "Stereoize Amt", "Width"};
    const int32_t kinds[] = {ParameterInfo::kBool, ParameterInfo::kBool, ParameterInfo::kFloat, ParameterInfo::kFloat};
    for (size_t i = 0; i < parameters.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(parameters[i].name, names[i]);
        EXPECT_EQ(parameters[i].kind, kinds[i]);
        EXPECT_TRUE(parameters[i].automatable);
    }
    // Index 3 is the one the value and state tests below use, and its range of -100 to 100 is why
    // -40 and 50 come back unheld.
    EXPECT_EQ(parameters[3].text, "%");
    EXPECT_EQ(parameters[3].minimum, -100.0f);
    EXPECT_EQ(parameters[3].maximum, 100.0f);
}

TEST_F(HostParametersProtocolTest, ADescriptionCountOneShortLeavesTheArrayUntouched)
{
    ASSERT_TRUE(Served());
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full);
        uint32_t count = 0;
        ASSERT_EQ((full ? Full() : Automatable()).Count(kUI, count), 0);
        ASSERT_GT(count, 0u);
        const size_t entrySize = full ? ParameterAccess::kFullEntrySize : ParameterAccess::kEntrySize;
        // Room for the whole list, not for the smaller count asked for, so that a mistaken write
        // stays inside the array and shows against the fill.
        Host::ArgumentBlock entries(count * entrySize, 0xAB);
        using HostProtocol::DescribeParametersBlock;
        Host::ArgumentBlock block(sizeof(DescribeParametersBlock));
        // Four automatable parameters make this a request for three. The instance must refuse it
        // as a whole and not fill the first three entries.
        block.Put<uint32_t>(offsetof(DescribeParametersBlock, count), count - 1);
        block.PutPointer(offsetof(DescribeParametersBlock, entries), entries.Data());
        using S = HostProtocol::Selector;
        EXPECT_EQ(instance_->Call(full ? S::DescribeFullParameters : S::DescribeParameters, kUI, block.Data()),
                  kNotServed);
        EXPECT_EQ(std::vector<uint8_t>(entries.Bytes(), entries.Bytes() + entries.Size()),
                  std::vector<uint8_t>(entries.Size(), 0xAB));
    }
}

TEST_F(HostParametersProtocolTest, ValuesGoThroughTheSelectorsOnBothThreads)
{
    ASSERT_TRUE(Served());
    struct Case {
        uint32_t thread;
        uint32_t index;
        float set;
        float read;
    };
    // Index 3 is a float and passes unchanged. Indices 0 and 1 are switches, true from one half
    // up: 0.49 reads back as 0, while 0.5 and 0.7 read back as 1. The cases share one instance and
    // run in this order.
    const Case cases[] = {
        {kUI, 3, 0.75f, 0.75f},           {kUI, 0, 0.49f, 0.0f},        {kUI, 0, 0.5f, 1.0f},
        {kProcessing, 3, -40.0f, -40.0f}, {kProcessing, 1, 0.7f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(Automatable().Set(c.thread, c.index, c.set), 0);
        // No case expects -1, so a Get that answers 0 without writing is caught.
        float value = -1.0f;
        EXPECT_EQ(Automatable().Get(c.thread, c.index, value), 0);
        EXPECT_EQ(value, c.read);
    }
    float value = 0.0f;
    // Indices run from 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(Automatable().Get(kUI, 4, value), kNotServed);
    EXPECT_EQ(Automatable().Set(kUI, 4, 1.0f), kNotServed);
}

TEST_F(HostParametersProtocolTest, TheFullListPointsAtTheAutomatableIndices)
{
    ASSERT_TRUE(Served());
    std::vector<ParameterInfo> parameters;
    ASSERT_EQ(Full().Describe(parameters), 0);
    // The positions in the full list are looked up by name, so the test does not depend on where
    // the parameters stand there.
    uint32_t width = 0;
    uint32_t type = 0;
    for (uint32_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == "Band 1 Width Percent")
            width = i;
        if (parameters[i].name == "Crossover Type")
            type = i;
    }
    EXPECT_EQ(parameters[width].automatableIndex, 3u);
    EXPECT_FALSE(parameters[type].automatableIndex);
    EXPECT_EQ(parameters[type].valueTexts, (std::vector<std::string>{"Analog", "Digital", "Hybrid"}));

    // An enumeration set from the full list is rounded and held in its range.
    struct Case {
        float set;
        float read;
    };
    // 0.4 rounds to 0. 1.5 rounds away from zero to 2. -0.6 rounds to -1 and is held at the
    // bottom, 0.
    for (const Case c : {Case{0.4f, 0.0f}, Case{1.5f, 2.0f}, Case{-0.6f, 0.0f}}) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(Full().Set(kUI, type, c.set), 0);
        float value = -1.0f;
        EXPECT_EQ(Full().Get(kUI, type, value), 0);
        EXPECT_EQ(value, c.read);
    }
    // The automatable list sees a change made through the full list.
    EXPECT_EQ(Full().Set(kUI, width, 12.0f), 0);
    float value = 0.0f;
    EXPECT_EQ(Automatable().Get(kUI, 3, value), 0);
    EXPECT_EQ(value, 12.0f);
}

TEST_F(HostParametersProtocolTest, AStateChunkBringsTheParametersBack)
{
    ASSERT_TRUE(Served());
    const Host::StateChunkAccess state(*instance_);
    ASSERT_EQ(Automatable().Set(kUI, 3, -40.0f), 0);
    std::vector<uint8_t> chunk;
    // Starts true so that Get has to clear it; the equal flag further down likewise starts
    // opposite to the answer expected.
    bool failed = true;
    const int32_t got = state.Get(chunk, failed);
    ASSERT_FALSE(got == kNotServed);
    ASSERT_EQ(got, 0);
    ASSERT_FALSE(failed);

    // Moves the live value away from the saved -40. The difference of 90 is far beyond the
    // tolerance of 0.001, so the comparison must say unequal.
    ASSERT_EQ(Automatable().Set(kUI, 3, 50.0f), 0);
    bool equal = true;
    EXPECT_EQ(state.Compare(chunk, 0.001f, equal, failed), 0);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(equal);
    EXPECT_EQ(state.Set(chunk, 2000, failed), 0);
    EXPECT_FALSE(failed);
    float value = 0.0f;
    EXPECT_EQ(Automatable().Get(kUI, 3, value), 0);
    EXPECT_EQ(value, -40.0f);
    // The same comparison now has to turn equal from false to true, which shows that Set restored
    // the instance and not merely answered 0.
    EXPECT_EQ(state.Compare(chunk, 0.001f, equal, failed), 0);
    EXPECT_TRUE(equal);
}

}  // namespace
