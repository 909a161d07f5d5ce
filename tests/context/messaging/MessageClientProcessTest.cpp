#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "context/messaging/MessageClient_Plexhub.h"
#include "controller/Object.h"
#include "platform/datamux/DataMux.h"
#include "tests/context/messaging/DataMuxTestSupport.h"
#include "tests/context/messaging/RemoteKVCTestSupport.h"
#include "tests/support/DataMuxWire.h"
#include "tests/support/ScratchFolder.h"

extern char** environ;

namespace {

namespace DataMuxWire = TestSupport::DataMuxWire;

using IPC::MessageClient_Plexhub;
using IPC::Payload;

// Every wait here is for a state; its bound only ends a test that would hang for good. Processes
// starved on a loaded machine take many seconds for what takes milliseconds otherwise, so the bound
// says nothing about speed (MessageClientBench measures that).
constexpr std::chrono::milliseconds kHangGuard = std::chrono::seconds(60);

bool PumpUntil(const std::function<bool()>& condition)
{
    return TestSupport::PumpUntil(condition, kHangGuard);
}

// The helper process (tests/support/DataMuxPeer.cpp), killed if still running when this goes.
class Peer {
public:
    // Its error stream goes to `errors` when given.
    explicit Peer(const std::filesystem::path& errors = {})
    {
        char* const arguments[] = {const_cast<char*>(QX_DATAMUX_PEER), const_cast<char*>(QX_DATAMUX_LIBRARY), nullptr};
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (!errors.empty())
            ::posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::posix_spawn(&pid_, QX_DATAMUX_PEER, &actions, nullptr, arguments, environ) != 0)
            pid_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);
    }
    ~Peer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    void Kill()
    {
        ::kill(pid_, SIGKILL);
        Wait();
    }
    // The exit status, once the process ended on its own.
    int Wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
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
        for (const char* name : {"ready", "pong", "counted", "published"}) {
            client_.AddHandler(name, &tracker_, [this, name](const Payload& payload, uint32_t from) {
                // A peer says "ready" until it is welcomed: heard once from each.
                if (std::string_view(name) == "ready") {
                    client_.Send("welcome", Payload{&from, sizeof(from)});
                    if (!readyFrom_.insert(from).second)
                        return;
                }
                heard.push_back({name,
                                 payload.data ? std::string(static_cast<const char*>(payload.data), payload.size) : "",
                                 from, std::this_thread::get_id()});
                ++counts_[name];
            });
        }
        client_.AddHandler(IPC::kAudioDataName, &tracker_, [this](const Payload& payload, uint32_t from) {
            MessageClient_Plexhub::ReceivedAudio received;
            ASSERT_EQ(payload.size, sizeof(received));
            std::memcpy(&received, payload.data, sizeof(received));
            const auto* samples = reinterpret_cast<const float*>(static_cast<uintptr_t>(received.record.samples));
            audio.assign(samples, samples + 2 * received.record.frameCount);
            audioRecord = received.record;
            audioFrom = from;
        });
        client_.SourceRemoved.Connect(watcher_, [this](unsigned id) { removed.push_back(id); });
        client_.SourceAdded.Connect(watcher_, [this](unsigned id) { added.push_back(id); });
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
        const auto found = counts_.find(name);
        return found == counts_.end() ? 0 : found->second;
    }

    std::vector<Heard> heard;
    std::vector<float> audio;
    IPC::AudioDataRecord audioRecord;
    uint32_t audioFrom = 0;
    std::vector<unsigned> removed;
    std::vector<unsigned> added;

private:
    DestructorObserver tracker_;
    Trackable watcher_;
    std::size_t readyCount_ = 0;
    // How many of each name were heard (a flood's test asks after every ping).
    std::map<std::string, std::size_t> counts_;
    // The peers whose "ready" was heard.
    std::set<uint32_t> readyFrom_;
    MessageClient_Plexhub client_;
};

// The folder in which the processes of this program meet.
std::filesystem::path MeetingFolder()
{
    TestSupport::BuiltRegistry();
    return std::filesystem::path(std::getenv(DataMux::kFolderVariable)) / "TavrionDataMux-1";
}

std::filesystem::path SocketOf(pid_t pid)
{
    return MeetingFolder() / (std::to_string(pid) + ".sock");
}

// A connection that sends frames made from the wire format alone (DataMuxWire), as a broken or
// hostile neighbour would.
class WireClient {
public:
    // Connected by a short-lived child process when not `ownProcess`: the other end sees a
    // process of its own (the kernel tells the connecting one), whose socket this one uses.
    explicit WireClient(const std::filesystem::path& socketPath, bool blocking = true, bool ownProcess = true)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
        bool connected = false;
        if (fd_ >= 0 && ownProcess) {
            connected = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        } else if (fd_ >= 0) {
            const pid_t child = ::fork();
            if (child == 0)
                ::_exit(::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ? 0 : 1);
            int status = 1;
            connected = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
        }
        if (fd_ >= 0 && !connected) {
            ::close(fd_);
            fd_ = -1;
        }
        // A write that the other end never takes fails the test instead of holding it.
        const timeval timeout{std::chrono::duration_cast<std::chrono::seconds>(kHangGuard).count(), 0};
        if (fd_ >= 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    }
    ~WireClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    bool Connected() const { return fd_ >= 0; }

    // False once the other end is gone.
    bool Write(const std::vector<uint8_t>& bytes) { return DataMuxWire::SendAll(fd_, bytes); }
    // Whether the other end closed the connection (what it sends is read and dropped meanwhile);
    // false only past the hang guard.
    bool AwaitClosed()
    {
        const auto end = std::chrono::steady_clock::now() + kHangGuard;
        std::vector<uint8_t> sink(65536);
        while (std::chrono::steady_clock::now() < end) {
            const ssize_t got = ::recv(fd_, sink.data(), sink.size(), MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                return true;
            if (got < 0) {
                pollfd readable{fd_, POLLIN, 0};
                ::poll(&readable, 1, 100);
            }
        }
        return false;
    }

private:
    int fd_;
};

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
uint64_t StatusKilobytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return 0;
}

// The processor time the process used, in clock ticks.
uint64_t CpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string skipped;
    for (int i = 0; i < 11; ++i)
        fields >> skipped;
    uint64_t user = 0;
    uint64_t system = 0;
    fields >> user >> system;
    return user + system;
}

// How many descriptors the process has open.
std::size_t OpenDescriptors(pid_t pid)
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"),
                      std::filesystem::directory_iterator()));
}

// Whether the peer answers a ping (with the text).
bool Answers(Listener& listener, const std::string& text)
{
    const std::size_t before = listener.CountOf("pong");
    listener.Client().Send("ping", Payload{text.data(), text.size()});
    return PumpUntil([&] { return listener.CountOf("pong") > before; });
}

bool Contains(const std::vector<unsigned>& ids, uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The listening instance of this process and one peer process that has met it.
class MessageClientWithAPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.Started());
        peerId = listener.AwaitReady();
        ASSERT_TRUE(peerId.has_value());
    }

    Listener listener;
    Peer peer;
    std::optional<uint32_t> peerId;
};

TEST_F(MessageClientWithAPeer, MessagesOfAnotherProcessArriveOnTheClientsThread)
{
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
    EXPECT_EQ(peer.Wait(), 0);
    // The peer of an earlier test may be reported gone only now, on a loaded machine: the one that
    // quit must be among the departures, once.
    ASSERT_TRUE(PumpUntil([&] { return Contains(listener.removed, *peerId); }));
    EXPECT_EQ(std::count(listener.removed.begin(), listener.removed.end(), *peerId), 1);
}

TEST(MessageClientAcrossProcesses, AKilledProcessIsReportedGoneAndBlocksNoLaterOne)
{
    Listener listener;
    std::optional<uint32_t> firstId;
    {
        Peer peer;
        firstId = listener.AwaitReady();
        ASSERT_TRUE(firstId.has_value());
        peer.Kill();
        // A peer of an earlier test in this program may still be leaving the meeting folder and
        // be reported gone here too; the killed one must be among the departures, once.
        ASSERT_TRUE(PumpUntil([&] {
            return std::find(listener.removed.begin(), listener.removed.end(), *firstId) != listener.removed.end();
        }));
        EXPECT_EQ(std::count(listener.removed.begin(), listener.removed.end(), *firstId), 1);
    }
    // Sending to a process that is gone neither blocks nor fails.
    EXPECT_TRUE(listener.Client().Send("ping", Payload{"x", 1}));

    Peer next;
    const std::optional<uint32_t> nextId = listener.AwaitReady();
    ASSERT_TRUE(nextId.has_value());
    EXPECT_NE(*nextId, *firstId);
    ASSERT_TRUE(listener.Client().Send("ping", Payload{"y", 1}));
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
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_TRUE(std::filesystem::exists(folder / (std::to_string(::getpid()) + ".sock")));

    // A folder that others may enter is not used: the registry reaches this process only.
    TestSupport::ScratchFolder open("qx-datamux-open");
    std::filesystem::permissions(open.Path(), std::filesystem::perms(0755));
    ::setenv(DataMux::kFolderVariable, open.Path().c_str(), 1);
    // A registry name's bus lasts as long as the process: a name of its own each time this runs
    // (--gtest_repeat), or a later run would find the first run's bus and open no folder.
    static int runs = 0;
    const std::string name = "Open Folder Check " + std::to_string(++runs);
    testing::internal::CaptureStderr();
    const Plexhub::Registry registry(name.c_str(), 1, TestSupport::BuiltDataMux());
    const std::string said = testing::internal::GetCapturedStderr();
    ::setenv(DataMux::kFolderVariable, base, 1);
    // Said once, naming the path and why: cross-process meeting is off without another sign.
    EXPECT_EQ(said, "datamux: not meeting other processes: " + open.Path().string() + " is open to other users\n");
    ASSERT_NE(registry.Handle(), nullptr);
    uint32_t id = 0;
    EXPECT_NE(registry.Get().registerSource(registry.Handle(), &id, 2, 44100.0f), 0);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(open.Path()));
    registry.Get().unregisterSource(registry.Handle(), id);
}

// Connections are queued by the kernel without an accept until the backlog is full: these fill it.
std::vector<std::unique_ptr<WireClient>> FillBacklog(const std::filesystem::path& socketPath)
{
    std::vector<std::unique_ptr<WireClient>> waiting;
    for (int i = 0; i < 1000; ++i) {
        auto client = std::make_unique<WireClient>(socketPath, false);
        if (!client->Connected())
            break;
        waiting.push_back(std::move(client));
    }
    return waiting;
}

TEST(MessageClientAcrossProcesses, StartingNeverWaitsForPeersThatDoNotAnswer)
{
    Listener listener;
    Peer stopped;
    ASSERT_TRUE(stopped.Started());
    ASSERT_TRUE(listener.AwaitReady().has_value());
    ::kill(stopped.Pid(), SIGSTOP);
    const auto stoppedBacklog = FillBacklog(SocketOf(stopped.Pid()));

    // A socket that listens and never accepts, under the name of a live process.
    const pid_t sleeper = ::fork();
    ASSERT_GE(sleeper, 0);
    if (sleeper == 0) {
        // Without this process's descriptors: the link thread may hold the folder's join lock at
        // the fork, and a copy of its descriptor would keep it held, and every later process from
        // connecting, for as long as this child lives.
        ::close_range(3, ~0u, 0);
        ::pause();
        ::_exit(0);
    }
    // Gone with the test however it ends: a failed assertion must not leave it holding the
    // program's output open.
    const std::unique_ptr<void, std::function<void(void*)>> reaper(reinterpret_cast<void*>(1), [sleeper](void*) {
        ::kill(sleeper, SIGKILL);
        ::waitpid(sleeper, nullptr, 0);
    });
    const int deaf = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, SocketOf(sleeper).c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(deaf, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(deaf, 1), 0);
    const auto deafBacklog = FillBacklog(SocketOf(sleeper));

    // Joining once waited on those two for good: now it completes while they still do not
    // answer, and the newcomer is reached. How long it takes is MessageClientBench's
    // BM_StartAmongPeersThatDoNotAnswer.
    // It meets this process within its first turns or at its next rejoin: its "ready" may go
    // out before it met anyone, so what shows the meeting is the source it brings.
    const std::size_t known = listener.added.size();
    Peer fresh;
    ASSERT_TRUE(fresh.Started());
    ASSERT_TRUE(PumpUntil([&] { return listener.added.size() > known; }));
    EXPECT_TRUE(Answers(listener, "fresh"));

    // A process that holds the join lock and stopped: the next one listens all the same, and is
    // reached once the lock is free.
    {
        const int lock = ::open((MeetingFolder() / "join.lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        Peer late;
        ASSERT_TRUE(late.Started());
        EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(SocketOf(late.Pid())); }));
        ::close(lock);
        EXPECT_TRUE(PumpUntil([&] { return listener.added.size() >= 3; }));
        const std::size_t pongs = listener.CountOf("pong");
        listener.Client().Send("ping", Payload{"x", 1});
        EXPECT_TRUE(PumpUntil([&] { return listener.CountOf("pong") >= pongs + 2; }));
    }

    ::close(deaf);
    std::filesystem::remove(SocketOf(sleeper));
    ::kill(stopped.Pid(), SIGCONT);
}

// Whether two peer processes met: each relays one count to every process it reaches (this one
// has no handler for it), then each reports what it counted, which is 0 until they met.
bool PeersMet(Listener& listener)
{
    const std::string relayed = std::string("count") + '\0' + "x";
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    while (std::chrono::steady_clock::now() < end) {
        listener.Client().Send("relay", Payload{relayed.data(), relayed.size()});
        const std::size_t before = listener.heard.size();
        const std::size_t reports = listener.CountOf("counted");
        listener.Client().Send("report", Payload{});
        if (!PumpUntil([&] { return listener.CountOf("counted") >= reports + 2; }))
            return false;
        for (std::size_t i = before; i < listener.heard.size(); ++i) {
            if (listener.heard[i].name == "counted" && listener.heard[i].text != "0")
                return true;
        }
    }
    return false;
}

TEST(MessageClientAcrossProcesses, AStoppedHolderOfTheJoinLockKeepsNoLaterProcessesApart)
{
    Listener listener;
    // A process that took the folder's join lock as a joining process does, and stopped there.
    const std::filesystem::path lockPath = MeetingFolder() / "join.lock";
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close_range(3, ~0u, 0);
        const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
            ::_exit(1);
        const std::string pid = std::to_string(::getpid());
        if (::ftruncate(lock, 0) != 0 || ::write(lock, pid.data(), pid.size()) < 0)
            ::_exit(1);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    const std::unique_ptr<void, std::function<void(void*)>> reaper(reinterpret_cast<void*>(1), [holder](void*) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    });
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));

    // Two processes started behind it meet each other, not only this one. Their "ready" may go
    // before anyone reached them: that they were reached is this process's notice of them.
    const std::size_t known = listener.added.size();
    Peer first;
    Peer second;
    ASSERT_TRUE(first.Started() && second.Started());
    ASSERT_TRUE(PumpUntil([&] { return listener.added.size() >= known + 2; }));
    EXPECT_TRUE(PeersMet(listener));
}

TEST_F(MessageClientWithAPeer, ConnectionsThatSayNothingNeverLockOutANewProcess)
{
    // More idle connections than a process keeps (256), some of them with a frame begun and
    // never ended.
    std::vector<std::unique_ptr<WireClient>> squatters;
    for (std::size_t i = 0; i < 300; ++i) {
        squatters.push_back(std::make_unique<WireClient>(SocketOf(peer.Pid())));
        ASSERT_TRUE(squatters.back()->Connected());
        if (i % 4 == 0) {
            ASSERT_TRUE(squatters.back()->Write({200, 0, 0, 0, 3, 1, 2}));
        }
    }
    // A process that starts now still meets the peer, and this one keeps its own connection.
    const std::size_t known = listener.added.size();
    Peer fresh;
    ASSERT_TRUE(fresh.Started());
    ASSERT_TRUE(PumpUntil([&] { return listener.added.size() > known; }));
    EXPECT_TRUE(PeersMet(listener));
    EXPECT_TRUE(Answers(listener, "crowded"));
    // Every one of them is closed in the end, never held for good.
    for (const auto& squatter : squatters)
        EXPECT_TRUE(squatter->AwaitClosed());
    EXPECT_TRUE(Answers(listener, "after"));
}

TEST_F(MessageClientWithAPeer, APeerThatStopsReadingNeverHoldsTheSenderAndMeetsItAgain)
{
    ::kill(peer.Pid(), SIGSTOP);

    // Far more than the socket and the outgoing queue hold: the link is cut, the sender never held.
    // A Send that waited for the reader would wait for good, so all of them return while the peer
    // stays stopped; only past the hang guard is the peer let go, to end the test. How long one
    // Send takes is MessageClientBench's BM_SendToAStoppedPeer.
    std::mutex mutex;
    std::condition_variable condition;
    bool sent = false;
    bool released = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!condition.wait_for(lock, kHangGuard, [&] { return sent; })) {
            released = true;
            ::kill(peer.Pid(), SIGCONT);
        }
    });
    const std::vector<uint8_t> block(60000, 7);
    for (int i = 0; i < 400; ++i)
        listener.Client().Send("count", Payload{block.data(), block.size()});
    {
        const std::lock_guard lock(mutex);
        sent = true;
    }
    condition.notify_one();
    guard.join();
    EXPECT_FALSE(released) << "a Send waited for the stopped peer";
    ASSERT_TRUE(PumpUntil([&] { return Contains(listener.removed, *peerId); }));

    ::kill(peer.Pid(), SIGCONT);
    ASSERT_TRUE(PumpUntil([&] { return std::count(listener.added.begin(), listener.added.end(), *peerId) == 2; }));
    EXPECT_TRUE(Answers(listener, "again"));
    EXPECT_EQ(std::count(listener.removed.begin(), listener.removed.end(), *peerId), 1);
}

// As after a cut link when the other end was stopped: its process connects again, and the peer
// finds the new connection beside the old one, whose end comes only after all that waited on it.
TEST_F(MessageClientWithAPeer, ASourceAnnouncedAgainByItsProcessMovesToTheNewerConnection)
{
    constexpr uint32_t kSource = 0x7FFF0002;
    const auto pongSaid = [&](const std::string& text) {
        return PumpUntil([&] {
            return std::any_of(listener.heard.begin(), listener.heard.end(),
                               [&](const Listener::Heard& h) { return h.name == "pong" && h.text == text; });
        });
    };
    WireClient older(SocketOf(peer.Pid()));
    ASSERT_TRUE(older.Connected());
    ASSERT_TRUE(older.Write(DataMuxWire::SourceAdded(kSource)));
    ASSERT_TRUE(older.Write(DataMuxWire::Message(kSource, "ping", "older")));
    ASSERT_TRUE(pongSaid("older"));

    // The newer connection speaks for the source from its announcement on.
    WireClient newer(SocketOf(peer.Pid()));
    ASSERT_TRUE(newer.Connected());
    ASSERT_TRUE(newer.Write(DataMuxWire::SourceAdded(kSource)));
    ASSERT_TRUE(newer.Write(DataMuxWire::Message(kSource, "ping", "newer")));
    EXPECT_TRUE(pongSaid("newer"));

    // What the older one still says for it ends the older one, and only that.
    ASSERT_TRUE(older.Write(DataMuxWire::Message(kSource, "ping", "stale")));
    EXPECT_TRUE(older.AwaitClosed());
    ASSERT_TRUE(newer.Write(DataMuxWire::Message(kSource, "ping", "still")));
    EXPECT_TRUE(pongSaid("still"));
    EXPECT_TRUE(Answers(listener, "after"));
}

std::string Read(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A neighbour that sends faster than the instance's thread handles it, from one source or from
// many that one connection announces, or that announces sources without end: what waits for the
// thread stays bounded per connection, the neighbour is told by its connection's end (and the
// instance says why), and a well-behaved peer is answered throughout and after.
TEST(MessageClientAcrossProcesses, AFloodingConnectionIsClosedAndOthersAreAnswered)
{
    struct Case {
        const char* what;
        uint32_t sources;
        bool requests;
        // A flooding process that connects again each time it is closed.
        bool reconnects;
        const char* said;
    };
    const Case cases[] = {
        {"requests from one source", 1, true, false, "sends faster than its messages are handled"},
        {"requests from 512 sources", 512, true, false, "sends faster than its messages are handled"},
        {"sources without end", 1000000, false, false, "announces more sources than one process has"},
        {"512 sources connecting again and again", 512, true, true, "sends faster than its messages are handled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
#if defined(__SANITIZE_THREAD__)
        // Under the thread sanitizer the peer takes the hundred connections' sources so slowly
        // that the case does not end in time; it bounds memory, which the other builds check,
        // and the three cases above cover the threads.
        if (c.reconnects)
            continue;
#endif
        TestSupport::ScratchFolder scratch("qx-flood");
        const std::filesystem::path errors = scratch.Path() / "stderr";
        Listener listener;
        Peer peer(errors);
        ASSERT_TRUE(peer.Started());
        const std::optional<uint32_t> peerId = listener.AwaitReady();
        ASSERT_TRUE(peerId.has_value());
        [[maybe_unused]] const uint64_t before = StatusKilobytes(peer.Pid(), "VmRSS");
        // The flood's sources lie above every ID handed out so far, so none is a listener's.
        const uint32_t first = std::max(*peerId, listener.Client().ClientId()) + 0x10000;

        bool answered = true;
        int asked = 0;
        bool closed = false;
        // The peer's thread is held up while the flood starts, so that what the flood sends piles
        // up past the bounds however fast either side runs (a sanitizer slows both).
        const std::string stall = "2000";
        listener.Client().Send("stall", Payload{stall.data(), stall.size()});
        if (c.reconnects) {
            const pid_t flood = DataMuxWire::StartReconnectingFlood(SocketOf(peer.Pid()), first, c.sources, 100);
            ASSERT_GT(flood, 0);
            int status = 1;
            pid_t ended = 0;
            while (answered && (ended = ::waitpid(flood, &status, WNOHANG)) == 0 && asked < 100000) {
                ++asked;
                answered = Answers(listener, "during");
            }
            if (ended == 0) {
                ::kill(flood, SIGKILL);
                ::waitpid(flood, &status, 0);
            }
            closed = ended == flood && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        } else {
            // Made by a process of its own, so that the peer sees another neighbour than the
            // listener.
            WireClient wire(SocketOf(peer.Pid()), true, false);
            ASSERT_TRUE(wire.Connected());
            const uint32_t announced = c.requests ? c.sources : 0;
            std::vector<uint8_t> announcements;
            for (uint32_t i = 0; i < announced; ++i) {
                const auto frame = DataMuxWire::SourceAdded(first + i);
                announcements.insert(announcements.end(), frame.begin(), frame.end());
            }
            ASSERT_TRUE(wire.Write(announcements));
            // The flood goes on until the peer ends the connection, so each answer below came
            // while it went on. How soon a ping is answered during a flood is
            // MessageClientBench's BM_PingDuringAFlood.
            std::atomic<bool> stop{false};
            std::atomic<bool> ended{false};
            std::thread flood([&] {
                uint32_t next = 0;
                while (!stop.load()) {
                    std::vector<uint8_t> batch;
                    for (int i = 0; i < 4096; ++i, ++next) {
                        const auto frame = c.requests
                                               ? DataMuxWire::Message(first + next % c.sources, "count", "12345678")
                                               : DataMuxWire::SourceAdded(first + next % c.sources);
                        batch.insert(batch.end(), frame.begin(), frame.end());
                    }
                    if (!wire.Write(batch)) {
                        ended = true;
                        return;
                    }
                }
            });
            while (answered && !ended.load() && asked < 100000) {
                ++asked;
                answered = Answers(listener, "during");
            }
            stop = true;
            flood.join();
            closed = ended.load();
        }
        EXPECT_TRUE(answered) << "ping " << asked << " of the flood went unanswered";
        EXPECT_TRUE(closed) << "the flooding connection was never refused";
        // Under the address sanitizer freed memory waits in its quarantine, so the peak says
        // nothing there.
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(StatusKilobytes(peer.Pid(), "VmHWM"), before + 20 * 1024);
#endif
        EXPECT_TRUE(Answers(listener, "after"));
        const std::string said = Read(errors);
        EXPECT_NE(said.find("datamux: closing the connection of process "), std::string::npos) << said;
        EXPECT_NE(said.find(std::string(": it ") + c.said), std::string::npos) << said;
    }
}

TEST_F(MessageClientWithAPeer, BrokenAndHostileConnectionsLeaveTheInstanceRunning)
{
    const std::filesystem::path socket = SocketOf(peer.Pid());
    [[maybe_unused]] const uint64_t before = StatusKilobytes(peer.Pid(), "VmRSS");
    const std::size_t descriptors = OpenDescriptors(peer.Pid());

    // A frame longer than any message is refused before its body arrives.
    {
        WireClient huge(socket);
        ASSERT_TRUE(huge.Write({0, 0, 0, 8, 3}));
        EXPECT_TRUE(huge.AwaitClosed());
    }
    // Frames that never end hold what arrived of them only.
    std::vector<std::unique_ptr<WireClient>> partial;
    for (int i = 0; i < 3; ++i) {
        partial.push_back(std::make_unique<WireClient>(socket));
        std::vector<uint8_t> start = DataMuxWire::Frame(3, std::vector<uint8_t>(1 << 20));
        const uint32_t claimed = (4u << 20) - 1;
        std::memcpy(start.data(), &claimed, 4);
        ASSERT_TRUE(partial.back()->Write(start));
    }
    // A frame that speaks for a source its connection did not announce (this process's own)
    // ends that connection, not the real source's.
    {
        WireClient forger(socket);
        ASSERT_TRUE(forger.Write(DataMuxWire::Message(listener.Client().ClientId(), "rkvc.goodbye", "")));
        EXPECT_TRUE(forger.AwaitClosed());
    }
    EXPECT_TRUE(Answers(listener, "forged"));

    // Many connections: past the cap they are closed as they come.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 22000);
    ::setrlimit(RLIMIT_NOFILE, &files);
    const int wanted = static_cast<int>(std::min<rlim_t>(20000, files.rlim_cur - 500));
    std::vector<int> idle;
    for (int attempts = 0; static_cast<int>(idle.size()) < wanted && attempts < 4 * wanted; ++attempts) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            idle.push_back(fd);
            continue;
        }
        if (fd >= 0)
            ::close(fd);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_GT(idle.size(), 1000u);
    EXPECT_TRUE(Answers(listener, "crowded"));
    // Under the address sanitizer what each refused connection held waits in its quarantine, so the
    // resident size says nothing there.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(StatusKilobytes(peer.Pid(), "VmRSS"), before + 64 * 1024);
#endif
    for (const int fd : idle)
        ::close(fd);
    partial.clear();

    // At its descriptor limit the instance rests between accepts instead of spinning on them. The
    // limit leaves room for two more connections once the peer has closed all of the ones above,
    // which it does as it reads their ends.
    ASSERT_TRUE(PumpUntil([&] { return OpenDescriptors(peer.Pid()) <= descriptors; }));
    const std::size_t open = OpenDescriptors(peer.Pid());
    rlimit usual{};
    ASSERT_EQ(::prlimit(peer.Pid(), RLIMIT_NOFILE, nullptr, &usual), 0);
    const rlimit tight{open + 2, usual.rlim_max};
    ASSERT_EQ(::prlimit(peer.Pid(), RLIMIT_NOFILE, &tight, nullptr), 0);
    std::vector<std::unique_ptr<WireClient>> refused;
    for (int i = 0; i < 20; ++i)
        refused.push_back(std::make_unique<WireClient>(socket, false));
    ASSERT_TRUE(PumpUntil([&] { return OpenDescriptors(peer.Pid()) >= open + 2; }));
    // Spinning would take most of a processor over the window; resting takes next to nothing. A
    // loaded machine only lowers what a spinning peer gets.
    const uint64_t ticks = CpuTicks(peer.Pid());
    const auto from = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const auto window = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from);
    EXPECT_LT(CpuTicks(peer.Pid()) - ticks,
              static_cast<uint64_t>(::sysconf(_SC_CLK_TCK)) * static_cast<uint64_t>(window.count()) / 4000);
    EXPECT_TRUE(Answers(listener, "limited"));
    refused.clear();
    ASSERT_EQ(::prlimit(peer.Pid(), RLIMIT_NOFILE, &usual, nullptr), 0);

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Out of address space while reading: the connection goes, the instance stays.
    const rlimit space{StatusKilobytes(peer.Pid(), "VmSize") * 1024 + (24u << 20), RLIM_INFINITY};
    ASSERT_EQ(::prlimit(peer.Pid(), RLIMIT_AS, &space, nullptr), 0);
    for (int i = 0; i < 12; ++i) {
        partial.push_back(std::make_unique<WireClient>(socket));
        std::vector<uint8_t> start = DataMuxWire::Frame(3, std::vector<uint8_t>((4u << 20) - 64));
        const uint32_t claimed = 4u << 20;
        std::memcpy(start.data(), &claimed, 4);
        partial.back()->Write(start);
    }
    partial.clear();
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::prlimit(peer.Pid(), RLIMIT_AS, &unlimited, nullptr);
    EXPECT_TRUE(Answers(listener, "spaced"));
#endif
    int status = 0;
    EXPECT_EQ(::waitpid(peer.Pid(), &status, WNOHANG), 0);
}

// Whether the `peers` peer processes (all of which reach this one) all met each other: each relays
// one count to every process it reaches, and every one of them counts `others` of them in the end.
// The counts a report answers are those that came before it, so the reports are summed until
// they stop growing; a round whose sums stay short (or pass the mark with counts of an earlier
// round) is done again.
bool AwaitAllMet(Listener& listener, std::size_t peers, std::size_t others)
{
    const std::string relayed = std::string("count") + '\0' + "x";
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    // The reports since `before`, by their senders.
    const auto report = [&](std::map<uint32_t, std::size_t>& sums) {
        const std::size_t before = listener.heard.size();
        const std::size_t counted = listener.CountOf("counted");
        listener.Client().Send("report", Payload{});
        if (!PumpUntil([&] { return listener.CountOf("counted") >= counted + peers; }))
            return false;
        for (std::size_t i = before; i < listener.heard.size(); ++i) {
            if (listener.heard[i].name == "counted")
                sums[listener.heard[i].from] += std::strtoull(listener.heard[i].text.c_str(), nullptr, 10);
        }
        return true;
    };
    while (std::chrono::steady_clock::now() < end) {
        std::map<uint32_t, std::size_t> sums;
        if (!report(sums))
            return false;
        sums.clear();
        listener.Client().Send("relay", Payload{relayed.data(), relayed.size()});
        for (int unchanged = 0; unchanged < 5;) {
            const std::map<uint32_t, std::size_t> last = sums;
            if (!report(sums))
                return false;
            if (sums.size() == peers &&
                std::all_of(sums.begin(), sums.end(), [&](const auto& sum) { return sum.second == others; }))
                return true;
            unchanged = sums == last ? unchanged + 1 : 0;
        }
    }
    return false;
}

Util::QxUUID NumberedUUID(uint8_t number)
{
    Util::QxUUID::Bytes bytes{};
    bytes.fill(number);
    return Util::QxUUID(bytes);
}

std::string Text(const Util::QxUUID& uuid)
{
    return std::string(uuid.GetBytes().begin(), uuid.GetBytes().end());
}

// Processes that run while their meeting folder, or one's socket file, is removed: they notice it,
// make it again and join as newcomers do, so that a process started later meets every one of them,
// takes no source ID that one of them holds, and no UUID one of them publishes.
TEST(MessageClientAcrossProcesses, ProcessesRejoinAMeetingFolderRemovedUnderThem)
{
    struct Case {
        const char* what;
        bool wholeFolder;
    };
    const Case cases[] = {{"the folder", true}, {"one process's socket file", false}};
    uint8_t uuidNumber = 0x40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Listener listener;
        Peer first;
        ASSERT_TRUE(first.Started());
        const std::optional<uint32_t> firstId = listener.AwaitReady();
        ASSERT_TRUE(firstId.has_value());
        Peer second;
        ASSERT_TRUE(second.Started());
        const std::optional<uint32_t> secondId = listener.AwaitReady();
        ASSERT_TRUE(secondId.has_value());
        // Each process of the three publishes a UUID it claimed.
        const Util::QxUUID ownUUID = NumberedUUID(++uuidNumber);
        const Util::QxUUID firstUUID = NumberedUUID(++uuidNumber);
        RemoteKVCTest::Instance here(ownUUID);
        ASSERT_EQ(here.UUID(), ownUUID);
        listener.Client().Send("publish", Payload{firstUUID.GetBytes().data(), firstUUID.GetBytes().size()});
        ASSERT_TRUE(PumpUntil([&] { return listener.CountOf("published") > 0; }));
        // (Both peers answer; the second one's claim of the same UUID fails.)
        ASSERT_TRUE(PumpUntil([&] { return listener.CountOf("published") >= 2; }));

        if (c.wholeFolder)
            std::filesystem::remove_all(MeetingFolder());
        else
            std::filesystem::remove(SocketOf(first.Pid()));
        // Each listens in the folder again, as a newcomer finds the processes of the folder.
        ASSERT_TRUE(PumpUntil([&] {
            return std::filesystem::exists(SocketOf(::getpid())) && std::filesystem::exists(SocketOf(first.Pid())) &&
                   std::filesystem::exists(SocketOf(second.Pid()));
        }));

        // The folder's counter hands out none of the IDs that live: a newcomer that does not know
        // them yet when it takes one would be passed over by those that hold them.
        const uint32_t highest = std::max({listener.Client().ClientId(), here.client->ClientId(), *firstId, *secondId});
        ASSERT_TRUE(PumpUntil([&] {
            std::ifstream counter(MeetingFolder() / "ids", std::ios::binary);
            uint32_t last = 0;
            counter.read(reinterpret_cast<char*>(&last), sizeof(last));
            return counter.good() && last >= highest;
        }));

        Peer fresh;
        ASSERT_TRUE(fresh.Started());
        const std::optional<uint32_t> freshId = listener.AwaitReady();
        ASSERT_TRUE(freshId.has_value());
        for (const uint32_t live : {listener.Client().ClientId(), *firstId, *secondId})
            EXPECT_NE(*freshId, live);
        // The newcomer meets the other two (and they still meet each other).
        EXPECT_TRUE(AwaitAllMet(listener, 3, 2));
        EXPECT_TRUE(Answers(listener, "rejoined"));

        // The UUIDs that run are still claimed: a newcomer that prefers one takes another.
        for (const Util::QxUUID& taken : {ownUUID, firstUUID}) {
            const std::size_t before = listener.heard.size();
            listener.Client().Send("publish", Payload{taken.GetBytes().data(), taken.GetBytes().size()});
            const auto answer = [&]() -> const Listener::Heard* {
                for (std::size_t i = before; i < listener.heard.size(); ++i) {
                    if (listener.heard[i].name == "published" && listener.heard[i].from == *freshId)
                        return &listener.heard[i];
                }
                return nullptr;
            };
            ASSERT_TRUE(PumpUntil([&] { return answer() != nullptr; }));
            EXPECT_NE(answer()->text, Text(taken));
        }
    }
}

// A neighbour that announces the source IDs the folder would hand out next, to every process it
// reaches: the processes started after it take others, and meet each other and those before them.
TEST_F(MessageClientWithAPeer, ProcessesStartedBehindASquatterOfTheNextIDsMeetEveryone)
{
    uint32_t last = 0;
    {
        std::ifstream counter(MeetingFolder() / "ids", std::ios::binary);
        counter.read(reinterpret_cast<char*>(&last), sizeof(last));
        ASSERT_TRUE(counter.good());
    }
    constexpr uint32_t kSquatted = 32;
    std::vector<uint8_t> announcements;
    for (uint32_t i = 1; i <= kSquatted; ++i) {
        const auto frame = DataMuxWire::SourceAdded(last + i);
        announcements.insert(announcements.end(), frame.begin(), frame.end());
    }
    std::vector<std::unique_ptr<WireClient>> squatters;
    for (const pid_t pid : {peer.Pid(), ::getpid()}) {
        squatters.push_back(std::make_unique<WireClient>(SocketOf(pid)));
        ASSERT_TRUE(squatters.back()->Connected());
        ASSERT_TRUE(squatters.back()->Write(announcements));
    }
    // The peer has read them once it answers a request of one of the squatted sources.
    ASSERT_TRUE(squatters.front()->Write(DataMuxWire::Message(last + 1, "ping", "squatted")));
    ASSERT_TRUE(PumpUntil([&] {
        return std::any_of(listener.heard.begin(), listener.heard.end(),
                           [](const Listener::Heard& h) { return h.name == "pong" && h.text == "squatted"; });
    }));
    ASSERT_TRUE(PumpUntil([&] { return Contains(listener.added, last + kSquatted); }));

    std::vector<std::unique_ptr<Peer>> late;
    for (int i = 0; i < 3; ++i) {
        late.push_back(std::make_unique<Peer>());
        ASSERT_TRUE(late.back()->Started());
        const std::optional<uint32_t> id = listener.AwaitReady();
        ASSERT_TRUE(id.has_value());
        EXPECT_TRUE(*id <= last || *id > last + kSquatted) << *id;
    }
    EXPECT_TRUE(AwaitAllMet(listener, 4, 3));
}

// A session of many processes of one user, started at once: every one of them meets every other.
TEST(MessageClientAcrossProcesses, ManyProcessesStartedAtOnceAllMeetEachOther)
{
    constexpr std::size_t kProcesses = 70;
    Listener listener;
    const std::size_t known = listener.added.size();
    std::vector<std::unique_ptr<Peer>> peers;
    for (std::size_t i = 0; i < kProcesses; ++i) {
        peers.push_back(std::make_unique<Peer>());
        ASSERT_TRUE(peers.back()->Started());
    }
    // A "ready" may go before anyone reached its process: that they were reached is this
    // process's notice of them.
    ASSERT_TRUE(PumpUntil([&] { return listener.added.size() >= known + kProcesses; }));
    EXPECT_TRUE(AwaitAllMet(listener, kProcesses, kProcesses - 1));
}

// Two connections that announce one source ID: the first keeps it and its connection; the second
// keeps its connection too, what it says for that source is passed over, and it speaks for the
// source once the first is gone.
TEST_F(MessageClientWithAPeer, OfTwoConnectionsAnnouncingOneIDTheFirstHoldsItUntilItGoes)
{
    constexpr uint32_t kShared = 0x7FFF1000;
    constexpr uint32_t kOwn = 0x7FFF1001;
    const auto pongSaid = [&](const std::string& text) {
        return std::any_of(listener.heard.begin(), listener.heard.end(),
                           [&](const Listener::Heard& h) { return h.name == "pong" && h.text == text; });
    };
    // Of two processes: a process's own newer connection would take the source over at once.
    auto holder = std::make_unique<WireClient>(SocketOf(peer.Pid()), true, false);
    WireClient later(SocketOf(peer.Pid()), true, false);
    ASSERT_TRUE(holder->Connected() && later.Connected());
    ASSERT_TRUE(holder->Write(DataMuxWire::SourceAdded(kShared)));
    ASSERT_TRUE(holder->Write(DataMuxWire::Message(kShared, "ping", "holder")));
    ASSERT_TRUE(PumpUntil([&] { return pongSaid("holder"); }));

    ASSERT_TRUE(later.Write(DataMuxWire::SourceAdded(kShared)));
    ASSERT_TRUE(later.Write(DataMuxWire::SourceAdded(kOwn)));
    ASSERT_TRUE(later.Write(DataMuxWire::Message(kShared, "ping", "passed over")));
    ASSERT_TRUE(later.Write(DataMuxWire::Message(kOwn, "ping", "later")));
    ASSERT_TRUE(PumpUntil([&] { return pongSaid("later"); }));
    ASSERT_TRUE(holder->Write(DataMuxWire::Message(kShared, "ping", "still the holder")));
    ASSERT_TRUE(PumpUntil([&] { return pongSaid("still the holder"); }));
    EXPECT_FALSE(pongSaid("passed over"));

    holder.reset();
    // The peer reads the holder's end at some point: until then what the later one says for the
    // source is passed over, and from then on answered. A request of its own source, answered in
    // order after it, says when each was read.
    bool answered = false;
    for (int i = 0; !answered && i < 10000; ++i) {
        const std::string text = "taken over " + std::to_string(i);
        const std::string marker = "marker " + std::to_string(i);
        ASSERT_TRUE(later.Write(DataMuxWire::Message(kShared, "ping", text)));
        ASSERT_TRUE(later.Write(DataMuxWire::Message(kOwn, "ping", marker)));
        ASSERT_TRUE(PumpUntil([&] { return pongSaid(marker); }));
        answered = pongSaid(text);
    }
    EXPECT_TRUE(answered);
    EXPECT_TRUE(Answers(listener, "after"));
}

TEST_F(MessageClientWithAPeer, AnEndedProcessRemovesItsSocketFile)
{
    const std::filesystem::path socket = SocketOf(peer.Pid());
    ASSERT_TRUE(std::filesystem::exists(socket));
    listener.Client().Send("quit", Payload{});
    EXPECT_EQ(peer.Wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
}

// Has the peer process send a message of its own.
void Relay(Listener& listener, const char* name, const RemoteKVC::Packer& payload)
{
    std::string relayed = std::string(name) + '\0';
    const RemoteKVC::ByteView bytes = RemoteKVC::ViewOf(payload.View());
    relayed.append(bytes.begin(), bytes.end());
    listener.Client().Send("relay", Payload{relayed.data(), relayed.size()});
}

TEST_F(MessageClientWithAPeer, AKilledSubscriberIsForgottenByThePublisher)
{
    RemoteKVCTest::Instance here;
    Relay(listener, RemoteKVC::kSubscribeMessage,
          RemoteKVC::PackRequest(RemoteKVC::Request{here.UUID(), String("gain"), String("float"), {}}));
    ASSERT_TRUE(PumpUntil([&] { return here.publisher->GetSubscriptions().size() == 1; }));
    EXPECT_EQ(here.publisher->GetSubscriptions().at("gain").subscribers, std::set<uint32_t>{*peerId});

    peer.Kill();
    EXPECT_TRUE(PumpUntil([&] { return here.publisher->GetSubscriptions().empty(); }));
}

TEST_F(MessageClientWithAPeer, OfTwoProcessesRestoringOneUUIDOnlyTheFirstTakesIt)
{
    const Util::QxUUID saved = RemoteKVCTest::CountingUUID();
    listener.Client().Send("publish", Payload{saved.GetBytes().data(), saved.GetBytes().size()});
    ASSERT_TRUE(PumpUntil([&] { return listener.CountOf("published") == 1; }));
    EXPECT_EQ(listener.heard.back().text, std::string(saved.GetBytes().begin(), saved.GetBytes().end()));

    // Its answer to the collection comes too late here; the claim holds all the same.
    RemoteKVCTest::Instance later(saved);
    EXPECT_NE(later.UUID(), saved);
    EXPECT_FALSE(later.publisher->SetUUID(saved));

    // Answered by the peer process alone. This process's instance would answer on this thread,
    // before the peer's answer to a second request could come: once that is here, every answer to
    // the first one is.
    RemoteKVCTest::Peer asker;
    for (std::size_t asked = 1; asked <= 2; ++asked) {
        asker.Request(RemoteKVC::kGetMessage, saved, "gain", "float");
        ASSERT_TRUE(PumpUntil([&] { return asker.Named(RemoteKVC::kGotMessage).size() >= asked; }));
    }
    const auto answers = asker.Named(RemoteKVC::kGotMessage);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].from, *peerId);
    EXPECT_EQ(answers[1].from, *peerId);

    // The claim ends with its process, however it ends.
    peer.Kill();
    EXPECT_TRUE(later.publisher->SetUUID(saved));
}

}  // namespace
