/*
 * Checks what the program reports about itself and its machine: version resources, executable
 * path, memory, processors, clock, desktop size and caller addresses. Version and path rules are
 * tested on made-up input, so they do not depend on the platform; the remaining tests ask the
 * running process and compare with /proc or with loose bounds. Desktop size comes from a
 * replaceable source function held outside the tests, so a test that swaps it must put the old one
 * back.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "QxBase/Util/SystemInfo.h"

namespace Util {
namespace {

// Gives two language and code page pairs but no strings, so each case adds just what it needs. The
// pair 0x0409, 0x04B0 corresponds to the key part "040904B0", and the pairs are searched in the
// order listed.
Win::VersionInfo EnglishAndGerman()
{
    Win::VersionInfo info;
    info.translations = {{0x0409, 0x04B0}, {0x0407, 0x04E4}};
    return info;
}

TEST(SystemInfo, VersionResourcesAreReadByTranslation)
{
    Win::VersionInfo both = EnglishAndGerman();
    both.strings["\\StringFileInfo\\040904B0\\FileVersion"] = "1, 2, 3, 4";
    both.strings["\\StringFileInfo\\040904B0\\FileDescription"] = "";
    both.strings["\\StringFileInfo\\040704E4\\FileDescription"] = "Mehrspur-Host";
    both.strings["\\StringFileInfo\\040704E4\\ProductName"] = "Host";
    both.strings["\\StringFileInfo\\040904b0\\ProductName"] = "lower-case digits never match";
    both.fileVersion = {(9u << 16) | 8u, (7u << 16) | 6u};

    Win::VersionInfo fixedOnly = EnglishAndGerman();
    fixedOnly.fileVersion = {(5u << 16) | 6u, (7u << 16) | 8u};

    Win::VersionInfo commaless = EnglishAndGerman();
    commaless.strings["\\StringFileInfo\\040704E4\\FileVersion"] = "2024.1 (build 17)";

    Win::VersionInfo empty = EnglishAndGerman();
    empty.strings["\\StringFileInfo\\040904B0\\FileDescription"] = "";

    struct Case {
        const char* label;
        std::optional<Win::VersionInfo> info;
        String version;
        String description;
        String productName;
    };
    const Case cases[] = {
        {"both kinds", both, "1.2.3.4", "Mehrspur-Host", "Host"},
        {"fixed block only", fixedOnly, "5.6.7.8", "App.exe", String()},
        {"second translation's version", commaless, "2024.1 (build 17)", "App.exe", String()},
        {"empty values", empty, String(), "App.exe", String()},
        {"no resource", std::nullopt, String(), "App.exe", String()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const String version = VersionInfoFileVersion(c.info);
        // String equality treats null and empty as equal, so the flag is compared separately. A
        // missing version must be null, whereas a missing description becomes the fallback name
        // passed in.
        EXPECT_EQ(version.IsNull(), c.version.IsNull());
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(VersionInfoDescription(c.info, "App.exe"), c.description);
        const String product = VersionInfoString(c.info, "ProductName");
        EXPECT_EQ(product.IsNull(), c.productName.IsNull());
        EXPECT_EQ(product, c.productName);
    }
}

TEST(SystemInfo, TheExecutablesFolderKeepsItsSeparator)
{
    struct Case {
        String path;
        const char* folder;
    };
    // Both kinds of slash end a folder. A path without one, including an empty or null path, gives
    // "./", so a file name can be appended to any of these results directly.
    const Case cases[] = {
        {"C:\\Hosts\\App.exe", "C:\\Hosts\\"},
        {"/usr/lib/host/bin/host", "/usr/lib/host/bin/"},
        {"/host", "/"},
        {"host", "./"},
        {"", "./"},
        {String(), "./"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.CString());
        EXPECT_EQ(DirectoryOfExecutable(c.path), c.folder);
    }
}

TEST(SystemInfo, TheHostIsThisProcess)
{
    char buffer[4096] = {};
    // readlink writes no terminating NUL. The zeroed buffer and the one byte held back from the
    // size provide it.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    ASSERT_GT(length, 0);
    const String path(buffer);

    // The name is that of the test program itself, so renaming the test executable means changing
    // it here as well.
    EXPECT_EQ(HostExecutableName(), "QxBase_tests");
    // Directory and name join without an extra slash because the directory keeps its own.
    EXPECT_EQ(ExecutableDirectory() + HostExecutableName(), path);
    // An executable here has no version resource: the description falls back to the name.
    EXPECT_EQ(HostDescription(), "QxBase_tests");
    EXPECT_TRUE(HostVersion().IsNull());
    EXPECT_TRUE(HostVersionString("FileVersion").IsNull());
}

TEST(SystemInfo, MemoryIsCountedInMillionsOfBytes)
{
    struct Case {
        uint64_t bytes;
        int64_t megabytes;
    };
    // A megabyte is 1000000 bytes here, rounded to the nearest with halves going up: 2500000 gives
    // 3 and 499999 gives 0. 17179869184 bytes, which is 16 times 2^30, gives 17180 and not 16384.
    const Case cases[] = {
        {0, 0}, {2400000, 2}, {2500000, 3}, {499999, 0}, {1000000, 1}, {17179869184ull, 17180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(MegabytesOf(c.bytes), c.megabytes);
    }
    EXPECT_GT(PhysicalMemoryMB(), 64);
}

// The processors this process may run on, as the kernel lists them for people: the line
// "Cpus_allowed_list:" of /proc/self/status, ranges such as "0-3,6".
unsigned AllowedProcessorsFromStatus()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        const std::string label = "Cpus_allowed_list:";
        // Searching backwards from position 0 can match at the start of the line alone, which
        // makes this a prefix test.
        if (line.rfind(label, 0) != 0)
            continue;
        std::istringstream ranges(line.substr(label.size()));
        unsigned count = 0;
        std::string range;
        while (std::getline(ranges, range, ',')) {
            const std::size_t dash = range.find('-');
            // Without a dash, substr takes the whole item. stoul skips the white space that
            // follows the label.
            const unsigned first = static_cast<unsigned>(std::stoul(range.substr(0, dash)));
            const unsigned last =
                dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(range.substr(dash + 1)));
            // Both ends of a range count: "0-3,6" gives 4 for the range and 1 for the single
            // number, 5 in all.
            count += last - first + 1;
        }
        return count;
    }
    // Reached when the line is absent; the caller asserts a value above 0, so this shows up as a
    // failure there.
    return 0;
}

TEST(SystemInfo, TheMachineAnswers)
{
    const unsigned allowed = AllowedProcessorsFromStatus();
    ASSERT_GT(allowed, 0u);
    // The count follows the processors this process is allowed to use, so it can be smaller than
    // the number in the machine.
    EXPECT_EQ(ProcessorCount(), allowed);
    // Without a desktop window of its own, the process reports none.
    EXPECT_EQ(DesktopSize(), (std::pair<int32_t, int32_t>{0, 0}));

    const double before = HighResolutionSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double after = HighResolutionSeconds();
    // sleep_for waits at least the given time, so 5 ms is a firm lower bound; the upper one leaves
    // ample room for a busy machine.
    EXPECT_GE(after - before, 0.005);
    EXPECT_LT(after - before, 60.0);
}

// The desktop as the window system's display tells it (a wide screen, a tall one, one it cannot
// read, none at all): DesktopSize gives its width first, then its height, as the usage report
// writes "width x height".
std::optional<std::pair<int32_t, int32_t>> WideDesktop()
{
    return std::pair<int32_t, int32_t>{1920, 1080};
}
std::optional<std::pair<int32_t, int32_t>> TallDesktop()
{
    return std::pair<int32_t, int32_t>{1080, 1920};
}
std::optional<std::pair<int32_t, int32_t>> UnreadDesktop()
{
    // One negative side makes the whole size unusable: the expected result is {0, 0}, and the
    // valid 720 is dropped too.
    return std::pair<int32_t, int32_t>{-1, 720};
}
std::optional<std::pair<int32_t, int32_t>> NoDesktop()
{
    return std::nullopt;
}

TEST(SystemInfo, TheDesktopSizeIsItsWidthThenItsHeight)
{
    struct Case {
        Win::DesktopRectSource source;
        std::pair<int32_t, int32_t> expected;
    };
    const Case cases[] = {
        {&WideDesktop, {1920, 1080}},
        {&TallDesktop, {1080, 1920}},
        {&UnreadDesktop, {0, 0}},
        {&NoDesktop, {0, 0}},
        {nullptr, {0, 0}},
    };
    // The setter returns the source that was in place. It is restored after the loop, since the
    // setting outlives this test and others read DesktopSize as well. EXPECT_EQ lets the loop go
    // on after a mismatch, so the restore is still reached.
    const Win::DesktopRectSource before = Win::SetDesktopRectSource(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.first);
        Win::SetDesktopRectSource(c.source);
        EXPECT_EQ(DesktopSize(), c.expected);
    }
    Win::SetDesktopRectSource(before);
}

// Must stay a separate function: inlined, it would have no frame of its own, and its return
// address would no longer point into the test.
__attribute__((noinline)) unsigned CaptureFromHere(void** output, void*& ownReturn)
{
    const unsigned count = CaptureCallerAddresses(output);
    ownReturn = __builtin_return_address(0);
    // Keeps the call above from becoming a tail call, which would drop this frame.
    asm volatile("" ::: "memory");
    return count;
}

TEST(SystemInfo, CallerAddressesAreTheNearestTwo)
{
    // The slots start out non-null, so a null in the last one proves that the capture wrote it.
    void* output[3] = {&output, &output, &output};
    void* ownReturn = nullptr;
    const unsigned count = CaptureFromHere(output, ownReturn);

    // The count covers all three slots, including the null one that ends the list, so two real
    // addresses give 3.
    ASSERT_EQ(count, 3u);
    EXPECT_NE(output[0], nullptr);
    // The second is where the capturing function returns to: into this test.
    EXPECT_EQ(output[1], ownReturn);
    EXPECT_EQ(output[2], nullptr);
}

}  // namespace
}  // namespace Util
