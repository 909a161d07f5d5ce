#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace HostTool {

// Runs one command line of pellux-host (the arguments after the program name): output on `out`,
// one line per failure on `err`. The exit code: 0 done, 1 the library, a call or a file failed, 2 a
// usage error or a command that is not available.
int Run(const std::vector<std::string>& arguments, const std::string& defaultLibrary, std::ostream& out,
        std::ostream& err);

}  // namespace HostTool
