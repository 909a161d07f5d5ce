#include <gtest/gtest.h>

#include "QxBase/Util/ThreadRoles.h"

namespace {

using namespace Util;

// The three numberings meet in the protocol's bytes, the parameter sides and the chains' drain
// order; a conversion that swapped two of them would send work to the wrong thread.
TEST(ThreadRolesTest, EachHostThreadHasOneIndexSideAndChannel)
{
    struct Case {
        const char* thread;
        HostThreadIndex index;
        ParamSide side;
        ExecutorChannel channel;
    };
    const Case cases[] = {
        {"processing", 0, 0, 1},
        {"UI", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thread);
        EXPECT_EQ(SideOfThread(c.index), c.side);
        EXPECT_EQ(ChannelOfThread(c.index), c.channel);
        EXPECT_EQ(ThreadOfSide(c.side), c.index);
        EXPECT_EQ(ThreadOfChannel(c.channel), c.index);
        EXPECT_EQ(ChannelOfSide(c.side), c.channel);
        EXPECT_EQ(SideOfChannel(c.channel), c.side);
    }
    EXPECT_EQ(kProcessingThread, 0u);
    EXPECT_EQ(kUIThread, 1u);
    EXPECT_EQ(kDSPSide, 0u);
    EXPECT_EQ(kUISide, 1u);
    EXPECT_EQ(kUIChannel, 0);
    EXPECT_EQ(kProcessingChannel, 1);
}

// Numbers beyond the two count as the processing thread, as the selectors that accept any index
// take the processing lock for them.
TEST(ThreadRolesTest, NumbersBeyondTheTwoCountAsTheProcessingThread)
{
    for (const HostThreadIndex index : {kHostThreadCount, 7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(SideOfThread(index), kDSPSide);
        EXPECT_EQ(ChannelOfThread(index), kProcessingChannel);
    }
    EXPECT_EQ(ThreadOfSide(5), kProcessingThread);
    EXPECT_EQ(ThreadOfChannel(-1), kProcessingThread);
    EXPECT_EQ(ThreadOfChannel(2), kProcessingThread);
}

}  // namespace
