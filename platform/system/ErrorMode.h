#pragma once

#include <cstdint>

// The process error mode: whether the system shows its own dialogs for critical errors and for
// libraries that cannot be found. Code that loads libraries at run time switches the dialogs off
// around the load. Linux shows no such dialogs, so here the mode is only kept, for the code that
// saves and restores it.
namespace Win {

inline constexpr uint32_t SEM_FAILCRITICALERRORS = 0x0001;

// [any-thread] Sets the process-wide mode and returns the previous one.
uint32_t SetErrorMode(uint32_t mode);

// [any-thread]
uint32_t GetErrorMode();

}  // namespace Win
