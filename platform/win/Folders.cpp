/*
 * Finds two special folders from the environment and from the location of the running module.
 * FolderPath picks the finder for an identifier and works in UTF-8; SHGetFolderPathW wraps it and
 * converts the result for callers with a fixed UTF-16 buffer. Nothing is cached, so each call
 * looks again.
 */
#include "platform/win/Folders.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/win/Utf8.h"

namespace Win {

namespace {

// An unset variable and an empty one look the same to the callers.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string WithoutTrailingSlashes(std::string path)
{
    // "/data//" becomes "/data", while the root "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::optional<std::string> ApplicationData()
{
    // The XDG rules ignore a relative $XDG_DATA_HOME.
    const std::string dataHome = Environment("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome.front() == '/')
        return WithoutTrailingSlashes(dataHome);
    const std::string home = Environment("HOME");
    if (home.empty() || home.front() != '/')
        return std::nullopt;
    return WithoutTrailingSlashes(home) + "/.local/share";
}

std::optional<std::string> ModuleFolder()
{
    Dl_info info{};
    std::string file;
    // The function's own address makes dladdr name the module that contains this code.
    if (dladdr(reinterpret_cast<const void*>(&ModuleFolder), &info) != 0 && info.dli_fname != nullptr)
        file = info.dli_fname;
    char resolved[PATH_MAX];
    // The program itself is named as it was started, which may be relative to a folder left since.
    if (file.find('/') == std::string::npos || file == program_invocation_name) {
        // readlink writes no terminator, so one byte is held back for it.
        const ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
        if (length <= 0)
            return std::nullopt;
        resolved[length] = '\0';
    } else if (realpath(file.c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    std::string path(resolved);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    // For a file directly in the root, cutting at the slash would leave an empty path.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> FolderPath(int csidl)
{
    switch (csidl) {
    case kCsidlAppData:
        return ApplicationData();
    case kCsidlProgramFiles:
        return ModuleFolder();
    default:
        return std::nullopt;
    }
}

int32_t SHGetFolderPathW(void*, int csidl, void*, uint32_t, char16_t* path)
{
    if (path == nullptr)
        return kFolderInvalidArgument;
    // Emptied first, so each later failure leaves a terminated string.
    path[0] = u'\0';
    const std::optional<std::string> folder = FolderPath(csidl);
    if (!folder)
        return kFolderFailed;
    // A folder whose bytes are not UTF-8 has no wide name.
    bool valid = true;
    const std::u16string wide = Utf16FromUtf8(*folder, &valid);
    // 259 units still fit with the NUL; 260 do not.
    if (!valid || wide.size() >= kMaxPath)
        return kFolderFailed;
    std::copy(wide.begin(), wide.end(), path);
    path[wide.size()] = u'\0';
    return kFolderFound;
}

}  // namespace Win
