/*
 * Drives an element chain manager through its public calls: saving and restoring the chain order
 * as bytes, editing the chain, parking dropped elements, publishing parameters and processing
 * audio. The manager keeps two chains; edits land in the one behind GetUIChain, and a
 * synchronisation carries them to the one behind GetAudioChain. While host.busy is false this
 * happens inside the editing call, so a test can compare both chains straight after an edit. Tests
 * that set busy clear it again and then call DrainCommands. The fixture keeps the modules by name,
 * so elements can be compared by pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "controller/Trackable.h"
#include "dsp/chain/ElementChainManager.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ChainTestModule.h"

namespace {

using Bytes = std::vector<uint8_t>;
using DSP::ElementChainManager;
using DSPTest::ChainTestModule;
using DSPTest::EdgesOf;
using DSPTest::OrderOf;
using DSPTest::ToStrings;
using Names = std::vector<std::string>;

Names FromStrings(const std::vector<String>& names)
{
    Names result;
    // By length, so that a name with a zero byte inside stays whole.
    for (const String& name : names)
        result.emplace_back(name.CString(), name.Length());
    return result;
}

// The host is declared before the modules because they hold a raw pointer to it: members are
// destroyed in reverse order, so the map lets go of its modules while the host still exists.
// Managers are locals of the test bodies and are gone before either.
class ElementChainManagerTest : public ::testing::Test {
protected:
    // Settings are filled by position in the tests below. The first flag turns latency summing on,
    // the third publishes the elements' parameters, and the last member is the default order.
    std::unique_ptr<ElementChainManager> MakeManager(ElementChainManager::Settings settings = {})
    {
        return std::make_unique<ElementChainManager>(&host, 44100.0f, DSPTest::kChainStereo, std::move(settings));
    }

    std::shared_ptr<ChainTestModule> Module(const char* name, float scale = 1.0f, float offset = 0.0f,
                                            unsigned latency = 0)
    {
        auto module = std::make_shared<ChainTestModule>(&host, name, scale, offset, latency);
        // A later module with the same name replaces the entry. In a loop over cases, modules["B"]
        // is therefore the B of the current round's manager, not of an earlier one.
        modules[name] = module;
        return module;
    }

    // A manager holding one module per name, added in order (a serial chain).
    std::unique_ptr<ElementChainManager> Serial(const Names& names, ElementChainManager::Settings settings = {})
    {
        auto manager = MakeManager(std::move(settings));
        // The empty second argument makes the node take the element's own name, so the tests can
        // look up a node by the name the module was made with.
        for (const std::string& name : names)
            manager->AddElement(Module(name.c_str()), "");
        return manager;
    }

    static Bytes ExtraBytes(ElementChainManager& manager)
    {
        // The filler shows up in a comparison if the manager refuses the span or leaves part of it
        // unwritten; a zero filler could pass for the high bytes of a name length.
        Bytes bytes(manager.GetExtraBytesSize(), 0xEE);
        manager.WriteExtraBytes(bytes);
        return bytes;
    }

    DSPTest::TestHost host;
    std::map<std::string, std::shared_ptr<ChainTestModule>> modules;
};

TEST_F(ElementChainManagerTest, IsAnElementNamedElementChainWithoutParametersOfItsOwn)
{
    auto manager = MakeManager();
    EXPECT_EQ(manager->GetName(), "ElementChain");
    EXPECT_EQ(manager->GetNumParams(), 0u);
    EXPECT_TRUE(manager->GetParams().empty());
    EXPECT_EQ(manager->GetParamVersion(), 0);
    EXPECT_TRUE(manager->HasExtraBytes());
    EXPECT_TRUE(manager->AcceptsSetup(48000.0f, DSPTest::kChainStereo));
    // The constructor has already prepared the processor, so the buffers are there before any call
    // to Setup.
    EXPECT_EQ(manager->GetProcessor().GetPool().size(), 3u);
}

// A record is one entry per node with no count and no terminator: a four-byte length, lowest byte
// first, then the bytes of the name. A and Bc take 4 + 1 + 4 + 2 = 11 bytes. An empty chain writes
// the single byte 0xDB, which is too short to be an entry, so the two forms cannot be confused.
TEST_F(ElementChainManagerTest, WritesTheChainOrderRecordInProcessingOrder)
{
    struct Case {
        const char* what;
        Names nodes;
        Bytes expected;
    };
    const Case cases[] = {
        {"an empty chain is one byte", {}, {0xDB}},
        {"two nodes", {"A", "Bc"}, {0x01, 0x00, 0x00, 0x00, 0x41, 0x02, 0x00, 0x00, 0x00, 0x42, 0x63}},
        {"a name with a space",
         {"Stereo Imager"},
         {0x0D, 0x00, 0x00, 0x00, 'S', 't', 'e', 'r', 'e', 'o', ' ', 'I', 'm', 'a', 'g', 'e', 'r'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = Serial(c.nodes);
        EXPECT_EQ(manager->GetExtraBytesSize(), c.expected.size());
        EXPECT_EQ(ExtraBytes(*manager), c.expected);

        // A span of the wrong size is left alone.
        Bytes tooLong(c.expected.size() + 1, 0xEE);
        manager->WriteExtraBytes(tooLong);
        EXPECT_EQ(tooLong, Bytes(c.expected.size() + 1, 0xEE));
    }
}

// The default record has the same format as the chain's own record, but its names come from the
// settings.
TEST_F(ElementChainManagerTest, WritesTheDefaultRecordFromTheDefaultOrder)
{
    struct Case {
        Names order;
        Bytes expected;
    };
    const Case cases[] = {
        {{}, {0xDB}},
        {{"A", "Bc"}, {0x01, 0x00, 0x00, 0x00, 0x41, 0x02, 0x00, 0x00, 0x00, 0x42, 0x63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.size());
        // The chain itself does not matter for the default record.
        auto manager = Serial({"X"}, {true, 1, false, ToStrings(c.order)});
        // A size mismatch stops the test here, because the write below would be refused and its
        // comparison would only repeat the failure.
        ASSERT_EQ(manager->GetDefaultExtraBytesSize(), c.expected.size());
        Bytes bytes(c.expected.size(), 0xEE);
        manager->WriteDefaultExtraBytes(bytes);
        EXPECT_EQ(bytes, c.expected);
        Bytes wrong(c.expected.size() + 2, 0xEE);
        manager->WriteDefaultExtraBytes(wrong);
        EXPECT_EQ(wrong, Bytes(c.expected.size() + 2, 0xEE));
    }
}

// Parsing stops at the first entry that does not fit and keeps the names before it. It reports no
// error, so a damaged record looks like a shorter one.
TEST_F(ElementChainManagerTest, ParsesOnlyWholeEntries)
{
    struct Case {
        const char* what;
        Bytes bytes;
        Names expected;
    };
    // The wrapping case has its second length at offset 5 and its name at offset 9. In 32 bits, 9
    // + 0xFFFFFFFC comes to 5, which would pass a check against the 12 bytes present; comparing
    // the length with the bytes that are left does not wrap.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"two entries", DSPTest::ChainOrderRecord({"A", "Bc"}), {"A", "Bc"}},
        {"one to three bytes left after an entry", {1, 0, 0, 0, 'A', 2, 0, 0}, {"A"}},
        {"a length alone", {1, 0, 0, 0}, {}},
        {"a name cut short", {3, 0, 0, 0, 'A', 'B'}, {}},
        {"a cut second entry keeps the first", {1, 0, 0, 0, 'A', 5, 0, 0, 0, 'x'}, {"A"}},
        {"a length that would wrap 32-bit arithmetic", {1, 0, 0, 0, 'A', 0xFC, 0xFF, 0xFF, 0xFF, 'x', 'y', 'z'}, {"A"}},
        {"the largest length", {0xFF, 0xFF, 0xFF, 0xFF, 'x'}, {}},
        {"an empty name is an entry", {0, 0, 0, 0, 1, 0, 0, 0, 'A'}, {"", "A"}},
        {"the empty-chain byte alone", {0xDB}, {}},
    };
    auto manager = MakeManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FromStrings(manager->ParseChainOrder(c.bytes)), c.expected);
    }
}

// Random and mutated records: the parse never reads past the end (the sanitizers watch), what it
// answers is exactly the longest run of whole entries at the front, and the rest cannot start one.
TEST_F(ElementChainManagerTest, ParsingRandomBytesAnswersTheWholeEntriesAtTheFront)
{
    auto manager = MakeManager();
    // A fixed seed gives the same records on each run, so the round number in the trace is enough
    // to reproduce a failure.
    std::mt19937 random(20261215);
    const Bytes valid = DSPTest::ChainOrderRecord({"Stereo Imager", "A", "", "Bc"});
    for (int round = 0; round < 4000; ++round) {
        Bytes bytes;
        // Even rounds build up to 23 bytes from small values and 0xFF, which gives both short and
        // huge lengths. Odd rounds cut a valid 32-byte record at a random place and then overwrite
        // up to two bytes, so that longer runs of whole entries occur as well.
        if (round % 2 == 0) {
            bytes.resize(random() % 24);
            for (auto& byte : bytes)
                byte = static_cast<uint8_t>(random() % 8 == 0 ? 0xFF : random() % 6);
        } else {
            bytes = valid;
            bytes.resize(random() % (valid.size() + 1));
            for (int flips = random() % 3; flips > 0 && !bytes.empty(); --flips)
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        }
        SCOPED_TRACE(round);
        const Names names = FromStrings(manager->ParseChainOrder(bytes));
        // Encoding the parsed names again gives the bytes they must have come from. No names has
        // to mean no bytes consumed, so that case is settled here and does not depend on how an
        // empty list is encoded.
        const Bytes consumed = names.empty() ? Bytes{} : DSPTest::ChainOrderRecord(names);
        ASSERT_LE(consumed.size(), bytes.size());
        ASSERT_TRUE(std::equal(consumed.begin(), consumed.end(), bytes.begin()));
        const std::size_t left = bytes.size() - consumed.size();
        // Fewer than four bytes cannot hold a length, so such a rest needs no further check.
        // Otherwise the next length must ask for more than is left: for 1 0 0 0 A 5 0 0 0 x the
        // rest is 5 bytes, and the length 5 exceeds the single byte after it.
        if (left >= 4) {
            const std::size_t at = consumed.size();
            // The top byte is widened before the shift because a byte promotes to int, and 0xFF
            // shifted by 24 does not fit in a 32-bit int.
            const uint64_t length =
                bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint64_t>(bytes[at + 3]) << 24);
            EXPECT_GT(length, left - 4);
        }
    }
}

// Restoring a record moves the existing elements into the listed order and creates none. The
// pointer comparison proves that, since equal names alone would also fit new objects.
TEST_F(ElementChainManagerTest, ReadingARecordReordersAndKeepsTheElements)
{
    auto manager = Serial({"A", "B"});
    Bytes seen;
    Trackable tracker;
    // The bytes are copied inside the handler because a span owns nothing and may not outlive the
    // signal call.
    manager->GetChainRecordSignal().Connect(
        tracker, [&](std::span<const uint8_t> bytes) { seen.assign(bytes.begin(), bytes.end()); });
    const Bytes record = DSPTest::ChainOrderRecord({"B", "A"});
    manager->ReadExtraBytes(record);

    EXPECT_EQ(seen, record);
    EXPECT_EQ(OrderOf(manager->GetUIChain()), (Names{"B", "A"}));
    EXPECT_EQ(EdgesOf(manager->GetUIChain()), (Names{"B>A"}));
    EXPECT_EQ(ExtraBytes(*manager), record);
    EXPECT_EQ(DSPTest::FirstElementsOf(manager->GetUIChain()),
              (std::vector<DSP::Element*>{modules["B"].get(), modules["A"].get()}));
    EXPECT_TRUE(manager->GetParkedElements().empty());
    // The host is idle here, so the synchronisation has run at once.
    EXPECT_EQ(OrderOf(manager->GetAudioChain()), (Names{"B", "A"}));
}

// With no names in the record both elements leave the chain, but they are parked and not
// destroyed, so a later record can bring them back. The record signal stays silent for this form,
// unlike for a record with entries.
TEST_F(ElementChainManagerTest, AOneByteRecordEmptiesTheChain)
{
    auto manager = Serial({"A", "B"});
    int records = 0;
    Trackable tracker;
    manager->GetChainRecordSignal().Connect(tracker, [&](std::span<const uint8_t>) { ++records; });
    const Bytes record = {0xDB};
    manager->ReadExtraBytes(record);
    EXPECT_EQ(manager->GetUIChain().GetNumNodes(), 0u);
    EXPECT_EQ(manager->GetAudioChain().GetNumNodes(), 0u);
    EXPECT_EQ(manager->GetParkedElements().size(), 2u);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(ExtraBytes(*manager), record);
}

// The first mention of a name fixes its place and later ones are dropped: C A C B A becomes C A B.
// Joining the raw pairs of A B A would add both A>B and B>A, a cycle that has no processing order.
TEST_F(ElementChainManagerTest, ANameListedTwiceCountsOnce)
{
    struct Case {
        const char* what;
        Names order;
        Names expectedOrder;
        Names expectedEdges;
    };
    const Case cases[] = {
        {"back to the start", {"A", "B", "A"}, {"A", "B"}, {"A>B"}},
        {"right after itself", {"B", "B", "A"}, {"B", "A"}, {"B>A"}},
        {"in the middle", {"C", "A", "C", "B", "A"}, {"C", "A", "B"}, {"C>A", "A>B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = Serial({"A", "B", "C"});
        // Through the state restore and through the editing side alike.
        EXPECT_NO_THROW(manager->ReadExtraBytes(DSPTest::ChainOrderRecord(c.order)));
        EXPECT_EQ(OrderOf(manager->GetUIChain()), c.expectedOrder);
        EXPECT_EQ(EdgesOf(manager->GetUIChain()), c.expectedEdges);
        EXPECT_EQ(OrderOf(manager->GetAudioChain()), c.expectedOrder);
        EXPECT_NO_THROW(manager->SetChainOrder(ToStrings(c.order)));
        EXPECT_EQ(EdgesOf(manager->GetUIChain()), c.expectedEdges);
        // Later rebuilds still work.
        EXPECT_NO_THROW(manager->AddElement(Module("D"), ""));
        // Equal counts mean the rebuilt order covers the whole graph, which could not hold if a
        // cycle had been left behind.
        EXPECT_EQ(manager->GetUIChain().GetProcessingOrder().size(), manager->GetUIChain().GetNumNodes());
    }
}

// The listed order only takes effect through edges between neighbouring names. Without edges the
// nodes A, B and C run as C, B, A, and the record written back reports that order and not the one
// that was read.
TEST_F(ElementChainManagerTest, AnOrderThatJoinsNothingStillDescribesWhatRuns)
{
    struct Case {
        const char* what;
        Names order;
        Names expectedOrder;
    };
    // Every listed pair names a missing node, so no edge is added after the old ones are cleared.
    const Case cases[] = {
        {"an unknown name between each pair", {"A", "Q", "B", "Q2", "C"}, {"C", "B", "A"}},
        {"one name", {"B"}, {"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = Serial({"A", "B", "C"});
        manager->ReadExtraBytes(DSPTest::ChainOrderRecord(c.order));
        EXPECT_TRUE(EdgesOf(manager->GetUIChain()).empty());
        EXPECT_EQ(OrderOf(manager->GetUIChain()), c.expectedOrder);
        EXPECT_EQ(OrderOf(manager->GetAudioChain()), c.expectedOrder);
        EXPECT_EQ(ExtraBytes(*manager), DSPTest::ChainOrderRecord(c.expectedOrder));
        // A node without incoming edges has depth 0, and with no edges at all that applies to each
        // node.
        for (const auto& [id, position] : manager->GetUIChain().GetNodePositions())
            EXPECT_EQ(position.depth, 0) << id;
    }
}

// The refused edge must be taken out again before the exception leaves, or the next rebuild would
// fail on the same cycle. Adding C afterwards proves that rebuilding still works.
TEST_F(ElementChainManagerTest, AnEdgeClosingACycleIsRefusedAndTheChainStaysValid)
{
    auto manager = Serial({"A", "B"});
    // The reference is kept across the edits, so the later checks see the current state of the
    // edited chain and not a snapshot.
    const auto& chain = manager->GetUIChain();
    const auto a = chain.FindNode("A");
    const auto b = chain.FindNode("B");
    EXPECT_THROW(manager->ConnectNodes(b, a), boost::not_a_dag);
    EXPECT_EQ(EdgesOf(chain), (Names{"A>B"}));
    EXPECT_EQ(OrderOf(chain), (Names{"A", "B"}));
    EXPECT_NO_THROW(manager->AddElement(Module("C"), ""));
    EXPECT_EQ(OrderOf(manager->GetAudioChain()), (Names{"A", "B", "C"}));
}

// Records from a host's saved state may be anything: the restore never throws, each known element
// is either in the chain or parked (the same objects), the chain is a valid serial path of the
// listed names, and the running chain follows it.
TEST_F(ElementChainManagerTest, RestoringRandomRecordsKeepsAValidChain)
{
    // One manager lives through all the rounds, so each record is applied to whatever chain and
    // parked set the previous one left behind.
    auto manager = Serial({"A", "B", "C"});
    const std::set<DSP::Element*> known = {modules["A"].get(), modules["B"].get(), modules["C"].get()};
    // No element bears the empty name or Q, so lists drawn from this pool mix known names, unknown
    // names and repeats.
    const Names pool = {"A", "B", "C", "", "Q"};
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        Names listed;
        for (int n = random() % 6; n > 0; --n)
            listed.push_back(pool[random() % pool.size()]);
        Bytes record = DSPTest::ChainOrderRecord(listed);
        // About a third of the non-empty records are cut at a random length and, if anything is
        // left, get one random byte.
        if (random() % 3 == 0 && !record.empty()) {
            record.resize(random() % (record.size() + 1));
            if (!record.empty())
                record[random() % record.size()] = static_cast<uint8_t>(random());
        }
        ASSERT_NO_THROW(manager->ReadExtraBytes(record));

        const auto& chain = manager->GetUIChain();
        ASSERT_EQ(chain.GetProcessingOrder().size(), chain.GetNumNodes());
        // Chain and parked elements go into one set. A failed insert means an element sits in two
        // places, and the comparison with the known three finds one that was lost or replaced by a
        // new object.
        std::set<DSP::Element*> seen;
        for (DSP::Element* element : DSPTest::FirstElementsOf(chain))
            EXPECT_TRUE(seen.insert(element).second);
        for (const auto& [name, element] : manager->GetParkedElements())
            EXPECT_TRUE(seen.insert(element.get()).second) << name.CString();
        EXPECT_EQ(seen, known);
        // A serial path has at most one edge fewer than nodes. The one is added on the left
        // because the counts are unsigned and 0 - 1 would wrap; an empty chain gives 1 <= 1.
        EXPECT_LE(EdgesOf(chain).size() + 1, std::max<std::size_t>(chain.GetNumNodes(), 1));
        EXPECT_EQ(OrderOf(manager->GetAudioChain()), OrderOf(chain));
    }
}

// Leaving the chain resets the element's parameters and its state bytes, then keeps the same
// object under its name. The parameters are set by index, here 0 Gain, 1 On, 2 Mode and 3 Kept,
// and each is given a value other than its default so that a reset can be seen.
TEST_F(ElementChainManagerTest, DroppingANodeParksItsElementAtItsDefaults)
{
    auto manager = Serial({"A", "B"});
    auto b = modules["B"];
    b->SetFloatParamValue(DSP::kUISide, 0, 4.0f);
    b->SetBoolParamValue(DSP::kUISide, 1, false);
    b->SetEnumParamValue(DSP::kUISide, 2, 3);
    b->SetFloatParamValue(DSP::kUISide, 3, 7.0f);
    b->state = {9, 9, 9};
    int removed = 0;
    int orders = 0;
    Trackable tracker;
    manager->GetNodesRemovedSignal().Connect(tracker, [&] { ++removed; });
    manager->GetOrderChangedSignal().Connect(tracker, [&] { ++orders; });

    manager->SetChainOrder(ToStrings({"A"}));
    EXPECT_EQ(OrderOf(manager->GetUIChain()), (Names{"A"}));
    // This has to hold before the lookup below, since at() throws for a missing key and would hide
    // the real failure.
    ASSERT_EQ(manager->GetParkedElements().count("B"), 1u);
    EXPECT_EQ(manager->GetParkedElements().at("B"), b);
    EXPECT_EQ(b->GetFloatValue(DSP::kUISide, "Gain"), 1.0f);
    EXPECT_TRUE(b->GetBoolValue(DSP::kUISide, "On"));
    EXPECT_EQ(b->GetEnumValue(DSP::kUISide, "Mode"), 1u);
    EXPECT_EQ(b->GetFloatValue(DSP::kUISide, "Kept"), 7.0f) << "kept in the registry, not reset";
    EXPECT_EQ(b->state, (Bytes{5, 6}));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(orders, 1);

    // Listing B again takes it out of the parked set. The order signal fires for both edits, the
    // removal signal only for the one that dropped a node.
    manager->SetChainOrder(ToStrings({"B", "A"}));
    EXPECT_EQ(DSPTest::FirstElementsOf(manager->GetUIChain()),
              (std::vector<DSP::Element*>{b.get(), modules["A"].get()}));
    EXPECT_TRUE(manager->GetParkedElements().empty());
    EXPECT_EQ(removed, 1) << "nothing removed the second time";
    EXPECT_EQ(orders, 2);
}

// Each predecessor of the removed node is joined to each of its successors. With A>C, B>C and C>D,
// removing C gives A>D and B>D; a source has no predecessor, so nothing new is joined.
TEST_F(ElementChainManagerTest, RemovingANodeJoinsItsNeighbours)
{
    struct Case {
        const char* what;
        Names nodes;
        std::vector<std::pair<const char*, const char*>> edges;
        const char* removed;
        Names expectedEdges;
    };
    const Case cases[] = {
        {"the middle of three", {"A", "B", "C"}, {{"A", "B"}, {"B", "C"}}, "B", {"A>C"}},
        {"a source", {"A", "B", "C"}, {{"A", "B"}, {"B", "C"}}, "A", {"B>C"}},
        {"a join of two", {"A", "B", "C", "D"}, {{"A", "C"}, {"B", "C"}, {"C", "D"}}, "C", {"A>D", "B>D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = Serial(c.nodes);
        // Adding the nodes has already joined them in a row, so those edges must go before the
        // edges of the case are made.
        manager->GetUIChain().ClearAllEdges();
        for (const auto& [from, to] : c.edges)
            manager->GetUIChain().Connect(from, to);
        manager->RemoveNode(*manager->GetUIChain().FindNode(c.removed));
        EXPECT_EQ(EdgesOf(manager->GetUIChain()), c.expectedEdges);
        EXPECT_EQ(manager->GetUIChain().GetNumNodes(), c.nodes.size() - 1);
        // The removed element is parked under its node name, exactly as when an order leaves it
        // out.
        EXPECT_EQ(manager->GetParkedElements().at(c.removed), modules[c.removed]);
        EXPECT_EQ(EdgesOf(manager->GetAudioChain()), c.expectedEdges);
    }
}

// The key is the name of the node or parked entry, not that of the new element: A2 goes into the
// node that is still called A. For an unknown name the caller gets its own element back, so it is
// never silently dropped.
TEST_F(ElementChainManagerTest, ReplaceElementAnswersWhatItTookOut)
{
    auto manager = Serial({"A", "B"});
    // This parks B, so that the calls below cover an element in the chain as well as a parked one.
    manager->SetChainOrder(ToStrings({"A"}));
    auto newA = Module("A2");
    auto newB = Module("B2");
    auto stranger = Module("S");

    EXPECT_EQ(manager->ReplaceElement("A", newA), modules["A"]);
    EXPECT_EQ(manager->GetUIChain().GetNode(*manager->GetUIChain().FindNode("A")).elements.front(), newA);
    EXPECT_EQ(DSPTest::FirstElementsOf(manager->GetAudioChain()), std::vector<DSP::Element*>{newA.get()});

    EXPECT_EQ(manager->ReplaceElement("B", newB), modules["B"]);
    EXPECT_EQ(manager->GetParkedElements().at("B"), newB);

    EXPECT_EQ(manager->ReplaceElement("Nowhere", stranger), stranger);
}

// A null element is answered with an empty optional and leaves the chain as it was. With a real
// element, a name that is given wins over the element's own.
TEST_F(ElementChainManagerTest, AddingNothingAddsNoNode)
{
    auto manager = MakeManager();
    EXPECT_FALSE(manager->AddElement(nullptr, "A").has_value());
    EXPECT_EQ(manager->GetUIChain().GetNumNodes(), 0u);
    EXPECT_EQ(host.latencyNotes, 0) << "no synchronisation ran";
    const auto node = manager->AddElement(Module("A"), "Named");
    ASSERT_TRUE(node.has_value());
    EXPECT_EQ(manager->GetUIChain().GetNode(*node).name, "Named");
}

TEST_F(ElementChainManagerTest, SumsLatenciesOnlyWhenAskedTo)
{
    struct Case {
        bool sum;
        unsigned edited;
        unsigned running;
        unsigned maximum;
    };
    // The latencies are 1, 2 and 4. The edited chain sums to 7, the running one without C to 3,
    // and the maximum is 14, twice the edited sum. With summing off all three are 0, whatever the
    // elements report.
    const Case cases[] = {{true, 7, 3, 14}, {false, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sum);
        auto manager = MakeManager({c.sum, 1, false, {}});
        manager->AddElement(Module("A", 1, 0, 1), "");
        manager->AddElement(Module("B", 1, 0, 2), "");
        // Edited while busy: the running chain does not have C yet.
        host.busy = true;
        manager->AddElement(Module("C", 1, 0, 4), "");
        EXPECT_EQ(manager->GetLatency(1), c.edited);
        EXPECT_EQ(manager->GetLatency(0), c.running);
        EXPECT_EQ(manager->GetMaxLatency(), c.maximum);
        // Busy is cleared first and the commands are drained after it, so that nothing is left
        // waiting when the manager is destroyed at the end of the round.
        host.busy = false;
        manager->DrainCommands();
    }
}

// A published key is the element's name followed directly by the parameter's name, so Gain of A
// becomes AGain. The map is sorted, which is why the keys arrive alphabetically, and two modules
// with four parameters each give eight entries.
TEST_F(ElementChainManagerTest, PublishesElementParametersUnderCombinedNames)
{
    auto manager = Serial({"A", "B"}, {true, 1, true, {}});
    std::vector<std::string> keys;
    for (const auto& [name, param] : manager->GetParams())
        keys.emplace_back(name.CString());
    EXPECT_EQ(keys, (Names{"AGain", "AKept", "AMode", "AOn", "BGain", "BKept", "BMode", "BOn"}));
    EXPECT_EQ(manager->GetNumParams(), 8u);
    // The entries are the elements' own parameters, not copies.
    boost::get<DSP::ElementParam<float>>(manager->GetParams().at("BGain")).SetValue(DSP::kUISide, 3.0f, {0, 1});
    EXPECT_EQ(modules["B"]->GetFloatValue(DSP::kUISide, "Gain"), 3.0f);
}

// Connecting D before C shows that the order of the calls does not matter: both have depth 0, and
// the lower id puts C first.
TEST_F(ElementChainManagerTest, ListsNamesByDepthThenId)
{
    auto manager = Serial({"A", "B", "C", "D"});
    auto& chain = manager->GetUIChain();
    chain.ClearAllEdges();
    chain.Connect("D", "B");
    chain.Connect("C", "B");
    chain.Connect("B", "A");
    // Depth 0: C (id 2), D (id 3); depth 1: B; depth 2: A.
    EXPECT_EQ(FromStrings(manager->GetElementNamesInOrder()), (Names{"C", "D", "B", "A"}));
    // Addresses are compared to show that each call returns the chain's own positions: 1 selects
    // the edited chain and 0 the running one.
    EXPECT_EQ(&manager->GetNodePositions(1), &chain.GetNodePositions());
    EXPECT_EQ(&manager->GetNodePositions(0), &manager->GetAudioChain().GetNodePositions());
}

TEST_F(ElementChainManagerTest, RunsTheChainAndResetsItsElementsWithoutAllocating)
{
    auto manager = MakeManager();
    manager->AddElement(Module("A", 2.0f, 1.0f), "");
    manager->AddElement(Module("B", 3.0f, 0.0f), "");
    std::vector<float> left = {1, 2, 3, 4};
    std::vector<float> right = {10, 20, 30, 40};
    float* channels[] = {left.data(), right.data()};
    {
        // The counter lives in its own block because the vectors built for the comparisons below
        // allocate memory themselves. Processing and resetting run on the audio path and must not.
        TestSupport::AllocationCounter counter;
        manager->Process(4, channels);
        manager->Reset();
        EXPECT_EQ(counter.Count(), 0u);
    }
    // The chain writes its result into the caller's channels. Left 1 becomes 1 * 2 + 1 = 3 in A
    // and 3 * 3 = 9 in B; right 10 becomes 21 and then 63.
    EXPECT_EQ(left, (std::vector<float>{9, 15, 21, 27}));
    EXPECT_EQ(right, (std::vector<float>{63, 123, 183, 243}));
    EXPECT_EQ(modules["A"]->resets, 1);
    EXPECT_EQ(modules["B"]->resets, 1);
    EXPECT_TRUE(manager->GetResetScratch().empty());
}

// A parked element still has to pass its DSP-side values back to the UI side, or its displayed
// value would go stale while it is out of the chain.
TEST_F(ElementChainManagerTest, DispatchReachesTheRunningAndTheParkedElements)
{
    auto manager = Serial({"A", "B"});
    manager->SetChainOrder(ToStrings({"A"}));
    for (const char* name : {"A", "B"})
        modules[name]->SetFloatParamValue(DSP::kDSPSide, 0, 6.0f);
    manager->DispatchParamChanges();
    for (const char* name : {"A", "B"})
        EXPECT_EQ(modules[name]->GetFloatValue(DSP::kUISide, "Gain"), 6.0f) << name;
}

TEST_F(ElementChainManagerTest, SetupPreparesTheProcessorForTheNewLayout)
{
    auto manager = MakeManager();
    EXPECT_EQ(manager->GetProcessor().GetNumChannels(), 2u);
    // Setup refills the pool for the new channel count. The size stays at three, so the old
    // buffers are replaced and not added to.
    manager->Setup(48000.0f, 8);
    EXPECT_EQ(manager->GetProcessor().GetNumChannels(), DSP::GetChannelCount(8));
    EXPECT_EQ(manager->GetProcessor().GetPool().size(), 3u);
}

TEST_F(ElementChainManagerTest, DrainingCascadesIntoTheEditedChain)
{
    auto manager = Serial({"A"});
    host.busy = true;
    // Queued in A's mailbox while the host is busy.
    modules["A"]->SetFloatParamValue(DSP::kUISide, 0, 5.0f);
    host.busy = false;
    // The end of the busy state delivers nothing by itself. The value stays at its default of 1
    // until the manager is drained, and that call has to reach the mailboxes of its elements too.
    EXPECT_EQ(modules["A"]->GetFloatValue(DSP::kDSPSide, "Gain"), 1.0f);
    manager->DrainCommands();
    EXPECT_EQ(modules["A"]->GetFloatValue(DSP::kDSPSide, "Gain"), 5.0f);
}

}  // namespace
