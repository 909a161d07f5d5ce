/*
 * Builds chain managers over small test modules and compares the bytes they save, and the order
 * they restore, with records put together here by hand. The fixture's map plays the part of the
 * element set: the manager looks modules up there by name whenever it needs one, so a test changes
 * the outcome by publishing, replacing or clearing entries. Saving goes from the chain through
 * ReadLabel into the extra bytes. Restoring goes from bytes through the parser to the UI chain and
 * the stored labels, with version 0 records rewritten first. The closing test feeds random bytes
 * to the parser.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dsp/chain/PelluxElementChainManager.h"
#include "dsp/chain/SerialChainController.h"
#include "dsp/chain/SpecialChainModuleName.h"
#include "dsp/framework/ElementParamData.h"
#include "tests/support/ChainTestModule.h"

namespace {

using Bytes = std::vector<uint8_t>;
using DSP::PelluxElementChainManager;
using DSPTest::ChainTestModule;
using DSPTest::OrderOf;
using Names = std::vector<std::string>;

// A module that may carry a label, as the product's chain modules do.
class LabelledModule : public ChainTestModule {
public:
    // No text leaves the label unset, while an empty text gives a label of length 0. The two must
    // stay apart, because the record writes flag 0 for the first and flag 1 for the second.
    LabelledModule(DSP::ElementHost* host, const char* name, std::optional<std::string> text)
        : ChainTestModule(host, name)
    {
        if (text)
            label = String(std::string(*text));
    }
    std::optional<String> label;
};

// Handed to the manager as its way of asking for a label. The cast lets a plain ChainTestModule
// pass through and answer "no label", the same answer as a LabelledModule without one.
std::optional<String> ReadLabel(DSP::Element& element)
{
    auto* labelled = dynamic_cast<LabelledModule*>(&element);
    return labelled != nullptr ? labelled->label : std::nullopt;
}

std::vector<String> ToStrings(const Names& names)
{
    std::vector<String> result;
    for (const std::string& name : names)
        result.emplace_back(std::string(name));
    return result;
}

// A text is a four-byte length followed by its characters, with no terminator. "AB" becomes 02 00
// 00 00 41 42.
void AppendText(Bytes& bytes, const std::string& text)
{
    const auto length = static_cast<uint32_t>(text.size());
    // Shifting puts the lowest byte first whatever the byte order of the machine, so the expected
    // bytes are the same on each platform.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

struct RecordEntry {
    std::string name;
    std::optional<std::string> label;
};

// The product record of the entries, written here independently of the manager.
Bytes Record(const std::vector<RecordEntry>& entries)
{
    Bytes bytes;
    for (const RecordEntry& entry : entries) {
        // The flag comes ahead of the name and tells a reader whether a second text follows it. B
        // without a label and then A labelled "x" give 00 01 00 00 00 42, then 01 01 00 00 00 41
        // 01 00 00 00 78. No entries give no bytes here, not the empty-chain byte.
        bytes.push_back(entry.label ? 1 : 0);
        AppendText(bytes, entry.name);
        if (entry.label)
            AppendText(bytes, *entry.label);
    }
    return bytes;
}

// The version 0 layout: names only, with neither flag bytes nor labels. Feeding it to the current
// parser without the upgrade would misread the first length byte as a flag.
Bytes BaseRecord(const Names& names)
{
    Bytes bytes;
    for (const std::string& name : names)
        AppendText(bytes, name);
    return bytes;
}

class PelluxElementChainManagerTest : public ::testing::Test {
protected:
    // The look-up captures the fixture and searches the map at the time of each call, so modules
    // published or cleared after this point still count. The manager must therefore not outlive
    // the fixture.
    std::unique_ptr<PelluxElementChainManager> MakeManager(Names defaultOrder = {})
    {
        DSP::ElementChainManager::Settings settings;
        settings.sumLatencies = false;
        settings.defaultOrder = ToStrings(defaultOrder);
        return std::make_unique<PelluxElementChainManager>(
            &host, 44100.0f, DSPTest::kChainStereo, settings,
            [this](const String& name) -> std::shared_ptr<DSP::Element> {
                const auto found = published.find(name.CString());
                // Null for an unknown name is an ordinary answer: when saving, the manager then
                // falls back on the element held by the chain node.
                return found != published.end() ? found->second : nullptr;
            },
            ReadLabel);
    }

    // Published in the set's map, and so found by the manager.
    std::shared_ptr<LabelledModule> Publish(const char* name, std::optional<std::string> label = std::nullopt)
    {
        auto module = std::make_shared<LabelledModule>(&host, name, std::move(label));
        // A second module under the same name takes the first one's place in the map.
        published[name] = module;
        return module;
    }

    static Bytes ExtraBytes(PelluxElementChainManager& manager)
    {
        // The buffer has exactly the size the manager asks for, since a span of another size is
        // left unwritten. The 0xEE filler makes a byte that was skipped show up in the comparison.
        Bytes bytes(manager.GetExtraBytesSize(), 0xEE);
        manager.WriteExtraBytes(bytes);
        return bytes;
    }

    // Declared before the map so that it is destroyed after it: the modules in the map hold a
    // pointer to this host.
    DSPTest::TestHost host;
    std::map<std::string, std::shared_ptr<DSP::Element>> published;
};

TEST_F(PelluxElementChainManagerTest, KeepsItsPreparationAndDeclaresVersionOne)
{
    auto manager = MakeManager();
    EXPECT_EQ(manager->GetName(), "ElementChain");
    // MakeManager prepared it for 44100, so another rate is turned down even though the channel
    // configuration is the same.
    EXPECT_FALSE(manager->AcceptsSetup(48000.0f, DSPTest::kChainStereo));
    // Version 1 marks the layout with flags and labels; records of version 0 go through
    // UpgradeParams.
    EXPECT_EQ(manager->GetParamVersion(), 1);
    EXPECT_TRUE(manager->GetParams().empty());
}

TEST_F(PelluxElementChainManagerTest, WritesEachModuleWithItsLabelWhenItCarriesOne)
{
    // Spelled out byte by byte, so that one expectation does not rest on Record: flag 0, length 13
    // (0x0D) and the 13 characters, 18 bytes in all.
    const Bytes imager = {0x00, 0x0D, 0x00, 0x00, 0x00, 'S', 't', 'e', 'r',
                          'e',  'o',  ' ',  'I',  'm',  'a', 'g', 'e', 'r'};
    struct Module {
        const char* name;
        // Chooses the class of the module; the label below is used only when this is true.
        bool labelled;
        std::optional<std::string> label;
    };
    struct Case {
        const char* what;
        std::vector<Module> modules;
        Bytes expected;
    };
    // An empty chain needs a byte of its own, because on reading, a record without any bytes means
    // "keep the current order".
    const Case cases[] = {
        {"an unlabelled module", {{"Stereo Imager", false, {}}}, imager},
        {"a module that could carry a label but has none", {{"Stereo Imager", true, {}}}, imager},
        {"a labelled module", {{"AB", true, "Main"}}, Record({{"AB", "Main"}})},
        {"an empty label is written as length 0",
         {{"AB", true, ""}},
         {0x01, 0x02, 0x00, 0x00, 0x00, 'A', 'B', 0x00, 0x00, 0x00, 0x00}},
        {"in processing order",
         {{"B", false, {}}, {"A", true, "x"}, {"C", true, ""}},
         Record({{"B", {}}, {"A", "x"}, {"C", ""}})},
        {"an empty chain is the empty-chain byte", {}, {0xDB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Modules left in the map by an earlier case would still be found by name and could lend
        // their labels to this one.
        published.clear();
        auto manager = MakeManager();
        for (const Module& module : c.modules) {
            // Plain modules are not published, so these cases also go through the fallback to the
            // node's own element.
            if (module.labelled)
                manager->AddElement(Publish(module.name, module.label), String());
            else
                manager->AddElement(std::make_shared<ChainTestModule>(&host, module.name), String());
        }
        // Checked by itself because ExtraBytes sizes its buffer with the same call.
        EXPECT_EQ(manager->GetExtraBytesSize(), c.expected.size());
        EXPECT_EQ(ExtraBytes(*manager), c.expected);
    }
}

// A failed look-up must not lose a module from the saved chain, so the name and label then come
// from the node.
TEST_F(PelluxElementChainManagerTest, AModuleTheSetDoesNotFindIsStillSaved)
{
    auto manager = MakeManager();
    // Not published: the manager reads the node's own element.
    manager->AddElement(std::make_shared<LabelledModule>(&host, "Hidden", "Kept"), String());
    manager->AddElement(Publish("Shown"), String());
    EXPECT_EQ(ExtraBytes(*manager), Record({{"Hidden", "Kept"}, {"Shown", {}}}));

    // The set's element of that name is the one whose label counts.
    published["Hidden"] = std::make_shared<LabelledModule>(&host, "Hidden", "From Set");
    // The chain has not changed since the first record; only the map has. The look-up is thus made
    // afresh for each write, and nothing from the earlier one is kept.
    EXPECT_EQ(ExtraBytes(*manager), Record({{"Hidden", "From Set"}, {"Shown", {}}}));
}

// Labels read from a record are kept by name in the manager and are not handed back to the
// modules. A's module still says "Own", yet later records carry "Restored". A stored label
// replaces a module's own one but does not give a label to a module that has none.
TEST_F(PelluxElementChainManagerTest, ARestoredLabelReplacesTheModulesOwnInLaterRecords)
{
    auto manager = MakeManager();
    manager->AddElement(Publish("A", "Own"), String());
    manager->AddElement(Publish("B"), String());
    manager->ReadExtraBytes(Record({{"B", "Ignored"}, {"A", "Restored"}}));
    EXPECT_EQ(OrderOf(manager->GetUIChain()), (Names{"B", "A"}));
    EXPECT_EQ(manager->GetLabels(), (std::map<String, String>{{"A", "Restored"}, {"B", "Ignored"}}));
    // B carries no label of its own, so its stored one is not written.
    EXPECT_EQ(ExtraBytes(*manager), Record({{"B", {}}, {"A", "Restored"}}));
}

// The one module A and the default order {"A"} both take 1 + 4 + 1 = 6 bytes, so the sizes 0, 5
// and 7 are wrong for both writers. Neither may write even a part that would fit.
TEST_F(PelluxElementChainManagerTest, WritesNothingIntoASpanOfAnotherSize)
{
    auto manager = MakeManager({"A"});
    manager->AddElement(Publish("A"), String());
    const std::size_t size = manager->GetExtraBytesSize();
    for (const std::size_t wrong : {std::size_t{0}, size - 1, size + 1}) {
        Bytes bytes(wrong, 0xEE);
        manager->WriteExtraBytes(bytes);
        EXPECT_EQ(bytes, Bytes(wrong, 0xEE));
        manager->WriteDefaultExtraBytes(bytes);
        EXPECT_EQ(bytes, Bytes(wrong, 0xEE));
    }
}

TEST_F(PelluxElementChainManagerTest, TheDefaultRecordIsTheDefaultOrderWithoutLabels)
{
    struct Case {
        Names order;
        Bytes expected;
    };
    // An empty default order gives no bytes at all, unlike an empty chain, which gives 0xDB. Read
    // back, the former leaves the chain as it is and the latter empties it.
    const Case cases[] = {
        {{"Stereo Imager"}, Record({{"Stereo Imager", {}}})},
        {{"A", "B"}, Record({{"A", {}}, {"B", {}}})},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.size());
        auto manager = MakeManager(c.order);
        // Labels of modules in the chain never reach the default record.
        manager->AddElement(Publish("A", "Label"), String());
        Bytes bytes(manager->GetDefaultExtraBytesSize(), 0xEE);
        manager->WriteDefaultExtraBytes(bytes);
        EXPECT_EQ(bytes, c.expected);
    }
}

// A record sets the whole chain: modules it does not name leave it. Parsing stops at the first
// entry that does not fit, and the whole entries before it still apply.
TEST_F(PelluxElementChainManagerTest, RestoresTheOrderOfARecord)
{
    // B's label claims five characters and only four are left, so B is dropped along with its name
    // although the name itself was complete.
    Bytes truncatedLabel = Record({{"A", {}}, {"B", "Label"}});
    truncatedLabel.pop_back();
    // After A's 6 bytes, the flag and the length, the offset is 11. Adding 0xFFFFFFFF to it in 32
    // bits would wrap to 10, which lies within the 12 bytes, so a bounds check must compare with
    // the bytes remaining.
    Bytes hugeLength = Record({{"A", {}}});
    hugeLength.insert(hugeLength.end(), {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 'B'});
    // The same length placed on the label: B's name reads well, and the entry must fall all the
    // same.
    Bytes hugeLabel = Record({{"A", {}}});
    hugeLabel.insert(hugeLabel.end(), {0x01, 0x01, 0x00, 0x00, 0x00, 'B', 0xFF, 0xFF, 0xFF, 0xFF});
    struct Case {
        const char* what;
        Bytes record;
        Names expected;
    };
    // Of a repeated name the first place counts, so B, A, B becomes B, A. An unknown name is
    // skipped without ending the restore.
    const Case cases[] = {
        {"a reordering", Record({{"C", {}}, {"A", "x"}, {"B", {}}}), {"C", "A", "B"}},
        {"a module left out", Record({{"B", {}}}), {"B"}},
        {"no bytes keep the current order", {}, {"A", "B", "C"}},
        {"the empty-chain byte empties the chain", {0xDB}, {}},
        {"a label running past the end drops its entry", truncatedLabel, {"A"}},
        {"a name length past the end", hugeLength, {"A"}},
        {"a label length past the end", hugeLabel, {"A"}},
        {"a name twice", Record({{"B", {}}, {"A", {}}, {"B", {}}}), {"B", "A"}},
        {"an unknown name", Record({{"A", {}}, {"Nowhere", {}}}), {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = MakeManager();
        for (const char* name : {"A", "B", "C"})
            manager->AddElement(Publish(name), String());
        manager->ReadExtraBytes(c.record);
        EXPECT_EQ(OrderOf(manager->GetUIChain()), c.expected);
        // The flag is about special modules turned away; unknown, repeated or damaged entries
        // leave it false.
        EXPECT_FALSE(manager->GetExcludedModuleDropped());
    }
}

TEST_F(PelluxElementChainManagerTest, ASavedChainComesBackWhole)
{
    auto saved = MakeManager();
    saved->AddElement(Publish("Stereo Imager", ""), String());
    saved->AddElement(Publish("Other", "Named"), String());
    const Bytes record = ExtraBytes(*saved);

    // A fresh set: its modules exist only once the controller creates them for the record.
    published.clear();
    auto restored = MakeManager();
    // The controller has to exist before the record is read. With an empty map and no controller,
    // both names would be unknown and would be dropped.
    DSP::SerialChainController controller(*restored, nullptr, [this](const String& name) {
        return std::make_shared<LabelledModule>(&host, name.CString(), std::nullopt);
    });
    restored->ReadExtraBytes(record);
    EXPECT_EQ(OrderOf(restored->GetUIChain()), (Names{"Stereo Imager", "Other"}));
    // The new modules were made without labels, so these come from the record alone, and the empty
    // label survives as a label.
    EXPECT_EQ(restored->GetLabels(), (std::map<String, String>{{"Other", "Named"}, {"Stereo Imager", ""}}));
}

// The match is exact: a change of case, a space at either end or a mere prefix makes a name
// ordinary.
TEST(SpecialChainModuleName, OnlyTheFourNamesAsTheyStandAreSpecial)
{
    struct Case {
        String name;
        bool special;
    };
    const Case cases[] = {
        {"Reference", true},      {"Match EQ", true},   {"Spectral Shaper", true}, {"Clarity", true},
        {"reference", false},     {"Match EQ ", false}, {" Clarity", false},       {"MATCH EQ", false},
        {"Stereo Imager", false}, {"", false},          {String(), false},         {"Match", false},
    };
    for (const Case& c : cases) {
        // Keeps the null String apart from the empty one in a failure message, where "" would show
        // as nothing.
        SCOPED_TRACE(c.name.IsNull() ? "(null)" : c.name.CString());
        EXPECT_EQ(DSP::IsSpecialChainModuleName(c.name), c.special);
    }
}

TEST_F(PelluxElementChainManagerTest, DropsTheSpecialModulesUnlessAccepted)
{
    struct Case {
        bool accept;
        Names stored;
        Names expected;
        bool dropped;
    };
    // "match eq" differs from the special name in case only, so it stays. In the first case two of
    // the five stored names go and three are left in their old order.
    const Case cases[] = {
        {false, {"A", "Match EQ", "B", "match eq", "Reference"}, {"A", "B", "match eq"}, true},
        {true, {"A", "Match EQ", "B", "match eq", "Reference"}, {"A", "Match EQ", "B", "match eq", "Reference"}, false},
        // An order of ordinary modules comes back as it was stored.
        {false, {"B", "match eq", "A"}, {"B", "match eq", "A"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accept);
        auto manager = MakeManager();
        for (const char* name : {"A", "B", "Match EQ", "match eq", "Reference"})
            manager->AddElement(Publish(name), String());
        // Set ahead of the read, because reading is the step that filters the names.
        manager->SetAcceptExcludedModules(c.accept);
        std::vector<RecordEntry> entries;
        // The label on "Match EQ" checks that dropping a module also skips its label bytes;
        // otherwise B behind it would be read from the wrong offset.
        for (const std::string& name : c.stored)
            entries.push_back({name, name == "Match EQ" ? std::optional<std::string>("L") : std::nullopt});
        manager->ReadExtraBytes(Record(entries));
        EXPECT_EQ(OrderOf(manager->GetUIChain()), c.expected);
        EXPECT_EQ(manager->GetExcludedModuleDropped(), c.dropped);
    }
}

TEST_F(PelluxElementChainManagerTest, UpgradesBaseLayoutRecordsOfVersionZero)
{
    // One whole entry and a stray byte, too few for another length. Such a record cannot be told
    // to be of the old layout, so the upgrade must leave it as it came and not convert its first
    // half.
    Bytes partial = BaseRecord({"AB"});
    partial.push_back(0x07);
    struct Case {
        const char* what;
        uint32_t version;
        Bytes before;
        Bytes after;
    };
    // The upgrade puts a 0 flag before each name: the 6 bytes of "AB" become 7.
    const Case cases[] = {
        {"one entry", 0, {0x02, 0x00, 0x00, 0x00, 0x41, 0x42}, {0x00, 0x02, 0x00, 0x00, 0x00, 0x41, 0x42}},
        {"two entries", 0, BaseRecord({"Stereo Imager", "X"}), Record({{"Stereo Imager", {}}, {"X", {}}})},
        {"an empty name", 0, BaseRecord({""}), Record({{"", {}}})},
        {"the empty-chain byte stays", 0, {0xDB}, {0xDB}},
        {"bytes after the last whole entry leave it all", 0, partial, partial},
        {"a record of a later version is not touched", 2, BaseRecord({"AB"}), BaseRecord({"AB"})},
    };
    // One manager serves all cases, since the upgrade changes the record it is given.
    auto manager = MakeManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DSP::ElementParamData record;
        record.SetElementName(String("ElementChain"));
        record.SetParamVersion(c.version);
        record.SetExtraBytes(c.before);
        manager->UpgradeParams(record);
        Bytes after;
        record.GetExtraBytes(after);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(PelluxElementChainManagerTest, TheStateReaderRestoresAVersionZeroRecord)
{
    auto manager = MakeManager();
    for (const char* name : {"A", "Stereo Imager"})
        manager->AddElement(Publish(name), String());
    DSP::ElementParamData record;
    record.SetElementName(String("ElementChain"));
    record.SetParamVersion(0);
    record.SetExtraBytes(BaseRecord({"Stereo Imager", "A"}));
    // ReadState must upgrade before it restores. Taken as the current layout, the record would
    // start with flag 0x0D and then the length 0x53000000, far past the end, and no name would be
    // found.
    DSP::ElementParamData::ReadState(*manager, record);
    EXPECT_EQ(OrderOf(manager->GetUIChain()), (Names{"Stereo Imager", "A"}));
}

TEST_F(PelluxElementChainManagerTest, ParsesArbitraryBytesWithinBounds)
{
    // A fixed seed repeats the same inputs from run to run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 64);
    auto manager = MakeManager();
    for (const char* name : {"A", "B"})
        manager->AddElement(Publish(name), String());
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 64, so empty input occurs too.
        Bytes bytes(static_cast<std::size_t>(length(random)));
        for (uint8_t& value : bytes)
            value = static_cast<uint8_t>(byte(random));
        // Small lengths now and then, so that whole entries also turn up.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 7)
            bytes[i + 1] = static_cast<uint8_t>(bytes[i + 1] % 4);
        std::size_t named = 0;
        // An entry costs at least its flag, its four length bytes and its name, so "AB" accounts
        // for 7. A sum above the input size would mean that a name was read from beyond the end.
        for (const String& name : manager->ParseChainOrder(bytes))
            named += 5 + name.Length();
        EXPECT_LE(named, bytes.size());
        // The manager lives through all rounds, so each read meets whatever chain the earlier ones
        // left behind.
        manager->ReadExtraBytes(bytes);
    }
}

}  // namespace
