#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/rewire/ComBus.h"
#include "platform/rewire/DeviceLibrary.h"

namespace {

using namespace ReWire;

constexpr RWDPipeInfo kPipe{sizeof(RWDPipeInfo), 60, 24};

// A device's channel under a signature of its own, destroyed at the end.
struct DeviceChannel {
    explicit DeviceChannel(const char* signature, uint32_t pipeCount = 2)
    {
        const std::array<RWDPipeInfo, 2> pipes{kPipe, kPipe};
        result = RWDComCreateImp(signature, pipeCount, pipes.data(), &handle);
    }
    ~DeviceChannel()
    {
        if (result == kRWDOk)
            RWDComDestroyImp(handle);
    }
    int32_t result;
    RWDComHandle handle = nullptr;
};

std::vector<uint8_t> Message(uint8_t first, uint32_t size)
{
    std::vector<uint8_t> message(size);
    for (uint32_t i = 0; i < size; ++i)
        message[i] = static_cast<uint8_t>(first + i);
    return message;
}

TEST(ComBusTest, MessagesCrossEachPipeBothWaysWhole)
{
    DeviceChannel device("both ways");
    ASSERT_EQ(device.result, kRWDOk);
    auto panel = PanelLink::Connect("both ways");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(RWDComCheckConnectionImp(device.handle), kRWDConnected);

    // The pipe's 60 bytes (and one length word) hold two 24-byte messages with their length
    // words, or one of 24 and one of 7, not three; the rings are drained and refilled past their
    // end many times.
    for (uint8_t round = 0; round < 20; ++round) {
        SCOPED_TRACE(static_cast<int>(round));
        const auto a = Message(round, 24), b = Message(static_cast<uint8_t>(round + 100), 7);
        EXPECT_EQ(panel->Send(1, a.data(), 24), kRWDOk);
        EXPECT_EQ(panel->Send(1, b.data(), 7), kRWDOk);
        EXPECT_EQ(panel->Send(1, a.data(), 24), kRWDNoRoom);
        uint32_t available = 0;
        EXPECT_EQ(RWDComBytesAvailableImp(device.handle, 1, &available), kRWDOk);
        EXPECT_EQ(available, 31u);
        std::array<uint8_t, 24> buffer{};
        uint32_t size = 0;
        EXPECT_EQ(RWDComReadImp(device.handle, 1, &size, buffer.data()), kRWDOk);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + size), a);
        EXPECT_EQ(RWDComReadImp(device.handle, 1, &size, buffer.data()), kRWDOk);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + size), b);
        EXPECT_EQ(RWDComReadImp(device.handle, 1, &size, buffer.data()), kRWDInvalidArgument);
        // Nothing the panel sent on pipe 1 shows up on pipe 0.
        EXPECT_EQ(RWDComBytesAvailableImp(device.handle, 0, &available), kRWDOk);
        EXPECT_EQ(available, 0u);

        EXPECT_EQ(RWDComDoesMessageFitImp(device.handle, 0, 24), kRWDOk);
        EXPECT_EQ(RWDComSendImp(device.handle, 0, 24, a.data()), kRWDOk);
        EXPECT_EQ(RWDComSendImp(device.handle, 0, 7, b.data()), kRWDOk);
        EXPECT_EQ(RWDComDoesMessageFitImp(device.handle, 0, 24), kRWDNoRoom);
        EXPECT_EQ(RWDComSendImp(device.handle, 0, 24, a.data()), kRWDNoRoom);
        EXPECT_EQ(panel->Receive(0), a);
        EXPECT_EQ(panel->Receive(0), b);
        EXPECT_EQ(panel->Receive(0), std::nullopt);
        EXPECT_EQ(panel->Receive(1), std::nullopt);
    }
}

TEST(ComBusTest, BadCallsAreRefused)
{
    DeviceChannel device("bad calls");
    ASSERT_EQ(device.result, kRWDOk);
    auto panel = PanelLink::Connect("bad calls");
    ASSERT_NE(panel, nullptr);
    const auto big = Message(0, 25);
    uint32_t count = 0;
    std::array<uint8_t, 24> buffer{};
    EXPECT_EQ(panel->Send(1, big.data(), 25), kRWDInvalidArgument);
    EXPECT_EQ(panel->Send(2, big.data(), 4), kRWDInvalidArgument);
    EXPECT_EQ(RWDComSendImp(device.handle, 0, 25, big.data()), kRWDInvalidArgument);
    EXPECT_EQ(RWDComDoesMessageFitImp(device.handle, 2, 4), kRWDInvalidArgument);
    EXPECT_EQ(RWDComBytesAvailableImp(device.handle, 2, &count), kRWDInvalidArgument);
    EXPECT_EQ(RWDComReadImp(device.handle, 0, nullptr, buffer.data()), kRWDInvalidArgument);
    EXPECT_EQ(RWDComCheckConnectionImp(nullptr), kRWDInvalidArgument);
    EXPECT_EQ(RWDComDestroyImp(nullptr), kRWDInvalidArgument);

    RWDComHandle handle = nullptr;
    const RWDPipeInfo tooSmall{sizeof(RWDPipeInfo), 23, 24};
    const RWDPipeInfo wrongSize{8, 64, 24};
    EXPECT_EQ(RWDComCreateImp("other", 1, &tooSmall, &handle), kRWDInvalidArgument);
    EXPECT_EQ(RWDComCreateImp("other", 1, &wrongSize, &handle), kRWDInvalidArgument);
    EXPECT_EQ(RWDComCreateImp("bad calls", 1, &kPipe, &handle), kRWDSignatureInUse);
    EXPECT_EQ(handle, nullptr);
}

TEST(ComBusTest, OnePanelAtATimeAndNoSendsWithoutIt)
{
    DeviceChannel device("one panel");
    ASSERT_EQ(device.result, kRWDOk);
    const auto message = Message(1, 24);
    EXPECT_EQ(PanelLink::Connect("no such device"), nullptr);
    EXPECT_EQ(RWDComCheckConnectionImp(device.handle), kRWDNotConnected);
    EXPECT_EQ(RWDComDoesMessageFitImp(device.handle, 0, 24), kRWDNotConnected);
    EXPECT_EQ(RWDComSendImp(device.handle, 0, 24, message.data()), kRWDNotConnected);
    {
        auto panel = PanelLink::Connect("one panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(PanelLink::Connect("one panel"), nullptr);
        EXPECT_EQ(RWDComCheckConnectionImp(device.handle), kRWDConnected);
    }
    EXPECT_EQ(RWDComCheckConnectionImp(device.handle), kRWDNotConnected);
    EXPECT_NE(PanelLink::Connect("one panel"), nullptr);
}

TEST(ComBusTest, ADestroyedChannelClosesThePanelsEndAndFreesItsSignature)
{
    auto device = std::make_unique<DeviceChannel>("destroyed");
    ASSERT_EQ(device->result, kRWDOk);
    auto panel = PanelLink::Connect("destroyed");
    ASSERT_NE(panel, nullptr);
    device.reset();
    EXPECT_FALSE(panel->IsChannelOpen());
    const auto message = Message(1, 24);
    EXPECT_EQ(panel->Send(1, message.data(), 24), kRWDNotConnected);
    DeviceChannel again("destroyed");
    EXPECT_EQ(again.result, kRWDOk);
}

TEST(ComBusTest, TheLastCloseLetsTheLibraryGo)
{
    ASSERT_EQ(LibraryOpenCount(), 0);
    EXPECT_EQ(RWDOpenImp(999999), kRWDWrongVersion);
    EXPECT_EQ(RWDOpenImp(kRWDVersion), kRWDOk);
    EXPECT_EQ(RWDOpenImp(kRWDVersion), kRWDOk);
    EXPECT_EQ(LibraryOpenCount(), 2);
    EXPECT_EQ(RWDCloseImp(), kRWDStillOpen);
    EXPECT_EQ(RWDCloseImp(), kRWDOk);
    EXPECT_EQ(RWDCloseImp(), kRWDInvalidArgument);
    EXPECT_EQ(LibraryOpenCount(), 0);
}

// This program carries the library and exports its functions, as a ReWire host does.
TEST(DeviceLibraryTest, FindsTheHostsLibraryAndForgetsItAgain)
{
    DeviceLibrary library;
    EXPECT_FALSE(library.IsLoaded());
    ASSERT_EQ(LibraryOpenCount(), 0);
    ASSERT_EQ(library.Load(), kRWDOk);
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.comCreate, &RWDComCreateImp);
    EXPECT_EQ(library.comSend, &RWDComSendImp);
    EXPECT_EQ(LibraryOpenCount(), 1);
    EXPECT_EQ(library.Load(), kRWDOk);
    EXPECT_EQ(LibraryOpenCount(), 1);
    EXPECT_EQ(library.close(), kRWDOk);
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.comRead, nullptr);
}

}  // namespace
