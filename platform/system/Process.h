#pragma once

#include <string>
#include <vector>

namespace Win {

// [any-thread] Starts the program at `path` (used as it is: no search, no shell) with these
// arguments, each handed over as one argument whatever blanks or quotes it holds, in the caller's
// environment and working directory. The caller does not wait for it; it is reaped in the
// background when it ends. True when the program was started.
bool StartProcess(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace Win
