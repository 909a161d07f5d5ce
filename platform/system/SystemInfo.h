#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the operating system tells about itself, the machine and this process. Each call asks
// afresh; none keeps state.
namespace Win {

// The version of the running system. On this platform that is the Linux kernel's release.
struct OsVersion {
    enum class Family { Windows, Linux };
    Family family = Family::Linux;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
};

// Processor architectures, with the target platform's numbers.
constexpr uint16_t PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr uint16_t PROCESSOR_ARCHITECTURE_ARM = 5;
constexpr uint16_t PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr uint16_t PROCESSOR_ARCHITECTURE_ARM64 = 12;
constexpr uint16_t PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;

// [any-thread] From uname: the release "6.1.0-18-amd64" reads 6, 1, 0. Nothing when it cannot be
// read or does not start with a number.
std::optional<OsVersion> RtlGetVersion();
// [any-thread] The machine's own architecture (uname's machine name).
uint16_t GetNativeSystemInfo();
// [any-thread] The architecture this program was built for, which a 32-bit build on a 64-bit
// machine sees.
uint16_t GetSystemInfo();
// [any-thread] The kernel release text read as a version; exposed for its parsing rules.
std::optional<OsVersion> ParseKernelRelease(const std::string& release);
// [any-thread] The architecture of a uname machine name ("x86_64", "i686", "aarch64" ...).
uint16_t ArchitectureOfMachine(const std::string& machine);

// [any-thread] The path of the process's executable (/proc/self/exe); nothing when unreadable.
std::optional<std::string> GetModuleFileName();

// A file's version resource: its translations (language, code page), its string values by query
// path ("\StringFileInfo\040904B0\FileVersion") and its fixed file version (most and least
// significant words).
struct VersionInfo {
    std::vector<std::pair<uint16_t, uint16_t>> translations;
    std::map<std::string, std::string> strings;
    std::optional<std::pair<uint32_t, uint32_t>> fileVersion;
};

// [any-thread] The version resource of an executable. Executables here (ELF files) carry none, so
// the answer is always nothing and the callers take their fallbacks.
std::optional<VersionInfo> GetFileVersionInfo(const std::string& path);

// [any-thread] How many processors this process may run on (sched_getaffinity); nothing when the
// query fails.
std::optional<uint32_t> GetProcessAffinityCount();
// [any-thread] The machine's physical memory in bytes (MemTotal of /proc/meminfo).
std::optional<uint64_t> GlobalMemoryStatusTotal();
// [any-thread] The monotonic clock as a counter in nanoseconds and its frequency.
bool QueryPerformanceCounter(int64_t& counter);
bool QueryPerformanceFrequency(int64_t& frequency);
// [any-thread] The desktop window's right and bottom edges, in that order: its width and height,
// as it starts at (0, 0). A process here has a desktop only through a display server, which the
// window system asks (it installs the source below); nothing while none does (headless, or no
// window system in the program).
std::optional<std::pair<int32_t, int32_t>> GetDesktopWindowRect();
// What GetDesktopWindowRect asks: a function of the module that installs it, which lives as long
// as this module's copy of these services; null for none.
using DesktopRectSource = std::optional<std::pair<int32_t, int32_t>> (*)();
// [any-thread] Installs the source (null: none); the one before.
DesktopRectSource SetDesktopRectSource(DesktopRectSource source);

}  // namespace Win
