#include "platform/system/ProgramOutput.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/system/Shell.h"

extern char** environ;

namespace Win {

namespace {

// Starts the program with its standard output on a pipe: the child and the pipe's reading end,
// or none.
std::optional<std::pair<pid_t, int>> Spawn(const std::string& name, const std::vector<std::string>& arguments)
{
    const std::string path = FindProgram(name);
    if (path.empty())
        return std::nullopt;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return std::nullopt;
    }
    return std::make_pair(child, pipeEnds[0]);
}

std::string ReadAll(int from, std::size_t maxBytes)
{
    std::string output;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(from, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const size_t room = maxBytes - output.size();
        output.append(chunk, static_cast<size_t>(got) < room ? static_cast<size_t>(got) : room);
        // Reading on past the limit (and dropping it) lets the program finish instead of blocking.
    }
    ::close(from);
    return output;
}

bool EndedWell(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::string> ReadProgramOutput(const std::string& name, const std::vector<std::string>& arguments,
                                             std::size_t maxBytes)
{
    const std::optional<std::pair<pid_t, int>> started = Spawn(name, arguments);
    if (!started)
        return std::nullopt;
    std::string output = ReadAll(started->second, maxBytes);
    if (!EndedWell(started->first))
        return std::nullopt;
    return output;
}

ProgramRun::ProgramRun(const std::string& name, const std::vector<std::string>& arguments, std::size_t maxBytes,
                       std::function<void()> ended)
    : ended_(std::move(ended))
{
    thread_ = std::thread([this, name, arguments, maxBytes] { Run(name, arguments, maxBytes); });
}

ProgramRun::~ProgramRun()
{
    Stop();
    if (thread_.joinable())
        thread_.join();
}

void ProgramRun::Stop()
{
    const std::lock_guard<std::mutex> held(mutex_);
    stopped_ = true;
    if (child_ != 0)
        ::kill(child_, SIGTERM);
}

void ProgramRun::Run(const std::string& name, const std::vector<std::string>& arguments, std::size_t maxBytes)
{
    std::optional<std::string> output;
    {
        std::unique_lock<std::mutex> held(mutex_);
        const bool stopped = stopped_;
        held.unlock();
        const std::optional<std::pair<pid_t, int>> started = stopped ? std::nullopt : Spawn(name, arguments);
        held.lock();
        if (started) {
            child_ = started->first;
            // A stop that came while the program started.
            if (stopped_)
                ::kill(child_, SIGTERM);
            held.unlock();
            std::string read = ReadAll(started->second, maxBytes);
            // The child is reaped under the lock: Stop never signals a pid that was given back.
            held.lock();
            const bool well = EndedWell(child_);
            child_ = 0;
            if (well && !stopped_)
                output = std::move(read);
        }
    }
    output_ = std::move(output);
    done_.store(true, std::memory_order_release);
    if (ended_)
        ended_();
}

}  // namespace Win
