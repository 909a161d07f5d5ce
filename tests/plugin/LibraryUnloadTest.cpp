#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/ProcessCall.h"
#include "protocol/HostProtocol.h"
#include "tests/support/ScratchFolder.h"

namespace {

using HostProtocol::Selector;

constexpr int kRounds = 20;

std::size_t ThreadsOfThisProcess()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// A thread that pthread_join has already let go of may still be listed for a moment while the
// kernel finishes it, and threads other tests of this program left may be ending too: the count
// is read again until it is `expected` or a second has passed.
std::size_t ThreadsOfThisProcessOnceSettledAt(std::size_t expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::size_t count = ThreadsOfThisProcess();
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = ThreadsOfThisProcess();
    }
    return count;
}

// The count once it has not changed for 50 ms (or after a second), so that a round does not
// start from a thread that is just ending.
std::size_t ThreadsOfThisProcessOnceSteady()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::size_t count = ThreadsOfThisProcess();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(50) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::size_t now = ThreadsOfThisProcess();
        if (now != count) {
            count = now;
            since = std::chrono::steady_clock::now();
        }
    }
    return count;
}

bool IsMapped(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(path) != std::string::npos)
            return true;
    return false;
}

// A copy of a library of this build, so that this test loads and unloads it on its own, whatever
// other tests of the program keep loaded.
class LibraryCopy {
public:
    explicit LibraryCopy(const char* original)
    {
        path_ = (folder_.Path() / std::filesystem::path(original).filename()).string();
        std::filesystem::copy_file(original, path_);
    }
    const std::string& Path() const { return path_; }

private:
    TestSupport::ScratchFolder folder_{"qx-unload"};
    std::string path_;
};

// As a host does with a plug-in it scans or its user removes again: load, make an instance,
// process audio, destroy it, unload. Every time, the library's code goes and no thread of it is
// left running.
TEST(LibraryUnloadTest, LoadingUsingAndUnloadingLeavesNothingBehind)
{
    const LibraryCopy copy(QX_PLUGIN_LIBRARY);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const std::size_t threadsBefore = ThreadsOfThisProcessOnceSteady();
        std::string error;
        std::unique_ptr<Host::PluginLibrary> library = Host::PluginLibrary::Load(copy.Path(), error);
        ASSERT_NE(library, nullptr) << error;
        ASSERT_TRUE(IsMapped(copy.Path()));
        {
            Host::HostSide host;
            Host::CreateSettings settings;
            settings.sampleRate = 48000.0f;
            settings.channelConfig = HostProtocol::kChannelMidSide;
            Host::PluginInstance instance(*library, host, settings);
            ASSERT_EQ(instance.CreateResult(), 0);
            Host::ArgumentBlock layout(sizeof(HostProtocol::SampleRateAndLayoutBlock));
            layout.Put<float>(offsetof(HostProtocol::SampleRateAndLayoutBlock, sampleRate), 48000.0f);
            layout.Put<int32_t>(offsetof(HostProtocol::SampleRateAndLayoutBlock, channelConfig),
                                HostProtocol::kChannelMidSide);
            ASSERT_EQ(instance.Call(ToNumber(Selector::SetSampleRateAndLayout), Util::kUIThread, layout.Data()), 0);
            Host::ArgumentBlock words(16);
            ASSERT_EQ(instance.Call(ToNumber(Selector::Initialize), Util::kUIThread, words.Data()), 0);

            // A block of audio on a processing thread of the host's.
            std::vector<float> left(256, 0.25f);
            std::vector<float> right(256, -0.25f);
            int32_t processed = -1;
            std::thread processing([&] {
                Host::ProcessCall call;
                float* channels[2] = {left.data(), right.data()};
                processed = call.Run(instance, 256, channels, 2, 0);
            });
            processing.join();
            EXPECT_EQ(processed, 0);

            Host::ArgumentBlock stop(16);
            EXPECT_EQ(instance.Call(ToNumber(Selector::Uninitialize), Util::kUIThread, stop.Data()), 0);
        }
        library.reset();
        EXPECT_FALSE(IsMapped(copy.Path()));
        // The thread sanitizer starts a thread of its own during the first round; a thread the
        // library left would show in every round.
        if (round > 0) {
            EXPECT_EQ(ThreadsOfThisProcessOnceSettledAt(threadsBefore), threadsBefore);
        }
    }
}

// A library that runs work on the thread pool: unloading it joins the pool's workers.
TEST(LibraryUnloadTest, UnloadingALibraryJoinsItsThreadPoolWorkers)
{
    const LibraryCopy copy(QX_POOL_MODULE);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const std::size_t threadsBefore = ThreadsOfThisProcessOnceSteady();
        void* handle = dlopen(copy.Path().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        using RunOnPool = uint32_t (*)(uint32_t);
        const auto run = reinterpret_cast<RunOnPool>(dlsym(handle, "QxRunOnPool"));
        ASSERT_NE(run, nullptr);
        const uint32_t workers = run(4);
        EXPECT_GE(workers, 1u);
        // As above: the first round may see the sanitizer's own thread start.
        if (round > 0) {
            EXPECT_EQ(ThreadsOfThisProcessOnceSettledAt(threadsBefore + workers), threadsBefore + workers);
        }
        ASSERT_EQ(dlclose(handle), 0);
        EXPECT_FALSE(IsMapped(copy.Path()));
        if (round > 0) {
            EXPECT_EQ(ThreadsOfThisProcessOnceSettledAt(threadsBefore), threadsBefore);
        }
    }
}

}  // namespace
