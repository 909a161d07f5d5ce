#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/QxUUID.h"
#include "context/PelluxContextBase.h"
#include "context/messaging/PelluxIPCInterface.h"
#include "context/messaging/RemoteKVCMessages.h"
#include "context/messaging/RemoteKVCPublisher.h"
#include "context/messaging/RemoteKVCSubscriber.h"
#include "plugin/PluginEntry.h"
#include "tests/context/InstanceTestSupport.h"
#include "tests/context/messaging/DataMuxTestSupport.h"
#include "tests/support/InProcessInstance.h"

extern char** environ;

// An instance in another process (tests/support/ContextPeer.cpp, made through the plug-in
// library's exported entry) and one of this process: the requests of the remote key-value coding
// wait for answers only while they are sent, so across processes only the broadcasts arrive.
namespace {

using namespace RemoteKVC;
using Util::QxUUID;

// The helper process with a pipe from its standard output, killed if still running when this goes.
class ContextPeer {
public:
    ContextPeer()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        ::posix_spawn_file_actions_addclose(&actions, fds[0]);
        char* const arguments[] = {const_cast<char*>(QX_CONTEXT_PEER), const_cast<char*>(QX_PLUGIN_LIBRARY),
                                   const_cast<char*>(QX_DATAMUX_LIBRARY), nullptr};
        if (::posix_spawn(&pid_, QX_CONTEXT_PEER, &actions, nullptr, arguments, environ) != 0)
            pid_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        output_ = fds[0];
        ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
    }
    ~ContextPeer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0)
            ::close(output_);
    }
    ContextPeer(const ContextPeer&) = delete;
    ContextPeer& operator=(const ContextPeer&) = delete;

    bool Started() const { return pid_ > 0; }
    // Pumps this thread's messages until the helper wrote that line.
    bool WaitFor(const std::string& line)
    {
        return TestSupport::PumpUntil([&] {
            Read();
            for (const std::string& said : lines) {
                if (said == line)
                    return true;
            }
            return false;
        });
    }
    int Wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

    std::vector<std::string> lines;

private:
    void Read()
    {
        char buffer[512];
        ssize_t count = 0;
        while ((count = ::read(output_, buffer, sizeof buffer)) > 0)
            partial_.append(buffer, static_cast<std::size_t>(count));
        std::size_t end = 0;
        while ((end = partial_.find('\n')) != std::string::npos) {
            lines.push_back(partial_.substr(0, end));
            partial_.erase(0, end + 1);
        }
    }

    pid_t pid_ = -1;
    int output_ = -1;
    std::string partial_;
};

TEST(InstanceProcessTest, AnInstanceOfAnotherProcessSeesTheBroadcastsOnly)
{
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, 48000.0f, 1);
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                    HostProtocol::kUIThread, plugin.get(), nullptr),
              0);
    auto& context = dynamic_cast<Context::PelluxContextBase&>(plugin->GetContext());
    ASSERT_NE(context.GetIPCInterface(), nullptr);
    const std::shared_ptr<Subscriber>& subscriber = context.GetIPCInterface()->GetSubscriber();
    TestSupport::SiblingProbe probe;

    ContextPeer peer;
    ASSERT_TRUE(peer.Started());
    ASSERT_TRUE(peer.WaitFor("ready"));
    // Its instance's hello reaches this process's instances when this thread pumps.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !probe.UUIDsOf(kHelloMessage).empty(); }));
    const QxUUID remote = probe.UUIDsOf(kHelloMessage).front();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return subscriber->GetPublishers().count(remote) == 1; }));
    // A request is not answered in time from another process: its name cannot be read, and no
    // name here counts against the other's.
    EXPECT_FALSE(probe.GetText(remote, "Global UI.Plugin Name"));
    EXPECT_EQ(context.GetState().GetString("Plugin Name"), String(""));

    // This instance's broadcasts reach the other process: a restored UUID, then the fresh
    // publisher of the next tick.
    const QxUUID restored = QxUUID::Create();
    Util::Dictionary state = context.GetState();
    state["PluginUUID"] = Util::Value(restored.ToString());
    context.SetState(state);
    context.OnTimer();
    const std::string text = restored.ToString().Bytes();
    EXPECT_TRUE(peer.WaitFor(std::string(kUUIDChangedMessage) + " " + text));
    EXPECT_TRUE(peer.WaitFor(std::string(kHelloMessage) + " " + text));

    // Destroyed there, it says goodbye, and this instance's subscriber lets it go.
    probe.Client().SendString("qx.peer.quit", String(""));
    EXPECT_TRUE(peer.WaitFor("gone"));
    EXPECT_EQ(peer.Wait(), 0);
    EXPECT_TRUE(TestSupport::PumpUntil([&] {
        const std::vector<QxUUID> goodbyes = probe.UUIDsOf(kGoodbyeMessage);
        return std::find(goodbyes.begin(), goodbyes.end(), remote) != goodbyes.end();
    }));
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return subscriber->GetPublishers().count(remote) == 0; }));
}

}  // namespace
