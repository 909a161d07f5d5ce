#pragma once

#include <functional>
#include <string>
#include <vector>

// Opening documents and links in the application the user chose for them. The desktop's opener
// ("xdg-open") is started with the target as its one argument, never through a shell, so no text
// of a URL or path can become a command.
namespace Win {

constexpr const char* kShellOpener = "xdg-open";

// Starts a program found on PATH by name with these arguments; true when it was started.
using ProgramLauncher = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

// [any-thread] Starts the opener for the target (a URL or a path) and does not wait for it; true
// when it was started.
bool ShellOpen(const std::string& target);

// [any-thread] Replaces how ShellOpen starts programs (tests record instead of starting) and
// returns the previous launcher; an empty one brings back the default, which looks the program
// up on PATH and starts it with Win::StartProcess.
ProgramLauncher SetProgramLauncher(ProgramLauncher launcher);

// [any-thread] The first executable file of that name in a folder of PATH; empty when there is
// none or the name holds a '/'.
std::string FindProgram(const std::string& name);

}  // namespace Win
