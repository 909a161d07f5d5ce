/*
 * Checks, through the shared library as a host loads it, which element values travel in an
 * instance's state chunk and which live in the machine-wide store. The fixture builds one library
 * instance per test, and parameters are reached by name through the full parameter list. One test
 * follows settings from an instance into the store and into the next instance. The other decodes
 * saved chunks to text, gathers the extra bytes by element name and compares them after a restore
 * into the same instance and into a second one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/ThreadRoles.h"
#include "QxBase/Util/Value.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "host/StateChunkAccess.h"
#include "plugin/PluginFactoryImpl.h"
#include "tests/support/ForeignChunk.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/StoredProductValues.h"

namespace {

constexpr uint32_t kUI = Util::kUIThread;
constexpr uint32_t kSavedByThisVersion = 2000;

using PluginTest::ChunkOf;

// Every element record's "Extra Bytes", by element name, wherever the records sit in the tree.
void CollectExtraBytes(const Util::Dictionary& tree, std::map<std::string, Util::Bytes>& found)
{
    // A record counts when it holds both entries. Should two records share an element name, the
    // one visited later replaces the earlier bytes, so the map cannot show duplicates.
    const std::optional<String> name = tree.GetString("Element Name");
    const std::optional<Util::Bytes> bytes = tree.GetBytes("Extra Bytes");
    if (name && bytes)
        found[name->CString()] = *bytes;
    // The walk goes on below a record that has already matched, so nested elements are found too.
    // Values that are not dictionaries are passed over.
    for (const auto& [key, value] : tree) {
        if (const Util::Dictionary* child = value.AsDictionary())
            CollectExtraBytes(*child, found);
    }
}

std::map<std::string, Util::Bytes> ExtraBytesOf(const std::vector<uint8_t>& chunk)
{
    const std::string text = PluginTest::TextOfChunk(chunk);
    const std::optional<Util::Dictionary> tree = Util::ValueFromJsonText(text.data(), text.size());
    // A non-fatal check is used because gtest's fatal ones need a function returning void. Text
    // that does not parse fails the test and yields an empty map.
    EXPECT_TRUE(tree.has_value());
    std::map<std::string, Util::Bytes> found;
    if (tree)
        CollectExtraBytes(*tree, found);
    return found;
}

// The product's module elements through the shared library a host loads.
class ModuleElementsProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        instance_ = PluginTest::MakeLibraryInstance(host_);
        ASSERT_NE(instance_, nullptr);
    }

    Host::ParameterAccess Full() const { return Host::ParameterAccess(*instance_, Host::ParameterList::kFull); }

    // Where the parameter of that name sits in the full list; fails the test when it is missing.
    uint32_t IndexOf(const std::string& name) const
    {
        // The list is described anew for each lookup, so an index is not carried over from an
        // instance that has since been replaced.
        std::vector<Host::ParameterInfo> parameters;
        EXPECT_EQ(Full().Describe(parameters), 0);
        for (uint32_t i = 0; i < parameters.size(); ++i) {
            if (parameters[i].name == name)
                return i;
        }
        ADD_FAILURE() << name << " is not in the full list";
        // Index 0 is also a valid position, so after the reported failure the caller goes on with
        // the first parameter.
        return 0;
    }

    // Declared before the instance so that it is destroyed after it; the instance is made with
    // this host.
    Host::HostSide host_;
    std::unique_ptr<Host::PluginInstance> instance_;
};

using PluginTest::StoredValues;

TEST_F(ModuleElementsProtocolTest, MachineWideSettingsOutliveTheInstanceAndStayOutOfTheChunk)
{
    struct Case {
        const char* name;
        float value;
        float defaultValue;
        // The name in the store is built from group, kind and element name: "Global Opacity" is a
        // Float in the Global group, giving "Params.Global.Float.Global Opacity".
        const char* key;
    };
    const Case cases[] = {
        {"Global Opacity", 55.0f, 100.0f, "Params.Global.Float.Global Opacity"},
        {"Global FPS", 12.0f, 30.0f, "Params.Global.Float.Global FPS"},
        {"Global Keyboard Support", 2.0f, 1.0f, "Params.Global.Enum.Global Keyboard Support"},
        {"Global History Depth", 3.0f, 1.0f, "Params.Global.Enum.Global History Depth"},
        {"Global Enable Tooltips", 0.0f, 1.0f, "Params.Global.Bool.Global Enable Tooltips"},
        {"Global AutoGain Legacy Behavior", 0.0f, 1.0f, "Params.Global.Bool.Global AutoGain Legacy Behavior"},
        {"Vectorscope Detection Method", 2.0f, 0.0f, "Params.AudioStreamer.Enum.Vectorscope Detection Method"},
    };
    std::vector<std::string> keys;
    for (const Case& c : cases)
        keys.push_back(c.key);
    StoredValues stored(keys);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case uses -1, so a read that reports success without writing a value is caught by the
        // comparison.
        float value = -1.0f;
        ASSERT_EQ(Full().Get(kUI, IndexOf(c.name), value), 0);
        EXPECT_EQ(value, c.defaultValue);
        ASSERT_EQ(Full().Set(kUI, IndexOf(c.name), c.value), 0);
    }
    // The instance state carries none of them.
    const std::string text = PluginTest::TextOfChunk(PluginTest::StateChunkOf(*instance_));
    // A search in an empty text finds nothing, which would let the absence checks below pass for
    // no reason.
    ASSERT_FALSE(text.empty());
    for (const Case& c : cases)
        EXPECT_EQ(text.find(c.name), std::string::npos) << c.name;
    // A name that does belong in the state is found in the same text, which shows that the search
    // can find element names there.
    EXPECT_NE(text.find("Global Dirty Flag"), std::string::npos);

    // Stored under the element's name in the set when the instance goes.
    instance_.reset();
    std::vector<String> names;
    stored.Store().ValueNames(names, String(""));
    for (const Case& c : cases)
        EXPECT_NE(std::find(names.begin(), names.end(), String(c.key)), names.end()) << c.key;

    instance_ = PluginTest::MakeLibraryInstance(host_);
    ASSERT_NE(instance_, nullptr);
    // The new instance must start from the stored values: Global Opacity reads 55 here, where the
    // first instance began at 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = -1.0f;
        ASSERT_EQ(Full().Get(kUI, IndexOf(c.name), value), 0);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(ModuleElementsProtocolTest, AStateChunkRoundTripKeepsEveryElementsExtraBytes)
{
    const std::vector<uint8_t> saved = PluginTest::StateChunkOf(*instance_);
    const std::map<std::string, Util::Bytes> before = ExtraBytesOf(saved);
    // Two empty maps would compare equal, so the round trip proves something only when the first
    // chunk holds bytes.
    ASSERT_FALSE(before.empty());
    // The module element's children have none, so its record carries none.
    EXPECT_EQ(before.count("Stereo Imager"), 0u);

    // Written again by another writer, the same state comes back with every element's bytes.
    bool failed = true;
    ASSERT_EQ(
        Host::StateChunkAccess(*instance_).Set(ChunkOf(PluginTest::TextOfChunk(saved)), kSavedByThisVersion, failed),
        0);
    EXPECT_FALSE(failed);
    EXPECT_EQ(ExtraBytesOf(PluginTest::StateChunkOf(*instance_)), before);
    // The decoded texts are compared rather than the chunks, so a difference in packing alone does
    // not matter.
    EXPECT_EQ(PluginTest::TextOfChunk(PluginTest::StateChunkOf(*instance_)), PluginTest::TextOfChunk(saved));

    // And through a second instance, as a host restores a session.
    Host::HostSide otherHost;
    std::unique_ptr<Host::PluginInstance> other = PluginTest::MakeLibraryInstance(otherHost);
    ASSERT_NE(other, nullptr);
    failed = true;
    // This time the chunk goes in exactly as it was saved, without being rewritten from its text
    // first.
    ASSERT_EQ(Host::StateChunkAccess(*other).Set(saved, kSavedByThisVersion, failed), 0);
    EXPECT_FALSE(failed);
    std::vector<uint8_t> restored;
    ASSERT_EQ(Host::StateChunkAccess(*other).Get(restored, failed), 0);
    EXPECT_EQ(ExtraBytesOf(restored), before);
}

}  // namespace
