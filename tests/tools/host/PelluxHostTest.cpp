/*
 * Runs the command-line host and the test-signal program as separate processes and holds them to
 * what a shell would see: exit code, standard output and standard error. A describe run must
 * succeed with an empty error stream, while a refused command line must print nothing but one line
 * that opens with the program's name. The cases sit in tables, and each loop puts its rows through
 * the same checks, so a new case is usually one more row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunHost.h"
#include "tests/support/ScratchFolder.h"

namespace {

using HostTest::Outcome;
using HostTest::RunHost;

// Counts newline characters, so a message without its final newline counts as 0 and fails the
// one-line checks.
size_t Lines(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(PelluxHostTest, DescribeShowsTheProduct)
{
    // The library is found once by default and once through an explicit path, and both runs must
    // print the same facts. These are literals, so a new version or build number has to be entered
    // here as well.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"describe"}, std::vector<std::string>{"--library", QX_PLUGIN_LIBRARY, "describe"}}) {
        // 1 for the default library and 3 for the named one, which tells the two runs apart in a
        // failure.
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
    // Exit code 2 answers a command line that is wrong in itself, 1 a well-formed one whose
    // library or state file cannot be used. The process rows expect 2 although nothing here
    // creates in.wav, so the arguments have to be judged before the input is opened. /etc/hostname
    // is a file but no library, and libc.so.6 is a library but no plug-in; both get the same
    // message. 65537 is one above the largest block size that the latency test runs with.
    const Case cases[] = {
        {{"--library", "/nonexistent/libPelluxImager.so", "describe"}, 1, "/nonexistent/libPelluxImager.so"},
        {{"--library", "/etc/hostname", "describe"}, 1, "cannot load"},
        {{"--library", "libc.so.6", "describe"}, 1, "cannot load"},
        {{"params", "--set", "Width"}, 2, "--set needs NAME=VALUE"},
        {{"params", "--set", "=3"}, 2, "--set needs NAME=VALUE"},
        {{"params", "--set", "Width="}, 2, "--set needs NAME=VALUE"},
        // Text may be a choice's, so it is read against the parameter.
        {{"params", "--set", "Width=abc"}, 2, "Width takes a number from -100 to 100, not 'abc'"},
        {{"params", "--set", "Width=0.5x"}, 2, "Width takes a number from -100 to 100, not '0.5x'"},
        {{"params", "--set", "Width=nan"}, 2, "--set needs NAME=VALUE"},
        {{"params", "--set", "Width=inf"}, 2, "--set needs NAME=VALUE"},
        {{"params", "--set"}, 2, "--set needs NAME=VALUE"},
        {{"params", "--load-state"}, 2, "--load-state needs a file"},
        {{"process", "in.wav", "out.wav", "--save-state"}, 2, "--save-state needs a file"},
        {{"describe", "--set", "Width=1"}, 2, "unexpected argument '--set'"},
        {{"params", "--load-state", "/nonexistent/state.bin"}, 1, "cannot read the state '/nonexistent/state.bin'"},
        {{"params", "--load-state", "/"}, 1, "cannot read the state '/': Is a directory"},
        {{"params", "--load-state", "/dev/zero"}, 1, "cannot read the state '/dev/zero': not a regular file"},
        {{"--help"}, 2, "usage: pellux-host"},
        {{"params", "-h"}, 2, "usage: pellux-host"},
        {{"process", "in.wav", "out.wav", "--help"}, 2, "usage: pellux-host"},
        {{"describe", "--all"}, 2, "unexpected argument '--all'"},
        {{}, 2, "usage"},
        {{"describe", "describe"}, 2, "unexpected argument 'describe'"},
        {{"--library"}, 2, "needs a path"},
        {{"render"}, 2, "unexpected argument 'render'"},
        {{"process", "in.wav"}, 2, "needs an input and an output"},
        {{"process"}, 2, "needs an input and an output"},
        {{"process", "in.wav", "out.wav", "more.wav"}, 2, "unexpected argument 'more.wav'"},
        {{"process", "in.wav", "out.wav", "--block"}, 2, "--block needs a number"},
        {{"process", "in.wav", "out.wav", "--block", "0"}, 2, "--block needs a number"},
        {{"process", "in.wav", "out.wav", "--block", "65537"}, 2, "--block needs a number"},
        {{"process", "in.wav", "out.wav", "--block", "12x"}, 2, "--block needs a number"},
        {{"process", "in.wav", "out.wav", "--block", "-5"}, 2, "--block needs a number"},
        {{"process", "in.wav", "out.wav", "--fast"}, 2, "unexpected argument '--fast'"},
        {{"describe", "--rate-check"}, 2, "unexpected argument '--rate-check'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mentions);
        const Outcome outcome = RunHost(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
        EXPECT_EQ(Lines(outcome.err), 1u) << outcome.err;
        // With a start position of 0, rfind can match only at the very beginning, so this tests
        // for a prefix.
        EXPECT_EQ(outcome.err.rfind("pellux-host: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.mentions), std::string::npos) << outcome.err;
    }
}

// The test signal's program takes no option for its file name: an option writes nothing.
TEST(PelluxHostTest, TheTestSignalTakesNoOptionForItsFile)
{
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        // The one file that the run must leave behind, or null when the arguments must be refused.
        const char* writes;
    };
    const Case cases[] = {
        {{"--help"}, 2, nullptr},
        {{"-h"}, 2, nullptr},
        {{"-"}, 2, nullptr},
        {{""}, 2, nullptr},
        {{}, 2, nullptr},
        {{"--help", "1"}, 2, nullptr},
        {{"signal.wav", "0"}, 2, nullptr},
        {{"signal.wav", "1", "2"}, 2, nullptr},
        {{"signal.wav", "0.1"}, 0, "signal.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "no arguments" : c.arguments[0]);
        // A new folder for each row keeps the listing below to what this run wrote.
        TestSupport::ScratchFolder folder("pellux-test-signal");
        const Outcome outcome = HostTest::RunProgram(QX_TEST_SIGNAL, c.arguments, folder.Path().string());
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
        EXPECT_EQ(Lines(outcome.err), c.writes == nullptr ? 1u : 0u) << outcome.err;
        if (c.writes == nullptr) {
            EXPECT_EQ(outcome.err.rfind("pellux-test-signal: ", 0), 0u) << outcome.err;
        }
        // The whole listing is compared, so a stray file fails a row as much as a missing one: the
        // arguments --help and 1 must not leave a file called --help.
        std::vector<std::string> written;
        for (const auto& file : std::filesystem::directory_iterator(folder.Path()))
            written.push_back(file.path().filename().string());
        EXPECT_EQ(written, c.writes == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.writes});
    }
}

}  // namespace
