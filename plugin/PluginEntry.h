#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"

class Plugin;

// The selector dispatch behind the library's exported entry.
namespace PluginEntry {

// [any-thread] Checks the call in the protocol's order (magic, selector, then the checks of the
// selector's row of HostProtocol::kSelectors), takes the row's lock, runs the operation and
// answers its code. Exceptions of the operations pass through, leaving the lock.
int32_t Dispatch(int32_t magic, uint32_t selector, uint32_t threadIndex, Plugin* instance, void* args);

// [any-thread] Dispatch with every exception caught and logged; a caught exception answers
// HostProtocol::kOperationFailed. Nothing escapes.
int32_t GuardedDispatch(int32_t magic, uint32_t selector, uint32_t threadIndex, Plugin* instance, void* args) noexcept;

// [any-thread] One line on the standard error stream: "<entry>: <what>" with the line breaks of
// `what` turned into blanks.
void LogFailure(const char* entry, const String& what) noexcept;

}  // namespace PluginEntry
