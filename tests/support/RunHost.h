#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace HostTest {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
    // The child's peak resident memory.
    long maxResidentKb = 0;
};

inline std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Runs `program` with the arguments, in this process's environment with `environment`'s
// "NAME=VALUE" entries added, and in `folder` when one is given; both streams go to files, so that
// neither pipe can fill while the other is read.
inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& folder = "", const std::vector<std::string>& environment = {})
{
    // The child's environment is made here: after a fork it only calls what cannot allocate. The
    // added entries come first, so that they win over the same names of this process's.
    std::vector<std::string> entries = environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char outName[] = "/tmp/pellux-host-out-XXXXXX";
    char errName[] = "/tmp/pellux-host-err-XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    Outcome outcome;
    if (outFd < 0 || errFd < 0)
        return outcome;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        execve(pointers[0], pointers.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    outcome.maxResidentKb = usage.ru_maxrss;
    lseek(outFd, 0, SEEK_SET);
    lseek(errFd, 0, SEEK_SET);
    outcome.out = ReadAll(outFd);
    outcome.err = ReadAll(errFd);
    unlink(outName);
    unlink(errName);
    return outcome;
}

// Runs the command-line host, as RunProgram does.
inline Outcome RunHost(const std::vector<std::string>& arguments)
{
    return RunProgram(QX_PELLUX_HOST, arguments);
}

}  // namespace HostTest
