#pragma once

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace TestSupport {

// Where the picture tests leave their PNGs for a look: beside the test program, in the build
// folder (the temporary folder when the program's path cannot be read).
inline std::filesystem::path PictureFolder()
{
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::filesystem::path(std::string(path, static_cast<std::size_t>(length))).parent_path()
                      : std::filesystem::temp_directory_path();
}

}  // namespace TestSupport
