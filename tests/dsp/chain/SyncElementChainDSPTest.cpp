/*
 * Tests the command that carries an edited element chain from the UI side to the audio side. Its
 * constructor copies the UI chain, its locked step swaps that copy with the audio chain without
 * allocating, and the previous chain leaves with the command to be freed later. While host.busy is
 * false an edit takes effect at once; while it is true, commands wait until a block is processed,
 * which the fixture does on a separate thread. DrainCommands afterwards finishes them on the
 * test's own thread.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dsp/chain/ElementChainManager.h"
#include "dsp/chain/SyncElementChainDSP.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ChainTestModule.h"

namespace {

using DSP::ElementChainManager;
using DSP::SyncElementChainDSP;
using DSPTest::ChainTestModule;
using DSPTest::EdgesOf;
using DSPTest::FirstElementsOf;
using DSPTest::OrderOf;
using Names = std::vector<std::string>;

class SyncElementChainDSPTest : public ::testing::Test {
protected:
    SyncElementChainDSPTest()
        : manager(std::make_unique<ElementChainManager>(&host, 44100.0f, DSPTest::kChainStereo,
                                                        ElementChainManager::Settings{}))
    {
    }

    // Shares the module between the manager, the map and the caller, which matters to the tests
    // that count uses. Each sample becomes x * scale + offset, so the defaults pass audio through
    // unchanged.
    std::shared_ptr<ChainTestModule> Add(const char* name, float scale = 1.0f, float offset = 0.0f)
    {
        auto module = std::make_shared<ChainTestModule>(&host, name, scale, offset);
        modules[name] = module;
        manager->AddElement(module, "");
        return module;
    }

    // One block on a real processing thread, the way the host runs it: the mailbox flush at the
    // start of the block runs the queued locked steps. Answers what that thread allocated.
    std::size_t ProcessOnAnotherThread()
    {
        std::size_t allocations = 0;
        std::thread processing([&] {
            // Made inside the thread, so that starting the thread is not counted. The join below
            // makes the result safe to read.
            TestSupport::AllocationCounter counter;
            manager->Process(4, channels);
            allocations = counter.Count();
        });
        processing.join();
        return allocations;
    }

    // Compares contents, not addresses: the two chains are separate objects that must describe the
    // same graph.
    static void ExpectSameChain(const DSP::ElementChain& audio, const DSP::ElementChain& ui)
    {
        EXPECT_EQ(OrderOf(audio), OrderOf(ui));
        EXPECT_EQ(EdgesOf(audio), EdgesOf(ui));
        EXPECT_EQ(FirstElementsOf(audio), FirstElementsOf(ui));
        EXPECT_EQ(audio.GetNodePositions(), ui.GetNodePositions());
    }

    DSPTest::TestHost host;
    std::unique_ptr<ElementChainManager> manager;
    std::map<std::string, std::shared_ptr<ChainTestModule>> modules;
    std::vector<float> left = {1, 2, 3, 4};
    std::vector<float> right = {10, 20, 30, 40};
    float* channels[2] = {left.data(), right.data()};
};

TEST_F(SyncElementChainDSPTest, CopiesTheEditedChainAndReservesScratchForIt)
{
    struct Case {
        Names nodes;
        std::size_t capacity;
    };
    // The scratch has room for one entry per node but never less than one, so an empty chain still
    // reserves 1.
    const Case cases[] = {{{}, 1}, {{"A"}, 1}, {{"A", "B", "C"}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodes.size());
        // A new manager for each case, so that its chain holds this case's nodes and no others.
        manager = std::make_unique<ElementChainManager>(&host, 44100.0f, DSPTest::kChainStereo,
                                                        ElementChainManager::Settings{});
        for (const std::string& name : c.nodes)
            Add(name.c_str());
        SyncElementChainDSP command(*manager);
        ExpectSameChain(command.GetChain(), manager->GetUIChain());
        EXPECT_NE(&command.GetChain(), &manager->GetUIChain());
        EXPECT_TRUE(command.GetResetScratch().empty());
        EXPECT_EQ(command.GetResetScratch().capacity(), c.capacity);
        EXPECT_TRUE(command.IsPending());
        EXPECT_TRUE(command.Execute()) << "pending until the locked step has run";
    }
}

TEST_F(SyncElementChainDSPTest, TheLockedStepSwapsWithoutAllocating)
{
    Add("A");
    Add("B");
    SyncElementChainDSP command(*manager);
    // Addresses are enough to prove a swap: afterwards the manager holds the command's object and
    // the command holds the manager's, with nothing copied.
    const DSP::ElementChain* copy = &command.GetChain();
    const DSP::ElementChain* previous = &manager->GetAudioChain();
    const int notes = host.latencyNotes;
    {
        TestSupport::AllocationCounter counter;
        EXPECT_TRUE(command.ExecuteLocked());
        EXPECT_EQ(counter.Count(), 0u);
    }
    EXPECT_EQ(&manager->GetAudioChain(), copy);
    EXPECT_EQ(&command.GetChain(), previous);
    // The reserved scratch goes over in the same step, with room for the two nodes A and B.
    EXPECT_EQ(manager->GetResetScratch().capacity(), 2u);
    EXPECT_EQ(host.latencyNotes, notes + 1);
    EXPECT_FALSE(command.Execute());
    // A second run must not swap the previous chain back in.
    EXPECT_TRUE(command.ExecuteLocked());
    EXPECT_EQ(&manager->GetAudioChain(), copy);
}

// Each Add made while the host is busy queues a command with its own copy: first A and B, then A,
// B and C. Both run in order at the start of one block, so the last and complete copy is the one
// that stays.
TEST_F(SyncElementChainDSPTest, TwoQueuedCommandsLeaveTheAudioChainEqualToTheUIChain)
{
    Add("A", 2.0f, 0.0f);
    host.busy = true;
    Add("B", 1.0f, 1.0f);
    Add("C", 3.0f, 0.0f);
    EXPECT_EQ(OrderOf(manager->GetAudioChain()), (Names{"A"})) << "nothing ran while busy";

    EXPECT_EQ(ProcessOnAnotherThread(), 0u);
    // For the second sample: 2 * 2 = 4, plus 1 is 5, times 3 is 15.
    ExpectSameChain(manager->GetAudioChain(), manager->GetUIChain());
    // The block already ran through the new chain: (x * 2 + 1) * 3.
    EXPECT_EQ(left, (std::vector<float>{9, 15, 21, 27}));
    host.busy = false;
    // Finishing the commands must not touch the chain that the block has already installed.
    manager->DrainCommands();
    ExpectSameChain(manager->GetAudioChain(), manager->GetUIChain());
}

TEST_F(SyncElementChainDSPTest, ARemovedElementIsResetOnceTheCommandHasRunAndTheOldChainFreedOnTheUIThread)
{
    auto a = Add("A");
    auto b = Add("B");
    auto c = Add("C");
    host.busy = true;
    const long usesBefore = b.use_count();
    manager->SetChainOrder({"A", "C"});
    // SetChainOrder queues a command of its own, so two run in the next block. B is missing from
    // the audio chain by the second, and must be reset once in total. The manager takes over the
    // raw pointer.
    manager->PostCommand(new SyncElementChainDSP(*manager));
    EXPECT_EQ(b->resets, 0) << "not before the command ran";

    EXPECT_EQ(ProcessOnAnotherThread(), 0u);
    EXPECT_EQ(b->resets, 1);
    EXPECT_EQ(a->resets, 0);
    EXPECT_EQ(c->resets, 0);
    EXPECT_EQ(OrderOf(manager->GetAudioChain()), (Names{"A", "C"}));
    // The chain that held B left with the command; the processing thread did not free it.
    EXPECT_GT(b.use_count(), usesBefore);

    host.busy = false;
    manager->DrainCommands();
    // Parked now, held by the manager, the fixture's map and this test alone.
    EXPECT_EQ(b.use_count(), 3);
    EXPECT_EQ(b->resets, 1);
}

// Scaling by 2 in both modules would turn the first sample from 1 into 4, so an untouched buffer
// shows that neither ran in the block that removed them.
TEST_F(SyncElementChainDSPTest, AnEmptyChainResetsEveryPreviousFirstElement)
{
    auto a = Add("A", 2.0f, 0.0f);
    auto b = Add("B", 2.0f, 0.0f);
    host.busy = true;
    manager->SetChainOrder({});
    EXPECT_EQ(ProcessOnAnotherThread(), 0u);
    EXPECT_EQ(manager->GetAudioChain().GetNumNodes(), 0u);
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(b->resets, 1);
    // The block passed through.
    EXPECT_EQ(left, (std::vector<float>{1, 2, 3, 4}));
    host.busy = false;
    manager->DrainCommands();
}

TEST_F(SyncElementChainDSPTest, AQueuedCommandIsDisposedWithTheManager)
{
    Add("A");
    host.busy = true;
    auto b = Add("B");
    // Taken while the command still waits, so the audio chain has not received B. Destroying the
    // manager must release B from the unexecuted command too, without a block ever running.
    const long uses = b.use_count();
    manager.reset();
    EXPECT_EQ(b.use_count(), uses - 2) << "the UI chain and the queued copy are gone";
}

}  // namespace
