#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "context/messaging/ThreadInbox.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"

namespace {

using IPC::ThreadInbox;

TEST(ThreadInboxTest, AFloodFromAnotherThreadCostsEachPumpOneShareAndTheTimersStillRun)
{
    ThreadInbox inbox;
    std::atomic<std::size_t> ran{0};
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> accepted{0};
    // As a peer sends requests faster than a share drains: the inbox never runs dry.
    std::thread flood([&] {
        while (!stop.load()) {
            if (inbox.Post([&] { ++ran; }, 1, 16))
                ++accepted;
            else
                std::this_thread::yield();
        }
    });
    while (accepted.load() < 2 * ThreadInbox::kDrainCalls)
        std::this_thread::yield();

    int ticks = 0;
    const uint32_t timer = Win::SetTimer(0, [&] { ++ticks; });
    for (int pump = 1; pump <= 20; ++pump) {
        const std::size_t before = ran.load();
        // Returns although calls keep coming faster than it runs them.
        Win::PumpMessages();
        EXPECT_LE(ran.load() - before, ThreadInbox::kDrainCalls);
        EXPECT_EQ(ticks, pump);
    }
    Win::KillTimer(timer);
    stop = true;
    flood.join();
    EXPECT_GT(ran.load(), 0u);
}

TEST(ThreadInboxTest, TheSendersOfOneGroupShareOneBoundAndOtherGroupsStillGetThrough)
{
    ThreadInbox inbox;
    std::size_t ran = 0;
    const auto post = [&](uint32_t sender, uint64_t group) { return inbox.Post([&] { ++ran; }, sender, 8, group); };

    // Many senders of one connection: together they hold one connection's worth.
    std::size_t accepted = 0;
    for (uint32_t sender = 1; sender <= 512; ++sender) {
        for (int i = 0; i < 64; ++i)
            accepted += post(sender, 7) ? 1 : 0;
    }
    EXPECT_EQ(accepted, ThreadInbox::kMaxWaitingPerGroup);
    struct Case {
        uint32_t sender;
        uint64_t group;
        bool accepted;
    };
    const Case cases[] = {
        {600, 7, false},  // a new sender of the full connection
        {601, 8, true},   // another connection
        {602, 0, true},   // no connection: its own bound only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        EXPECT_EQ(post(c.sender, c.group), c.accepted);
    }
    // One sender alone is held to its own bound, whatever its group.
    std::size_t alone = 0;
    while (post(700, 9))
        ++alone;
    EXPECT_EQ(alone, ThreadInbox::kMaxWaitingPerSender);

    // Ever new senders in ever new groups (a neighbour that comes back as a new process each
    // time) are held to what may wait of all of them together; a call outside the count still
    // comes through.
    std::size_t waiting = accepted + 2 + alone;
    for (uint32_t sender = 1000; waiting < ThreadInbox::kMaxWaitingCounted + 1; ++sender) {
        std::size_t taken = 0;
        while (taken < ThreadInbox::kMaxWaitingPerGroup && post(sender, sender))
            ++taken;
        waiting += taken;
        if (taken == 0)
            break;
    }
    EXPECT_EQ(waiting, ThreadInbox::kMaxWaitingCounted);
    EXPECT_FALSE(post(5000, 5000));
    EXPECT_TRUE(inbox.Post([&] { ++ran; }));
    ++waiting;

    // What ran frees its room.
    while (ran < waiting)
        Win::PumpMessages();
    EXPECT_TRUE(post(600, 7));
    EXPECT_TRUE(post(700, 9));
    EXPECT_TRUE(post(5000, 5000));
}

}  // namespace
