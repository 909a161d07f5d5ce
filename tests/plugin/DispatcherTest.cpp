/*
 * Sends selectors to the loaded library's entry as a host does and checks the returned codes and
 * the bytes left in the argument blocks. The fixture gives each test its own host and instance,
 * and its Call overloads let a case replace the magic, the thread index, the instance or the block
 * with a faulty one. The tests go from the order of the entry's checks and the thread rules,
 * through the sub-operations of single selectors, to audio run through a prepared chain while
 * allocations are counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "host/ProcessCall.h"
#include "plugin/SelectorTable.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LoadedLibrary.h"

namespace {

using Host::ArgumentBlock;
using HostProtocol::Selector;
using Util::kHostThreadCount;
using Util::kProcessingThread;
using Util::kUIThread;

constexpr uint32_t Number(Selector selector)
{
    return HostProtocol::ToNumber(selector);
}

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        library_ = PluginTest::LoadedLibrary();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests use the
        // library and the instance without checking them again.
        ASSERT_NE(library_, nullptr);
        // Made for another layout than the stereo one the tests prepare it for, so that preparing
        // builds the chain anew.
        Host::CreateSettings settings;
        settings.channelConfig = HostProtocol::kChannelMidSide;
        // Constructed here and not with the fixture, because the library it needs is known only
        // now.
        instance_.emplace(*library_, host_, settings);
        ASSERT_EQ(instance_->CreateResult(), 0);
        ASSERT_NE(instance_->Get(), nullptr);
    }

    // Takes the selector as a plain number so that values outside the enumeration, such as
    // 4294967295, can be sent. The block is passed on as it is, so the caller must make it large
    // enough for the selector.
    int32_t Call(uint32_t selector, uint32_t threadIndex, bool withInstance, void* block,
                 int32_t magic = HostProtocol::kMagic)
    {
        return library_->Call(selector, threadIndex, withInstance ? instance_->Get() : nullptr, block, magic);
    }
    int32_t Call(Selector selector, uint32_t threadIndex, bool withInstance, void* block)
    {
        return Call(Number(selector), threadIndex, withInstance, block);
    }

    const Host::PluginLibrary* library_ = nullptr;
    Host::HostSide host_;
    // Declared after host_ and so destroyed before it: the host that the instance was created with
    // stays alive for the instance's whole life.
    std::optional<Host::PluginInstance> instance_;
};

// Which code a call with faults gets: the checks run in each selector's own order.
TEST_F(DispatcherTest, FaultyCallsGetTheCodeOfTheirFirstFailedCheck)
{
    struct Case {
        const char* what;
        int32_t magic;
        uint32_t selector;
        uint32_t threadIndex;
        // False sends a null pointer in place of the fixture's instance; the next member does the
        // same for the block.
        bool instance;
        bool block;
        int32_t expected;
    };
    // Rows with several faults show the order. Selectors 2 and 8 both get index 5 and a null
    // block, yet 2 answers 2 for the index and 8 answers 5 for the block. A wrong magic wins over
    // a bad selector, a bad index and two null pointers together. Destroy appears only with a null
    // instance, so the fixture's own survives the loop.
    const Case cases[] = {
        {"wrong magic before everything", 1083, Number(Selector::Describe), kProcessingThread, true, true, 1},
        {"wrong magic with a bad selector", 1083, HostProtocol::kSelectorCount, 9, false, false, 1},
        {"selector above 41", HostProtocol::kMagic, HostProtocol::kSelectorCount, kProcessingThread, true, true, 3},
        {"largest selector", HostProtocol::kMagic, 4294967295u, kProcessingThread, true, true, 3},
        {"null instance of 41", HostProtocol::kMagic, Number(Selector::HostNotification), kProcessingThread, false,
         true, 4},
        {"null instance of 7", HostProtocol::kMagic, Number(Selector::Destroy), kUIThread, false, false, 4},
        {"null instance before a bad index", HostProtocol::kMagic, Number(Selector::ResetProcessing), kUIThread, false,
         true, 4},
        {"8 tests the block before the index", HostProtocol::kMagic, Number(Selector::ParameterCount), 5, true, false,
         5},
        {"2 tests the index before the block", HostProtocol::kMagic, Number(Selector::AllocationLog), 5, true, false,
         2},
        {"2 with a null block inside the lock", HostProtocol::kMagic, Number(Selector::AllocationLog),
         kProcessingThread, true, false, 5},
        {"23 only on the processing thread", HostProtocol::kMagic, Number(Selector::ProcessBlock), kUIThread, true,
         true, 2},
        {"23 with a null block", HostProtocol::kMagic, Number(Selector::ProcessBlock), kProcessingThread, true, false,
         5},
        {"24 with a null block", HostProtocol::kMagic, Number(Selector::ProcessSecondaryBlock), kProcessingThread, true,
         false, 5},
        {"25 with a null block", HostProtocol::kMagic, Number(Selector::TransformQuery), 7, true, false, 5},
        {"26 with a null block", HostProtocol::kMagic, Number(Selector::TransformSetValue), kUIThread, true, false, 5},
        {"28 with a null block", HostProtocol::kMagic, Number(Selector::TransformRequest), kProcessingThread, true,
         false, 5},
        {"29 only on the UI thread", HostProtocol::kMagic, Number(Selector::EditorCommand), kProcessingThread, true,
         true, 2},
        {"32 with index 2", HostProtocol::kMagic, Number(Selector::StateChunk), kHostThreadCount, true, true, 2},
        {"0 with a null block", HostProtocol::kMagic, Number(Selector::Describe), kProcessingThread, false, false, 5},
        {"1 with a null block", HostProtocol::kMagic, Number(Selector::Create), kUIThread, false, false, 5},
        {"36 is reserved", HostProtocol::kMagic, Number(Selector::Reserved36), kProcessingThread, true, true, 6},
        {"37 is reserved", HostProtocol::kMagic, Number(Selector::Reserved37), kUIThread, true, true, 6},
        {"27 takes no block", HostProtocol::kMagic, Number(Selector::TransformNotify), 3, true, false, 0},
        {"40 takes no block and any index", HostProtocol::kMagic, Number(Selector::HostSignal), 9, true, false, 0},
        {"3 is acknowledged", HostProtocol::kMagic, Number(Selector::Acknowledge3), kUIThread, true, false, 0},
        {"39 is acknowledged", HostProtocol::kMagic, Number(Selector::Acknowledge39), kProcessingThread, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so nothing that one call writes can influence the next.
        ArgumentBlock block(512);
        EXPECT_EQ(Call(c.selector, c.threadIndex, c.instance, c.block ? block.Data() : nullptr, c.magic), c.expected);
    }
}

// An index past the two is refused exactly by the selectors that test the index; a selector of one
// thread refuses the other; the selectors that take any index take one past the two.
TEST_F(DispatcherTest, ThreadIndexRulesHoldForEverySelector)
{
    using HostProtocol::ThreadRule;
    struct Case {
        Selector selector;
        uint32_t threadIndex;
        bool refused;
    };
    std::vector<Case> cases;
    // The cases come from the selector table itself, so a row added there is tested without a
    // change here, and a row whose thread rule differs from what the library does fails.
    for (const HostProtocol::SelectorRow& row : HostProtocol::kSelectors) {
        // Without an instance there is no index to refuse; destroying would end the fixture.
        if (row.checks.checks[0] != HostProtocol::Check::Instance || row.selector == Selector::Destroy)
            continue;
        // kHostThreadCount is the first index past the valid ones. A selector with either of the
        // one-thread rules must refuse it as well; only the rule Any lets it through.
        cases.push_back({row.selector, kHostThreadCount, row.thread != ThreadRule::Any});
        if (row.thread == ThreadRule::Processing)
            cases.push_back({row.selector, kUIThread, true});
        if (row.thread == ThreadRule::UI)
            cases.push_back({row.selector, kProcessingThread, true});
        // Goes further past the end for the selectors whose lock accepts any index, which must not
        // treat the index as one of the two threads.
        if (row.thread == ThreadRule::Any && row.lock == HostProtocol::Lock::OfAnyIndex)
            cases.push_back({row.selector, 7, false});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selector " << Number(c.selector) << " index " << c.threadIndex);
        // Always present, because some selectors test the block before the index: with a null
        // block, selector 8 would answer 5 and its index rule would stay untested.
        ArgumentBlock block(512);
        const int32_t result = Call(c.selector, c.threadIndex, true, block.Data());
        if (c.refused) {
            EXPECT_EQ(result, 2);
        } else {
            // Only the index is in question. A selector may still refuse the contents of this
            // generic block with another code, so success is not demanded.
            EXPECT_NE(result, 2);
        }
    }
}

TEST_F(DispatcherTest, ReservedQueryWritesZero)
{
    // Filled with ones so that a written zero shows, and twice as long as the answer: the second
    // four bytes prove that the write stops after the first four.
    ArgumentBlock block(8, 0xFF);
    EXPECT_EQ(Call(Selector::ReservedQuery, kUIThread, true, block.Data()), 0);
    EXPECT_EQ(block.Get<uint32_t>(0), 0u);
    EXPECT_EQ(block.Get<uint32_t>(4), 0xFFFFFFFFu);
}

TEST_F(DispatcherTest, QueriesWithoutATransformAnswerWhatTheProductTransformWould)
{
    for (const Selector selector :
         {Selector::GetLatency, Selector::GetTailLength, Selector::RecalculateLatency, Selector::TransformQuery}) {
        SCOPED_TRACE(Number(selector));
        // Starts as ones, so the zero read below must have been written by the call.
        ArgumentBlock block(8, 0xFF);
        EXPECT_EQ(Call(selector, kUIThread, true, block.Data()), 0);
        EXPECT_EQ(block.Get<uint32_t>(0), 0u);
    }
    // 28 hands the in/out flag back unchanged and answers false.
    for (uint32_t flag : {0u, 1u, 7u}) {
        SCOPED_TRACE(flag);
        ArgumentBlock block(40, 0xFF);
        block.Put<uint32_t>(28, flag);
        EXPECT_EQ(Call(Selector::TransformRequest, kProcessingThread, true, block.Data()), 0);
        // Any non-zero flag comes back as 1: 0 stays 0, 1 stays 1, and 7 is answered with 1.
        EXPECT_EQ(block.Get<uint32_t>(28), flag != 0 ? 1u : 0u);
        EXPECT_EQ(block.Get<uint32_t>(32), 0u);
    }
    // 33: an import that nobody takes sets the failure byte.
    ArgumentBlock import(16);
    EXPECT_EQ(Call(Selector::ImportTransformData, kUIThread, true, import.Data()), 0);
    // The failure is reported in the block alone; the call itself still answers 0, so a host that
    // looks only at the code would miss it.
    EXPECT_EQ(import.Get<uint8_t>(0), 1u);
}

TEST_F(DispatcherTest, StateSubOperationsRefuseAMissingBuffer)
{
    struct Case {
        uint32_t operation;
        int32_t result;
        uint8_t failed;
    };
    // The size query needs no buffer; every transfer does, and a compare without one is impossible.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}, {5, 6, 0}, {99, 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        ArgumentBlock block(40);
        block.Put<uint32_t>(0, c.operation);
        block.Put<uint32_t>(8, 77);
        // A preset that neither answer of a comparison would leave by accident; operation 4 must
        // keep the 5, since without a buffer there is nothing to compare.
        block.Put<uint32_t>(32, 5);
        EXPECT_EQ(Call(Selector::StateChunk, kUIThread, true, block.Data()), c.result);
        EXPECT_EQ(block.Get<uint8_t>(4), c.failed);
        if (c.operation == 0) {
            EXPECT_GT(block.Get<uint32_t>(8), 4u);
        }
        if (c.operation == 4) {
            EXPECT_EQ(block.Get<uint32_t>(32), 5u);
        }
    }
}

TEST_F(DispatcherTest, AFailedSubOperationNeverClearsTheFailureByte)
{
    ArgumentBlock block(40);
    block.Put<uint8_t>(4, 1);
    block.Put<uint32_t>(0, 0);
    EXPECT_EQ(Call(Selector::StateChunk, kUIThread, true, block.Data()), 0);
    // The size query succeeds and the 1 set beforehand is still there. A host must therefore clear
    // this byte itself before a call if it wants to read that call's outcome from it.
    EXPECT_EQ(block.Get<uint8_t>(4), 1u);
}

TEST_F(DispatcherTest, ProductDefinitionQueries)
{
    struct Case {
        uint32_t operation;
        bool text;
        bool bytes;
        int32_t result;
    };
    // Operation 3 needs both buffers and operation 5 only the text, so leaving out the bytes gives
    // 5 for the former and 0 for the latter. Operation 4 works without either, and 6 is the first
    // number past the known operations.
    const Case cases[] = {
        {0, true, true, 0},  {1, true, true, 0},   {2, true, true, 0},  {3, true, true, 0},  {3, true, false, 5},
        {3, false, true, 5}, {4, false, false, 0}, {5, true, false, 0}, {5, false, true, 5}, {6, true, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sub " << c.operation << " text " << c.text << " bytes " << c.bytes);
        ArgumentBlock text(16, 'x');
        ArgumentBlock bytes(16, 'y');
        ArgumentBlock block(40);
        block.Put<uint32_t>(0, c.operation);
        // Both output numbers start at 9, so the zeros expected below have to come from the call.
        block.Put<uint32_t>(8, 9);
        block.Put<uint32_t>(16, 9);
        block.PutPointer(24, c.text ? text.Data() : nullptr);
        block.PutPointer(32, c.bytes ? bytes.Data() : nullptr);
        EXPECT_EQ(Call(Selector::DefinitionQuery, kProcessingThread, true, block.Data()), c.result);
        // A refused query promises nothing about its outputs, so they are not examined.
        if (c.result != 0)
            continue;
        // The product defines no entries: counts and values 0, texts empty, no bytes.
        if (c.operation == 0) {
            EXPECT_EQ(block.Get<uint32_t>(8), 0u);
        }
        if (c.operation == 1 || c.operation == 2 || c.operation == 4) {
            EXPECT_EQ(block.Get<uint32_t>(16), 0u);
        }
        if (c.operation == 3 || c.operation == 5) {
            EXPECT_EQ(text.Get<uint8_t>(0), 0u);
            // An empty text costs exactly one byte, the terminator; the marker behind it and the
            // whole byte buffer stay as they were.
            EXPECT_EQ(text.Get<uint8_t>(1), 'x');
            EXPECT_EQ(bytes.Get<uint8_t>(0), 'y');
        }
    }
}

TEST_F(DispatcherTest, HostNotificationCodes)
{
    struct Case {
        uint32_t code;
        int32_t expected;
    };
    // Codes are matched exactly: 0x800523BC answers 7, while its neighbour one below gets 6 like
    // any unknown code.
    const Case cases[] = {{0x8070A002u, 0}, {0x800523BCu, 7}, {0u, 6}, {0x800523BBu, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ArgumentBlock block(16);
        block.Put<uint32_t>(0, c.code);
        EXPECT_EQ(Call(Selector::HostNotification, kUIThread, true, block.Data()), c.expected);
    }
}

TEST_F(DispatcherTest, DebugControlListsTheElementsByIndexAndRefusesTheRest)
{
    ArgumentBlock block(328, 0xFF);
    block.Put<uint32_t>(0, 0);
    EXPECT_EQ(Call(Selector::DebugControl, kProcessingThread, true, block.Data()), 0);
    // Operation 0 reports how many elements there are. The listing below has to hand this same
    // number back, so it is kept for the cases.
    const uint32_t count = block.Get<uint32_t>(4);
    EXPECT_EQ(count, 14u);

    struct Case {
        uint32_t operation;
        uint32_t count;
        uint32_t index;
        int32_t result;
        const char* name;
    };
    // Valid indices run from 0 to count - 1, so with 14 elements index 13 is the last and 14 is
    // refused. A count of 13 is refused even with the valid index 0, which means a host must pass
    // the count it was given. Operation 6 is refused although its count and index are good.
    const Case cases[] = {
        {1, count, 0, 0, "AudioStreamer"}, {1, count, count - 1, 0, "Stereo Imager"},
        {1, count, count, 6, nullptr},     {1, count - 1, 0, 6, nullptr},
        {6, count, 0, 6, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << " " << c.count << " " << c.index);
        // All three inputs are written again for each case, because the block is shared by the
        // loop and carries over what earlier calls left in it.
        block.Put<uint32_t>(0, c.operation);
        block.Put<uint32_t>(4, c.count);
        block.Put<uint32_t>(8, c.index);
        EXPECT_EQ(Call(Selector::DebugControl, kUIThread, true, block.Data()), c.result);
        if (c.name != nullptr) {
            // The name starts right behind the three numbers, at offset 12. The comparison also
            // needs the library to have written a terminator, since the block was filled with
            // 0xFF.
            EXPECT_STREQ(reinterpret_cast<const char*>(block.Data()) + 12, c.name);
            EXPECT_NE(block.Get<uint64_t>(272), 0u);
        }
    }
}

TEST_F(DispatcherTest, AnEditorOperationOutsideTheTableIsOutOfRange)
{
    ArgumentBlock block(80);
    block.Put<uint32_t>(0, 12);
    // The thread is the right one and the block is present, so the 6 can only come from the
    // operation number.
    EXPECT_EQ(Call(Selector::EditorCommand, kUIThread, true, block.Data()), 6);
}

// The blocks carry real stereo audio into a prepared and started instance, so that the check
// covers the element chain's processing and not only the entry around it.
TEST_F(DispatcherTest, ProcessingSelectorsDoNotAllocate)
{
    constexpr uint32_t kFrames = 256;
    ArgumentBlock layout(sizeof(HostProtocol::SampleRateAndLayoutBlock));
    layout.Put<float>(offsetof(HostProtocol::SampleRateAndLayoutBlock, sampleRate), 48000.0f);
    layout.Put<int32_t>(offsetof(HostProtocol::SampleRateAndLayoutBlock, channelConfig), HostProtocol::kChannelStereo);
    {
        // The counter sees what the loaded library allocates: preparing the chain does.
        TestSupport::AllocationCounter counter;
        // Doubles as a control for the end of the test: a count of 0 there means something only if
        // the counter has been seen to rise for this library.
        ASSERT_EQ(Call(Selector::SetSampleRateAndLayout, kUIThread, true, layout.Data()), 0);
        ASSERT_GT(counter.Count(), 0u);
    }
    // Comes after the layout is set, so the instance starts on the stereo chain; this selector
    // accepts a null block.
    ASSERT_EQ(Call(Selector::Initialize, kUIThread, true, nullptr), 0);
    // "Switch L/R" on: the output shows that the block ran through the chain.
    const Host::ParameterAccess elementParams(*instance_, Host::ParameterList::kFull);
    std::vector<Host::ParameterInfo> parameters;
    ASSERT_EQ(elementParams.Describe(parameters), 0);
    // Found by name, so the test does not depend on the parameter's place in the list. The
    // iterator's distance from the start then serves as the index for Set, which must address the
    // same list that Describe returned.
    const auto swap = std::find_if(parameters.begin(), parameters.end(),
                                   [](const Host::ParameterInfo& p) { return p.name == "Switch L/R"; });
    ASSERT_NE(swap, parameters.end());
    ASSERT_EQ(elementParams.Set(kUIThread, static_cast<uint32_t>(swap - parameters.begin()), 1.0f), 0);

    std::vector<float> left(kFrames), right(kFrames), input(kFrames);
    // The same buffers are input and output: each run overwrites left and right, which is why the
    // signal is kept separately in input.
    float* channels[2] = {left.data(), right.data()};
    Host::ProcessCall call;
    call.Transport().SetState(Host::TransportRecord::kPlaying);
    call.Transport().SetTempo(120.0);
    int64_t position = 0;
    // Refills the buffers and advances position by the frames it ran, so consecutive blocks form
    // one continuous signal. The block must not exceed kFrames, the size of the vectors.
    const auto runBlock = [&](uint32_t frames) {
        for (uint32_t i = 0; i < frames; ++i) {
            // A repeatable signal between -0.25 and 0.2475. At position 0, frame 1: 7919 % 200 is
            // 119, half of 119 / 200 is 0.2975, and less 0.25 that gives 0.0475.
            input[i] = 0.5f * static_cast<float>(((position + i) * 7919) % 200) / 200.0f - 0.25f;
            left[i] = input[i];
            // The right input is silent, so the signal can appear in the right output only if the
            // swap was really carried out.
            right[i] = 0.0f;
        }
        const int32_t result = call.Run(*instance_, frames, channels, 2, position);
        position += frames;
        return result;
    };
    // The first blocks may set up what the host's clock needs, and let the width settle.
    for (int block = 0; block < 8; ++block)
        ASSERT_EQ(runBlock(kFrames), 0);
    // To float precision: the chain's filters add anti-denormal offsets.
    for (uint32_t i = 0; i < kFrames; ++i)
        ASSERT_NEAR(right[i], input[i], 1e-6f) << "the block did not reach the chain, frame " << i;

    ArgumentBlock secondary(24);
    // Covers an empty block, a short one and the full size used while settling; none may allocate.
    for (uint32_t frames : {0u, 64u, kFrames}) {
        SCOPED_TRACE(frames);
        secondary.Put<uint32_t>(0, frames);
        // Created after the trace and the block are set up, so that only the three processing
        // calls fall into the counted span. The buffers that runBlock uses were allocated long
        // before.
        TestSupport::AllocationCounter counter;
        EXPECT_EQ(runBlock(frames), 0);
        EXPECT_EQ(Call(Selector::ProcessSecondaryBlock, kProcessingThread, true, secondary.Data()), 0);
        EXPECT_EQ(Call(Selector::ResetProcessing, kProcessingThread, true, nullptr), 0);
        EXPECT_EQ(counter.Count(), 0u);
    }
}

}  // namespace
