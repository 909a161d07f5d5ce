/*
 * Covers finding a program on PATH, handing a target to the desktop opener, and collecting what a
 * program writes. PATH and the installed launcher are state of the whole process, so each test
 * that changes one puts it back before the next test runs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/ProgramOutput.h"
#include "platform/system/Shell.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"

namespace Win {
namespace {

void MakeProgram(const std::filesystem::path& path, const char* text, mode_t mode)
{
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // mode changes. Setting the mode explicitly also keeps the umask out of it.
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

TEST(Shell, ProgramsAreFoundOnPathOnly)
{
    TestSupport::ScratchFolder scratch;
    std::filesystem::create_directories(scratch.File("first"));
    std::filesystem::create_directories(scratch.File("second"));
    MakeProgram(scratch.File("first") / "plain", "", 0644);
    MakeProgram(scratch.File("second") / "plain", "#!/bin/sh\n", 0755);
    MakeProgram(scratch.File("first") / "tool", "#!/bin/sh\n", 0755);
    MakeProgram(scratch.File("second") / "tool", "#!/bin/sh\n", 0755);
    const std::string first = scratch.File("first").string();
    const std::string second = scratch.File("second").string();
    // An empty entry and a relative one would search the working directory.
    const TestSupport::ScopedEnvironment path("PATH", "::relative:" + first + ":" + second);

    struct Case {
        const char* name;
        std::string found;
    };
    // Both folders hold a runnable tool, and the earlier PATH entry wins. A name with a slash
    // gives nothing, even an absolute path.
    const Case cases[] = {
        {"tool", first + "/tool"}, {"plain", second + "/plain"},  // the first one may not be run
        {"missing", ""},           {"", ""},
        {"first/tool", ""},        {"/bin/sh", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindProgram(c.name), c.found);
    }
}

TEST(Shell, TheOpenerGetsTheTargetAsOneArgument)
{
    struct Call {
        std::string program;
        std::vector<std::string> arguments;
    };
    std::vector<Call> calls;
    bool answer = true;
    // The launcher captures two locals by reference, so the previous one must be back before this
    // test returns.
    const ProgramLauncher previous =
        SetProgramLauncher([&](const std::string& program, const std::vector<std::string>& arguments) {
            calls.push_back({program, arguments});
            return answer;
        });

    EXPECT_TRUE(ShellOpen("https://example.com/a b;rm -rf ~"));
    answer = false;
    EXPECT_FALSE(ShellOpen("/tmp/x.pdf"));
    // An empty target is refused before the launcher is reached, which is why two calls are
    // counted below and not three.
    EXPECT_FALSE(ShellOpen(""));
    SetProgramLauncher(previous);

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].program, "xdg-open");
    EXPECT_EQ(calls[0].arguments, std::vector<std::string>{"https://example.com/a b;rm -rf ~"});
    EXPECT_EQ(calls[1].arguments, std::vector<std::string>{"/tmp/x.pdf"});
}

TEST(Shell, TheDefaultLauncherNeedsTheOpenerOnPath)
{
    TestSupport::ScratchFolder scratch;
    // PATH names just an empty folder, so the opener cannot be found and the test starts no real
    // browser.
    const TestSupport::ScopedEnvironment path("PATH", scratch.Path().string());
    EXPECT_FALSE(ShellOpen("https://example.com/"));
}

TEST(ProgramOutput, GivesWhatASuccessfulProgramWrote)
{
    struct Case {
        const char* label;
        std::string program;
        std::vector<std::string> arguments;
        size_t limit;
        std::optional<std::string> output;
    };
    // printf reuses its format until the arguments run out, hence two bracketed parts, and $HOME
    // stays literal because no shell expands it. Reaching the limit still counts as success:
    // abcdef with limit 3 gives abc. An empty string means the program ran and wrote nothing,
    // nullopt that it failed or was not found.
    const Case cases[] = {
        {"arguments as they stand", "printf", {"[%s]", "a b", "$HOME"}, 100, "[a b][$HOME]"},
        {"cut at the limit", "printf", {"abcdef"}, 3, "abc"},
        {"no output", "true", {}, 100, ""},
        {"failing program", "false", {}, 100, std::nullopt},
        {"unknown program", "no-such-program-here", {}, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ReadProgramOutput(c.program, c.arguments, c.limit), c.output);
    }
}

}  // namespace
}  // namespace Win
