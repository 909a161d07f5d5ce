#pragma once

#include <cstdint>

// The operating system's last-error value of the calling thread. The file and system layers set
// it where the target platform's calls would; exceptions read it at their throw site.
namespace Win {

// The error codes that more than one of the platform's headers leave; here, so that those headers
// can be included together.
constexpr uint32_t ERROR_INVALID_HANDLE = 6;
constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr uint32_t ERROR_INVALID_PARAMETER = 87;

// [any-thread] The calling thread's own value; 0 on a thread that never set one.
uint32_t GetLastError();

// [any-thread] Changes only the calling thread's value.
void SetLastError(uint32_t value);

}  // namespace Win
