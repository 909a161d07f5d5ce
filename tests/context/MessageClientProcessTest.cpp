/*
 * Sends messages between a client of this process and a spawned helper process, and checks what
 * arrives, on which thread, and what happens when the helper ends. A Listener records what its
 * client's handlers receive, while a Peer owns the child's process ID and reaps it. The process
 * tests make the listener first, learn the peer's source ID from its "ready" message, then send
 * and pump until the recorded data changes. The last test looks at the permissions of the folder
 * the processes meet in.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/MessageClient_Plexhub.h"
#include "controller/Object.h"
#include "platform/datamux/DataMux.h"
#include "tests/context/DataMuxTestSupport.h"
#include "tests/support/ScratchFolder.h"

extern char** environ;

namespace {

using IPC::MessageClient_Plexhub;
using IPC::Payload;
using TestSupport::PumpUntil;

// The helper process (tests/support/DataMuxPeer.cpp), killed if still running when this goes.
class Peer {
public:
    Peer()
    {
        char* const arguments[] = {const_cast<char*>(QX_DATAMUX_PEER), const_cast<char*>(QX_DATAMUX_LIBRARY), nullptr};
        // posix_spawn returns an error number and may leave the ID unset on failure, so -1 is
        // stored to mark that there is no child.
        if (::posix_spawn(&pid_, QX_DATAMUX_PEER, nullptr, nullptr, arguments, environ) != 0)
            pid_ = -1;
    }
    ~Peer()
    {
        // The check matters because kill with -1 would signal every process this user may signal.
        // It also skips a child that Wait already reaped.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool Started() const { return pid_ > 0; }
    void Kill()
    {
        ::kill(pid_, SIGKILL);
        Wait();
    }
    // The exit status, once the process ended on its own.
    int Wait()
    {
        // This is the raw status of waitpid: 0 stands for a normal exit with code 0, and an end by
        // a signal gives another value.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Once reaped, the ID may be given to an unrelated process, so it is forgotten here and
        // the destructor sends no signal to it.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

// This process's client, with what it heard.
class Listener {
public:
    Listener() : client_(44100.0f, 2, TestSupport::BuiltRegistry())
    {
        for (const char* name : {"ready", "pong", "counted"}) {
            client_.AddHandler(name, &tracker_, [this, name](const Payload& payload, uint32_t from) {
                // The text is built from pointer and size because the bytes need not end in a
                // null. An empty payload may have no data pointer, which std::string must not be
                // given.
                heard.push_back({name,
                                 payload.data ? std::string(static_cast<const char*>(payload.data), payload.size) : "",
                                 from, std::this_thread::get_id()});
            });
        }
        client_.AddHandler(IPC::kAudioDataName, &tracker_, [this](const Payload& payload, uint32_t from) {
            MessageClient_Plexhub::ReceivedAudio received;
            ASSERT_EQ(payload.size, sizeof(received));
            std::memcpy(&received, payload.data, sizeof(received));
            const auto* samples = reinterpret_cast<const float*>(static_cast<uintptr_t>(received.record.samples));
            // Two channels make 2 * frameCount floats, so 4 frames fill the 8 samples the test
            // expects. They are copied inside the handler, so the test does not depend on the
            // buffer afterwards.
            audio.assign(samples, samples + 2 * received.record.frameCount);
            audioRecord = received.record;
            audioFrom = from;
        });
        client_.SourceRemoved.Connect(watcher_, [this](unsigned id) { removed.push_back(id); });
    }

    struct Heard {
        std::string name;
        std::string text;
        uint32_t from;
        std::thread::id thread;
    };

    MessageClient_Plexhub& Client() { return client_; }
    // The source ID of the peer once it said it is ready.
    std::optional<uint32_t> AwaitReady()
    {
        // Counts from the last "ready" already used, not from now. One that arrived before this
        // call is therefore accepted at once, and one from an earlier peer is not taken again.
        const std::size_t before = readyCount_;
        if (!PumpUntil([&] { return CountOf("ready") > before; }))
            return std::nullopt;
        readyCount_ = CountOf("ready");
        for (auto it = heard.rbegin(); it != heard.rend(); ++it) {
            if (it->name == "ready")
                return it->from;
        }
        return std::nullopt;
    }
    std::size_t CountOf(const std::string& name) const
    {
        std::size_t count = 0;
        for (const auto& h : heard)
            count += h.name == name ? 1 : 0;
        return count;
    }

    std::vector<Heard> heard;
    std::vector<float> audio;
    IPC::AudioDataRecord audioRecord;
    uint32_t audioFrom = 0;
    std::vector<unsigned> removed;

private:
    DestructorObserver tracker_;
    Trackable watcher_;
    std::size_t readyCount_ = 0;
    // Declared last so that it is destroyed first, while the trackers and the vectors its handlers
    // write to still exist.
    MessageClient_Plexhub client_;
};

TEST(MessageClientAcrossProcesses, MessagesOfAnotherProcessArriveOnTheClientsThread)
{
    Listener listener;
    // Started after the listener, whose handlers are then in place before the peer can say
    // "ready".
    Peer peer;
    ASSERT_TRUE(peer.Started());
    const std::optional<uint32_t> peerId = listener.AwaitReady();
    ASSERT_TRUE(peerId.has_value());
    EXPECT_NE(*peerId, listener.Client().ClientId());
    EXPECT_EQ(listener.heard.back().thread, std::this_thread::get_id());

    // A request gets no answer inside Send; the answer comes when this thread pumps.
    ASSERT_TRUE(listener.Client().Send("ping", Payload{"abc", 3}));
    EXPECT_EQ(listener.CountOf("pong"), 0u);
    ASSERT_TRUE(PumpUntil([&] { return listener.CountOf("pong") == 1; }));
    EXPECT_EQ(listener.heard.back().text, "abc");
    EXPECT_EQ(listener.heard.back().from, *peerId);

    // Nothing is lost or reordered on the way.
    for (int i = 0; i < 1000; ++i)
        listener.Client().Send("count", Payload{&i, sizeof(i)});
    listener.Client().Send("report", Payload{});
    ASSERT_TRUE(PumpUntil([&] { return listener.CountOf("counted") == 1; }));
    EXPECT_EQ(listener.heard.back().text, "1000");

    listener.Client().Send("audio", Payload{});
    ASSERT_TRUE(PumpUntil([&] { return listener.audioFrom != 0; }));
    EXPECT_EQ(listener.audioFrom, *peerId);
    EXPECT_EQ(listener.audio, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(listener.audioRecord.flag, 1u);
    EXPECT_EQ(listener.audioRecord.stamp, 77u);

    listener.Client().Send("quit", Payload{});
    // Blocks until the helper has exited. The removal is still seen only below, when this thread
    // pumps.
    EXPECT_EQ(peer.Wait(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !listener.removed.empty(); }));
    EXPECT_EQ(listener.removed, std::vector<unsigned>{*peerId});
}

TEST(MessageClientAcrossProcesses, AKilledProcessIsReportedGoneAndBlocksNoLaterOne)
{
    Listener listener;
    std::optional<uint32_t> firstId;
    {
        Peer peer;
        firstId = listener.AwaitReady();
        ASSERT_TRUE(firstId.has_value());
        // Kill also waits, so the process is really gone before the pump looks for its removal.
        peer.Kill();
        ASSERT_TRUE(PumpUntil([&] { return !listener.removed.empty(); }));
        EXPECT_EQ(listener.removed, std::vector<unsigned>{*firstId});
    }
    // Sending to a process that is gone neither blocks nor fails.
    EXPECT_TRUE(listener.Client().Send("ping", Payload{"x", 1}));

    Peer next;
    // The first peer's "ready" is already counted, so this waits for a second one.
    const std::optional<uint32_t> nextId = listener.AwaitReady();
    ASSERT_TRUE(nextId.has_value());
    EXPECT_NE(*nextId, *firstId);
    ASSERT_TRUE(listener.Client().Send("ping", Payload{"y", 1}));
    // The ping "x" had nobody to answer it, so the one pong counted here belongs to "y".
    ASSERT_TRUE(PumpUntil([&] { return listener.CountOf("pong") == 1; }));
    EXPECT_EQ(listener.heard.back().from, *nextId);
}

TEST(MessageClientAcrossProcesses, TheMeetingFolderIsPrivateToTheUser)
{
    const char* base = std::getenv(DataMux::kFolderVariable);
    ASSERT_NE(base, nullptr);
    // Made by the first registry of this program.
    TestSupport::BuiltRegistry();
    const std::filesystem::path folder = std::filesystem::path(base) / "TavrionDataMux-1";
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // The mask drops the file type bits and leaves the permissions: full access for the owner,
    // none for others.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_TRUE(std::filesystem::exists(folder / (std::to_string(::getpid()) + ".sock")));

    // A folder that others may enter is not used: the registry reaches this process only.
    TestSupport::ScratchFolder open("qx-datamux-open");
    std::filesystem::permissions(open.Path(), std::filesystem::perms(0755));
    ::setenv(DataMux::kFolderVariable, open.Path().c_str(), 1);
    // The variable names the open folder only while this registry is made, then gets its old value
    // back for whatever runs later.
    const Plexhub::Registry registry("Open Folder Check", 1, TestSupport::BuiltDataMux());
    ::setenv(DataMux::kFolderVariable, base, 1);
    ASSERT_NE(registry.Handle(), nullptr);
    uint32_t id = 0;
    EXPECT_NE(registry.Get().registerSource(registry.Handle(), &id, 2, 44100.0f), 0);
    EXPECT_NE(id, 0u);
    // No socket file was put in the open folder, although registering a source worked.
    EXPECT_TRUE(std::filesystem::is_empty(open.Path()));
    registry.Get().unregisterSource(registry.Handle(), id);
}

}  // namespace
