/*
 * Starts the command-line host as a child process and hands back its exit code and both output
 * streams as an Outcome.
 */
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace HostTest {

struct Outcome {
    // Stays -1 when a temporary file or the child cannot be made, or when a signal ends the child.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads from the current offset to the end and closes the descriptor it was given.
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

// Runs the command-line host with the arguments, in this process's environment; both streams go
// to files, so that neither pipe can fill while the other is read.
inline Outcome RunHost(const std::vector<std::string>& arguments)
{
    char outName[] = "/tmp/pellux-host-out-XXXXXX";
    char errName[] = "/tmp/pellux-host-err-XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    Outcome outcome;
    if (outFd < 0 || errFd < 0)
        return outcome;
    std::vector<std::string> argv = {QX_PELLUX_HOST};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // Taken only once argv is complete, as a later insertion could move the strings.
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        execv(pointers[0], pointers.data());
        // Reached only if execv fails. _exit skips the parent's exit handlers and does not flush
        // its copied stdio buffers.
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    // The child wrote through these same file offsets, so reading must start over from zero.
    lseek(outFd, 0, SEEK_SET);
    lseek(errFd, 0, SEEK_SET);
    outcome.out = ReadAll(outFd);
    outcome.err = ReadAll(errFd);
    unlink(outName);
    unlink(errName);
    return outcome;
}

}  // namespace HostTest
