/*
 * Drives the loaded library's create selector and checks what a host can observe: the returned
 * code, the instance pointer and the callbacks recorded by HostSide. The tests that call the
 * library fetch it first and stop when there is none, because they dereference it right after.
 * Ordinary creations go through Host::PluginInstance, while the failing ones build the argument
 * block by hand, so that the result pointer or the callback can be left out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/PluginInstance.h"
#include "protocol/HostProtocol.h"
#include "tests/support/LoadedLibrary.h"

namespace {

using Host::ArgumentBlock;
using HostProtocol::Selector;

TEST(CreateInstanceTest, CreatingAsksTheHostForItsNameOnTheUIThread)
{
    const Host::PluginLibrary* library = PluginTest::LoadedLibrary();
    ASSERT_NE(library, nullptr);
    Host::HostSide host;
    {
        // Lives in an inner scope so that it is destroyed while the host still records; the count
        // of 1 after the scope therefore covers destruction too.
        Host::PluginInstance instance(*library, host);
        ASSERT_EQ(instance.CreateResult(), 0);
        ASSERT_NE(instance.Get(), nullptr);
        const auto calls = host.CallsOf(HostProtocol::kHostGetName);
        // Fatal, because calls[0] is read right after and an empty list would be indexed out of
        // range.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].magic, HostProtocol::kMagic);
        EXPECT_EQ(calls[0].threadIndex, 1);
        EXPECT_EQ(calls[0].data.size(), 24u);
    }
    // Destroying sends nothing more.
    EXPECT_EQ(host.Calls().size(), 1u);
}

TEST(CreateInstanceTest, EveryInstanceIsItsOwn)
{
    const Host::PluginLibrary* library = PluginTest::LoadedLibrary();
    ASSERT_NE(library, nullptr);
    Host::HostSide host;
    Host::PluginInstance first(*library, host);
    // Both instances are alive at once on one host. If the first were gone by now, its address
    // could be reused and the comparison would prove nothing.
    Host::PluginInstance second(*library, host);
    ASSERT_EQ(first.CreateResult(), 0);
    ASSERT_EQ(second.CreateResult(), 0);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(first.Call(HostProtocol::Selector::Initialize, HostProtocol::kUIThread, nullptr), 0);
    // The second instance was never initialized, and ending it still answers 0.
    EXPECT_EQ(second.Call(HostProtocol::Selector::Uninitialize, HostProtocol::kProcessingThread, nullptr), 0);
}

TEST(CreateInstanceTest, ANullResultPointerCreatesNothing)
{
    const Host::PluginLibrary* library = PluginTest::LoadedLibrary();
    ASSERT_NE(library, nullptr);
    Host::HostSide host;
    ArgumentBlock block = Host::MakeCreateBlock({}, host, nullptr);
    EXPECT_EQ(library->Call(ToNumber(Selector::Create), Util::kUIThread, nullptr, block.Data()), 5);
    // The refusal comes before the host is asked for its name, so not even that callback is
    // recorded.
    EXPECT_TRUE(host.Calls().empty());
}

// A failure while the instance is built is caught at the entry: the host gets an error code and
// one line on the error stream, no instance and no exception.
TEST(CreateInstanceTest, AFailedCreationIsAnsweredNotThrown)
{
    const Host::PluginLibrary* library = PluginTest::LoadedLibrary();
    ASSERT_NE(library, nullptr);
    Host::HostSide host;
    // A marker address that is never dereferenced. Finding it unchanged later shows that a failed
    // creation writes nothing through the result pointer, not even null.
    void* const untouched = reinterpret_cast<void*>(uintptr_t{0x1234});
    void* instance = untouched;
    Host::CreateSettings settings;
    settings.withoutCallback = true;
    ArgumentBlock block = Host::MakeCreateBlock(settings, host, &instance);

    testing::internal::CaptureStderr();
    const int32_t result = library->Call(ToNumber(Selector::Create), Util::kUIThread, nullptr, block.Data());
    const std::string logged = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, 8);
    EXPECT_EQ(instance, untouched);
    ASSERT_FALSE(logged.empty());
    // The first newline must also be the last character, so there is exactly one line. On an empty
    // text size() - 1 would wrap to npos and match a failed find, hence the fatal check before.
    EXPECT_EQ(logged.find('\n'), logged.size() - 1) << logged;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(logged.rfind("PluginCoreCallback: selector 1: ", 0), 0u) << logged;
    EXPECT_NE(logged.find("host callback"), std::string::npos) << logged;
}

// What a host of ours sends unless told otherwise: a VST3 instance of a stereo layout at 48 kHz
// (a layout code of 2 would make every such instance a mid-side one).
TEST(CreateInstanceTest, TheHostsCreateBlockAsksForAStereoVST3InstanceByDefault)
{
    Host::HostSide host;
    const ArgumentBlock block = Host::MakeCreateBlock({}, host, nullptr);
    ASSERT_EQ(block.Size(), 3120u);
    EXPECT_EQ(block.Get<int32_t>(3088), 11);
    EXPECT_EQ(block.Get<float>(3104), 48000.0f);
    EXPECT_EQ(block.Get<int32_t>(3108), 1);
    EXPECT_EQ(block.Get<uint32_t>(3116), 0u);
}

TEST(CreateInstanceTest, AHostThatCannotNameItselfStillGetsAnInstance)
{
    const Host::PluginLibrary* library = PluginTest::LoadedLibrary();
    ASSERT_NE(library, nullptr);
    Host::HostSide host;
    host.SetName("", 0.0f, 1);
    Host::PluginInstance instance(*library, host);
    EXPECT_EQ(instance.CreateResult(), 0);
    EXPECT_NE(instance.Get(), nullptr);
}

}  // namespace
