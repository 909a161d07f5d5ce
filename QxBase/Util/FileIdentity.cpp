/*
 * Two paths match when stat, which follows symbolic links, reports the same device and inode for
 * both; an empty path matches nothing, not even itself.
 */
#include "QxBase/Util/FileIdentity.h"

#include <sys/stat.h>

namespace Util {

bool IsSameFileSystemObject(const FilePath& a, const FilePath& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    struct stat first {};
    struct stat second {};
    if (stat(a.NativeText().CString(), &first) != 0 || stat(b.NativeText().CString(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace Util
