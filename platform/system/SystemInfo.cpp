#include "platform/system/SystemInfo.h"

#include <sched.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Win {

std::optional<OsVersion> ParseKernelRelease(const std::string& release)
{
    uint32_t parts[3] = {0, 0, 0};
    size_t at = 0;
    for (int index = 0; index < 3; ++index) {
        if (at >= release.size() || !std::isdigit(static_cast<unsigned char>(release[at]))) {
            if (index == 0)
                return std::nullopt;
            break;
        }
        uint64_t value = 0;
        while (at < release.size() && std::isdigit(static_cast<unsigned char>(release[at]))) {
            value = value * 10 + static_cast<uint64_t>(release[at] - '0');
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
            ++at;
        }
        parts[index] = static_cast<uint32_t>(value);
        if (at >= release.size() || release[at] != '.')
            break;
        ++at;
    }
    return OsVersion{OsVersion::Family::Linux, parts[0], parts[1], parts[2]};
}

uint16_t ArchitectureOfMachine(const std::string& machine)
{
    if (machine == "x86_64" || machine == "amd64")
        return PROCESSOR_ARCHITECTURE_AMD64;
    if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686")
        return PROCESSOR_ARCHITECTURE_INTEL;
    if (machine == "aarch64" || machine == "arm64")
        return PROCESSOR_ARCHITECTURE_ARM64;
    if (machine.rfind("arm", 0) == 0)
        return PROCESSOR_ARCHITECTURE_ARM;
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
}

std::optional<OsVersion> RtlGetVersion()
{
    utsname names{};
    if (::uname(&names) != 0)
        return std::nullopt;
    return ParseKernelRelease(names.release);
}

uint16_t GetNativeSystemInfo()
{
    utsname names{};
    if (::uname(&names) != 0)
        return PROCESSOR_ARCHITECTURE_UNKNOWN;
    return ArchitectureOfMachine(names.machine);
}

uint16_t GetSystemInfo()
{
#if defined(__x86_64__)
    return PROCESSOR_ARCHITECTURE_AMD64;
#elif defined(__i386__)
    return PROCESSOR_ARCHITECTURE_INTEL;
#elif defined(__aarch64__)
    return PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__arm__)
    return PROCESSOR_ARCHITECTURE_ARM;
#else
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
}

std::optional<std::string> GetModuleFileName()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return std::nullopt;
    path.resize(static_cast<size_t>(length));
    return path;
}

std::optional<VersionInfo> GetFileVersionInfo(const std::string&)
{
    return std::nullopt;
}

std::optional<uint32_t> GetProcessAffinityCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return std::nullopt;
    return static_cast<uint32_t>(CPU_COUNT(&set));
}

std::optional<uint64_t> GlobalMemoryStatusTotal()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemTotal:", 0) != 0)
            continue;
        std::istringstream fields(line.substr(9));
        uint64_t kilobytes = 0;
        std::string unit;
        if (!(fields >> kilobytes >> unit) || unit != "kB")
            return std::nullopt;
        return kilobytes * 1024;  // the kernel's "kB" is 1024 bytes
    }
    return std::nullopt;
}

bool QueryPerformanceCounter(int64_t& counter)
{
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    counter = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return true;
}

bool QueryPerformanceFrequency(int64_t& frequency)
{
    frequency = 1000000000;
    return true;
}

namespace {

// Constant-initialised, so that a source installed by a static initialiser stays whatever the
// order of the module's initialisers.
constinit std::atomic<DesktopRectSource> desktopRectSource{nullptr};

}  // namespace

std::optional<std::pair<int32_t, int32_t>> GetDesktopWindowRect()
{
    const DesktopRectSource source = desktopRectSource.load();
    return source != nullptr ? source() : std::nullopt;
}

DesktopRectSource SetDesktopRectSource(DesktopRectSource source)
{
    return desktopRectSource.exchange(source);
}

}  // namespace Win
