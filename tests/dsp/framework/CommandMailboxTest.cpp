#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dsp/framework/CommandMailbox.h"
#include "dsp/framework/CommandQueue.h"
#include "dsp/framework/DispatchInfo.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSPTest::PlainElement;
using DSPTest::TestHost;
using Log = std::vector<std::string>;
using ScopedLock = Atomic::CriticalSection::ScopedLock;

// Notes both steps; `rounds` is how many times Execute keeps it pending.
class Noting : public DSP::DSPCommand {
public:
    Noting(std::string name, Log& log, int rounds = 0) : name_(std::move(name)), log_(log), rounds_(rounds) {}
    ~Noting() override { log_.push_back(name_ + " deleted"); }
    bool ExecuteLocked() override
    {
        log_.push_back(name_ + " locked");
        return true;
    }
    bool Execute() override
    {
        log_.push_back(name_ + " done");
        return rounds_-- > 0;
    }

private:
    std::string name_;
    Log& log_;
    int rounds_;
};

// Counts its steps in shared counters; allocation-free in both steps, so that it can run on a
// processing thread under the allocation counter.
struct Counts {
    std::atomic<int> locked{0};
    std::atomic<int> executed{0};
    std::atomic<int> deleted{0};
};

class Counted : public DSP::DSPCommand {
public:
    explicit Counted(Counts& counts) : counts_(counts) {}
    ~Counted() override { counts_.deleted.fetch_add(1); }
    bool ExecuteLocked() override
    {
        counts_.locked.fetch_add(1);
        return true;
    }
    bool Execute() override
    {
        counts_.executed.fetch_add(1);
        return false;
    }

private:
    Counts& counts_;
};

void Flush(TestHost& host, DSP::ElementImpl& element)
{
    ScopedLock lock(host.GetProcessingLock());
    element.FlushCommands();
}

// One mailbox on its own; the element only names the owner the host tracks the commands under.
struct MailboxTest : ::testing::Test {
    TestHost host;
    PlainElement owner{&host};
    DSP::CommandMailbox mailbox{&host, &owner};

    void Flush()
    {
        ScopedLock lock(host.GetProcessingLock());
        mailbox.Flush();
    }
};

// Unsets the growth probe however a test ends.
struct RefuseGrowth {
    RefuseGrowth() { DSP::CommandQueueProbe::SetGrowthRefused(true); }
    ~RefuseGrowth() { DSP::CommandQueueProbe::SetGrowthRefused(false); }
};

TEST_F(MailboxTest, LockedStepsRunInPostingOrder)
{
    Log log;
    host.busy = true;
    EXPECT_TRUE(mailbox.PostCommand(new Noting("a", log)));
    EXPECT_TRUE(log.empty()) << "a busy host only queues";
    host.busy = false;
    EXPECT_TRUE(mailbox.PostCommand(new Noting("b", log)));
    // b got the lock and flushed a's locked step first; b completed at once, a waits for a drain.
    EXPECT_EQ(log, (Log{"a locked", "b locked", "b done", "b deleted"}));
    mailbox.Drain();
    EXPECT_EQ(log, (Log{"a locked", "b locked", "b done", "b deleted", "a done", "a deleted"}));
    EXPECT_TRUE(host.GetTrackedCommands().empty());
    EXPECT_FALSE(mailbox.PostCommand(nullptr));
}

TEST_F(MailboxTest, PendingCommandCirculatesAndCancelledOneIsDroppedUnrun)
{
    Log log;
    host.busy = true;
    mailbox.PostCommand(new Noting("shuttle", log, 1));
    auto* cancelled = new Noting("cancelled", log);
    mailbox.PostCommand(cancelled);
    for (int block = 0; block < 2; ++block) {
        Flush();
        if (block == 0)
            cancelled->Cancel();
        mailbox.Drain();
    }
    EXPECT_EQ(log, (Log{"shuttle locked", "cancelled locked", "shuttle done", "cancelled deleted", "shuttle locked",
                        "shuttle done", "shuttle deleted"}));
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

TEST_F(MailboxTest, IdleDrainRunsQueuedCommandsAndDropsCancelledOnesAfterTheirLockedStep)
{
    Log log;
    host.busy = true;
    mailbox.PostCommand(new Noting("kept", log));
    auto* cancelled = new Noting("cancelled", log);
    mailbox.PostCommand(cancelled);
    cancelled->Cancel();
    host.busy = false;
    mailbox.Drain();
    EXPECT_EQ(log, (Log{"kept locked", "kept done", "kept deleted", "cancelled locked", "cancelled deleted"}));
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

TEST(ElementMailboxTest, DestroyingTheElementDeletesQueuedCommandsUnrun)
{
    TestHost host;
    Log log;
    {
        PlainElement element(&host);
        host.busy = true;
        element.PostCommand(new Noting("queued", log));
        element.PostCommand(new Noting("flushed", log));
        Flush(host, element);
        element.PostCommand(new Noting("late", log));
        EXPECT_EQ(host.GetTrackedCommands().size(), 3u);
    }
    EXPECT_EQ(log, (Log{"queued locked", "flushed locked", "late deleted", "queued deleted", "flushed deleted"}));
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

TEST(ElementMailboxTest, ChildrenAreFlushedBeforeTheirParentAndDrainedAfterIt)
{
    class Hooked : public PlainElement {
    public:
        Hooked(TestHost* host, const char* name, Log& log) : PlainElement(host, name), log_(log) {}
        void OnCommandsFlushed() override { log_.push_back(std::string(GetName().CString()) + " flushed"); }
        void OnCommandsDrained() override { log_.push_back(std::string(GetName().CString()) + " drained"); }

    private:
        Log& log_;
    };
    TestHost host;
    Log log;
    Hooked parent(&host, "parent", log);
    Hooked child(&host, "child", log);
    parent.AddChild(&child);
    host.busy = true;
    parent.PostCommand(new Noting("p", log));
    child.PostCommand(new Noting("c", log));
    Flush(host, parent);
    EXPECT_EQ(log, (Log{"c locked", "child flushed", "p locked", "parent flushed"}));
    log.clear();
    parent.DrainCommands();
    EXPECT_EQ(log, (Log{"p done", "p deleted", "c done", "c deleted", "child drained", "parent drained"}));
}

// The top's flush reaches a mailbox two levels down, passes over the subtrees where nothing
// waits, and comes back to one that a full completion queue left with commands, at the next flush
// (after a drain made room) and at every level: a command that circulates again is run too.
TEST(ElementMailboxTest, TheTopsFlushReachesEveryLevelUntilNothingIsLeft)
{
    TestHost host;
    Log log;
    PlainElement top(&host, "top");
    PlainElement middle(&host, "middle");
    PlainElement idle(&host, "idle");
    PlainElement bottom(&host, "bottom");
    top.AddChild(&middle);
    top.AddChild(&idle);
    middle.AddChild(&bottom);
    host.busy = true;
    Counts counts;
    constexpr int kCommands = 1100;
    for (int i = 0; i < kCommands; ++i)
        ASSERT_TRUE(bottom.PostCommand(new Counted(counts)));
    bottom.PostCommand(new Noting("again", log, 1));

    Flush(host, top);
    EXPECT_EQ(counts.locked.load(), static_cast<int>(DSP::CommandMailbox::kCompletionSlots));
    top.DrainCommands();
    Flush(host, top);
    EXPECT_EQ(counts.locked.load(), kCommands);
    EXPECT_EQ(log, (Log{"again locked"}));
    top.DrainCommands();
    Flush(host, top);
    top.DrainCommands();
    EXPECT_EQ(log, (Log{"again locked", "again done", "again locked", "again done", "again deleted"}));
    EXPECT_EQ(counts.deleted.load(), kCommands);
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

TEST_F(MailboxTest, AFullCompletionQueueStopsTheFlushAndLosesNothing)
{
    Counts counts;
    constexpr int kCommands = 1100;
    host.busy = true;
    for (int i = 0; i < kCommands; ++i)
        ASSERT_TRUE(mailbox.PostCommand(new Counted(counts)));

    Flush();
    EXPECT_EQ(counts.locked.load(), static_cast<int>(DSP::CommandMailbox::kCompletionSlots))
        << "the rest waits in the locked queue, its locked step not run";
    mailbox.Drain();
    EXPECT_EQ(counts.deleted.load(), static_cast<int>(DSP::CommandMailbox::kCompletionSlots));

    Flush();
    mailbox.Drain();
    EXPECT_EQ(counts.locked.load(), kCommands);
    EXPECT_EQ(counts.executed.load(), kCommands);
    EXPECT_EQ(counts.deleted.load(), kCommands);
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

// The processing thread's side of the mailbox: moving commands from the locked queue into the
// completion queue, also when the completion queue fills up and a command is carried over.
TEST_F(MailboxTest, AFlushAllocatesNothingAlsoWhenTheCompletionQueueIsFull)
{
    Counts counts;
    host.busy = true;
    for (int i = 0; i < 1100; ++i)
        ASSERT_TRUE(mailbox.PostCommand(new Counted(counts)));
    {
        TestSupport::AllocationCounter counter;
        Flush();
        Flush();
        EXPECT_EQ(counter.Count(), 0u);
    }
    while (counts.deleted.load() < 1100) {
        mailbox.Drain();
        Flush();
    }
    EXPECT_EQ(counts.executed.load(), 1100);
}

TEST_F(MailboxTest, AQueueThatCannotGrowRefusesThePostAndKeepsCirculatingCommands)
{
    Log log;
    Counts counts;
    RefuseGrowth refuse;
    host.busy = true;

    // The shuttle's locked step runs; it then waits in the completion queue while the locked
    // queue fills up.
    mailbox.PostCommand(new Noting("shuttle", log, 1));
    Flush();
    int accepted = 0;
    while (mailbox.PostCommand(new Counted(counts)))
        ++accepted;
    EXPECT_EQ(accepted, 1023) << "one block of the locked queue";
    EXPECT_EQ(counts.deleted.load(), 1) << "the refused command is deleted";
    EXPECT_EQ(counts.locked.load(), 0) << "... without running";
    EXPECT_EQ(host.GetTrackedCommands().size(), 1024u) << "... and untracked";

    // The shuttle stays pending but finds the locked queue full: it must wait, not vanish; posts wait
    // behind it.
    mailbox.Drain();
    EXPECT_EQ(log, (Log{"shuttle locked", "shuttle done"}));
    EXPECT_FALSE(mailbox.PostCommand(new Counted(counts)));

    Flush();
    mailbox.Drain();
    EXPECT_TRUE(mailbox.PostCommand(new Counted(counts))) << "room again once the locked queue was flushed";
    Flush();
    mailbox.Drain();
    EXPECT_EQ(log, (Log{"shuttle locked", "shuttle done", "shuttle locked", "shuttle done", "shuttle deleted"}));
    EXPECT_EQ(counts.locked.load(), 1024);
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

TEST_F(MailboxTest, ARefusedParameterChangeIsNotCountedAsInFlight)
{
    Counts counts;
    RefuseGrowth refuse;
    host.busy = true;
    while (mailbox.PostCommand(new Counted(counts))) {
    }
    float dspValue = 0.0f;
    DispatchInfo<float> record(&dspValue, {0, 10}, &mailbox);
    EXPECT_TRUE(record.Set(DSP::kUISide, 5.0f, {}));
    EXPECT_EQ(record.GetPendingUpdates(), 0) << "a stuck count would hide the parameter from later updates";
}

// A processing thread runs blocks while the UI thread posts and drains against a busy host:
// every locked step runs on the processing thread, in posting order, every completion on the UI
// thread after its locked step, and the processing thread allocates nothing.
TEST(ElementMailboxTest, PostsFromTheUIThreadRunOnTheProcessingThreadInOrder)
{
    constexpr int kCommands = 3000;  // more than the completion queue holds between two drains
    struct Shared {
        std::array<int, kCommands> lockedOrder{};
        std::atomic<int> lockedCount{0};
        std::atomic<int> wrongThreadLocked{0};
        std::atomic<int> completedBeforeLocked{0};
        std::array<std::atomic<bool>, kCommands> lockedDone{};
        std::atomic<int> completed{0};
        std::atomic<int> deleted{0};
        std::thread::id processingThread;
    };
    class Sequenced : public DSP::DSPCommand {
    public:
        Sequenced(Shared& shared, int index) : shared_(shared), index_(index) {}
        ~Sequenced() override { shared_.deleted.fetch_add(1); }
        bool ExecuteLocked() override
        {
            if (std::this_thread::get_id() != shared_.processingThread)
                shared_.wrongThreadLocked.fetch_add(1);
            shared_.lockedOrder[static_cast<size_t>(shared_.lockedCount.fetch_add(1))] = index_;
            shared_.lockedDone[static_cast<size_t>(index_)].store(true);
            return true;
        }
        bool Execute() override
        {
            if (!shared_.lockedDone[static_cast<size_t>(index_)].load())
                shared_.completedBeforeLocked.fetch_add(1);
            shared_.completed.fetch_add(1);
            return false;
        }

    private:
        Shared& shared_;
        int index_;
    };

    TestHost host;
    host.busy = true;
    PlainElement element(&host);
    auto shared = std::make_unique<Shared>();
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    std::size_t processingAllocations = 1;

    std::thread processing([&] {
        shared->processingThread = std::this_thread::get_id();
        std::array<float, 64> left{}, right{};
        float* channels[] = {left.data(), right.data()};
        started = true;
        TestSupport::AllocationCounter counter;
        while (!stop)
            element.Process(64, channels);
        processingAllocations = counter.Count();
    });
    while (!started)
        std::this_thread::yield();

    int posted = 0;
    while (posted < kCommands && element.PostCommand(new Sequenced(*shared, posted))) {
        if (posted % 500 == 499)
            element.DrainCommands();
        ++posted;
    }
    // Only a guard against a hang: a mailbox that loses a command fails here instead of waiting for
    // ever, and the processing thread is stopped before any assertion can leave the test.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shared->completed.load() < posted && std::chrono::steady_clock::now() < guard)
        element.DrainCommands();
    stop = true;
    processing.join();

    ASSERT_EQ(posted, kCommands) << "a post was refused";
    ASSERT_EQ(shared->completed.load(), kCommands) << "commands were never completed";
    EXPECT_EQ(processingAllocations, 0u);
    EXPECT_EQ(shared->wrongThreadLocked.load(), 0);
    EXPECT_EQ(shared->completedBeforeLocked.load(), 0);
    ASSERT_EQ(shared->lockedCount.load(), kCommands);
    for (int i = 0; i < kCommands; ++i)
        ASSERT_EQ(shared->lockedOrder[static_cast<size_t>(i)], i);
    EXPECT_EQ(shared->deleted.load(), kCommands);
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

// A post while a block holds the lock waits in the locked queue; the next block runs its locked step
// before the element processes.
TEST(ElementMailboxTest, APostDuringABlockRunsItsLockedStepBeforeTheNextBlock)
{
    class Gated : public PlainElement {
    public:
        using PlainElement::PlainElement;
        std::atomic<int> blocks{0};
        std::atomic<bool> inFirstBlock{false};
        std::atomic<bool> release{false};
        std::atomic<bool>* appliedFlag = nullptr;
        std::atomic<bool> appliedAtSecondBlock{false};

    protected:
        void ProcessInPlace(unsigned, float* const*) override
        {
            if (blocks.fetch_add(1) == 0) {
                inFirstBlock = true;
                while (!release)
                    std::this_thread::yield();
            } else {
                appliedAtSecondBlock = appliedFlag->load();
            }
        }
    };
    class Apply : public DSP::DSPCommand {
    public:
        explicit Apply(std::atomic<bool>& applied) : applied_(applied) {}
        bool ExecuteLocked() override
        {
            applied_ = true;
            return false;
        }

    private:
        std::atomic<bool>& applied_;
    };

    TestHost host;  // idle: the post tries the lock, and finds it taken
    Gated element(&host);
    std::atomic<bool> applied{false};
    element.appliedFlag = &applied;
    std::thread processing([&] {
        std::array<float, 16> left{}, right{};
        float* channels[] = {left.data(), right.data()};
        element.Process(16, channels);
        element.Process(16, channels);
    });
    while (!element.inFirstBlock)
        std::this_thread::yield();
    EXPECT_TRUE(element.PostCommand(new Apply(applied)));  // must not wait for the block
    EXPECT_FALSE(applied);
    element.release = true;
    processing.join();
    EXPECT_TRUE(element.appliedAtSecondBlock);
    EXPECT_EQ(host.GetTrackedCommands().size(), 1u) << "deleted by the next drain";
    element.DrainCommands();
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

}  // namespace

// Completion steps run code of the UI side (meter subscribers among it), which a block must never
// wait for: they run after the lock is left, also when the UI thread ran the locked step itself,
// and a circulating command is queued again only once its completion step returned.
TEST_F(MailboxTest, CompletionStepsRunOutsideTheProcessingLock)
{
    class Probing : public DSP::DSPCommand {
    public:
        Probing(TestHost& host, DSP::CommandMailbox& mailbox, Log& log, int rounds)
            : host_(host), mailbox_(mailbox), log_(log), rounds_(rounds)
        {
        }
        bool ExecuteLocked() override
        {
            log_.push_back("locked");
            return true;
        }
        bool Execute() override
        {
            bool entered = false;
            std::thread other([&] {
                entered = host_.GetProcessingLock().TryEnter();
                if (entered)
                    host_.GetProcessingLock().Leave();
            });
            other.join();
            log_.push_back(entered ? "done, lock free" : "done under the lock");
            // Not back in the locked queue yet: a flush now must not run this command.
            {
                ScopedLock lock(host_.GetProcessingLock());
                mailbox_.Flush();
            }
            return rounds_-- > 0;
        }

    private:
        TestHost& host_;
        DSP::CommandMailbox& mailbox_;
        Log& log_;
        int rounds_;
    };

    Log log;
    // Run at once by the post, then by the drain's locked phase.
    EXPECT_TRUE(mailbox.PostCommand(new Probing(host, mailbox, log, 1)));
    mailbox.Drain();
    EXPECT_EQ(log, (Log{"locked", "done, lock free", "locked", "done, lock free"}));
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}
