#include "platform/system/Shell.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/system/Process.h"

namespace Win {
namespace {

bool StartFromPath(const std::string& program, const std::vector<std::string>& arguments)
{
    const std::string path = FindProgram(program);
    return !path.empty() && StartProcess(path, arguments);
}

std::mutex& LauncherMutex()
{
    static std::mutex mutex;
    return mutex;
}

ProgramLauncher& Launcher()
{
    static ProgramLauncher launcher = &StartFromPath;
    return launcher;
}

}  // namespace

bool ShellOpen(const std::string& target)
{
    if (target.empty())
        return false;
    ProgramLauncher launcher;
    {
        const std::lock_guard lock(LauncherMutex());
        launcher = Launcher();
    }
    return launcher(kShellOpener, {target});
}

ProgramLauncher SetProgramLauncher(ProgramLauncher launcher)
{
    const std::lock_guard lock(LauncherMutex());
    ProgramLauncher previous = std::move(Launcher());
    Launcher() = launcher ? std::move(launcher) : ProgramLauncher(&StartFromPath);
    return previous;
}

std::string FindProgram(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        // An empty entry would mean the working directory, which is never searched for programs.
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace Win
