/*
 * The host functions fetch the module path or the version resource and pass it to functions that
 * take the data as arguments, so those rules also work on a resource from elsewhere. A missing
 * path or resource travels along as nullopt or a null String until a later step turns it into the
 * fallback. The machine queries read one system value each and replace an unusable answer with a
 * fixed one. Nothing is cached between calls.
 */
#include "QxBase/Util/SystemInfo.h"

#include <execinfo.h>

#include <cmath>

#include "QxBase/Util/FilePath.h"

namespace Util {
namespace {

std::optional<Win::VersionInfo> HostVersionInfo()
{
    const std::optional<std::string> path = Win::GetModuleFileName();
    if (!path)
        return std::nullopt;
    return Win::GetFileVersionInfo(*path);
}

String HostPath()
{
    const std::optional<std::string> path = Win::GetModuleFileName();
    return path ? String(std::string(*path)) : String();
}

}  // namespace

String HostExecutableName()
{
    const String path = HostPath();
    return path.IsNull() ? String() : FilePath(path).FileName();
}

String HostVersionString(const String& key)
{
    return VersionInfoString(HostVersionInfo(), key);
}

String HostDescription()
{
    // Both arguments are evaluated first, so the module path is read twice, even when the
    // description makes the name unnecessary.
    return VersionInfoDescription(HostVersionInfo(), HostExecutableName());
}

String HostVersion()
{
    return VersionInfoFileVersion(HostVersionInfo());
}

String ExecutableDirectory()
{
    return DirectoryOfExecutable(HostPath());
}

String VersionInfoString(const std::optional<Win::VersionInfo>& info, const String& key)
{
    if (!info)
        return String();
    for (const auto& [language, codePage] : info->translations) {
        const String query = String("\\StringFileInfo\\%1%2\\%3")
                                 .Arg(static_cast<uint32_t>(language), 16, 4)
                                 .Arg(static_cast<uint32_t>(codePage), 16, 4)
                                 .Arg(key);
        const auto found = info->strings.find(query.Bytes());
        if (found != info->strings.end() && !found->second.empty())
            return String(std::string(found->second));
    }
    return String();
}

String VersionInfoDescription(const std::optional<Win::VersionInfo>& info, const String& executableName)
{
    const String description = VersionInfoString(info, "FileDescription");
    return description.IsEmpty() ? executableName : description;
}

String VersionInfoFileVersion(const std::optional<Win::VersionInfo>& info)
{
    if (!info)
        return String();
    const String text = VersionInfoString(info, "FileVersion");
    if (!text.IsEmpty())
        return text.Replace(", ", ".");
    if (!info->fileVersion)
        return String();
    const auto [most, least] = *info->fileVersion;
    return String("%1.%2.%3.%4").Arg(most >> 16).Arg(most & 0xFFFFu).Arg(least >> 16).Arg(least & 0xFFFFu);
}

String DirectoryOfExecutable(const String& path)
{
    // Here end is one past the character examined, so the unsigned counter stops at 0 without
    // wrapping and Left(end) keeps the separator. "/opt/a/host" matches at end 7 and gives
    // "/opt/a/"; an empty path skips the loop.
    for (uint32_t end = path.Length(); end > 0; --end) {
        const char c = path.CharAt(end - 1);
        if (c == '/' || c == '\\')
            return path.Left(end);
    }
    return "./";
}

// Not inlined: its own return address is the first one to report.
__attribute__((noinline)) unsigned CaptureCallerAddresses(void** output)
{
    // The nearest return address is always at hand; the one beyond it comes from the system's
    // stack walker, which needs no frame pointers. The walk may start inside the walker or a
    // wrapper of it, so it is searched for the nearest address rather than trusted by position.
    void* const nearest = __builtin_return_address(0);
    void* frames[8] = {};
    const int found = ::backtrace(frames, 8);
    unsigned stored = 0;
    output[stored++] = nearest;
    // The bound keeps frames[i + 1] within the entries the walk filled. If nearest is not among
    // them, only that one address is reported.
    for (int i = 0; i + 1 < found; ++i) {
        if (frames[i] == nearest) {
            if (frames[i + 1] != nullptr)
                output[stored++] = frames[i + 1];
            break;
        }
    }
    // The terminator is counted too, so the result is 2 or 3.
    output[stored] = nullptr;
    return stored + 1;
}

unsigned ProcessorCount()
{
    const std::optional<uint32_t> count = Win::GetProcessAffinityCount();
    // A reported count of 0 is treated like an unreadable one, so the result is at least 1.
    return count && *count > 0 ? *count : 1;
}

int64_t MegabytesOf(uint64_t bytes)
{
    // Halves round away from zero: 1500000 gives 2 and 499999 gives 0. A float holds 24
    // significant bits, so switching to double could change results close to a half.
    return static_cast<int64_t>(std::lround(static_cast<float>(bytes) / 1000000.0f));
}

int64_t PhysicalMemoryMB()
{
    const std::optional<uint64_t> total = Win::GlobalMemoryStatusTotal();
    return total ? MegabytesOf(*total) : 0;
}

std::pair<int32_t, int32_t> DesktopSize()
{
    const auto rect = Win::GetDesktopWindowRect();
    // One negative side discards both values.
    if (!rect || rect->first < 0 || rect->second < 0)
        return {0, 0};
    return {rect->first, rect->second};
}

}  // namespace Util

double HighResolutionSeconds()
{
    int64_t counter = 0;
    int64_t frequency = 0;
    if (!Win::QueryPerformanceCounter(counter) || !Win::QueryPerformanceFrequency(frequency) || frequency == 0)
        return 0.0;
    // Both values are converted before dividing, since integer division would drop the fraction:
    // 15 ticks at 10 per second are 1.5, not 1.
    return static_cast<double>(counter) / static_cast<double>(frequency);
}
