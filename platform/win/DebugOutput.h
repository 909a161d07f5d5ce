#pragma once

#include <functional>
#include <string>

// The debugger's output window has no Linux counterpart: what a program writes for a developer
// watching it goes to a sink, by default the standard error stream, one line per call.
namespace Win {

// Receives each text as it was written.
using DebugOutputSink = std::function<void(const std::string& text)>;

// [any-thread] Installs the process's sink (empty: the standard error stream again); the previous
// one, empty while the default was in place.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

// [any-thread] Hands the text to the sink. On the standard error stream every call ends its line.
void OutputDebugStringA(const char* text);

}  // namespace Win
