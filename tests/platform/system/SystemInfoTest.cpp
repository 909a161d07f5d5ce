/*
 * Checks the system queries in two ways: the parsers for kernel releases and machine names run on
 * fixed tables, while the queries about the running process and machine are compared with what the
 * system itself reports or with loose bounds.
 */
#include <gtest/gtest.h>

#include <sched.h>

#include <optional>
#include <string>

#include "platform/system/SystemInfo.h"

namespace Win {
namespace {

TEST(SystemInfo, KernelReleasesReadAsVersions)
{
    struct Case {
        const char* release;
        std::optional<uint32_t> major;
        uint32_t minor;
        uint32_t build;
    };
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133},
        {"4.19", 4, 19, 0},
        {"7", 7, 0, 0},
        {"6.x", 6, 0, 0},
        {"", std::nullopt, 0, 0},
        {"v6.1", std::nullopt, 0, 0},
        {"99999999999.1", std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        const std::optional<OsVersion> version = ParseKernelRelease(c.release);
        // This must stop the test on a mismatch, because the major is dereferenced below once a
        // version was parsed.
        ASSERT_EQ(version.has_value(), c.major.has_value());
        if (!version)
            continue;
        EXPECT_EQ(version->family, OsVersion::Family::Linux);
        EXPECT_EQ(version->major, *c.major);
        EXPECT_EQ(version->minor, c.minor);
        EXPECT_EQ(version->build, c.build);
    }
    EXPECT_TRUE(RtlGetVersion().has_value());
}

TEST(SystemInfo, MachineNamesGiveArchitectures)
{
    struct Case {
        const char* machine;
        uint16_t architecture;
    };
    const Case cases[] = {
        {"x86_64", PROCESSOR_ARCHITECTURE_AMD64}, {"i686", PROCESSOR_ARCHITECTURE_INTEL},
        {"i386", PROCESSOR_ARCHITECTURE_INTEL},   {"aarch64", PROCESSOR_ARCHITECTURE_ARM64},
        {"armv7l", PROCESSOR_ARCHITECTURE_ARM},   {"riscv64", PROCESSOR_ARCHITECTURE_UNKNOWN},
        {"", PROCESSOR_ARCHITECTURE_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        EXPECT_EQ(ArchitectureOfMachine(c.machine), c.architecture);
    }
#if defined(__x86_64__)
    EXPECT_EQ(GetSystemInfo(), PROCESSOR_ARCHITECTURE_AMD64);
#endif
}

TEST(SystemInfo, TheProcessAndTheMachineAnswer)
{
    const std::optional<std::string> path = GetModuleFileName();
    ASSERT_TRUE(path.has_value());
    // Ties the test to its executable's file name: renaming the test binary breaks this line.
    EXPECT_EQ(path->substr(path->rfind('/') + 1), "platform_tests");
    EXPECT_FALSE(GetFileVersionInfo(*path).has_value());

    cpu_set_t set;
    // Process id 0 means the calling thread. The expected count is that of the CPUs it may run on,
    // which can be fewer than the machine has.
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(GetProcessAffinityCount(), static_cast<uint32_t>(CPU_COUNT(&set)));

    const std::optional<uint64_t> memory = GlobalMemoryStatusTotal();
    ASSERT_TRUE(memory.has_value());
    // 64 shifted left by 20 is 67108864 bytes, or 64 MiB, a floor that merely rules out a wrong
    // unit or a tiny value.
    EXPECT_GT(*memory, uint64_t{64} << 20);

    int64_t before = 0;
    int64_t after = 0;
    int64_t frequency = 0;
    ASSERT_TRUE(QueryPerformanceCounter(before));
    ASSERT_TRUE(QueryPerformanceCounter(after));
    ASSERT_TRUE(QueryPerformanceFrequency(frequency));
    // Two reads in a row may give the same count, so equality is allowed.
    EXPECT_GE(after, before);
    // A billion counts a second makes one count a nanosecond.
    EXPECT_EQ(frequency, 1000000000);
}

}  // namespace
}  // namespace Win
