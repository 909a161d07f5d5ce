#pragma once

#include <vector>

#include "QxBase/Util/String.h"

namespace Util {

// [any-thread] Starts the program at that path with these arguments and does not wait for it.
// Each argument reaches the program as it stands (blanks, quotes and all), and so does the path:
// nothing is joined into one command line. True when the program was started.
bool LaunchProcess(const String& program, const std::vector<String>& arguments = {});

}  // namespace Util
