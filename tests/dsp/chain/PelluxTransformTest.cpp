/*
 * Runs a transform over a small set of recording elements and checks what it does with a block and
 * with calls from its host. The transform creates its set and prepares it while being constructed;
 * after that each block makes the elements write their name, frame count and address into a shared
 * Journal, which the tests read once the block is over. FakeHost records the flags and state
 * chunks that come back from the transform. Parameters are set on side 1 and read on side 0, and a
 * busy element host holds such a change back until a block picks it up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dsp/chain/ModuleDSPSetBase.h"
#include "dsp/chain/PelluxElementChainManager.h"
#include "dsp/chain/PelluxTransform.h"
#include "dsp/chain/TransformHost.h"
#include "dsp/framework/ElementDispatcher.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/StateMessageBytes.h"
#include "tests/support/TestElementHost.h"

namespace {

constexpr DSP::ChannelConfig kStereo = 1;
constexpr uint32_t kMessageId = 6851294;

// Which element processed, in order, with how many frames; fixed storage so that the block path
// stays free of allocations.
struct Journal {
    // The three arrays run in parallel: index i in each belongs to the same call. The names are
    // kept as pointers, so they must come from text that outlives the journal, such as the string
    // literals used here.
    std::array<const char*, 64> names{};
    std::array<unsigned, 64> frames{};
    std::array<const void*, 64> elements{};
    size_t count = 0;

    void Add(const char* name, unsigned n, const void* element)
    {
        // Calls beyond the 64th are dropped, so a test that runs many blocks has to clear the
        // journal in between.
        if (count < names.size()) {
            names[count] = name;
            frames[count] = n;
            elements[count] = element;
            ++count;
        }
    }
    // Builds strings and so allocates; call it outside a section in which allocations are counted.
    std::vector<std::string> Names() const { return {names.begin(), names.begin() + static_cast<ptrdiff_t>(count)}; }
};

class RecordingElement : public DSP::ElementDispatcher {
public:
    // Keeps the name pointer and a reference to the journal, so both must outlive the element.
    RecordingElement(DSP::ElementHost* host, const char* name, float rate, DSP::ChannelConfig config, Journal& journal)
        : DSP::ElementDispatcher(host, name, rate, config), name_(name), journal_(journal)
    {
        AddBoolParam(0, "Global Enable Low Latency Buffers", false, &lowLatency_);
        AddBoolParam(1, "Preset Changing Bypass", false, &presetChanging_);
        FinishParamRegistration();
    }
    bool AcceptsSetup(float, DSP::ChannelConfig) override { return true; }

protected:
    // Leaves the audio alone, which lets a test check that the samples come out as they went in.
    // The address is recorded because a replacement bears the same name as the element before it.
    void ProcessInPlace(unsigned frames, float* const*) override { journal_.Add(name_, frames, this); }

private:
    const char* name_;
    Journal& journal_;
    bool lowLatency_ = false;
    bool presetChanging_ = false;
};

// A family-shaped set: "Global", two elements before the chain, the chain with one module, the
// preset state and two elements after it.
class OrderTestSet : public DSP::ModuleDSPSetBase {
public:
    // MakeSetup is static because the base class needs the setup before this class's own members
    // exist.
    OrderTestSet(DSP::ElementHost* host, Journal& journal, bool withPresetState, bool withGlobal)
        : DSP::ModuleDSPSetBase(host, MakeSetup(host, journal, withPresetState, withGlobal))
    {
    }

    void Prepare(float rate, DSP::ChannelConfig config) override
    {
        // Comes first, since the lists and the chain below are filled with elements that the base
        // class makes.
        DSP::ModuleDSPSetBase::Prepare(rate, config);
        Fill(pre_, {"Pre A", "Pre B"});
        Fill(post_, {"Post A", "Post B"});
        auto* manager = dynamic_cast<DSP::PelluxElementChainManager*>(FindElement("ElementChain"));
        // Prepare may run more than once; without the HasNode check a repeated call would add
        // "Module" to a chain that already holds it.
        if (manager != nullptr && !manager->GetUIChain().HasNode("Module"))
            manager->AddElement(GetElement("Module"), "Module");
    }

    const ProcessingList& GetPreChainList() const override { return pre_; }
    const ProcessingList& GetPostChainList() const override { return post_; }
    // 13 is the slot given to "ElementChain" in MakeSetup; the two numbers must change together.
    DSP::ElementDispatcher* GetChainManager() const override { return GetPublishedElement(13); }
    const std::vector<String>& GetModuleNames() const override { return modules_; }
    void SetParamOnModuleElements(bool value) override { moduleBypass = value; }
    void SetElementsProcessingFlag(bool) override {}

    // Unset until the transform calls SetParamOnModuleElements, which tells "never called" from
    // "called with false".
    std::optional<bool> moduleBypass;

private:
    static Setup MakeSetup(DSP::ElementHost* host, Journal& journal, bool withPresetState, bool withGlobal)
    {
        Setup setup;
        auto add = [&](const char* name, uint32_t slot) {
            ElementEntry entry;
            entry.name = name;
            entry.options = {slot, true};
            // The factory outlives this function and may run again when an element is reloaded. It
            // therefore holds the host and name pointers by value and refers to the journal
            // itself, which must outlive the set.
            entry.factory = [host, name, &journal](float rate, DSP::ChannelConfig config, LazyLoadingDSPSet&) {
                return std::make_shared<RecordingElement>(host, name, rate, config, journal);
            };
            setup.entries.push_back(std::move(entry));
        };
        if (withGlobal)
            add("Global", 0);
        add("Pre A", 2);
        add("Pre B", 3);
        // Leaving this entry out moves the later ones up by one index, while their slot numbers
        // stay the same.
        if (withPresetState)
            add("Preset State", 4);
        add("Post A", 5);
        add("Post B", 6);
        ElementEntry chain;
        chain.name = "ElementChain";
        chain.options = {13, true};
        chain.factory = [host](float rate, DSP::ChannelConfig config, LazyLoadingDSPSet& set) {
            DSP::ElementChainManager::Settings settings;
            settings.sumLatencies = false;
            settings.defaultOrder = {String("Module")};
            return std::make_shared<DSP::PelluxElementChainManager>(
                host, rate, config, settings,
                [&set](const String& name) -> std::shared_ptr<DSP::Element> { return set.GetElement(name); },
                [](DSP::Element&) -> std::optional<String> { return std::nullopt; });
        };
        setup.entries.push_back(std::move(chain));
        add("Module", 14);
        return setup;
    }

    void Fill(ProcessingList& list, std::initializer_list<const char*> names)
    {
        // Cleared so that another Prepare rebuilds the list with the current elements and does not
        // append to the old ones.
        list.clear();
        for (const char* name : names)
            list.push_back({GetElement(name), name});
    }

    ProcessingList pre_;
    ProcessingList post_;
    std::vector<String> modules_{String("Module")};
};

class FakeHost : public DSP::TransformHost {
public:
    explicit FakeHost(DSP::ElementHost& elementHost) : elementHost_(elementHost) {}
    float GetSampleRate() const override { return 48000.0f; }
    DSP::ChannelConfig GetChannelConfig() const override { return kStereo; }
    unsigned GetChannelCount() const override { return 2; }
    DSP::ElementHost& GetElementHost() override { return elementHost_; }
    uint32_t GetStateMessageId() const override { return kMessageId; }
    uint32_t GetStateSlotCount() const override { return 1; }
    void SendHostFlag(bool value) override { flags.push_back(value); }
    bool SetStateChunk(uint32_t size, const uint8_t* bytes, uint32_t index) override
    {
        // The bytes are copied, as the pointer leads into the caller's message. Returning true
        // leaves the result of ApplyStateMessage to the transform's own checks.
        applied.emplace_back(bytes, bytes + size);
        appliedIndex = index;
        return true;
    }

    std::vector<bool> flags;
    std::vector<std::vector<uint8_t>> applied;
    // Starts outside the single slot the host offers, so that finding 0 later proves that a call
    // set it.
    uint32_t appliedIndex = 99;

private:
    DSP::ElementHost& elementHost_;
};

class TestTransform : public DSP::PelluxTransform {
public:
    TestTransform(FakeHost& host, DSP::ElementHost& elementHost, Journal& journal, bool withPresetState = true,
                  bool withGlobal = true)
        : DSP::PelluxTransform(host, {400, {}}), elementHost_(elementHost), journal_(journal),
          withPresetState_(withPresetState), withGlobal_(withGlobal)
    {
        // CreateDSPSet reads the members initialized above, so this belongs in the constructor
        // body, and the set must be in place before Prepare works on it. Called during
        // construction, the virtual function resolves to the one in this class.
        SetDSPSet(CreateDSPSet());
        Prepare(host.GetSampleRate(), host.GetChannelConfig());
    }
    std::unique_ptr<DSP::ModuleDSPSetBase> CreateDSPSet() override
    {
        return std::make_unique<OrderTestSet>(&elementHost_, journal_, withPresetState_, withGlobal_);
    }
    std::unique_ptr<DSP::TransformCompanion> CreateCompanion() override { return nullptr; }
    std::unique_ptr<DSP::TransformIdleWorker> CreateIdleWorker() override { return nullptr; }
    // The cast holds because CreateDSPSet makes nothing but an OrderTestSet.
    OrderTestSet& Set() { return static_cast<OrderTestSet&>(*GetModuleDSPSet()); }

private:
    DSP::ElementHost& elementHost_;
    Journal& journal_;
    bool withPresetState_;
    bool withGlobal_;
};

class PelluxTransformTest : public ::testing::Test {
protected:
    // The buffers hold 512 samples per channel, so frames must not exceed that. They are passed on
    // for processing in place.
    void RunBlock(DSP::TransformBase& transform, unsigned frames)
    {
        std::array<float*, 2> channels{left.data(), right.data()};
        transform.ProcessBlock(frames, channels.data());
    }

    // Stands before the FakeHost, which takes a reference to it when the fixture is constructed.
    DSPTest::TestHost elementHost;
    FakeHost host{elementHost};
    Journal journal;
    std::vector<float> left = std::vector<float>(512, 0.25f);
    std::vector<float> right = std::vector<float>(512, -0.5f);
};

// The chain manager itself leaves no mark in the journal; "Module" shows the point at which it
// ran. A set without "Preset State" skips that step and keeps the rest of the order.
TEST_F(PelluxTransformTest, BlockRunsPreChainChainPresetStateThenPostChain)
{
    struct Case {
        bool withPresetState;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, {"Pre A", "Pre B", "Module", "Preset State", "Post A", "Post B"}},
        {false, {"Pre A", "Pre B", "Module", "Post A", "Post B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withPresetState ? "with preset state" : "without preset state");
        // Assigning keeps the object at its address, which matters because elements refer to the
        // journal by reference.
        journal = {};
        TestTransform transform(host, elementHost, journal, c.withPresetState);
        RunBlock(transform, 64);
        EXPECT_EQ(journal.Names(), c.expected);
        for (size_t i = 0; i < journal.count; ++i)
            EXPECT_EQ(journal.frames[i], 64u);
        // No element writes audio, so a changed sample would come from the transform itself.
        EXPECT_FLOAT_EQ(left[10], 0.25f);
        EXPECT_FLOAT_EQ(right[10], -0.5f);
    }
}

TEST_F(PelluxTransformTest, GlobalAppliesItsPendingChangesBeforeTheBlock)
{
    TestTransform transform(host, elementHost, journal);
    DSP::ElementDispatcher* global = transform.Set().FindElement("Global");
    ASSERT_NE(global, nullptr);
    elementHost.busy = true;  // the change waits in the mailbox
    global->SetParamValue(1, "Global Enable Low Latency Buffers", true);
    // The precondition of the test: if side 0 already had the value here, the block would have
    // nothing to prove.
    ASSERT_FALSE(global->GetParamValue(0, "Global Enable Low Latency Buffers").Get<bool>());
    RunBlock(transform, 32);
    EXPECT_TRUE(global->GetParamValue(0, "Global Enable Low Latency Buffers").Get<bool>());
    // "Global" takes no audio.
    for (size_t i = 0; i < journal.count; ++i)
        EXPECT_STRNE(journal.names[i], "Global");
}

// The transform keeps what it found by name between blocks: an element replaced in the set (and
// the old one released) must be the one the next block runs, without a look-up that allocates.
TEST_F(PelluxTransformTest, ReplacedNamedElementsRunFromTheNextBlock)
{
    TestTransform transform(host, elementHost, journal);
    OrderTestSet& set = transform.Set();
    // Gives the transform the chance to find and keep the old elements, so that the swap below
    // really puts its kept pointers to the test.
    RunBlock(transform, 16);
    // The old pointers serve for comparison only and must not be followed after the release. The
    // new elements are made while the old ones still exist, so their addresses are bound to
    // differ.
    const DSP::ElementDispatcher* oldPresetState = set.FindElement("Preset State");
    const DSP::ElementDispatcher* oldGlobal = set.FindElement("Global");
    // These are positions in the setup's entry list, not slot numbers. "Preset State" has slot 4
    // but is the fourth entry, index 3, and only in a set that has "Global" before it.
    constexpr size_t kGlobalEntry = 0;
    constexpr size_t kPresetStateEntry = 3;
    set.LoadElement(kGlobalEntry, 1, false);
    set.LoadElement(kPresetStateEntry, 1, false);
    // Published into the processing view, then the replaced elements released.
    set.ConsumeProcessingWorkIfIdle();
    set.ServiceMainContext();
    DSP::ElementDispatcher* global = set.FindElement("Global");
    const DSP::ElementDispatcher* presetState = set.FindElement("Preset State");
    ASSERT_NE(global, oldGlobal);
    ASSERT_NE(presetState, oldPresetState);

    elementHost.busy = true;  // the change waits in the new element's mailbox
    global->SetParamValue(1, "Global Enable Low Latency Buffers", true);
    journal = {};
    {
        // Finding them again allocates nothing either.
        TestSupport::AllocationCounter counter;
        RunBlock(transform, 16);
        EXPECT_EQ(counter.Count(), 0u);
    }
    EXPECT_TRUE(global->GetParamValue(0, "Global Enable Low Latency Buffers").Get<bool>());
    // Taken after the counter has gone out of scope, since building the names allocates.
    const std::vector<std::string> names = journal.Names();
    const auto at = std::find(names.begin(), names.end(), "Preset State");
    ASSERT_NE(at, names.end());
    // Compares addresses, because by name the old element and the new one look the same.
    EXPECT_EQ(journal.elements[static_cast<size_t>(at - names.begin())], presetState);
}

TEST_F(PelluxTransformTest, BlockAllocatesNothing)
{
    TestTransform transform(host, elementHost, journal);
    // Run before counting starts, so that work done once for the first block is not held against
    // the later ones.
    RunBlock(transform, 512);
    journal = {};
    TestSupport::AllocationCounter counter;
    RunBlock(transform, 512);
    RunBlock(transform, 17);
    EXPECT_EQ(counter.Count(), 0u);
    // Six elements run in each of the two blocks; "Global" adds nothing, as it takes no audio.
    EXPECT_EQ(journal.count, 12u);
}

TEST_F(PelluxTransformTest, LatencyCountsChainNodesAndNonModules)
{
    TestTransform transform(host, elementHost, journal);
    RunBlock(transform, 16);  // the chain edit reaches the running chain
    struct Case {
        int side;
        const char* name;
        bool counts;
    };
    // A module counts while its node is in the chain. Names that are not modules count in any
    // case, even one the set does not know.
    const Case inChain[] = {
        {1, "Module", true}, {0, "Module", true}, {0, "Pre A", true}, {1, "Post B", true}, {1, "Somewhere Else", true}};
    for (const Case& c : inChain)
        EXPECT_EQ(transform.CountsLatencyOf(c.side, c.name), c.counts) << c.side << " " << c.name;

    auto* manager = dynamic_cast<DSP::PelluxElementChainManager*>(transform.Set().GetChainManager());
    ASSERT_NE(manager, nullptr);
    // This edits the UI chain, so side 1 is asked right away, with no block in between.
    manager->RemoveNode(*manager->GetUIChain().FindNode("Module"));
    EXPECT_FALSE(transform.CountsLatencyOf(1, "Module"));
    EXPECT_TRUE(transform.CountsLatencyOf(1, "Pre A"));
}

TEST_F(PelluxTransformTest, HostSelector5ReportsTheLowLatencyFlagOfGlobal)
{
    TestTransform transform(host, elementHost, journal);
    int emitted = 0;
    Trackable tracker;
    transform.HostSelector5Signal.Connect(tracker, [&] { ++emitted; });
    // Each call sends the current flag to the host and emits the signal once, also when the flag
    // has not changed since the last call.
    transform.OnHostSelector5(0, 0, nullptr);
    transform.Set().FindElement("Global")->SetParamValue(1, "Global Enable Low Latency Buffers", true);
    transform.OnHostSelector5(0, 0, nullptr);
    EXPECT_EQ(host.flags, (std::vector<bool>{false, true}));
    EXPECT_EQ(emitted, 2);

    Journal other;
    TestTransform noGlobal(host, elementHost, other, true, false);
    // Without "Global" the transform reports false. The last flag sent before this was true, so
    // the false at the back can only come from this call.
    noGlobal.OnHostSelector5(0, 0, nullptr);
    EXPECT_EQ(host.flags.back(), false);
}

TEST_F(PelluxTransformTest, PresetChangingBypassReachesTheModulesAndIsKept)
{
    TestTransform transform(host, elementHost, journal);
    transform.SetPresetChangingBypass(true);
    EXPECT_EQ(transform.Set().moduleBypass, std::optional<bool>(true));
    EXPECT_TRUE(transform.IsPresetChangingBypassed());
}

// A message has a 12-byte header, with the data count at offset 8, followed by the data. The id,
// the slot and the count all have to pass before any bytes reach the host, so a refused message
// must leave the host's list empty.
TEST_F(PelluxTransformTest, StateMessagesAreCheckedBeforeTheirDataIsApplied)
{
    TestTransform transform(host, elementHost, journal);
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    struct Case {
        const char* what;
        std::vector<uint8_t> message;
        // Announces a size smaller than the buffer, which lets a case cut the header to 11 bytes.
        std::optional<uint32_t> sizeOverride;
        bool applied;
    };
    // Besides the product's own id, 9000 to 9030 are accepted, both ends included. With five data
    // bytes the message is 17 long, so a count of 6 would need 18. The huge count plus 12 wraps to
    // 4 in 32 bits and would slip past a check made on the sum.
    const Case cases[] = {
        {"own product", TestSupport::StateMessageBytes(kMessageId, 0, 5, data), {}, true},
        {"first family id", TestSupport::StateMessageBytes(9000, 0, 5, data), {}, true},
        {"last family id", TestSupport::StateMessageBytes(9030, 0, 5, data), {}, true},
        {"past the family ids", TestSupport::StateMessageBytes(9031, 0, 5, data), {}, false},
        {"before the family ids", TestSupport::StateMessageBytes(8999, 0, 5, data), {}, false},
        {"slot out of range", TestSupport::StateMessageBytes(kMessageId, 1, 5, data), {}, false},
        {"count past the message", TestSupport::StateMessageBytes(kMessageId, 0, 6, data), {}, false},
        {"huge count", TestSupport::StateMessageBytes(kMessageId, 0, 0xFFFFFFF8u, data), {}, false},
        {"header cut short", TestSupport::StateMessageBytes(kMessageId, 0, 0, {}), 11u, false},
        {"empty data", TestSupport::StateMessageBytes(kMessageId, 0, 0, {}), {}, true},
        {"trailing bytes beyond the count", TestSupport::StateMessageBytes(kMessageId, 0, 3, data), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.applied.clear();
        const uint32_t size = c.sizeOverride.value_or(static_cast<uint32_t>(c.message.size()));
        EXPECT_EQ(transform.ApplyStateMessage(0, c.message.data(), 0, size), c.applied);
        // Stops the test here on a mismatch, before the list is indexed below.
        ASSERT_EQ(host.applied.size(), c.applied ? 1u : 0u);
        if (c.applied) {
            // Two bytes of the count are enough for the small counts applied here. With a count of
            // 3, the last two data bytes must not arrive.
            const uint32_t count = c.message[8] | c.message[9] << 8;
            EXPECT_EQ(host.applied[0], std::vector<uint8_t>(c.message.begin() + 12, c.message.begin() + 12 + count));
            EXPECT_EQ(host.appliedIndex, 0u);
        }
    }
    // A null message is refused although the size given with it would be long enough.
    EXPECT_FALSE(transform.ApplyStateMessage(0, nullptr, 0, 100));
}

}  // namespace
