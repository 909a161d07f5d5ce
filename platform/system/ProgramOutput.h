#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Win {

// [any-thread] Runs the program (found on PATH by name, started without a shell, with no input)
// to its end and gives what it wrote to its standard output, at most maxBytes of it. Nothing when
// the program cannot be found or started, or does not end with status 0.
std::optional<std::string> ReadProgramOutput(const std::string& name, const std::vector<std::string>& arguments,
                                             std::size_t maxBytes = 65536);

}  // namespace Win
