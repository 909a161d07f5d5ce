#include "QxBase/Util/SystemInfo.h"

#include <unistd.h>

#include <array>

#include "QxBase/Util/FilePath.h"

namespace Util {

String HostExecutableName()
{
    // The target platform's module-file-name call gives at most 260 characters; the link here
    // may be longer, and a cut path would name another file.
    std::array<char, 4096> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return String();
    return FilePath(String(path.data(), static_cast<uint32_t>(length))).FileName();
}

}  // namespace Util
