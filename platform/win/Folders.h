#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The special folders of the platform's shell: the user's application-data folder is the XDG data
// folder ($XDG_DATA_HOME, else ~/.local/share), and the program-files folder, where an installer
// would have put the product, is the folder of the module that carries this code (the plug-in
// library, or the program it is linked into).
namespace Win {

// The folder identifiers the system asks for.
constexpr int kCsidlAppData = 0x001A;
constexpr int kCsidlProgramFiles = 0x0026;

// Results of SHGetFolderPathW.
constexpr int32_t kFolderFound = 0;
constexpr int32_t kFolderFailed = static_cast<int32_t>(0x80004005);
constexpr int32_t kFolderInvalidArgument = static_cast<int32_t>(0x80070057);

// Room for the path and its NUL in the caller's buffer, in UTF-16 code units.
constexpr size_t kMaxPath = 260;

// [any-thread] The folder's path in UTF-8, without a trailing slash; none when it cannot be known
// (no usable environment, an unknown identifier).
std::optional<std::string> FolderPath(int csidl);

// [any-thread] The platform call: the folder's path, NUL-terminated, into `path` (kMaxPath code
// units). kFolderFailed, with `path` empty, when the folder is unknown or its path does not fit;
// kFolderInvalidArgument for a null buffer. The window, token and flags are not used.
int32_t SHGetFolderPathW(void* window, int csidl, void* token, uint32_t flags, char16_t* path);

}  // namespace Win
