#pragma once

#include <cstdint>

// The operating system's last-error value of the calling thread. The file and system layers set
// it where the target platform's calls would; exceptions read it at their throw site.
namespace Win {

// [any-thread] The calling thread's own value; 0 on a thread that never set one.
uint32_t GetLastError();

// [any-thread] Changes only the calling thread's value.
void SetLastError(uint32_t value);

}  // namespace Win
