#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Runs the command-line host with the arguments; both streams go to files, so that neither pipe
// can fill while the other is read.
Outcome RunHost(const std::vector<std::string>& arguments)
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
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    lseek(outFd, 0, SEEK_SET);
    lseek(errFd, 0, SEEK_SET);
    outcome.out = ReadAll(outFd);
    outcome.err = ReadAll(errFd);
    unlink(outName);
    unlink(errName);
    return outcome;
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(PelluxHostTest, DescribeShowsTheProduct)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"describe"}, std::vector<std::string>{"--library", QX_PLUGIN_LIBRARY, "describe"}}) {
        SCOPED_TRACE(arguments.size());
        const Outcome outcome = RunHost(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(outcome.err.empty()) << outcome.err;
        for (const char* expected : {"Pellux Imager 2", "Tavrion, Inc.", "PELLUXZYQK", "2.0.0 (number 2000, build 46)",
                                     "6851294", "20200", "Tavr PXQ7", "720 x 370"}) {
            EXPECT_NE(outcome.out.find(expected), std::string::npos) << expected << "\n" << outcome.out;
        }
    }
}

TEST(PelluxHostTest, FailuresExitWithOneLineOnTheErrorStream)
{
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--library", "/nonexistent/libPelluxImager.so", "describe"}, 1, "/nonexistent/libPelluxImager.so"},
        {{"--library", "/etc/hostname", "describe"}, 1, "cannot load"},
        {{"--library", "libc.so.6", "describe"}, 1, "cannot load"},
        {{"params"}, 2, "not available yet"},
        {{}, 2, "usage"},
        {{"describe", "describe"}, 2, "unexpected argument 'describe'"},
        {{"--library"}, 2, "needs a path"},
        {{"render"}, 2, "unexpected argument 'render'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mentions);
        const Outcome outcome = RunHost(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
        EXPECT_EQ(Lines(outcome.err), 1u) << outcome.err;
        EXPECT_EQ(outcome.err.rfind("pellux-host: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.mentions), std::string::npos) << outcome.err;
    }
}

}  // namespace
