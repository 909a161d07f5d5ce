#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "tools/host/ChunkPipe.h"

namespace {

using HostTool::ChunkPipe;

// Numbered chunks through pipes of every depth, with either side slower at times, arrive all of
// them, in order and unchanged: the filling side never overwrites a chunk the taking side still
// holds or has not seen.
TEST(ChunkPipeTest, EveryChunkArrivesOnceInOrderWhicheverSideIsSlower)
{
    struct Case {
        size_t depth;
        uint32_t chunks;
        int slowFilling, slowTaking;  // a pause every that many chunks (0: none)
    };
    const Case cases[] = {{1, 50, 0, 0}, {2, 200, 7, 0}, {8, 500, 0, 5}, {3, 300, 11, 13}, {4, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " deep, " << c.chunks << " chunks");
        ChunkPipe pipe(c.depth, 16);
        std::thread filling([&] {
            for (uint32_t k = 0; k < c.chunks; ++k) {
                ChunkPipe::Chunk* chunk = pipe.Free();
                ASSERT_NE(chunk, nullptr);
                EXPECT_EQ(chunk->frames, 0);
                for (float& sample : chunk->samples)
                    sample = static_cast<float>(k);
                chunk->frames = chunk->asked = k;
                pipe.Hand();
                if (c.slowFilling != 0 && k % c.slowFilling == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            pipe.Finish();
        });
        std::vector<uint32_t> seen;
        while (ChunkPipe::Chunk* chunk = pipe.Take()) {
            const auto k = static_cast<uint32_t>(chunk->frames);
            seen.push_back(k);
            for (float sample : chunk->samples)
                ASSERT_EQ(sample, static_cast<float>(k));
            if (c.slowTaking != 0 && k % c.slowTaking == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            pipe.Give();
        }
        filling.join();
        ASSERT_EQ(seen.size(), c.chunks);
        for (uint32_t k = 0; k < c.chunks; ++k)
            ASSERT_EQ(seen[k], k);
    }
}

// A side is woken only when it waits, and then for half the ring at once: a taking side that
// keeps up costs the filling side no wake-up per chunk, and a filling side a whole ring ahead of
// a slow taker is woken about once per half ring, not once per chunk given back.
TEST(ChunkPipeTest, WaitingSideIsWokenOncePerHalfRing)
{
    constexpr uint32_t kChunks = 400;
    ChunkPipe pipe(8, 4);
    std::thread filling([&] {
        for (uint32_t k = 0; k < kChunks; ++k) {
            ChunkPipe::Chunk* chunk = pipe.Free();
            ASSERT_NE(chunk, nullptr);
            chunk->frames = k;
            pipe.Hand();
        }
        pipe.Finish();
    });
    uint32_t taken = 0;
    while (ChunkPipe::Chunk* chunk = pipe.Take()) {
        EXPECT_EQ(chunk->frames, taken);
        ++taken;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        pipe.Give();
    }
    filling.join();
    EXPECT_EQ(taken, kChunks);
    // A wake-up per chunk would be 400; a batch of four free chunks allows about a hundred.
    EXPECT_LE(pipe.GetWakeUps(), kChunks / 4 + 4);
}

// Closing releases a side that waits: a filling side that is a whole pipe ahead, and a taking
// side with nothing to take; later calls answer null too.
TEST(ChunkPipeTest, ClosingReleasesEitherWaitingSide)
{
    {
        ChunkPipe pipe(2, 4);
        std::thread filling([&] {
            while (pipe.Free() != nullptr)
                pipe.Hand();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pipe.Close();
        filling.join();
        EXPECT_EQ(pipe.Take(), nullptr);
    }
    {
        ChunkPipe pipe(2, 4);
        ChunkPipe::Chunk* taken = nullptr;
        std::thread taking([&] { taken = pipe.Take(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pipe.Close();
        taking.join();
        EXPECT_EQ(taken, nullptr);
        EXPECT_EQ(pipe.Free(), nullptr);
    }
}

}  // namespace
