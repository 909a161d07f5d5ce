#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "QxBase/Util/LaunchProcess.h"
#include "tests/support/TempFolder.h"

namespace Util {
namespace {

// A program in a folder with blanks that writes the arguments it got, one a line, to a file
// beside itself (renamed into place, so a reader never sees half of it).
class LaunchProcessTest : public TempFolder {
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        std::filesystem::create_directory(At("my tools"));
        WriteBytes(kProgram, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
        ASSERT_EQ(chmod(At(kProgram).c_str(), 0755), 0);
    }

    // What the program wrote; empty when it did not within a few seconds.
    std::string ArgumentsSeen() const
    {
        const std::string output = At(std::string(kProgram) + ".out");
        for (int i = 0; i < 500 && !std::filesystem::exists(output); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadBytes(std::string(kProgram) + ".out");
    }

    static constexpr const char* kProgram = "my tools/echo args.sh";
};

TEST_F(LaunchProcessTest, PassesPathAndArgumentsAsTheyStand)
{
    struct Case {
        std::vector<String> arguments;
        std::string seen;
    };
    const Case cases[] = {
        {{"a b"}, "a b\n"},
        {{"--update", "C:\\Program Files\\x", "say \"hi\""}, "--update\nC:\\Program Files\\x\nsay \"hi\"\n"},
        {{}, "\n"},  // printf with no arguments prints one empty line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seen);
        std::filesystem::remove(At(std::string(kProgram) + ".out"));
        ASSERT_TRUE(LaunchProcess(String(At(kProgram).c_str()), c.arguments));
        EXPECT_EQ(ArgumentsSeen(), c.seen);
    }
}

TEST_F(LaunchProcessTest, ReportsAProgramThatCannotStart)
{
    EXPECT_FALSE(LaunchProcess(String(At("my tools/missing").c_str()), {"x"}));
    EXPECT_FALSE(LaunchProcess("", {}));
    WriteBytes("not executable", "#!/bin/sh\n");
    EXPECT_FALSE(LaunchProcess(String(At("not executable").c_str())));
}

}  // namespace
}  // namespace Util
