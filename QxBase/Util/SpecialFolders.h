#pragma once

#include "QxBase/Util/FilePath.h"

namespace Util {

// [any-thread] The environment variable's value; empty when it is not set.
String EnvironmentValue(const char* name);

// [any-thread] The user's Documents folder in directory form: the one xdg-user-dir names (when
// that program is there and names a folder of its own rather than the home folder), else
// ~/Documents when it exists, else the null path.
FilePath DocumentsDirectory();

}  // namespace Util
