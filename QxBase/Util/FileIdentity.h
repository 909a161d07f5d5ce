#pragma once

#include "QxBase/Util/FilePath.h"

namespace Util {

// [any-thread] Whether both paths name one file-system object (the same device and inode), so
// that a folder reached through a symbolic link or by another spelling counts as itself. False
// when either path cannot be read.
bool IsSameFileSystemObject(const FilePath& a, const FilePath& b);

}  // namespace Util
