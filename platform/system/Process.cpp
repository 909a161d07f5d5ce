#include "platform/system/Process.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace Win {

bool StartProcess(const std::string& path, const std::vector<std::string>& arguments)
{
    if (path.empty())
        return false;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    // posix_spawn takes non-const pointers but does not write through them.
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Nobody waits for the program, so something must reap it or it stays a zombie.
    try {
        std::thread([child] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Started all the same; it stays a zombie until this process ends.
    }
    return true;
}

}  // namespace Win
