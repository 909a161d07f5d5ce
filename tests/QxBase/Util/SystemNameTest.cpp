/*
 * Checks the short text that names an operating system and its bitness. The table test passes
 * made-up versions straight to SystemVersionName, so its results do not depend on the machine. The
 * second test queries the running system and expects WindowsVersionName to agree with
 * SystemVersionName for the same version and architecture.
 */
#include <gtest/gtest.h>

#include "QxBase/Util/SystemName.h"

namespace Util {
namespace {

using Family = Win::OsVersion::Family;

TEST(SystemName, VersionsAndBitnessReadAsShortTexts)
{
    struct Case {
        Family family;
        uint32_t major;
        uint32_t minor;
        uint16_t architecture;
        const char* name;
    };
    // Known Windows pairs get a product name and others fall back to numbers: 6.3 gives Win8.1,
    // but 6.4 gives Win6.4. The family is looked at as well, so Linux 6.1 does not become Win7,
    // and its zero minor is dropped, 5.0 giving Linux5. ARM64 and unknown architectures both read
    // 32/64?.
    const Case cases[] = {
        {Family::Windows, 10, 0, Win::PROCESSOR_ARCHITECTURE_AMD64, "Win10|64"},
        {Family::Windows, 5, 0, Win::PROCESSOR_ARCHITECTURE_INTEL, "Win2K|32"},
        {Family::Windows, 5, 1, Win::PROCESSOR_ARCHITECTURE_INTEL, "WinXP|32"},
        {Family::Windows, 5, 2, Win::PROCESSOR_ARCHITECTURE_AMD64, "WinXP|64"},
        {Family::Windows, 6, 0, Win::PROCESSOR_ARCHITECTURE_AMD64, "WinVista|64"},
        {Family::Windows, 6, 1, Win::PROCESSOR_ARCHITECTURE_AMD64, "Win7|64"},
        {Family::Windows, 6, 2, Win::PROCESSOR_ARCHITECTURE_AMD64, "Win8|64"},
        {Family::Windows, 6, 3, Win::PROCESSOR_ARCHITECTURE_AMD64, "Win8.1|64"},
        {Family::Windows, 6, 4, Win::PROCESSOR_ARCHITECTURE_AMD64, "Win6.4|64"},
        {Family::Windows, 11, 2, Win::PROCESSOR_ARCHITECTURE_ARM64, "Win11.2|32/64?"},
        {Family::Windows, 10, 0, Win::PROCESSOR_ARCHITECTURE_UNKNOWN, "Win10|32/64?"},
        {Family::Linux, 6, 1, Win::PROCESSOR_ARCHITECTURE_AMD64, "Linux6.1|64"},
        {Family::Linux, 6, 1, Win::PROCESSOR_ARCHITECTURE_INTEL, "Linux6.1|32"},
        {Family::Linux, 5, 0, Win::PROCESSOR_ARCHITECTURE_AMD64, "Linux5|64"},
        {Family::Linux, 6, 0, Win::PROCESSOR_ARCHITECTURE_AMD64, "Linux6|64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SystemVersionName(Win::OsVersion{c.family, c.major, c.minor, 0}, c.architecture), c.name);
    }
}

TEST(SystemName, TheRunningSystemIsNamed)
{
    const Win::OsVersion version = Win::RtlGetVersion().value();
    // The flag picks which of the two queries supplies the architecture, so both paths are
    // compared.
    for (bool native : {true, false}) {
        SCOPED_TRACE(native);
        const uint16_t architecture = native ? Win::GetNativeSystemInfo() : Win::GetSystemInfo();
        EXPECT_EQ(WindowsVersionName(native), SystemVersionName(version, architecture));
    }
#if defined(__x86_64__)
    EXPECT_TRUE(WindowsVersionName(false).EndsWith("|64"));
#endif
    EXPECT_TRUE(WindowsVersionName(true).StartsWith("Linux"));
}

}  // namespace
}  // namespace Util
